// Type libraries recorded in the registry: loading by library id,
// registering and unregistering.
#include "com/typelib.h"
#include "com/registry.h"
#include "com/support.h"
#include "com/util.h"

#include <QString>

#include <cstdio>
#include <cstring>

namespace {

// Formats a version as its registry subkey name with both parts in lower-case hex, so major 1,
// minor 10 gives "1.a"; LoadRegTypeLib parses it back with the same "%x.%x" pattern.
std::string versionKey(WORD major, WORD minor)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%x.%x", unsigned(major), unsigned(minor));
    return buf;
}

// Locale subkey name in lower-case hex without padding, so lcid 1033 gives "409"; the buffer fits
// any 32-bit value.
std::string lcidKey(LCID lcid)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", unsigned(lcid));
    return buf;
}

} // namespace

HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib **lib)
{
    // A null out-pointer is rejected before anything is written; otherwise *lib is cleared first
    // so it is null on every early return below.
    if (!lib)
        return E_INVALIDARG;
    *lib = nullptr;
    const std::string base = "TypeLib\\" + com::guidToString(libid);
    // The highest registered minor version of the same major version that
    // is at least the one asked for.
    std::string best;
    unsigned bestMinor = 0;
    // Example: with subkeys "1.0", "1.2" and "2.5" and a request for 1.1, "1.0" is too old and
    // "2.5" has the wrong major, so "1.2" wins; subkeys that do not parse as two hex numbers are
    // skipped.
    for (const auto &v : com::registry::subKeys(HKEY_CLASSES_ROOT, base)) {
        unsigned ma = 0, mi = 0;
        if (std::sscanf(v.c_str(), "%x.%x", &ma, &mi) != 2 || ma != major || mi < minor)
            continue;
        if (best.empty() || mi > bestMinor) {
            best = v;
            bestMinor = mi;
        }
    }
    if (best.empty())
        return TYPE_E_LIBNOTREGISTERED;
    std::string path;
    // Locale keys are tried in a fixed order, and the first with a default value under its linux
    // subkey wins: the exact lcid, its low 10 bits (0x0407 becomes "7"), "0", then "409".
    for (const std::string &loc : {lcidKey(lcid), lcidKey(lcid & 0x3FF), std::string("0"), lcidKey(0x409)})
        if (com::registry::readString(HKEY_CLASSES_ROOT, base + "\\" + best + "\\" + loc + "\\linux", "", &path))
            break;
    // The fallback walks every subkey of the version in enumeration order, non-locale ones such as
    // FLAGS and HELPDIR included, which only match if they hold a linux subkey.
    if (path.empty()) {
        // Fall back to any locale registered for the version.
        for (const auto &loc : com::registry::subKeys(HKEY_CLASSES_ROOT, base + "\\" + best))
            if (com::registry::readString(HKEY_CLASSES_ROOT, base + "\\" + best + "\\" + loc + "\\linux", "",
                                          &path))
                break;
    }
    if (path.empty())
        return TYPE_E_LIBNOTREGISTERED;
    return LoadTypeLib(path.c_str(), lib);
}

namespace {
constexpr const char *kDispatchProxy = "{00020424-0000-0000-C000-000000000046}";

LONG writeDefault(const std::string &key, const std::string &value)
{
    return com::registry::writeString(HKEY_CLASSES_ROOT, key, "", value);
}
} // namespace

// Writes TypeLib\{libid}\{ver} with the library's description as default, FLAGS "0", the file path
// under {lcid}\linux and HELPDIR, then the Interface keys; the first failed write ends the run and
// is returned through HRESULT_FROM_WIN32, with earlier keys kept.
HRESULT RegisterTypeLib(ITypeLib *lib, const char *fullPath, const char *helpDir)
{
    if (!lib || !fullPath)
        return E_INVALIDARG;
    TLIBATTR attr;
    lib->GetLibAttr(&attr);
    CComBSTR name, doc;
    lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    const std::string libid = com::guidToString(attr.guid);
    const std::string ver = versionKey(attr.wMajorVerNum, attr.wMinorVerNum);
    const std::string base = "TypeLib\\" + libid + "\\" + ver;
    LONG rc = writeDefault(base, doc.ansi());
    if (rc == ERROR_SUCCESS)
        rc = writeDefault(base + "\\FLAGS", "0");
    if (rc == ERROR_SUCCESS)
        rc = writeDefault(base + "\\" + lcidKey(attr.lcid) + "\\linux", fullPath);
    if (rc == ERROR_SUCCESS)
        rc = writeDefault(base + "\\HELPDIR", helpDir ? helpDir : "");
    // Every type info in the library gets an Interface key whose TypeLib default holds the library
    // id, which UnRegisterTypeLib checks before deleting that key.
    for (UINT i = 0; rc == ERROR_SUCCESS && i < lib->GetTypeInfoCount(); ++i) {
        CComPtr<ITypeInfo> info;
        lib->GetTypeInfo(i, &info);
        GUID iid;
        info->GetGuid(&iid);
        CComBSTR iname;
        info->GetDocumentation(MEMBERID_NIL, &iname, nullptr, nullptr, nullptr);
        const std::string key = "Interface\\" + com::guidToString(iid);
        rc = writeDefault(key, iname.ansi());
        if (rc == ERROR_SUCCESS)
            rc = writeDefault(key + "\\ProxyStubClsid32", kDispatchProxy);
        if (rc == ERROR_SUCCESS)
            rc = writeDefault(key + "\\TypeLib", libid);
        if (rc == ERROR_SUCCESS)
            rc = com::registry::writeString(HKEY_CLASSES_ROOT, key + "\\TypeLib", "Version", ver);
    }
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc);
}

// Requires the exact version key; unlike LoadRegTypeLib, a higher minor version does not count
// here.
HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, SYSKIND)
{
    const std::string id = com::guidToString(libid);
    const std::string base = "TypeLib\\" + id;
    const std::string verKey = base + "\\" + versionKey(major, minor);
    if (!com::registry::keyExists(HKEY_CLASSES_ROOT, verKey))
        return TYPE_E_LIBNOTREGISTERED;
    // The interfaces that point at this library go with it.
    CComPtr<ITypeLib> lib;
    // When the library cannot be loaded, its Interface keys are left as they are and only the
    // version key below is removed.
    if (SUCCEEDED(LoadRegTypeLib(libid, major, minor, lcid, &lib))) {
        for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
            CComPtr<ITypeInfo> info;
            lib->GetTypeInfo(i, &info);
            GUID iid;
            info->GetGuid(&iid);
            const std::string key = "Interface\\" + com::guidToString(iid);
            std::string owner;
            if (com::registry::readString(HKEY_CLASSES_ROOT, key + "\\TypeLib", "", &owner) && owner == id) {
                const LONG rc = RegDeleteTree(HKEY_CLASSES_ROOT, key.c_str());
                if (rc != ERROR_SUCCESS)
                    return HRESULT_FROM_WIN32(rc);
            }
        }
    }
    const LONG rc = RegDeleteTree(HKEY_CLASSES_ROOT, verKey.c_str());
    if (rc != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(rc);
    // The library id key itself goes only once no version or other subkey is left under it.
    if (com::registry::subKeys(HKEY_CLASSES_ROOT, base).empty())
        RegDeleteKey(HKEY_CLASSES_ROOT, base.c_str());
    return S_OK;
}
