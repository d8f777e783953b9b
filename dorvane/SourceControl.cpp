// Source Control: how the IDE works with the installed provider.
#include "ComException.h"
#include "OptionsPage.h"
#include "ToolsOptions.h"
#include "resource.h"

#include "plinth/dlgbuild.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace plinth::dlg;

namespace
{
// These are every control that depends on the provider. They are all disabled at the start of
// OnInitDialog and enabled together only once the provider reports itself available.
constexpr int kControls[] = {IDC_SCC_USER_NAME,        IDC_SCC_USE_DIALOG, IDC_SCC_GET_LATEST,
                             IDC_SCC_CHECKOUT_ON_EDIT, IDC_SCC_ADD_NEW,    IDC_SCC_ADVANCED};
} // namespace

void BuildSourceControl(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    heading(
        v, kNoId, QStringLiteral("Source Control Options"), kNoId, kNoId, IconPath(IDI_SOURCE_CONTROL), kNoId,
        QStringLiteral("The following options allow you to configure how Karrowin interacts with your source "
                       "control program."));
    checkBox(v, IDC_SCC_USE_DIALOG, QStringLiteral("Use &dialog for checkout"));
    checkBox(v, IDC_SCC_GET_LATEST, QStringLiteral("&Get latest version when opening the project"));
    checkBox(v, IDC_SCC_CHECKOUT_ON_EDIT, QStringLiteral("Check &out the project when edited"));
    checkBox(v, IDC_SCC_ADD_NEW, QStringLiteral("Add &new projects to source control"));
    label(v, kNoId, QStringLiteral("&User Name:"));
    edit(v, IDC_SCC_USER_NAME);
    // With left alignment the button keeps its own width instead of spanning the page.
    v->setAlignment(button(v, IDC_SCC_ADVANCED, QStringLiteral("&Advanced")), Qt::AlignLeft);
    v->addStretch(1);
}

CSourceControl::CSourceControl() : COptionsPage(IDD_SOURCE_CONTROL) {}

BOOL CSourceControl::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    // Disabled until the provider says it is there.
    for (int id : kControls)
        Enable(id, false);
    try {
        IIdeShell *shell = Sheet()->m_ideShell;
        CComPtr<IUnknown> object;
        // The shell may hand back no object at all. The next check treats that the same as an
        // object that lacks ISourceControl.
        CheckHost(shell->GetSourceControl(&object), shell, IID_IIdeShell);
        // No provider, or one that does not speak the interface: unavailable.
        if (!object || FAILED(object.QueryInterface(IID_ISourceControl, &m_provider)))
            CheckHost(E_NOINTERFACE, nullptr, IID_ISourceControl);
        VARIANT_BOOL available = VARIANT_FALSE;
        CheckHost(m_provider->IsAvailable(&available), m_provider, IID_ISourceControl);
        // When the provider is present but not available, the controls stay disabled and
        // m_available stays false, so WriteValues leaves the stored settings untouched. The page
        // still counts as loaded.
        if (available == VARIANT_FALSE) {
            m_loaded = true;
            return TRUE;
        }
        // m_available gates both WriteValues and the Advanced button's action.
        m_available = true;
        for (int id : kControls)
            Enable(id, true);
        VARIANT_BOOL offered = VARIANT_FALSE;
        CheckHost(m_provider->QueryFeature(kSccFeatureAdvanced, &offered), m_provider, IID_ISourceControl);
        // Any nonzero VARIANT_BOOL counts as offered.
        m_advanced = offered != VARIANT_FALSE;
        // This overrides the bulk enable above, so Advanced is usable only when the feature is
        // offered.
        Enable(IDC_SCC_ADVANCED, m_advanced);

        IOptionSettings *o = Sheet()->m_optionSettings;
        // The same v is refilled by each getter in turn, and it is applied to its box before the
        // next read.
        VARIANT_BOOL v = VARIANT_FALSE;
        CheckHost(o->get_SccUseDialog(&v), o, IID_IOptionSettings);
        SetCheck(IDC_SCC_USE_DIALOG, v);
        CheckHost(o->get_SccGetLatest(&v), o, IID_IOptionSettings);
        SetCheck(IDC_SCC_GET_LATEST, v);
        CheckHost(o->get_SccCheckOutOnEdit(&v), o, IID_IOptionSettings);
        SetCheck(IDC_SCC_CHECKOUT_ON_EDIT, v);
        CheckHost(o->get_SccAddNewProjects(&v), o, IID_IOptionSettings);
        SetCheck(IDC_SCC_ADD_NEW, v);
        CComBSTR name;
        CheckHost(o->get_SccUserName(&name), o, IID_IOptionSettings);
        SetText(IDC_SCC_USER_NAME, FromBstr(name));
        m_loaded = true;
    }
    KR_CATCH_ALL
    return TRUE;
}

BOOL CSourceControl::OnCommand(unsigned id, int code)
{
    // An Advanced click is fully handled here and returns TRUE without reaching the base class,
    // even when nothing runs.
    if (code == BN_CLICKED && id == unsigned(IDC_SCC_ADVANCED)) {
        // This check also covers the case where the init failed partway and left either flag
        // false.
        if (m_available && m_advanced) {
            try {
                // The output value of RunFeature is not used.
                std::int32_t ignored = 0;
                CheckHost(m_provider->RunFeature(kSccFeatureAdvanced, &ignored), m_provider,
                          IID_ISourceControl);
            }
            KR_CATCH_ALL
        }
        return TRUE;
    }
    return COptionsPage::OnCommand(id, code);
}

void CSourceControl::WriteValues()
{
    // A missing or unavailable provider means the controls were never loaded, so writing them
    // would overwrite stored settings with blanks.
    if (!m_available)
        return;
    try {
        IOptionSettings *o = Sheet()->m_optionSettings;
        CheckHost(o->put_SccUseDialog(CheckValue(IDC_SCC_USE_DIALOG)), o, IID_IOptionSettings);
        CheckHost(o->put_SccGetLatest(CheckValue(IDC_SCC_GET_LATEST)), o, IID_IOptionSettings);
        CheckHost(o->put_SccCheckOutOnEdit(CheckValue(IDC_SCC_CHECKOUT_ON_EDIT)), o, IID_IOptionSettings);
        CheckHost(o->put_SccAddNewProjects(CheckValue(IDC_SCC_ADD_NEW)), o, IID_IOptionSettings);
        CheckHost(o->put_SccUserName(ToBstr(Text(IDC_SCC_USER_NAME))), o, IID_IOptionSettings);
    }
    KR_CATCH_ALL
}
