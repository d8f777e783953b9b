#include "reports.h"

#include "money_reports.h"
#include "stat_center.h"
#include "stat_client.h"
#include "window_catalog.h"

void registerReportWindows(WindowCatalog &catalog)
{
    catalog.addWindow(QStringLiteral("查找中心"),
                      [](AppContext &app, QWidget *parent) -> QWidget * { return new TFStat_Center(app, parent); });
    catalog.addWindow(QStringLiteral("顾客资料查找"),
                      [](AppContext &app, QWidget *parent) -> QWidget * { return new TFStat_client(app, parent); });
    catalog.addWindow(QStringLiteral("其它收入统计"),
                      [](AppContext &app, QWidget *parent) -> QWidget * { return new TFStat_other_earning(app, parent); });
    catalog.addWindow(QStringLiteral("费用统计"),
                      [](AppContext &app, QWidget *parent) -> QWidget * { return new TFStat_charge(app, parent); });
}
