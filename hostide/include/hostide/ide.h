// The IDE's settings, application, services and shell interfaces, as the
// components see them. Operations appear in interface order; a value read
// and written is a get_/put_ pair (put_ first where the IDE has it so).
#pragma once

#include "com/types.h"

// Declares the class and interface identifiers and the vtable layouts through which components
// reach the IDE's stored settings, its application object, the services and shell it leads to, the
// project defaults and the package converter. The order of the virtual functions is the binary
// contract: caller and host must agree on every slot, so no member can be reordered, inserted or
// removed without breaking existing callers. Navigation runs from IIdeApplication::GetServices to
// IIdeServices::GetShell, and IConvertMSI reports to an IStatusEvent sink registered with Advise.
constexpr CLSID CLSID_AppSettings = com::guid("{8BA5A63E-8AF1-11D3-8098-00105A088EDE}");
constexpr CLSID CLSID_ObjMgr = com::guid("{3C1F2A80-5B6D-4E21-9C3A-7D2E4B1A0C55}");
constexpr IID IID_IAppSettings = com::guid("{6165C0C6-8AE4-11D3-8098-00105A088EDE}");
constexpr IID IID_IExtraSettings = com::guid("{283E9D87-5E97-11D5-84D3-00B0D023B209}");
constexpr IID IID_IOptionSettings = com::guid("{8BA5A63D-8AF1-11D3-8098-00105A088EDE}");
constexpr IID IID_ISuiteInfo = com::guid("{D9042D94-547B-4BF3-AC2B-501CC8C27C9A}");
constexpr IID IID_IIdeApplication = com::guid("{B4E971A1-66F5-11D3-A889-00C04F475528}");
constexpr IID IID_IIdeServices = com::guid("{B4E971A2-66F5-11D3-A889-00C04F475528}");
constexpr IID IID_IIdeShell = com::guid("{B4E971A3-66F5-11D3-A889-00C04F475528}");

// Declares a read/write property as two virtual slots, getter before setter; the getter fills an
// out pointer and the setter takes the value itself, so by COM convention a BSTR passed to a
// setter stays owned by the caller.
#define KR_PROP(type, name)                                                                                      \
    virtual HRESULT get_##name(type *value) = 0;                                                                 \
    virtual HRESULT put_##name(type value) = 0;
// The same pair with the setter's slot first; moving a property from one macro to the other swaps
// its two slots, and every call through them then lands on the other function.
#define KR_PROP_WRITE_FIRST(type, name)                                                                          \
    virtual HRESULT put_##name(type value) = 0;                                                                  \
    virtual HRESULT get_##name(type *value) = 0;

// The host implements this and the three other settings interfaces below on one object, keeping
// each value under the property's own name; booleans use VARIANT_BOOL, where VARIANT_TRUE is -1,
// not 1.
struct IOptionSettings : IUnknown {
    KR_PROP(VARIANT_BOOL, EnforceBestPractices)
    KR_PROP(VARIANT_BOOL, HelpOnTop)
    KR_PROP(BSTR, ProjectLocation)
    KR_PROP(std::int32_t, PathVariableMode)
    KR_PROP(BSTR, MsmLocations)
    KR_PROP_WRITE_FIRST(VARIANT_BOOL, PromptNewComponents)
    KR_PROP_WRITE_FIRST(VARIANT_BOOL, ConfirmComponentDeletion)
    KR_PROP_WRITE_FIRST(VARIANT_BOOL, StopBuildOnError)
    KR_PROP_WRITE_FIRST(VARIANT_BOOL, AutoSetAllUsers)
    KR_PROP(VARIANT_BOOL, MsmSameVersion)
    KR_PROP(VARIANT_BOOL, MsmSameDestination)
    KR_PROP(VARIANT_BOOL, SccUseDialog)
    KR_PROP(VARIANT_BOOL, SccGetLatest)
    KR_PROP(VARIANT_BOOL, SccCheckOutOnEdit)
    KR_PROP(VARIANT_BOOL, SccAddNewProjects)
    KR_PROP(BSTR, SccUserName)
    KR_PROP(VARIANT_BOOL, ShowInstallDir)
    KR_PROP(VARIANT_BOOL, CleanUpDirectories)
    KR_PROP(BSTR, ResourceCompilerPath)
    KR_PROP(BSTR, ResourceCompilerOptions)
    KR_PROP(BSTR, ResourceLinkerPath)
    KR_PROP(BSTR, ResourceLinkerOptions)
    KR_PROP(std::int32_t, DotNetScanAtBuild)
    KR_PROP_WRITE_FIRST(VARIANT_BOOL, PatchUpgradeValidation)
    KR_PROP_WRITE_FIRST(BSTR, DialogsLocation)
    virtual HRESULT get_ValidationModules(IUnknown **collection) = 0;
    // Follows the lone get_ValidationModules slot, which has no setter and hands the module
    // collection back as a plain IUnknown.
    KR_PROP_WRITE_FIRST(BSTR, PackageValidationCub)
    KR_PROP_WRITE_FIRST(BSTR, MsmValidationCub)
    KR_PROP(std::int32_t, SelfRegMethod)
    KR_PROP(VARIANT_BOOL, UninstallBeforeInstall)

protected:
    // Protected and non-virtual, so a client can't delete the object through this interface
    // pointer and must end its lifetime with Release.
    ~IOptionSettings() = default;
};

// The four Get methods are single read-only slots; only the two properties at the end have
// setters.
struct IAppSettings : IUnknown {
    virtual HRESULT GetProgramFolder(BSTR *folder) = 0;
    virtual HRESULT GetUpdateKey(BSTR *key) = 0;
    virtual HRESULT GetValidationFolder(BSTR *folder) = 0;
    virtual HRESULT GetTemplateFolder(BSTR *folder) = 0;
    KR_PROP_WRITE_FIRST(BSTR, MsmLocationsAllUsers)
    KR_PROP_WRITE_FIRST(BSTR, NavFile)

protected:
    ~IAppSettings() = default;
};

struct IExtraSettings : IUnknown {
    KR_PROP(BSTR, ContentUpdateDate)
    KR_PROP(VARIANT_BOOL, UpdatesEnabled)
    KR_PROP(BSTR, RegasmPath)
    KR_PROP(BSTR, InstallUtilLibPath)

protected:
    ~IExtraSettings() = default;
};

struct ISuiteInfo : IUnknown {
    // Read-only; the host reads it from the setting CrossmendPresent.
    virtual HRESULT get_crossmendPresent(VARIANT_BOOL *present) = 0;
    virtual HRESULT GetSuiteNavFile(BSTR *file) = 0;

protected:
    ~ISuiteInfo() = default;
};

#undef KR_PROP
#undef KR_PROP_WRITE_FIRST

// In the host, ShellPrepare and ShellFinish only record the call, while output, status text and
// progress values are passed on to the host's callbacks.
struct IIdeShell : IUnknown {
    // The host ignores extra and only logs kind.
    virtual HRESULT ShellOutput(BSTR text, VARIANT extra, std::int32_t kind) = 0;
    virtual HRESULT ShellPrepare(std::int32_t kind) = 0;
    virtual HRESULT SetStatusText(BSTR pane, BSTR text) = 0;
    virtual HRESULT SetProgressMax(std::int32_t count) = 0;
    virtual HRESULT SetProgressPos(std::int32_t position) = 0;
    virtual HRESULT ShellFinish(std::int32_t kind) = 0;
    // The host passes all five pointers unchanged to its executeCommand.
    virtual HRESULT ExecuteCommand(BSTR name, VARIANT_BOOL *flag1, VARIANT_BOOL *flag2, VARIANT_BOOL *flag3,
                                   BSTR *text, VARIANT_BOOL *result) = 0;
    virtual HRESULT GetSourceControl(IUnknown **provider) = 0;
    // Null when no project is open.
    virtual HRESULT GetOpenProject(IUnknown **project) = 0;

protected:
    ~IIdeShell() = default;
};

// The host also answers a query for IID_IProjectDefaults on this object, with a separate object
// that can't be queried back for IIdeServices.
struct IIdeServices : IUnknown {
    // The host stores path as the open project, only logs the two flags and hands result back as
    // VT_EMPTY.
    virtual HRESULT OpenProject(BSTR path, std::int32_t flag1, std::int32_t flag2, VARIANT *result) = 0;
    virtual HRESULT ApplyProjectFolder(BSTR path) = 0;
    // Success is reported through created, not through the HRESULT; the host counts a folder that
    // already exists as created.
    virtual HRESULT CreateFolder(BSTR path, VARIANT_BOOL *created) = 0;
    // The answer comes back in valid with S_OK either way; the HRESULT fails only when the call
    // itself fails.
    virtual HRESULT IsValidPath(BSTR path, VARIANT_BOOL *valid) = 0;
    // The host makes a new shell object on every call.
    virtual HRESULT GetShell(IIdeShell **shell) = 0;

protected:
    ~IIdeServices() = default;
};

// Reached through the object manager's pApp property.
struct IIdeApplication : IUnknown {
    virtual HRESULT GetServices(IIdeServices **services) = 0;

protected:
    ~IIdeApplication() = default;
};

// ---- New projects and the package converter ---------------------------------

constexpr IID IID_IProjectDefaults = com::guid("{0921CBCE-523A-4B80-B797-0DB336AEA23F}");
constexpr CLSID CLSID_ConvertMSI = com::guid("{C925D18A-FBCB-11D4-843B-00B0D023B214}");
constexpr IID IID_IConvertMSI = com::guid("{C925D18B-FBCB-11D4-843B-00B0D023B214}");
constexpr IID IID_IStatusEvent = com::guid("{C925D18C-FBCB-11D4-843B-00B0D023B214}");

// Answered by IdeServices.
struct IProjectDefaults : IUnknown {
    // The same stored value that IOptionSettings::get_ProjectLocation reads.
    virtual HRESULT GetProjectFolder(BSTR *folder) = 0;
    // A name not yet used in the project folder, from base ("" for the default).
    virtual HRESULT GetNewProjectName(BSTR base, BSTR *name) = 0;

protected:
    ~IProjectDefaults() = default;
};

// What a converter reports while it runs; each call's cancel flag comes back
// -1 when the listener wants the conversion stopped.
struct IStatusEvent : IUnknown {
    // The converter clears cancel before each call and ignores the HRESULT these calls return.
    virtual HRESULT OnStatusText(BSTR text, VARIANT_BOOL *cancel) = 0;
    virtual HRESULT OnProgressMax(std::int32_t count, VARIANT_BOOL *cancel) = 0;
    virtual HRESULT OnProgressPos(std::int32_t position, VARIANT_BOOL *cancel) = 0;
    virtual HRESULT OnQueryCancel(VARIANT_BOOL *cancel) = 0;

protected:
    ~IStatusEvent() = default;
};

// Converter.ConvertMSI: fills a project file (a copy of a template) from an
// installer package.
struct IConvertMSI : IUnknown {
    // Appends to the project file, so the template's existing contents stay ahead of the added
    // lines; the project file must already exist.
    virtual HRESULT Convert(BSTR package, BSTR project, BSTR dataFolder) = 0;
    // The host keeps one sink; a later Advise replaces it and returns a cookie one higher, so only
    // the last cookie unadvises.
    virtual HRESULT Advise(IStatusEvent *sink, DWORD *cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;

protected:
    ~IConvertMSI() = default;
};
