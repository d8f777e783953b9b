// File Locations and Merge Modules: folder settings checked whenever the
// page is left.
#include "ComException.h"
#include "OptionsPage.h"
#include "PathText.h"
#include "ToolsOptions.h"
#include "resource.h"

#include "plinth/dialogs.h"
#include "plinth/dlgbuild.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace plinth::dlg;

namespace
{

// Returns the IDE's verdict on the path text. Callers test whether the folder exists separately
// with QFileInfo, and a failing call goes to CheckHost instead of returning false.
bool isValidPath(IIdeServices *services, const QString &path)
{
    VARIANT_BOOL valid = VARIANT_FALSE;
    CheckHost(services->IsValidPath(ToBstr(path), &valid), services, IID_IIdeServices);
    return valid != VARIANT_FALSE;
}

// True only when the IDE reports the folder created; callers turn false into the cannot-create
// message.
bool createFolder(IIdeServices *services, const QString &path)
{
    VARIANT_BOOL created = VARIANT_FALSE;
    CheckHost(services->CreateFolder(ToBstr(path), &created), services, IID_IIdeServices);
    return created != VARIANT_FALSE;
}

} // namespace

// CFileLocations reads these edits by id, and its OnCommand matches the button ids. The dialogs
// edit has no caption label, so it gets no mnemonic.
void BuildFileLocations(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    heading(v, kNoId, QStringLiteral("Project Location"), kNoId, kNoId, IconPath(IDI_HEADING), kNoId,
            QStringLiteral(
                "Specify the folder where new projects will be saved by default. You can override this "
                "location when saving a project, but it is a good idea to keep all of your project files "
                "in one location, when possible."));
    EditWithBrowse(v, label(v, kNoId, QStringLiteral("&Project Location:")), IDC_PROJECT_LOCATION,
                   IDC_BROWSE_PROJECT);
    heading(
        v, kNoId, QStringLiteral("Dialogs Location"), kNoId, kNoId, IconPath(IDI_HEADING), kNoId,
        QStringLiteral("Specify the folders where the New Dialog wizard will search for dialogs. Separate "
                       "multiple folders with a comma."));
    EditWithBrowse(v, nullptr, IDC_DIALOGS_LOCATION, IDC_BROWSE_DIALOGS);
    v->addStretch(1);
}

// CMergeModules reads these ids. Both location edits take comma-separated folder lists that
// CheckList validates when the page is left.
void BuildMergeModules(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    heading(
        v, kNoId, QStringLiteral("Merge Module Location"), kNoId, kNoId, IconPath(IDI_HEADING), kNoId,
        QStringLiteral("Specify the folders where Karrowin will search for merge modules. Separate multiple "
                       "folders with a comma. The first folder listed is where the Release wizard will copy "
                       "newly built modules, if specified."));
    EditWithBrowse(v, label(v, kNoId, QStringLiteral("&Merge Module Locations (Current User):")),
                   IDC_MSM_LOCATIONS, IDC_BROWSE_MSM);
    EditWithBrowse(v, label(v, kNoId, QStringLiteral("M&erge Module Locations (All Users):")),
                   IDC_MSM_ALL_USERS, IDC_BROWSE_MSM_ALL_USERS);
    heading(v, kNoId, QStringLiteral("Merge Module File Search Behavior"), kNoId, kNoId,
            IconPath(IDI_HEADING), kNoId,
            QStringLiteral(
                "When a file is searched for in a merge module, these options will be used to determine "
                "whether or not a match  is made."));
    checkBox(v, IDC_MSM_SAME_VERSION, QStringLiteral("Matching files must have the same &version"));
    checkBox(v, IDC_MSM_SAME_DESTINATION, QStringLiteral("Matching files must have the same &destination"));
    v->addStretch(1);
}

CFileLocations::CFileLocations() : COptionsPage(IDD_FILE_LOCATIONS) {}

BOOL CFileLocations::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    // Icons are set before the try block, so the buttons get them even when reading the settings
    // fails.
    SetButtonIcon(IDC_BROWSE_PROJECT, IDI_BROWSE);
    SetButtonIcon(IDC_BROWSE_DIALOGS, IDI_BROWSE);
    try {
        IOptionSettings *o = Sheet()->m_optionSettings;
        CComBSTR text;
        CheckHost(o->get_ProjectLocation(&text), o, IID_IOptionSettings);
        SetText(IDC_PROJECT_LOCATION, FromBstr(text));
        CheckHost(o->get_DialogsLocation(&text), o, IID_IOptionSettings);
        SetText(IDC_DIALOGS_LOCATION, FromBstr(text));
        m_loaded = true;
    }
    KR_CATCH_ALL
    return TRUE;
}

BOOL CFileLocations::OnKillActive()
{
    if (!COptionsPage::OnKillActive())
        return FALSE;
    // Nothing read, nothing to check: OK writes nothing either.
    if (!m_loaded)
        return TRUE;
    // Cleared before checking, so a refused or throwing check leaves WriteValues with nothing to
    // do on OK.
    m_checked = false;
    try {
        // Returning FALSE keeps the user on the page to correct the entry shown in the message.
        if (!CheckLocations())
            return FALSE;
        m_checked = true;
    }
    KR_CATCH_ALL
    return TRUE;
}

// The checks run in order and stop at the first refusal, each with its own message: empty project
// folder, a path the IDE rejects, a folder that cannot be created, then each dialogs folder.
bool CFileLocations::CheckLocations()
{
    CToolsOptions *sheet = Sheet();
    IIdeServices *services = sheet->m_ideServices;
    const QString project = NormaliseFolder(Text(IDC_PROJECT_LOCATION));
    if (project.isEmpty()) {
        Message(IDS_NO_PROJECT_LOCATION);
        return false;
    }
    if (!isValidPath(services, project)) {
        Message(IDS_INVALID_PATH, project);
        return false;
    }
    // A missing folder is offered for creation. Answering No puts the stored location back in the
    // edit and lets the check go on, so the page can still be left.
    if (!QFileInfo(project).isDir()) {
        if (Message(IDS_CREATE_PATH, project, plinth::MB_YESNO) == IDYES) {
            if (!createFolder(services, project)) {
                Message(IDS_CANNOT_CREATE, project);
                return false;
            }
        } else {
            IOptionSettings *o = sheet->m_optionSettings;
            CComBSTR stored;
            CheckHost(o->get_ProjectLocation(&stored), o, IID_IOptionSettings);
            SetText(IDC_PROJECT_LOCATION, FromBstr(stored));
        }
    }
    // Dialog folders are only tested for validity and are never created; an empty list passes.
    const QString dialogs = Text(IDC_DIALOGS_LOCATION);
    if (dialogs.isEmpty())
        return true;
    // Each comma-separated piece is normalised and tested on its own, and the first rejected one
    // is named in the message.
    for (const QString &piece : SplitCommaList(dialogs)) {
        const QString folder = NormaliseFolder(piece);
        if (!isValidPath(services, folder)) {
            Message(IDS_INVALID_PATH, folder);
            return false;
        }
    }
    return true;
}

void CFileLocations::WriteValues()
{
    // m_checked is set only by a passing OnKillActive, so a page never left, or left with a
    // refused entry, writes nothing.
    if (!m_checked)
        return;
    try {
        CToolsOptions *sheet = Sheet();
        IOptionSettings *o = sheet->m_optionSettings;
        // Normalised the same way CheckLocations tested it; the one BSTR goes both to the stored
        // setting and to the IDE.
        const CComBSTR project = ToBstr(NormaliseFolder(Text(IDC_PROJECT_LOCATION)));
        CheckHost(o->put_ProjectLocation(project), o, IID_IOptionSettings);
        CheckHost(sheet->m_ideServices->ApplyProjectFolder(project), sheet->m_ideServices, IID_IIdeServices);
        // The dialogs list is stored as typed, without normalisation.
        CheckHost(o->put_DialogsLocation(ToBstr(Text(IDC_DIALOGS_LOCATION))), o, IID_IOptionSettings);
    }
    KR_CATCH_ALL
}

BOOL CFileLocations::OnCommand(unsigned id, int code)
{
    if (code == BN_CLICKED && id == unsigned(IDC_BROWSE_PROJECT)) {
        // This browser starts from the current text and replaces it. The dialogs browser below
        // starts empty and appends its choice through AppendFolder.
        QString folder = Text(IDC_PROJECT_LOCATION);
        if (KRBrowseForFolder(this, m_module->LoadString(IDS_BROWSE_PROJECT), folder))
            SetText(IDC_PROJECT_LOCATION, folder);
        return TRUE;
    }
    if (code == BN_CLICKED && id == unsigned(IDC_BROWSE_DIALOGS)) {
        QString folder;
        if (KRBrowseForFolder(this, m_module->LoadString(IDS_BROWSE_DIALOGS), folder))
            SetText(IDC_DIALOGS_LOCATION, AppendFolder(Text(IDC_DIALOGS_LOCATION), folder));
        return TRUE;
    }
    return COptionsPage::OnCommand(id, code);
}

CMergeModules::CMergeModules() : COptionsPage(IDD_MERGE_MODULES) {}

BOOL CMergeModules::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    CToolsOptions *sheet = Sheet();
    // Without option settings, the page stays unloaded: no icons and m_loaded false, so OK writes
    // nothing.
    if (!sheet->m_optionSettings)
        return TRUE;
    SetButtonIcon(IDC_BROWSE_MSM, IDI_BROWSE);
    SetButtonIcon(IDC_BROWSE_MSM_ALL_USERS, IDI_BROWSE);
    try {
        IOptionSettings *o = sheet->m_optionSettings;
        IAppSettings *app = sheet->m_appSettings;
        CComBSTR text;
        CheckHost(o->get_MsmLocations(&text), o, IID_IOptionSettings);
        SetText(IDC_MSM_LOCATIONS, FromBstr(text));
        // The all-users list comes from IAppSettings and every other value from IOptionSettings.
        CheckHost(app->get_MsmLocationsAllUsers(&text), app, IID_IAppSettings);
        SetText(IDC_MSM_ALL_USERS, FromBstr(text));
        VARIANT_BOOL v = VARIANT_FALSE;
        CheckHost(o->get_MsmSameVersion(&v), o, IID_IOptionSettings);
        SetCheck(IDC_MSM_SAME_VERSION, v);
        CheckHost(o->get_MsmSameDestination(&v), o, IID_IOptionSettings);
        SetCheck(IDC_MSM_SAME_DESTINATION, v);
        m_loaded = true;
    }
    KR_CATCH_ALL
    return TRUE;
}

BOOL CMergeModules::OnKillActive()
{
    if (!COptionsPage::OnKillActive())
        return FALSE;
    if (!m_loaded)
        return TRUE;
    // Both lists must pass before either cleaned result replaces the members. A refusal returns
    // FALSE and leaves m_checked false.
    m_checked = false;
    try {
        QString msm, allUsers;
        if (!CheckList(Text(IDC_MSM_LOCATIONS), false, &msm) ||
            !CheckList(Text(IDC_MSM_ALL_USERS), true, &allUsers))
            return FALSE;
        m_msmLocations = msm;
        m_allUsersLocations = allUsers;
        m_checked = true;
    }
    KR_CATCH_ALL
    return TRUE;
}

// Collects the accepted folders in order. A %-prefixed folder is taken unchecked. A missing folder
// the user declines to create is dropped without refusing the list. For example, pieces a, %X% and
// missing, with No answered, give a and %X% (each normalised) joined with ','.
bool CMergeModules::CheckList(const QString &text, bool mayBeEmpty, QString *result)
{
    QStringList accepted;
    if (!text.isEmpty()) {
        IIdeServices *services = Sheet()->m_ideServices;
        for (const QString &piece : SplitCommaList(text)) {
            const QString folder = NormaliseFolder(piece);
            // A folder named through an environment variable is the IDE's to resolve.
            if (folder.startsWith(QLatin1Char('%'))) {
                accepted << folder;
                continue;
            }
            if (!isValidPath(services, folder)) {
                Message(IDS_INVALID_PATH, folder);
                return false;
            }
            if (QFileInfo(folder).isDir()) {
                accepted << folder;
            } else if (Message(IDS_CREATE_PATH, folder, plinth::MB_YESNO) == IDYES) {
                if (!createFolder(services, folder)) {
                    Message(IDS_CANNOT_CREATE, folder);
                    return false;
                }
                accepted << folder;
            }
        }
    }
    // The current user's list needs one folder left, not just some text.
    if (accepted.isEmpty() && !mayBeEmpty) {
        Message(IDS_NO_MSM_LOCATION);
        return false;
    }
    *result = accepted.join(QLatin1Char(','));
    return true;
}

void CMergeModules::WriteValues()
{
    CToolsOptions *sheet = Sheet();
    // The location lists come from the members saved by OnKillActive, while the check boxes are
    // read live here.
    if (!(m_checked && sheet->m_optionSettings))
        return;
    try {
        IOptionSettings *o = sheet->m_optionSettings;
        IAppSettings *app = sheet->m_appSettings;
        CheckHost(o->put_MsmLocations(ToBstr(m_msmLocations)), o, IID_IOptionSettings);
        CheckHost(app->put_MsmLocationsAllUsers(ToBstr(m_allUsersLocations)), app, IID_IAppSettings);
        CheckHost(o->put_MsmSameVersion(CheckValue(IDC_MSM_SAME_VERSION)), o, IID_IOptionSettings);
        CheckHost(o->put_MsmSameDestination(CheckValue(IDC_MSM_SAME_DESTINATION)), o, IID_IOptionSettings);
    }
    KR_CATCH_ALL
}

BOOL CMergeModules::OnCommand(unsigned id, int code)
{
    // Maps each browse button to its edit. Any other id gives 0 and falls through to the base
    // page, and both buttons share the IDS_BROWSE_MSM caption.
    const int target = id == unsigned(IDC_BROWSE_MSM)             ? IDC_MSM_LOCATIONS
                       : id == unsigned(IDC_BROWSE_MSM_ALL_USERS) ? IDC_MSM_ALL_USERS
                                                                  : 0;
    if (code == BN_CLICKED && target) {
        QString folder;
        if (KRBrowseForFolder(this, m_module->LoadString(IDS_BROWSE_MSM), folder))
            SetText(target, AppendFolder(Text(target), folder));
        return TRUE;
    }
    return COptionsPage::OnCommand(id, code);
}
