#include "number_windows.h"
#include "window_catalog.h"

// Each half of the subsystem registers its own windows.
void registerNumberBillWindows(WindowCatalog &catalog);
void registerNumberReportWindows(WindowCatalog &catalog);

void registerNumberWindows(WindowCatalog &catalog)
{
    registerNumberBillWindows(catalog);
    registerNumberReportWindows(catalog);
}
