/*
 * Lays out the wizard's welcome page and holds what every wizard page shares: a cancel
 * confirmation, edit text read and written by control id, and path joining. The welcome page has
 * no header and shows the large title font. On Next it either ends the wizard for direct editing
 * or moves on toward conversion, noting the choice in the wizard.
 */
#include "MSIWizard.h"
#include "Pages.h"
#include "resource.h"

#include "plinth/dialogs.h"
#include "plinth/dlgbuild.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace plinth::dlg;

void BuildIntro(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    label(v, IDC_TITLE, QStringLiteral("Welcome to the Open MSI/MSM Wizard"));
    label(v, kNoId,
          QStringLiteral("The Open MSI/MSM wizard enables you to open existing Windows Installer Files (*.msi) and "
                         "Windows Installer Merge Modules (*.msm). "));
    radio(v, IDC_DIRECT_MODE, QStringLiteral("&Edit MSI/MSM in Direct Mode"));
    label(v, kNoId,
          QStringLiteral("This mode allows you to edit your MSI or MSM file directly in the Karrowin IDE. All changes "
                         "are saved to the original file. Actions that add files to a project are not allowed in this "
                         "mode."));
    // Conversion is preselected, so pressing Next without a change goes on toward creating a
    // project.
    radio(v, IDC_CONVERT, QStringLiteral("&Convert MSI/MSM to an Karrowin Project"))->setChecked(true);
    label(v, kNoId,
          QStringLiteral("This will convert your MSI or MSM file to a Karrowin project. This option gives you the most "
                         "flexibility when editing your project, and all changes will be saved to a new Karrowin "
                         "project file. The original MSI or MSM will be left untouched."));
    v->addStretch(1);
}

// ---- What every page shares -------------------------------------------------

BOOL CWizardPage::OnQueryCancel()
{
    // Cancel closes the wizard only when the user answers Yes.
    return plinth::MessageBox(this, m_module->LoadString(IDS_CONFIRM_CANCEL),
                              plinth::MB_YESNO | plinth::MB_ICONEXCLAMATION) == IDYES;
}

CMSIWizard *CWizardPage::Wizard() const
{
    // The cast is unchecked, so these pages must belong to a CMSIWizard sheet.
    return static_cast<CMSIWizard *>(GetParentSheet());
}

QString CWizardPage::Text(int id) const
{
    const QLineEdit *edit = GetEditControl(unsigned(id));
    // A missing or non-edit control reads as an empty string, and SetText on one does nothing.
    return edit ? edit->text() : QString();
}

void CWizardPage::SetText(int id, const QString &text)
{
    if (QLineEdit *edit = GetEditControl(unsigned(id)))
        edit->setText(text);
}

QString JoinPath(const QString &folder, const QString &part)
{
    // Exactly one separator is added, and only when neither side has one: ("C:/a", "b") gives
    // "C:/a/b", ("C:/a/", "b") gives "C:/a/b", and an empty folder gives the part unchanged.
    auto separator = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    if (folder.isEmpty())
        return part;
    if (part.isEmpty() || separator(folder.back()) || separator(part.front()))
        return folder + part;
    return folder + QLatin1Char('/') + part;
}

// ---- Welcome ----------------------------------------------------------------

CIntro::CIntro() : CWizardPage(IDD_INTRO)
{
    // This page shows the watermark in place of the header.
    m_dwFlags |= PSP_HIDEHEADER;
}

QString CIntro::GetHelpTopic() const
{
    return QStringLiteral("IWPOpenMSIWelcome.htm");
}

void CIntro::InitializeFirstPage()
{
    CWizardPage::InitializeFirstPage();
    // The title font is set when the page is built and again on every activation.
    SetControlFont(GetDlgItem(IDC_TITLE), LargeFont(this));
}

BOOL CIntro::OnSetActive()
{
    CWizardPage::OnSetActive();
    SetControlFont(GetDlgItem(IDC_TITLE), LargeFont(this));
    // As the first page, it offers Next but no Back.
    GetParentSheet()->SetWizardButtons(PSWIZB_NEXT);
    return TRUE;
}

long CIntro::OnWizardNext()
{
    CWizardPage::OnWizardNext();
    auto *direct = qobject_cast<QRadioButton *>(GetDlgItem(IDC_DIRECT_MODE));
    if (direct && direct->isChecked()) {
        // Editing in place needs no project: the wizard ends here.
        Wizard()->directMode = 1;
        GetParentSheet()->EndDialog(ID_WIZFINISH);
        // -1 keeps the Next handler from stepping to another page after the dialog has been ended.
        return -1;
    }
    // The choice is recorded on each Next, so going back and choosing conversion resets it.
    Wizard()->directMode = 0;
    return 0;
}
