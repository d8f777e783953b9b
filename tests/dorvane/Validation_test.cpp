// Validation suites and modules; the Crossmend database.
#include "fixture.h"

#include "resource.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace
{

// The four fixed entries of the validation combo boxes, each with a leading space. Tests compare
// whole item texts, so that space has to match. kBrowse is the entry that opens the file dialog
// when it is activated.
const QString kFull = QStringLiteral(" Full MSI Validation Suite");
const QString kLogo = QStringLiteral(" Windows 2000 Logo Validation Suite");
const QString kMsm = QStringLiteral(" Merge Module Validation Suite");
const QString kBrowse = QStringLiteral(" Browse For a New Validation Module...");

// Looks up a page control by its resource id. qobject_cast returns null when the control is not a
// QComboBox.
QComboBox *combo(CKRPropertyPageEx *page, int id)
{
    return qobject_cast<QComboBox *>(page->GetDlgItem(unsigned(id)));
}

QAbstractButton *button(CKRPropertyPageEx *page, int id)
{
    return qobject_cast<QAbstractButton *>(page->GetDlgItem(unsigned(id)));
}

// Returns every item text in list order, so one comparison checks both the members of a list and
// their order.
QStringList entries(QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Sets the index by text, then emits activated by hand. setCurrentIndex alone emits only
// currentIndexChanged, and activated is the signal Qt sends for a user's choice. If the text is
// missing, findText gives -1, which clears the selection, and activated(-1) is sent.
void choose(QComboBox *c, const QString &entry)
{
    c->setCurrentIndex(c->findText(entry));
    emit c->activated(c->currentIndex());
}

} // namespace

// Adds three empty standard suite files in a "val" folder and a custom own.cub outside it, then
// points ValidationFolder at "val" so the page can build the standard paths from it.
class ValidationPage : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        val = dir.filePath("val");
        for (const char *f : {"darice.cub", "logo.cub", "mergemod.cub"})
            touch(val + "/" + f);
        own = dir.filePath("own.cub");
        touch(own);
        host->setValue("ValidationFolder", val);
    }
    // mkpath creates any missing parent folders. Opening for writing creates an empty file, or
    // empties an existing one. An ASSERT in this void helper returns only from touch, so the
    // calling test keeps running.
    static void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString val, own;
};

// Each case sets the three stored values, opens the page fresh, and checks both lists, what each
// shows, and whether each is enabled and checked. With empty settings, both lists show their
// standard suite but stay disabled and unchecked. In the last case own is both the package suite
// and a stored module: it appears once in the package list and is also added to the MSM list,
// which still shows kMsm because its own setting is empty.
TEST_F(ValidationPage, FirstDisplayFillsAndSelectsTheLists)
{
    struct Case {
        QString package, msm, modules;
        QStringList packageEntries;
        QString packageShown;
        bool packageOn;
        QStringList msmEntries;
        QString msmShown;
        bool msmOn;
    } cases[] = {
        // The standard paths match without regard to case.
        {val + "/DARICE.CUB",
         val + "/mergemod.cub",
         "",
         {kBrowse, kFull, kLogo},
         kFull,
         true,
         {kBrowse, kMsm},
         kMsm,
         true},
        {val + "/Logo.cub",
         val + "/MERGEMOD.CUB",
         "",
         {kBrowse, kFull, kLogo},
         kLogo,
         true,
         {kBrowse, kMsm},
         kMsm,
         true},
        {"", "", "", {kBrowse, kFull, kLogo}, kFull, false, {kBrowse, kMsm}, kMsm, false},
        // A stored custom suite is listed once even when it is also a module.
        {own, "", own, {kBrowse, kFull, kLogo, own}, own, true, {kBrowse, kMsm, own}, kMsm, false},
    };
    // runPage opens a new wizard every round, so each case is read from the settings just written.
    for (const auto &c : cases) {
        host->setValue("PackageValidationCub", c.package);
        host->setValue("MsmValidationCub", c.msm);
        host->setValue("ValidationModules", c.modules);
        runPage(QStringLiteral("Validation"), [&](CKRPropertyPageEx *page) {
            QComboBox *package = combo(page, IDC_PACKAGE_CUB), *msm = combo(page, IDC_MSM_CUB);
            // Streaming the stored path into the failure message shows which case failed.
            EXPECT_EQ(entries(package), c.packageEntries) << c.package.toStdString();
            EXPECT_EQ(package->currentText(), c.packageShown) << c.package.toStdString();
            EXPECT_EQ(package->isEnabled(), c.packageOn) << c.package.toStdString();
            // In every case the check box state equals the enabled state of its list.
            EXPECT_EQ(button(page, IDC_PACKAGE_VALIDATION)->isChecked(), c.packageOn);
            EXPECT_EQ(entries(msm), c.msmEntries) << c.msm.toStdString();
            EXPECT_EQ(msm->currentText(), c.msmShown) << c.msm.toStdString();
            EXPECT_EQ(msm->isEnabled(), c.msmOn) << c.msm.toStdString();
            EXPECT_EQ(button(page, IDC_MSM_VALIDATION)->isChecked(), c.msmOn);
        });
    }
}

// MsmValidationCub is never set here, so the MSM list starts disabled and the first click enables
// it. The package list starts enabled from darice.cub, and two clicks turn it off and on again.
TEST_F(ValidationPage, BoxesFlipTheirListsAndBrowsingAddsOrFallsBack)
{
    const QString chosen = dir.filePath("picked.cub");
    touch(chosen);
    host->setValue("PackageValidationCub", val + "/darice.cub");
    runPage(QStringLiteral("Validation"), [&](CKRPropertyPageEx *page) {
        QComboBox *package = combo(page, IDC_PACKAGE_CUB), *msm = combo(page, IDC_MSM_CUB);
        button(page, IDC_MSM_VALIDATION)->click();
        EXPECT_TRUE(msm->isEnabled());
        button(page, IDC_PACKAGE_VALIDATION)->click();
        EXPECT_FALSE(package->isEnabled());
        button(page, IDC_PACKAGE_VALIDATION)->click();
        EXPECT_TRUE(package->isEnabled());

        // A name without extension gets ".cub" when no such file exists.
        dialogs.openFileAnswers = {dir.filePath("picked")};
        // "picked" does not exist, so the dialog result gains the requested "cub" extension and
        // becomes picked.cub, which touch created.
        choose(package, kBrowse);
        EXPECT_EQ(package->currentText(), chosen);
        ASSERT_EQ(dialogs.fileRequests.size(), 1u);
        const plinth::OpenFileRequest &r = dialogs.fileRequests[0];
        EXPECT_EQ(r.title, QStringLiteral("Select a validation module"));
        // The filter is requested in pipe form, description then pattern, ended by "||".
        EXPECT_EQ(r.filter, QStringLiteral("Validation Modules (*.cub)|*.cub||"));
        EXPECT_EQ(r.defaultExtension, QStringLiteral("cub"));
        EXPECT_TRUE(r.mustExist);
        EXPECT_TRUE(r.hideReadOnly);

        // Chosen again: not listed twice.
        dialogs.openFileAnswers = {chosen};
        // Browsing to a path already in the list selects it without adding a second entry.
        choose(package, kBrowse);
        EXPECT_EQ(entries(package).count(chosen), 1);

        // The queued answers are used up, so this dialog counts as cancelled. The list then falls
        // back to its standard suite, not to what it showed before. The next package browse shows
        // the same fallback, kFull.
        choose(msm, kBrowse); // cancelled
        EXPECT_EQ(msm->currentText(), kMsm);
        choose(package, kBrowse);
        EXPECT_EQ(package->currentText(), kFull);
        dialogs.openFileAnswers = {chosen};
        choose(package, kBrowse);
    });
    // After OK, only the last choice is stored for the package. The untouched MSM list writes the
    // standard path, built from the validation folder. The module list holds the picked path once
    // even though it was chosen three times.
    EXPECT_EQ(host->text("PackageValidationCub"), chosen);
    EXPECT_EQ(host->text("MsmValidationCub"), val + "/mergemod.cub");
    EXPECT_EQ(host->text("ValidationModules"), chosen);
}

// Both suites name own, which is outside the standard folder. Each OK registers it again, once per
// suite: create, flags 0, path, Add, then the put of that suite. Running two rounds shows that an
// earlier registration does not skip this.
TEST_F(ValidationPage, CustomSuiteIsRegisteredOnEveryOk)
{
    host->setValue("PackageValidationCub", own);
    host->setValue("MsmValidationCub", own);
    for (int round = 0; round < 2; ++round) {
        const PageRun run = runPage(QStringLiteral("Validation"));
        // The host records string arguments inside double quotes.
        const std::string path = "\"" + own.toStdString() + "\"";
        const std::vector<std::string> expected = {"OptionSettings.put_PatchUpgradeValidation(0)",
                                                   "OptionSettings.get_ValidationModules",
                                                   "ValidationModule.Create",
                                                   "ValidationModule.SetModuleFlags(0)",
                                                   "ValidationModule.put_ModulePath(" + path + ")",
                                                   "ValidationModules.Add(" + path + ")",
                                                   "OptionSettings.put_PackageValidationCub(" + path + ")",
                                                   "ValidationModule.Create",
                                                   "ValidationModule.SetModuleFlags(0)",
                                                   "ValidationModule.put_ModulePath(" + path + ")",
                                                   "ValidationModules.Add(" + path + ")",
                                                   "OptionSettings.put_MsmValidationCub(" + path + ")"};
        EXPECT_EQ(run.ok, expected) << round;
        // Four Adds over two rounds still leave one entry, because the module list keeps one entry
        // per path.
        EXPECT_EQ(host->text("ValidationModules"), own) << "one entry per path";
    }
}

// Standard paths stored in another letter case show as the standard entries and lead to no module
// calls. On OK they are written back in the standard file names' case. The round count of three
// shows that the stored values and the existing module list stay the same from round to round.
TEST_F(ValidationPage, StandardSuiteInOtherCaseIsNoModule)
{
    host->setValue("PackageValidationCub", val + "/Darice.CUB");
    host->setValue("MsmValidationCub", val + "/MERGEMOD.CUB");
    host->setValue("ValidationModules", own);
    for (int round = 0; round < 3; ++round) {
        const PageRun run = runPage(QStringLiteral("Validation"), [&](CKRPropertyPageEx *page) {
            EXPECT_EQ(combo(page, IDC_PACKAGE_CUB)->currentText(), kFull) << round;
            EXPECT_EQ(combo(page, IDC_MSM_CUB)->currentText(), kMsm) << round;
        });
        // rfind(prefix, 0) != 0 means the call does not start with the prefix.
        // "ValidationModules.Add" needs its own check: its "s" after "ValidationModule" keeps the
        // first prefix from matching. "OptionSettings.get_ValidationModules" passes both checks.
        for (const auto &call : run.ok)
            EXPECT_TRUE(call.rfind("ValidationModule.", 0) != 0 && call.rfind("ValidationModules.Add", 0) != 0)
                << round << ": " << call;
        EXPECT_EQ(host->text("ValidationModules"), own) << round;
        EXPECT_EQ(host->text("PackageValidationCub"), val + "/darice.cub") << round;
        EXPECT_EQ(host->text("MsmValidationCub"), val + "/mergemod.cub") << round;
    }
}

// The read-only field shows the data source, followed by the catalog in parentheses when the
// catalog is not empty. Other keys are ignored: "Provider=SQLOLEDB;Data Source=SRV1" shows just
// "SRV1". OK writes the connection back exactly as it was read.
TEST_F(OptionsTest, CrossmendShowsItsConnectionAndChangesIt)
{
    host->setValue("CrossmendPresent", "-1");
    struct Case {
        const char *connection, *shown;
    } cases[] = {
        {"Data Source=SRV1;Initial Catalog=Conflicts;Integrated Security=SSPI", "SRV1 (Conflicts)"},
        {"Provider=SQLOLEDB;Data Source=SRV1", "SRV1"},
        {"Data Source=SRV1;Initial Catalog=", "SRV1"},
        {"", ""},
    };
    for (const auto &c : cases) {
        host->setValue("CrossmendDatabase", c.connection);
        runPage(QStringLiteral("Crossmend"), [&](CKRPropertyPageEx *page) {
            QLineEdit *shown = page->GetEditControl(IDC_CONFLICT_DATABASE);
            EXPECT_EQ(shown->text(), QString::fromUtf8(c.shown)) << c.connection;
            EXPECT_FALSE(shown->isEnabled());
        });
        EXPECT_EQ(host->text("CrossmendDatabase"), QString::fromUtf8(c.connection))
            << "written back unchanged";
    }

    // The chooser: a cancel keeps the database, a choice replaces it.
    host->setValue("CrossmendDatabase", "Data Source=OLD");
    // The fake chooser records what it was offered and pops one answer per click. The first
    // answer, nullopt, is a cancel; the second is a new connection. The deque holds exactly as
    // many answers as the test clicks.
    std::vector<QString> offered;
    std::deque<std::optional<QString>> answers = {std::nullopt,
                                                  QString("Data Source=NEW;Initial Catalog=C2")};
    host->chooseCrossmendDatabase = [&](const QString &current) {
        offered.push_back(current);
        auto a = answers.front();
        answers.pop_front();
        return a;
    };
    int advanced = 0;
    host->onCrossmendAdvancedSettings = [&] { ++advanced; };
    const PageRun run = runPage(QStringLiteral("Crossmend"), [&](CKRPropertyPageEx *page) {
        button(page, IDC_BROWSE_DATABASE)->click();
        EXPECT_EQ(page->GetEditControl(IDC_CONFLICT_DATABASE)->text(), QStringLiteral("OLD"));
        button(page, IDC_BROWSE_DATABASE)->click();
        EXPECT_EQ(page->GetEditControl(IDC_CONFLICT_DATABASE)->text(), QStringLiteral("NEW (C2)"));
        button(page, IDC_CROSSMEND_ADVANCED)->click();
    });
    // Both clicks offer "Data Source=OLD": the cancel changed nothing. The connection chosen by
    // the second click reaches the host only through the single put that OK sends.
    EXPECT_EQ(offered, (std::vector<QString>{"Data Source=OLD", "Data Source=OLD"}));
    EXPECT_EQ(advanced, 1);
    EXPECT_EQ(
        run.ok,
        std::vector<std::string>{
            "IdeShell.ExecuteCommand(\"cmdPutCrossmendDBase\", \"Data Source=NEW;Initial Catalog=C2\")"});
}

// With CrossmendInstalled "0", the installed command's first flag comes back true, and the page
// treats that as not installed. Both buttons are disabled and the field stays empty even though a
// database is stored. Opening the page issues only the installed query, and OK still writes an
// empty connection.
TEST_F(OptionsTest, CrossmendNotInstalledDisablesItsButtonsAndStillWrites)
{
    host->setValue("CrossmendPresent", "-1");
    host->setValue("CrossmendInstalled", "0"); // the first flag comes back -1
    host->setValue("CrossmendDatabase", "Data Source=SRV1");
    const PageRun run = runPage(QStringLiteral("Crossmend"), [&](CKRPropertyPageEx *page) {
        EXPECT_FALSE(button(page, IDC_BROWSE_DATABASE)->isEnabled());
        EXPECT_FALSE(button(page, IDC_CROSSMEND_ADVANCED)->isEnabled());
        EXPECT_TRUE(page->GetEditControl(IDC_CONFLICT_DATABASE)->text().isEmpty());
    });
    EXPECT_EQ(run.shown, std::vector<std::string>{"IdeShell.ExecuteCommand(\"cmdCrossmendInstalled\")"});
    EXPECT_EQ(run.ok, std::vector<std::string>{"IdeShell.ExecuteCommand(\"cmdPutCrossmendDBase\", \"\")"});

    // One command fails alone: the chooser's.
    host->setValue("CrossmendInstalled", "-1");
    // failOn matches this exact command and argument text. MAKE_HRESULT with severity 1 builds a
    // failure code. The message given with it is shown to the user in exactly one message box.
    host->failOn("IdeShell.ExecuteCommand(\"cmdCrossmendDBase\", \"\")", MAKE_HRESULT(1, FACILITY_ITF, 2003),
                 "Crossmend is busy");
    runPage(QStringLiteral("Crossmend"),
            [&](CKRPropertyPageEx *page) { button(page, IDC_BROWSE_DATABASE)->click(); });
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Crossmend is busy"));
}
