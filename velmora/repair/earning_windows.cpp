// Repair income and the lists of the parts and income bills.
#include "window_catalog.h"

void registerRepairEarningWindows(WindowCatalog &catalog)
{
    (void)catalog;
}
