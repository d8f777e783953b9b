// Money statistics: income against expense, accounts, partners.
#include "reports.h"
#include "stat_money.h"
#include "window_catalog.h"

// Adds the three money reports to the catalog: income against expense, the fund accounts and the
// partner statistics.
void registerMoneyStatistics(WindowCatalog &catalog)
{
    addReportWindow(catalog, QStringLiteral("收支对比"), balanceReport);
    addReportWindow(catalog, QStringLiteral("资金帐户"), accountReport);
    addReportWindow(catalog, QStringLiteral("往来统计"), reciprocationReport);
}
