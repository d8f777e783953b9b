/*
 * Registers the five number report windows in the catalog, each under its caption with the
 * function that builds its report definition.
 */
#include "number_find.h"
#include "number_stat.h"
#include "reports.h"

void registerNumberReportWindows(WindowCatalog &catalog)
{
    addReportWindow(catalog, QStringLiteral("号码库存"), numberStockReport);
    addReportWindow(catalog, QStringLiteral("号码单据查找"), numberBillSearchReport);
    addReportWindow(catalog, QStringLiteral("号码通用查找"), numberGeneralSearchReport);
    addReportWindow(catalog, QStringLiteral("号码库存统计"), numberStockStatReport);
    addReportWindow(catalog, QStringLiteral("号码销售统计"), numberSaleStatReport);
}
