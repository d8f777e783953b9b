// The automation interface of the open-package wizard component.
#pragma once

#include "com/types.h"

constexpr CLSID CLSID_MSIWizard = com::guid("{347193B4-374D-4F67-9F4F-2B676E64FCA4}");
constexpr IID IID_IMSIWizard = com::guid("{E6C466A1-B583-4C1B-BC72-82B581C74A87}");
constexpr GUID LIBID_KRMSIWIZARDLib = com::guid("{BAFBD0FA-A05C-434A-BF21-908DD2F72147}");

// Every method returns an HRESULT and hands its results back through out-pointers. The destructor
// is protected, so an object cannot be deleted through this interface.
struct IMSIWizard : IDispatch {
    virtual HRESULT ShowWizard(BSTR bstrMsiFileName, BSTR *bstrBaseMsi, BSTR *bstrMSTsToApply,
                               std::int32_t *lResult) = 0;
    virtual HRESULT ShowMSTWizard(BSTR *bstrMstFileName, BSTR *bstrBaseMsi, BSTR *bstrMSTsToApply,
                                  std::int32_t *lResult) = 0;

protected:
    ~IMSIWizard() = default;
};
