#include "window_catalog.h"

void registerNumberBillWindows(WindowCatalog &)
{
}
