// The host's helper objects: validation modules, source control, the
// update agent, the Crossmend commands and per-path folder answers.
#include "hostide/host.h"
#include "hostide/ide.h"
#include "hostide/tools.h"

#include "com/support.h"
#include "com/tempregistry.h"
#include "com/util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Registers the host's objects, takes the option settings from the app settings object, and
// reaches the IDE services and shell through the object manager's pApp property. The call log is
// cleared at the end so each test sees only its own calls.
class HostTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<hostide::Host>(dir.filePath("ide.ini"));
        ASSERT_EQ(host->registerObjects("/opt/hostide"), S_OK);
        CComPtr<IAppSettings> app;
        ASSERT_EQ(CoCreateInstance(CLSID_AppSettings, nullptr, CLSCTX_ALL, IID_IAppSettings,
                                   reinterpret_cast<void **>(&app)),
                  S_OK);
        ASSERT_EQ(app.QueryInterface(IID_IOptionSettings, &options), S_OK);
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(CComBSTR("KRObjMgr.ObjMgr2.1"), &clsid), S_OK);
        CComPtr<IDispatch> mgr;
        ASSERT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void **>(&mgr)),
            S_OK);
        CComBSTR name("pApp");
        LPOLESTR names[] = {name};
        DISPID id = 0;
        ASSERT_EQ(mgr->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        CComVariant pApp;
        // The property get returns the application inside a VARIANT, and its interface pointer is
        // queried for IIdeApplication.
        ASSERT_EQ(mgr->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &pApp, nullptr, nullptr), S_OK);
        CComPtr<IIdeApplication> application;
        ASSERT_EQ(pApp.punkVal->QueryInterface(IID_IIdeApplication, reinterpret_cast<void **>(&application)),
                  S_OK);
        ASSERT_EQ(application->GetServices(&services), S_OK);
        ASSERT_EQ(services->GetShell(&shell), S_OK);
        host->clearCalls();
    }

    // EXPECT, not ASSERT, lets a failed creation return a null pointer. The path is set only when
    // creation succeeded.
    CComPtr<IValidationModule> newModule(const char *path)
    {
        CComPtr<IValidationModule> m;
        EXPECT_EQ(CoCreateInstance(CLSID_ValidationModule, nullptr, CLSCTX_ALL, IID_IValidationModule,
                                   reinterpret_cast<void **>(&m)),
                  S_OK);
        if (m)
            m->put_ModulePath(CComBSTR(path));
        return m;
    }

    struct Command {
        HRESULT hr;
        VARIANT_BOOL first, last;
        std::string text;
    };
    // Wraps ExecuteCommand. The first and last flags are kept and the two middle flags are
    // dropped. The text is passed in and out as one BSTR, which the command may replace. It is
    // read and freed after the call, so whichever string came back is freed once.
    Command run(const char *name, const char *text = "")
    {
        Command c{};
        VARIANT_BOOL f2 = 0, f3 = 0;
        BSTR t = com::allocFromAnsi(text);
        c.hr = shell->ExecuteCommand(CComBSTR(name), &c.first, &f2, &f3, &t, &c.last);
        c.text = com::toAnsi(t);
        SysFreeString(t);
        return c;
    }

    TempRegistry registry;
    QTemporaryDir dir;
    std::unique_ptr<hostide::Host> host;
    CComPtr<IOptionSettings> options;
    CComPtr<IIdeServices> services;
    CComPtr<IIdeShell> shell;
};

} // namespace

// Adding "/a.cub" twice leaves 2 entries in first-insertion order. Item is zero-based: Item(1) is
// "/b.cub" and Item(2) gives E_INVALIDARG. A Remove reaches the settings file, which a fresh Host
// reads back as "/b.cub" alone.
TEST_F(HostTools, ValidationModulesKeepOneEntryPerPathInTheSettings)
{
    CComPtr<IUnknown> object;
    ASSERT_EQ(options->get_ValidationModules(&object), S_OK);
    CComPtr<IValidationModules> modules;
    ASSERT_EQ(object.QueryInterface(IID_IValidationModules, &modules), S_OK);
    for (const char *p : {"/a.cub", "/b.cub", "/a.cub"})
        ASSERT_EQ(modules->Add(newModule(p)), S_OK);
    std::int32_t count = 0;
    ASSERT_EQ(modules->Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    CComPtr<IValidationModule> second;
    ASSERT_EQ(modules->Item(1, &second), S_OK);
    CComBSTR path;
    ASSERT_EQ(second->get_ModulePath(&path), S_OK);
    EXPECT_EQ(path.ansi(), "/b.cub");
    CComPtr<IValidationModule> none;
    EXPECT_EQ(modules->Item(2, &none), E_INVALIDARG);
    EXPECT_EQ(modules->Remove(CComBSTR("/a.cub")), S_OK);
    EXPECT_EQ(hostide::Host(dir.filePath("ide.ini")).text("ValidationModules"), QStringLiteral("/b.cub"));
    EXPECT_EQ(host->calls().back(), "ValidationModules.Remove(\"/a.cub\")");
}

// The SourceControl value chooses the provider. Empty and "available" give an available provider;
// "unavailable" gives one that is not available. "null" returns S_OK with no object, and "foreign"
// returns an object without ISourceControl. With SccFeatures "3, 10", feature 10 is reported and
// feature 1 is not.
TEST_F(HostTools, SourceControlBySetting)
{
    struct Case {
        const char *kind;
        bool object, speaks, available;
    } cases[] = {{"", true, true, true},
                 {"available", true, true, true},
                 {"unavailable", true, true, false},
                 {"null", false, false, false},
                 {"foreign", true, false, false}};
    host->setValue("SccFeatures", "3, 10");
    for (const auto &c : cases) {
        host->setValue("SourceControl", c.kind);
        CComPtr<IUnknown> object;
        ASSERT_EQ(shell->GetSourceControl(&object), S_OK) << c.kind;
        EXPECT_EQ(bool(object), c.object) << c.kind;
        if (!object)
            continue;
        CComPtr<ISourceControl> provider;
        EXPECT_EQ(SUCCEEDED(object.QueryInterface(IID_ISourceControl, &provider)), c.speaks) << c.kind;
        if (!provider)
            continue;
        VARIANT_BOOL v = 0;
        ASSERT_EQ(provider->IsAvailable(&v), S_OK);
        EXPECT_EQ(v != VARIANT_FALSE, c.available) << c.kind;
        ASSERT_EQ(provider->QueryFeature(10, &v), S_OK);
        EXPECT_EQ(v, VARIANT_TRUE);
        ASSERT_EQ(provider->QueryFeature(1, &v), S_OK);
        EXPECT_EQ(v, VARIANT_FALSE);
    }
}

// A fresh agent answers 30 days, and each key keeps its own interval. A failOn text with arguments
// fails only that exact call: setting 60 is refused while setting 30 works. The bare method name
// fails every call to it. Recorded calls carry their key in quotes.
TEST_F(HostTools, UpdateAgentKeepsOneIntervalPerKeyAndFailsOneCallAlone)
{
    CComPtr<IUpdateAgent> agent;
    ASSERT_EQ(CoCreateInstance(CLSID_UpdateAgent, nullptr, CLSCTX_ALL, IID_IUpdateAgent,
                               reinterpret_cast<void **>(&agent)),
              S_OK);
    std::int32_t days = -1;
    ASSERT_EQ(agent->GetCheckInterval(CComBSTR("KRDEV-8.0"), &days), S_OK);
    EXPECT_EQ(days, 30) << "a fresh agent";
    ASSERT_EQ(agent->SetCheckInterval(CComBSTR("KRDEV-8.0"), 15), S_OK);
    ASSERT_EQ(agent->SetCheckInterval(CComBSTR("OTHER"), 0), S_OK);
    ASSERT_EQ(agent->GetCheckInterval(CComBSTR("KRDEV-8.0"), &days), S_OK);
    EXPECT_EQ(days, 15);
    ASSERT_EQ(agent->GetCheckInterval(CComBSTR("OTHER"), &days), S_OK);
    EXPECT_EQ(days, 0);

    host->failOn("UpdateAgent.SetCheckInterval(\"KRDEV-8.0\", 60)", E_ACCESSDENIED, "locked");
    EXPECT_EQ(agent->SetCheckInterval(CComBSTR("KRDEV-8.0"), 60), E_ACCESSDENIED);
    EXPECT_EQ(agent->SetCheckInterval(CComBSTR("KRDEV-8.0"), 30), S_OK) << "other arguments still work";
    host->failOn("UpdateAgent.GetCheckInterval", E_FAIL);
    EXPECT_EQ(agent->GetCheckInterval(CComBSTR("ANY"), &days), E_FAIL) << "the bare name fails every call";
    EXPECT_EQ(host->calls()[1], "UpdateAgent.GetCheckInterval(\"KRDEV-8.0\")");
}

// The setting reads inverted: when CrossmendInstalled is unset the first flag is false, and "0"
// makes it true. Without a chooser, the database command returns last false and leaves the text as
// it was. With one, the current text is offered, the answer comes back in the text, and the
// setting changes only on cmdPutCrossmendDBase. failOn on one command leaves the others working.
TEST_F(HostTools, CrossmendCommands)
{
    host->setValue("CrossmendDatabase", "Data Source=A");
    Command c = run("cmdCrossmendInstalled");
    EXPECT_EQ(c.first, VARIANT_FALSE) << "0 means installed";
    host->setValue("CrossmendInstalled", "0");
    EXPECT_EQ(run("cmdCrossmendInstalled").first, VARIANT_TRUE);
    EXPECT_EQ(run("cmdGetCrossmendDBase").text, "Data Source=A");

    c = run("cmdCrossmendDBase", "Data Source=A");
    EXPECT_EQ(c.last, VARIANT_FALSE) << "no chooser: cancelled";
    EXPECT_EQ(c.text, "Data Source=A");
    QString offered;
    host->chooseCrossmendDatabase = [&](const QString &current) -> std::optional<QString> {
        offered = current;
        return QStringLiteral("Data Source=B");
    };
    c = run("cmdCrossmendDBase", "Data Source=A");
    EXPECT_EQ(offered, QStringLiteral("Data Source=A"));
    EXPECT_EQ(c.last, VARIANT_TRUE);
    EXPECT_EQ(c.text, "Data Source=B");
    EXPECT_EQ(host->text("CrossmendDatabase"), QStringLiteral("Data Source=A")) << "chosen, not yet stored";

    EXPECT_EQ(run("cmdPutCrossmendDBase", "Data Source=B").hr, S_OK);
    EXPECT_EQ(host->text("CrossmendDatabase"), QStringLiteral("Data Source=B"));
    EXPECT_EQ(host->calls().back(), "IdeShell.ExecuteCommand(\"cmdPutCrossmendDBase\", \"Data Source=B\")");

    host->failOn("IdeShell.ExecuteCommand(\"cmdCrossmendAdvSettings\")", MAKE_HRESULT(1, FACILITY_ITF, 2002),
                 "busy");
    EXPECT_EQ(run("cmdCrossmendAdvSettings").hr, MAKE_HRESULT(1, FACILITY_ITF, 2002));
    EXPECT_EQ(run("cmdGetCrossmendDBase").hr, S_OK);
}

// Paths given an answer get exactly that answer. The unanswered paths pin the fallback:
// "/elsewhere" is valid and "other" is not. A CreateFolder answer is only reported, and no folder
// is made.
TEST_F(HostTools, PerPathFolderAnswers)
{
    host->answerIsValidPath(QStringLiteral("relative"), true);
    host->answerIsValidPath(QStringLiteral("/refused"), false);
    host->answerCreateFolder(QStringLiteral("/cannot"), false);
    const QString made = dir.filePath("made");
    host->answerCreateFolder(made, true);
    struct Case {
        QString path;
        bool valid;
    } cases[] = {{"relative", true}, {"/refused", false}, {"/elsewhere", true}, {"other", false}};
    for (const auto &c : cases) {
        VARIANT_BOOL v = 0;
        ASSERT_EQ(services->IsValidPath(CComBSTR(c.path.toStdString()), &v), S_OK);
        EXPECT_EQ(v != VARIANT_FALSE, c.valid) << c.path.toStdString();
    }
    VARIANT_BOOL created = VARIANT_TRUE;
    ASSERT_EQ(services->CreateFolder(CComBSTR("/cannot"), &created), S_OK);
    EXPECT_EQ(created, VARIANT_FALSE);
    ASSERT_EQ(services->CreateFolder(CComBSTR(made.toStdString()), &created), S_OK);
    EXPECT_EQ(created, VARIANT_TRUE);
    EXPECT_FALSE(QFileInfo::exists(made)) << "an answer creates nothing";
}
