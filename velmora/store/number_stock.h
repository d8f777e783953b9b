#pragma once
// The phone-number stock: one head row per number type and warehouse in
// StockMaster (no quantity, no cost layers) and one StockDetail row per number
// (IMEI = the number, SN = the card). Every operation runs inside the caller's
// transaction; refusals are StockRefusal with the text the bill shows.
#include "database.h"
#include "stock_ledger.h"

#include <QString>

namespace store {

// "号码：" + number + "已存在。"
QString numberExistsMessage(const QString &number);
// "库存中没有该号码。"
QString numberNotInStockMessage();

// The head row of a type in a warehouse, locked until the transaction ends;
// made by the first stock-in. Two first stock-ins of one type make one row.
qlonglong LockNumberHead(Database &db, const QString &numberType, int storehouseId);

// Puts a number into stock under its type. A number already in stock anywhere
// (or an IMEI of a handset) is refused.
void PostNumberIn(Database &db, const QString &numberType, int storehouseId, const QString &number, const QString &sn);
// The same onto a head row the caller has locked (a bill of many numbers locks it once).
void PostNumberIn(Database &db, qlonglong headId, const QString &number, const QString &sn);

struct NumberTaken {
    QString numberType;
    QString sn;
};
// Removes exactly this number's row in this warehouse and tells its type and
// card. Missing there (sold, lost, moved or taken by another bill meanwhile) is
// refused.
NumberTaken TakeNumberOut(Database &db, const QString &number, int storehouseId);

// Takes the number out of one warehouse and puts it into the other under its
// own type; returns what it took.
NumberTaken MoveNumber(Database &db, const QString &number, int fromStorehouseId, int toStorehouseId);

// Where a number lies now: its warehouse and type; storehouseId 0 when it is not in stock.
struct NumberPlace {
    int storehouseId = 0;
    QString numberType;
    QString sn;
};
NumberPlace FindNumber(Database &db, const QString &number);

// A bill's numbers at once, in a fixed number of statements whatever their
// number. A refusal names the first line, in line order, that cannot go.
class NumberRefusal : public StockRefusal {
public:
    NumberRefusal(const QString &message, int line) : StockRefusal(message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

struct NumberIn {
    qlonglong head = 0; // a head row the caller has locked
    QString number, sn;
};
void PostNumbersIn(Database &db, const QList<NumberIn> &numbers);

struct NumberOut : NumberTaken {
    QVariant buyLine; // the stock-in line the number leaves by (NumberBuyDetail.RecordID)
};
QList<NumberOut> TakeNumbersOut(Database &db, const QStringList &numbers, int storehouseId);
// Into the other warehouse under each number's own type, the head rows locked
// in type order.
QList<NumberOut> MoveNumbers(Database &db, const QStringList &numbers, int fromStorehouseId, int toStorehouseId);

} // namespace store
