#pragma once
// The deep check of the books: what every bill wrote must agree with the stock
// and the partner balances it moved. Read-only, in one snapshot, so a shop can
// run it on a live database.
#include "client_balance.h"
#include "database.h"

#include <QList>
#include <QString>

namespace store
{

// How one bill kind moves the books, as far as the check needs to know.
struct BookKind {
    enum class Stock { None, In, Out, Move };
    QString masterTable, detailTable;
    Stock stock = Stock::None;
    QString storehouseColumn = QStringLiteral("StorehouseID");
    QString toStorehouseColumn; // Move: the receiving warehouse
    bool postsBalance = false;
    BalanceDirection direction = BalanceDirection::Credit;
    // What the balance moved by: a master column (the amount left owing), or
    // else the sum of a line column.
    QString masterAmountColumn;
    QString lineAmountColumn;
    // Set for bills that move phone numbers: the line column holding the
    // number, one number a line.
    QString numberColumn;
    // A bill that may stand without lines (a dispatch whose lines were all taken back).
    bool linesOptional = false;
    // Lines that never name a handset (the parts bills have no IMEI column).
    bool handsetLines = true;
};

// Every bill kind there is; a new kind joins with one entry.
const QList<BookKind> &billBookKinds();

struct BookDisagreement {
    QString what, where, expected, found;
    QString text() const; // "what at where: expected …, found …"
};

// Per goods and warehouse: stock quantity = Σ movements, = Σ batch units; one
// cost layer per batch; each IMEI and each phone number in stock once, where
// its bills left it; each
// partner's balance = opening + Σ postings; every master has lines and every
// line a master. Empty when the books agree.
QList<BookDisagreement> CheckBooks(Database &db, const QList<BookKind> &kinds = billBookKinds());

} // namespace store
