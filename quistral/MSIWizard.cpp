/*
 * Implements the COM object that is also the wizard sheet behind IMSIWizard. ShowWizard connects
 * to the host and runs the welcome and file-location pages. On Finish it either hands back 1 in
 * direct mode or runs the MSI converter, whose progress events come back through the IStatusEvent
 * part and go to the host's shell. ShowMSTWizard needs no host: it runs three pages over the
 * caller's paths and, on Finish, writes the edited paths back into the caller's strings. The
 * public path fields carry data between the caller, the pages and Convert.
 */
#include "MSIWizard.h"
#include "Pages.h"
#include "resource.h"

#include "krcommon/ComException.h"
#include "krcommon/HostLookup.h"

#include <QGuiApplication>
#include <QScreen>

#include <initializer_list>
#include <vector>

IMPLEMENT_DYNCREATE(CMSIWizard)

namespace {

// Status pane that every status text goes to.
const CComBSTR kMainPane("Main");

// The pages of one run: added to the sheet, taken out again afterwards.
class PagesOfRun {
public:
    // Pages are added in list order, which gives the wizard's page order; the destructor takes
    // them out so the sheet keeps no page once the stack-local pages die.
    PagesOfRun(CKRPropertySheetEx *sheet, std::initializer_list<CKRPropertyPageEx *> pages)
        : m_sheet(sheet), m_pages(pages)
    {
        for (CKRPropertyPageEx *p : m_pages)
            m_sheet->AddPage(p);
    }
    ~PagesOfRun()
    {
        for (CKRPropertyPageEx *p : m_pages)
            m_sheet->RemovePage(p);
    }
    PagesOfRun(const PagesOfRun &) = delete;
    PagesOfRun &operator=(const PagesOfRun &) = delete;

private:
    CKRPropertySheetEx *m_sheet;
    std::vector<CKRPropertyPageEx *> m_pages;
};

// Converts through the UTF-8 std::string of the text.
CComBSTR Bstr(const QString &text)
{
    return CComBSTR(text.toStdString());
}

} // namespace

CMSIWizard::AppLock::AppLock() : m_module(&QuistralModule())
{
    m_module->Lock();
}

CMSIWizard::AppLock::~AppLock()
{
    m_module->Unlock();
}

CMSIWizard::CMSIWizard()
    : CKRPropertySheetEx(IDS_WIZARD_CAPTION), m_xMSIWizard(this), m_xObjectSafety(this), m_xStatusEvent(this)
{
    // Screens under 8 bits deep get the 16-colour watermark and header; with no primary screen the
    // 256-colour ones are used.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const bool fewColours = screen && screen->depth() < 8;
    Construct(IDS_WIZARD_CAPTION, nullptr, 0, fewColours ? IDB_WATERMARK16 : IDB_WATERMARK256, nullptr,
              fewColours ? IDB_HEADER16 : IDB_HEADER256);
    // The sheet shows no Apply button.
    m_dwFlags |= PSH_NOAPPLYNOW;
}

CMSIWizard::~CMSIWizard() = default;

IUnknown *CMSIWizard::GetInterface(REFIID riid)
{
    // IUnknown and IDispatch both resolve to the IMSIWizard part; any other interface gives null.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IMSIWizard)
        return &m_xMSIWizard;
    if (riid == IID_IObjectSafety)
        return &m_xObjectSafety;
    if (riid == IID_IStatusEvent)
        return &m_xStatusEvent;
    return nullptr;
}

IIdeShell *CMSIWizard::Shell() const
{
    // Per the header, CheckHost with E_NOINTERFACE raises, so callers get the shell or an
    // exception.
    if (!ideShell)
        CheckHost(E_NOINTERFACE, nullptr, IID_IIdeShell);
    return ideShell;
}

IProjectDefaults *CMSIWizard::ProjectDefaults() const
{
    if (!projectDefaults)
        CheckHost(E_NOINTERFACE, nullptr, IID_IProjectDefaults);
    return projectDefaults;
}

void CMSIWizard::ConnectToHost()
{
    // The services come from the application; project defaults and the shell are taken from the
    // services, and the settings object is made separately from its ProgID.
    CComPtr<IIdeApplication> application = FindIdeApplication();
    CheckHost(application->GetServices(&ideServices), application, IID_IIdeApplication);
    // Neither of these two is checked: a missing one fails where it is used.
    ideServices.QueryInterface(IID_IProjectDefaults, &projectDefaults);
    CLSID clsid;
    CheckHost(CLSIDFromProgID(CComBSTR("KRWI.AppSettings"), &clsid), nullptr, IID_IAppSettings);
    CheckHost(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IAppSettings, reinterpret_cast<void **>(&appSettings)),
              nullptr, IID_IAppSettings);
    ideServices->GetShell(&ideShell);
}

HRESULT CMSIWizard::ShowWizard(BSTR msiFileName, std::int32_t *result)
{
    *result = 0;
    try {
        packagePath = QString::fromStdString(com::toAnsi(msiFileName));
        ConnectToHost();
        SetWizardMode();
        CIntro intro;
        CFileLocations locations;
        int outcome;
        {
            PagesOfRun pages(this, {&intro, &locations});
            outcome = DoModal();
        }
        if (outcome != ID_WIZFINISH)
            return S_OK;
        if (directMode) {
            *result = 1;
            return S_OK;
        }
        Convert();
    }
    KR_CATCH_ALL
    return S_OK;
}

void CMSIWizard::Convert()
{
    // ShellPrepare(2) here pairs with ShellFinish(2) at the end, and the progress range is reset
    // to 0 before and after the run.
    IIdeShell *shell = Shell();
    CheckHost(shell->SetProgressMax(0), shell, IID_IIdeShell);
    CheckHost(shell->ShellPrepare(2), shell, IID_IIdeShell);
    CheckHost(shell->SetStatusText(kMainPane, Bstr(QuistralModule().LoadString(IDS_CONVERTING))), shell,
              IID_IIdeShell);
    CLSID clsid;
    CheckHost(CLSIDFromProgID(CComBSTR("Converter.ConvertMSI"), &clsid), nullptr, IID_IConvertMSI);
    CComPtr<IConvertMSI> converter;
    CheckHost(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IConvertMSI, reinterpret_cast<void **>(&converter)),
              nullptr, IID_IConvertMSI);
    DWORD cookie = 0;
    // Advising the status part routes the converter's text and progress events to the host shell
    // during Convert.
    CheckHost(converter->Advise(&m_xStatusEvent, &cookie), converter, IID_IConvertMSI);
    const HRESULT converted = converter->Convert(Bstr(packagePath), Bstr(projectPath), Bstr(dataFolder));
    // The converter's own description is taken before Unadvise, which
    // always runs once the sink is advised.
    const std::string why = FAILED(converted) ? CComException::Describe(converted, converter, IID_IConvertMSI) : "";
    const HRESULT unadvised = converter->Unadvise(cookie);
    // A failed conversion is thrown with the converter's own description, ahead of any Unadvise
    // failure, which is checked only after a successful conversion.
    if (FAILED(converted))
        throw CComException(converted, why);
    CheckHost(unadvised, converter, IID_IConvertMSI);
    CheckHost(shell->SetProgressMax(0), shell, IID_IIdeShell);
    CheckHost(shell->SetStatusText(kMainPane, Bstr(QuistralModule().LoadString(IDS_READY))), shell, IID_IIdeShell);
    CComVariant ignored;
    // After a successful conversion the new project is opened in the host.
    CheckHost(ideServices->OpenProject(Bstr(projectPath), -1, 0, &ignored), ideServices, IID_IIdeServices);
    CheckHost(shell->ShellFinish(2), shell, IID_IIdeShell);
}

HRESULT CMSIWizard::ShowMSTWizard(BSTR *mstFile, BSTR *baseMsi, BSTR *transformList, std::int32_t *result)
{
    *result = 0;
    try {
        // Unlike ShowWizard, this run makes no host connection and needs only the three input
        // strings.
        mstPath = QString::fromStdString(com::toAnsi(*mstFile));
        packagePath = QString::fromStdString(com::toAnsi(*baseMsi));
        transforms = QString::fromStdString(com::toAnsi(*transformList));
        SetWizardMode();
        SetTitle(QuistralModule().LoadString(IDS_MST_CAPTION));
        CIntroMST intro;
        CMSTFile file;
        CApplyTransforms apply;
        int outcome;
        {
            PagesOfRun pages(this, {&intro, &file, &apply});
            outcome = DoModal();
        }
        if (outcome != ID_WIZFINISH)
            return S_OK;
        // New strings replace the caller's, each old one freed as it goes.
        auto replace = [](BSTR *slot, const QString &text) {
            // The new string is allocated before the old one is freed, so the slot never holds a
            // freed string.
            BSTR fresh = com::allocFromAnsi(text.toStdString());
            SysFreeString(*slot);
            *slot = fresh;
        };
        // The caller's strings are replaced only on Finish; any other outcome leaves them as
        // given.
        replace(transformList, transforms);
        replace(mstFile, mstPath);
        replace(baseMsi, packagePath);
        *result = 1;
    }
    KR_CATCH_ALL
    return S_OK;
}

// ---- IMSIWizard -------------------------------------------------------------

CMSIWizard::XMSIWizard::XMSIWizard(CMSIWizard *outer) : CInterfacePart(outer, MSIWizardTypeInfo()) {}

HRESULT CMSIWizard::XMSIWizard::ShowWizard(BSTR bstrMsiFileName, BSTR *, BSTR *, std::int32_t *lResult)
{
    PLINTH_MANAGE_STATE(&QuistralModule());
    // The two BSTR pointers after the file name are ignored; only a null result pointer is
    // refused.
    if (!lResult)
        return E_POINTER;
    return static_cast<CMSIWizard *>(m_outer)->ShowWizard(bstrMsiFileName, lResult);
}

HRESULT CMSIWizard::XMSIWizard::ShowMSTWizard(BSTR *bstrMstFileName, BSTR *bstrBaseMsi, BSTR *bstrMSTsToApply,
                                              std::int32_t *lResult)
{
    PLINTH_MANAGE_STATE(&QuistralModule());
    // All four pointers are needed, since each is read or written during the run.
    if (!lResult || !bstrMstFileName || !bstrBaseMsi || !bstrMSTsToApply)
        return E_POINTER;
    return static_cast<CMSIWizard *>(m_outer)->ShowMSTWizard(bstrMstFileName, bstrBaseMsi, bstrMSTsToApply, lResult);
}

// ---- IStatusEvent -----------------------------------------------------------

HRESULT CMSIWizard::XStatusEvent::OnStatusText(BSTR text, VARIANT_BOOL *)
{
    // The text goes to the status pane and to the shell's output, with an empty VARIANT as the
    // second argument; host errors are caught and the converter still gets S_OK.
    PLINTH_MANAGE_STATE(&QuistralModule());
    try {
        IIdeShell *shell = Wizard()->Shell();
        CheckHost(shell->SetStatusText(kMainPane, text), shell, IID_IIdeShell);
        VARIANT none;
        VariantInit(&none);
        CheckHost(shell->ShellOutput(text, none, 2), shell, IID_IIdeShell);
    }
    KR_CATCH_ALL
    return S_OK;
}

HRESULT CMSIWizard::XStatusEvent::OnProgressMax(std::int32_t count, VARIANT_BOOL *)
{
    // Forwards the converter's progress range to the host shell.
    PLINTH_MANAGE_STATE(&QuistralModule());
    try {
        IIdeShell *shell = Wizard()->Shell();
        CheckHost(shell->SetProgressMax(count), shell, IID_IIdeShell);
    }
    KR_CATCH_ALL
    return S_OK;
}

HRESULT CMSIWizard::XStatusEvent::OnProgressPos(std::int32_t position, VARIANT_BOOL *)
{
    // Forwards the converter's progress position; host errors are kept from the converter.
    PLINTH_MANAGE_STATE(&QuistralModule());
    try {
        IIdeShell *shell = Wizard()->Shell();
        CheckHost(shell->SetProgressPos(position), shell, IID_IIdeShell);
    }
    KR_CATCH_ALL
    return S_OK;
}

HRESULT CMSIWizard::XStatusEvent::OnQueryCancel(VARIANT_BOOL *)
{
    return S_OK;
}
