#include "repair_windows.h"
#include "window_catalog.h"

void registerRepairWindows(WindowCatalog &)
{
}
