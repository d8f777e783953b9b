// What the host objects share: reference counting, interface answers,
// recorded reads and writes of settings, and class factories.
#pragma once

#include "hostide/host.h"

#include "com/support.h"
#include "com/util.h"

#include <atomic>
#include <string>

namespace hostide::objects
{

// Wraps a value in double quotes so that text arguments handed to Host::enter can be told apart
// from numbers. A value that already contains a quote is placed between the quotes unchanged.
inline std::string quoted(const std::string &s)
{
    return "\"" + s + "\"";
}

// Reference counting shared by the host objects.
template <class Self> struct RefCounted {
    // The count starts at 1, so the code that calls new already owns one reference.
    // Factory::CreateInstance depends on this: QueryInterface raises the count to 2, and its
    // Release drops it back to the caller's single reference.
    std::atomic<ULONG> refs{1};
    ULONG addRef() { return ++refs; }
    // Takes the owner because RefCounted is a member and must delete the whole object. The local n
    // is returned rather than refs, because refs goes away together with the object.
    ULONG release(Self *self)
    {
        const ULONG n = --refs;
        if (n == 0)
            delete self;
        return n;
    }
};

// Supplies AddRef, Release and an InterfaceSupportsErrorInfo that returns S_OK for every IID. It
// also declares m_ref, so a class that uses the macro writes only its own QueryInterface.
#define HOST_IUNKNOWN(Self)                                                                                  \
    ULONG AddRef() override                                                                                  \
    {                                                                                                        \
        return m_ref.addRef();                                                                               \
    }                                                                                                        \
    ULONG Release() override                                                                                 \
    {                                                                                                        \
        return m_ref.release(this);                                                                          \
    }                                                                                                        \
    HRESULT InterfaceSupportsErrorInfo(REFIID) override                                                      \
    {                                                                                                        \
        return S_OK;                                                                                         \
    }                                                                                                        \
    RefCounted<Self> m_ref;

// On a match it stores the pointer and adds a reference. On a miss it leaves *ppv alone, and query
// clears it once no listed interface has matched.
template <class I> bool answer(REFIID riid, REFIID iid, I *self, void **ppv)
{
    if (riid != iid)
        return false;
    *ppv = self;
    self->AddRef();
    return true;
}

// One interface an object answers, reached through its base I.
template <class I> struct As {
    const IID &iid;
};

// The QueryInterface of every host object: IUnknown is reached through the
// first interface listed, so each object answers it with one pointer.
template <class Self, class First, class... Rest>
HRESULT query(Self *self, REFIID riid, void **ppv, As<First> first, As<Rest>... rest)
{
    // Tried in order, stopping at the first match: IUnknown, then First, then each entry in Rest.
    // For a ValidationModule asked for ISupportErrorInfo, the cast gives the ISupportErrorInfo
    // base, which is a different address from the IValidationModule base. Because IUnknown is
    // always answered through First, every request for IUnknown returns the same address.
    if (!ppv)
        return E_POINTER;
    if (answer(riid, IID_IUnknown, static_cast<First *>(self), ppv) ||
        answer(riid, first.iid, static_cast<First *>(self), ppv) ||
        (answer(riid, rest.iid, static_cast<Rest *>(self), ppv) || ...))
        return S_OK;
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// Answers nothing but IUnknown: what the host hands out for objects of its own
// that the components only pass around (an open project, a foreign tool).
class UnknownOnly final : public IUnknown
{
public:
    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        // IID_IUnknown appears here as First as well, but the IUnknown check that comes first
        // always answers it.
        return query(this, riid, ppv, As<IUnknown>{IID_IUnknown});
    }
    ULONG AddRef() override { return m_ref.addRef(); }
    ULONG Release() override { return m_ref.release(this); }

private:
    RefCounted<UnknownOnly> m_ref;
};

// Every helper calls m_host->enter with the call name before doing anything, and returns any
// failure before the setting is read or written. The Host pointer holds no reference, so the host
// must outlive every object built on Base.
class Base
{
public:
    explicit Base(Host *host) : m_host(host) {}

protected:
    // The stored number is cast as it is. A setting of -1 reads as VARIANT_TRUE and 0 reads as
    // VARIANT_FALSE.
    HRESULT readBool(const char *call, const char *key, VARIANT_BOOL *v)
    {
        if (!v)
            return E_POINTER;
        if (HRESULT hr = m_host->enter(call); FAILED(hr))
            return hr;
        *v = VARIANT_BOOL(m_host->number(QString::fromLatin1(key)));
        return S_OK;
    }
    HRESULT readInt(const char *call, const char *key, std::int32_t *v)
    {
        if (!v)
            return E_POINTER;
        if (HRESULT hr = m_host->enter(call); FAILED(hr))
            return hr;
        *v = m_host->number(QString::fromLatin1(key));
        return S_OK;
    }
    HRESULT readText(const char *call, const char *key, BSTR *v)
    {
        if (!v)
            return E_POINTER;
        *v = nullptr;
        if (HRESULT hr = m_host->enter(call); FAILED(hr))
            return hr;
        *v = com::allocFromAnsi(m_host->text(QString::fromLatin1(key)).toStdString());
        return S_OK;
    }
    HRESULT writeInt(const char *call, const char *key, std::int32_t v)
    {
        // The setting changes only after enter accepts the call. For v = 5, enter receives "5" and
        // the stored text is "5".
        if (HRESULT hr = m_host->enter(call, std::to_string(v)); FAILED(hr))
            return hr;
        m_host->setValue(QString::fromLatin1(key), QString::number(v));
        return S_OK;
    }
    HRESULT writeText(const char *call, const char *key, BSTR v)
    {
        // The text is converted once, and the same string is used for both the quoted argument and
        // the stored value.
        const std::string text = com::toAnsi(v);
        if (HRESULT hr = m_host->enter(call, quoted(text)); FAILED(hr))
            return hr;
        m_host->setValue(QString::fromLatin1(key), QString::fromStdString(text));
        return S_OK;
    }

    Host *m_host;
};

// m_name is a pointer to the caller's string, not a copy, so that string must outlive the factory.
// Creation is checked with enter under "<name>.Create", for example "UpdateAgent.Create".
template <class Object> class Factory final : public IClassFactory
{
public:
    Factory(Host *host, const char *name) : m_host(host), m_name(name) {}
    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        return query(this, riid, ppv, As<IClassFactory>{IID_IClassFactory});
    }
    ULONG AddRef() override { return m_ref.addRef(); }
    ULONG Release() override { return m_ref.release(this); }
    HRESULT CreateInstance(IUnknown *outer, REFIID riid, void **ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        if (HRESULT hr = m_host->enter(std::string(m_name) + ".Create"); FAILED(hr))
            return hr;
        // Starts with one reference. If QueryInterface fails, the Release below deletes the
        // object, and *ppv stays null.
        auto *object = new Object(m_host);
        const HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    // Returns success without counting locks.
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    Host *m_host;
    const char *m_name;
    RefCounted<Factory> m_ref;
};

} // namespace hostide::objects
