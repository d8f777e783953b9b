/*
 * Exercises the COM runtime's registration, activation and dispatch against the in-process test
 * server at TEST_SERVER_PATH. Each test first calls the server's DllRegisterServer export through
 * dlopen. It then creates objects by ProgID or CLSID, invokes them through IDispatch with
 * hand-built DISPPARAMS, and checks results, error codes and registry keys. TearDown asks the
 * runtime to free idle libraries, so a test that leaves no live objects lets the server unload.
 * Tests free string variants themselves, because plain VARIANT arrays do not clean up.
 */
#include "com/registry.h"
#include "com/support.h"
#include "com/tempregistry.h"
#include "com/typelib.h"
#include "com/util.h"
#include "testserver.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

// Opens the server privately, calls the named export through the shared no-argument HRESULT
// signature, and closes it again; a missing export yields E_FAIL.
HRESULT callExport(const char *name)
{
    void *h = dlopen(TEST_SERVER_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(h, nullptr) << dlerror();
    auto fn = reinterpret_cast<PFN_DllRegisterServer>(dlsym(h, name));
    const HRESULT hr = fn ? fn() : E_FAIL;
    dlclose(h);
    return hr;
}

bool serverLoaded()
{
    // RTLD_NOLOAD only returns a handle when the library is already resident, and the dlclose
    // drops the reference that this check added.
    void *h = dlopen(TEST_SERVER_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

class Activation : public ::testing::Test {
protected:
    // Every test starts with the server registered, so a failed registration stops the test.
    void SetUp() override { ASSERT_EQ(callExport("DllRegisterServer"), S_OK); }
    // Lets the runtime unload the server if no object or lock keeps it, which separates one test
    // from the next.
    void TearDown() override { CoFreeUnusedLibraries(); }

    // Goes through the version-independent ProgID; on failure the returned pointer is null and
    // callers stop on their ASSERT_TRUE.
    CComPtr<IDispatch> create()
    {
        CLSID clsid;
        EXPECT_EQ(CLSIDFromProgID(CComBSTR("Test.Calc"), &clsid), S_OK);
        CComPtr<IDispatch> d;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void **>(&d)), S_OK);
        return d;
    }

    // Returns 0 after a recorded failure when the name is unknown; lookups are case-insensitive,
    // as "ADD" and "value" show.
    static DISPID idOf(IDispatch *d, const char *name)
    {
        CComBSTR n(name);
        LPOLESTR names[] = {n};
        DISPID id = 0;
        EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
        return id;
    }

    TempRegistry m_registry;
};

VARIANT i4(std::int32_t v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

// The BSTR belongs to the caller, who must VariantClear it; i4 values need no cleanup.
VARIANT str(const char *s)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = com::allocFromAnsi(s);
    return x;
}

} // namespace

TEST_F(Activation, ProgIdThroughCurVerAndTypeLibRegistration)
{
    CLSID a, b;
    ASSERT_EQ(CLSIDFromProgID(CComBSTR("Test.Calc"), &a), S_OK);
    ASSERT_EQ(CLSIDFromProgID(CComBSTR("Test.Calc.1"), &b), S_OK);
    EXPECT_EQ(a, CLSID_TestCalc);
    EXPECT_EQ(b, CLSID_TestCalc);
    // An unknown ProgID fails with CO_E_CLASSSTRING rather than a registry error.
    EXPECT_EQ(CLSIDFromProgID(CComBSTR("No.Such"), &a), CO_E_CLASSSTRING);

    std::string path;
    ASSERT_TRUE(com::registry::readString(
        HKEY_CLASSES_ROOT, "TypeLib\\{6D2B9A12-4C1E-4F0B-9E55-0A1B2C3D4E51}\\1.0\\409\\linux", "", &path));
    EXPECT_NE(path.find("compat_test_server"), std::string::npos);
    CComPtr<ITypeLib> lib;
    ASSERT_EQ(LoadRegTypeLib(LIBID_TestCalcLib, 1, 0, LOCALE_USER_DEFAULT, &lib), S_OK);
    CComBSTR name, doc;
    lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
    EXPECT_EQ(name.ansi(), "TestCalcLib");
    EXPECT_EQ(doc.ansi(), "TestCalc 1.0 Type Library");
    // Only version 1.0 was registered, so asking for 2.0 finds nothing.
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestCalcLib, 2, 0, 0, &lib), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(Activation, DispatchCallsThroughTheTypeInformation)
{
    CComPtr<IDispatch> d = create();
    ASSERT_TRUE(d);
    const DISPID add = idOf(d, "ADD");
    EXPECT_EQ(add, 1);

    // Arguments arrive last first; a numeric string converts.
    VARIANT args[2] = {str("40"), i4(2)};
    DISPPARAMS params{args, nullptr, 2, 0};
    CComVariant result;
    ASSERT_EQ(d->Invoke(add, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 42);
    // Only the string needs freeing; the integer variant owns nothing.
    VariantClear(&args[0]);

    VARIANT who[1] = {str("Dorvane")};
    DISPPARAMS one{who, nullptr, 1, 0};
    CComVariant greeting;
    ASSERT_EQ(d->Invoke(idOf(d, "Greet"), GUID_NULL, 0, DISPATCH_METHOD, &one, &greeting, nullptr, nullptr), S_OK);
    EXPECT_EQ(greeting.vt, VT_BSTR);
    EXPECT_EQ(com::toAnsi(greeting.bstrVal), "Hello, Dorvane");
    VariantClear(&who[0]);

    VARIANT seven[1] = {i4(7)};
    DISPID putId = DISPID_PROPERTYPUT;
    // A property put needs its single argument named DISPID_PROPERTYPUT, so cNamedArgs is 1.
    DISPPARAMS put{seven, &putId, 1, 1};
    const DISPID value = idOf(d, "value");
    ASSERT_EQ(d->Invoke(value, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant got;
    ASSERT_EQ(d->Invoke(value, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &got, nullptr, nullptr), S_OK);
    EXPECT_EQ(got.lVal, 7);
}

TEST_F(Activation, DispatchRefusals)
{
    CComPtr<IDispatch> d = create();
    ASSERT_TRUE(d);
    CComBSTR unknown("Subtract");
    LPOLESTR names[] = {unknown};
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    // A failed lookup also sets the id to DISPID_UNKNOWN.
    EXPECT_EQ(id, DISPID_UNKNOWN);

    VARIANT word[2] = {str("x"), i4(1)};
    DISPPARAMS two{word, nullptr, 2, 0};
    DISPPARAMS oneArg{word + 1, nullptr, 1, 0};
    DISPID named = 0;
    DISPPARAMS withNames{word, &named, 2, 1};
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Add with one argument has the wrong count; with "x" as b the string cannot convert; naming
    // an argument on a method is refused; dispid 99 does not exist; dispid 3 is only a property.
    struct Case {
        DISPID id;
        WORD flags;
        DISPPARAMS *params;
        HRESULT hr;
    } cases[] = {
        {1, DISPATCH_METHOD, &oneArg, DISP_E_BADPARAMCOUNT},
        {1, DISPATCH_METHOD, &two, DISP_E_TYPEMISMATCH},
        {1, DISPATCH_METHOD, &withNames, DISP_E_NONAMEDARGS},
        {99, DISPATCH_METHOD, &none, DISP_E_MEMBERNOTFOUND},
        {3, DISPATCH_METHOD, &none, DISP_E_MEMBERNOTFOUND}, // a property is no method
    };
    for (const auto &c : cases) {
        // 123 is a sentinel, so the check below proves Invoke wrote the argument index.
        UINT argErr = 123;
        CComVariant r;
        EXPECT_EQ(d->Invoke(c.id, GUID_NULL, 0, c.flags, c.params, &r, nullptr, &argErr), c.hr) << c.id;
        if (c.hr == DISP_E_TYPEMISMATCH) {
            EXPECT_EQ(argErr, 0u) << "the string is rgvarg[0]";
        }
    }
    VariantClear(&word[0]);
    // Invoke's riid must be GUID_NULL; any other interface id is refused.
    EXPECT_EQ(d->Invoke(1, IID_IUnknown, 0, DISPATCH_METHOD, &two, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

TEST_F(Activation, FailingMethodBecomesAnException)
{
    CComPtr<IDispatch> d = create();
    ASSERT_TRUE(d);
    struct Case {
        HRESULT code;
        const char *description;
        const char *expected;
    } cases[] = {
        {MAKE_HRESULT(1, FACILITY_ITF, 2000), "host said no", "host said no"},
        {E_NOINTERFACE, "", "No such interface supported"},
        {MAKE_HRESULT(1, FACILITY_ITF, 2200), "", ""},
    };
    for (const auto &c : cases) {
        // Reversed order again: args[1] is the code and args[0] the description.
        VARIANT args[2] = {str(c.description), i4(c.code)};
        DISPPARAMS params{args, nullptr, 2, 0};
        EXCEPINFO ex{};
        EXPECT_EQ(d->Invoke(4, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &ex, nullptr), DISP_E_EXCEPTION);
        EXPECT_EQ(ex.scode, c.code);
        EXPECT_EQ(com::toAnsi(ex.bstrDescription), c.expected);
        // The caller owns both strings in EXCEPINFO.
        SysFreeString(ex.bstrDescription);
        SysFreeString(ex.bstrSource);
        VariantClear(&args[0]);
    }
}

TEST_F(Activation, ServerStaysWhileObjectsLiveAndUnloadsAfterwards)
{
    {
        CComPtr<IDispatch> d = create();
        ASSERT_TRUE(d);
        CComVariant r;
        VARIANT args[2] = {i4(1), i4(2)};
        DISPPARAMS p{args, nullptr, 2, 0};
        d->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &p, &r, nullptr, nullptr);
        // The live object makes the server answer that it cannot unload, so it stays resident.
        CoFreeUnusedLibraries();
        EXPECT_TRUE(serverLoaded());
    }
    // With the object released, nothing holds the server and this call unloads it.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(serverLoaded());
}

TEST_F(Activation, UnregisteredOrMissingServers)
{
    ASSERT_EQ(callExport("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(com::registry::keyExists(HKEY_CLASSES_ROOT, "Test.Calc"));
    EXPECT_FALSE(com::registry::keyExists(HKEY_CLASSES_ROOT, "CLSID\\{6D2B9A10-4C1E-4F0B-9E55-0A1B2C3D4E51}"));
    EXPECT_FALSE(com::registry::keyExists(HKEY_CLASSES_ROOT, "TypeLib\\{6D2B9A12-4C1E-4F0B-9E55-0A1B2C3D4E51}"));
    EXPECT_FALSE(com::registry::keyExists(HKEY_CLASSES_ROOT, "Interface\\{6D2B9A11-4C1E-4F0B-9E55-0A1B2C3D4E51}"));
    // The pointer starts non-null to prove that a failed CoCreateInstance clears it.
    IUnknown *p = reinterpret_cast<IUnknown *>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void **>(&p)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(p, nullptr);
    // Type library removal fails first on a second call, so the result is SELFREG_E_TYPELIB.
    EXPECT_EQ(callExport("DllUnregisterServer"), SELFREG_E_TYPELIB) << "nothing left to remove";

    // Writing only an InprocServer32 path that does not exist turns the error into
    // CO_E_DLLNOTFOUND.
    com::registry::writeString(HKEY_CLASSES_ROOT, "CLSID\\{6D2B9A10-4C1E-4F0B-9E55-0A1B2C3D4E51}\\InprocServer32",
                               "", "/nowhere/libmissing.so");
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void **>(&p)),
              CO_E_DLLNOTFOUND);
}

namespace {
// Lives on the stack and never deletes itself; refs counts outstanding references and created
// counts requests. CreateInstance returns E_NOTIMPL so a test can tell this factory's answer from
// the server's.
class RunningFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        *ppv = (riid == IID_IUnknown || riid == IID_IClassFactory) ? static_cast<IClassFactory *>(this) : nullptr;
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT CreateInstance(IUnknown *, REFIID, void **ppv) override
    {
        ++created;
        *ppv = nullptr;
        return E_NOTIMPL;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
    int refs = 0;
    int created = 0;
};
} // namespace

TEST_F(Activation, RunningClassObjectsComeFirstUntilRevoked)
{
    RunningFactory f;
    DWORD cookie = 0;
    // A class object registered for a local server is consulted before the registered DLL, even
    // with CLSCTX_ALL.
    ASSERT_EQ(CoRegisterClassObject(CLSID_TestCalc, &f, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    void *p = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_ALL, IID_IUnknown, &p), E_NOTIMPL);
    EXPECT_EQ(f.created, 1);
    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    // Revoking releases every reference the runtime took, and a second revoke of the same cookie
    // is refused.
    EXPECT_EQ(f.refs, 0);
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
    // With the running object gone, activation falls back to the DLL and succeeds.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_ALL, IID_IUnknown, &p), S_OK);
    static_cast<IUnknown *>(p)->Release();
}

TEST_F(Activation, ByReferenceStringsBesideTheResult)
{
    CComPtr<IDispatch> d = create();
    ASSERT_TRUE(d);
    const DISPID mark = idOf(d, "Mark");
    CComBSTR out;
    CComBSTR inout("ab");
    VARIANT args[3];
    for (auto &a : args)
        VariantInit(&a);
    // args[2] is the in string, args[1] the out string and args[0] the in-out string; the return
    // value comes from Mark's length parameter, 4 for "four".
    args[0].vt = VT_BSTR | VT_BYREF; // arguments arrive last first
    args[0].pbstrVal = &inout.m_str;
    args[1].vt = VT_BSTR | VT_BYREF;
    args[1].pbstrVal = &out.m_str;
    args[2] = str("four");
    DISPPARAMS params{args, nullptr, 3, 0};
    CComVariant result;
    ASSERT_EQ(d->Invoke(mark, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 4);
    EXPECT_EQ(out.ansi(), "four!");
    // The server frees the old "ab" and stores a new string, which inout now owns.
    EXPECT_EQ(inout.ansi(), "ab+");
    VariantClear(&args[2]);
}

TEST_F(Activation, ByReferenceParametersTakeOnlyTheirOwnType)
{
    CComPtr<IDispatch> d = create();
    ASSERT_TRUE(d);
    const DISPID mark = idOf(d, "Mark");
    CComBSTR keep("kept");
    std::int32_t number = 0;
    struct Case {
        const char *what;
        VARTYPE vt;
        void *ref;
    } cases[] = {
        {"a plain string", VT_BSTR, nullptr},
        {"a reference to a number", VT_I4 | VT_BYREF, &number},
        {"a null reference", VT_BSTR | VT_BYREF, nullptr},
    };
    for (const Case &c : cases) {
        VARIANT args[3];
        for (auto &a : args)
            VariantInit(&a);
        args[0].vt = VT_BSTR | VT_BYREF;
        args[0].pbstrVal = &keep.m_str;
        args[1].vt = c.vt;
        if (c.vt == VT_BSTR)
            args[1].bstrVal = com::allocFromAnsi("plain");
        else
            args[1].byref = c.ref;
        args[2] = str("x");
        DISPPARAMS params{args, nullptr, 3, 0};
        CComVariant result;
        UINT argErr = 99;
        EXPECT_EQ(d->Invoke(mark, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argErr),
                  DISP_E_TYPEMISMATCH)
            << c.what;
        // argErr 1 points at the out argument, and the unchanged "kept" shows the method never
        // ran.
        EXPECT_EQ(argErr, 1u) << c.what;
        EXPECT_EQ(keep.ansi(), "kept") << c.what;
        // For by-reference variants VariantClear leaves the referenced data alone; only the plain
        // string case frees anything.
        VariantClear(&args[1]);
        VariantClear(&args[2]);
    }
}

TEST_F(Activation, SecondTypeLibraryOfAFile)
{
    const std::string file = TEST_SERVER_PATH;
    struct Case {
        std::string path;
        HRESULT hr;
        GUID libid;
    } cases[] = {
        {file, S_OK, LIBID_TestCalcLib},
        {file + "\\1", S_OK, LIBID_TestCalcLib},
        {file + "\\2", S_OK, LIBID_TestSecondLib},
        {file + "\\3", TYPE_E_CANTLOADLIBRARY, GUID_NULL},
    };
    for (const Case &c : cases) {
        CComPtr<ITypeLib> lib;
        ASSERT_EQ(LoadTypeLib(c.path.c_str(), &lib), c.hr) << c.path;
        if (FAILED(c.hr))
            continue;
        TLIBATTR attr;
        lib->GetLibAttr(&attr);
        EXPECT_EQ(attr.guid, c.libid) << c.path;
    }

    // Registered under that address, found again, and removed by locale 0.
    const std::string second = file + "\\2";
    {
        CComPtr<ITypeLib> lib;
        ASSERT_EQ(LoadTypeLib(second.c_str(), &lib), S_OK);
        ASSERT_EQ(RegisterTypeLib(lib, second.c_str(), nullptr), S_OK);
    }
    const std::string key = "TypeLib\\" + com::guidToString(LIBID_TestSecondLib);
    std::string path;
    // The registered path keeps its "\\2" suffix, so later loads find the second table again.
    ASSERT_TRUE(com::registry::readString(HKEY_CLASSES_ROOT, key + "\\1.0\\409\\linux", "", &path));
    EXPECT_EQ(path, second);
    {
        CComPtr<ITypeLib> lib;
        ASSERT_EQ(LoadRegTypeLib(LIBID_TestSecondLib, 1, 0, 0, &lib), S_OK);
        CComBSTR name;
        lib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
        EXPECT_EQ(name.ansi(), "TestSecondLib");
    }
    // Removing with locale 0 deletes the whole TypeLib key of this library while the other library
    // stays registered.
    EXPECT_EQ(UnRegisterTypeLib(LIBID_TestSecondLib, 1, 0, 0, SYS_WIN64), S_OK);
    EXPECT_FALSE(com::registry::keyExists(HKEY_CLASSES_ROOT, key));
    EXPECT_TRUE(com::registry::keyExists(HKEY_CLASSES_ROOT,
                                         "TypeLib\\" + com::guidToString(LIBID_TestCalcLib) + "\\1.0"));
}
