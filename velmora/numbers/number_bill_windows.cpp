#include "number_bill_window.h"
#include "number_client.h"
#include "number_type.h"
#include "window_catalog.h"

void registerNumberBillWindows(WindowCatalog &catalog)
{
    catalog.addWindow(QStringLiteral("设置号码类型"), [](AppContext &app, QWidget *parent) -> QWidget * {
        return new TFNumber_type(app, parent);
    });
    catalog.addWindow(QStringLiteral("号码顾客资料"), [](AppContext &app, QWidget *parent) -> QWidget * {
        return new TFNumber_operation_client(app, parent);
    });
    catalog.addBill(numberStockInBill().caption, [](AppContext &app, QWidget *parent) -> QDialog * {
        return new TFNumber_operation_stock(app, parent);
    });
    catalog.addBill(numberSaleBill().caption, [](AppContext &app, QWidget *parent) -> QDialog * {
        return new TFNumber_operation_sell(app, parent);
    });
    catalog.addBill(numberTransferBill().caption, [](AppContext &app, QWidget *parent) -> QDialog * {
        return new TFNumber_operation_remove(app, parent);
    });
    catalog.addBill(numberLossBill().caption, [](AppContext &app, QWidget *parent) -> QDialog * {
        return new TFNumber_operation_loss(app, parent);
    });
}
