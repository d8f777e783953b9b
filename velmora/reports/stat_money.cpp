// Money statistics: income against expense, accounts, partners.
#include "window_catalog.h"

void registerMoneyStatistics(WindowCatalog &catalog)
{
    (void)catalog;
}
