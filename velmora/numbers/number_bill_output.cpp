// What a number bill hands out: its print and its export.
#include "number_bill_window.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "number_bill_save.h"
#include "report_preview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

// Fills the print variables from the header boxes: djh gets the bill number, the kind's date
// variable gets the date as yyyy-MM-dd, and jsr gets the handler; the kind names the warehouse
// variables.
ReportData TFNumberBill::reportData() const
{
    ReportData data;
    data.set(QStringLiteral("djh"), Enumber->text());
    data.set(kind_.dateVariable, DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    data.set(kind_.storeVariable, ComboBox1->currentText());
    // Set only when the window has the receiving-warehouse box.
    if (InStoreBox)
        data.set(kind_.inStoreVariable, InStoreBox->currentText());
    data.set(QStringLiteral("jsr"), ComboBox2->currentText());
    data.set(QStringLiteral("Resume"), Edit4->text());
    // With the type box, SumCost is the sum of Cost.
    if (TypeBox) {
        data.set(QStringLiteral("lx"), TypeBox->currentText());
        data.set(QStringLiteral("SumCost"), numberLinesSum(*lines_, QStringLiteral("Cost")).toString(2));
    }
    // With the account box, Summoney takes the Cost sum and SumCost the TotalCost sum, so SumCost
    // stands for a different column here than with the type box.
    if (AccountBox) {
        data.set(QStringLiteral("AccName"), AccountBox->currentText());
        data.set(QStringLiteral("Summoney"), numberLinesSum(*lines_, QStringLiteral("Cost")).toString(2));
        data.set(QStringLiteral("SumCost"), numberLinesSum(*lines_, QStringLiteral("TotalCost")).toString(2));
    }
    // The lines go into the band named "lines" of the report.
    fillBand(data, QStringLiteral("lines"), *lines_);
    return data;
}

void TFNumberBill::print()
{
    // Prints with the kind's own template, e.g. hmsr for the stock-in.
    printLines(kind_.reportName, reportData());
}
