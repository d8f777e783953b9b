/*
 * Implements BSTR allocation, text conversion between UTF-8 and UTF-16 through Qt, the braced GUID
 * text form, and VARIANT init, clear, copy and type change. A BSTR block holds a 32-bit byte
 * count, then the characters, then a zero. SysFreeString and SysStringByteLen step back over that
 * count, so they must only get pointers made by SysAllocStringLen. VariantClear frees what a
 * non-by-reference VARIANT owns. VariantCopy and VariantChangeType build their result in a local
 * first, then clear `dest` and assign, so a failure leaves `dest` as it was.
 */
#include "com/types.h"
#include "com/util.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A BSTR points just past a 32-bit byte count and is followed by a 0.
BSTR SysAllocStringLen(const OLECHAR *text, UINT length)
{
    // Byte counts above 0x7FFFFFF0 are refused. A length of 0 still allocates the prefix and
    // terminator, giving a valid empty string.
    const std::size_t bytes = std::size_t(length) * sizeof(OLECHAR);
    if (bytes > 0x7FFFFFF0u)
        return nullptr;
    auto *block = static_cast<char *>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const std::uint32_t prefix = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto *chars = reinterpret_cast<OLECHAR *>(block + sizeof prefix);
    // A null `text` yields a string of `length` zero characters instead of copying.
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    // The terminator sits just past the counted characters and is not included in the prefix.
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const OLECHAR *text)
{
    // A null input gives a null BSTR, not an empty one; otherwise the length is counted up to the
    // first zero.
    if (!text)
        return nullptr;
    UINT n = 0;
    while (text[n])
        ++n;
    return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<char *>(text) - sizeof(std::uint32_t));
}

UINT SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<char *>(text) - sizeof prefix, sizeof prefix);
    return prefix;
}

// The stored count is in bytes. Example: a prefix of 10 with 2-byte OLECHARs gives 5 characters.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

namespace com {

BSTR allocFromAnsi(std::string_view text)
{
    // The input is decoded as UTF-8, and the result's length comes from the UTF-16 form, so one
    // multibyte character may count as one or two OLECHARs.
    const std::u16string wide = toU16(text);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::u16string toU16(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toStdU16String();
}

std::string toAnsi(const OLECHAR *text)
{
    if (!text)
        return {};
    // Reads up to the terminating zero, so a BSTR with embedded zeros is cut at the first one. The
    // result is UTF-8.
    return QString::fromUtf16(text).toStdString();
}

std::string guidToString(REFGUID g)
{
    char buf[40];
    // The braced form is 38 characters plus the terminator, which fits the 40-byte buffer.
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

bool guidFromString(std::string_view s, GUID *out)
{
    // Only the exact 38-character braced layout is accepted, with hyphens at 9, 14, 19 and 24, so
    // a GUID without braces fails.
    if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' ||
        s[24] != '-')
        return false;
    auto hex = [&](int pos, int n, std::uint32_t *v) {
        *v = 0;
        for (int i = 0; i < n; ++i) {
            const char c = s[std::size_t(pos + i)];
            unsigned d;
            if (c >= '0' && c <= '9')
                d = unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = unsigned(c - 'A' + 10);
            else
                return false;
            *v = *v * 16 + d;
        }
        return true;
    };
    GUID g{};
    std::uint32_t v;
    if (!hex(1, 8, &v))
        return false;
    g.Data1 = v;
    if (!hex(10, 4, &v))
        return false;
    g.Data2 = std::uint16_t(v);
    if (!hex(15, 4, &v))
        return false;
    g.Data3 = std::uint16_t(v);
    // The last eight bytes are two-digit pairs. The offsets jump from 22 to 25 to skip the hyphen
    // at 24.
    const int pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!hex(pos[i], 2, &v))
            return false;
        g.Data4[i] = std::uint8_t(v);
    }
    // `out` may be null to only check the text, and it is written only once all fields parsed.
    if (out)
        *out = g;
    return true;
}

} // namespace com

HRESULT CLSIDFromString(LPCOLESTR text, CLSID *clsid)
{
    if (!text || !clsid)
        return E_INVALIDARG;
    return com::guidFromString(com::toAnsi(text), clsid) ? S_OK : CO_E_CLASSSTRING;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size)
{
    const std::u16string s = com::toU16(com::guidToString(guid));
    // The buffer needs room for 38 characters plus the zero, so size must be at least 39. The
    // return counts the terminator, and 0 means the buffer was null or too small.
    if (!buffer || size < int(s.size()) + 1)
        return 0;
    std::memcpy(buffer, s.data(), s.size() * sizeof(OLECHAR));
    buffer[s.size()] = 0;
    return int(s.size()) + 1;
}

// ---- VARIANT ---------------------------------------------------------------

void VariantInit(VARIANT *v)
{
    // Zeroes every field so that no stale pointer is read as owned later.
    std::memset(static_cast<void *>(v), 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT *v)
{
    if (!v)
        return E_INVALIDARG;
    // A by-reference VARIANT does not own its target, so only the VARIANT itself is reset.
    if (!(v->vt & VT_BYREF)) {
        switch (v->vt) {
        case VT_BSTR:
            SysFreeString(v->bstrVal);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (v->punkVal)
                v->punkVal->Release();
            break;
        default:
            break;
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT *dest, const VARIANT *src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    if (dest == src)
        return S_OK;
    // Starts as a field copy, then deepens the owned parts: a BSTR gets its own block and an
    // interface gets a reference. By-reference values keep pointing at the same target.
    VARIANT copy = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt == VT_BSTR && src->bstrVal) {
            copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
            src->punkVal->AddRef();
        }
    }
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

namespace {

// Reads through one level of VT_BYREF.
bool deref(const VARIANT *src, VARIANT *out)
{
    VariantInit(out);
    if (!(src->vt & VT_BYREF)) {
        *out = *src;
        return true;
    }
    // Only one level is followed, except that VT_VARIANT targets are followed again. The result is
    // a shallow view that must not be cleared.
    const VARTYPE base = VARTYPE(src->vt & ~VT_BYREF);
    if (!src->byref)
        return false;
    out->vt = base;
    switch (base) {
    case VT_I4: out->lVal = *src->plVal; return true;
    // VT_BOOL travels through the 16-bit `iVal` field here, since it shares storage with
    // `boolVal`.
    case VT_I2: case VT_BOOL: out->iVal = *src->piVal; return true;
    case VT_BSTR: out->bstrVal = *src->pbstrVal; return true;
    case VT_UNKNOWN: case VT_DISPATCH: out->punkVal = *src->ppunkVal; return true;
    case VT_VARIANT: return deref(src->pvarVal, out);
    default: return false;
    }
}

bool numberOf(const VARIANT &v, double *n)
{
    switch (v.vt) {
    // VT_EMPTY counts as 0. A string is trimmed and tested case-insensitively for "true" (-1) or
    // "false" (0) before being parsed as a number. An empty or non-numeric string fails.
    case VT_EMPTY: *n = 0; return true;
    case VT_I2: case VT_BOOL: *n = v.iVal; return true;
    case VT_I4: *n = v.lVal; return true;
    case VT_UI1: *n = v.bVal; return true;
    case VT_R8: *n = v.dblVal; return true;
    case VT_BSTR: {
        const QString s = QString::fromUtf16(v.bstrVal ? v.bstrVal : u"").trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) { *n = -1; return true; }
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) { *n = 0; return true; }
        bool ok = false;
        *n = s.toDouble(&ok);
        return ok;
    }
    default: return false;
    }
}

} // namespace

HRESULT VariantChangeType(VARIANT *dest, const VARIANT *src, WORD, VARTYPE vt)
{
    if (!dest || !src)
        return E_INVALIDARG;
    VARIANT v;
    if (!deref(src, &v))
        return DISP_E_BADVARTYPE;
    VARIANT out;
    VariantInit(&out);
    out.vt = vt;
    double n = 0;
    switch (vt) {
    case VT_VARIANT:
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_I4:
    case VT_I2:
    case VT_BOOL:
    case VT_R8:
        if (!numberOf(v, &n))
            return DISP_E_TYPEMISMATCH;
        if (vt == VT_I4) {
            // Written so that NaN is refused too: its conversion is undefined.
            if (!(n >= -2147483648.0 && n <= 2147483647.0))
                return DISP_E_TYPEMISMATCH;
            // The cast truncates toward zero: 2.9 becomes 2 and -2.9 becomes -2.
            out.lVal = std::int32_t(n);
        } else if (vt == VT_I2) {
            if (!(n >= -32768.0 && n <= 32767.0))
                return DISP_E_TYPEMISMATCH;
            out.iVal = std::int16_t(n);
        } else if (vt == VT_BOOL) {
            // Any nonzero value is true, so 0.5 or the string "2" give VARIANT_TRUE.
            out.boolVal = n != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        } else {
            out.dblVal = n;
        }
        break;
    case VT_BSTR:
        if (v.vt == VT_BSTR) {
            out.bstrVal = v.bstrVal ? SysAllocStringLen(v.bstrVal, SysStringLen(v.bstrVal)) : nullptr;
        } else if (v.vt == VT_EMPTY) {
            out.bstrVal = SysAllocString(u"");
        } else if (numberOf(v, &n)) {
            // Uses 15 significant digits: 0.1 becomes "0.1" and 1e20 becomes "1e+20".
            out.bstrVal = com::allocFromAnsi(QString::number(n, 'g', 15).toStdString());
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        break;
    case VT_UNKNOWN:
        if (v.vt != VT_UNKNOWN && v.vt != VT_DISPATCH)
            return DISP_E_TYPEMISMATCH;
        // A VT_DISPATCH source is taken as VT_UNKNOWN as it stands, with a new reference for the
        // result.
        out.punkVal = v.punkVal;
        if (out.punkVal)
            out.punkVal->AddRef();
        break;
    case VT_DISPATCH:
        if (v.vt == VT_DISPATCH) {
            out.pdispVal = v.pdispVal;
            if (out.pdispVal)
                out.pdispVal->AddRef();
        } else if (v.vt == VT_UNKNOWN) {
            // A null unknown gives a null dispatch. Otherwise QueryInterface supplies the
            // reference, and an object without IDispatch is a type mismatch.
            if (!v.punkVal)
                out.pdispVal = nullptr;
            else if (FAILED(v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&out.pdispVal))))
                return DISP_E_TYPEMISMATCH;
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    // VT_VARIANT asks for no conversion: the result is a deep copy of the dereferenced value with
    // that value's own type. VT_EMPTY and VT_NULL results carry no value.
    if (vt == VT_VARIANT) {
        VARIANT copy;
        VariantInit(&copy);
        HRESULT hr = VariantCopy(&copy, &v);
        if (FAILED(hr))
            return hr;
        VariantClear(dest);
        *dest = copy;
        return S_OK;
    }
    VariantClear(dest);
    *dest = out;
    return S_OK;
}
