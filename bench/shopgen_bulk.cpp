// A large shop written in bulk: bills of all fourteen kinds spread over three
// years, many rows per INSERT inside one transaction, for the report benches.
#include "shopgen.h"

#include "bulk_table.h"

#include "database.h"
#include "schema/schema.h"

#include <QRandomGenerator>
#include <QStringList>
#include <memory>
#include <vector>

namespace {

struct Kind {
    const char *prefix, *date;
    bool partner, masterMoney, sales;
    const char *stores; // "", "S" (StorehouseID) or "IO" (transfer)
    int lineShape;      // 0 goods, 1 settlement, 2 item, 3 two accounts
    int itemType;
};

const Kind kKinds[] = {
    {"Buy", "BuyDate", true, true, false, "S", 0, 0},           {"BuyReturn", "ReturnDate", true, true, false, "S", 0, 0},
    {"Sell", "SellDate", true, true, true, "S", 0, 0},          {"SellReturn", "ReturnDate", true, true, true, "S", 0, 0},
    {"Exchange", "ExchangeDate", false, false, false, "IO", 0, 0}, {"Spill", "SpillDate", false, false, false, "S", 0, 0},
    {"Lose", "LoseDate", false, false, false, "S", 0, 0},       {"Gain", "GainDate", true, false, false, "S", 0, 0},
    {"Largess", "LargessDate", true, false, false, "S", 0, 0},  {"Gathering", "GatheringDate", true, false, false, "S", 1, 0},
    {"Payment", "PaymentDate", true, false, false, "S", 1, 0},  {"Other", "GatheringDate", true, false, false, "", 2, 0},
    {"Charge", "PaymentDate", true, false, false, "", 2, 1},    {"ChangeMoney", "ChangeMoneyDate", false, false, false, "", 3, 0},
};

} // namespace

void generateBulkShop(Database &db, const BulkShopSize &size, unsigned seed)
{
    QRandomGenerator rnd(seed);
    schema::ensure(db);
    Transaction tx(db);
    for (int w = 1; w < size.warehouses; ++w)
        db.execRaw(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('仓库%1')").arg(w));
    db.execRaw(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
    {
        BulkTable clerks(db, QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, DepartID)"));
        for (int c = 0; c < size.clerks; ++c)
            clerks.add(QStringLiteral("('E%1','员工%1','001')").arg(c));
        BulkTable partners(db, QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType)"));
        for (int p = 0; p < size.partners; ++p)
            partners.add(QStringLiteral("('P%1','01','往来单位%1',0)").arg(p));
        db.execRaw(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','手机')"));
        BulkTable goods(db, QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName)"));
        for (int g = 0; g < size.goods; ++g)
            goods.add(QStringLiteral("('G%1','001','商品%1')").arg(g));
        BulkTable items(db, QStringLiteral("INSERT INTO CostItem(ItemTypeID, ItemName)"));
        for (int i = 0; i < 24; ++i)
            items.add(QStringLiteral("(%1,'项目%2')").arg(i % 2).arg(i));
    }
    const RowSet stores = db.query(QStringLiteral("SELECT StorehouseID FROM Storehouse ORDER BY StorehouseID"));
    const RowSet items = db.query(QStringLiteral("SELECT ItemID, ItemTypeID, ItemName FROM CostItem ORDER BY ItemID"));
    const QString account = sqlvalue::toString(db.scalar(QStringLiteral("SELECT min(AccountID) FROM CostAccount")));
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    const qint64 span = qint64(size.years) * 365 * 86400;
    const int linesPerBill = 4;
    const int bills = std::max(1, size.lines / linesPerBill);
    qlonglong imei = 860000000000000LL;

    std::vector<std::unique_ptr<BulkTable>> masters, details;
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
        switch (k.lineShape) {
        case 0:
            line = QStringLiteral("OrderID, MerchandiseID, MerchandiseName, IMEI, Amount, Cost, TotalCost");
            if (k.sales)
                line += QStringLiteral(", ClerkID");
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
        const QString order = q(QStringLiteral("%1%2").arg(QLatin1String(k.prefix).left(2)).arg(b, 8, 10, QLatin1Char('0')));
        const QDateTime when = start.addSecs(qint64(rnd.bounded(quint64(span))));
        const QString clerk = q(QStringLiteral("E%1").arg(rnd.bounded(size.clerks)));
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
        for (int l = 0; l < linesPerBill; ++l) {
            const int price = 50 + int(rnd.bounded(2000));
            total += price;
            const QString imeiText = q(QString::number(imei++));
            switch (k.lineShape) {
            case 0: {
                const int g = int(rnd.bounded(size.goods));
                QString line = QStringLiteral("(%1,'G%2','商品%2',%3,1,%4,%4").arg(order).arg(g).arg(imeiText).arg(price);
                if (k.sales)
                    line += QLatin1Char(',') + q(QStringLiteral("E%1").arg(rnd.bounded(size.clerks)));
                lines << line + QLatin1Char(')');
                break;
            }
            case 1:
                lines << QStringLiteral("(%1,%2,'现金',%3,%4)").arg(order, account).arg(price).arg(l == 0 ? imeiText : QStringLiteral("NULL"));
                break;
            case 2: {
                const int i = 2 * int(rnd.bounded(12)) + k.itemType;
                lines << QStringLiteral("(%1,%2,%3,%4,'现金',%5)")
                             .arg(order, sqlvalue::toString(items.value(i, 0)), q(sqlvalue::toString(items.value(i, 2))), account)
                             .arg(price);
                break;
            }
            default:
                lines << QStringLiteral("(%1,%2,'现金',%3,%2,'现金')").arg(order, account).arg(price);
            }
        }
        if (k.masterMoney)
            row += QStringLiteral(",%1,%2,0").arg(account).arg(total);
        masters[ki]->add(row + QLatin1Char(')'));
        for (const QString &l : lines)
            details[ki]->add(l);
    }
    details.clear();
    masters.clear();
    tx.commit();
}
