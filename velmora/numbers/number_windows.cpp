#include "number_windows.h"
#include "window_catalog.h"

void registerNumberWindows(WindowCatalog &)
{
}
