// BSTRs and VARIANT conversions of the component runtime on any bytes: every
// conversion either succeeds or says why, and nothing leaks or overruns.
#include "com/types.h"
#include "com/util.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Byte 0 picks the target type and byte 1 the source variant kind. The remaining bytes are the
    // payload for every conversion.
    if (size < 2)
        return 0;
    // Target types range over 0..31 and source kinds over 0..5; kind 5 and above gives VT_NULL.
    const VARTYPE target = VARTYPE(data[0] % 32);
    const uint8_t source = data[1] % 6;
    const std::string_view rest(reinterpret_cast<const char *>(data + 2), size - 2);

    BSTR s = com::allocFromAnsi(rest);
    const std::string back = com::toAnsi(s);
    (void)back;
    GUID g{};
    (void)com::guidFromString(rest, &g);

    VARIANT v{};
    switch (source) {
    // Ownership of the string moves into the variant, so VariantClear(&v) frees it. Nulling s
    // keeps the final SysFreeString from freeing it a second time.
    case 0: v.vt = VT_BSTR; v.bstrVal = s; s = nullptr; break;
    // Copies at most the available payload bytes; bytes not covered stay zero from the
    // value-initialised variant.
    case 1: v.vt = VT_I4; std::memcpy(&v.lVal, data + 2, std::min<size_t>(4, size - 2)); break;
    case 2: v.vt = VT_I2; std::memcpy(&v.iVal, data + 2, std::min<size_t>(2, size - 2)); break;
    case 3: v.vt = VT_R8; std::memcpy(&v.dblVal, data + 2, std::min<size_t>(8, size - 2)); break;
    case 4: v.vt = VT_BOOL; v.boolVal = size > 2 && data[2] ? VARIANT_TRUE : VARIANT_FALSE; break;
    default: v.vt = VT_NULL; break;
    }
    VARIANT out{};
    VariantChangeType(&out, &v, 0, target);
    VARIANT copy{};
    VariantCopy(&copy, &out);
    VariantClear(&copy);
    VariantClear(&out);
    VariantClear(&v);
    // Frees the string in every kind except 0, where s is null and SysFreeString does nothing.
    SysFreeString(s);
    return 0;
}
