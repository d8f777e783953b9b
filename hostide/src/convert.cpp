/*
 * Serves two host objects. The first is the project defaults that IdeServices hands out, which
 * pick a free project name in the stored project folder. The second is the package converter,
 * which checks the project file, reads the package's tables and appends one line per table to that
 * file while reporting progress to an advised sink. Every operation first goes through
 * Host::enter, which records the call and can return a failure set up for it, before any work is
 * done. registerConverter writes the converter's registry keys and registers its class factory,
 * leaving the cookie for the host to revoke.
 */
#include "convert.h"
#include "hostbase.h"
#include "msireader.h"

#include "hostide/ide.h"

#include "com/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hostide {

namespace {

using namespace objects;

// Refusals of the converter, shown to the user as they are.
constexpr HRESULT kNoProject = MAKE_HRESULT(1, FACILITY_ITF, 2010);
// Like kNoProject, a failure code (severity 1) in FACILITY_ITF; each is returned through refuse,
// so the caller also gets its message.
constexpr HRESULT kNotAPackage = MAKE_HRESULT(1, FACILITY_ITF, 2011);
constexpr HRESULT kCannotWrite = MAKE_HRESULT(1, FACILITY_ITF, 2012);

class ProjectDefaults final : public Base, public IProjectDefaults, public ISupportErrorInfo {
public:
    using Base::Base;
    HOST_IUNKNOWN(ProjectDefaults)
    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        return query(this, riid, ppv, As<IProjectDefaults>{IID_IProjectDefaults},
                     As<ISupportErrorInfo>{IID_ISupportErrorInfo});
    }

    HRESULT GetProjectFolder(BSTR *folder) override
    {
        return readText("ProjectDefaults.GetProjectFolder", "ProjectLocation", folder);
    }

    HRESULT GetNewProjectName(BSTR base, BSTR *name) override
    {
        // name is cleared before the recorded call, so a failure set up for it leaves the caller
        // with a null string.
        if (!name)
            return E_POINTER;
        *name = nullptr;
        const std::string given = com::toAnsi(base);
        if (HRESULT hr = m_host->enter("ProjectDefaults.GetNewProjectName", quoted(given)); FAILED(hr))
            return hr;
        // An empty base becomes Project; numbering starts at 1, so the bare stem is never
        // returned.
        const QString stem = given.empty() ? QStringLiteral("Project") : QString::fromStdString(given);
        // ProjectLocation has no default, so while it is unset the path is empty, which QDir takes
        // as the current directory.
        const QDir folder(m_host->text(QStringLiteral("ProjectLocation")));
        // The smallest number used neither as a project file nor as a folder.
        for (int n = 1;; ++n) {
            // Example: with Project1.ism and a folder named Project2 present, 1 and 2 are taken
            // and the result is Project3; the loop has no upper bound.
            const QString candidate = stem + QString::number(n);
            if (!folder.exists(candidate + QStringLiteral(".ism")) && !folder.exists(candidate)) {
                *name = com::allocFromAnsi(candidate.toStdString());
                return S_OK;
            }
        }
    }
};

HRESULT refuse(HRESULT hr, const std::string &text)
{
    // Attaches text as the error description, with the converter's ProgID as source, for callers
    // that read the error info; hr is returned unchanged.
    com::setErrorDescription(text, "Converter.ConvertMSI", IID_IConvertMSI);
    return hr;
}

class Converter final : public Base, public IConvertMSI, public ISupportErrorInfo {
public:
    using Base::Base;
    // Drops the reference Advise took on the sink that is still advised.
    ~Converter()
    {
        if (m_sink)
            m_sink->Release();
    }
    HOST_IUNKNOWN(Converter)
    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        return query(this, riid, ppv, As<IConvertMSI>{IID_IConvertMSI},
                     As<ISupportErrorInfo>{IID_ISupportErrorInfo});
    }

    HRESULT Convert(BSTR package, BSTR project, BSTR dataFolder) override
    {
        const std::string pkg = com::toAnsi(package), prj = com::toAnsi(project), data = com::toAnsi(dataFolder);
        if (HRESULT hr = m_host->enter("Converter.Convert", quoted(pkg) + ", " + quoted(prj) + ", " + quoted(data));
            FAILED(hr))
            return hr;
        const QString projectFile = QString::fromStdString(prj);
        // The project must already exist as a regular file, checked before the package is opened;
        // a folder of that name is refused too.
        if (!QFileInfo(projectFile).isFile())
            return refuse(kNoProject, "The project file \"" + prj + "\" does not exist.");
        const MsiTables read = readMsiTables(pkg);
        if (!read.opened)
            return refuse(kNotAPackage, "\"" + pkg + "\" is not a Windows Installer database.");

        QFile out(projectFile);
        // Opened for appending, so the existing contents are kept; Text mode writes each \n as the
        // platform's line ending.
        if (!out.open(QIODevice::Append | QIODevice::Text))
            return refuse(kCannotWrite, "The project file \"" + prj + "\" cannot be written.");
        out.write("Package=" + QByteArray::fromStdString(pkg) + "\n");
        // Progress runs over the table count: with three tables the sink gets a maximum of 3, then
        // for each table its status text before the line and its position, 1 to 3, after it.
        if (!notify([&](VARIANT_BOOL *c) { return m_sink->OnProgressMax(std::int32_t(read.tables.size()), c); }))
            return E_ABORT;
        std::int32_t done = 0;
        for (const auto &[table, rows] : read.tables) {
            const CComBSTR text("Converting table " + table);
            // A cancel here at the second of three tables leaves the Package line and the first
            // Table line in the file, which is closed when out goes out of scope.
            if (!notify([&](VARIANT_BOOL *c) { return m_sink->OnStatusText(text, c); }))
                return E_ABORT;
            // Example: a table X with 12 rows gives the line Table=X 12.
            out.write("Table=" + QByteArray::fromStdString(table) + " " + QByteArray::number(rows) + "\n");
            ++done;
            if (!notify([&](VARIANT_BOOL *c) { return m_sink->OnProgressPos(done, c); }))
                return E_ABORT;
        }
        return S_OK;
    }

    HRESULT Advise(IStatusEvent *sink, DWORD *cookie) override
    {
        if (!sink || !cookie)
            return E_POINTER;
        if (HRESULT hr = m_host->enter("Converter.Advise"); FAILED(hr))
            return hr;
        // AddRef comes before releasing the old sink, so advising the sink already held doesn't
        // drop its last reference in between.
        sink->AddRef();
        if (m_sink)
            m_sink->Release();
        // Only one sink is held: a second Advise replaces the first, and since cookies count up
        // from 1, the first cookie no longer matches in Unadvise.
        m_sink = sink;
        *cookie = ++m_cookie;
        return S_OK;
    }

    HRESULT Unadvise(DWORD cookie) override
    {
        if (HRESULT hr = m_host->enter("Converter.Unadvise", std::to_string(cookie)); FAILED(hr))
            return hr;
        // Only the last cookie issued matches; an earlier cookie, or a second Unadvise, gives
        // E_INVALIDARG.
        if (!m_sink || cookie != m_cookie)
            return E_INVALIDARG;
        m_sink->Release();
        m_sink = nullptr;
        return S_OK;
    }

private:
    // Calls the sink (when one is advised) with a cleared cancel flag;
    // false when the listener asked to stop.
    template <class Call>
    bool notify(Call call)
    {
        // With no sink advised, every step continues.
        if (!m_sink)
            return true;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        call(&cancel);
        // The HRESULT the sink call returns is discarded; only a flag of exactly VARIANT_TRUE
        // stops, so any other nonzero value lets the conversion go on.
        return cancel != VARIANT_TRUE;
    }

    // The advised sink, holding the reference Advise took, or null.
    IStatusEvent *m_sink = nullptr;
    // The last cookie handed out; 0 until the first Advise.
    DWORD m_cookie = 0;
};

} // namespace

// ppv must be non-null, which Services checks before calling; any failure set up for the recorded
// call becomes E_NOINTERFACE, and its configured code is discarded.
HRESULT queryProjectDefaults(Host *host, void **ppv)
{
    // Recorded so that a test can make the IDE lack it.
    if (FAILED(host->enter("IdeServices.QueryProjectDefaults"))) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    auto *defaults = new ProjectDefaults(host);
    const HRESULT hr = defaults->QueryInterface(IID_IProjectDefaults, ppv);
    // Drops the new object's own reference once QueryInterface has taken one for the caller; if
    // the query fails, this frees the object.
    defaults->Release();
    return hr;
}

HRESULT registerConverter(Host *host, const std::string &serverPath, std::vector<DWORD> &cookies)
{
    const std::string clsid = com::guidToString(CLSID_ConvertMSI);
    const char *name = "ConvertMSI Class";
    // Writes four keys, the same shape Host::registerObjects writes: the ProgID with the class
    // name, ProgID\CLSID with the class id, the CLSID key with the name, and LocalServer32 with
    // the server path. The first failure stops the chain and is returned as an HRESULT before any
    // class object is registered.
    LONG rc = com::registry::writeString(HKEY_CLASSES_ROOT, "Converter.ConvertMSI", "", name);
    if (rc == ERROR_SUCCESS)
        rc = com::registry::writeString(HKEY_CLASSES_ROOT, "Converter.ConvertMSI\\CLSID", "", clsid);
    if (rc == ERROR_SUCCESS)
        rc = com::registry::writeString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid, "", name);
    if (rc == ERROR_SUCCESS)
        rc = com::registry::writeString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\LocalServer32", "", serverPath);
    if (rc != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(rc);
    IClassFactory *factory = new Factory<Converter>(host, "Converter");
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_ConvertMSI, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    // CoRegisterClassObject holds its own reference to the factory, so the creation reference is
    // dropped; REGCLS_MULTIPLEUSE lets every activation from another process use this one factory.
    factory->Release();
    // The cookie joins the host's list, which Host::revoke passes to CoRevokeClassObject.
    cookies.push_back(cookie);
    return S_OK;
}

} // namespace hostide
