#pragma once
// A month's commission per clerk (PutCost): counted or computed from the sales
// of a date range and written in one transaction, every clerk or none.
// Domain operations on Database; no widgets.
#include "formula.h"

#include <QDate>
#include <QString>

class Database;

namespace wages {

struct CommissionPeriod {
    int year = 0;
    int month = 0;
    QDate from, to; // whole days, both included
};

// Which amount a line's commission rate applies to (按销售额计算 / 按利润计算).
enum class CommissionBase { Amount, Profit };

bool MonthHasCommission(Database &db, int year, int month);

// 按数量计算: the month's rows replaced by one per clerk with the handsets
// (main and ordinary models) and numbers the clerk sold; no item chosen yet,
// so 提成工资 is 0.
void ComputeCommissionByQuantity(Database &db, const CommissionPeriod &period);

// 按提成率计算: the month's rows replaced by one per clerk with handset and
// other sales amounts, the profit, and the commission: each sales line once,
// its amount or profit times the rate its goods carry in the bill's
// warehouse (0 when none) / 100.
void ComputeCommissionByRate(Database &db, const CommissionPeriod &period, CommissionBase base);

// The sales figures a commission formula is computed from.
struct CommissionFigures {
    Money masterSell, generalSell, numberSell;
};

// What an item's formula gives for one row: its name and the commission, or
// ok false when the item does not exist or its formula fails for these figures.
struct CommissionItemResult {
    bool ok = false;
    QString itemName;
    FormulaResult wage;
};
CommissionItemResult CommissionForItem(Database &db, const QString &itemId, const CommissionFigures &figures);

} // namespace wages
