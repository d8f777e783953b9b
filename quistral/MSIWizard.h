// The COM object of the component and its wizard sheet, in one.
#pragma once

#include "FontMixin.h"
#include "IMSIWizard.h"

#include "hostide/ide.h"
#include "krcommon/ObjectSafety.h"
#include "plinth/module.h"
#include "plinth/propsheet.h"

#include "com/typelib.h"
#include "com/util.h"

class CMSIWizard : public CKRPropertySheetEx, public CFontMixin {
    DECLARE_DYNCREATE(CMSIWizard)
public:
    CMSIWizard();
    ~CMSIWizard() override;

    HRESULT ShowWizard(BSTR msiFileName, std::int32_t *result);
    HRESULT ShowMSTWizard(BSTR *mstFile, BSTR *baseMsi, BSTR *transformList, std::int32_t *result);

    // The host's shell and project defaults; E_NOINTERFACE (raised) when
    // the host did not give them.
    IIdeShell *Shell() const;
    IProjectDefaults *ProjectDefaults() const;

    BYTE directMode = 0;
    QString packagePath;
    QString projectPath;
    QString dataFolder;
    QString transforms;
    QString mstPath;
    // Held with one reference each; declared in the reverse of their
    // release order.
    CComPtr<IAppSettings> appSettings;
    CComPtr<IProjectDefaults> projectDefaults;
    CComPtr<IIdeServices> ideServices;
    CComPtr<IIdeShell> ideShell;

protected:
    IUnknown *GetInterface(REFIID riid) override;

private:
    void ConnectToHost();
    void Convert();

    class XMSIWizard : public CInterfacePart<com::IDispatchImpl<IMSIWizard>> {
    public:
        explicit XMSIWizard(CMSIWizard *outer);
        HRESULT ShowWizard(BSTR bstrMsiFileName, BSTR *bstrBaseMsi, BSTR *bstrMSTsToApply,
                           std::int32_t *lResult) override;
        HRESULT ShowMSTWizard(BSTR *bstrMstFileName, BSTR *bstrBaseMsi, BSTR *bstrMSTsToApply,
                              std::int32_t *lResult) override;
    } m_xMSIWizard;

    CObjectSafetyPart m_xObjectSafety;

    // The converter reports here; the cancel flags are left as they come.
    class XStatusEvent : public CInterfacePart<IStatusEvent> {
    public:
        using CInterfacePart::CInterfacePart;
        HRESULT OnStatusText(BSTR text, VARIANT_BOOL *cancel) override;
        HRESULT OnProgressMax(std::int32_t count, VARIANT_BOOL *cancel) override;
        HRESULT OnProgressPos(std::int32_t position, VARIANT_BOOL *cancel) override;
        HRESULT OnQueryCancel(VARIANT_BOOL *cancel) override;

    private:
        CMSIWizard *Wizard() const { return static_cast<CMSIWizard *>(m_outer); }
    } m_xStatusEvent;

    // Keeps the module loaded while the object lives.
    class AppLock {
    public:
        AppLock();
        ~AppLock();

    private:
        CTModule *m_module;
    } m_appLock;
};

// The component's module and the type information of IMSIWizard.
CTModule &QuistralModule();
com::CComTypeInfoHolder &MSIWizardTypeInfo();
