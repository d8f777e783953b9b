/*
 * Reaches the IDE's application object by late binding. The object manager is created from its
 * ProgID, its pApp property is read through IDispatch, and the result is queried for
 * IIdeApplication. Each step goes through CheckHost, so the first failure throws and the later
 * steps never run.
 */
#include "krcommon/HostLookup.h"
#include "krcommon/ComException.h"

CComPtr<IIdeApplication> FindIdeApplication()
{
    CLSID clsid;
    // No object exists yet, so the error text can come only from the system message for hr.
    CheckHost(CLSIDFromProgID(CComBSTR("KRObjMgr.ObjMgr2.1"), &clsid), nullptr, IID_IDispatch);
    CComPtr<IDispatch> objMgr;
    CheckHost(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void **>(&objMgr)), nullptr,
              IID_IDispatch);
    CComBSTR name("pApp");
    LPOLESTR names[] = {name};
    DISPID id = DISPID_UNKNOWN;
    CheckHost(objMgr->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), objMgr, IID_IDispatch);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    CComVariant app;
    CheckHost(objMgr->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &app, nullptr, nullptr),
              objMgr, IID_IDispatch);
    // An empty pointer cannot lead anywhere either.
    if (app.vt != VT_UNKNOWN || !app.punkVal)
        CheckHost(E_UNEXPECTED, nullptr, IID_IDispatch);
    // Reached only with a non-null VT_UNKNOWN value; any other variant type, VT_DISPATCH included,
    // has already thrown E_UNEXPECTED above.
    CComPtr<IIdeApplication> application;
    CheckHost(app.punkVal->QueryInterface(IID_IIdeApplication, reinterpret_cast<void **>(&application)), app.punkVal,
              IID_IUnknown);
    return application;
}
