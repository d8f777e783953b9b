/*
 * Writes settings onto the plain stock rows of StockMaster in groups of keys. Each public setter
 * passes a SET clause and its bound values to updateRows. updateRows splits the row keys into
 * groups of at most 200 and runs one UPDATE per group, all inside one runTransaction call.
 */
#include "stock_settings.h"

#include <algorithm>

namespace store
{

namespace
{

// Keys a statement at a time, each bound: a search may list thousands of rows.
constexpr qsizetype kKeysPerStatement = 200;

// `set` is pasted into the statement as text while `values` are bound. Key parameters are named
// k0, k1 and so on, counted from the group's start. Example: 450 rows make groups of 200, 200 and
// 50 keys, and the last group binds k0 to k49.
void updateRows(Database &db, const QString &set, const Params &values, const QList<qlonglong> &rows)
{
    runTransaction(db, [&] {
        for (qsizetype from = 0; from < rows.size(); from += kKeysPerStatement) {
            Params p = values;
            QStringList marks;
            for (qsizetype i = from; i < std::min(rows.size(), from + kKeysPerStatement); ++i) {
                marks << QStringLiteral(":k%1").arg(i - from);
                p.append({QStringLiteral("k%1").arg(i - from), rows.at(i)});
            }
            // NumberType IS NULL keeps number rows unchanged even when their keys are in the list.
            // An empty list runs no statement.
            db.exec(QStringLiteral("UPDATE StockMaster SET %1 WHERE NumberType IS NULL AND RecordID IN (%2)")
                        .arg(set, marks.join(u',')),
                    p);
        }
    });
}

} // namespace

void SetStockLimits(Database &db, const QList<qlonglong> &stockRows, int upper, int lower)
{
    updateRows(db, QStringLiteral("StockUpper = :u, StockLower = :l"),
               {{QStringLiteral("u"), upper}, {QStringLiteral("l"), lower}}, stockRows);
}

void SetCommissionRate(Database &db, const QList<qlonglong> &stockRows, Money rate)
{
    updateRows(db, QStringLiteral("Rate = :r"), {{QStringLiteral("r"), rate.toDouble()}}, stockRows);
}

} // namespace store
