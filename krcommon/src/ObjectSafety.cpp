/*
 * Answers IObjectSafety for the outer object. answers() probes whether the outer object exposes
 * riid, and both methods refuse interfaces it lacks. One m_options word is shared by every
 * interface, so options set for one riid are reported for all of them.
 */
#include "krcommon/ObjectSafety.h"

namespace {
constexpr DWORD kKnown = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

HRESULT answers(CCmdTarget *outer, REFIID riid)
{
    IUnknown *unknown = nullptr;
    // The probe adds a reference only on success, and that reference is released at once.
    const HRESULT hr = outer->ExternalQueryInterface(riid, reinterpret_cast<void **>(&unknown));
    if (SUCCEEDED(hr))
        unknown->Release();
    return hr;
}
} // namespace

HRESULT CObjectSafetyPart::GetInterfaceSafetyOptions(REFIID riid, DWORD *supported, DWORD *enabled)
{
    if (!supported || !enabled)
        return E_POINTER;
    if (const HRESULT hr = answers(m_outer, riid); FAILED(hr)) {
        *supported = 0;
        *enabled = 0;
        return hr;
    }
    *supported = kKnown;
    *enabled = m_options;
    return S_OK;
}

HRESULT CObjectSafetyPart::SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD options)
{
    // Any failure of the probe is reported as E_NOINTERFACE, whereas GetInterfaceSafetyOptions
    // passes the probe's hr through.
    if (FAILED(answers(m_outer, riid)))
        return E_NOINTERFACE;
    if (mask & ~kKnown)
        return E_FAIL;
    // Only bits in mask change. With m_options 0, mask set to both flags and options
    // INTERFACESAFE_FOR_UNTRUSTED_CALLER, the result is that single flag.
    m_options = (m_options & ~mask) | (options & mask);
    return S_OK;
}
