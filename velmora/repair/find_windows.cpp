// The repair search and its bill viewers.
#include "window_catalog.h"

void registerRepairFindWindows(WindowCatalog &catalog)
{
    (void)catalog;
}
