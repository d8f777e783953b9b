#include "window_catalog.h"

void registerNumberReportWindows(WindowCatalog &)
{
}
