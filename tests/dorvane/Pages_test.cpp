/*
 * Drives single option pages through the wizard. Each test stores values in the host, opens a page
 * by caption, reads or changes its controls, and presses OK. It then checks the host's recorded
 * calls: writes() lists every put call in order, and the start page General contributes four
 * writes ahead of the page under test, so that page's own writes are found from index 4. The
 * UserInterfacePage fixture also builds a program folder of style files and checks which entries
 * are listed, which one is selected and which file is written back.
 */
#include "fixture.h"

#include "resource.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

namespace {

// qobject_cast returns null when the widget under the id is not a button, so a wrong id shows up
// as a crash here rather than a failed check.
QAbstractButton *button(CKRPropertyPageEx *page, int id)
{
    return qobject_cast<QAbstractButton *>(page->GetDlgItem(unsigned(id)));
}

QComboBox *combo(CKRPropertyPageEx *page, int id)
{
    return qobject_cast<QComboBox *>(page->GetDlgItem(unsigned(id)));
}

// Returns the item texts in list order, so a test checks both which entries exist and how they are
// sorted.
QStringList entries(QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

// Only 1 selects the second entry; 0 and any out-of-range value such as 2 or -5 show the first
// entry, and OK writes its value 0.
TEST_F(OptionsTest, PreferencesSelfRegistrationMethod)
{
    struct Case {
        const char *stored;
        int shown;
        const char *written;
    } cases[] = {{"1", 1, "1"}, {"0", 0, "0"}, {"2", 0, "0"}, {"-5", 0, "0"}};
    for (const auto &c : cases) {
        host->setValue("SelfRegMethod", c.stored);
        host->setValue("UninstallBeforeInstall", "-1");
        showWizard([&](CKRPropertySheetEx *sheet) {
            CKRPropertyPageEx *page = open(sheet, QStringLiteral("Preferences"));
            QComboBox *list = combo(page, IDC_SELFREG_METHOD);
            EXPECT_EQ(entries(list), (QStringList{"Karrowin Self-Registration table (KRSelfReg)",
                                                  "Windows Installer Self-Registration table (SelfReg)"}));
            EXPECT_EQ(list->currentIndex(), c.shown) << c.stored;
            EXPECT_TRUE(button(page, IDC_UNINSTALL_FIRST)->isChecked());
            press(sheet, IDOK);
        });
        const std::vector<std::string> reads = {"OptionSettings.get_SelfRegMethod",
                                                "OptionSettings.get_UninstallBeforeInstall"};
        // The method must be read exactly once per wizard, not again on OK.
        EXPECT_EQ(callsStartingWith("OptionSettings.get_SelfRegMethod").size(), 1u);
        const auto w = writes();
        // General was shown first (the start page) and writes too; Preferences comes after it.
        ASSERT_EQ(w.size(), 6u);
        // w[4] and w[5] are this page's two writes, which come after General's four.
        EXPECT_EQ(w[4], std::string("OptionSettings.put_SelfRegMethod(") + c.written + ")") << c.stored;
        EXPECT_EQ(w[5], "OptionSettings.put_UninstallBeforeInstall(-1)");
    }
}

// Stored modes 1 to 4 map to three radios and the box: 1 is Recommend with the box off, 2 is
// Recommend with the box on, 3 is Don't Recommend, 4 is Always Dialog. An unknown value such as 7
// shows Recommend and writes 1. The box is enabled only while Recommend is selected.
TEST_F(OptionsTest, PathVariableModes)
{
    struct Case {
        const char *stored;
        int radio;
        bool box;
        const char *written;
    } cases[] = {
        {"1", IDC_RECOMMEND, false, "1"},   {"2", IDC_RECOMMEND, true, "2"}, {"3", IDC_DONT_RECOMMEND, false, "3"},
        {"4", IDC_ALWAYS_DIALOG, false, "4"}, {"7", IDC_RECOMMEND, false, "1"},
    };
    for (const auto &c : cases) {
        host->setValue("PathVariableMode", c.stored);
        showWizard([&](CKRPropertySheetEx *sheet) {
            CKRPropertyPageEx *page = open(sheet, QStringLiteral("Path Variables"));
            for (int id : {IDC_RECOMMEND, IDC_DONT_RECOMMEND, IDC_ALWAYS_DIALOG})
                EXPECT_EQ(button(page, id)->isChecked(), id == c.radio) << c.stored << " " << id;
            EXPECT_EQ(button(page, IDC_CREATE_PATHVAR)->isChecked(), c.box) << c.stored;
            EXPECT_EQ(button(page, IDC_CREATE_PATHVAR)->isEnabled(), c.radio == IDC_RECOMMEND) << c.stored;
            press(sheet, IDOK);
        });
        EXPECT_EQ(callsStartingWith("OptionSettings.put_PathVariableMode"),
                  std::vector<std::string>{std::string("OptionSettings.put_PathVariableMode(") + c.written + ")"});
    }
}

TEST_F(OptionsTest, PathVariableBoxFollowsTheRadiosAndNoRadioWritesOne)
{
    host->setValue("PathVariableMode", "1");
    showWizard([&](CKRPropertySheetEx *sheet) {
        CKRPropertyPageEx *page = open(sheet, QStringLiteral("Path Variables"));
        // The box is ticked first, then the radios are switched away and back. The box keeps its
        // tick while disabled, so OK writes 2 (Recommend with box), not 1.
        button(page, IDC_CREATE_PATHVAR)->click();
        button(page, IDC_DONT_RECOMMEND)->click();
        EXPECT_FALSE(button(page, IDC_CREATE_PATHVAR)->isEnabled());
        button(page, IDC_RECOMMEND)->click();
        EXPECT_TRUE(button(page, IDC_CREATE_PATHVAR)->isEnabled());
        press(sheet, IDOK);
    });
    EXPECT_EQ(callsStartingWith("OptionSettings.put_PathVariableMode"),
              std::vector<std::string>{"OptionSettings.put_PathVariableMode(2)"});

    // The mode could not be read: no radio is on, and OK leaves the stored mode.
    host->failOn("OptionSettings.get_PathVariableMode", E_FAIL, "locked");
    showWizard([&](CKRPropertySheetEx *sheet) {
        CKRPropertyPageEx *page = open(sheet, QStringLiteral("Path Variables"));
        EXPECT_FALSE(button(page, IDC_RECOMMEND)->isChecked());
        EXPECT_FALSE(button(page, IDC_CREATE_PATHVAR)->isEnabled());
        press(sheet, IDOK);
    });
    EXPECT_TRUE(callsStartingWith("OptionSettings.put_PathVariableMode").empty());
    EXPECT_EQ(host->number("PathVariableMode"), 2);
}

// The label is checked by its start and end only. Clicking CleanUpDirectories flips the stored 0
// to -1, and both writes follow General's four.
TEST_F(OptionsTest, DirectoryPageReadsAndWritesInOrder)
{
    host->setValue("ShowInstallDir", "-1");
    host->setValue("CleanUpDirectories", "0");
    showWizard([&](CKRPropertySheetEx *sheet) {
        CKRPropertyPageEx *page = open(sheet, QStringLiteral("Directory"));
        auto *text = qobject_cast<QLabel *>(page->GetDlgItem(IDC_INSTALLDIR_TEXT));
        EXPECT_TRUE(text->text().startsWith(QStringLiteral("This option changes the placement of INSTALLDIR")));
        EXPECT_TRUE(text->text().endsWith(QStringLiteral("relative to other folders in the folder structure.")));
        EXPECT_TRUE(button(page, IDC_SHOW_INSTALLDIR)->isChecked());
        button(page, IDC_CLEANUP_DIRS)->click();
        press(sheet, IDOK);
    });
    EXPECT_EQ(callsStartingWith("OptionSettings.get_ShowInstallDir").size(), 1u);
    const auto w = writes();
    ASSERT_EQ(w.size(), 6u);
    EXPECT_EQ(w[4], "OptionSettings.put_ShowInstallDir(-1)");
    EXPECT_EQ(w[5], "OptionSettings.put_CleanUpDirectories(-1)");
}

// Seven style files get a [General] NavDesc line. custom.nav hides its description behind a
// comment, another section, lower-case section and key names, spaces around '=' and quotes. A
// folder named folder.nav and a .txt file are present and must not be listed.
class UserInterfacePage : public OptionsTest {
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        for (const char *f : {"pelmor.nav", "sorrel.nav", "ambry.nav", "fennick.nav", "tolwen.nav", "BRASK.NAV",
                              "cindel.nav"})
            writeNav(f, QByteArray("[General]\nNavDesc=Style of ") + f + "\n");
        writeNav("custom.nav", "; mine\n[Other]\nNavDesc=wrong\n[general]\nnavdesc = \"Custom layout\"\n");
        QDir(programFolder()).mkdir("folder.nav");
        writeNav("notes.txt");
    }

    // Opens the page and returns its entries and selection; ends with OK.
    std::pair<QStringList, QString> openAndConfirm(std::function<void(CKRPropertyPageEx *)> act = {})
    {
        QStringList list;
        QString selected;
        showWizard([&](CKRPropertySheetEx *sheet) {
            CKRPropertyPageEx *page = open(sheet, QStringLiteral("User Interface"));
            list = entries(combo(page, IDC_NAV_LIST));
            selected = combo(page, IDC_NAV_LIST)->currentText();
            if (act)
                act(page);
            press(sheet, IDOK);
        });
        return {list, selected};
    }

    // Only NavFile writes, so a test can check the style choice apart from the page's check-box
    // writes.
    std::vector<std::string> navWrites() const { return callsStartingWith("AppSettings.put_NavFile"); }
};

TEST_F(UserInterfacePage, StylesListedByTheTableWithoutCrossmend)
{
    host->setValue("NavFile", "sorrel.nav");
    const auto [list, selected] = openAndConfirm([](CKRPropertyPageEx *page) {
        EXPECT_EQ(qobject_cast<QLabel *>(page->GetDlgItem(IDC_NAV_DESCRIPTION))->text(),
                  QStringLiteral("Style of sorrel.nav"));
    });
    // Only three of the table's files are listed under display names, custom.nav appears under its
    // file name, and the list is sorted by the shown text.
    EXPECT_EQ(list, (QStringList{"Ambryn", "custom.nav", "Pelmor", "Sorrelby"}));
    EXPECT_EQ(selected, QStringLiteral("Sorrelby"));
    EXPECT_EQ(navWrites(), std::vector<std::string>{"AppSettings.put_NavFile(\"sorrel.nav\")"});
    // Without Crossmend the page never asks for the suite's style file.
    EXPECT_TRUE(callsStartingWith("SuiteInfo.GetSuiteNavFile").empty());
}

TEST_F(UserInterfacePage, SuiteStyleAppearsWithCrossmend)
{
    host->setValue("CrossmendPresent", "-1");
    host->setValue("SuiteNavFile", "fennick.nav");
    // The stored name differs from the suite file only in case; it still selects Fennick, and OK
    // writes the suite file's own spelling.
    host->setValue("NavFile", "FENNICK.NAV");
    const auto [list, selected] = openAndConfirm();
    EXPECT_EQ(list, (QStringList{"Ambryn", "custom.nav", "Fennick", "Pelmor", "Sorrelby"}));
    EXPECT_EQ(selected, QStringLiteral("Fennick"));
    EXPECT_EQ(navWrites(), std::vector<std::string>{"AppSettings.put_NavFile(\"fennick.nav\")"});
}

// Without Crossmend the suite's file is not offered, so a stored fennick.nav falls back to Pelmor,
// and OK writes pelmor.nav instead of keeping it.
TEST_F(UserInterfacePage, SuiteFileWithoutCrossmendShowsPelmorAndWritesIt)
{
    host->setValue("NavFile", "fennick.nav");
    const auto [list, selected] = openAndConfirm();
    EXPECT_EQ(selected, QStringLiteral("Pelmor"));
    EXPECT_EQ(navWrites(), std::vector<std::string>{"AppSettings.put_NavFile(\"pelmor.nav\")"});
}

TEST_F(UserInterfacePage, CustomFileKeepsItsNameAndDescription)
{
    host->setValue("NavFile", "custom.nav");
    const auto [list, selected] = openAndConfirm([](CKRPropertyPageEx *page) {
        EXPECT_EQ(qobject_cast<QLabel *>(page->GetDlgItem(IDC_NAV_DESCRIPTION))->text(),
                  QStringLiteral("Custom layout"));
        QComboBox *c = combo(page, IDC_NAV_LIST);
        c->setCurrentIndex(c->findText(QStringLiteral("Ambryn")));
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is emitted by hand to make the description follow the selection.
        emit c->activated(c->currentIndex());
        EXPECT_EQ(qobject_cast<QLabel *>(page->GetDlgItem(IDC_NAV_DESCRIPTION))->text(),
                  QStringLiteral("Style of ambry.nav"));
        c->setCurrentIndex(c->findText(QStringLiteral("custom.nav")));
        emit c->activated(c->currentIndex());
    });
    EXPECT_EQ(selected, QStringLiteral("custom.nav"));
    EXPECT_EQ(navWrites(), std::vector<std::string>{"AppSettings.put_NavFile(\"custom.nav\")"});
}

// PromptNewComponents is shown inverted: stored 0 ticks Always Create, and unticking it writes -1.
// ConfirmComponentDeletion is shown directly. Seven writes are expected: General's four, these
// two, then NavFile.
TEST_F(UserInterfacePage, CheckBoxesAndTheirInvertedValue)
{
    host->setValue("PromptNewComponents", "0");
    host->setValue("ConfirmComponentDeletion", "0");
    openAndConfirm([](CKRPropertyPageEx *page) {
        EXPECT_TRUE(button(page, IDC_ALWAYS_CREATE)->isChecked());
        EXPECT_FALSE(button(page, IDC_CONFIRM_DELETION)->isChecked());
        button(page, IDC_ALWAYS_CREATE)->click();
        button(page, IDC_CONFIRM_DELETION)->click();
    });
    const auto w = writes();
    ASSERT_EQ(w.size(), 7u);
    EXPECT_EQ(w[4], "OptionSettings.put_PromptNewComponents(-1)");
    EXPECT_EQ(w[5], "OptionSettings.put_ConfirmComponentDeletion(-1)");
}

// With a project open, the style controls are hidden, the program folder is never asked for and no
// NavFile is written. Six put_ calls remain, with none for the style.
TEST_F(UserInterfacePage, OpenProjectHidesTheStylesAndNeverWritesThem)
{
    host->setOpenProject(QStringLiteral("/projects/shop/setup.ism"));
    openAndConfirm([](CKRPropertyPageEx *page) {
        for (int id : {IDC_VIEW_HEADING, IDC_VIEW_LINE, IDC_VIEW_TEXT, IDC_VIEW_ICON, IDC_VIEW_LABEL, IDC_VIEW_GROUP,
                       IDC_NAV_LIST, IDC_NAV_DESCRIPTION})
            EXPECT_TRUE(page->GetDlgItem(unsigned(id))->isHidden()) << id;
        EXPECT_FALSE(button(page, IDC_ALWAYS_CREATE)->isHidden());
    });
    EXPECT_TRUE(callsStartingWith("AppSettings.GetProgramFolder").empty());
    EXPECT_TRUE(navWrites().empty());
    EXPECT_EQ(callsStartingWith("OptionSettings.put_").size(), 6u);
}

// When the program folder cannot be read, no styles are listed and OK leaves the stored NavFile as
// it was.
TEST_F(UserInterfacePage, UnlistableStylesLeaveTheStoredOneAlone)
{
    host->setValue("NavFile", "sorrel.nav");
    host->failOn("AppSettings.GetProgramFolder", E_FAIL, "folder gone");
    openAndConfirm();
    EXPECT_TRUE(navWrites().empty());
    EXPECT_EQ(host->text("NavFile"), QStringLiteral("sorrel.nav"));
}

// The entry is chosen without an activated signal, yet OK must still write the file behind the
// shown selection. With Crossmend, "Fennick" stands for the suite's file suite2.nav, while
// fennick.nav, not being the suite file, is listed and written under its own name.
TEST_F(UserInterfacePage, OkWritesTheFileOfTheSelectedEntry)
{
    writeNav("suite2.nav");
    struct Case {
        const char *crossmend;
        const char *entry, *written;
    } cases[] = {
        {"0", "Pelmor", "pelmor.nav"},      {"0", "Sorrelby", "sorrel.nav"},     {"0", "Ambryn", "ambry.nav"},
        {"0", "custom.nav", "custom.nav"},  {"0", "suite2.nav", "suite2.nav"},   {"-1", "Fennick", "suite2.nav"},
        {"-1", "fennick.nav", "fennick.nav"}, // not the suite's file here: listed under its own name
    };
    for (const auto &c : cases) {
        host->setValue("CrossmendPresent", c.crossmend);
        host->setValue("SuiteNavFile", "suite2.nav");
        host->setValue("NavFile", "pelmor.nav");
        // Chosen by keyboard: no activation signal reaches the page.
        const auto [list, selected] = openAndConfirm([&](CKRPropertyPageEx *page) {
            QComboBox *box = combo(page, IDC_NAV_LIST);
            const int at = box->findText(QString::fromUtf8(c.entry), Qt::MatchExactly | Qt::MatchCaseSensitive);
            // A missing entry ends only this lambda; the wizard still finishes with OK.
            ASSERT_GE(at, 0) << c.entry;
            box->setCurrentIndex(at);
        });
        EXPECT_EQ(navWrites(), std::vector<std::string>{std::string("AppSettings.put_NavFile(\"") + c.written + "\")"})
            << c.entry;
    }
}
