// Dispatch through a type library with any arguments: wrong counts, wrong
// types, by-reference slots, named arguments and unknown members are refused
// or converted, and no argument is read past its end, leaked or freed twice.
#include "com/typelib.h"
#include "com/util.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Server object reached through the type library's thunks.
struct Calc {
    std::int32_t value = 0;
    // The sum is formed in unsigned arithmetic, so overflowing inputs wrap instead of being signed
    // overflow. For example, 2147483647 + 1 gives -2147483648.
    HRESULT Add(std::int32_t a, std::int32_t b, std::int32_t *sum)
    {
        *sum = std::int32_t(std::uint32_t(a) + std::uint32_t(b));
        return S_OK;
    }
    HRESULT Greet(BSTR name, BSTR *greeting)
    {
        *greeting = com::allocFromAnsi("hello " + com::toAnsi(name));
        return S_OK;
    }
    HRESULT get_Value(std::int32_t *v)
    {
        *v = value;
        return S_OK;
    }
    HRESULT put_Value(std::int32_t v)
    {
        value = v;
        return S_OK;
    }
    // Frees whatever the out slot held before replacing it. It replaces inout with its old text
    // plus "+" and frees the old string afterwards. The length reports the characters of the input
    // string.
    HRESULT Mark(BSTR in, BSTR *out, BSTR *inout, std::int32_t *length)
    {
        // A by-reference slot may come in holding a string whatever the
        // declaration says; the server here lets go of it.
        SysFreeString(*out);
        *out = com::allocFromAnsi(com::toAnsi(in) + "!");
        BSTR old = *inout;
        *inout = com::allocFromAnsi(com::toAnsi(old) + "+");
        SysFreeString(old);
        *length = std::int32_t(SysStringLen(in));
        return S_OK;
    }
};

constexpr IID kIid = com::guid("{3B1F6C2A-5D7E-4A90-8C11-2F3E4D5A6B01}");
constexpr GUID kLibid = com::guid("{3B1F6C2A-5D7E-4A90-8C11-2F3E4D5A6B02}");
// Each row holds the name, member id, invoke kind, return type, the thunk and the parameter list.
// "Value" uses member id 3 twice, once as get and once as put. Ids 1, 2, 3 and 5 exist; the
// fuzzer's other draws are unknown members.
const com::FuncDesc kFuncs[] = {
    {"Add", 1, DISPATCH_METHOD, VT_I4, "", com::thunk<&Calc::Add>, 2, {{"a", VT_I4}, {"b", VT_I4}}},
    {"Greet", 2, DISPATCH_METHOD, VT_BSTR, "", com::thunk<&Calc::Greet>, 1, {{"name", VT_BSTR}}},
    {"Value", 3, DISPATCH_PROPERTYGET, VT_I4, "", com::thunk<&Calc::get_Value>, 0, {}},
    {"Value", 3, DISPATCH_PROPERTYPUT, VT_EMPTY, "", com::thunk<&Calc::put_Value>, 1, {{"v", VT_I4}}},
    {"Mark", 5, DISPATCH_METHOD, VT_I4, "", com::thunk<&Calc::Mark>, 3,
     {{"in", VT_BSTR}, {"out", VT_BSTR | VT_BYREF}, {"inout", VT_BSTR | VT_BYREF}}},
};
// The count 5 matches the rows of kFuncs.
const com::InterfaceDesc kInterfaces[] = {{&kIid, "ICalc", "", com::TYPEFLAG_FDUAL, kFuncs, 5}};
const com::TypeLibDesc kLib = {&kLibid, "CalcLib", "", 1, 0, 1033, kInterfaces, 1, nullptr, 0};

// The type information is built once and shared by all runs through the static. Without it nothing
// can be tested, so failure aborts.
ITypeInfo *typeInfo()
{
    static ITypeInfo *info = [] {
        ITypeLib *lib = nullptr;
        ITypeInfo *i = nullptr;
        if (FAILED(com::CreateTypeLib(&kLib, &lib)) || FAILED(lib->GetTypeInfo(0, &i)))
            std::abort();
        return i;
    }();
    return info;
}

// next() yields 0 once the input is used up, so even empty input forms a complete call.
struct Bytes {
    const uint8_t *p;
    size_t n;
    uint8_t next() { return n ? (--n, *p++) : 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in{data, size};
    Calc calc;
    // Member ids range from -1 to 6.
    const MEMBERID member = MEMBERID(in.next() % 8) - 1;
    // Flags 0..15 cover every mix of the four DISPATCH_ bits (method, get, put, putref).
    const WORD flags = WORD(in.next() % 16);
    // Zero to five arguments, well within the six slots of each array.
    const UINT count = in.next() % 6;
    VARIANT args[6]{};
    BSTR strings[6]{};
    std::int32_t ints[6]{};
    for (UINT i = 0; i < count; ++i) {
        const uint8_t kind = in.next() % 9;
        // A signed byte value from -128 to 127 feeds every argument kind.
        const int32_t number = int32_t(in.next()) - 128;
        switch (kind) {
        case 0: args[i].vt = VT_EMPTY; break;
        case 1: args[i].vt = VT_NULL; break;
        case 2: args[i].vt = VT_I2; args[i].iVal = std::int16_t(number); break;
        // Scaled to reach large magnitudes: 127 * 1000003 still fits in 32 bits.
        case 3: args[i].vt = VT_I4; args[i].lVal = number * 1000003; break;
        case 4: args[i].vt = VT_R8; args[i].dblVal = number * 1e7; break;
        // Strings of 0 to 6 'x' characters, length taken as (number + 128) % 7.
        case 5: args[i].vt = VT_BSTR; args[i].bstrVal = com::allocFromAnsi(std::string(size_t(number + 128) % 7, 'x')); break;
        case 6: args[i].vt = VT_BOOL; args[i].boolVal = number ? VARIANT_TRUE : VARIANT_FALSE; break;
        case 7:
            // A by-reference string slot starts either null or holding "seed". strings[i] keeps
            // ownership and is freed after the call, whatever Invoke left in it.
            strings[i] = number % 2 ? com::allocFromAnsi("seed") : nullptr;
            args[i].vt = VT_BSTR | VT_BYREF;
            args[i].pbstrVal = &strings[i];
            break;
        default:
            ints[i] = number;
            args[i].vt = VT_I4 | VT_BYREF;
            args[i].plVal = &ints[i];
            break;
        }
    }
    // The single named argument, DISPID_PROPERTYPUT, is offered only when there is at least one
    // argument and the next byte is odd.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{args, &named, count, UINT(count > 0 && in.next() % 2)};
    VARIANT result{};
    EXCEPINFO excep{};
    UINT argErr = 0;
    // The result pointer is null on an even byte, so members with return values are also invoked
    // without a destination.
    typeInfo()->Invoke(&calc, member, flags, &params, in.next() % 2 ? &result : nullptr, &excep, &argErr);
    VariantClear(&result);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    for (UINT i = 0; i < count; ++i) {
        // Clearing a by-reference variant leaves its referent alone, so the slot strings are freed
        // separately on the next line.
        VariantClear(&args[i]);
        SysFreeString(strings[i]);
    }

    // Names: any text is found or refused.
    const std::string name(reinterpret_cast<const char *>(in.p), in.n);
    BSTR bname = com::allocFromAnsi(name);
    LPOLESTR names[] = {bname};
    MEMBERID id = 0;
    typeInfo()->GetIDsOfNames(names, 1, &id);
    SysFreeString(bname);
    return 0;
}
