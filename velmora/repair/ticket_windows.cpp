#include "maintain_form.h"
#include "maintain_parameter.h"
#include "window_catalog.h"

void registerTicketWindows(WindowCatalog &catalog)
{
    catalog.addWindow(QStringLiteral("维修单参数设置"),
                      [](AppContext &app, QWidget *parent) -> QWidget * { return new TFMaintain_parameter(app, parent); });
    catalog.addWindow(QStringLiteral("维修单"),
                      [](AppContext &app, QWidget *parent) -> QWidget * { return new TFMaintain_form(app, parent); });
}
