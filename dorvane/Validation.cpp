// Validation: the suites run after each build and the modules the user added.
#include "ComException.h"
#include "OptionsPage.h"
#include "PathText.h"
#include "ToolsOptions.h"
#include "resource.h"

#include "plinth/dialogs.h"
#include "plinth/dlgbuild.h"

#include <QComboBox>
#include <QFileInfo>
#include <QVBoxLayout>

using namespace plinth::dlg;

namespace
{

// Exact, case-sensitive lookup; QComboBox::findText gives -1 when no entry matches. Callers use
// that -1 to decide whether to add an entry, and its index to select one.
int findExact(QComboBox *list, const QString &text)
{
    return list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Stored paths are compared case-insensitively, so "C:\V\DARICE.CUB" matches "c:\v\darice.cub".
// Separators and relative forms are not normalised.
bool sameFile(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Fetches the collection as IUnknown and then queries it for IValidationModules. A null object is
// reported through CheckHost with E_NOINTERFACE before any query is attempted.
CComPtr<IValidationModules> validationModules(IOptionSettings *o)
{
    CComPtr<IUnknown> object;
    CheckHost(o->get_ValidationModules(&object), o, IID_IOptionSettings);
    CComPtr<IValidationModules> modules;
    if (!object)
        CheckHost(E_NOINTERFACE, nullptr, IID_IValidationModules);
    CheckHost(object.QueryInterface(IID_IValidationModules, &modules), object, IID_IUnknown);
    return modules;
}

} // namespace

// Adds the heading, three check boxes and two drop-down lists, in that order. Their ids are the
// ones CValidation reads and writes. The final stretch keeps the controls packed at the top of the
// page.
void BuildValidation(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    heading(v, kNoId, QStringLiteral("Build Settings"), kNoId, kNoId, IconPath(IDI_BUILD), kNoId,
            QStringLiteral(
                "You can validate the built package using a cub file and you can perform the Patching and "
                "Upgrading validation at the end of each successful build. "));
    // "&&" shows a literal ampersand in the label instead of marking an access key.
    checkBox(v, IDC_PATCH_VALIDATION, QStringLiteral("&Perform Patching && Upgrading validation"));
    checkBox(v, IDC_PACKAGE_VALIDATION, QStringLiteral("&Perform &validation using:"));
    dropDownList(v, IDC_PACKAGE_CUB, true);
    checkBox(v, IDC_MSM_VALIDATION, QStringLiteral("&Perform &Merge Module validation using:"));
    dropDownList(v, IDC_MSM_CUB, true);
    v->addStretch(1);
}

CValidation::CValidation() : COptionsPage(IDD_VALIDATION) {}

// Loads the stored flags and choices. It derives the three standard suite paths from the
// validation folder and fills both lists. It drops modules whose file no longer exists, then
// selects the stored choices. m_loaded becomes true only when every step succeeded.
BOOL CValidation::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    CWaitCursor wait;
    try {
        CToolsOptions *sheet = Sheet();
        IOptionSettings *o = sheet->m_optionSettings;
        IAppSettings *app = sheet->m_appSettings;
        VARIANT_BOOL v = VARIANT_FALSE;
        CheckHost(o->get_PatchUpgradeValidation(&v), o, IID_IOptionSettings);
        SetCheck(IDC_PATCH_VALIDATION, v);
        CComBSTR text;
        CheckHost(app->GetValidationFolder(&text), app, IID_IAppSettings);
        const QString folder = FromBstr(text);
        // These three paths are what sameFile compares stored choices against here, and what
        // PathOf turns the standard entries back into.
        m_darice = JoinPath(folder, QStringLiteral("darice.cub"));
        m_logo = JoinPath(folder, QStringLiteral("logo.cub"));
        m_mergemod = JoinPath(folder, QStringLiteral("mergemod.cub"));

        const QString full = m_module->LoadString(IDS_SUITE_FULL),
                      logo = m_module->LoadString(IDS_SUITE_LOGO),
                      msmSuite = m_module->LoadString(IDS_SUITE_MSM),
                      browse = m_module->LoadString(IDS_BROWSE_CUB);
        QComboBox *package = Combo(IDC_PACKAGE_CUB), *msm = Combo(IDC_MSM_CUB);

        CheckHost(o->get_PackageValidationCub(&text), o, IID_IOptionSettings);
        QString packageChoice = full;
        // An empty stored path means this validation is off: the check box stays clear and the
        // list is disabled. OnCommand later flips the enabled state from exactly this starting
        // point.
        if (const QString stored = FromBstr(text); !stored.isEmpty()) {
            SetCheck(IDC_PACKAGE_VALIDATION, VARIANT_TRUE);
            // A stored darice.cub shows as the full suite and logo.cub as the logo suite. Any
            // other path is added as its own entry, so it comes before the browse and standard
            // entries.
            if (sameFile(stored, m_darice))
                packageChoice = full;
            else if (sameFile(stored, m_logo))
                packageChoice = logo;
            else
                addString(package, packageChoice = stored);
        } else {
            package->setEnabled(false);
        }

        CheckHost(o->get_MsmValidationCub(&text), o, IID_IOptionSettings);
        QString msmChoice = msmSuite;
        if (const QString stored = FromBstr(text); !stored.isEmpty()) {
            SetCheck(IDC_MSM_VALIDATION, VARIANT_TRUE);
            // Only a path other than mergemod.cub gets its own entry; mergemod.cub is shown by the
            // standard merge-module entry.
            if (!sameFile(stored, m_mergemod))
                addString(msm, msmChoice = stored);
        } else {
            msm->setEnabled(false);
        }

        // Order in each list: the stored custom path (if any), the browse entry, the standard
        // suites, then the module files appended below.
        addString(package, browse);
        addString(msm, browse);
        addString(package, full);
        addString(package, logo);
        addString(msm, msmSuite);

        // Modules whose file is gone leave the collection.
        CComPtr<IValidationModules> modules = validationModules(o);
        // Each module whose path is not an existing file is collected, not removed on the spot.
        // This keeps Item(i) indexing over an unchanged collection during the loop.
        std::int32_t count = 0;
        CheckHost(modules->Count(&count), modules, IID_IValidationModules);
        QStringList missing;
        for (std::int32_t i = 0; i < count; ++i) {
            CComPtr<IValidationModule> module;
            CheckHost(modules->Item(i, &module), modules, IID_IValidationModules);
            CComBSTR path;
            CheckHost(module->get_ModulePath(&path), module, IID_IValidationModule);
            const QString file = FromBstr(path);
            if (!QFileInfo(file).isFile()) {
                missing << file;
                continue;
            }
            // Every module file that still exists is offered in both lists. It is skipped where it
            // is already listed, for example as the stored choice.
            for (QComboBox *list : {package, msm})
                if (findExact(list, file) < 0)
                    addString(list, file);
        }
        // Removal goes by path, after the loop has finished reading by index.
        for (const QString &file : missing)
            CheckHost(modules->Remove(ToBstr(file)), modules, IID_IValidationModules);

        package->setCurrentIndex(findExact(package, packageChoice));
        // Both choices were added above (stored path or standard entry), so findExact finds them
        // and a real index is selected.
        msm->setCurrentIndex(findExact(msm, msmChoice));
        // Only reached when nothing above threw; after any exception the flag keeps its prior
        // value.
        m_loaded = true;
    }
    KR_CATCH_ALL
    return TRUE;
}

// Handles two cases and returns TRUE for each. A click on either validation check box flips its
// list's enabled state. Choosing the browse entry in either list opens the file dialog. Every
// other command, or a handled one that threw, goes on to COptionsPage::OnCommand.
BOOL CValidation::OnCommand(unsigned id, int code)
{
    try {
        if (code == BN_CLICKED &&
            (id == unsigned(IDC_PACKAGE_VALIDATION) || id == unsigned(IDC_MSM_VALIDATION))) {
            QComboBox *list = Combo(id == unsigned(IDC_PACKAGE_VALIDATION) ? IDC_PACKAGE_CUB : IDC_MSM_CUB);
            list->setEnabled(!list->isEnabled());
            return TRUE;
        }
        if (code == CBN_SELCHANGE && (id == unsigned(IDC_PACKAGE_CUB) || id == unsigned(IDC_MSM_CUB))) {
            // The browse entry is recognised by its displayed text, compared with the freshly
            // loaded IDS_BROWSE_CUB string.
            if (Combo(int(id))->currentText() == m_module->LoadString(IDS_BROWSE_CUB))
                Browse(int(id));
            return TRUE;
        }
    }
    KR_CATCH_ALL
    return COptionsPage::OnCommand(id, code);
}

// A chosen file is selected if already listed, otherwise appended and then selected. On cancel the
// list falls back to its standard suite, so the browse entry does not stay selected. Package uses
// the full suite; any other id uses the merge-module suite.
void CValidation::Browse(int listId)
{
    plinth::OpenFileRequest request;
    request.title = m_module->LoadString(IDS_SELECT_CUB);
    // The filter uses the pipe form "description|pattern||", with only *.cub files offered.
    request.filter = m_module->LoadString(IDS_CUB_FILTER) + QStringLiteral("|*.cub||");
    request.defaultExtension = QStringLiteral("cub");
    request.mustExist = true;
    request.hideReadOnly = true;
    QComboBox *list = Combo(listId);
    if (const auto chosen = plinth::OpenFile(this, request)) {
        int at = findExact(list, *chosen);
        if (at < 0)
            at = addString(list, *chosen);
        list->setCurrentIndex(at);
        return;
    }
    const unsigned standard = listId == IDC_PACKAGE_CUB ? IDS_SUITE_FULL : IDS_SUITE_MSM;
    list->setCurrentIndex(findExact(list, m_module->LoadString(standard)));
}

// Maps a displayed standard entry to its suite path: the IDS_SUITE_LOGO text gives m_logo. Any
// other text is returned unchanged and taken as the path itself.
QString CValidation::PathOf(const QString &entry) const
{
    if (entry == m_module->LoadString(IDS_SUITE_FULL))
        return m_darice;
    if (entry == m_module->LoadString(IDS_SUITE_LOGO))
        return m_logo;
    if (entry == m_module->LoadString(IDS_SUITE_MSM))
        return m_mergemod;
    return entry;
}

// Writes the patching flag first, then each list in turn. For an unchecked box an empty path is
// stored, which OnInitDialog reads back as off. A checked box stores the resolved path. A path
// that is not a standard suite is also registered as a new module with flags 0.
void CValidation::WriteValues()
{
    try {
        IOptionSettings *o = Sheet()->m_optionSettings;
        CheckHost(o->put_PatchUpgradeValidation(CheckValue(IDC_PATCH_VALIDATION)), o, IID_IOptionSettings);
        CComPtr<IValidationModules> modules = validationModules(o);
        const QString browse = m_module->LoadString(IDS_BROWSE_CUB);
        struct Choice {
            int box, list;
            unsigned standard;
            // A pointer to the setter member lets one loop call put_PackageValidationCub or
            // put_MsmValidationCub per row.
            HRESULT (IOptionSettings::*put)(BSTR);
        } choices[] = {
            {IDC_PACKAGE_VALIDATION, IDC_PACKAGE_CUB, IDS_SUITE_FULL,
             &IOptionSettings::put_PackageValidationCub},
            {IDC_MSM_VALIDATION, IDC_MSM_CUB, IDS_SUITE_MSM, &IOptionSettings::put_MsmValidationCub},
        };
        for (const Choice &c : choices) {
            QString path;
            if (CheckValue(c.box)) {
                QString entry = Combo(c.list)->currentText();
                // The browse entry is no file: the list's standard suite stands.
                if (entry.isEmpty() || entry == browse)
                    entry = m_module->LoadString(c.standard);
                path = PathOf(entry);
                // PathOf returns the entry unchanged only for a user-chosen file, so equality here
                // marks a file that is not a standard suite.
                if (path == entry) {
                    CComPtr<IValidationModule> module;
                    CheckHost(CoCreateInstance(CLSID_ValidationModule, nullptr, CLSCTX_ALL,
                                               IID_IValidationModule, reinterpret_cast<void **>(&module)),
                              nullptr, IID_IValidationModule);
                    CheckHost(module->SetModuleFlags(0), module, IID_IValidationModule);
                    CheckHost(module->put_ModulePath(ToBstr(path)), module, IID_IValidationModule);
                    CheckHost(modules->Add(module), modules, IID_IValidationModules);
                }
            }
            CheckHost((o->*c.put)(ToBstr(path)), o, IID_IOptionSettings);
        }
    }
    KR_CATCH_ALL
}
