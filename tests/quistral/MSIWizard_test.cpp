/*
 * Tests the MSIWizard COM component through the WizardTest fixture: registration in the fake
 * registry, IObjectSafety answers, and the Open MSI/MSM wizard's pages, cancel prompt, Direct Mode
 * and conversion. showWizard runs the wizard on a package path, hands the sheet to a lambda that
 * presses its buttons, and returns an Outcome with hr, lResult and the base and transforms
 * strings. The fake host records each shell, services and converter call as a string, which
 * called, callsFrom and callsNamed query for presence and order. failOn makes a named call fail
 * with a given HRESULT and description.
 */
#include "fixture.h"

#include "IMSIWizard.h"
#include "hostide/ide.h"

#include <QAbstractButton>
#include <QLabel>

using Calls = std::vector<std::string>;

// Registration is read back key by key. Unregistering then removes the type library, class and
// ProgID keys, and a second unregister reports the type-library step.
TEST_F(WizardTest, RegistrationWritesTheClassAndTheSecondTypeLibrary)
{
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(CComBSTR("KRWI.MSIWizard"), &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_MSIWizard);
    std::string value;
    ASSERT_TRUE(com::registry::readString(HKEY_CLASSES_ROOT, "KRWI.MSIWizard\\CurVer", "", &value));
    EXPECT_EQ(value, "KRWI.MSIWizard.1");
    const std::string cls = "CLSID\\{347193B4-374D-4F67-9F4F-2B676E64FCA4}";
    ASSERT_TRUE(com::registry::readString(HKEY_CLASSES_ROOT, cls + "\\InprocServer32", "ThreadingModel", &value));
    EXPECT_EQ(value, "Apartment");
    ASSERT_TRUE(com::registry::readString(HKEY_CLASSES_ROOT, cls + "\\TypeLib", "", &value));
    EXPECT_EQ(value, "{BAFBD0FA-A05C-434A-BF21-908DD2F72147}");
    const std::string lib = "TypeLib\\{BAFBD0FA-A05C-434A-BF21-908DD2F72147}";
    ASSERT_TRUE(com::registry::readString(HKEY_CLASSES_ROOT, lib + "\\1.0\\409\\linux", "", &value));
    // The registered type-library path ends in \2, naming the second type library.
    EXPECT_EQ(value, std::string(QUISTRAL_PATH) + "\\2");
    ASSERT_TRUE(com::registry::readString(HKEY_CLASSES_ROOT, lib + "\\1.0", "", &value));
    EXPECT_EQ(value, "KrwMSIWizard 1.0 Type Library");
    ASSERT_TRUE(com::registry::readString(HKEY_CLASSES_ROOT, "Interface\\{E6C466A1-B583-4C1B-BC72-82B581C74A87}", "",
                                          &value));
    EXPECT_EQ(value, "IMSIWizard");

    ASSERT_EQ(callExport("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(com::registry::keyExists(HKEY_CLASSES_ROOT, lib));
    EXPECT_FALSE(com::registry::keyExists(HKEY_CLASSES_ROOT, cls));
    EXPECT_FALSE(com::registry::keyExists(HKEY_CLASSES_ROOT, "KRWI.MSIWizard"));
    // Nothing left to unregister: the type-library step fails first.
    EXPECT_EQ(callExport("DllUnregisterServer"), SELFREG_E_TYPELIB);

    // With writes under TypeLib refused, registration stops at the type-library step with
    // SELFREG_E_TYPELIB, before any class factory is registered.
    com::registry::denyWrites(HKEY_CLASSES_ROOT, "TypeLib");
    EXPECT_EQ(callExport("DllRegisterServer"), SELFREG_E_TYPELIB);
    EXPECT_FALSE(com::registry::keyExists(HKEY_CLASSES_ROOT, "KRWI.MSIWizard")) << "factories skipped";
}

TEST_F(WizardTest, ObjectSafetyAnswersForEveryInterfaceTheObjectHas)
{
    CComPtr<IDispatch> wizard;
    ASSERT_EQ(create(&wizard), S_OK);
    CComPtr<IObjectSafety> safety;
    ASSERT_EQ(wizard.QueryInterface(IID_IObjectSafety, &safety), S_OK);
    // Both outputs start at 9 so the checks show that the calls overwrite them.
    DWORD supported = 9, enabled = 9;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IStatusEvent, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 0u);
    // Setting option 1 on IMSIWizard then reads back as enabled on IDispatch, so the object keeps
    // one set of options for all its interfaces. 4 lies outside the supported 3 and is refused
    // with E_FAIL.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IMSIWizard, 1, 1), S_OK);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, 1u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IMSIWizard, 4, 4), E_FAIL);
    // An interface the object lacks gets E_NOINTERFACE, with both outputs zeroed.
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IAppSettings, &supported, &enabled), E_NOINTERFACE);
    EXPECT_EQ(supported, 0u);
    EXPECT_EQ(enabled, 0u);
}

TEST_F(WizardTest, WizardLooksAndCancelAsksFirst)
{
    // The first cancel question is answered No, the second Yes.
    dialogs.messageAnswers = {IDNO, IDYES};
    const Outcome out = showWizard("/pkg/app.msi", [&](CKRPropertySheetEx *sheet) {
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Open MSI/MSM Wizard"));
        auto *art = sheet->findChild<QLabel *>("watermark");
        ASSERT_NE(art, nullptr);
        EXPECT_TRUE(art->isVisibleTo(sheet)) << "the Welcome page shows the watermark";
        EXPECT_EQ(art->pixmap().size(), QSize(495, 302));
        ASSERT_NE(sheet->findChild<QLabel *>("headerBitmap"), nullptr);
        EXPECT_EQ(sheet->findChild<QWidget *>(QString::number(ID_APPLY_NOW)), nullptr);
        // Help on the Welcome page and again on the locations page records two different topics,
        // asked[0] and asked[1].
        sheet->PressButton(IDHELP);
        toLocations(sheet);
        sheet->PressButton(IDHELP);
        sheet->PressButton(IDCANCEL);
        EXPECT_TRUE(sheet->isVisible()) << "No keeps the wizard";
        sheet->PressButton(IDCANCEL);
        EXPECT_FALSE(sheet->isVisible());
    });
    // Cancelling is not an error: hr is S_OK, lResult is 0, and neither output string is set.
    EXPECT_EQ(out.hr, S_OK);
    EXPECT_EQ(out.lResult, 0);
    EXPECT_EQ(out.base.m_str, nullptr);
    EXPECT_EQ(out.transforms.m_str, nullptr);
    const auto asked = dialogs.asked;
    // Two help topics, then the two cancel questions.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].text, QStringLiteral("IWPOpenMSIWelcome.htm"));
    EXPECT_EQ(asked[1].text, QStringLiteral("IWPOpenMSILocation.htm"));
    EXPECT_EQ(asked[2].text, QStringLiteral("If you exit the wizard now, any changes you have made will be lost. Are "
                                            "you sure you want to exit?"));
    EXPECT_EQ(asked[2].type, plinth::MB_YESNO | plinth::MB_ICONEXCLAMATION);
    EXPECT_FALSE(called("Converter"));
    EXPECT_TRUE(QDir(projectFolder()).isEmpty());
}

// Checking Direct Mode on page 0 and pressing Next ends the wizard at once with lResult 1, with no
// conversion and no locations page.
TEST_F(WizardTest, DirectModeReturnsOneAndCreatesNothing)
{
    const Outcome out = showWizard("/pkg/app.msi", [&](CKRPropertySheetEx *sheet) {
        qobject_cast<QAbstractButton *>(sheet->GetPage(0)->GetDlgItem(kDirectMode))->setChecked(true);
        sheet->PressButton(ID_WIZNEXT);
    });
    EXPECT_EQ(out.hr, S_OK);
    EXPECT_EQ(out.lResult, 1);
    EXPECT_EQ(out.base.m_str, nullptr);
    EXPECT_TRUE(QDir(projectFolder()).isEmpty()) << "no template copied";
    EXPECT_FALSE(called("Converter"));
    EXPECT_FALSE(called("ProjectDefaults")) << "File Locations never showed";
}

// A full conversion of a merge module. The expected list is the call log from the first
// SetProgressMax(0) onward.
TEST_F(WizardTest, ConversionRunsTheShellAndTheConverterInOrder)
{
    const QString module = buildMergeModule();
    dialogs.messageAnswers = {IDYES}; // create the data folder
    const Outcome out = showWizard(module, [&](CKRPropertySheetEx *sheet) {
        toLocations(sheet);
        sheet->PressButton(ID_WIZFINISH);
    });
    EXPECT_EQ(out.lResult, 0);
    const std::string prj = project().toStdString();
    const std::string data = (projectFolder() + "/Project1/Files").toStdString();
    // First the shell is prepared and the status set. The converter is then created, advised and
    // run, and its single progress event reaches the status, the output and the progress bar.
    // After Unadvise(1), the status goes back to Ready, the project is opened and the shell is
    // finished.
    const Calls expected = {
        "IdeShell.SetProgressMax(0)",
        "IdeShell.ShellPrepare(2)",
        "IdeShell.SetStatusText(\"Main\", \"Converting Package\")",
        "Converter.Create",
        "Converter.Advise",
        "Converter.Convert(\"" + module.toStdString() + "\", \"" + prj + "\", \"" + data + "\")",
        "IdeShell.SetProgressMax(1)",
        "IdeShell.SetStatusText(\"Main\", \"Converting table ModuleSignature\")",
        "IdeShell.ShellOutput(\"Converting table ModuleSignature\", 2)",
        "IdeShell.SetProgressPos(1)",
        "Converter.Unadvise(1)",
        "IdeShell.SetProgressMax(0)",
        "IdeShell.SetStatusText(\"Main\", \"Ready\")",
        "IdeServices.OpenProject(\"" + prj + "\", -1, 0)",
        "IdeShell.ShellFinish(2)",
    };
    EXPECT_EQ(callsFrom("IdeShell.SetProgressMax(0)"), expected);
    EXPECT_EQ(host->openProject(), project());
    // The data folder exists because the queued Yes answered the folder question.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(data)).isDir());
}

// Convert fails with a FACILITY_ITF error whose code is 2000 or 1999. Either way, Unadvise comes
// right after and no project opens. Code 2000 shows the description in a message box, while 1999
// writes it to the log instead.
TEST_F(WizardTest, FailingConvertIsReportedAfterUnadvise)
{
    struct Case {
        int code;
        bool shown; // else logged
    } cases[] = {{2000, true}, {1999, false}};
    const QString module = buildMergeModule();
    for (const Case &c : cases) {
        // Each case starts with no recorded questions and no project file, so it does not see what
        // the previous case left.
        dialogs.asked.clear();
        QFile::remove(project());
        host->failOn("Converter.Convert", MAKE_HRESULT(1, FACILITY_ITF, unsigned(c.code)), "Conversion broke");
        dialogs.messageAnswers = {IDYES};
        const Outcome out = showWizard(module, [&](CKRPropertySheetEx *sheet) {
            toLocations(sheet);
            sheet->PressButton(ID_WIZFINISH);
        });
        EXPECT_EQ(out.hr, S_OK) << c.code;
        EXPECT_EQ(out.lResult, 0) << c.code;
        const Calls tail = callsFrom("Converter.Convert");
        ASSERT_EQ(tail.size(), 2u) << c.code;
        EXPECT_EQ(tail[1], "Converter.Unadvise(1)");
        EXPECT_FALSE(called("IdeServices.OpenProject")) << c.code;
        const Calls status = callsNamed("IdeShell.SetStatusText");
        // After the failure, the status is left at Converting Package.
        EXPECT_EQ(status.back(), "IdeShell.SetStatusText(\"Main\", \"Converting Package\")") << "stays";
        const auto messages = dialogs.messages();
        if (c.shown) {
            ASSERT_EQ(messages.size(), 2u);
            EXPECT_EQ(messages[1].text, QStringLiteral("Conversion broke"));
            EXPECT_EQ(messages[1].type, plinth::MB_ICONEXCLAMATION);
            EXPECT_FALSE(logText().contains("Conversion broke"));
        } else {
            EXPECT_EQ(messages.size(), 1u) << "only the folder question";
            EXPECT_TRUE(logText().contains(": Conversion broke\n")) << logText().toStdString();
        }
    }
}

// A failed GetShell surfaces only on the shell's first use, which ends the run before the
// converter is made. A failed QueryProjectDefaults leaves the project name empty, and Finish then
// leaves the sheet open.
TEST_F(WizardTest, MissingShellOrDefaultsFailWhereUsedNotBefore)
{
    // GetShell fails unchecked: the conversion's first shell call reports it.
    host->failOn("IdeServices.GetShell", E_FAIL);
    dialogs.messageAnswers = {IDYES};
    Outcome out = showWizard(buildMergeModule(), [&](CKRPropertySheetEx *sheet) {
        toLocations(sheet);
        sheet->PressButton(ID_WIZFINISH);
    });
    EXPECT_EQ(out.lResult, 0);
    EXPECT_FALSE(called("Converter"));
    EXPECT_TRUE(logText().contains("No such interface supported")) << logText().toStdString();

    // No project defaults: the page still shows, and Finish stays on it.
    host->clearFailures();
    host->failOn("IdeServices.QueryProjectDefaults", E_NOINTERFACE);
    // Deleting the log makes the count of 2 below come from the second run alone.
    QFile::remove(dir.filePath("log/kride.log"));
    out = showWizard(buildMergeModule("second.msm"), [&](CKRPropertySheetEx *sheet) {
        CKRPropertyPageEx *page = toLocations(sheet);
        EXPECT_EQ(text(page, kProjectName), QString());
        setText(page, kProjectName, "Named");
        sheet->PressButton(ID_WIZFINISH);
        EXPECT_TRUE(sheet->isVisible());
        dialogs.messageAnswers = {IDYES};
    });
    EXPECT_EQ(out.lResult, 0);
    EXPECT_EQ(logText().count("No such interface supported"), 2) << logText().toStdString();
    EXPECT_FALSE(called("Converter"));
}

// Each way the host lookup can fail ends showWizard with S_OK and lResult 0 before any sheet is
// shown.
TEST_F(WizardTest, HostLookupFailuresEndTheCallQuietly)
{
    struct Case {
        const char *what;
        std::function<void(hostide::Host &)> arrange;
    } cases[] = {
        {"pApp is no interface", [](hostide::Host &h) { h.setBrokenObjectManager(true); }},
        {"GetServices fails", [](hostide::Host &h) { h.failOn("IdeApplication.GetServices", E_FAIL, "No services"); }},
        {"AppSettings cannot be made", [](hostide::Host &h) { h.failOn("AppSettings.Create", E_FAIL, "No settings"); }},
    };
    for (const Case &c : cases) {
        // Failures and the broken object manager are reset, so only this case's fault is active.
        host->clearFailures();
        host->setBrokenObjectManager(false);
        c.arrange(*host);
        bool shown = false;
        const Outcome out = showWizard("/pkg/app.msi", [&](CKRPropertySheetEx *) { shown = true; });
        EXPECT_EQ(out.hr, S_OK) << c.what;
        EXPECT_EQ(out.lResult, 0) << c.what;
        EXPECT_FALSE(shown) << c.what;
    }
    // Object creation fails before there is an object to describe it.
    EXPECT_EQ(logText().count('\n'), 3) << logText().toStdString();
    EXPECT_TRUE(logText().contains("No services"));
}

// SetProgressPos fails inside the progress event. Its description appears as a second message box
// after the folder question, and the conversion still completes and opens the project.
TEST_F(WizardTest, FailingShellCallInsideTheSinkIsReportedAndTheConversionGoesOn)
{
    host->failOn("IdeShell.SetProgressPos", MAKE_HRESULT(1, FACILITY_ITF, 2005), "Progress bar is gone");
    dialogs.messageAnswers = {IDYES};
    const Outcome out = showWizard(buildMergeModule(), [&](CKRPropertySheetEx *sheet) {
        toLocations(sheet);
        sheet->PressButton(ID_WIZFINISH);
    });
    EXPECT_EQ(out.lResult, 0);
    const auto messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, QStringLiteral("Progress bar is gone"));
    EXPECT_EQ(host->openProject(), project()) << "the sink answered S_OK, so the conversion finished";
}
