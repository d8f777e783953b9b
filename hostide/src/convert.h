// The host's project defaults (answered by IdeServices) and its package
// converter, Converter.ConvertMSI.
#pragma once

#include "com/types.h"

#include <string>
#include <vector>

namespace hostide {

class Host;

// Answers IdeServices' query for ProjectDefaults.
HRESULT queryProjectDefaults(Host *host, void **ppv);

// Writes the converter's ProgID and class and serves its class object.
HRESULT registerConverter(Host *host, const std::string &serverPath, std::vector<DWORD> &cookies);

} // namespace hostide
