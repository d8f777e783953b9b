#include "window_catalog.h"

void registerTicketWindows(WindowCatalog &)
{
}
