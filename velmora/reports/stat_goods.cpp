// Purchase and sales statistics.
#include "stat_goods.h"

#include "reports.h"
#include "window_catalog.h"

// Each window is registered under its caption with the function that builds its report definition.
void registerGoodsStatistics(WindowCatalog &catalog)
{
    addReportWindow(catalog, QStringLiteral("进货统计"), purchaseStatReport);
    addReportWindow(catalog, QStringLiteral("销售统计"), salesStatReport);
    addReportWindow(catalog, QStringLiteral("业绩排行"), salesRankingReport);
}
