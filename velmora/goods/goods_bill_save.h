#pragma once
// Saving a goods bill, without the window: the header checks and name
// resolution, then one transaction with the master row, the partner balance,
// every line through the stock ledger, and the lines themselves.
#include "goods_bill_kind.h"

#include <QDateTime>
#include <QVariant>
#include <stdexcept>

class DataSet;
class Database;

// A header check that stops the save; message() is what the user is told.
class BillRefusal : public std::runtime_error {
public:
    explicit BillRefusal(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};

struct GoodsBillHeader {
    QString orderId;
    QDateTime date;
    QString partnerName;
    QString clientId; // the partner picked; empty: found by partnerName, which must then name one partner
    QString storehouseName;
    QString toStorehouseName; // the transfer's receiving warehouse
    QString clerkId;
    QString receiverId;       // the transfer's receiving clerk
    QString accountName;
    Money settled; // paid or received with the bill
    Money open;    // left owing
    QString resume;
    QString savedNumber; // modify mode: the number the bill had when opened
    // Master columns only a kind's own window fills (the parts return's 站码).
    QList<QPair<QString, QVariant>> ownColumns;
};

struct ResolvedBill {
    GoodsBillHeader header;
    QString clientId;
    int storehouseId = 0;
    int toStorehouseId = 0;
    QVariant accountId;
    // The partner's row as the header checks read it, for the credit limit.
    bool receivable = false;
    Money creditLimit, balance;
};

// One header check of the save (a step from kHeaderChecks); throws BillRefusal.
void checkGoodsBillStep(Database &db, const GoodsBillKind &kind, const GoodsBillHeader &header, int lineCount,
                        SaveStep step);
// The header checks the kind's save steps do not list, in their order, then
// names to IDs.
ResolvedBill resolveGoodsBill(Database &db, const GoodsBillKind &kind, const GoodsBillHeader &header, int lineCount);
// True when the open amount stays within the partner's credit limit (or is 0),
// judged on the partner's row as the header checks read it.
bool withinCreditLimit(const GoodsBillKind &kind, const ResolvedBill &bill);
// Writes the bill in one transaction. A ledger refusal (store::StockRefusal) or
// a database error (DbError) undoes all of it; the lines stay in the data set.
// A save the server aborts as a deadlock or serialization failure is run again
// a few times before the error is let through.
void postGoodsBill(Database &db, const GoodsBillKind &kind, const ResolvedBill &bill, DataSet &lines,
                   store::StockWarnings *warnings);
