/*
 * Implements the host that plays the IDE for components: settings persist in an INI file through
 * QSettings, and COM objects answer the settings, object-manager, application, services and shell
 * interfaces. A client starts at the object manager's pApp property, which yields an application
 * object; GetServices and GetShell each make a fresh object, and all of them share the Host
 * through m_host. Every operation calls Host::enter first, which appends the call to a log and
 * returns any failure set up with failOn or failFromText, so any single call can be made to fail.
 * registerObjects writes the registry keys, registers the class factories and keeps their cookies
 * until revoke.
 */
#include "hostide/host.h"
#include "hostide/ide.h"

#include "convert.h"
#include "hostbase.h"
#include "toolobjects.h"

#include "com/registry.h"
#include "com/support.h"
#include "com/util.h"

#include <QDir>
#include <QSettings>

#include <atomic>

namespace hostide {

// Defined here, so only this file needs QSettings; Host reaches it through m_store.
class Host::Store {
public:
    // IniFormat keeps the values as key=value text in the given file.
    explicit Store(const QString &file) : settings(file, QSettings::IniFormat) {}
    QSettings settings;
};

namespace {

// Values a fresh IDE starts with.
QString defaultOf(const QString &name)
{
    // Booleans are stored as -1, VARIANT_TRUE, so on a fresh file PromptNewComponents reads true;
    // a name missing from this map defaults to an empty string, which number() turns into 0.
    static const std::map<QString, QString> defaults = {
        {QStringLiteral("PathVariableMode"), QStringLiteral("1")},
        {QStringLiteral("NavFile"), QStringLiteral("pelmor.nav")},
        {QStringLiteral("SuiteNavFile"), QStringLiteral("fennick.nav")},
        {QStringLiteral("PromptNewComponents"), QStringLiteral("-1")},
        {QStringLiteral("ConfirmComponentDeletion"), QStringLiteral("-1")},
        {QStringLiteral("UpdatesEnabled"), QStringLiteral("-1")},
        {QStringLiteral("UpdateKey"), QStringLiteral("KRDEV-8.0")},
    };
    auto it = defaults.find(name);
    return it == defaults.end() ? QString() : it->second;
}

using namespace objects;

// The recorded name is built by literal concatenation, e.g. OptionSettings.get_HelpOnTop, while
// the stored key is the bare property name; booleans go through writeInt, so VARIANT_TRUE is
// stored as -1.
#define BOOL_PROP(iface, name)                                                                                   \
    HRESULT get_##name(VARIANT_BOOL *v) override { return readBool(iface ".get_" #name, #name, v); }             \
    HRESULT put_##name(VARIANT_BOOL v) override { return writeInt(iface ".put_" #name, #name, v); }
#define INT_PROP(iface, name)                                                                                    \
    HRESULT get_##name(std::int32_t *v) override { return readInt(iface ".get_" #name, #name, v); }              \
    HRESULT put_##name(std::int32_t v) override { return writeInt(iface ".put_" #name, #name, v); }
#define TEXT_PROP(iface, name)                                                                                   \
    HRESULT get_##name(BSTR *v) override { return readText(iface ".get_" #name, #name, v); }                     \
    HRESULT put_##name(BSTR v) override { return writeText(iface ".put_" #name, #name, v); }

// One object answers AppSettings, OptionSettings, ExtraSettings and SuiteInfo.
class AppSettings final : public Base,
                          public IAppSettings,
                          public IOptionSettings,
                          public IExtraSettings,
                          public ISuiteInfo,
                          public ISupportErrorInfo {
public:
    using Base::Base;
    HOST_IUNKNOWN(AppSettings)

    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        // Each listed interface maps to its own base, so a caller holding any one of them can
        // query for the others on the same object.
        return query(this, riid, ppv, As<IAppSettings>{IID_IAppSettings},
                     As<IOptionSettings>{IID_IOptionSettings}, As<IExtraSettings>{IID_IExtraSettings},
                     As<ISuiteInfo>{IID_ISuiteInfo}, As<ISupportErrorInfo>{IID_ISupportErrorInfo});
    }

    // OptionSettings
    BOOL_PROP("OptionSettings", EnforceBestPractices)
    BOOL_PROP("OptionSettings", HelpOnTop)
    TEXT_PROP("OptionSettings", ProjectLocation)
    INT_PROP("OptionSettings", PathVariableMode)
    TEXT_PROP("OptionSettings", MsmLocations)
    BOOL_PROP("OptionSettings", PromptNewComponents)
    BOOL_PROP("OptionSettings", ConfirmComponentDeletion)
    BOOL_PROP("OptionSettings", StopBuildOnError)
    BOOL_PROP("OptionSettings", AutoSetAllUsers)
    BOOL_PROP("OptionSettings", MsmSameVersion)
    BOOL_PROP("OptionSettings", MsmSameDestination)
    BOOL_PROP("OptionSettings", SccUseDialog)
    BOOL_PROP("OptionSettings", SccGetLatest)
    BOOL_PROP("OptionSettings", SccCheckOutOnEdit)
    BOOL_PROP("OptionSettings", SccAddNewProjects)
    TEXT_PROP("OptionSettings", SccUserName)
    BOOL_PROP("OptionSettings", ShowInstallDir)
    BOOL_PROP("OptionSettings", CleanUpDirectories)
    TEXT_PROP("OptionSettings", ResourceCompilerPath)
    TEXT_PROP("OptionSettings", ResourceCompilerOptions)
    TEXT_PROP("OptionSettings", ResourceLinkerPath)
    TEXT_PROP("OptionSettings", ResourceLinkerOptions)
    INT_PROP("OptionSettings", DotNetScanAtBuild)
    BOOL_PROP("OptionSettings", PatchUpgradeValidation)
    TEXT_PROP("OptionSettings", DialogsLocation)
    HRESULT get_ValidationModules(IUnknown **collection) override
    {
        // collection is cleared before the recorded call, so a configured failure leaves it null.
        if (!collection)
            return E_POINTER;
        *collection = nullptr;
        if (HRESULT hr = m_host->enter("OptionSettings.get_ValidationModules"); FAILED(hr))
            return hr;
        *collection = newValidationModules(m_host);
        return S_OK;
    }
    TEXT_PROP("OptionSettings", PackageValidationCub)
    TEXT_PROP("OptionSettings", MsmValidationCub)
    INT_PROP("OptionSettings", SelfRegMethod)
    BOOL_PROP("OptionSettings", UninstallBeforeInstall)

    // AppSettings
    HRESULT GetProgramFolder(BSTR *v) override { return readText("AppSettings.GetProgramFolder", "ProgramFolder", v); }
    // These four getters are read-only here; only UpdateKey has a default, so the three folders
    // come back empty until setValue stores them.
    HRESULT GetUpdateKey(BSTR *v) override { return readText("AppSettings.GetUpdateKey", "UpdateKey", v); }
    HRESULT GetValidationFolder(BSTR *v) override
    {
        return readText("AppSettings.GetValidationFolder", "ValidationFolder", v);
    }
    HRESULT GetTemplateFolder(BSTR *v) override { return readText("AppSettings.GetTemplateFolder", "TemplateFolder", v); }
    TEXT_PROP("AppSettings", MsmLocationsAllUsers)
    TEXT_PROP("AppSettings", NavFile)

    // ExtraSettings
    TEXT_PROP("ExtraSettings", ContentUpdateDate)
    BOOL_PROP("ExtraSettings", UpdatesEnabled)
    TEXT_PROP("ExtraSettings", RegasmPath)
    TEXT_PROP("ExtraSettings", InstallUtilLibPath)

    // SuiteInfo
    HRESULT get_crossmendPresent(VARIANT_BOOL *v) override
    {
        // Reads the key CrossmendPresent, whose capital C differs from the method name.
        return readBool("SuiteInfo.get_crossmendPresent", "CrossmendPresent", v);
    }
    // SuiteNavFile has its own default, separate from NavFile's.
    HRESULT GetSuiteNavFile(BSTR *v) override { return readText("SuiteInfo.GetSuiteNavFile", "SuiteNavFile", v); }
};

class Shell final : public Base, public IIdeShell, public ISupportErrorInfo {
public:
    using Base::Base;
    HOST_IUNKNOWN(Shell)
    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        return query(this, riid, ppv, As<IIdeShell>{IID_IIdeShell},
                     As<ISupportErrorInfo>{IID_ISupportErrorInfo});
    }

    // The extra VARIANT is ignored; the text reaches onOutput only after enter succeeds, so a
    // configured failure also keeps it from the callback, and with no callback set the call just
    // succeeds.
    HRESULT ShellOutput(BSTR text, VARIANT, std::int32_t kind) override
    {
        const std::string t = com::toAnsi(text);
        if (HRESULT hr = m_host->enter("IdeShell.ShellOutput", quoted(t) + ", " + std::to_string(kind)); FAILED(hr))
            return hr;
        if (m_host->onOutput)
            m_host->onOutput(QString::fromStdString(t));
        return S_OK;
    }
    // Only recorded, like ShellFinish; kind has no further effect.
    HRESULT ShellPrepare(std::int32_t kind) override
    {
        return m_host->enter("IdeShell.ShellPrepare", std::to_string(kind));
    }
    HRESULT SetStatusText(BSTR pane, BSTR text) override
    {
        const std::string p = com::toAnsi(pane), t = com::toAnsi(text);
        if (HRESULT hr = m_host->enter("IdeShell.SetStatusText", quoted(p) + ", " + quoted(t)); FAILED(hr))
            return hr;
        // As with the other callbacks, nothing is passed on when enter fails or no callback is
        // set.
        if (m_host->onStatusText)
            m_host->onStatusText(QString::fromStdString(p), QString::fromStdString(t));
        return S_OK;
    }
    HRESULT SetProgressMax(std::int32_t count) override
    {
        if (HRESULT hr = m_host->enter("IdeShell.SetProgressMax", std::to_string(count)); FAILED(hr))
            return hr;
        if (m_host->onProgressMax)
            m_host->onProgressMax(count);
        return S_OK;
    }
    HRESULT SetProgressPos(std::int32_t pos) override
    {
        if (HRESULT hr = m_host->enter("IdeShell.SetProgressPos", std::to_string(pos)); FAILED(hr))
            return hr;
        if (m_host->onProgressPos)
            m_host->onProgressPos(pos);
        return S_OK;
    }
    HRESULT ShellFinish(std::int32_t kind) override
    {
        return m_host->enter("IdeShell.ShellFinish", std::to_string(kind));
    }
    HRESULT ExecuteCommand(BSTR name, VARIANT_BOOL *f1, VARIANT_BOOL *f2, VARIANT_BOOL *f3, BSTR *text,
                           VARIANT_BOOL *result) override
    {
        // Nothing is recorded here; the whole call is left to executeCommand.
        return executeCommand(m_host, name, f1, f2, f3, text, result);
    }
    HRESULT GetSourceControl(IUnknown **provider) override
    {
        if (!provider)
            return E_POINTER;
        *provider = nullptr;
        if (HRESULT hr = m_host->enter("IdeShell.GetSourceControl"); FAILED(hr))
            return hr;
        *provider = newSourceControl(m_host);
        return S_OK;
    }
    HRESULT GetOpenProject(IUnknown **project) override
    {
        if (!project)
            return E_POINTER;
        *project = nullptr;
        if (HRESULT hr = m_host->enter("IdeShell.GetOpenProject"); FAILED(hr))
            return hr;
        // A project counts as open once OpenProject has stored a non-empty path; the caller then
        // gets a new UnknownOnly, otherwise project stays null with S_OK.
        if (!m_host->openProject().isEmpty())
            *project = new UnknownOnly;
        return S_OK;
    }
};

class Services final : public Base, public IIdeServices, public ISupportErrorInfo {
public:
    using Base::Base;
    HOST_IUNKNOWN(Services)
    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        // Answered by a separate ProjectDefaults object, whose QueryInterface can't lead back to
        // IIdeServices; a null ppv falls through to query.
        if (ppv && riid == IID_IProjectDefaults)
            return queryProjectDefaults(m_host, ppv);
        return query(this, riid, ppv, As<IIdeServices>{IID_IIdeServices},
                     As<ISupportErrorInfo>{IID_ISupportErrorInfo});
    }
    HRESULT OpenProject(BSTR path, std::int32_t f1, std::int32_t f2, VARIANT *result) override
    {
        const std::string p = com::toAnsi(path);
        if (HRESULT hr = m_host->enter("IdeServices.OpenProject",
                                       quoted(p) + ", " + std::to_string(f1) + ", " + std::to_string(f2));
            FAILED(hr))
            return hr;
        // No file is read, so any path becomes the open project, and a later OpenProject replaces
        // it.
        m_host->setOpenProject(QString::fromStdString(p));
        // VariantInit sets VT_EMPTY without freeing what result held before.
        if (result)
            VariantInit(result);
        return S_OK;
    }
    HRESULT ApplyProjectFolder(BSTR path) override
    {
        return m_host->enter("IdeServices.ApplyProjectFolder", quoted(com::toAnsi(path)));
    }
    HRESULT CreateFolder(BSTR path, VARIANT_BOOL *created) override
    {
        const std::string p = com::toAnsi(path);
        if (HRESULT hr = m_host->enter("IdeServices.CreateFolder", quoted(p)); FAILED(hr))
            return hr;
        // An answer set on the host decides alone; otherwise mkpath makes every missing parent and
        // reports true for a folder that already exists.
        const auto answer = m_host->createFolderAnswer(QString::fromStdString(p));
        const bool made = answer ? *answer : QDir().mkpath(QString::fromStdString(p));
        if (created)
            *created = made ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT IsValidPath(BSTR path, VARIANT_BOOL *valid) override
    {
        const QString p = QString::fromStdString(com::toAnsi(path));
        if (HRESULT hr = m_host->enter("IdeServices.IsValidPath", quoted(p.toStdString())); FAILED(hr))
            return hr;
        // A path is valid only if it is absolute and holds no character below 32 and none of * ? "
        // < > |; e.g. an absolute path containing ? is invalid, as is any relative path or the
        // empty string.
        bool ok = QDir::isAbsolutePath(p);
        for (const QChar c : p)
            ok = ok && c.unicode() >= 32 && !QStringLiteral("*?\"<>|").contains(c);
        // An answer set on the host overrides the computed result either way.
        if (const auto answer = m_host->isValidPathAnswer(p))
            ok = *answer;
        if (valid)
            *valid = ok ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT GetShell(IIdeShell **shell) override
    {
        if (!shell)
            return E_POINTER;
        *shell = nullptr;
        if (HRESULT hr = m_host->enter("IdeServices.GetShell"); FAILED(hr))
            return hr;
        *shell = new Shell(m_host);
        return S_OK;
    }
};

class Application final : public Base, public IIdeApplication, public ISupportErrorInfo {
public:
    using Base::Base;
    HOST_IUNKNOWN(Application)
    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        return query(this, riid, ppv, As<IIdeApplication>{IID_IIdeApplication},
                     As<ISupportErrorInfo>{IID_ISupportErrorInfo});
    }
    HRESULT GetServices(IIdeServices **services) override
    {
        if (!services)
            return E_POINTER;
        *services = nullptr;
        if (HRESULT hr = m_host->enter("IdeApplication.GetServices"); FAILED(hr))
            return hr;
        *services = new Services(m_host);
        return S_OK;
    }
};

// The object manager: an automation object with the property "pApp".
class ObjMgr final : public Base, public IDispatch, public ISupportErrorInfo {
public:
    using Base::Base;
    HOST_IUNKNOWN(ObjMgr)
    static constexpr DISPID kApp = 1;

    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        return query(this, riid, ppv, As<IDispatch>{IID_IDispatch},
                     As<ISupportErrorInfo>{IID_ISupportErrorInfo});
    }
    HRESULT GetTypeInfoCount(UINT *count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **info) override
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID, DISPID *ids) override
    {
        if (!names || !ids || count == 0)
            return E_INVALIDARG;
        // Only the first name decides, compared without regard to case, so PAPP matches too.
        const bool app = QString::fromUtf16(names[0]).compare(QLatin1String("pApp"), Qt::CaseInsensitive) == 0;
        // Every id starts as DISPID_UNKNOWN; with more than one name, such as named arguments, the
        // call fails and even ids[0] stays unknown.
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        if (!app || count > 1)
            return DISP_E_UNKNOWNNAME;
        ids[0] = kApp;
        return S_OK;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *, VARIANT *result, EXCEPINFO *,
                   UINT *) override
    {
        // The property-get flag must be present; flags that also carry DISPATCH_METHOD still work,
        // but a plain method call or a put gets DISP_E_MEMBERNOTFOUND. Arguments are ignored.
        if (id != kApp || !(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        if (!result)
            return E_INVALIDARG;
        if (HRESULT hr = m_host->enter("ObjMgr.get_pApp"); FAILED(hr))
            return hr;
        // VariantClear frees what result held, so the caller must pass an initialised VARIANT.
        VariantClear(result);
        // A broken object manager answers with the integer 0 in place of an object, still with
        // S_OK.
        if (m_host->brokenObjectManager()) {
            result->vt = VT_I4;
            result->lVal = 0;
        } else {
            result->vt = VT_UNKNOWN;
            // The cast picks the IIdeApplication base, because Application reaches IUnknown
            // through more than one base and a direct conversion would be ambiguous; the new
            // object's reference goes to the caller.
            result->punkVal = static_cast<IIdeApplication *>(new Application(m_host));
        }
        return S_OK;
    }
};

} // namespace

// Nothing is registered until registerObjects.
Host::Host(const QString &settingsFile) : m_store(std::make_unique<Store>(settingsFile)) {}

Host::~Host()
{
    // Revokes every class object still registered, so no factory outlives the Host it points to.
    revoke();
}

QString Host::settingsFile() const
{
    return m_store->settings.fileName();
}

void Host::setValue(const QString &name, const QString &value)
{
    m_store->settings.setValue(name, value);
    // sync writes the file at once, so the value is on disk before setValue returns.
    m_store->settings.sync();
}

QString Host::text(const QString &name) const
{
    // An unset name falls back to defaultOf; e.g. a fresh file gives NavFile its default and
    // ProjectLocation an empty string.
    return m_store->settings.value(name, defaultOf(name)).toString();
}

int Host::number(const QString &name) const
{
    // Non-numeric text converts to 0; e.g. PathVariableMode reads 1 on a fresh file.
    return m_store->settings.value(name, defaultOf(name)).toInt();
}

void Host::failOn(const std::string &call, HRESULT hr, const std::string &description)
{
    // Keyed by the exact call text, bare or with arguments; setting the same key again replaces
    // the earlier failure.
    m_failures[call] = {hr, description};
}

void Host::failFromText(const QString &text)
{
    // Entries are separated by ; and each reads call=code:description, e.g.
    // IdeShell.GetShell=0x80004005:No shell fails GetShell with that code and text.
    for (const QString &entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString call = entry.section(QLatin1Char('='), 0, 0).trimmed();
        const QString rest = entry.section(QLatin1Char('='), 1);
        bool ok = false;
        // Base 0 reads a 0x prefix as hex, a leading 0 as octal and anything else as decimal; an
        // entry whose code doesn't parse, or whose call is empty, is skipped.
        const HRESULT hr = HRESULT(rest.section(QLatin1Char(':'), 0, 0).trimmed().toUInt(&ok, 0));
        // The description is everything after the first colon, untrimmed; with no colon it is
        // empty, and enter then clears the error info instead of setting text.
        if (ok && !call.isEmpty())
            failOn(call.toStdString(), hr, rest.section(QLatin1Char(':'), 1).toStdString());
    }
}

HRESULT Host::enter(const std::string &call, const std::string &args)
{
    // Arguments are shown in parentheses, e.g. Converter.Unadvise(2); with none, the bare name is
    // used.
    const std::string full = args.empty() ? call : call + "(" + args + ")";
    // Every call is logged, including those that then fail.
    m_calls.push_back(full);
    // The call with its arguments first, so one call of many can fail alone.
    auto it = m_failures.find(full);
    // Example: a failure set for Converter.Unadvise hits every cookie, while one set for
    // Converter.Unadvise(2) hits only that call.
    if (it == m_failures.end())
        it = m_failures.find(call);
    if (it == m_failures.end())
        return S_OK;
    // An empty description clears the thread's error info, so an older description isn't reported
    // with this failure.
    if (it->second.description.empty())
        SetErrorInfo(0, nullptr);
    else
        com::setErrorDescription(it->second.description, "Karrowin Developer");
    // The configured code is returned as set; a success code such as S_FALSE passes callers'
    // FAILED checks and the call proceeds.
    return it->second.hr;
}

HRESULT Host::registerObjects(const std::string &serverPath)
{
    struct Entry {
        const char *progId;
        const char *name;
        const CLSID *clsid;
    } entries[] = {{"KRWI.AppSettings", "AppSettings Class", &CLSID_AppSettings},
                   {"KRObjMgr.ObjMgr2.1", "ObjMgr Class", &CLSID_ObjMgr}};
    // Each entry writes the same four keys as registerConverter; a failure returns at once,
    // leaving the keys already written and registering no class objects.
    for (const auto &e : entries) {
        const std::string clsid = com::guidToString(*e.clsid);
        LONG rc = com::registry::writeString(HKEY_CLASSES_ROOT, e.progId, "", e.name);
        if (rc == ERROR_SUCCESS)
            rc = com::registry::writeString(HKEY_CLASSES_ROOT, std::string(e.progId) + "\\CLSID", "", clsid);
        if (rc == ERROR_SUCCESS)
            rc = com::registry::writeString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, "", e.name);
        if (rc == ERROR_SUCCESS)
            rc = com::registry::writeString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\LocalServer32", "", serverPath);
        if (rc != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(rc);
    }
    // Revokes any earlier registration first, so a second call doesn't leave duplicate class
    // objects.
    revoke();
    IClassFactory *factories[] = {new Factory<AppSettings>(this, "AppSettings"), new Factory<ObjMgr>(this, "ObjMgr")};
    const CLSID *ids[] = {&CLSID_AppSettings, &CLSID_ObjMgr};
    // factories and ids are paired by index.
    for (int i = 0; i < 2; ++i) {
        DWORD cookie = 0;
        CoRegisterClassObject(*ids[i], factories[i], CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        // CoRegisterClassObject holds its own reference, so the creation reference is dropped, and
        // the cookie is kept for revoke.
        factories[i]->Release();
        m_cookies.push_back(cookie);
    }
    registerToolObjects(this, m_cookies);
    // The converter comes last; a registry failure there is returned after the other class objects
    // are already registered.
    return registerConverter(this, serverPath, m_cookies);
}

void Host::revoke()
{
    // Clearing after revoking makes a second revoke, such as the destructor's, do nothing.
    for (DWORD c : m_cookies)
        CoRevokeClassObject(c);
    m_cookies.clear();
}

} // namespace hostide
