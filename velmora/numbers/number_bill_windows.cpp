/*
 * Registers the number-type and number-customer windows by their titles, and the four number bills
 * under their kinds' captions, each bill created through newBill with its BillOf type.
 */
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
    catalog.addBill(numberStockInBill().caption, newBill<TFNumber_operation_stock>);
    catalog.addBill(numberSaleBill().caption, newBill<TFNumber_operation_sell>);
    catalog.addBill(numberTransferBill().caption, newBill<TFNumber_operation_remove>);
    catalog.addBill(numberLossBill().caption, newBill<TFNumber_operation_loss>);
}
