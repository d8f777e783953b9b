#pragma once
// Saving a number bill without the window: the header checks in the kind's
// order, names to IDs, then one transaction with the master row, the stock
// effect of every line and the lines themselves.
#include "goods_bill_save.h" // BillRefusal
#include "money.h"
#include "number_bill_kind.h"

#include <QDateTime>
#include <QVariant>
#include <functional>

class DataSet;
class Database;

struct NumberBillHeader {
    QString orderId;
    QDateTime date;
    QString numberType; // stock-in
    QString storehouseName;
    QString inStorehouseName; // transfer
    QString clerkId;
    QString resume;
    QString accountName; // sale
};

struct ResolvedNumberBill {
    NumberBillHeader header;
    int storehouseId = 0;
    int inStorehouseId = 0;
    QVariant accountId;
};

// A line the stock refused at save; `row` is the line to put the cursor on.
class NumberLineRefusal : public BillRefusal {
public:
    NumberLineRefusal(const QString &message, int row) : BillRefusal(message), row_(row) {}
    int row() const { return row_; }

private:
    int row_;
};

// "号码“n”在本单据第r行已经输入，不能重复。" (r counted from 1).
QString numberTwiceMessage(const QString &number, int row);

// The checks in the kind's order; a refusal is a BillRefusal with the kind's
// text. At the handler step, once the handler is there, confirmClerk runs
// (the password); at the lines step, before they are looked at, storeLine
// (the window's line being typed). Either false ends the save silently with
// an empty BillRefusal. A number on two lines is a NumberLineRefusal on the
// second.
ResolvedNumberBill resolveNumberBill(Database &db, const NumberBillKind &kind, const NumberBillHeader &header,
                                     const DataSet &lines, const std::function<bool()> &confirmClerk = {},
                                     const std::function<bool()> &storeLine = {});

// Writes the bill in one transaction (run again when the server aborts it as a
// deadlock). A number the stock refuses is a NumberLineRefusal; it and any
// DbError undo all of it and the lines stay in the data set unwritten.
void postNumberBill(Database &db, const NumberBillKind &kind, const ResolvedNumberBill &bill, DataSet &lines);

// The sum of a money column of the lines (an empty amount counts 0).
Money numberLinesSum(const DataSet &lines, const QString &field);
