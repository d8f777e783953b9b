// What a money bill hands out: its print, its export, and the windows and
// viewers it registers.
#include "money_bill_window.h"

#include "app_context.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "helpers.h"
#include "money_bill_save.h"
#include "report_preview.h"
#include "window_catalog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

ReportData TFMoneyBill::reportData() const
{
    ReportData data;
    const Money sum = total();
    data.set(QStringLiteral("TableID"), Enumber->text());
    data.set(QStringLiteral("TableDate"), DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    if (kind_.hasStorehouse)
        data.set(QStringLiteral("StoreName"), ComboBox1->currentText());
    data.set(QStringLiteral("Clerk"), ComboBox2->currentText());
    if (kind_.hasPartner())
        data.set(QStringLiteral("Client"), Edit1->text());
    data.set(QStringLiteral("Resume"), Edit4->text());
    data.set(QStringLiteral("BigMoney"), MoneyToChinese(sum));
    if (kind_.hasPartner())
        data.set(QStringLiteral("SumCost"), sum.toString(2));
    fillBand(data, QStringLiteral("lines"), *lines_);
    return data;
}

void TFMoneyBill::print()
{
    const ReportData data = reportData();
    DBGridEh1->setUpdatesEnabled(false);
    PrintReport(app_, this, kind_.reportName, data);
    DBGridEh1->setUpdatesEnabled(true);
}

void registerMoneyWindows(WindowCatalog &catalog)
{
    registerMoneyViewers();
    catalog.addBill(QStringLiteral("收款单"), [](AppContext &app, QWidget *parent) -> QDialog * {
        return new TFMoney_gathering(app, parent);
    });
    catalog.addBill(QStringLiteral("付款单"), [](AppContext &app, QWidget *parent) -> QDialog * {
        return new TFMoney_payment(app, parent);
    });
    catalog.addBill(QStringLiteral("其它收入单"), [](AppContext &app, QWidget *parent) -> QDialog * {
        return new TFMoney_other_earning(app, parent);
    });
    catalog.addBill(QStringLiteral("费用单"), [](AppContext &app, QWidget *parent) -> QDialog * {
        return new TFMoney_charge(app, parent);
    });
    catalog.addBill(QStringLiteral("提现、存款、转帐单"), [](AppContext &app, QWidget *parent) -> QDialog * {
        return new TFMoney_transfer(app, parent);
    });
}
