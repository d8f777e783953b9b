/*
 * Serves ITypeLib and ITypeInfo over constant TypeLibDesc data and uses them to carry out
 * IDispatch calls. LoadTypeLib opens a component and calls its exported resource function;
 * CreateTypeLib wraps in-process data with no module. Each TypeInfo holds a reference on its
 * TypeLib, and the TypeLib's last Release closes the module, so descriptions and thunks stay
 * mapped while any type information lives. TypeInfo::Invoke picks a FuncDesc, converts the
 * DISPPARAMS into the declared types and calls its thunk. CComTypeInfoHolder loads one interface's
 * type information through LoadRegTypeLib on first use, caches single-name lookups and registers
 * its clean-up with the module's TermFuncList.
 */
#include "com/typelib.h"
#include "com/registry.h"
#include "com/support.h"
#include "com/util.h"

#include <dlfcn.h>

#include <QString>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// Both names are compared case-insensitively as Unicode, so "count" matches "Count".
bool sameName(const OLECHAR *a, const char *b)
{
    return QString::fromUtf16(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

class TypeLib;

class TypeInfo final : public ITypeInfo {
public:
    TypeInfo(TypeLib *lib, UINT index, const com::InterfaceDesc *desc);
    ~TypeInfo();

    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
            *ppv = static_cast<ITypeInfo *>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetGuid(GUID *guid) override
    {
        if (!guid)
            return E_POINTER;
        *guid = *m_desc->iid;
        return S_OK;
    }

    // names[0] must be a member name, and each later name is matched to its parameter index.
    // Unmatched names get MEMBERID_NIL and make the result DISP_E_UNKNOWNNAME, though matched ids
    // are still filled. Example: {"Add","count"} with parameters (value, count) gives {Add's
    // memid, 1}.
    HRESULT GetIDsOfNames(LPOLESTR *names, UINT count, MEMBERID *ids) override
    {
        if (!names || !ids || count == 0)
            return E_INVALIDARG;
        const com::FuncDesc *f = byName(names[0]);
        HRESULT hr = S_OK;
        ids[0] = f ? f->memid : MEMBERID_NIL;
        if (!f)
            hr = DISP_E_UNKNOWNNAME;
        for (UINT i = 1; i < count; ++i) {
            ids[i] = MEMBERID_NIL;
            if (f)
                for (UINT p = 0; p < f->cParams; ++p)
                    if (sameName(names[i], f->params[p].name))
                        ids[i] = MEMBERID(p);
            if (ids[i] == MEMBERID_NIL)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }

    HRESULT Invoke(void *instance, MEMBERID id, WORD flags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *excep, UINT *argErr) override
    {
        if (!instance || !params)
            return E_INVALIDARG;
        const com::FuncDesc *f = nullptr;
        // The first entry whose memid matches and whose invkind shares a bit with `flags` wins, so
        // a property get and put under one memid are told apart by the flags.
        for (unsigned i = 0; i < m_desc->cFuncs && !f; ++i) {
            const auto &c = m_desc->funcs[i];
            if (c.memid == id && (c.invkind & flags))
                f = &c;
        }
        if (!f)
            return DISP_E_MEMBERNOTFOUND;
        // A property put must name exactly its value argument as DISPID_PROPERTYPUT. Every other
        // kind refuses named arguments.
        if (f->invkind == DISPATCH_PROPERTYPUT) {
            if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs ||
                params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                return DISP_E_PARAMNOTFOUND;
        } else if (params->cNamedArgs != 0) {
            return DISP_E_NONAMEDARGS;
        }
        // There are no optional or default parameters, so the count must match exactly.
        if (params->cArgs != f->cParams)
            return DISP_E_BADPARAMCOUNT;
        VARIANT args[com::kMaxParams];
        for (auto &a : args)
            VariantInit(&a);
        HRESULT hr = S_OK;
        for (UINT i = 0; i < f->cParams && SUCCEEDED(hr); ++i) {
            // Example: with 3 arguments, declared parameter 0 is read from rgvarg[2] and parameter
            // 2 from rgvarg[0].
            const UINT at = params->cArgs - 1 - i; // arguments arrive last first
            const VARIANT &given = params->rgvarg[at];
            if (f->params[i].vt & VT_BYREF) {
                // The callee writes through to the caller's variable: only
                // that exact type will do, and nothing is converted.
                if (given.vt == f->params[i].vt && given.byref) {
                    args[i].vt = given.vt;
                    args[i].byref = given.byref;
                } else {
                    hr = DISP_E_TYPEMISMATCH;
                }
            } else {
                hr = VariantChangeType(&args[i], &given, 0, f->params[i].vt);
            }
            // `argErr` gets the position in rgvarg, and any conversion failure, whatever its own
            // code, is reported as a type mismatch.
            if (FAILED(hr)) {
                if (argErr)
                    *argErr = at;
                hr = DISP_E_TYPEMISMATCH;
            }
        }
        if (SUCCEEDED(hr)) {
            VARIANT ret;
            VariantInit(&ret);
            // The result pointer is passed only when a [retval] is declared. The thunk uses it to
            // decide whether its last pointer parameter is the [retval] or a by-reference
            // argument.
            hr = f->invoke(instance, args, f->retvt == VT_EMPTY ? nullptr : &ret);
            if (SUCCEEDED(hr) && f->retvt != VT_EMPTY) {
                // The thunk stores only the value field, so the type is set here from the
                // description.
                ret.vt = f->retvt;
                if (result) {
                    VariantClear(result);
                    *result = ret;
                } else {
                    // When the caller asked for no result, the returned BSTR or interface is freed
                    // here instead of leaking.
                    VariantClear(&ret);
                }
            } else if (FAILED(hr)) {
                hr = fillException(hr, excep);
            }
        }
        // Converted arguments own their BSTRs and references and are freed here after the call.
        // By-reference ones are left alone, because VariantClear skips VT_BYREF.
        for (auto &a : args)
            VariantClear(&a);
        return hr;
    }

    HRESULT GetDocumentation(MEMBERID id, BSTR *name, BSTR *doc, DWORD *helpContext, BSTR *helpFile) override
    {
        const char *n = nullptr, *d = nullptr;
        // MEMBERID_NIL describes the interface itself and not one of its methods.
        if (id == MEMBERID_NIL) {
            n = m_desc->name;
            d = m_desc->helpString;
        } else {
            for (unsigned i = 0; i < m_desc->cFuncs && !n; ++i)
                if (m_desc->funcs[i].memid == id) {
                    n = m_desc->funcs[i].name;
                    d = m_desc->funcs[i].helpString;
                }
            if (!n)
                return TYPE_E_ELEMENTNOTFOUND;
        }
        if (name)
            *name = com::allocFromAnsi(n ? n : "");
        if (doc)
            *doc = com::allocFromAnsi(d ? d : "");
        if (helpContext)
            *helpContext = 0;
        if (helpFile)
            *helpFile = nullptr;
        return S_OK;
    }

    HRESULT GetContainingTypeLib(ITypeLib **lib, UINT *index) override;

private:
    const com::FuncDesc *byName(const OLECHAR *name) const
    {
        for (unsigned i = 0; i < m_desc->cFuncs; ++i)
            if (sameName(name, m_desc->funcs[i].name))
                return &m_desc->funcs[i];
        return nullptr;
    }

    // A failing method becomes an exception for the dispatch caller,
    // described by the method's error information.
    HRESULT fillException(HRESULT hr, EXCEPINFO *excep)
    {
        // GetErrorInfo(0, …) takes the thread's pending error object, which is released on both
        // paths. With no EXCEPINFO the method's own HRESULT is returned. With one, the call
        // reports DISP_E_EXCEPTION and `scode` carries the original code. Without error
        // information, the system message for the code becomes the description.
        IErrorInfo *info = nullptr;
        GetErrorInfo(0, &info);
        if (!excep) {
            if (info)
                info->Release();
            return hr;
        }
        std::memset(static_cast<void *>(excep), 0, sizeof *excep);
        excep->scode = hr;
        if (info) {
            info->GetDescription(&excep->bstrDescription);
            info->GetSource(&excep->bstrSource);
            info->Release();
        } else {
            excep->bstrDescription = com::allocFromAnsi(com::systemMessage(hr));
        }
        return DISP_E_EXCEPTION;
    }

    // Starts at 1 so the creator owns the first reference without an extra AddRef.
    std::atomic<ULONG> m_refs{1};
    TypeLib *m_lib;
    UINT m_index;
    const com::InterfaceDesc *m_desc;
};

class TypeLib final : public ITypeLib {
public:
    TypeLib(const com::TypeLibDesc *desc, void *module) : m_desc(desc), m_module(module) {}

    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeLib) {
            *ppv = static_cast<ITypeLib *>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0) {
            // The handle is read before `delete this`. The module is closed only afterwards, since
            // the descriptions point into it.
            void *module = m_module;
            delete this;
            if (module)
                dlclose(module);
        }
        return n;
    }

    UINT GetTypeInfoCount() override { return m_desc->cInterfaces; }
    // Each call makes a new TypeInfo whose first reference goes to the caller. Nothing is cached,
    // so two calls give two objects.
    HRESULT GetTypeInfo(UINT index, ITypeInfo **info) override
    {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        if (index >= m_desc->cInterfaces)
            return TYPE_E_ELEMENTNOTFOUND;
        *info = new TypeInfo(this, index, &m_desc->interfaces[index]);
        return S_OK;
    }
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo **info) override
    {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        for (UINT i = 0; i < m_desc->cInterfaces; ++i)
            if (*m_desc->interfaces[i].iid == guid)
                return GetTypeInfo(i, info);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetLibAttr(TLIBATTR *attr) override
    {
        if (!attr)
            return E_POINTER;
        *attr = TLIBATTR{*m_desc->libid, m_desc->lcid, SYS_WIN64, m_desc->major, m_desc->minor, 0};
        return S_OK;
    }
    HRESULT GetDocumentation(int index, BSTR *name, BSTR *doc, DWORD *helpContext, BSTR *helpFile) override
    {
        const char *n, *d;
        // An index of -1 describes the library itself; other indexes are interface positions.
        if (index == -1) {
            n = m_desc->name;
            d = m_desc->helpString;
        } else if (index >= 0 && UINT(index) < m_desc->cInterfaces) {
            n = m_desc->interfaces[index].name;
            d = m_desc->interfaces[index].helpString;
        } else {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        if (name)
            *name = com::allocFromAnsi(n ? n : "");
        if (doc)
            *doc = com::allocFromAnsi(d ? d : "");
        if (helpContext)
            *helpContext = 0;
        if (helpFile)
            *helpFile = nullptr;
        return S_OK;
    }

    const com::TypeLibDesc *desc() const { return m_desc; }

private:
    std::atomic<ULONG> m_refs{1};
    const com::TypeLibDesc *m_desc;
    void *m_module;
};

TypeInfo::TypeInfo(TypeLib *lib, UINT index, const com::InterfaceDesc *desc)
    : m_lib(lib), m_index(index), m_desc(desc)
{
    // The type information keeps its library (and so the component) loaded.
    m_lib->AddRef();
}

TypeInfo::~TypeInfo()
{
    m_lib->Release();
}

ULONG TypeInfo::AddRef()
{
    return ++m_refs;
}

ULONG TypeInfo::Release()
{
    const ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

HRESULT TypeInfo::GetContainingTypeLib(ITypeLib **lib, UINT *index)
{
    if (!lib)
        return E_POINTER;
    m_lib->AddRef();
    *lib = m_lib;
    if (index)
        *index = m_index;
    return S_OK;
}

} // namespace

namespace com {

// With no module the last Release closes nothing, so `desc` must outlive every reference handed
// out.
HRESULT CreateTypeLib(const TypeLibDesc *desc, ITypeLib **lib)
{
    if (!desc || !lib)
        return E_INVALIDARG;
    *lib = new TypeLib(desc, nullptr);
    return S_OK;
}

void TermFuncList::add(void (*fn)(void *), void *data)
{
    std::lock_guard guard(m_lock);
    m_funcs.emplace_back(fn, data);
}

// The list is swapped out under the lock and the callbacks run without it, so a callback may call
// add without deadlock. Callbacks run newest first, and each registration runs once.
void TermFuncList::run()
{
    std::vector<std::pair<void (*)(void *), void *>> funcs;
    {
        std::lock_guard guard(m_lock);
        funcs.swap(m_funcs);
    }
    for (auto it = funcs.rbegin(); it != funcs.rend(); ++it)
        it->first(it->second);
}

// The lock is held through the load, so concurrent first calls load only once. A failed load
// leaves `m_info` null and the next call tries again. After a clean-up, the next call reloads and
// registers again.
HRESULT CComTypeInfoHolder::GetTI(LCID lcid, ITypeInfo **info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    std::lock_guard guard(m_lock);
    if (!m_info) {
        CComPtr<ITypeLib> lib;
        HRESULT hr = LoadRegTypeLib(*m_libid, m_major, m_minor, lcid, &lib);
        if (FAILED(hr))
            return hr;
        // The holder keeps this reference. The library pointer is released at the end of the
        // block, but the type information keeps the library loaded.
        hr = lib->GetTypeInfoOfGuid(*m_iid, &m_info);
        if (FAILED(hr))
            return hr;
        if (m_module)
            m_module->add(&CComTypeInfoHolder::cleanup, this);
    }
    m_info->AddRef();
    *info = m_info;
    return S_OK;
}

// The cached name ids are dropped together with the type information. The Release happens after
// the lock is freed.
void CComTypeInfoHolder::cleanup(void *self)
{
    auto *h = static_cast<CComTypeInfoHolder *>(self);
    ITypeInfo *info;
    {
        std::lock_guard guard(h->m_lock);
        info = std::exchange(h->m_info, nullptr);
        h->m_names.clear();
    }
    if (info)
        info->Release();
}

HRESULT CComTypeInfoHolder::GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    // Only index 0 exists; any other index gives DISP_E_BADVARTYPE.
    if (index != 0)
        return DISP_E_BADVARTYPE;
    return GetTI(lcid, info);
}

HRESULT CComTypeInfoHolder::GetIDsOfNames(REFIID, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids)
{
    if (!names || !ids || count == 0)
        return E_INVALIDARG;
    std::u16string key;
    // Only single-name lookups are cached, keyed by the lower-cased name to match the
    // case-insensitive search. The guard ends with this block, which is needed because GetTI takes
    // the same non-recursive mutex.
    if (count == 1) {
        key = QString::fromUtf16(names[0]).toLower().toStdU16String();
        std::lock_guard guard(m_lock);
        auto it = m_names.find(key);
        if (it != m_names.end()) {
            ids[0] = it->second;
            return S_OK;
        }
    }
    CComPtr<ITypeInfo> info;
    HRESULT hr = GetTI(lcid, &info);
    if (FAILED(hr))
        return hr;
    hr = info->GetIDsOfNames(names, count, ids);
    // Counts every lookup that reached the type information. Failed lookups are counted but never
    // cached.
    std::lock_guard guard(m_lock);
    ++m_lookups;
    if (SUCCEEDED(hr) && count == 1)
        m_names[key] = ids[0];
    return hr;
}

HRESULT CComTypeInfoHolder::Invoke(void *instance, DISPID id, REFIID riid, LCID lcid, WORD flags,
                                   DISPPARAMS *params, VARIANT *result, EXCEPINFO *excep, UINT *argErr)
{
    // Only GUID_NULL is accepted as the interface id, as IDispatch requires.
    if (riid != GUID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    CComPtr<ITypeInfo> info;
    HRESULT hr = GetTI(lcid, &info);
    if (FAILED(hr))
        return hr;
    return info->Invoke(instance, id, flags, params, result, excep, argErr);
}

} // namespace com

HRESULT LoadTypeLib(const char *path, ITypeLib **lib)
{
    if (!path || !lib)
        return E_INVALIDARG;
    *lib = nullptr;
    // "<file>\N" names the file's N-th library.
    std::string file = path;
    std::string symbol = com::kTypeLibResourceSymbol;
    // A suffix of one to four digits after the last backslash selects a library. Example:
    // "comp.so\2" opens "comp.so" and looks up ComTypeLibResource2, while "\1" maps to the plain
    // symbol.
    if (const auto slash = file.rfind('\\'); slash != std::string::npos && slash + 1 < file.size() && file.size() - slash <= 5 &&
                                             file.find_first_not_of("0123456789", slash + 1) == std::string::npos) {
        const std::string index = file.substr(slash + 1);
        file.resize(slash);
        if (std::stoul(index) != 1)
            symbol += index;
    }
    // On success the TypeLib takes over the module handle and closes it on its last Release. On
    // any failure it is closed here.
    void *module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return TYPE_E_CANTLOADLIBRARY;
    auto resource = reinterpret_cast<com::PFN_TypeLibResource>(dlsym(module, symbol.c_str()));
    const com::TypeLibDesc *desc = resource ? resource() : nullptr;
    if (!desc) {
        dlclose(module);
        return TYPE_E_CANTLOADLIBRARY;
    }
    *lib = new TypeLib(desc, module);
    return S_OK;
}
