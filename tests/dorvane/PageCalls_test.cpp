// Each page's host calls on first display and on OK, in order.
#include "fixture.h"

#include "ToolsOptions.h"
#include "resource.h"

#include <QDateTime>

namespace
{

// Wraps a string in double quotes the way the host's call log shows string arguments, e.g. /x
// becomes "/x".
std::string q(const QString &s)
{
    return "\"" + s.toStdString() + "\"";
}

// Creates an empty file, making its parent folders first. ASSERT_TRUE inside this void helper
// returns only from the helper, not from the calling test.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

// For every page, runPage shows it once, records the host calls made on display (shown) and on OK
// (ok), and checks both lists in order. Values are checked in normalised form but written as
// stored when typed that way. "/dlg1, /dlg2/" is validated as "/dlg1" and "/dlg2" but written
// verbatim, while projects plus "/" is written without the slash and followed by
// ApplyProjectFolder.
TEST_F(OptionsTest, EachPageReadsOnFirstDisplayAndWritesOnOkInOrder)
{
    const QString projects = dir.filePath("projects"), msm = dir.filePath("msm"), val = dir.filePath("val");
    QDir().mkpath(projects);
    QDir().mkpath(msm);
    // The three validation files exist in lower case; the stored package path names DARICE.CUB in
    // upper case, and OK writes the lower-case name of the real file.
    for (const char *f : {"darice.cub", "logo.cub", "mergemod.cub"})
        touch(val + "/" + f);
    // custom.cub exists but gone.cub is never created, so the Validation page removes the gone.cub
    // module while it is being displayed.
    touch(dir.filePath("custom.cub"));
    const QString connection =
        QStringLiteral("Data Source=SRV1;Initial Catalog=Conflicts;Integrated Security=SSPI");
    // The Karrowin Updates page is expected to replace the stored update date on OK with the date
    // one day after now, formatted month/day/year.
    const std::string tomorrow =
        QDateTime::currentDateTime().addSecs(86400).toString(QStringLiteral("MM/dd/yyyy")).toStdString();

    struct Case {
        const char *caption;
        const char *crossmend;
        std::vector<std::pair<QString, QString>> values;
        std::vector<std::string> shown, ok;
    } cases[] = {
        {"File Locations",
         "0",
         {{"ProjectLocation", projects + "/"}, {"DialogsLocation", "/dlg1, /dlg2/"}},
         {"OptionSettings.get_ProjectLocation", "OptionSettings.get_DialogsLocation"},
         {"IdeServices.IsValidPath(" + q(projects) + ")", "IdeServices.IsValidPath(\"/dlg1\")",
          "IdeServices.IsValidPath(\"/dlg2\")", "OptionSettings.put_ProjectLocation(" + q(projects) + ")",
          "IdeServices.ApplyProjectFolder(" + q(projects) + ")",
          "OptionSettings.put_DialogsLocation(\"/dlg1, /dlg2/\")"}},
        {"Merge Modules",
         "0",
         {{"MsmLocations", msm}, {"MsmLocationsAllUsers", "%CommonFiles%/Merge"}, {"MsmSameVersion", "-1"}},
         {"OptionSettings.get_MsmLocations", "AppSettings.get_MsmLocationsAllUsers",
          "OptionSettings.get_MsmSameVersion", "OptionSettings.get_MsmSameDestination"},
         {"IdeServices.IsValidPath(" + q(msm) + ")", "OptionSettings.put_MsmLocations(" + q(msm) + ")",
          "AppSettings.put_MsmLocationsAllUsers(\"%CommonFiles%/Merge\")",
          "OptionSettings.put_MsmSameVersion(-1)", "OptionSettings.put_MsmSameDestination(0)"}},
        {"Validation",
         "0",
         {{"ValidationFolder", val},
          {"PackageValidationCub", val + "/DARICE.CUB"},
          {"ValidationModules", dir.filePath("custom.cub") + "\n" + dir.filePath("gone.cub")}},
         {"OptionSettings.get_PatchUpgradeValidation", "AppSettings.GetValidationFolder",
          "OptionSettings.get_PackageValidationCub", "OptionSettings.get_MsmValidationCub",
          "OptionSettings.get_ValidationModules", "ValidationModules.Count", "ValidationModules.Item(0)",
          "ValidationModule.get_ModulePath", "ValidationModules.Item(1)", "ValidationModule.get_ModulePath",
          "ValidationModules.Remove(" + q(dir.filePath("gone.cub")) + ")"},
         {"OptionSettings.put_PatchUpgradeValidation(0)", "OptionSettings.get_ValidationModules",
          "OptionSettings.put_PackageValidationCub(" + q(val + "/darice.cub") + ")",
          "OptionSettings.put_MsmValidationCub(\"\")"}},
        {"Crossmend",
         "-1",
         {{"CrossmendDatabase", connection}},
         {"IdeShell.ExecuteCommand(\"cmdCrossmendInstalled\")",
          "IdeShell.ExecuteCommand(\"cmdGetCrossmendDBase\")"},
         {"IdeShell.ExecuteCommand(\"cmdPutCrossmendDBase\", " + q(connection) + ")"}},
        {"Source Control",
         "0",
         {{"SccGetLatest", "-1"}, {"SccUserName", "ann"}},
         {"IdeShell.GetSourceControl", "SourceControl.IsAvailable", "SourceControl.QueryFeature(10)",
          "OptionSettings.get_SccUseDialog", "OptionSettings.get_SccGetLatest",
          "OptionSettings.get_SccCheckOutOnEdit", "OptionSettings.get_SccAddNewProjects",
          "OptionSettings.get_SccUserName"},
         {"OptionSettings.put_SccUseDialog(0)", "OptionSettings.put_SccGetLatest(-1)",
          "OptionSettings.put_SccCheckOutOnEdit(0)", "OptionSettings.put_SccAddNewProjects(0)",
          "OptionSettings.put_SccUserName(\"ann\")"}},
        {"Karrowin Updates",
         "0",
         {{"UpdatesEnabled", "-1"}, {"ContentUpdateDate", "01/01/2030"}, {"CheckInterval/KRDEV-8.0", "15"}},
         {"ExtraSettings.get_UpdatesEnabled", "ExtraSettings.get_ContentUpdateDate",
          "AppSettings.GetUpdateKey", "UpdateAgent.Create", "UpdateAgent.GetCheckInterval(\"KRDEV-8.0\")"},
         {"ExtraSettings.put_UpdatesEnabled(-1)", "ExtraSettings.put_ContentUpdateDate(\"" + tomorrow + "\")",
          "UpdateAgent.SetCheckInterval(\"KRDEV-8.0\", 15)"}},
        {"Resource",
         "0",
         {{"ResourceCompilerPath", "/bin/rc"}, {"ResourceLinkerOptions", "-v"}},
         {"OptionSettings.get_ResourceCompilerPath", "OptionSettings.get_ResourceCompilerOptions",
          "OptionSettings.get_ResourceLinkerPath", "OptionSettings.get_ResourceLinkerOptions"},
         {"OptionSettings.put_ResourceCompilerPath(\"/bin/rc\")",
          "OptionSettings.put_ResourceCompilerOptions(\"\")", "OptionSettings.put_ResourceLinkerPath(\"\")",
          "OptionSettings.put_ResourceLinkerOptions(\"-v\")"}},
        {".NET",
         "0",
         {{"DotNetScanAtBuild", "2"}, {"RegasmPath", "/fw/Regasm.exe"}},
         {"OptionSettings.get_DotNetScanAtBuild", "ExtraSettings.get_RegasmPath",
          "ExtraSettings.get_InstallUtilLibPath"},
         {"OptionSettings.put_DotNetScanAtBuild(2)", "ExtraSettings.put_RegasmPath(\"/fw/Regasm.exe\")",
          "ExtraSettings.put_InstallUtilLibPath(\"\")"}},
    };
    for (const auto &c : cases) {
        // CrossmendPresent is set per case because it decides which pages exist; the Crossmend
        // page is run with "-1" and the others with "0".
        host->setValue("CrossmendPresent", c.crossmend);
        for (const auto &[name, value] : c.values)
            host->setValue(name, value);
        // No callback is given, so each page is shown and confirmed with its displayed values
        // unchanged.
        const PageRun run = runPage(QString::fromUtf8(c.caption));
        EXPECT_EQ(run.shown, c.shown) << c.caption;
        EXPECT_EQ(run.ok, c.ok) << c.caption;
        EXPECT_TRUE(run.closed) << c.caption;
        // No box on any page means every stored value passed the pages' checks.
        EXPECT_TRUE(dialogs.messages().empty()) << c.caption;
    }
    // ValidationModules holds newline-separated paths; after gone.cub is removed, only custom.cub
    // is left.
    EXPECT_EQ(host->text("ValidationModules"), dir.filePath("custom.cub")) << "the missing module left";
}

// The page table must list all thirteen pages with their dialog ids in a fixed order. The wizard
// then shows the first ten for either Crossmend value and a tail chosen by that value: with "0"
// Karrowin Updates and .NET, with "-1" .NET and Crossmend, with no Karrowin Updates page.
TEST_F(OptionsTest, AllPagesInTheirOrderForEitherCrossmendValue)
{
    std::vector<std::pair<std::string, unsigned>> rows;
    for (const auto &row : CToolsOptions::PageTable())
        rows.emplace_back(row.name, row.dialogId);
    const std::vector<std::pair<std::string, unsigned>> expected = {
        {"General", 107},     {"File Locations", 108}, {"Path Variables", 109},   {"User Interface", 227},
        {"Preferences", 110}, {"Source Control", 111}, {"Directory", 112},        {"Resource", 113},
        {"Validation", 225},  {"Merge Modules", 226},  {"Karrowin Updates", 114}, {".NET", 115},
        {"Crossmend", 116}};
    EXPECT_EQ(rows, expected);

    const QStringList common = {"General",     "File Locations", "Path Variables", "User Interface",
                                "Preferences", "Source Control", "Directory",      "Resource",
                                "Validation",  "Merge Modules"};
    struct Case {
        const char *crossmend;
        QStringList tail;
    } cases[] = {{"0", {"Karrowin Updates", ".NET"}}, {"-1", {".NET", "Crossmend"}}};
    // Folders that pass the location pages' checks.
    host->setValue("ProjectLocation", dir.path());
    host->setValue("MsmLocations", dir.path());
    for (const auto &c : cases) {
        host->setValue("CrossmendPresent", c.crossmend);
        QStringList captions;
        showWizard([&](CKRPropertySheetEx *sheet) {
            // Each page is opened by its caption in turn; the active index must follow i, so
            // leaving an untouched page is never refused.
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                captions << sheet->GetPage(i)->Caption();
                open(sheet, sheet->GetPage(i)->Caption());
                EXPECT_EQ(sheet->GetActiveIndex(), i) << "every page can be shown and left untouched";
            }
            // OK must raise no box for either value, so the stored folders pass every page's
            // check.
            press(sheet, IDOK);
        });
        EXPECT_EQ(captions, common + c.tail) << c.crossmend;
        EXPECT_TRUE(dialogs.messages().empty()) << c.crossmend;
    }
}

TEST_F(OptionsTest, AFailedFirstReadLeavesStoredValuesAloneOnOk)
{
    // A box (2000) or the log (1999): either way the page stops reading
    // and OK must not overwrite what it never read.
    struct Case {
        const char *caption;
        const char *failing;
        const char *name, *stored;
    } cases[] = {
        {"General", "OptionSettings.get_StopBuildOnError", "AutoSetAllUsers", "-1"},
        {"Resource", "OptionSettings.get_ResourceLinkerPath", "ResourceLinkerOptions", "-Wall"},
        {"Merge Modules", "AppSettings.get_MsmLocationsAllUsers", "MsmSameVersion", "-1"},
        {"Source Control", "OptionSettings.get_SccCheckOutOnEdit", "SccUserName", "ann"},
        {"Validation", "OptionSettings.get_MsmValidationCub", "PackageValidationCub", "/suites/own.cub"},
        {"Karrowin Updates", "AppSettings.GetUpdateKey", "ContentUpdateDate", "05/05/2031"},
        {".NET", "OptionSettings.get_DotNetScanAtBuild", "RegasmPath", "/fw/Regasm.exe"},
        {"File Locations", "OptionSettings.get_DialogsLocation", "ProjectLocation", "/srv/projects"},
    };
    // Both error codes are run against every page; the expected outcome is the same for each.
    for (unsigned code : {2000u, 1999u}) {
        for (const auto &c : cases) {
            // Failures are cleared before each run, so exactly one call fails per run.
            host->clearFailures();
            host->setValue(c.name, c.stored);
            host->setValue("UpdatesEnabled", "-1");
            host->failOn(c.failing, MAKE_HRESULT(1, FACILITY_ITF, code), "Settings store is locked");
            const PageRun run = runPage(QString::fromUtf8(c.caption));
            EXPECT_TRUE(run.closed) << c.caption << " " << code;
            // No call made on OK may be a put_ call; a page that stopped reading writes nothing,
            // even for values it did read before the failure.
            for (const auto &call : run.ok)
                EXPECT_EQ(call.find(".put_"), std::string::npos) << c.caption << " " << code << ": " << call;
            // The stored value named by the case must be unchanged after OK.
            EXPECT_EQ(host->text(c.name), QString::fromUtf8(c.stored)) << c.caption << " " << code;
        }
    }
}
