/*
 * Provides the wizard page that asks for a project name and a data folder, then creates both.
 * BuildFileLocations lays out the controls under numeric ids. OnInitDialog fills them with names
 * taken from the host's project defaults. On Finish the name is checked, a template project
 * matching the package kind is copied to the project path, and the data folder is made if needed.
 * Only when every step succeeds are the two paths written to the wizard.
 */
#include "MSIWizard.h"
#include "Pages.h"
#include "resource.h"

#include "krcommon/ComException.h"
#include "plinth/dialogs.h"
#include "plinth/dlgbuild.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

using namespace plinth::dlg;

void BuildFileLocations(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    label(v, kNoId,
          QStringLiteral("This wizard creates a project from a Windows Installer Package or Merge Module. Provide the "
                         "name for the resulting project and the data file location below. Click Next to begin the "
                         "conversion process."));
    heading(v, IDC_PROJECT_HEADING, QStringLiteral("Project Name"), kNoId, kNoId,
            QStringLiteral(":/quistral/art/project.png"), kNoId,
            QStringLiteral("Specify the name for the project that the wizard will create. The project will be placed "
                           "in the default folder for all Karrowin projects."));
    label(v, kNoId, QStringLiteral("&Project Name"));
    edit(v, IDC_PROJECT_NAME);
    heading(v, IDC_DATA_HEADING, QStringLiteral("Data File Location"), kNoId, kNoId,
            QStringLiteral(":/quistral/art/datafiles.png"), kNoId,
            QStringLiteral("If the Windows Installer Database has application files compressed into cab files, the "
                           "wizard extracts these files and places them in the location specified below."));
    QLabel *dataLabel = label(v, kNoId, QStringLiteral("&Data File Location"));
    auto *row = new QHBoxLayout;
    v->addLayout(row);
    // The edit sits in a row of its own, so the label is told where to lead.
    buddy(dataLabel, edit(row, IDC_DATA_FOLDER));
    // The button has no text; OnInitDialog gives it the browse icon.
    button(row, IDC_BROWSE_DATA, QString());
    v->addStretch(1);
}

namespace {

QString Ansi(const CComBSTR &text)
{
    // The BSTR's ansi() bytes are read by fromStdString as UTF-8.
    return QString::fromStdString(text.ansi());
}

QString Format(unsigned id, const QString &value)
{
    // Every "%s" in the loaded string is replaced, not only the first.
    QString text = QuistralModule().LoadString(id);
    return text.replace(QStringLiteral("%s"), value);
}

int Ask(QWidget *page, const QString &text, unsigned type)
{
    // The caller's button type is kept and the exclamation icon is always added; the result is the
    // button the user pressed.
    return plinth::MessageBox(page, text, type | plinth::MB_ICONEXCLAMATION);
}

// Blanks at both ends only.
QString TrimBlanks(const QString &text)
{
    // Tabs and other white space are kept: "  Setup 1  " gives "Setup 1".
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

// Copies through a temporary file in the target's folder, so a failed copy
// leaves any file already there as it was.
bool CopyReplacing(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    // With the fallback off, a folder where no temporary file can be made causes open to fail
    // instead of writing straight into the target.
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    // The whole source is read into memory; a read error found after readAll cancels the write, so
    // the target is never committed.
    if (target.write(source.readAll()) < 0 || source.error() != QFileDevice::NoError) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

} // namespace

CFileLocations::CFileLocations() : CWizardPage(IDD_FILE_LOCATIONS, 0, IDS_LOCATIONS_TITLE, IDS_LOCATIONS_SUBTITLE) {}

QString CFileLocations::GetHelpTopic() const
{
    return QStringLiteral("IWPOpenMSILocation.htm");
}

BOOL CFileLocations::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    if (auto *browse = qobject_cast<QPushButton *>(GetDlgItem(IDC_BROWSE_DATA)))
        browse->setIcon(QIcon(QString::fromUtf8(m_module->resources().icons.at(IDI_BROWSE))));
    // Whatever KR_CATCH_ALL catches leaves the fields as they were, and the page still reports
    // success.
    try {
        IProjectDefaults *defaults = Wizard()->ProjectDefaults();
        CComBSTR folder, name;
        CheckHost(defaults->GetProjectFolder(&folder), defaults, IID_IProjectDefaults);
        CheckHost(defaults->GetNewProjectName(CComBSTR(""), &name), defaults, IID_IProjectDefaults);
        SetText(IDC_PROJECT_NAME, Ansi(name));
        // For a project folder "C:/Projects" and a name "Setup1", the data folder becomes
        // "C:/Projects/Setup1/Files".
        SetText(IDC_DATA_FOLDER, JoinPath(JoinPath(Ansi(folder), Ansi(name)), QStringLiteral("Files")));
    }
    KR_CATCH_ALL
    return TRUE;
}

BOOL CFileLocations::OnSetActive()
{
    CWizardPage::OnSetActive();
    // The cached small font is reapplied to both headings each time the page is shown.
    SetControlFont(GetDlgItem(IDC_PROJECT_HEADING), SmallFont(this));
    SetControlFont(GetDlgItem(IDC_DATA_HEADING), SmallFont(this));
    // As the last page, it offers Back and Finish but no Next.
    GetParentSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return TRUE;
}

BOOL CFileLocations::OnCommand(unsigned id, int code)
{
    // The edit changes only when the folder dialog reports a choice; the current text is passed in
    // as the starting folder.
    if (id == unsigned(IDC_BROWSE_DATA) && code == BN_CLICKED) {
        QString folder = Text(IDC_DATA_FOLDER);
        if (KRBrowseForFolder(this, m_module->LoadString(IDS_BROWSE_DATA), folder))
            SetText(IDC_DATA_FOLDER, folder);
        return TRUE;
    }
    return CWizardPage::OnCommand(id, code);
}

BOOL CFileLocations::OnWizardFinish()
{
    // Stays false when the exception is caught, so the wizard does not close.
    bool done = false;
    try {
        done = Finish();
    }
    // A failing host call is reported and keeps the wizard here: going on
    // would convert into a project that was never made.
    KR_CATCH_ALL
    return done && CWizardPage::OnWizardFinish();
}

bool CFileLocations::Finish()
{
    CMSIWizard *wizard = Wizard();
    // The name is checked after trimming blanks, so "Setup1 " is accepted as "Setup1".
    const QString name = TrimBlanks(Text(IDC_PROJECT_NAME));
    if (!IsValidPathUnit(name)) {
        Ask(this, Format(IDS_INVALID_NAME, name), plinth::MB_OK);
        return false;
    }

    IProjectDefaults *defaults = wizard->ProjectDefaults();
    CComBSTR folder;
    CheckHost(defaults->GetProjectFolder(&folder), defaults, IID_IProjectDefaults);
    QString project = JoinPath(Ansi(folder), name);
    // ".ism" is appended unless already there in any case: "Setup1" becomes "Setup1.ism", while
    // "Setup1.ISM" is kept as it is.
    if (!name.endsWith(QStringLiteral(".ism"), Qt::CaseInsensitive))
        project += QStringLiteral(".ism");

    IAppSettings *app = wizard->appSettings;
    CComBSTR templates;
    CheckHost(app->GetTemplateFolder(&templates), app, IID_IAppSettings);
    // Only the last three characters of the package path are compared, ignoring case: "app.msi"
    // picks the package template and any other ending, such as "mod.msm", picks the merge module
    // template.
    const bool package = wizard->packagePath.right(3).compare(QStringLiteral("MSI"), Qt::CaseInsensitive) == 0;
    const QString source =
        JoinPath(Ansi(templates), package ? QStringLiteral("KrProjConvTpl.ism") : QStringLiteral("KrProjConvMMTpl.ism"));
    // An existing project file is replaced only after the user answers Yes.
    if (QFileInfo::exists(project) && Ask(this, Format(IDS_PROJECT_EXISTS, project), plinth::MB_YESNO) != IDYES)
        return false;
    if (!CopyReplacing(source, project)) {
        Ask(this, Format(IDS_CANNOT_CREATE_PROJECT, project), plinth::MB_OK);
        return false;
    }

    const QString data = Text(IDC_DATA_FOLDER);
    // A missing data folder is created through the host, after the user agrees, and then checked
    // again on disk.
    if (!QFileInfo(data).isDir()) {
        if (Ask(this, m_module->LoadString(IDS_CREATE_DATA_FOLDER), plinth::MB_YESNO) != IDYES)
            return false;
        IIdeServices *services = wizard->ideServices;
        VARIANT_BOOL created = VARIANT_FALSE;
        CheckHost(services->CreateFolder(CComBSTR(data.toStdString()), &created), services, IID_IIdeServices);
        if (created == VARIANT_FALSE) {
            Ask(this, Format(IDS_CANNOT_CREATE_FOLDER, data), plinth::MB_OK);
            return false;
        }
        if (!QFileInfo(data).isDir())
            return false;
    }
    // The wizard receives the paths only after every step has succeeded.
    wizard->projectPath = project;
    wizard->dataFolder = data;
    return true;
}
