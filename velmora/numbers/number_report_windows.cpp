#include "number_find.h"
#include "number_stat.h"
#include "window_catalog.h"

namespace
{

template <class W> void add(WindowCatalog &catalog, const QString &command)
{
    catalog.addWindow(command,
                      [](AppContext &app, QWidget *parent) -> QWidget * { return new W(app, parent); });
}

} // namespace

void registerNumberReportWindows(WindowCatalog &catalog)
{
    add<TFNumber_find_repertory>(catalog, QStringLiteral("号码库存"));
    add<TFNumber_find_form>(catalog, QStringLiteral("号码单据查找"));
    add<TFNumber_find_currency>(catalog, QStringLiteral("号码通用查找"));
    add<TFNumber_stat_repertory>(catalog, QStringLiteral("号码库存统计"));
    add<TFNumber_stat_sell>(catalog, QStringLiteral("号码销售统计"));
}
