// The module of the options component, its resources and its exports.
#include "ComException.h"
#include "IToolsOptions.h"
#include "ToolsOptions.h"
#include "resource.h"

#include "plinth/dlgbuild.h"
#include "plinth/factory.h"
#include "plinth/module.h"

#include "com/support.h"
#include "com/typelib.h"
#include "com/util.h"

#include <QFileInfo>

// Gives the entry points below C linkage and default visibility so they can be looked up by name
// in the shared library.
#define DORVANE_EXPORT extern "C" __attribute__((visibility("default")))

// Page builders, each filling an empty page widget; m_resources.dialogs below binds each one to
// its dialog id and title.
void BuildGeneral(QWidget *page);
void BuildPreferences(QWidget *page);
void BuildInterface(QWidget *page);
void BuildDirectory(QWidget *page);
void BuildPathVariables(QWidget *page);
void BuildFileLocations(QWidget *page);
void BuildMergeModules(QWidget *page);
void BuildValidation(QWidget *page);
void BuildCrossmend(QWidget *page);
void BuildSourceControl(QWidget *page);
void BuildUpdates(QWidget *page);
void BuildResource(QWidget *page);
void BuildDotNet(QWidget *page);

namespace {

// Registrar script for the ToolsOptions class: a versioned and a version-independent ProgID linked
// by CurVer, and a class key with in-process server, apartment threading and the library id.
// NoRemove keeps the shared CLSID parent on removal, while ForceRemove deletes the class key with
// all its subkeys. The same class id appears three times, so a change must be made in each.
const char kToolsOptionsScript[] = R"(
HKCR
{
    KRWI.ToolsOptions.1 = s 'ToolsOptions Class'
    {
        CLSID = s '{EE663967-2E8E-4805-9A12-4C9C58C7C5F9}'
    }
    KRWI.ToolsOptions = s 'ToolsOptions Class'
    {
        CLSID = s '{EE663967-2E8E-4805-9A12-4C9C58C7C5F9}'
        CurVer = s 'KRWI.ToolsOptions.1'
    }
    NoRemove CLSID
    {
        ForceRemove {EE663967-2E8E-4805-9A12-4C9C58C7C5F9} = s 'ToolsOptions Class'
        {
            ProgID = s 'KRWI.ToolsOptions.1'
            VersionIndependentProgID = s 'KRWI.ToolsOptions'
            Programmable
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'TypeLib' = s '{E73B7441-3945-4913-BBF6-02C0FC45386F}'
        }
    }
}
)";

// Describes the single dispatch method ShowWizard, whose calls com::thunk routes to
// IToolsOptions::ShowWizard.
const com::FuncDesc kToolsOptionsFuncs[] = {
    {"ShowWizard", 1, DISPATCH_METHOD, VT_EMPTY, "method ShowWizard", com::thunk<&IToolsOptions::ShowWizard>, 0, {}},
};
// IToolsOptions is declared dual, automation-compatible and dispatchable, with kToolsOptionsFuncs
// as its method table.
const com::InterfaceDesc kInterfaces[] = {
    {&IID_IToolsOptions, "IToolsOptions", "IToolsOptions Interface",
     com::TYPEFLAG_FDUAL | com::TYPEFLAG_FOLEAUTOMATION | com::TYPEFLAG_FDISPATCHABLE, kToolsOptionsFuncs, 1},
};
// The one coclass, ToolsOptions, names IToolsOptions as its interface.
const com::CoClassDesc kCoClasses[] = {{&CLSID_ToolsOptions, "ToolsOptions", "ToolsOptions Class", &IID_IToolsOptions}};
// The in-memory description that DllRegisterServer turns into a type library; DllUnregisterServer
// passes 1, 0 and 1033 to UnRegisterTypeLib and the type info holder uses 1, 0, so those calls
// must change along with the numbers here.
const com::TypeLibDesc kTypeLib = {&LIBID_KRToolsOptionsLib, "KRToolsOptionsLib", "KrwToolsOptions 1.0 Type Library",
                                   1, 0, 1033, kInterfaces, 1, kCoClasses, 1};

// Module object for the component: the constructor fills the string, dialog, icon and registry
// script tables keyed by resource id, and InitInstance sets up the class factory.
class CDorvaneModule : public CTMfcModule {
public:
    CDorvaneModule()
    {
        SetAppName(QStringLiteral("Options"));
        // CDirectory joins each _1 and _2 pair into one label text, and the entries with %s take a
        // path.
        m_resources.strings = {
            {IDS_OPTIONS, "Options"},
            {IDS_BROWSE_MSM, "Browse for Merge Module Path:"},
            {IDS_BROWSE_PROJECT, "Browse for a New Project Location:"},
            {IDS_RESOURCE_COMPILER, "Resource Compiler"},
            {IDS_RESOURCE_LINKER, "Resource Linker"},
            {IDS_NEVER, "Never"},
            {IDS_ON_LAUNCH, "When Karrowin Developer is launched"},
            {IDS_EVERY_15, "Once every 15 days"},
            {IDS_EVERY_30, "Once every 30 days"},
            {IDS_EVERY_60, "Once every 60 days"},
            {IDS_INSTALLDIR_1, "This option changes the placement of INSTALLDIR in the folder structure of setup "
                               "projects. When it is checked, INSTALLDIR appears at the root level as a Predefined "
                               "folder. "},
            {IDS_INSTALLDIR_2, "When it is not checked, INSTALLDIR appears in its position relative to other folders "
                               "in the folder structure."},
            {IDS_CLEANUP_1, "This option removes any unused user defined directories automatically. "},
            {IDS_CLEANUP_2, "For example, if the destination of a component is {MYDIR1} [INSTALLDIR]MYDIR1 and you "
                            "change it to [INSTALLDIR], MYDIR1 is removed from the project when nothing else uses "
                            "it."},
            {IDS_CREATE_PATH, "The path '%s' does not exist would you like to create it?"},
            {IDS_CANNOT_CREATE, "Could not create the path '%s'."},
            {IDS_NO_PROJECT_LOCATION, "Please enter a valid project location."},
            {IDS_NO_MSM_LOCATION, "Please enter at least one valid Merge Module location in the \"Merge Module "
                                  "Locations (Current User)\" edit field."},
            {IDS_INVALID_PATH, "'%s' is not a valid path."},
            {IDS_SCAN_NONE, "None"},
            {IDS_SCAN_PROPERTIES, "Properties Only"},
            {IDS_SCAN_DEPENDENCIES, "Dependencies and Properties"},
            {IDS_REGASM, "Regasm.exe"},
            {IDS_INSTALLUTILLIB, "InstallUtilLib.dll"},
            {IDS_BROWSE_DIALOGS, "Browse for Dialog Path:"},
            {IDS_SUITE_FULL, " Full MSI Validation Suite"},
            {IDS_SUITE_LOGO, " Windows 2000 Logo Validation Suite"},
            {IDS_SUITE_MSM, " Merge Module Validation Suite"},
            {IDS_BROWSE_CUB, " Browse For a New Validation Module..."},
            {IDS_CUB_FILTER, "Validation Modules (*.cub)"},
            {IDS_SELECT_CUB, "Select a validation module"},
            {IDS_SELFREG_KR, "Karrowin Self-Registration table (KRSelfReg)"},
            {IDS_SELFREG_MSI, "Windows Installer Self-Registration table (SelfReg)"},
        };
        // Each dialog id maps to the page title and the builder that creates its controls;
        // CCrossmend and CDirectory pass IDD_CROSSMEND and IDD_DIRECTORY to COptionsPage.
        m_resources.dialogs = {
            {IDD_GENERAL, {"General", &BuildGeneral}},
            {IDD_PREFERENCES, {"Preferences", &BuildPreferences}},
            {IDD_USER_INTERFACE, {"User Interface", &BuildInterface}},
            {IDD_DIRECTORY, {"Directory", &BuildDirectory}},
            {IDD_PATH_VARIABLES, {"Path Variables", &BuildPathVariables}},
            {IDD_FILE_LOCATIONS, {"File Locations", &BuildFileLocations}},
            {IDD_MERGE_MODULES, {"Merge Modules", &BuildMergeModules}},
            {IDD_VALIDATION, {"Validation", &BuildValidation}},
            {IDD_CROSSMEND, {"Crossmend", &BuildCrossmend}},
            {IDD_SOURCE_CONTROL, {"Source Control", &BuildSourceControl}},
            {IDD_UPDATES, {"Karrowin Updates", &BuildUpdates}},
            {IDD_RESOURCE, {"Resource", &BuildResource}},
            {IDD_DOTNET, {".NET", &BuildDotNet}},
        };
        // Icons are Qt resource paths; the pages name them by these ids through IconPath and
        // SetButtonIcon.
        m_resources.icons = {
            {IDI_HEADING, ":/dorvane/icons/201.png"},         {IDI_CROSSMEND, ":/dorvane/icons/204.png"},
            {IDI_SOFTWARE_UPDATES, ":/dorvane/icons/205.png"}, {IDI_CONTENT_UPDATES, ":/dorvane/icons/207.png"},
            {IDI_SCAN, ":/dorvane/icons/209.png"},             {IDI_SOURCE_CONTROL, ":/dorvane/icons/210.png"},
            {IDI_TOOLS, ":/dorvane/icons/218.png"},            {IDI_COMPILER, ":/dorvane/icons/219.png"},
            {IDI_BROWSE, ":/dorvane/icons/221.png"},           {IDI_BUILD, ":/dorvane/icons/226.png"},
        };
        // IDR_TOOLSOPTIONS is also the id given to the class factory in InitInstance.
        m_resources.registryScripts = {{IDR_TOOLSOPTIONS, kToolsOptionsScript}};
    }

    BOOL InitInstance() override
    {
        SetModuleAddress(reinterpret_cast<const void *>(&kTypeLib));
        EnableControlContainer();
        // The factory binds CLSID_ToolsOptions to CToolsOptions and the registry script id, and is
        // created before the base InitInstance runs.
        new CKROleObjectFactory(CLSID_ToolsOptions, RUNTIME_CLASS(CToolsOptions), IDR_TOOLSOPTIONS);
        return CTMfcModule::InitInstance();
    }
};

// theModule is defined before theToolsOptionsTypeInfo in this file, so it is constructed first and
// its TermFuncs list exists when the holder takes its address.
CDorvaneModule theModule;
com::CComTypeInfoHolder theToolsOptionsTypeInfo(&LIBID_KRToolsOptionsLib, &IID_IToolsOptions, 1, 0,
                                                &theModule.TermFuncs());

} // namespace

CTModule &DorvaneModule()
{
    return theModule;
}

com::CComTypeInfoHolder &ToolsOptionsTypeInfo()
{
    return theToolsOptionsTypeInfo;
}

DORVANE_EXPORT const com::TypeLibDesc *ComTypeLibResource()
{
    return &kTypeLib;
}

DORVANE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void **ppv)
{
    PLINTH_MANAGE_STATE(&theModule);
    // Initialization is ensured before the factory lookup; DllCanUnloadNow does not trigger it.
    theModule.EnsureInitialized();
    return theModule.OnGetClassObject(clsid, riid, ppv);
}

DORVANE_EXPORT HRESULT DllCanUnloadNow()
{
    PLINTH_MANAGE_STATE(&theModule);
    return theModule.OnCanUnloadNow();
}

// Type library first, then classes: the library is built from kTypeLib and registered with the
// module's path and that path's directory as help directory, so /opt/app/lib.so gives /opt/app. A
// failure there returns SELFREG_E_TYPELIB without registering the class.
DORVANE_EXPORT HRESULT DllRegisterServer()
{
    PLINTH_MANAGE_STATE(&theModule);
    theModule.EnsureInitialized();
    CComPtr<ITypeLib> lib;
    HRESULT hr = com::CreateTypeLib(&kTypeLib, &lib);
    if (SUCCEEDED(hr)) {
        const std::string path = theModule.ModulePath();
        const std::string helpDir = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
        hr = RegisterTypeLib(lib, path.c_str(), helpDir.c_str());
    }
    if (FAILED(hr))
        return SELFREG_E_TYPELIB;
    return FAILED(theModule.OnRegisterServer(true)) ? SELFREG_E_CLASS : S_OK;
}

DORVANE_EXPORT HRESULT DllUnregisterServer()
{
    PLINTH_MANAGE_STATE(&theModule);
    theModule.EnsureInitialized();
    // Removes the type library and its interfaces first; if that fails, the class keys stay
    // registered and SELFREG_E_TYPELIB is returned.
    if (FAILED(UnRegisterTypeLib(LIBID_KRToolsOptionsLib, 1, 0, 1033, SYS_WIN64)))
        return SELFREG_E_TYPELIB;
    return FAILED(theModule.OnRegisterServer(false)) ? SELFREG_E_CLASS : S_OK;
}
