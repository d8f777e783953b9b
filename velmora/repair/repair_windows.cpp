/*
 * Puts every repair window into the catalog by calling each part's registration function in turn,
 * the ticket windows first and the search windows last.
 */
#include "repair_windows.h"
#include "window_catalog.h"

// Each part of the subsystem registers its own windows.
void registerTicketWindows(WindowCatalog &catalog);
void registerSendForRepairWindows(WindowCatalog &catalog);
void registerPartsBillWindows(WindowCatalog &catalog);
void registerRepairEarningWindows(WindowCatalog &catalog);
void registerRepairFindWindows(WindowCatalog &catalog);

void registerRepairWindows(WindowCatalog &catalog)
{
    registerTicketWindows(catalog);
    registerSendForRepairWindows(catalog);
    registerPartsBillWindows(catalog);
    registerRepairEarningWindows(catalog);
    registerRepairFindWindows(catalog);
}
