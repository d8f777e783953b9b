// The IDE's helper objects the options pages reach: the validation-module
// collection and its modules, the source-control provider and the update
// agent. Operations appear in interface order.
#pragma once

#include "com/types.h"

// Declares identifiers and vtable layouts for the helper objects the options pages reach: an
// indexed collection of validation modules, each known by its path; a source-control provider that
// is asked and run by feature number; and an agent that keeps check intervals in days under a
// string key. As with the IDE interfaces, the slot order is the contract and can't change.
constexpr CLSID CLSID_ValidationModule = com::guid("{980A5C8F-2640-4ED7-B977-D14870818390}");
constexpr IID IID_IValidationModule = com::guid("{F592461F-1E71-4A82-92EF-B8EA98EEBF90}");
constexpr IID IID_IValidationModules = com::guid("{5B2E1C70-3D4A-4F8B-9A61-2C7D8E9F0A13}");
constexpr IID IID_ISourceControl = com::guid("{7A634865-61A9-11D4-83FF-00B0D023B212}");
constexpr CLSID CLSID_UpdateAgent = com::guid("{FFF2D28F-E4EE-44D9-8104-8E71556757F6}");
constexpr IID IID_IUpdateAgent = com::guid("{777180A8-6FE2-4591-9EC3-65B823307861}");

// The provider's advanced options dialog.
constexpr std::int32_t kSccFeatureAdvanced = 10;

struct IValidationModule : IUnknown {
    virtual HRESULT get_ModulePath(BSTR *path) = 0;
    virtual HRESULT put_ModulePath(BSTR path) = 0;
    virtual HRESULT SetModuleFlags(std::int32_t flags) = 0;

protected:
    ~IValidationModule() = default;
};

struct IValidationModules : IUnknown {
    // Item takes an index but Remove takes a path, so removing a module needs its ModulePath
    // rather than its position.
    virtual HRESULT Item(std::int32_t index, IValidationModule **module) = 0;
    virtual HRESULT Count(std::int32_t *count) = 0;
    virtual HRESULT Add(IValidationModule *module) = 0;
    virtual HRESULT Remove(BSTR path) = 0;

protected:
    ~IValidationModules() = default;
};

struct ISourceControl : IUnknown {
    virtual HRESULT IsAvailable(VARIANT_BOOL *available) = 0;
    // feature takes values such as kSccFeatureAdvanced; offered carries the answer, and
    // RunFeature's outcome comes back in result.
    virtual HRESULT QueryFeature(std::int32_t feature, VARIANT_BOOL *offered) = 0;
    virtual HRESULT RunFeature(std::int32_t feature, std::int32_t *result) = 0;

protected:
    ~ISourceControl() = default;
};

struct IUpdateAgent : IUnknown {
    virtual HRESULT SetCheckInterval(BSTR key, std::int32_t days) = 0;
    virtual HRESULT GetCheckInterval(BSTR key, std::int32_t *days) = 0;

protected:
    ~IUpdateAgent() = default;
};
