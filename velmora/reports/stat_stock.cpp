// Stock status, stock count and the price lists.
#include "window_catalog.h"

void registerStockReports(WindowCatalog &catalog)
{
    (void)catalog;
}
