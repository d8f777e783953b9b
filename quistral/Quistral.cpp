// The module of the open-package wizard component, its resources and its
// exports.
#include "IMSIWizard.h"
#include "MSIWizard.h"
#include "resource.h"

#include "plinth/factory.h"
#include "plinth/module.h"

#include "com/typelib.h"
#include "com/util.h"

#include <QFileInfo>

// extern "C" keeps export names unmangled so loaders can find them by plain name, and default
// visibility keeps them exported when the build hides symbols.
#define QUISTRAL_EXPORT extern "C" __attribute__((visibility("default")))

// Each builder fills a page widget; the dialog table in the module constructor pairs them with
// dialog ids and captions.
void BuildIntro(QWidget *page);
void BuildFileLocations(QWidget *page);
void BuildIntroMST(QWidget *page);
void BuildMSTFile(QWidget *page);
void BuildApplyTransforms(QWidget *page);

namespace {

// On registration the version-independent ProgID points through CurVer to the versioned one, and
// %MODULE% is replaced with the module path. NoRemove keeps the shared CLSID key on
// unregistration, while ForceRemove deletes this class's whole subtree.
const char kMSIWizardScript[] = R"(
HKCR
{
    KRWI.MSIWizard.1 = s 'MSIWizard Class'
    {
        CLSID = s '{347193B4-374D-4F67-9F4F-2B676E64FCA4}'
    }
    KRWI.MSIWizard = s 'MSIWizard Class'
    {
        CLSID = s '{347193B4-374D-4F67-9F4F-2B676E64FCA4}'
        CurVer = s 'KRWI.MSIWizard.1'
    }
    NoRemove CLSID
    {
        ForceRemove {347193B4-374D-4f67-9F4F-2B676E64FCA4} = s 'MSIWizard Class'
        {
            ProgID = s 'KRWI.MSIWizard.1'
            VersionIndependentProgID = s 'KRWI.MSIWizard'
            Programmable
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'TypeLib' = s '{BAFBD0FA-A05C-434A-BF21-908DD2F72147}'
        }
    }
}
)";

// Fields are name, dispid, kind, return type, help text, thunk, parameter count and parameters.
// ShowWizard takes the package name by value and the other two strings by reference so it can hand
// them back; ShowMSTWizard takes all three by reference.
const com::FuncDesc kMSIWizardFuncs[] = {
    {"ShowWizard", 1, DISPATCH_METHOD, VT_I4, "method ShowWizard", com::thunk<&IMSIWizard::ShowWizard>, 3,
     {{"bstrMsiFileName", VT_BSTR}, {"bstrBaseMsi", VT_BSTR | VT_BYREF}, {"bstrMSTsToApply", VT_BSTR | VT_BYREF}}},
    {"ShowMSTWizard", 2, DISPATCH_METHOD, VT_I4, "method ShowMSTWizard", com::thunk<&IMSIWizard::ShowMSTWizard>, 3,
     {{"bstrMstFileName", VT_BSTR | VT_BYREF},
      {"bstrBaseMsi", VT_BSTR | VT_BYREF},
      {"bstrMSTsToApply", VT_BSTR | VT_BYREF}}},
};
// The 2 is the number of entries in kMSIWizardFuncs.
const com::InterfaceDesc kInterfaces[] = {
    {&IID_IMSIWizard, "IMSIWizard", "IMSIWizard Interface",
     com::TYPEFLAG_FDUAL | com::TYPEFLAG_FOLEAUTOMATION | com::TYPEFLAG_FDISPATCHABLE, kMSIWizardFuncs, 2},
};
const com::CoClassDesc kCoClasses[] = {{&CLSID_MSIWizard, "MSIWizard", "MSIWizard Class", &IID_IMSIWizard}};
// Version 1.0 in locale 1033, which the registry stores under the hex key "409", with one
// interface and one coclass.
const com::TypeLibDesc kTypeLib = {&LIBID_KRMSIWIZARDLib, "KRMSIWIZARDLib", "KrwMSIWizard 1.0 Type Library",
                                   1, 0, 1033, kInterfaces, 1, kCoClasses, 1};

// Holds the component's resources in per-kind tables keyed by the ids in resource.h, so the same
// number can be reused by different kinds.
class CKrwMSIWizardApp : public CTMfcModule {
public:
    CKrwMSIWizardApp()
    {
        SetAppName(QStringLiteral("Open MSI/MSM Wizard"));
        // Four of these messages carry one %s for a project name or folder path.
        m_resources.strings = {
            {IDS_WIZARD_CAPTION, "Open MSI/MSM Wizard"},
            {IDS_LOCATIONS_TITLE, "File Locations"},
            {IDS_LOCATIONS_SUBTITLE, "Specify the locations of the project and data files."},
            {IDS_CONFIRM_CANCEL, "If you exit the wizard now, any changes you have made will be lost. Are you sure "
                                 "you want to exit?"},
            {IDS_BROWSE_DATA, "Select a location for data files:"},
            {IDS_PROJECT_EXISTS, "The Project \"%s\" already exists. Do you want to replace it?"},
            {IDS_INVALID_NAME, "The Project Name you entered \"%s\" is invalid. Please enter a new name."},
            {IDS_CANNOT_CREATE_PROJECT, "Unable to create the Project \"%s\"."},
            {IDS_CREATE_DATA_FOLDER, "The destination folder for your files does not exist. Would you like to create "
                                     "the folder?"},
            {IDS_CANNOT_CREATE_FOLDER, "Unable to create the folder: \"%s\""},
            {IDS_CONVERTING, "Converting Package"},
            {IDS_READY, "Ready"},
            {IDS_MST_TRANSFORMS_CAPTION, "Provide a list of additional transforms to be applied."},
            {IDS_MST_ADDL_TITLE, "Additional Transforms"},
            {IDS_MST_ADDL_SUBTITLE, "Specify additional transforms to apply before editing the MSI file"},
            {IDS_MST_INFO_TITLE, "Transform Information"},
            {IDS_MST_INFO_SUBTITLE, "Specify the name of the base MSI file"},
            {IDS_MSI_FILTER, "MSI Database Files (*.MSI)|*.msi||"},
            {IDS_MST_FILTER, "Transform Files (*.MST)|*.mst||"},
            {IDS_MST_CAPTION, "Open MST Wizard"},
            {IDS_LIST_NEW, "New (Insert)"},
            {IDS_LIST_DELETE, "Delete (Delete)"},
            {IDS_LIST_UP, "Move Up (Alt+Up Arrow)"},
            {IDS_LIST_DOWN, "Move Down (Alt+Down Arrow)"},
        };
        // The two MSI pages use the MSI caption and the three MST pages the MST caption.
        m_resources.dialogs = {
            {IDD_INTRO, {"Open MSI/MSM Wizard", &BuildIntro}},
            {IDD_FILE_LOCATIONS, {"Open MSI/MSM Wizard", &BuildFileLocations}},
            {IDD_INTRO_MST, {"Open MST Wizard", &BuildIntroMST}},
            {IDD_MST_FILE, {"Open MST Wizard", &BuildMSTFile}},
            {IDD_APPLY_TRANSFORMS, {"Open MST Wizard", &BuildApplyTransforms}},
        };
        // IDR_MSIWIZARD is also the id given to the class factory in InitInstance, which links the
        // class to this script.
        m_resources.registryScripts = {{IDR_MSIWIZARD, kMSIWizardScript}};
        m_resources.bitmaps = {
            {IDB_WATERMARK16, ":/quistral/art/watermark16.png"},
            {IDB_WATERMARK256, ":/quistral/art/watermark256.png"},
            {IDB_HEADER256, ":/quistral/art/header256.png"},
            {IDB_HEADER16, ":/quistral/art/header16.png"},
        };
        m_resources.icons = {
            {IDI_PROJECT, ":/quistral/art/project.png"},
            {IDI_DATA_FILES, ":/quistral/art/datafiles.png"},
            {IDI_BROWSE, ":/quistral/art/browse.png"},
        };
    }

    // Gives the module an address inside this library, then creates the class factory before the
    // base initialisation runs.
    BOOL InitInstance() override
    {
        SetModuleAddress(reinterpret_cast<const void *>(&kTypeLib));
        EnableControlContainer();
        new CKROleObjectFactory(CLSID_MSIWizard, RUNTIME_CLASS(CMSIWizard), IDR_MSIWIZARD);
        return CTMfcModule::InitInstance();
    }
};

// The holder is defined after theModule in the same unit, so theModule is constructed first and
// its TermFuncs list exists when the holder registers with it.
CKrwMSIWizardApp theModule;
com::CComTypeInfoHolder theMSIWizardTypeInfo(&LIBID_KRMSIWIZARDLib, &IID_IMSIWizard, 1, 0, &theModule.TermFuncs());

} // namespace

CTModule &QuistralModule()
{
    return theModule;
}

com::CComTypeInfoHolder &MSIWizardTypeInfo()
{
    return theMSIWizardTypeInfo;
}

// The component's type library is its second one.
QUISTRAL_EXPORT const com::TypeLibDesc *ComTypeLibResource2()
{
    // Registration loads the library at the module path plus "\\2", which selects the table
    // returned here.
    return &kTypeLib;
}

// EnsureInitialized runs first because the class factory is only created in InitInstance.
QUISTRAL_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void **ppv)
{
    PLINTH_MANAGE_STATE(&theModule);
    theModule.EnsureInitialized();
    return theModule.OnGetClassObject(clsid, riid, ppv);
}

QUISTRAL_EXPORT HRESULT DllCanUnloadNow()
{
    PLINTH_MANAGE_STATE(&theModule);
    return theModule.OnCanUnloadNow();
}

// The type library is registered first with the module's folder as help folder. A failure there
// returns SELFREG_E_TYPELIB without registering the class; class registration failures give
// SELFREG_E_CLASS.
QUISTRAL_EXPORT HRESULT DllRegisterServer()
{
    PLINTH_MANAGE_STATE(&theModule);
    theModule.EnsureInitialized();
    const std::string path = theModule.ModulePath() + "\\2";
    CComPtr<ITypeLib> lib;
    HRESULT hr = LoadTypeLib(path.c_str(), &lib);
    if (SUCCEEDED(hr)) {
        const std::string helpDir = QFileInfo(QString::fromStdString(theModule.ModulePath())).absolutePath().toStdString();
        hr = RegisterTypeLib(lib, path.c_str(), helpDir.c_str());
    }
    if (FAILED(hr))
        return SELFREG_E_TYPELIB;
    return FAILED(theModule.OnRegisterServer(true)) ? SELFREG_E_CLASS : S_OK;
}

// Removes the 1.0 type library for locale 0; if that fails the class keys are left in place.
QUISTRAL_EXPORT HRESULT DllUnregisterServer()
{
    PLINTH_MANAGE_STATE(&theModule);
    theModule.EnsureInitialized();
    if (FAILED(UnRegisterTypeLib(LIBID_KRMSIWIZARDLib, 1, 0, 0, SYS_WIN64)))
        return SELFREG_E_TYPELIB;
    return FAILED(theModule.OnRegisterServer(false)) ? SELFREG_E_CLASS : S_OK;
}
