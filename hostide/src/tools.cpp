/*
 * Implements the host's validation module, source control and update agent objects, plus the
 * named-command dispatcher. Every method passes its call name and arguments to Host::enter first
 * and returns any failure before doing its work. Apart from a ValidationModule's path, all their
 * state lives in host settings, so separate instances see each other's changes.
 * registerToolObjects publishes factories for two of the classes, and those factories also call
 * enter before creating an object. The file also holds Host's lookups of recorded path and folder
 * answers.
 */
#include "hostbase.h"
#include "toolobjects.h"

#include "hostide/ide.h"
#include "hostide/tools.h"

#include <QStringList>

namespace hostide
{

using namespace objects;

std::optional<bool> Host::isValidPathAnswer(const QString &path) const
{
    auto it = m_validPaths.find(path);
    // nullopt means no answer has been recorded for this path, which callers can tell apart from a
    // recorded false.
    return it == m_validPaths.end() ? std::nullopt : std::optional<bool>(it->second);
}

std::optional<bool> Host::createFolderAnswer(const QString &path) const
{
    auto it = m_createdFolders.find(path);
    return it == m_createdFolders.end() ? std::nullopt : std::optional<bool>(it->second);
}

namespace
{

// The whole module list is one setting, with paths joined by newlines.
const QString kModules = QStringLiteral("ValidationModules");

QStringList storedModules(Host *host)
{
    // SkipEmptyParts turns an empty setting into an empty list rather than one empty path.
    return host->text(kModules).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void storeModules(Host *host, const QStringList &paths)
{
    host->setValue(kModules, paths.join(QLatin1Char('\n')));
}

class ValidationModule final : public Base, public IValidationModule, public ISupportErrorInfo
{
public:
    // A factory-created module starts with an empty path. Its path reaches the settings only when
    // a ValidationModules::Add call is given it.
    ValidationModule(Host *host, const QString &path = {}) : Base(host), m_path(path) {}
    HOST_IUNKNOWN(ValidationModule)
    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        return query(this, riid, ppv, As<IValidationModule>{IID_IValidationModule},
                     As<ISupportErrorInfo>{IID_ISupportErrorInfo});
    }
    HRESULT get_ModulePath(BSTR *path) override
    {
        if (!path)
            return E_POINTER;
        *path = nullptr;
        if (HRESULT hr = m_host->enter("ValidationModule.get_ModulePath"); FAILED(hr))
            return hr;
        *path = com::allocFromAnsi(m_path.toStdString());
        return S_OK;
    }
    HRESULT put_ModulePath(BSTR path) override
    {
        const std::string p = com::toAnsi(path);
        if (HRESULT hr = m_host->enter("ValidationModule.put_ModulePath", quoted(p)); FAILED(hr))
            return hr;
        m_path = QString::fromStdString(p);
        return S_OK;
    }
    HRESULT SetModuleFlags(std::int32_t flags) override
    {
        if (HRESULT hr = m_host->enter("ValidationModule.SetModuleFlags", std::to_string(flags)); FAILED(hr))
            return hr;
        m_flags = flags;
        return S_OK;
    }
    QString path() const { return m_path; }

private:
    QString m_path;
    std::int32_t m_flags = 0;
};

// The modules live in the settings, one entry per path.
class ValidationModules final : public Base, public IValidationModules, public ISupportErrorInfo
{
public:
    using Base::Base;
    HOST_IUNKNOWN(ValidationModules)
    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        return query(this, riid, ppv, As<IValidationModules>{IID_IValidationModules},
                     As<ISupportErrorInfo>{IID_ISupportErrorInfo});
    }
    // The index counts from 0 and the list is reread on every call. With the setting "a\nb", index
    // 1 gives a module for "b" and index 2 gives E_INVALIDARG. The new object's single reference
    // goes to the caller.
    HRESULT Item(std::int32_t index, IValidationModule **module) override
    {
        if (!module)
            return E_POINTER;
        *module = nullptr;
        if (HRESULT hr = m_host->enter("ValidationModules.Item", std::to_string(index)); FAILED(hr))
            return hr;
        const QStringList paths = storedModules(m_host);
        if (index < 0 || index >= paths.size())
            return E_INVALIDARG;
        *module = new ValidationModule(m_host, paths[index]);
        return S_OK;
    }
    HRESULT Count(std::int32_t *count) override
    {
        if (!count)
            return E_POINTER;
        if (HRESULT hr = m_host->enter("ValidationModules.Count"); FAILED(hr))
            return hr;
        *count = std::int32_t(storedModules(m_host).size());
        return S_OK;
    }
    // Only this file's ValidationModule is accepted. Any other implementation is reported to enter
    // with an empty path and then gets E_INVALIDARG. Empty or duplicate paths are skipped, and the
    // call still succeeds.
    HRESULT Add(IValidationModule *module) override
    {
        if (!module)
            return E_POINTER;
        auto *ours = dynamic_cast<ValidationModule *>(module);
        const QString path = ours ? ours->path() : QString();
        if (HRESULT hr = m_host->enter("ValidationModules.Add", quoted(path.toStdString())); FAILED(hr))
            return hr;
        if (!ours)
            return E_INVALIDARG;
        QStringList paths = storedModules(m_host);
        if (!path.isEmpty() && !paths.contains(path)) {
            paths << path;
            storeModules(m_host, paths);
        }
        return S_OK;
    }
    // Removes every matching entry. A path that is not in the list still gives S_OK and the
    // setting is rewritten.
    HRESULT Remove(BSTR path) override
    {
        const QString p = QString::fromStdString(com::toAnsi(path));
        if (HRESULT hr = m_host->enter("ValidationModules.Remove", quoted(p.toStdString())); FAILED(hr))
            return hr;
        QStringList paths = storedModules(m_host);
        paths.removeAll(p);
        storeModules(m_host, paths);
        return S_OK;
    }
};

class SourceControl final : public Base, public ISourceControl, public ISupportErrorInfo
{
public:
    using Base::Base;
    HOST_IUNKNOWN(SourceControl)
    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        return query(this, riid, ppv, As<ISourceControl>{IID_ISourceControl},
                     As<ISupportErrorInfo>{IID_ISupportErrorInfo});
    }
    // Only the exact text "unavailable" gives false; an empty setting means available.
    HRESULT IsAvailable(VARIANT_BOOL *available) override
    {
        if (!available)
            return E_POINTER;
        if (HRESULT hr = m_host->enter("SourceControl.IsAvailable"); FAILED(hr))
            return hr;
        *available = m_host->text(QStringLiteral("SourceControl")) == QLatin1String("unavailable")
                         ? VARIANT_FALSE
                         : VARIANT_TRUE;
        return S_OK;
    }
    HRESULT QueryFeature(std::int32_t feature, VARIANT_BOOL *offered) override
    {
        if (!offered)
            return E_POINTER;
        if (HRESULT hr = m_host->enter("SourceControl.QueryFeature", std::to_string(feature)); FAILED(hr))
            return hr;
        *offered = features().contains(QString::number(feature)) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT RunFeature(std::int32_t feature, std::int32_t *result) override
    {
        if (HRESULT hr = m_host->enter("SourceControl.RunFeature", std::to_string(feature)); FAILED(hr))
            return hr;
        // result may be null. When given, it is always 0.
        if (result)
            *result = 0;
        return S_OK;
    }

private:
    // "SccFeatures": the features the provider offers, by number ("10,3").
    QStringList features() const
    {
        const QString text = m_host->text(QStringLiteral("SccFeatures"));
        QStringList out;
        for (const QString &f : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            out << f.trimmed();
        return out;
    }
};

class UpdateAgent final : public Base, public IUpdateAgent, public ISupportErrorInfo
{
public:
    using Base::Base;
    HOST_IUNKNOWN(UpdateAgent)
    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        return query(this, riid, ppv, As<IUpdateAgent>{IID_IUpdateAgent},
                     As<ISupportErrorInfo>{IID_ISupportErrorInfo});
    }
    HRESULT SetCheckInterval(BSTR key, std::int32_t days) override
    {
        const std::string k = com::toAnsi(key);
        if (HRESULT hr =
                m_host->enter("UpdateAgent.SetCheckInterval", quoted(k) + ", " + std::to_string(days));
            FAILED(hr))
            return hr;
        // With key "x" and 7 days, the setting "CheckInterval/x" becomes "7". Stored text that is
        // not a number reads back as 0.
        m_host->setValue(settingOf(k), QString::number(days));
        return S_OK;
    }
    HRESULT GetCheckInterval(BSTR key, std::int32_t *days) override
    {
        if (!days)
            return E_POINTER;
        const std::string k = com::toAnsi(key);
        if (HRESULT hr = m_host->enter("UpdateAgent.GetCheckInterval", quoted(k)); FAILED(hr))
            return hr;
        const QString stored = m_host->text(settingOf(k));
        *days = stored.isEmpty() ? 30 : stored.toInt(); // a fresh agent checks monthly
        return S_OK;
    }

private:
    // One interval per key.
    static QString settingOf(const std::string &key)
    {
        return QStringLiteral("CheckInterval/") + QString::fromStdString(key);
    }
};

void setFlag(VARIANT_BOOL *flag, bool on)
{
    if (flag)
        *flag = on ? VARIANT_TRUE : VARIANT_FALSE;
}

void setText(BSTR *text, const QString &value)
{
    if (!text)
        return;
    // The caller's old string is freed before it is replaced, so ownership of the new string
    // passes to the caller.
    SysFreeString(*text);
    *text = com::allocFromAnsi(value.toStdString());
}

} // namespace

IUnknown *newValidationModules(Host *host)
{
    // The cast picks the IValidationModules base, so this is the same address that query returns
    // for IID_IUnknown.
    return static_cast<IValidationModules *>(new ValidationModules(host));
}

// "null" gives no object and "foreign" gives an object that answers only IUnknown. Any other
// value, including "unavailable", gives a SourceControl.
IUnknown *newSourceControl(Host *host)
{
    const QString kind = host->text(QStringLiteral("SourceControl"));
    if (kind == QLatin1String("null"))
        return nullptr;
    if (kind == QLatin1String("foreign"))
        return new UnknownOnly;
    return static_cast<ISourceControl *>(new SourceControl(host));
}

// For the command that stores the database with text "db", enter receives the command name in
// quotes, then ", ", then "db" in quotes. Every flag and result is reset to false once enter
// succeeds, so an unknown command still succeeds with all flags false.
HRESULT executeCommand(Host *host, BSTR name, VARIANT_BOOL *flag1, VARIANT_BOOL *flag2, VARIANT_BOOL *flag3,
                       BSTR *text, VARIANT_BOOL *result)
{
    const std::string command = com::toAnsi(name);
    const bool passesText = command == "cmdCrossmendDBase" || command == "cmdPutCrossmendDBase";
    const QString in = text ? QString::fromStdString(com::toAnsi(*text)) : QString();
    std::string args = quoted(command);
    if (passesText)
        args += ", " + quoted(in.toStdString());
    if (HRESULT hr = host->enter("IdeShell.ExecuteCommand", args); FAILED(hr))
        return hr;
    for (VARIANT_BOOL *f : {flag1, flag2, flag3, result})
        setFlag(f, false);
    const QString database = QStringLiteral("CrossmendDatabase");
    if (command == "cmdCrossmendInstalled") {
        // The first flag is 0 when Crossmend is installed.
        setFlag(flag1, host->text(QStringLiteral("CrossmendInstalled")) == QLatin1String("0"));
    } else if (command == "cmdGetCrossmendDBase") {
        setText(text, host->text(database));
    } else if (command == "cmdCrossmendDBase") {
        // If there is no callback or the choice is cancelled, text stays unchanged and result
        // stays false.
        const auto chosen = host->chooseCrossmendDatabase ? host->chooseCrossmendDatabase(in) : std::nullopt;
        if (chosen) {
            setText(text, *chosen);
            setFlag(result, true);
        }
    } else if (command == "cmdCrossmendAdvSettings") {
        if (host->onCrossmendAdvancedSettings)
            host->onCrossmendAdvancedSettings();
    } else if (command == "cmdPutCrossmendDBase") {
        host->setValue(database, in);
    }
    return S_OK;
}

// Each factory starts with one reference, and CoRegisterClassObject adds its own, so the Release
// below leaves COM as the only owner. REGCLS_MULTIPLEUSE lets one factory serve every creation.
// The cookies are collected so the registrations can be revoked later.
void registerToolObjects(Host *host, std::vector<DWORD> &cookies)
{
    IClassFactory *factories[] = {new Factory<UpdateAgent>(host, "UpdateAgent"),
                                  new Factory<ValidationModule>(host, "ValidationModule")};
    const CLSID *ids[] = {&CLSID_UpdateAgent, &CLSID_ValidationModule};
    for (int i = 0; i < 2; ++i) {
        DWORD cookie = 0;
        CoRegisterClassObject(*ids[i], factories[i], CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        factories[i]->Release();
        cookies.push_back(cookie);
    }
}

} // namespace hostide
