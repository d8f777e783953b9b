#include "wage_windows.h"

#include "wage_setup_windows.h"
#include "window_catalog.h"

namespace {
template <class W>
void add(WindowCatalog &catalog, const QString &caption)
{
    catalog.addWindow(caption, [](AppContext &app, QWidget *parent) -> QWidget * { return new W(app, parent); });
}
} // namespace

void registerWagesWindows(WindowCatalog &catalog)
{
    add<TFPay_bonus_setup>(catalog, QStringLiteral("提成项目设置"));
    add<TFPay_item_setup>(catalog, QStringLiteral("工资项目设置"));
}
