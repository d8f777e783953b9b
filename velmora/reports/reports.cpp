/*
 * Fills the window catalogue with the statistics windows. Four report windows are added here by
 * command, each built from its descriptor function, and then the goods, money, stock and
 * stock-movement groups each add their own.
 */
#include "reports.h"

#include "money_reports.h"
#include "stat_center.h"
#include "stat_client.h"
#include "window_catalog.h"

// Each group of statistics registers its own windows.
void registerGoodsStatistics(WindowCatalog &catalog);
void registerMoneyStatistics(WindowCatalog &catalog);
void registerStockReports(WindowCatalog &catalog);
void registerStockMovementReports(WindowCatalog &catalog);

void addReportWindow(WindowCatalog &catalog, const QString &command, ReportDef (*describe)())
{
    // The factory calls describe again each time the command opens a window, so every TFReport
    // gets a fresh descriptor.
    catalog.addWindow(command, [describe](AppContext &app, QWidget *parent) -> QWidget * {
        return new TFReport(app, describe(), parent);
    });
}

void registerReportWindows(WindowCatalog &catalog)
{
    addReportWindow(catalog, QStringLiteral("查找中心"), searchCenterReport);
    addReportWindow(catalog, QStringLiteral("顾客资料查找"), clientSearchReport);
    addReportWindow(catalog, QStringLiteral("其它收入统计"), otherEarningReport);
    addReportWindow(catalog, QStringLiteral("费用统计"), chargeReport);
    registerGoodsStatistics(catalog);
    registerMoneyStatistics(catalog);
    registerStockReports(catalog);
    registerStockMovementReports(catalog);
}
