// The host's helper objects, reached from the shell, the settings and
// CoCreateInstance.
#pragma once

#include "hostide/host.h"

#include <vector>

namespace hostide
{

// New objects, one reference each.
IUnknown *newValidationModules(Host *host);
// Null, a foreign object or a provider, as the setting "SourceControl" says.
IUnknown *newSourceControl(Host *host);
// The Crossmend commands and any other named command.
HRESULT executeCommand(Host *host, BSTR name, VARIANT_BOOL *flag1, VARIANT_BOOL *flag2, VARIANT_BOOL *flag3,
                       BSTR *text, VARIANT_BOOL *result);
// Serves the update agent and the validation module class.
void registerToolObjects(Host *host, std::vector<DWORD> &cookies);

} // namespace hostide
