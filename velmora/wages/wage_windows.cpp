/*
 * Registers the wage and commission windows in a window catalog under their menu captions, each
 * through a factory that builds the window from the app context and parent widget.
 */
#include "wage_windows.h"

#include "pay_bonus_window.h"
#include "pay_list_window.h"
#include "pay_stat_windows.h"
#include "wage_setup_windows.h"
#include "window_catalog.h"

namespace {
template <class W>
void add(WindowCatalog &catalog, const QString &caption)
{
    // The lambda captures nothing, so W must be constructible from (AppContext &, QWidget *).
    catalog.addWindow(caption, [](AppContext &app, QWidget *parent) -> QWidget * { return new W(app, parent); });
}
} // namespace

void registerWagesWindows(WindowCatalog &catalog)
{
    add<TFPay_bonus_setup>(catalog, QStringLiteral("提成项目设置"));
    add<TFPay_item_setup>(catalog, QStringLiteral("工资项目设置"));
    add<TFPay_list>(catalog, QStringLiteral("工资表"));
    add<TFPay_bonus>(catalog, QStringLiteral("提成工资"));
    registerPayStatWindows(catalog);
}
