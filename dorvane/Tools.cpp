// Resource and .NET: the outside tools the IDE runs.
#include "ComException.h"
#include "OptionsPage.h"
#include "ToolsOptions.h"
#include "resource.h"

#include "plinth/dlgbuild.h"

#include <QComboBox>
#include <QVBoxLayout>

using namespace plinth::dlg;

namespace
{

// A browse button's edit, the name of what it looks for and the filter.
struct Browse {
    // button is matched against the command id in OnCommand; edit is the field that receives the
    // chosen path.
    int button, edit;
    unsigned nameId;
    // Before use, BrowseForFile replaces every "%s" with the string loaded from nameId, so the
    // first part of the pattern becomes the loaded name.
    const char *pattern;
};
constexpr Browse kResourceBrowse[] = {
    {IDC_BROWSE_COMPILER, IDC_COMPILER_PATH, IDS_RESOURCE_COMPILER, "%s|*.exe||"},
    {IDC_BROWSE_LINKER, IDC_LINKER_PATH, IDS_RESOURCE_LINKER, "%s|*.exe||"}};
// These filters name the exact file, unlike the resource tools, which accept any .exe.
constexpr Browse kDotNetBrowse[] = {
    {IDC_BROWSE_REGASM, IDC_REGASM_PATH, IDS_REGASM, "%s|Regasm.exe||"},
    {IDC_BROWSE_INSTALLUTILLIB, IDC_INSTALLUTILLIB_PATH, IDS_INSTALLUTILLIB, "%s|InstallUtilLib.dll||"}};
// The order fixes the list index, and the index equals the stored DotNetScanAtBuild value: 0, 1
// and 2.
constexpr unsigned kScanEntries[] = {IDS_SCAN_NONE, IDS_SCAN_PROPERTIES, IDS_SCAN_DEPENDENCIES};

// This is a linear search over the fixed-size array, taken by reference so the loop knows N. It
// returns nullptr for an id not in the table, so OnCommand passes that id on to the base class.
template <size_t N> const Browse *browseOf(const Browse (&table)[N], unsigned button)
{
    for (const Browse &b : table)
        if (unsigned(b.button) == button)
            return &b;
    return nullptr;
}

} // namespace

void BuildResource(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    heading(v, kNoId, QStringLiteral("Resource Compiler Settings"), kNoId, kNoId, IconPath(IDI_COMPILER),
            kNoId,
            QStringLiteral(
                "Enter (or browse) to your resource compiler. Then enter any command line options that "
                "your resource compiler requires."));
    EditWithBrowse(v, label(v, kNoId, QStringLiteral("&Resource compiler location:")), IDC_COMPILER_PATH,
                   IDC_BROWSE_COMPILER);
    label(v, kNoId, QStringLiteral("Resource &compiler command line options:"));
    edit(v, IDC_COMPILER_OPTIONS);
    heading(
        v, kNoId, QStringLiteral("Resource Linker Settings"), kNoId, kNoId, IconPath(IDI_TOOLS), kNoId,
        QStringLiteral("Enter (or browse) to your resource linker. Then enter any command line options the "
                       "linker requires."));
    EditWithBrowse(v, label(v, kNoId, QStringLiteral("Resource &linker location:")), IDC_LINKER_PATH,
                   IDC_BROWSE_LINKER);
    label(v, kNoId, QStringLiteral("Res&ource linker command line options:"));
    edit(v, IDC_LINKER_OPTIONS);
    v->addStretch(1);
}

void BuildDotNet(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    heading(v, kNoId, QStringLiteral("Scan At Build"), kNoId, kNoId, IconPath(IDI_SCAN), kNoId,
            QStringLiteral("This option controls how the \".NET Scan At Build\" property is set for new "
                           "components."));
    label(v, kNoId, QStringLiteral("&Default .NET Scan At Build Component Setting"));
    dropDownList(v, IDC_SCAN_AT_BUILD, false);
    heading(v, kNoId, QStringLiteral(".NET Framework File Locations"), kNoId, kNoId, IconPath(IDI_TOOLS),
            kNoId,
            QStringLiteral(
                "Enter (or browse) to these utilities that are included with the Microsoft .NET Framework. "
                " These utilities are used for COM interop and .NET custom actions."));
    EditWithBrowse(v, label(v, kNoId, QStringLiteral("&Regasm.exe location:")), IDC_REGASM_PATH,
                   IDC_BROWSE_REGASM);
    EditWithBrowse(v, label(v, kNoId, QStringLiteral("&InstallUtilLib.dll location:")),
                   IDC_INSTALLUTILLIB_PATH, IDC_BROWSE_INSTALLUTILLIB);
    v->addStretch(1);
}

CResource::CResource() : COptionsPage(IDD_RESOURCE) {}

BOOL CResource::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    try {
        IOptionSettings *o = Sheet()->m_optionSettings;
        CComBSTR text;
        // One CComBSTR receives each string in turn, and each value is converted into its edit
        // before the next get.
        CheckHost(o->get_ResourceCompilerPath(&text), o, IID_IOptionSettings);
        SetText(IDC_COMPILER_PATH, FromBstr(text));
        CheckHost(o->get_ResourceCompilerOptions(&text), o, IID_IOptionSettings);
        SetText(IDC_COMPILER_OPTIONS, FromBstr(text));
        CheckHost(o->get_ResourceLinkerPath(&text), o, IID_IOptionSettings);
        SetText(IDC_LINKER_PATH, FromBstr(text));
        CheckHost(o->get_ResourceLinkerOptions(&text), o, IID_IOptionSettings);
        SetText(IDC_LINKER_OPTIONS, FromBstr(text));
        // Set only when all four reads above completed.
        m_loaded = true;
    }
    KR_CATCH_ALL
    return TRUE;
}

void CResource::WriteValues()
{
    try {
        IOptionSettings *o = Sheet()->m_optionSettings;
        // All four edits are written as they stand, so an empty edit stores an empty string.
        CheckHost(o->put_ResourceCompilerPath(ToBstr(Text(IDC_COMPILER_PATH))), o, IID_IOptionSettings);
        CheckHost(o->put_ResourceCompilerOptions(ToBstr(Text(IDC_COMPILER_OPTIONS))), o, IID_IOptionSettings);
        CheckHost(o->put_ResourceLinkerPath(ToBstr(Text(IDC_LINKER_PATH))), o, IID_IOptionSettings);
        CheckHost(o->put_ResourceLinkerOptions(ToBstr(Text(IDC_LINKER_OPTIONS))), o, IID_IOptionSettings);
    }
    KR_CATCH_ALL
}

BOOL CResource::OnCommand(unsigned id, int code)
{
    // A table hit that is not a click, or an id that is not in the table, falls through to the
    // base class.
    if (const Browse *b = browseOf(kResourceBrowse, id); b && code == BN_CLICKED) {
        // The table row supplies the target edit, the name string id and the filter pattern for
        // the browse.
        BrowseInto(b->edit, b->nameId, QString::fromLatin1(b->pattern));
        return TRUE;
    }
    return COptionsPage::OnCommand(id, code);
}

CDotNet::CDotNet() : COptionsPage(IDD_DOTNET) {}

BOOL CDotNet::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    try {
        QComboBox *scan = Combo(IDC_SCAN_AT_BUILD);
        // The entries are added in kScanEntries order, so each index lines up with its stored
        // value.
        for (unsigned entry : kScanEntries)
            addString(scan, m_module->LoadString(entry));
        CToolsOptions *sheet = Sheet();
        IOptionSettings *o = sheet->m_optionSettings;
        std::int32_t value = 0;
        CheckHost(o->get_DotNetScanAtBuild(&value), o, IID_IOptionSettings);
        // Any stored value other than 1 or 2, for example -1 or 7, shows the first entry.
        scan->setCurrentIndex(value == 1 || value == 2 ? value : 0);
        SetButtonIcon(IDC_BROWSE_REGASM, IDI_BROWSE);
        SetButtonIcon(IDC_BROWSE_INSTALLUTILLIB, IDI_BROWSE);
        // These two reads are not reported, as the IDE has always done; a
        // path that could not be read is remembered so OK leaves it alone.
        IExtraSettings *extra = sheet->m_extraSettings;
        CComBSTR regasm, installUtil;
        // A failed read is recorded rather than thrown, and its edit is left blank.
        m_regasmRead = SUCCEEDED(extra->get_RegasmPath(&regasm));
        SetText(IDC_REGASM_PATH, m_regasmRead ? FromBstr(regasm) : QString());
        m_installUtilRead = SUCCEEDED(extra->get_InstallUtilLibPath(&installUtil));
        SetText(IDC_INSTALLUTILLIB_PATH, m_installUtilRead ? FromBstr(installUtil) : QString());
        m_loaded = true;
    }
    KR_CATCH_ALL
    return TRUE;
}

void CDotNet::WriteValues()
{
    try {
        CToolsOptions *sheet = Sheet();
        IOptionSettings *o = sheet->m_optionSettings;
        const int index = Combo(IDC_SCAN_AT_BUILD)->currentIndex();
        // The index is clamped the same way as on load, so -1 when nothing is selected writes 0.
        CheckHost(o->put_DotNetScanAtBuild(index == 1 || index == 2 ? index : 0), o, IID_IOptionSettings);
        IExtraSettings *extra = sheet->m_extraSettings;
        // An unread path is written only once the user has put one in.
        if (const QString path = Text(IDC_REGASM_PATH); m_regasmRead || !path.isEmpty())
            CheckHost(extra->put_RegasmPath(ToBstr(path)), extra, IID_IExtraSettings);
        if (const QString path = Text(IDC_INSTALLUTILLIB_PATH); m_installUtilRead || !path.isEmpty())
            CheckHost(extra->put_InstallUtilLibPath(ToBstr(path)), extra, IID_IExtraSettings);
    }
    KR_CATCH_ALL
}

BOOL CDotNet::OnCommand(unsigned id, int code)
{
    if (const Browse *b = browseOf(kDotNetBrowse, id); b && code == BN_CLICKED) {
        BrowseInto(b->edit, b->nameId, QString::fromLatin1(b->pattern));
        return TRUE;
    }
    return COptionsPage::OnCommand(id, code);
}
