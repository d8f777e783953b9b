// Purchase and sales statistics.
#include "window_catalog.h"

void registerGoodsStatistics(WindowCatalog &catalog)
{
    (void)catalog;
}
