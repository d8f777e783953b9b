#pragma once
// Saving a money bill, without the window: the header checks in their order,
// names to IDs, the credit limit, then one transaction with the master row,
// the partner balance and the lines.
#include "goods_bill_save.h" // BillRefusal
#include "money.h"
#include "money_bill_kind.h"

#include <QDateTime>

class DataSet;
class Database;

struct MoneyBillHeader {
    QString orderId;
    QDateTime date;
    QString partnerName;
    QString clientId; // the partner picked; empty: found by partnerName, which must name one partner
    QString storehouseName;
    QString clerkId;
    QString resume;
    QString choice; // the header choice box (a kind with one)
};

struct ResolvedMoneyBill {
    MoneyBillHeader header;
    QString clientId;
    QVariant storehouseId; // null for the kinds without a warehouse
    Money total;           // the sum of the lines' amounts
};

// The sum of the lines' amounts (an empty amount counts 0).
Money moneyBillTotal(const MoneyBillKind &kind, const DataSet &lines);
// The checks in the save's order; a refusal is a BillRefusal with the kind's text.
ResolvedMoneyBill resolveMoneyBill(Database &db, const MoneyBillKind &kind, const MoneyBillHeader &header,
                                   const DataSet &lines);
// One header check of the save (Number, Partner, Storehouse, Choice, Lines,
// Unused); throws BillRefusal.
void checkMoneyBillStep(Database &db, const MoneyBillKind &kind, const MoneyBillHeader &header, const DataSet &lines,
                        SaveStep step);
// True when the kind asks nothing or the total stays within the partner's limit.
bool moneyWithinCreditLimit(Database &db, const MoneyBillKind &kind, const ResolvedMoneyBill &bill);
// Writes the bill in one transaction (run again when the server aborts it as a
// deadlock). An account gone since the line was typed is a BillRefusal
// ("没有…这个资金帐户。"); it and any DbError undo all of it, and the lines
// stay in the data set unwritten.
void postMoneyBill(Database &db, const MoneyBillKind &kind, const ResolvedMoneyBill &bill, DataSet &lines);
