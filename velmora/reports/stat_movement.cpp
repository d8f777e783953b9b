// Stock movement, goods across warehouses, price adjustments and compensation.
#include "window_catalog.h"

void registerStockMovementReports(WindowCatalog &catalog)
{
    (void)catalog;
}
