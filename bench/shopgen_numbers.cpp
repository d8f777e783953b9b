/*
 * Fills a new database with a history of phone numbers: warehouses 1 to `warehouses`, clerks and
 * number types, then stock-in bills of up to fifty numbers spread evenly over `years` years ending
 * today. Right after each number is bought, `live` writes the rest of its life: up to two
 * transfers per pass, then a sale, a loss or staying in stock, and about one sold or lost number
 * in ten is bought back and lives again. Master and detail BulkTables are chained so heads go in
 * before lines, and the numbers still held become stock rows under one head per type and
 * warehouse, all in one transaction.
 */
#include "shopgen_numbers.h"

#include "bulk_table.h"
#include "database.h"
#include "schema/schema.h"

#include <QDateTime>
#include <QMap>
#include <QRandomGenerator>

namespace
{

// A quoted timestamp `day` days after `first`, at 08:00 plus `minute` minutes; callers pass a
// counter % 600, so times fall between 08:00 and 17:59, e.g. minute 125 gives 10:05.
QString when(const QDate &first, int day, int minute)
{
    return q(QDateTime(first.addDays(day), QTime(8, 0).addSecs(minute * 60))
                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

} // namespace

void generateNumberShop(Database &db, const NumberShopSize &size, unsigned seed)
{
    QRandomGenerator rnd(seed);
    schema::ensure(db);
    Transaction tx(db);
    // Emptied so warehouses can take ids 1 to `warehouses`, the range every store number below is
    // drawn from.
    db.execRaw(QStringLiteral("DELETE FROM Storehouse"));
    for (int w = 1; w <= size.warehouses; ++w)
        db.execRaw(QStringLiteral("INSERT INTO Storehouse(StorehouseID, StorehouseName) VALUES(%1,'仓库%1')")
                       .arg(w));
    db.execRaw(
        QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
    for (int c = 0; c < size.clerks; ++c)
        db.execRaw(
            QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, DepartID) VALUES('E%1','员工%1','001')")
                .arg(c));
    for (int t = 0; t < size.types; ++t)
        db.execRaw(QStringLiteral("INSERT INTO NumberType(NumberType, Remark) VALUES('类型%1','')").arg(t));

    // Each detail table is chained to its master, so master rows are written before their lines.
    BulkTable buyM(db, QStringLiteral("INSERT INTO NumberBuyMaster(OrderID, BuyDate, NumberType, "
                                      "StorehouseID, Amount, ClerkID, Resume)"));
    BulkTable buyD(db, QStringLiteral("INSERT INTO NumberBuyDetail(OrderID, Number, SN, Cost, Remark)"),
                   &buyM);
    BulkTable moveM(db,
                    QStringLiteral("INSERT INTO NumberExchangeMaster(OrderID, ExchangeDate, OutStorehouseID, "
                                   "InStorehouseID, Amount, ClerkID, Resume)"));
    BulkTable moveD(
        db, QStringLiteral("INSERT INTO NumberExchangeDetail(OrderID, Number, SN, NumberType, Remark)"),
        &moveM);
    BulkTable sellM(
        db, QStringLiteral("INSERT INTO NumberSellMaster(OrderID, BuyDate, StorehouseID, Amount, Cost, "
                           "TotalCost, ClerkID, Resume)"));
    BulkTable sellD(
        db,
        QStringLiteral("INSERT INTO NumberSellDetail(OrderID, Number, SN, NumberType, ClerkID, Cost, "
                       "TotalCost, Remark)"),
        &sellM);
    BulkTable loseM(
        db, QStringLiteral("INSERT INTO NumberLoseMaster(OrderID, LoseDate, StorehouseID, ClerkID, Resume)"));
    BulkTable loseD(
        db, QStringLiteral("INSERT INTO NumberLoseDetail(OrderID, Number, SN, NumberType, Remark)"), &loseM);

    const int days = size.years * 365;
    // Day 0 is `days` days before today, so every bill lies in the past.
    const QDate first = QDate::currentDate().addDays(-days);
    const int perBill = 50;
    int bills = 0, moves = 0, sales = 0, losses = 0;
    struct Held {
        QString type, sn;
        int store;
    };
    // Keyed by number, so the stock rows come out in number order.
    QMap<QString, Held> stock; // what is left, by number
    auto clerk = [&] { return q(QStringLiteral("E%1").arg(rnd.bounded(size.clerks))); };
    // One number's life from its stock-in on `day`; a re-bought number lives again.
    auto live = [&](const QString &number, const QString &sn, const QString &type, int store, int day) {
        const QString t = q(type);
        while (true) {
            // Up to two transfers, each 1 to a quarter of the remaining days later; with 1095 days
            // at day 100 a jump is at most 248.
            for (int m = int(rnd.bounded(3)); m > 0 && day < days - 1; --m) {
                day += 1 + int(rnd.bounded(qMax(1, (days - day) / 4)));
                if (day >= days)
                    break;
                // r runs 0 to warehouses − 2, so the target is never the current warehouse: with 4
                // warehouses, store 2 moves to 3, 4 or 1.
                const int to = 1 + int((store + rnd.bounded(size.warehouses - 1)) % size.warehouses);
                const QString order = q(QStringLiteral("ND%1").arg(++moves, 8, 10, QLatin1Char('0')));
                moveM.add(QStringLiteral("(%1,%2,%3,%4,1,%5,'')")
                              .arg(order, when(first, day, moves % 600))
                              .arg(store)
                              .arg(to)
                              .arg(clerk()));
                moveD.add(QStringLiteral("(%1,%2,%3,%4,'')").arg(order, q(number), q(sn), t));
                store = to;
            }
            // Below 50 sold, 50 to 54 lost, 55 and up kept; a day past the end also keeps the
            // number.
            const int fate = int(rnd.bounded(100));
            day += 1 + int(rnd.bounded(qMax(1, (days - day) / 3)));
            if (fate >= 55 || day >= days) {
                stock.insert(number, {type, sn, store});
                return;
            }
            if (fate < 50) {
                const QString order = q(QStringLiteral("NX%1").arg(++sales, 8, 10, QLatin1Char('0')));
                const int cost = 20 + int(rnd.bounded(200));
                sellM.add(QStringLiteral("(%1,%2,%3,1,%4,5,%5,'')")
                              .arg(order, when(first, day, sales % 600))
                              .arg(store)
                              .arg(cost)
                              .arg(clerk()));
                sellD.add(QStringLiteral("(%1,%2,%3,%4,%5,%6,5,'')")
                              .arg(order, q(number), q(sn), t, clerk())
                              .arg(cost));
            } else {
                const QString order = q(QStringLiteral("NB%1").arg(++losses, 8, 10, QLatin1Char('0')));
                loseM.add(QStringLiteral("(%1,%2,%3,%4,'')")
                              .arg(order, when(first, day, losses % 600))
                              .arg(store)
                              .arg(clerk()));
                loseD.add(QStringLiteral("(%1,%2,%3,%4,'')").arg(order, q(number), q(sn), t));
            }
            // One in ten comes back in a stock-in bill of its own.
            if (rnd.bounded(10) != 0 || ++day >= days)
                return;
            // The re-bought number gets its own one-line stock-in bill, at cost 10, in the
            // warehouse it left, and its life then runs again from there.
            const QString order = q(QStringLiteral("NR%1").arg(++bills, 8, 10, QLatin1Char('0')));
            buyM.add(QStringLiteral("(%1,%2,%3,%4,1,%5,'')")
                         .arg(order, when(first, day, bills % 600), t)
                         .arg(store)
                         .arg(clerk()));
            buyD.add(QStringLiteral("(%1,%2,%3,10,'再次入库')").arg(order, q(number), q(sn)));
        }
    };

    // Rounded up: 1234 numbers give 25 bills, the last holding 34.
    const int stockIns = (size.numbers + perBill - 1) / perBill;
    for (int b = 0; b < stockIns; ++b) {
        // Spread evenly over the period; 64-bit so b * (days − 1) cannot overflow, e.g. b 24 of 25
        // over 1095 days lands on day 1050.
        const int day = int(qint64(b) * (days - 1) / stockIns);
        const QString type = QStringLiteral("类型%1").arg(rnd.bounded(size.types));
        const int store = 1 + int(rnd.bounded(size.warehouses));
        const QString order = q(QStringLiteral("NR%1").arg(++bills, 8, 10, QLatin1Char('0')));
        const int lines = qMin(perBill, size.numbers - b * perBill);
        buyM.add(QStringLiteral("(%1,%2,%3,%4,%5,%6,'')")
                     .arg(order, when(first, day, b % 600), q(type))
                     .arg(store)
                     .arg(lines)
                     .arg(clerk()));
        for (int i = 0; i < lines; ++i) {
            const int n = b * perBill + i;
            // Number and SN both come from n, so each is unique.
            const QString number = QStringLiteral("139%1").arg(n, 8, 10, QLatin1Char('0'));
            const QString sn = QStringLiteral("8986%1").arg(n, 16, 10, QLatin1Char('0'));
            buyD.add(QStringLiteral("(%1,%2,%3,30,'')").arg(order, q(number), q(sn)));
            live(number, sn, type, store, day);
        }
    }
    // The tables' destructors would run after the commit, so the remaining rows are flushed now to
    // land inside the transaction; each detail flushes its master first.
    for (BulkTable *t : {&buyD, &moveD, &sellD, &loseD})
        t->flush();

    // What is left, under a head row per type and warehouse.
    QMap<QPair<QString, int>, qlonglong> heads;
    BulkTable detail(db, QStringLiteral("INSERT INTO StockDetail(OrderID, IMEI, SN)"));
    for (auto it = stock.constBegin(); it != stock.constEnd(); ++it) {
        const QPair<QString, int> key{it->type, it->store};
        if (!heads.contains(key)) {
            // A new type and warehouse pair gets a head with amount 0, and MAX(RecordID) is taken
            // as that head's id for the lines under it.
            db.execRaw(QStringLiteral(
                           "INSERT INTO StockMaster(NumberType, StorehouseID, StockAmount) VALUES(%1,%2,0)")
                           .arg(q(it->type))
                           .arg(it->store));
            heads.insert(key,
                         db.scalar(QStringLiteral("SELECT MAX(RecordID) FROM StockMaster")).toLongLong());
        }
        detail.add(QStringLiteral("(%1,%2,%3)").arg(heads.value(key)).arg(q(it.key()), q(it->sn)));
    }
    // Flushed before the commit for the same reason as the bill tables.
    detail.flush();
    tx.commit();
}
