// The COM object of the component and its property sheet, in one.
#pragma once

#include "IToolsOptions.h"
#include "OptionsPage.h"
#include "resource.h"

#include "hostide/ide.h"
#include "krcommon/ObjectSafety.h"
#include "plinth/module.h"

#include "com/typelib.h"
#include "com/util.h"

#include <vector>

class CToolsOptions;

// Which pages the sheet shows, in order, and when. Each page built gets
// its row here, in its place among the others.
enum class PageCondition { Always, WithoutCrossmend, WithCrossmend };

struct PageRow {
    const char *name;
    unsigned dialogId;
    PageCondition condition;
    CKRPropertyPageEx *(*page)(CToolsOptions &sheet);
};

inline bool PageShown(PageCondition condition, VARIANT_BOOL crossmendPresent)
{
    switch (condition) {
    case PageCondition::WithoutCrossmend: return crossmendPresent == VARIANT_FALSE;
    case PageCondition::WithCrossmend: return crossmendPresent != VARIANT_FALSE;
    case PageCondition::Always: break;
    }
    return true;
}

class CToolsOptions : public CKRPropertySheetEx {
    DECLARE_DYNCREATE(CToolsOptions)
public:
    CToolsOptions();
    ~CToolsOptions() override;

    HRESULT ShowWizard();
    // The chosen file, or "" when none was chosen.
    QString BrowseForFile(unsigned stringId, const QString &pattern, const QString &currentPath);
    static const std::vector<PageRow> &PageTable();

    // The host, held with one reference each. Declared in the reverse of
    // their release order.
    CComPtr<IAppSettings> m_appSettings;
    CComPtr<IExtraSettings> m_extraSettings;
    CComPtr<ISuiteInfo> m_suiteInfo;
    CComPtr<IOptionSettings> m_optionSettings;
    CComPtr<IIdeShell> m_ideShell;
    CComPtr<IIdeServices> m_ideServices;
    VARIANT_BOOL m_crossmendPresent = VARIANT_FALSE;

    // The thirteen pages in the sheet's order; destroyed in reverse.
    CGeneral m_general;
    CFileLocations m_fileLocations;
    CPathVariables m_pathVariables;
    CInterface m_interface;
    CPreferences m_preferences;
    CSourceControl m_sourceControl;
    CDirectory m_directory;
    CResource m_resource;
    CValidation m_validation;
    CMergeModules m_mergeModules;
    CUpdates m_updates;
    CDotNet m_dotNet;
    CCrossmend m_crossmend;

protected:
    IUnknown *GetInterface(REFIID riid) override;

private:
    void ConnectToHost();

    class XToolsOptions : public CInterfacePart<com::IDispatchImpl<IToolsOptions>> {
    public:
        XToolsOptions(CToolsOptions *outer);
        HRESULT ShowWizard() override;
    } m_xToolsOptions;

    CObjectSafetyPart m_xObjectSafety;

    // Keeps the module loaded while the object lives (released first on
    // destruction, and also when construction fails).
    class AppLock {
    public:
        AppLock();
        ~AppLock() { Release(); }
        void Release();

    private:
        CTModule *m_module;
    } m_appLock;
};

// The component's module and the type information of IToolsOptions.
CTModule &DorvaneModule();
com::CComTypeInfoHolder &ToolsOptionsTypeInfo();

inline const std::vector<PageRow> &CToolsOptions::PageTable()
{
    using Sheet = CToolsOptions;
    static const std::vector<PageRow> table = {
        {"General", IDD_GENERAL, PageCondition::Always,
         [](Sheet &s) -> CKRPropertyPageEx * { return &s.m_general; }},
        {"File Locations", IDD_FILE_LOCATIONS, PageCondition::Always,
         [](Sheet &s) -> CKRPropertyPageEx * { return &s.m_fileLocations; }},
        {"Path Variables", IDD_PATH_VARIABLES, PageCondition::Always,
         [](Sheet &s) -> CKRPropertyPageEx * { return &s.m_pathVariables; }},
        {"User Interface", IDD_USER_INTERFACE, PageCondition::Always,
         [](Sheet &s) -> CKRPropertyPageEx * { return &s.m_interface; }},
        {"Preferences", IDD_PREFERENCES, PageCondition::Always,
         [](Sheet &s) -> CKRPropertyPageEx * { return &s.m_preferences; }},
        {"Source Control", IDD_SOURCE_CONTROL, PageCondition::Always,
         [](Sheet &s) -> CKRPropertyPageEx * { return &s.m_sourceControl; }},
        {"Directory", IDD_DIRECTORY, PageCondition::Always,
         [](Sheet &s) -> CKRPropertyPageEx * { return &s.m_directory; }},
        {"Resource", IDD_RESOURCE, PageCondition::Always,
         [](Sheet &s) -> CKRPropertyPageEx * { return &s.m_resource; }},
        {"Validation", IDD_VALIDATION, PageCondition::Always,
         [](Sheet &s) -> CKRPropertyPageEx * { return &s.m_validation; }},
        {"Merge Modules", IDD_MERGE_MODULES, PageCondition::Always,
         [](Sheet &s) -> CKRPropertyPageEx * { return &s.m_mergeModules; }},
        {"Karrowin Updates", IDD_UPDATES, PageCondition::WithoutCrossmend,
         [](Sheet &s) -> CKRPropertyPageEx * { return &s.m_updates; }},
        {".NET", IDD_DOTNET, PageCondition::Always,
         [](Sheet &s) -> CKRPropertyPageEx * { return &s.m_dotNet; }},
        {"Crossmend", IDD_CROSSMEND, PageCondition::WithCrossmend,
         [](Sheet &s) -> CKRPropertyPageEx * { return &s.m_crossmend; }},
    };
    return table;
}
