#include "maintain_stat_return.h"
#include "window_catalog.h"

void registerSendForRepairWindows(WindowCatalog &catalog)
{
    // The command opens the list; its 增加 and 修改 open the bill.
    catalog.addWindow(QStringLiteral("送修单"), [](AppContext &app, QWidget *parent) -> QWidget * {
        return new TFMaintain_stat_return(app, parent);
    });
}
