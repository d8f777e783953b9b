/*
 * Runs the open-package wizard and the converter on real packages and checks the project files
 * they write, the progress they report through the host, and how they refuse bad input. Packages
 * come from buildPackage and buildMergeModule; the wizard is driven to File Locations and
 * finished, and the resulting project text is searched for its Kind line and for "Table=<name>
 * <count>" lines. Further tests reach the converter and the IDE's project defaults directly
 * through COM, without the wizard: one checks errors and cancelling through an IStatusEvent
 * listener, the other the naming of new projects.
 */
#include "fixture.h"

#include "hostide/ide.h"


TEST_F(WizardTest, PackageBuiltByWixlListsItsTablesWithProgress)
{
    const QString package = buildPackage();
    // Answers the question about creating the data folder; the message count below shows it is the
    // only question.
    dialogs.messageAnswers = {IDYES};
    const Outcome out = showWizard(package, [&](CKRPropertySheetEx *sheet) {
        toLocations(sheet);
        sheet->PressButton(ID_WIZFINISH);
    });
    EXPECT_EQ(out.lResult, 0);
    const QByteArray text = readAll(project());
    EXPECT_TRUE(text.startsWith("[Project]\nKind=Package\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Package=" + package.toUtf8() + "\n"));
    for (const char *table : {"Component", "Directory", "Feature", "File", "Media", "Property"})
        EXPECT_TRUE(text.contains(QByteArray("\nTable=") + table + " ")) << table;
    // The File table line carries a count, 1 in this built package.
    EXPECT_TRUE(text.contains("\nTable=File 1\n")) << text.toStdString();

    // The progress range is the table count and the last position reaches it.
    std::string max, lastPos;
    for (const auto &c : host->calls()) {
        // Both prefixes are 24 characters, so substr(24) keeps the argument and its closing
        // parenthesis, e.g. "12)". SetProgressMax(0) is skipped because it does not give the
        // range.
        if (c.rfind("IdeShell.SetProgressMax(", 0) == 0 && c != "IdeShell.SetProgressMax(0)")
            max = c.substr(24);
        if (c.rfind("IdeShell.SetProgressPos(", 0) == 0)
            lastPos = c.substr(24);
    }
    // If the project lists 12 tables, max must read "12)" and the last position must match it
    // exactly.
    EXPECT_EQ(max, std::to_string(text.count("\nTable=")) + ")");
    EXPECT_EQ(lastPos, max);
    EXPECT_EQ(host->openProject(), project());
    EXPECT_EQ(dialogs.messages().size(), 1u) << "only the folder question";
}

TEST_F(WizardTest, MergeModuleUsesTheMergeModuleTemplate)
{
    const QString module = buildMergeModule();
    dialogs.messageAnswers = {IDYES};
    showWizard(module, [&](CKRPropertySheetEx *sheet) {
        toLocations(sheet);
        sheet->PressButton(ID_WIZFINISH);
    });
    const QByteArray text = readAll(project());
    EXPECT_TRUE(text.startsWith("[Project]\nKind=MergeModule\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nTable=ModuleSignature 1\n")) << text.toStdString();
}

TEST_F(WizardTest, ConverterRefusesWhatIsNoPackage)
{
    const QString fake = dir.filePath("notes.msi");
    write(fake, "just some text\n");
    dialogs.messageAnswers = {IDYES};
    const Outcome out = showWizard(fake, [&](CKRPropertySheetEx *sheet) {
        toLocations(sheet);
        sheet->PressButton(ID_WIZFINISH);
    });
    EXPECT_EQ(out.lResult, 0);
    const auto messages = dialogs.messages();
    // The first message is the folder question; the second is the refusal.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, QStringLiteral("\"%1\" is not a Windows Installer database.").arg(fake));
    EXPECT_FALSE(called("IdeServices.OpenProject"));
    // Conversion stopped after the template was copied, so the project still equals the template
    // byte for byte.
    EXPECT_EQ(readAll(project()), readAll(templateFolder() + "/KrProjConvTpl.ism")) << "left as copied";
}

TEST_F(WizardTest, ConverterRefusesAMissingProjectAndStopsWhenCancelled)
{
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(CComBSTR("Converter.ConvertMSI"), &clsid), S_OK);
    CComPtr<IConvertMSI> converter;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IConvertMSI, reinterpret_cast<void **>(&converter)),
              S_OK);
    const QString module = buildMergeModule();
    const HRESULT hr = converter->Convert(CComBSTR(module.toStdString()), CComBSTR(project().toStdString()),
                                          CComBSTR(""));
    // The code part of the HRESULT must fall in 2000 through 2199, and the error description must
    // name the project path.
    EXPECT_EQ(HRESULT_CODE(hr) >= 2000 && HRESULT_CODE(hr) <= 2199, true) << std::hex << hr;
    EXPECT_NE(com::takeErrorDescription(converter, IID_IConvertMSI).find(project().toStdString()), std::string::npos);

    // A listener that answers -1 stops the run at once.
    struct Stopper final : IStatusEvent {
        HRESULT QueryInterface(REFIID, void **ppv) override { return *ppv = nullptr, E_NOINTERFACE; }
        // A stack object: fixed reference counts keep COM from releasing it.
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT OnStatusText(BSTR, VARIANT_BOOL *c) override { return ++calls, *c = VARIANT_TRUE, S_OK; }
        HRESULT OnProgressMax(std::int32_t, VARIANT_BOOL *c) override
        {
            ++calls;
            // Recorded before being overwritten; flagSeen starts at 7, neither TRUE nor FALSE, so
            // VARIANT_FALSE afterwards proves OnProgressMax ran and found the flag cleared.
            flagSeen = *c;
            *c = VARIANT_TRUE;
            return S_OK;
        }
        HRESULT OnProgressPos(std::int32_t, VARIANT_BOOL *c) override { return ++calls, *c = VARIANT_TRUE, S_OK; }
        HRESULT OnQueryCancel(VARIANT_BOOL *c) override { return ++calls, *c = VARIANT_TRUE, S_OK; }
        int calls = 0;
        VARIANT_BOOL flagSeen = 7;
    } stopper;
    write(project(), "[Project]\n");
    DWORD cookie = 0;
    ASSERT_EQ(converter->Advise(&stopper, &cookie), S_OK);
    EXPECT_EQ(converter->Convert(CComBSTR(module.toStdString()), CComBSTR(project().toStdString()), CComBSTR("")),
              E_ABORT);
    // One callback in total: the converter stops at the first cancel answer and reports E_ABORT.
    EXPECT_EQ(stopper.calls, 1);
    EXPECT_EQ(stopper.flagSeen, VARIANT_FALSE) << "cleared before the call";
    EXPECT_EQ(converter->Unadvise(cookie), S_OK);
}

TEST_F(WizardTest, NewProjectNamesSkipNamesTakenAsFileOrFolder)
{
    CComPtr<IDispatch> objMgr;
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(CComBSTR("KRObjMgr.ObjMgr2.1"), &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void **>(&objMgr)), S_OK);
    // The IDE application is reached through the object manager's pApp property, then its
    // services, then IProjectDefaults.
    CComBSTR name("pApp");
    LPOLESTR names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(objMgr->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant app;
    ASSERT_EQ(objMgr->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &app, nullptr, nullptr), S_OK);
    CComPtr<IIdeApplication> application;
    ASSERT_EQ(app.punkVal->QueryInterface(IID_IIdeApplication, reinterpret_cast<void **>(&application)), S_OK);
    CComPtr<IIdeServices> services;
    ASSERT_EQ(application->GetServices(&services), S_OK);
    CComPtr<IProjectDefaults> defaults;
    ASSERT_EQ(services.QueryInterface(IID_IProjectDefaults, &defaults), S_OK);

    // Project1 is taken as a file and Project2 as a folder, so numbering for "Project" goes on to
    // 3. Setup1 makes "Setup" give Setup2, and an unused base starts at 1.
    write(project("Project1"), "x");
    QDir(projectFolder()).mkpath("Project2");
    write(project("Setup1"), "x");
    struct Case {
        const char *base;
        const char *expected;
    } cases[] = {{"", "Project3"}, {"Setup", "Setup2"}, {"Fresh", "Fresh1"}};
    for (const Case &c : cases) {
        CComBSTR got;
        ASSERT_EQ(defaults->GetNewProjectName(CComBSTR(c.base), &got), S_OK);
        EXPECT_EQ(got.ansi(), c.expected) << c.base;
    }
    CComBSTR folder;
    ASSERT_EQ(defaults->GetProjectFolder(&folder), S_OK);
    EXPECT_EQ(QString::fromStdString(folder.ansi()), projectFolder());
}
