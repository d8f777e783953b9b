// A large shop written in bulk: bills of all fourteen kinds spread over three
// years, many rows per INSERT inside one transaction, for the report benches.
// Like a real shop's: handsets (one in four goods) carry an IMEI, other goods
// come by the piece; lines have colours, sales lines their cost and mostly a
// salesperson, about half the lines are paid or received; money moves through
// four accounts; the stock tables hold what the bills leave in each warehouse.
#include "shopgen.h"

#include "bulk_table.h"

#include "database.h"
#include "schema/schema.h"

#include <QHash>
#include <QRandomGenerator>
#include <QStringList>
#include <memory>
#include <vector>

namespace {

// One bill kind: `prefix` names its <prefix>Master and <prefix>Detail tables and `date` the
// master's date column; `partner` adds ClientID, `masterMoney` the master's AccountID, Cost and
// TotalCost, and `sales` a salesperson ClerkID on goods lines. `itemType` (0 or 1) picks which
// half of the cost items a shape-2 line draws from.
struct Kind {
    const char *prefix, *date;
    bool partner, masterMoney, sales;
    const char *stores; // "", "S" (StorehouseID) or "IO" (transfer)
    int lineShape;      // 0 goods, 1 settlement, 2 item, 3 two accounts
    int itemType;
    const char *paid = nullptr; // the line's paid-state column: PaymentStates or GatheringStates
};

// Bill b is of kind kKinds[b % 14], and the masters and details vectors are built in this order,
// so the table must keep exactly fourteen entries in step with those vectors.
const Kind kKinds[] = {
    {"Buy", "BuyDate", true, true, false, "S", 0, 0, "Payment"},   {"BuyReturn", "ReturnDate", true, true, false, "S", 0, 0, "Gathering"},
    {"Sell", "SellDate", true, true, true, "S", 0, 0, "Gathering"}, {"SellReturn", "ReturnDate", true, true, true, "S", 0, 0, "Payment"},
    {"Exchange", "ExchangeDate", false, false, false, "IO", 0, 0}, {"Spill", "SpillDate", false, false, false, "S", 0, 0},
    {"Lose", "LoseDate", false, false, false, "S", 0, 0},       {"Gain", "GainDate", true, false, false, "S", 0, 0},
    {"Largess", "LargessDate", true, false, false, "S", 0, 0},  {"Gathering", "GatheringDate", true, false, false, "S", 1, 0},
    {"Payment", "PaymentDate", true, false, false, "S", 1, 0},  {"Other", "GatheringDate", true, false, false, "", 2, 0},
    {"Charge", "PaymentDate", true, false, false, "", 2, 1},    {"ChangeMoney", "ChangeMoneyDate", false, false, false, "", 3, 0},
};

// The stock each warehouse holds after the bills: a head row per warehouse and
// goods with a positive balance, one batch and layer for pieces, and up to 30
// units with IMEIs for handsets (their head counts what they hold).
void fillStock(Database &db)
{
    // Every stock movement as (warehouse, goods, signed amount, cost): purchases, sale returns,
    // spills, gains and the receiving side of transfers add; the sending side of transfers, sales,
    // purchase returns, losses and largess subtract. Only the first four carry a cost, the rest
    // give 0.
    const QString moves = QStringLiteral(
        "SELECT M.StorehouseID AS S, D.MerchandiseID AS G, D.Amount AS A, D.Cost AS C FROM BuyMaster M JOIN BuyDetail D ON D.OrderID = M.OrderID "
        "UNION ALL SELECT M.StorehouseID, D.MerchandiseID, D.Amount, D.Cost FROM SellReturnMaster M JOIN SellReturnDetail D ON D.OrderID = M.OrderID "
        "UNION ALL SELECT M.StorehouseID, D.MerchandiseID, D.Amount, D.Cost FROM SpillMaster M JOIN SpillDetail D ON D.OrderID = M.OrderID "
        "UNION ALL SELECT M.StorehouseID, D.MerchandiseID, D.Amount, D.Cost FROM GainMaster M JOIN GainDetail D ON D.OrderID = M.OrderID "
        "UNION ALL SELECT M.InStorehouseID, D.MerchandiseID, D.Amount, 0 FROM ExchangeMaster M JOIN ExchangeDetail D ON D.OrderID = M.OrderID "
        "UNION ALL SELECT M.OutStorehouseID, D.MerchandiseID, -D.Amount, 0 FROM ExchangeMaster M JOIN ExchangeDetail D ON D.OrderID = M.OrderID "
        "UNION ALL SELECT M.StorehouseID, D.MerchandiseID, -D.Amount, 0 FROM SellMaster M JOIN SellDetail D ON D.OrderID = M.OrderID "
        "UNION ALL SELECT M.StorehouseID, D.MerchandiseID, -D.Amount, 0 FROM BuyReturnMaster M JOIN BuyReturnDetail D ON D.OrderID = M.OrderID "
        "UNION ALL SELECT M.StorehouseID, D.MerchandiseID, -D.Amount, 0 FROM LoseMaster M JOIN LoseDetail D ON D.OrderID = M.OrderID "
        "UNION ALL SELECT M.StorehouseID, D.MerchandiseID, -D.Amount, 0 FROM LargessMaster M JOIN LargessDetail D ON D.OrderID = M.OrderID");
    // Columns 0 to 4 are warehouse, goods, balance, highest cost and goods type; outbound rows
    // give cost 0, so MAX picks the dearest stock-in. A handset bought 5 and sold 2 in one
    // warehouse leaves balance 3; pairs at zero or below are dropped.
    const RowSet heads = db.query(QStringLiteral("SELECT X.S, X.G, SUM(X.A), MAX(X.C), MIN(T.MerchandiseTypeID) FROM (%1) X "
                                                 "JOIN Merchandise T ON T.MerchandiseID = X.G GROUP BY X.S, X.G HAVING SUM(X.A) > 0 "
                                                 "ORDER BY X.S, X.G").arg(moves));
    {
        // Scoped so the destructor flushes every head before they are read back below; StockUpper
        // is 0 and StockLower cycles 0 to 6 by row.
        BulkTable master(db, QStringLiteral("INSERT INTO StockMaster(StorehouseID, MerchandiseID, StockAmount, StockUpper, StockLower)"));
        for (int i = 0; i < heads.size(); ++i) {
            const bool handset = heads.value(i, 4).toString() == QLatin1String("001");
            const qlonglong amount = handset ? std::min<qlonglong>(30, sqlvalue::toInt(heads.value(i, 2))) : sqlvalue::toInt(heads.value(i, 2));
            master.add(QStringLiteral("(%1,%2,%3,0,%4)").arg(sqlvalue::toString(heads.value(i, 0)), q(heads.value(i, 1).toString())).arg(amount).arg(i % 7));
        }
    }
    QHash<QString, int> headOf; // warehouse and goods → row of `heads`
    for (int i = 0; i < heads.size(); ++i)
        headOf.insert(sqlvalue::toString(heads.value(i, 0)) + QLatin1Char('|') + heads.value(i, 1).toString(), i);
    // RecordIDs come from the database, so the heads are read back and matched to `heads` through
    // `headOf`; a handset head's StockAmount is its capped count and sets how many IMEI batches
    // follow.
    const RowSet ids = db.query(QStringLiteral("SELECT RecordID, StockAmount, StorehouseID, MerchandiseID FROM StockMaster"));
    BulkTable batches(db, QStringLiteral("INSERT INTO StockDetail(OrderID, IMEI, SN, Amount, MerchandiseColorID, Cost, ReturnCost, MGRCost, JobCost, CounterCost)"));
    BulkTable layers(db, QStringLiteral("INSERT INTO StockCost(OrderID, InCost)"));
    qlonglong imei = 990000000000000LL;
    for (int i = 0; i < ids.size(); ++i) {
        const QString head = sqlvalue::toString(ids.value(i, 0));
        const int h = headOf.value(sqlvalue::toString(ids.value(i, 2)) + QLatin1Char('|') + ids.value(i, 3).toString());
        const bool handset = heads.value(h, 4).toString() == QLatin1String("001");
        const QString cost = sqlvalue::toString(heads.value(h, 3));
        const QString prices = QStringLiteral("%1,0,%1,%1,%1").arg(cost);
        // Handsets get one batch per unit with Amount 1 and its own IMEI, pieces one batch holding
        // the whole balance with an empty IMEI: a handset head of 3 gives three batch and three
        // layer rows, a piece head of 5 one of each.
        const int units = handset ? int(sqlvalue::toInt(ids.value(i, 1))) : 1;
        for (int u = 0; u < units; ++u) {
            // Values follow the column list: head id, IMEI, empty SN, amount, colour 1 to 5
            // cycling with row and unit, then Cost, ReturnCost 0, MGRCost, JobCost and CounterCost
            // at the head's cost.
            batches.add(QStringLiteral("(%1,%2,'',%3,%4,%5)")
                            .arg(head, handset ? q(QString::number(imei++)) : q(QString()))
                            .arg(handset ? 1 : sqlvalue::toInt(ids.value(i, 1)))
                            .arg(1 + (i + u) % 5)
                            .arg(prices));
            // Both tables flush when they leave scope at the end of the function, still inside the
            // caller's transaction.
            layers.add(QStringLiteral("(%1,%2)").arg(head, cost));
        }
    }
}

} // namespace

// Writes reference rows, then every bill through per-kind master and detail BulkTables, then the
// stock, inside one transaction committed only at the end.
void generateBulkShop(Database &db, const BulkShopSize &size, unsigned seed)
{
    QRandomGenerator rnd(seed);
    schema::ensure(db);
    Transaction tx(db);
    // Adds size.warehouses − 1 named rows; bills later draw from whatever rows Storehouse holds
    // once read back.
    for (int w = 1; w < size.warehouses; ++w)
        db.execRaw(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('仓库%1')").arg(w));
    db.execRaw(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
    {
        // The BulkTables in this block flush on leaving it, so clerks, partners, goods and items
        // are in the database before the queries below read them.
        BulkTable clerks(db, QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, DepartID)"));
        for (int c = 0; c < size.clerks; ++c)
            clerks.add(QStringLiteral("('E%1','员工%1','001')").arg(c));
        BulkTable partners(db, QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType)"));
        for (int p = 0; p < size.partners; ++p)
            partners.add(QStringLiteral("('P%1','01','往来单位%1',0)").arg(p));
        db.execRaw(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','手机'),"
                                  "('002','配件'),('003','电池'),('004','充电器')"));
        db.execRaw(QStringLiteral("INSERT INTO Color(ColorName) VALUES('黑'),('白'),('银'),('红'),('蓝')"));
        db.execRaw(QStringLiteral("INSERT INTO CostAccount(AccountName, Cost) VALUES('银行1',1000),('银行2',0),('银行3',500)"));
        // Goods G0, G4, G8 ... are handsets.
        BulkTable goods(db, QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName)"));
        // Type is '00' plus 1 + g % 4, so every fourth goods gets type 001, the type fillStock
        // treats as handsets and the lines below pick out with g % 4 == 0.
        for (int g = 0; g < size.goods; ++g)
            goods.add(QStringLiteral("('G%1','00%2','商品%1')").arg(g).arg(1 + g % 4));
        BulkTable items(db, QStringLiteral("INSERT INTO CostItem(ItemTypeID, ItemName)"));
        // Twelve items of each type, alternating 0 and 1 in insert order.
        for (int i = 0; i < 24; ++i)
            items.add(QStringLiteral("(%1,'项目%2')").arg(i % 2).arg(i));
    }
    const RowSet stores = db.query(QStringLiteral("SELECT StorehouseID FROM Storehouse ORDER BY StorehouseID"));
    const RowSet items = db.query(QStringLiteral("SELECT ItemID, ItemTypeID, ItemName FROM CostItem ORDER BY ItemID"));
    const RowSet accounts = db.query(QStringLiteral("SELECT AccountID, AccountName FROM CostAccount ORDER BY AccountID"));
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    // Bill times fall anywhere in `years` 365-day years from 2024-01-01; three years give a span
    // of 94,608,000 seconds.
    const qint64 span = qint64(size.years) * 365 * 86400;
    const int linesPerBill = 4;
    // Four lines a bill, so 1,000,000 lines give 250,000 bills, about 17,857 of each kind; at
    // least one bill is written.
    const int bills = std::max(1, size.lines / linesPerBill);
    // Each line takes the next IMEI whether it uses it or not, so no IMEI repeats.
    qlonglong imei = 860000000000000LL;

    std::vector<std::unique_ptr<BulkTable>> masters, details;
    // The column lists built here must name the same fields in the same order as the value rows
    // built in the bill loop.
    for (const Kind &k : kKinds) {
        QString cols = QStringLiteral("OrderID, %1, Resume").arg(QLatin1String(k.date));
        cols += k.prefix == QLatin1String("Exchange") ? QStringLiteral(", OutClerkID, InClerkID") : QStringLiteral(", ClerkID");
        if (k.partner)
            cols += QStringLiteral(", ClientID");
        if (QLatin1String(k.stores) == QLatin1String("S"))
            cols += QStringLiteral(", StorehouseID");
        else if (QLatin1String(k.stores) == QLatin1String("IO"))
            cols += QStringLiteral(", InStorehouseID, OutStorehouseID");
        if (k.masterMoney)
            cols += QStringLiteral(", AccountID, Cost, TotalCost");
        masters.push_back(std::make_unique<BulkTable>(db, QStringLiteral("INSERT INTO %1Master(%2)").arg(QLatin1String(k.prefix), cols)));
        QString line;
        // Goods lines add a salesperson for Sell and SellReturn, InCost for Sell only and the paid
        // state where `paid` is set.
        switch (k.lineShape) {
        case 0:
            line = QStringLiteral("OrderID, MerchandiseID, MerchandiseName, IMEI, Amount, Cost, TotalCost, MerchandiseColorID");
            if (k.sales)
                line += QStringLiteral(", ClerkID");
            if (k.prefix == QLatin1String("Sell"))
                line += QStringLiteral(", InCost");
            if (k.paid)
                line += QStringLiteral(", %1States, %1Date").arg(QLatin1String(k.paid));
            break;
        case 1: line = QStringLiteral("OrderID, AccountID, AccountName, Cost, IMEI"); break;
        case 2: line = QStringLiteral("OrderID, ItemID, ItemName, AccountID, AccountName, Cost"); break;
        default: line = QStringLiteral("OrderID, OutAccountID, OutAccountName, Cost, InAccountID, InAccountName"); break;
        }
        details.push_back(std::make_unique<BulkTable>(db, QStringLiteral("INSERT INTO %1Detail(%2)").arg(QLatin1String(k.prefix), line),
                                                      masters.back().get()));
    }
    for (int b = 0; b < bills; ++b) {
        const int ki = b % 14;
        const Kind &k = kKinds[ki];
        // The kind's first two letters and the bill number in eight digits, e.g. bill 15 is
        // BuyReturn, 'Bu00000015'; kinds sharing two letters stay distinct because b is never
        // reused.
        const QString order = q(QStringLiteral("%1%2").arg(QLatin1String(k.prefix).left(2)).arg(b, 8, 10, QLatin1Char('0')));
        const QDateTime when = start.addSecs(qint64(rnd.bounded(quint64(span))));
        const QString clerk = q(QStringLiteral("E%1").arg(rnd.bounded(size.clerks)));
        // Each call draws a fresh warehouse, so a transfer's in and out sides can be the same one.
        auto store = [&] { return sqlvalue::toString(stores.value(int(rnd.bounded(stores.size())), 0)); };
        QString row = QStringLiteral("(%1,%2,'',%3").arg(order, q(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))), clerk);
        if (k.prefix == QLatin1String("Exchange"))
            row += QLatin1Char(',') + clerk;
        if (k.partner)
            row += QLatin1Char(',') + q(QStringLiteral("P%1").arg(rnd.bounded(size.partners)));
        if (QLatin1String(k.stores) == QLatin1String("S"))
            row += QLatin1Char(',') + store();
        else if (QLatin1String(k.stores) == QLatin1String("IO"))
            row += QLatin1Char(',') + store() + QLatin1Char(',') + store();
        int total = 0;
        QStringList lines;
        auto account = [&] {
            const int a = int(rnd.bounded(accounts.size()));
            return std::make_pair(sqlvalue::toString(accounts.value(a, 0)), q(accounts.value(a, 1).toString()));
        };
        for (int l = 0; l < linesPerBill; ++l) {
            const int price = 50 + int(rnd.bounded(2000));
            const QString imeiText = q(QString::number(imei++));
            switch (k.lineShape) {
            case 0: {
                const int g = int(rnd.bounded(size.goods));
                const bool handset = g % 4 == 0;
                // Handsets are always one unit, other goods 1 to 5; price 300 and amount 3 give
                // TotalCost 900 and, on a Sell line, InCost 720.
                const int amount = handset ? 1 : 1 + int(rnd.bounded(5));
                total += price * amount;
                const QString color = rnd.bounded(5) == 0 ? QStringLiteral("NULL") : QString::number(1 + rnd.bounded(5));
                QString line = QStringLiteral("(%1,'G%2','商品%2',%3,%4,%5,%6,%7")
                                   .arg(order)
                                   .arg(g)
                                   .arg(handset ? imeiText : q(QString()))
                                   .arg(amount)
                                   .arg(price)
                                   .arg(price * amount)
                                   .arg(color);
                if (k.sales)
                    line += QLatin1Char(',') + (rnd.bounded(5) == 0 ? QStringLiteral("NULL") : q(QStringLiteral("E%1").arg(rnd.bounded(size.clerks))));
                if (k.prefix == QLatin1String("Sell"))
                    line += QStringLiteral(",%1").arg(price * amount * 4 / 5); // the whole line's cost
                if (k.paid) {
                    // Half the lines are settled, dated 0 to 9 days after the bill; the rest get
                    // state 0 and no date.
                    const bool paid = rnd.bounded(2) == 0;
                    line += paid ? QStringLiteral(",1,%1").arg(q(when.addDays(rnd.bounded(10)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))))
                                 : QStringLiteral(",0,NULL");
                }
                lines << line + QLatin1Char(')');
                break;
            }
            case 1: {
                total += price;
                const auto [id, name] = account();
                // Only the first settlement line carries an IMEI.
                lines << QStringLiteral("(%1,%2,%3,%4,%5)").arg(order, id, name).arg(price).arg(l == 0 ? imeiText : QStringLiteral("NULL"));
                break;
            }
            case 2: {
                total += price;
                // An even row of `items` for itemType 0, an odd one for 1, matching the i % 2
                // types given at insert as long as ItemID follows insert order.
                const int i = 2 * int(rnd.bounded(12)) + k.itemType;
                const auto [id, name] = account();
                lines << QStringLiteral("(%1,%2,%3,%4,%5,%6)")
                             .arg(order, sqlvalue::toString(items.value(i, 0)), q(sqlvalue::toString(items.value(i, 2))), id, name)
                             .arg(price);
                break;
            }
            default: {
                total += price;
                const auto [outId, outName] = account();
                const auto [inId, inName] = account();
                lines << QStringLiteral("(%1,%2,%3,%4,%5,%6)").arg(order, outId, outName).arg(price).arg(inId, inName);
            }
            }
        }
        if (k.masterMoney)
            row += QStringLiteral(",%1,%2,0").arg(account().first).arg(total);
        masters[ki]->add(row + QLatin1Char(')'));
        for (const QString &l : lines)
            details[ki]->add(l);
    }
    // Details go first: each holds a pointer to its master and its destructor flushes that master
    // before its own rows, so every bill is written before fillStock reads the bill tables.
    details.clear();
    masters.clear();
    fillStock(db);
    tx.commit();
}
