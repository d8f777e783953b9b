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

// Sets the header variables, then sums, renames and filters them, and finally adds the lines as
// the "lines" band.
ReportData TFMoneyBill::reportData() const
{
    ReportData data;
    // The total is taken once from the lines and is used for the written-out amount and SumCost.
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
    // SumCost is set only for kinds with a partner, while BigMoney is set for every kind.
    if (kind_.hasPartner())
        data.set(QStringLiteral("SumCost"), sum.toString(2));
    if (ChoiceBox)
        data.set(QStringLiteral("Choice"), ChoiceBox->currentText());
    for (const auto &[variable, field] : kind_.sumVariables) {
        Money fieldSum;
        // When the lines lack the field, f is -1, the loop never runs and the variable is set from
        // an untouched Money; null cells are skipped.
        const int f = lines_->fieldIndex(field);
        for (int row = 0; f >= 0 && row < lines_->recordCount(); ++row)
            if (!lines_->valueAt(row, f).isNull())
                fieldSum += Money::fromVariant(lines_->valueAt(row, f));
        data.set(variable, fieldSum.toString(2));
    }
    // Renaming runs after the sums, so sum variables can be renamed too; a name that was never set
    // is skipped.
    for (const auto &[from, to] : kind_.renamedVariables)
        if (data.variables.contains(from))
            data.variables.insert(to, data.variables.take(from));
    // The filter runs after renaming, so reportVariables must list the new names, e.g. djh rather
    // than TableID. keys() returns a copy, so removing entries inside the loop is allowed.
    if (!kind_.reportVariables.isEmpty())
        for (const QString &name : data.variables.keys())
            if (!kind_.reportVariables.contains(name))
                data.variables.remove(name);
    fillBand(data, QStringLiteral("lines"), *lines_);
    return data;
}

void TFMoneyBill::print()
{
    printLines(kind_.reportName, reportData());
}

void registerMoneyWindows(WindowCatalog &catalog)
{
    // The viewers are registered first, and then each bill caption is paired with its window's
    // factory.
    registerMoneyViewers();
    catalog.addBill(QStringLiteral("收款单"), newBill<TFMoney_gathering>);
    catalog.addBill(QStringLiteral("付款单"), newBill<TFMoney_payment>);
    catalog.addBill(QStringLiteral("其它收入单"), newBill<TFMoney_other_earning>);
    catalog.addBill(QStringLiteral("费用单"), newBill<TFMoney_charge>);
    catalog.addBill(QStringLiteral("提现、存款、转帐单"), newBill<TFMoney_transfer>);
}
