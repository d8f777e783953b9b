#include "window_catalog.h"

void registerSendForRepairWindows(WindowCatalog &)
{
}
