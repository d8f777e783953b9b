/*
 * Implements the options sheet as a COM object. Construction locks the module through the AppLock
 * member, then connects to the host's settings interfaces and the IDE shell that the pages read
 * through Sheet(). ShowWizard adds each PageTable row whose condition matches the crossmend flag,
 * in table order, and runs the sheet modally. GetInterface hands IUnknown, IDispatch and
 * IToolsOptions callers the nested XToolsOptions part, whose ShowWizard forwards to the outer
 * sheet. BrowseForFile serves the pages' browse buttons.
 */
#include "ToolsOptions.h"
#include "ComException.h"
#include "krcommon/HostLookup.h"
#include "resource.h"

#include "plinth/dialogs.h"

#include "com/support.h"

IMPLEMENT_DYNCREATE(CToolsOptions)

CToolsOptions::AppLock::AppLock() : m_module(&DorvaneModule())
{
    m_module->Lock();
}

void CToolsOptions::AppLock::Release()
{
    // m_module is cleared after the first unlock, so the destructor's explicit call and AppLock's
    // own destructor unlock only once.
    if (m_module)
        m_module->Unlock();
    m_module = nullptr;
}

CToolsOptions::CToolsOptions()
    : CKRPropertySheetEx(IDS_OPTIONS, nullptr, 0), m_xToolsOptions(this), m_xObjectSafety(this)
{
    // Any failed CheckHost in ConnectToHost leaves the constructor by exception.
    ConnectToHost();
    // PSH_NOAPPLYNOW removes the sheet's Apply button.
    m_dwFlags |= PSH_NOAPPLYNOW;
}

CToolsOptions::~CToolsOptions()
{
    // The destructor body runs before any member is destroyed, so the lock is released ahead of
    // the pages and the interface pointers.
    m_appLock.Release();
}

void CToolsOptions::ConnectToHost()
{
    HRESULT hr = CoCreateInstance(CLSID_AppSettings, nullptr, CLSCTX_ALL, IID_IAppSettings,
                                  reinterpret_cast<void **>(&m_appSettings));
    CheckHost(hr, nullptr, IID_IAppSettings);
    CheckHost(m_appSettings.QueryInterface(IID_IExtraSettings, &m_extraSettings), m_appSettings, IID_IAppSettings);
    CheckHost(m_appSettings.QueryInterface(IID_IOptionSettings, &m_optionSettings), m_appSettings, IID_IAppSettings);
    CheckHost(m_appSettings.QueryInterface(IID_ISuiteInfo, &m_suiteInfo), m_appSettings, IID_IAppSettings);
    // This flag, read once here, decides which of the Updates and Crossmend rows ShowWizard adds.
    CheckHost(m_suiteInfo->get_crossmendPresent(&m_crossmendPresent), m_suiteInfo, IID_ISuiteInfo);

    CComPtr<IIdeApplication> application = FindIdeApplication();
    CheckHost(application->GetServices(&m_ideServices), application, IID_IIdeApplication);
    CheckHost(m_ideServices->GetShell(&m_ideShell), m_ideServices, IID_IIdeServices);
}

IUnknown *CToolsOptions::GetInterface(REFIID riid)
{
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IToolsOptions)
        return &m_xToolsOptions;
    if (riid == IID_IObjectSafety)
        return &m_xObjectSafety;
    return nullptr;
}

HRESULT CToolsOptions::ShowWizard()
{
    try {
        // Pages are added in table order. Of the two conditional rows, exactly one passes for any
        // flag value.
        for (const PageRow &row : PageTable())
            if (PageShown(row.condition, m_crossmendPresent))
                AddPage(row.page(*this));
        DoModal();
    }
    // Errors are handled by KR_CATCH_ALL, and S_OK is returned either way.
    KR_CATCH_ALL
    return S_OK;
}

QString CToolsOptions::BrowseForFile(unsigned stringId, const QString &pattern, const QString &currentPath)
{
    const QString name = DorvaneModule().LoadString(stringId);
    QString filter = pattern;
    // Every "%s" in the pattern becomes the loaded name.
    filter.replace(QStringLiteral("%s"), name);
    CDragDropExplorerFileFolder browser(this, CDragDropExplorerFileFolder::BrowseFiles, filter, QString(), currentPath);
    const QStringList files = browser.GetArrayOfFiles(false);
    // Only the first file is used; an empty list gives an empty string.
    return files.isEmpty() ? QString() : files.first();
}

CToolsOptions::XToolsOptions::XToolsOptions(CToolsOptions *outer)
    : CInterfacePart(outer, ToolsOptionsTypeInfo())
{
}

HRESULT CToolsOptions::XToolsOptions::ShowWizard()
{
    PLINTH_MANAGE_STATE(&DorvaneModule());
    return static_cast<CToolsOptions *>(m_outer)->ShowWizard();
}
