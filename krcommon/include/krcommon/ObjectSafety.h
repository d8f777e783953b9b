// IObjectSafety as every component answers it: both safe-for-scripting
// options supported for any interface the object has, none enabled at start.
#pragma once

#include "plinth/object.h"

class CObjectSafetyPart : public CInterfacePart<IObjectSafety> {
public:
    explicit CObjectSafetyPart(CCmdTarget *outer) : CInterfacePart(outer) {}
    HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD *supported, DWORD *enabled) override;
    HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD options) override;
    DWORD Options() const { return m_options; }

private:
    DWORD m_options = 0;
};
