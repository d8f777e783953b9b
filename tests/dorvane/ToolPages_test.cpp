// Source control, updates, resource tools and .NET; how every page looks.
#include "fixture.h"

#include "resource.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace
{

// Finds a dialog control by resource id and casts it with qobject_cast, which gives null when no
// such control exists or it is not a combo box; callers dereference the result directly.
QComboBox *combo(CKRPropertyPageEx *page, int id)
{
    return qobject_cast<QComboBox *>(page->GetDlgItem(unsigned(id)));
}

// Same lookup as combo, cast to QAbstractButton so both push buttons and check boxes can be
// clicked or queried.
QAbstractButton *button(CKRPropertyPageEx *page, int id)
{
    return qobject_cast<QAbstractButton *>(page->GetDlgItem(unsigned(id)));
}

// The six Source Control controls whose enabled state the provider test checks; all follow
// provider availability, and IDC_SCC_ADVANCED also needs the advanced feature to be offered.
constexpr int kSccControls[] = {IDC_SCC_USER_NAME,        IDC_SCC_USE_DIALOG, IDC_SCC_GET_LATEST,
                                IDC_SCC_CHECKOUT_ON_EDIT, IDC_SCC_ADD_NEW,    IDC_SCC_ADVANCED};

} // namespace

// Each case seeds the provider and its feature list, opens only the Source Control page through
// runPage, and then checks enabling, whether the advanced feature ran, how many writes OK made,
// and whether the problem went to the log rather than a message.
TEST_F(OptionsTest, SourceControlProviders)
{
    // The features string is what the host answers; only "10" turns the advanced case on. logged
    // means a line naming SourceControl.cpp reached the log, while no case may show a message.
    struct Case {
        const char *provider, *features;
        bool available, advanced, logged;
    } cases[] = {
        {"available", "10", true, true, false},
        {"available", "3", true, false, false}, // feature 10 answered false
        {"unavailable", "10", false, false, false},
        {"null", "10", false, false, true},
        {"foreign", "10", false, false, true},
    };
    for (const auto &c : cases) {
        // Removing the log before every case keeps a line written for an earlier provider from
        // satisfying the logged check of a later one.
        QFile::remove(logFile());
        host->setValue("SourceControl", c.provider);
        host->setValue("SccFeatures", c.features);
        host->setValue("SccUserName", "ann");
        const PageRun run = runPage(QStringLiteral("Source Control"), [&](CKRPropertyPageEx *page) {
            // The expected state is c.available, except that the advanced button also needs
            // c.advanced; with features "3" five controls are enabled and IDC_SCC_ADVANCED is not.
            for (int id : kSccControls)
                EXPECT_EQ(page->GetDlgItem(unsigned(id))->isEnabled(),
                          c.available && (id != IDC_SCC_ADVANCED || c.advanced))
                    << c.provider << " " << c.features << " " << id;
            // Even a click reaching a disabled button runs the feature only when offered.
            emit button(page, IDC_SCC_ADVANCED)->clicked();
        });
        // Only calls starting with SourceControl.RunFeature count, so exactly one is expected when
        // the advanced case is on, and it must pass feature 10.
        const auto runs = callsStartingWith("SourceControl.RunFeature");
        EXPECT_EQ(runs.size(), c.advanced ? 1u : 0u) << c.provider << " " << c.features;
        if (c.advanced) {
            EXPECT_EQ(runs[0], "SourceControl.RunFeature(10)");
        }
        // OK records five writes when the provider is available and none otherwise, so an unusable
        // provider writes nothing back.
        EXPECT_EQ(run.ok.size(), c.available ? 5u : 0u) << c.provider;
        EXPECT_EQ(logText().contains("SourceControl.cpp"), c.logged) << c.provider;
        EXPECT_TRUE(dialogs.messages().empty()) << c.provider;
    }
}

// Checks which entries the Updates page selects on first display from the stored enable flag,
// content date and check interval, and that a failing agent creation stays silent.
TEST_F(OptionsTest, UpdatesFirstDisplay)
{
    // enabled uses the VARIANT_BOOL form, "0" off and "-1" on. With updates on, interval 0 shows
    // Never and 15 or 60 shows the matching entry. The 45-day case, with its 2100 content date,
    // shows content Never and software "Once every 30 days". A failing UpdateAgent.Create shows
    // software Never.
    struct Case {
        const char *enabled, *date, *interval;
        bool agentFails;
        const char *content, *software;
    } cases[] = {
        {"0", "01/01/2030", "15", false, "Never", "Never"},
        {"-1", "12/12/2100", "45", false, "Never", "Once every 30 days"},
        {"-1", "01/01/2030", "0", false, "When Karrowin Developer is launched", "Never"},
        {"-1", "01/01/2030", "15", false, "When Karrowin Developer is launched", "Once every 15 days"},
        {"-1", "01/01/2030", "60", false, "When Karrowin Developer is launched", "Once every 60 days"},
        {"-1", "01/01/2030", "15", true, "When Karrowin Developer is launched", "Never"},
    };
    for (const auto &c : cases) {
        // Clears a failure injected by an earlier case, so only a case with agentFails sees
        // UpdateAgent.Create fail.
        host->clearFailures();
        host->setValue("UpdatesEnabled", c.enabled);
        host->setValue("ContentUpdateDate", c.date);
        host->setValue("CheckInterval/KRDEV-8.0", c.interval);
        if (c.agentFails)
            host->failOn("UpdateAgent.Create", E_FAIL);
        // The whole sheet is shown and then cancelled, so this test reads only the first display
        // and writes nothing.
        showWizard([&](CKRPropertySheetEx *sheet) {
            CKRPropertyPageEx *page = open(sheet, QStringLiteral("Karrowin Updates"));
            QStringList software;
            // The software list must hold exactly these four entries in this order, whatever
            // interval is stored.
            for (int i = 0; i < combo(page, IDC_SOFTWARE_UPDATES)->count(); ++i)
                software << combo(page, IDC_SOFTWARE_UPDATES)->itemText(i);
            EXPECT_EQ(software, (QStringList{"Never", "Once every 15 days", "Once every 30 days",
                                             "Once every 60 days"}));
            EXPECT_EQ(combo(page, IDC_CONTENT_UPDATES)->currentText(), QString::fromUtf8(c.content))
                << c.interval;
            EXPECT_EQ(combo(page, IDC_SOFTWARE_UPDATES)->currentText(), QString::fromUtf8(c.software))
                << c.interval;
            press(sheet, IDCANCEL);
        });
        // Even when agent creation fails, nothing is shown to the user.
        EXPECT_TRUE(dialogs.messages().empty());
    }
}

// Each case picks entries and presses OK through runPage, and run.ok must equal the write sequence
// in order. Content Never writes the date 12/12/2100. Software Never writes UpdatesEnabled(0) and
// interval 0, while an interval entry writes UpdatesEnabled(-1) and that number of days.
TEST_F(OptionsTest, UpdatesOkKeepsTheChosenInterval)
{
    struct Case {
        const char *enabled;
        const char *content, *software;
        std::vector<std::string> ok;
    } cases[] = {
        {"-1",
         "Never",
         "Never",
         {"ExtraSettings.put_UpdatesEnabled(0)", "ExtraSettings.put_ContentUpdateDate(\"12/12/2100\")",
          "UpdateAgent.SetCheckInterval(\"KRDEV-8.0\", 0)"}},
        // Updates were off, so no agent was made on display: OK makes it.
        {"0",
         "Never",
         "Once every 15 days",
         {"ExtraSettings.put_UpdatesEnabled(-1)", "ExtraSettings.put_ContentUpdateDate(\"12/12/2100\")",
          "AppSettings.GetUpdateKey", "UpdateAgent.Create",
          "UpdateAgent.SetCheckInterval(\"KRDEV-8.0\", 15)"}},
        {"0",
         "Never",
         "Once every 60 days",
         {"ExtraSettings.put_UpdatesEnabled(-1)", "ExtraSettings.put_ContentUpdateDate(\"12/12/2100\")",
          "AppSettings.GetUpdateKey", "UpdateAgent.Create",
          "UpdateAgent.SetCheckInterval(\"KRDEV-8.0\", 60)"}},
    };
    // The cases share host state and run in order, so the last case leaves the stored interval at
    // 60.
    for (const auto &c : cases) {
        host->setValue("UpdatesEnabled", c.enabled);
        const PageRun run = runPage(QStringLiteral("Karrowin Updates"), [&](CKRPropertyPageEx *page) {
            combo(page, IDC_CONTENT_UPDATES)
                ->setCurrentIndex(combo(page, IDC_CONTENT_UPDATES)->findText(c.content));
            combo(page, IDC_SOFTWARE_UPDATES)
                ->setCurrentIndex(combo(page, IDC_SOFTWARE_UPDATES)->findText(c.software));
        });
        EXPECT_EQ(run.ok, c.ok) << c.software;
    }
    // The host keeps the last written interval; the failure check below relies on this value
    // staying 60.
    EXPECT_EQ(host->number("CheckInterval/KRDEV-8.0"), 60);

    // One interval failing alone is reported; the rest was written.
    host->failOn("UpdateAgent.SetCheckInterval(\"KRDEV-8.0\", 15)", MAKE_HRESULT(1, FACILITY_ITF, 2010),
                 "Update service is offline");
    // The injected failure matches only the exact call string with 15, so picking "Once every 15
    // days" trips it, and the description given to failOn becomes the message text.
    runPage(QStringLiteral("Karrowin Updates"), [&](CKRPropertyPageEx *page) {
        combo(page, IDC_SOFTWARE_UPDATES)
            ->setCurrentIndex(combo(page, IDC_SOFTWARE_UPDATES)->findText("Once every 15 days"));
    });
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Update service is offline"));
    // Still 60, so the failed call changed nothing in the host.
    EXPECT_EQ(host->number("CheckInterval/KRDEV-8.0"), 60);
}

// Stored 0, 1 and 2 select the matching entry, and any other value, such as 5 or -1, shows None.
// OK writes the shown entry's index, so an out-of-range value is stored back as 0.
TEST_F(OptionsTest, DotNetScanSetting)
{
    struct Case {
        const char *stored, *shown, *written;
    } cases[] = {{"1", "Properties Only", "1"},
                 {"2", "Dependencies and Properties", "2"},
                 {"0", "None", "0"},
                 {"5", "None", "0"},
                 {"-1", "None", "0"}};
    for (const auto &c : cases) {
        host->setValue("DotNetScanAtBuild", c.stored);
        runPage(QStringLiteral(".NET"), [&](CKRPropertyPageEx *page) {
            QComboBox *scan = combo(page, IDC_SCAN_AT_BUILD);
            EXPECT_EQ(scan->itemText(0), QStringLiteral("None"));
            // Index 2 holding "Dependencies and Properties" shows the combo keeps insertion order
            // and is not sorted alphabetically.
            EXPECT_EQ(scan->itemText(2), QStringLiteral("Dependencies and Properties")) << "not sorted";
            EXPECT_EQ(scan->currentText(), QString::fromUtf8(c.shown)) << c.stored;
        });
        // Each run makes exactly one scan write, carrying the number of the entry shown.
        EXPECT_EQ(
            callsStartingWith("OptionSettings.put_DotNetScanAtBuild"),
            std::vector<std::string>{std::string("OptionSettings.put_DotNetScanAtBuild(") + c.written + ")"});
    }
}

TEST_F(OptionsTest, DotNetPathsThatCouldNotBeReadStayStored)
{
    // The reads go unreported; OK writes the rest of the page, and an unread
    // path only when the user has put one in.
    struct Case {
        // The read that fails; the other path is read normally.
        const char *failing;
        // A null pointer leaves that edit as it was loaded; a non-null value, even an empty
        // string, is typed into it.
        const char *typedRegasm, *typedInstallUtil;
        // Values the host holds after OK; an unread path that was never typed into keeps its old
        // stored value.
        const char *regasmAfter, *installUtilAfter;
        std::vector<std::string> pathWrites;
    } cases[] = {
        {"ExtraSettings.get_RegasmPath", nullptr, nullptr, "/old/Regasm.exe", "/fw/InstallUtilLib.dll",
         {"ExtraSettings.put_InstallUtilLibPath(\"/fw/InstallUtilLib.dll\")"}},
        {"ExtraSettings.get_InstallUtilLibPath", nullptr, nullptr, "/fw/Regasm.exe", "/old/InstallUtilLib.dll",
         {"ExtraSettings.put_RegasmPath(\"/fw/Regasm.exe\")"}},
        {"ExtraSettings.get_RegasmPath", "/new/Regasm.exe", "", "/new/Regasm.exe", "",
         {"ExtraSettings.put_RegasmPath(\"/new/Regasm.exe\")", "ExtraSettings.put_InstallUtilLibPath(\"\")"}},
    };
    // 2000 and 1999 fall on either side of the shown-or-logged boundary in
    // HostFailureCodesDecideBetweenMessageAndLog, yet here neither gives a message or a log line,
    // so failed path reads stay silent whatever the code.
    for (unsigned code : {2000u, 1999u}) {
        for (const auto &c : cases) {
            host->clearFailures();
            host->setValue("DotNetScanAtBuild", "1");
            // The failing path is seeded with an /old/ value and the readable one with a /fw/
            // value, so the checks can tell an untouched stored value from one that was written
            // back.
            const bool regasmFails = std::string(c.failing) == "ExtraSettings.get_RegasmPath";
            host->setValue("RegasmPath", regasmFails ? "/old/Regasm.exe" : "/fw/Regasm.exe");
            host->setValue("InstallUtilLibPath",
                           regasmFails ? "/fw/InstallUtilLib.dll" : "/old/InstallUtilLib.dll");
            host->failOn(c.failing, MAKE_HRESULT(1, FACILITY_ITF, code), "Settings store is locked");
            const PageRun run = runPage(QStringLiteral(".NET"), [&](CKRPropertyPageEx *page) {
                QLineEdit *regasm = page->GetEditControl(IDC_REGASM_PATH),
                          *installUtil = page->GetEditControl(IDC_INSTALLUTILLIB_PATH);
                // The failed read shows nothing, not the other path.
                EXPECT_EQ(regasm->text(), regasmFails ? QString() : QStringLiteral("/fw/Regasm.exe"));
                // If the InstallUtilLib read fails, its edit is empty and Regasm shows
                // /fw/Regasm.exe, and the other way round.
                EXPECT_EQ(installUtil->text(), regasmFails ? QStringLiteral("/fw/InstallUtilLib.dll") : QString());
                if (c.typedRegasm)
                    regasm->setText(QString::fromUtf8(c.typedRegasm));
                if (c.typedInstallUtil)
                    installUtil->setText(QString::fromUtf8(c.typedInstallUtil));
            });
            // OK still closes the sheet although a read failed.
            EXPECT_TRUE(run.closed);
            EXPECT_EQ(callsStartingWith("OptionSettings.put_DotNetScanAtBuild"),
                      std::vector<std::string>{"OptionSettings.put_DotNetScanAtBuild(1)"});
            // In the third case both paths are written: the typed /new/Regasm.exe and the cleared
            // InstallUtilLib edit, stored as an empty string.
            EXPECT_EQ(callsStartingWith("ExtraSettings.put_"), c.pathWrites) << c.failing << " " << code;
            EXPECT_EQ(host->text("RegasmPath"), QString::fromUtf8(c.regasmAfter)) << c.failing << " " << code;
            EXPECT_EQ(host->text("InstallUtilLibPath"), QString::fromUtf8(c.installUtilAfter))
                << c.failing << " " << code;
            EXPECT_TRUE(dialogs.messages().empty()) << code;
            EXPECT_TRUE(logText().isEmpty()) << code;
        }
    }
}

// For each browse button the edit is preset to /start and the fake file dialog returns c.answer.
// An empty answer, as on cancel, leaves /start in place. The filter and starting path handed to
// the dialog are checked too.
TEST_F(OptionsTest, ToolBrowseButtons)
{
    struct Case {
        const char *page;
        int button, edit;
        const char *filter;
        QStringList answer;
        const char *after;
    } cases[] = {
        {"Resource",
         IDC_BROWSE_COMPILER,
         IDC_COMPILER_PATH,
         "Resource Compiler (*.exe)",
         {"/bin/rc.exe"},
         "/bin/rc.exe"},
        {"Resource", IDC_BROWSE_LINKER, IDC_LINKER_PATH, "Resource Linker (*.exe)", {}, "/start"},
        {".NET",
         IDC_BROWSE_REGASM,
         IDC_REGASM_PATH,
         "Regasm.exe (Regasm.exe)",
         {"/fw/Regasm.exe"},
         "/fw/Regasm.exe"},
        {".NET",
         IDC_BROWSE_INSTALLUTILLIB,
         IDC_INSTALLUTILLIB_PATH,
         "InstallUtilLib.dll (InstallUtilLib.dll)",
         {},
         "/start"},
    };
    for (const auto &c : cases) {
        dialogs.asked.clear();
        // Queues a single answer for the next file dialog; an empty list stands for a cancelled
        // dialog.
        dialogs.fileAnswers = {c.answer};
        runPage(QString::fromUtf8(c.page), [&](CKRPropertyPageEx *page) {
            // Every browse button must carry an icon.
            EXPECT_FALSE(button(page, c.button)->icon().isNull()) << c.button;
            page->GetEditControl(unsigned(c.edit))->setText(QStringLiteral("/start"));
            button(page, c.button)->click();
            EXPECT_EQ(page->GetEditControl(unsigned(c.edit))->text(), QString::fromUtf8(c.after)) << c.button;
        });
        ASSERT_FALSE(dialogs.asked.empty());
        EXPECT_EQ(dialogs.asked[0].filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(dialogs.asked[0].initial, QStringLiteral("/start"));
    }
}

// A heading icon is a label fixed at 20x20, and every page must have at least one with a pixmap.
// The second sheet checks that a literal ampersand followed by a space stays in text, and that a
// mnemonic is kept only on a label with a buddy.
TEST_F(OptionsTest, HeadingIconsShowAndMnemonicsAreNotDrawn)
{
    // CrossmendPresent -1 brings in the pages shown only with it (see PageTableAndItsConditions);
    // the location settings point at the test directory.
    host->setValue("CrossmendPresent", "-1");
    host->setValue("ProjectLocation", dir.path());
    host->setValue("MsmLocations", dir.path());
    showWizard([&](CKRPropertySheetEx *sheet) {
        for (int i = 0; i < sheet->GetPageCount(); ++i) {
            CKRPropertyPageEx *page = open(sheet, sheet->GetPage(i)->Caption());
            int icons = 0;
            for (QLabel *l : page->findChildren<QLabel *>()) {
                if (l->minimumSize() == QSize(20, 20) && l->maximumSize() == QSize(20, 20)) {
                    ++icons;
                    EXPECT_FALSE(l->pixmap().isNull()) << page->Caption().toStdString();
                }
                // An ampersand left in a label is drawn unless the label has a buddy.
                if (!l->buddy()) {
                    // The pattern matches a mnemonic such as "&U" but not "& K", so a spaced
                    // literal ampersand passes.
                    EXPECT_FALSE(l->text().contains(QRegularExpression("&[^ ]"))) << l->text().toStdString();
                }
            }
            EXPECT_GT(icons, 0) << page->Caption().toStdString();
        }
        press(sheet, IDCANCEL);
    });
    showWizard([&](CKRPropertySheetEx *sheet) {
        CKRPropertyPageEx *general = open(sheet, QStringLiteral("General"));
        QStringList texts;
        for (QLabel *l : general->findChildren<QLabel *>())
            texts << l->text();
        // The ampersand here is followed by a space, so it passes the mnemonic check and shows as
        // a literal character.
        EXPECT_TRUE(texts.contains(QStringLiteral("Build & KRSetAllUsers Action")));
        CKRPropertyPageEx *scc = open(sheet, QStringLiteral("Source Control"));
        QLabel *user = nullptr;
        for (QLabel *l : scc->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("&User Name:"))
                user = l;
        ASSERT_NE(user, nullptr);
        // "&User Name:" may keep its mnemonic because its buddy is the user name edit, which the
        // mnemonic then focuses.
        EXPECT_EQ(user->buddy(), scc->GetDlgItem(IDC_SCC_USER_NAME));
        press(sheet, IDCANCEL);
    });
}
