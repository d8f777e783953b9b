/*
 * Lays out and runs the three pages of the MST wizard: a welcome page, a page for the base
 * package, and a page listing extra transforms. The Build functions place each page's widgets
 * under control ids, and the page classes then find those widgets by id. The pages read the
 * wizard's mstPath, packagePath and transforms when they initialise. They write packagePath and
 * transforms back as the user edits and finishes, and ShowMSTWizard hands those values back to its
 * caller.
 */
#include "ListEditor.h"
#include "MSIWizard.h"
#include "Pages.h"
#include "resource.h"

#include "plinth/dialogs.h"
#include "plinth/dlgbuild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

using namespace plinth::dlg;

void BuildIntroMST(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    // This label gets the large font from CIntroMST.
    label(v, IDC_TITLE, QStringLiteral("Welcome to the MST Wizard"));
    label(v, kNoId, QStringLiteral("This wizard allows you to edit MSI files and save all your changes in a MST file."));
    label(v, IDC_MST_MORE, QStringLiteral("You can also apply additional transforms to your base MSI before editing."));
    v->addStretch(1);
}

void BuildMSTFile(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    label(v, kNoId, QStringLiteral("Provide the name of the MSI file to which the transform will be applied."));
    QLabel *mstLabel = label(v, kNoId, QStringLiteral("&MST File Name"));
    // Left empty here; CMSTFile::OnInitDialog fills it with the transform's path.
    label(v, IDC_MST_FILE, QString());
    QLabel *baseLabel = label(v, kNoId, QStringLiteral("&Base MSI File Name"));
    auto *row = new QHBoxLayout;
    v->addLayout(row);
    // The transform's name is display only: both labels lead to the base package.
    QLineEdit *base = edit(row, IDC_BASE_MSI);
    buddy(mstLabel, base);
    buddy(baseLabel, base);
    button(row, IDC_BROWSE_BASE, QStringLiteral("..."));
    v->addStretch(1);
}

// The list sits in a vertical box layout, so the list editor attached later can insert its button
// strip just above it.
void BuildApplyTransforms(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *list = new QListWidget(page);
    setId(list, IDC_TRANSFORM_LIST);
    v->addWidget(list, 1);
}

// ---- Welcome (MST) ----------------------------------------------------------

CIntroMST::CIntroMST() : CWizardPage(IDD_INTRO_MST)
{
    // The welcome page is shown without the wizard header.
    m_dwFlags |= PSP_HIDEHEADER;
}

QString CIntroMST::GetHelpTopic() const
{
    return QStringLiteral("IWizMSTWelcome.htm");
}

void CIntroMST::InitializeFirstPage()
{
    CWizardPage::InitializeFirstPage();
    SetControlFont(GetDlgItem(IDC_TITLE), LargeFont(this));
}

BOOL CIntroMST::OnSetActive()
{
    CWizardPage::OnSetActive();
    // The title font is set again on each activation, and only Next is offered.
    SetControlFont(GetDlgItem(IDC_TITLE), LargeFont(this));
    GetParentSheet()->SetWizardButtons(PSWIZB_NEXT);
    return TRUE;
}

// ---- Transform Information --------------------------------------------------

CMSTFile::CMSTFile() : CWizardPage(IDD_MST_FILE, 0, IDS_MST_INFO_TITLE, IDS_MST_INFO_SUBTITLE) {}

QString CMSTFile::GetHelpTopic() const
{
    return QStringLiteral("IWizMSTInfo.htm");
}

BOOL CMSTFile::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    if (auto *mst = qobject_cast<QLabel *>(GetDlgItem(IDC_MST_FILE)))
        mst->setText(Wizard()->mstPath);
    SetText(IDC_BASE_MSI, Wizard()->packagePath);
    return TRUE;
}

void CMSTFile::UpdateButtons()
{
    // Next is offered only while the base path is well formed.
    if (IsWellFormedPath(Text(IDC_BASE_MSI)))
        GetParentSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    else
        GetParentSheet()->SetWizardButtons(PSWIZB_BACK);
}

BOOL CMSTFile::OnSetActive()
{
    CWizardPage::OnSetActive();
    UpdateButtons();
    return TRUE;
}

BOOL CMSTFile::OnCommand(unsigned id, int code)
{
    if (id == unsigned(IDC_BASE_MSI) && code == EN_CHANGE) {
        // Each change goes straight to the wizard, so the path survives Back and Next without a
        // separate save.
        Wizard()->packagePath = Text(IDC_BASE_MSI);
        UpdateButtons();
        return TRUE;
    }
    if (id == unsigned(IDC_BROWSE_BASE) && code == BN_CLICKED) {
        plinth::OpenFileRequest request;
        request.filter = m_module->LoadString(IDS_MSI_FILTER);
        request.initialPath = Text(IDC_BASE_MSI);
        request.defaultExtension = QStringLiteral("msi");
        // Unlike the transform list, the base package must already exist.
        request.mustExist = true;
        request.hideReadOnly = true;
        if (const auto chosen = plinth::OpenFile(this, request))
            SetText(IDC_BASE_MSI, *chosen);
        return TRUE;
    }
    return CWizardPage::OnCommand(id, code);
}

// ---- Additional Transforms --------------------------------------------------

CApplyTransforms::CApplyTransforms()
    : CWizardPage(IDD_APPLY_TRANSFORMS, 0, IDS_MST_ADDL_TITLE, IDS_MST_ADDL_SUBTITLE)
{
}

CApplyTransforms::~CApplyTransforms() = default;

QString CApplyTransforms::GetHelpTopic() const
{
    return QStringLiteral("IWizMSTAddl.htm");
}

BOOL CApplyTransforms::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    auto *list = qobject_cast<QListWidget *>(GetDlgItem(IDC_TRANSFORM_LIST));
    // Every piece, the one after the last "|" too, even when empty.
    for (const QString &piece : Wizard()->transforms.split(QLatin1Char('|')))
        list->addItem(piece);
    // The lines are in place before Attach, so a trailing empty piece becomes the spare: "a.mst|"
    // gives ["a.mst", ""] with no extra line, while "a.mst|b.mst" gets a spare added.
    m_editor = std::make_unique<CTransformListBox>();
    // CTransformListBox's Attach adds LBE_BROWSE. 0xF3E sets all four buttons, both tooltip bits
    // and LBE_SHORTCUTS, and leaves LBE_NOSPARE clear, so the list keeps a spare line.
    m_editor->Attach(this, IDC_TRANSFORM_LIST, 0xF3E);
    m_editor->SetFilter(m_module->LoadString(IDS_MST_FILTER));
    m_editor->SetWindowText(m_module->LoadString(IDS_MST_TRANSFORMS_CAPTION));
    return TRUE;
}

BOOL CApplyTransforms::OnSetActive()
{
    CWizardPage::OnSetActive();
    // The last page offers Back and Finish.
    GetParentSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return TRUE;
}

BOOL CApplyTransforms::OnWizardFinish()
{
    // A line still being edited counts as entered.
    if (m_editor)
        m_editor->CommitEdit();
    auto *list = qobject_cast<QListWidget *>(GetDlgItem(IDC_TRANSFORM_LIST));
    // Blank lines and the spare are dropped and the rest joined with "|": ["a.mst", "", "b.mst",
    // ""] becomes "a.mst|b.mst".
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->text().isEmpty())
            lines << list->item(i)->text();
    Wizard()->transforms = lines.join(QLatin1Char('|'));
    return CWizardPage::OnWizardFinish();
}
