/*
 * Fills a database with a demo shop: base records (a warehouse, departments, clerks, suppliers,
 * customers, goods types, goods and two money accounts), then three months of daily bills.
 * DemoShop drives it. run() walks the days, and each bill kind builds its detail lines in a
 * batch-mode DataSet and posts them through postGoodsBill or postMoneyBill. Alongside the database
 * it keeps its own tally of stock: handsets by IMEI and counts of plain goods per warehouse index,
 * plus the handsets sold. Sales, transfers and returns draw only on goods that this tally holds.
 * The same seed gives the same sequence of choices.
 */
#include "demo.h"

#include "database.h"
#include "dataset.h"
#include "goods_bill_kind.h"
#include "goods_bill_save.h"
#include "money_bill_save.h"
#include "order_number.h"
#include "schema/schema.h"

#include <QMap>
#include <QRandomGenerator>

namespace {

// Handset goods are tracked one piece per IMEI; all other goods are tracked by count.
struct Goods {
    const char *id, *type, *name, *unit;
    int cost; // purchase price in yuan
    bool handset;
};

// The type ids here match the three MerchandiseType rows that baseData inserts.
const Goods kGoods[] = {
    {"SJ001", "001", "星河 S10 8+256G", "台", 2899, true},  {"SJ002", "001", "星河 A52 6+128G", "台", 1499, true},
    {"SJ003", "001", "青橙 K7 12+256G", "台", 3599, true},  {"SJ004", "001", "青橙 M3 4+64G", "台", 699, true},
    {"SJ005", "001", "远山 P60 8+256G", "台", 4299, true},  {"SJ006", "001", "远山 老人机 L2", "台", 199, true},
    {"PJ001", "002", "快充充电器 33W", "个", 39, false},     {"PJ002", "002", "Type-C 数据线 1米", "条", 9, false},
    {"PJ003", "002", "钢化膜", "张", 3, false},             {"PJ004", "002", "硅胶手机壳", "个", 6, false},
    {"PJ005", "002", "蓝牙耳机", "副", 89, false},           {"PJ006", "003", "移动电源 10000mAh", "个", 59, false},
};

// Each row is id, name and department id, and the department ids match the three departments
// baseData inserts; clerk() picks only among the first three, and money bills always use the
// fifth.
const char *const kClerks[][3] = {
    {"001", "王丽", "001"}, {"002", "李强", "001"}, {"003", "赵敏", "001"}, {"004", "陈刚", "002"}, {"005", "刘芳", "003"},
};

const char *const kSuppliers[][2] = {
    {"G001", "华南通讯器材批发部"}, {"G002", "鑫达数码配件行"}, {"G003", "远航手机总代理"},
};

const char *const kCustomers[][2] = {
    {"K001", "城东营业厅"}, {"K002", "育才中学后勤处"}, {"K003", "张建国"}, {"K004", "李秀英"}, {"K005", "顺发物流公司"},
};

class DemoShop {
public:
    DemoShop(Database &db, unsigned seed) : db_(db), rnd_(seed) {}

    // Returns the number of bills posted.
    int run()
    {
        baseData();
        const QDate first(2026, 9, 1);
        for (QDate day = first; day < first.addMonths(3); day = day.addDays(1)) {
            // Purchases fall on days 1, 7, 13, 19, 25 and 31 of each month.
            if (day.day() % 6 == 1)
                purchase(day);
            // One to three sale attempts a day; an attempt that finds nothing on hand posts no
            // bill.
            const int sales = 1 + int(rnd_.bounded(3));
            for (int i = 0; i < sales; ++i)
                sale(day, i);
            if (day.day() == 15)
                transfer(day);
            if (day.day() == 20)
                salesReturn(day);
            // Every Friday (dayOfWeek 5) brings one receipt and one payment.
            if (day.dayOfWeek() == 5) {
                receipt(day);
                payment(day);
            }
        }
        return bills_;
    }

private:
    void baseData()
    {
        // Base rows go in as one transaction; warehouse ids and the cash account are read back
        // only after the commit.
        Transaction tx(db_);
        db_.exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES(:n)"), {{QStringLiteral("n"), QStringLiteral("总仓")}});
        db_.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部'),('002','维修部'),('003','财务部')"));
        for (const auto &c : kClerks)
            db_.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES(:id,:n,'',:d)"),
                     {{QStringLiteral("id"), QString::fromUtf8(c[0])}, {QStringLiteral("n"), QString::fromUtf8(c[1])},
                      {QStringLiteral("d"), QString::fromUtf8(c[2])}});
        // The customer flag is stored in CostType; suppliers get client type "01" and customers
        // "02".
        auto partner = [&](const char *id, const char *name, const char *type, bool customer) {
            db_.exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) "
                                    "VALUES(:id,:t,:n,:ct,0,0)"),
                     {{QStringLiteral("id"), QString::fromUtf8(id)}, {QStringLiteral("t"), QString::fromUtf8(type)},
                      {QStringLiteral("n"), QString::fromUtf8(name)}, {QStringLiteral("ct"), customer}});
        };
        for (const auto &s : kSuppliers)
            partner(s[0], s[1], "01", false);
        for (const auto &c : kCustomers)
            partner(c[0], c[1], "02", true);
        db_.exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES"
                                "('001','手机'),('002','配件'),('003','数码周边')"));
        for (const Goods &g : kGoods)
            db_.exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName, Unit) VALUES(:id,:t,:n,:u)"),
                     {{QStringLiteral("id"), QString::fromUtf8(g.id)}, {QStringLiteral("t"), QString::fromUtf8(g.type)},
                      {QStringLiteral("n"), QString::fromUtf8(g.name)}, {QStringLiteral("u"), QString::fromUtf8(g.unit)}});
        for (const char *name : {"银行存款", "POS刷卡"})
            db_.exec(QStringLiteral("INSERT INTO CostAccount(AccountName, Cost, FactCost) VALUES(:n,0,0)"),
                     {{QStringLiteral("n"), QString::fromUtf8(name)}});
        tx.commit();
        // stores_ holds the real StorehouseIDs in id order; the rest of the class works with
        // indexes into it and maps them to ids only when posting.
        const RowSet stores = db_.query(QStringLiteral("SELECT StorehouseID FROM Storehouse ORDER BY StorehouseID"));
        for (int i = 0; i < stores.size(); ++i)
            stores_ << int(sqlvalue::toInt(stores.value(i, 0)));
        // The lowest account id serves as the cash account on every bill.
        cash_ = db_.scalar(QStringLiteral("SELECT min(AccountID) FROM CostAccount"));
    }

    int pick(int n) { return int(rnd_.bounded(n)); }
    QString clerk() { return QString::fromUtf8(kClerks[pick(3)][0]); } // the shop floor staff
    // Slot 0 gives 9:00 to 10:59, and each later slot starts two hours on: a sale in slot 3 falls
    // between 15:00 and 16:59.
    QDateTime at(QDate day, int slot) { return QDateTime(day, QTime(9 + slot * 2 + pick(2), pick(60))); }

    void openLines(const GoodsBillKind &kind, DataSet &ds)
    {
        ds.setSql(QStringLiteral("SELECT * FROM %1 WHERE OrderID = :o").arg(kind.detailTable));
        // An empty order id is bound only so the set opens with the detail table's columns and
        // without any real bill's lines.
        ds.setParam(QStringLiteral("o"), QString());
        ds.setUpdateTable(kind.detailTable, {QStringLiteral("RecordID")});
        ds.setBatchMode(true);
        ds.open();
    }

    void addLine(DataSet &lines, const Goods &g, const QString &imei, int amount, Money price)
    {
        lines.append();
        lines.setValue(QStringLiteral("MerchandiseID"), QString::fromUtf8(g.id));
        lines.setValue(QStringLiteral("MerchandiseName"), QString::fromUtf8(g.name));
        lines.setValue(QStringLiteral("Unit"), QString::fromUtf8(g.unit));
        lines.setValue(QStringLiteral("IMEI"), imei);
        lines.setValue(QStringLiteral("Amount"), amount);
        lines.setValue(QStringLiteral("Cost"), QVariant::fromValue(price));
        // The line total is price times amount: 30 cables at 9 give 270.
        lines.setValue(QStringLiteral("TotalCost"), QVariant::fromValue(price * amount));
        lines.post();
    }

    void post(const GoodsBillKind &kind, DataSet &lines, const QDateTime &when, const QString &partner, int store,
              Money total, Money open = {}, int toStore = 0)
    {
        ResolvedBill b;
        b.header.orderId = NextOrderID(db_, kind.masterTable);
        b.header.date = when;
        b.header.clerkId = clerk();
        // The settled part is the total less what stays open: a purchase of 5000 with 500 open
        // records 4500 settled.
        b.header.settled = total - open;
        b.header.open = open;
        b.clientId = partner;
        b.storehouseId = store;
        b.toStorehouseId = toStore;
        // Only a transfer, which has a receiving warehouse, gets a receiving clerk.
        if (toStore)
            b.header.receiverId = clerk();
        b.accountId = cash_;
        postGoodsBill(db_, kind, b, lines, nullptr);
        ++bills_;
    }

    QString newImei()
    {
        // 14 digits and the Luhn check digit, as on a real handset.
        QString body = QStringLiteral("86%1").arg(qulonglong(100000000000ULL + ++imeiSerial_ * 7919ULL), 12, 10, QLatin1Char('0'));
        int sum = 0;
        for (int i = 0; i < 14; ++i) {
            int d = body.at(i).digitValue();
            if (i % 2 == 1)
                d = d * 2 > 9 ? d * 2 - 9 : d * 2;
            sum += d;
        }
        return body + QString::number((10 - sum % 10) % 10);
    }

    void purchase(QDate day)
    {
        DataSet lines(&db_);
        openLines(purchaseBill(), lines);
        const int store = pick(stores_.size());
        Money total;
        for (const Goods &g : kGoods) {
            // Each goods is left out of a purchase with a chance of one in three.
            if (pick(3) == 0)
                continue;
            const Money price = Money::fromUnits(g.cost);
            if (g.handset) {
                // One to three handsets, each on its own line with amount 1 and a fresh IMEI, kept
                // under this warehouse index.
                for (int n = 1 + pick(3); n > 0; --n) {
                    const QString imei = newImei();
                    addLine(lines, g, imei, 1, price);
                    handsets_[store].append({&g, imei});
                    total += price;
                }
            } else {
                // Plain goods come in lots of 10 to 39.
                const int amount = 10 + pick(30);
                addLine(lines, g, QString(), amount, price);
                plain_[{store, &g}] += amount;
                total += price * amount;
            }
        }
        if (lines.isEmpty())
            return;
        const QString supplier = QString::fromUtf8(kSuppliers[pick(3)][0]);
        // Half of all purchases leave 500 open; the rest are settled in full.
        post(purchaseBill(), lines, at(day, 0), supplier, stores_[store], total, Money::fromUnits(pick(2) ? 0 : 500));
    }

    void sale(QDate day, int slot)
    {
        const int store = 0; // the shop floor sells; the main store supplies it by transfer
        DataSet lines(&db_);
        openLines(salesBill(), lines);
        Money total;
        // Two times in three, a random handset on hand is sold, taken off the tally and kept in
        // sold_ for a later return.
        if (!handsets_[store].isEmpty() && pick(3) != 0) {
            const auto [g, imei] = handsets_[store].takeAt(pick(handsets_[store].size()));
            // A handset sells at cost plus a tenth (integer division) plus 20: one costing 2899
            // sells for 3208.
            const Money price = Money::fromUnits(g->cost + g->cost / 10 + 20);
            addLine(lines, *g, imei, 1, price);
            total += price;
            sold_.append({g, imei});
        }
        for (const Goods &g : kGoods) {
            if (g.handset || pick(4) != 0)
                continue;
            // Looking up goods never bought creates a zero entry, so the amount comes out 0 and
            // that goods is skipped.
            int &have = plain_[{store, &g}];
            const int amount = qMin(have, 1 + pick(3));
            if (amount == 0)
                continue;
            have -= amount;
            // Accessories sell at twice cost plus 5: a 39 charger sells for 83.
            const Money price = Money::fromUnits(g.cost * 2 + 5);
            addLine(lines, g, QString(), amount, price);
            total += price * amount;
        }
        if (lines.isEmpty())
            return;
        // Most buyers walk in; a few firms buy on account.
        const bool firm = pick(5) == 0;
        // "1000" is the buyer id for walk-in sales, which are settled in full; a firm's sale is
        // left wholly open.
        const QString buyer = firm ? QString::fromUtf8(kCustomers[pick(5)][0]) : QStringLiteral("1000");
        post(salesBill(), lines, at(day, 1 + slot), buyer, stores_[store], total, firm ? total : Money());
    }

    void transfer(QDate day)
    {
        DataSet lines(&db_);
        openLines(transferBill(), lines);
        // Moves up to six handsets, oldest first, and all plain stock from warehouse index 1 to
        // index 0 at cost, with zero totals, updating the tally to match.
        QList<QPair<const Goods *, QString>> &from = handsets_[1];
        for (int n = qMin<int>(from.size(), 6); n > 0; --n) {
            const auto item = from.takeFirst();
            addLine(lines, *item.first, item.second, 1, Money::fromUnits(item.first->cost));
            handsets_[0].append(item);
        }
        for (const Goods &g : kGoods) {
            int &have = plain_[{1, &g}];
            if (g.handset || have == 0)
                continue;
            addLine(lines, g, QString(), have, Money::fromUnits(g.cost));
            plain_[{0, &g}] += have;
            have = 0;
        }
        if (!lines.isEmpty())
            post(transferBill(), lines, at(day, 0), QStringLiteral("3000"), stores_[1], Money(), Money(), stores_[0]);
    }

    void salesReturn(QDate day)
    {
        if (sold_.isEmpty())
            return;
        DataSet lines(&db_);
        openLines(salesReturnBill(), lines);
        // A random sold handset comes back into warehouse index 0 at the price the sale formula
        // gives, settled in full.
        const auto item = sold_.takeAt(pick(sold_.size()));
        const Money price = Money::fromUnits(item.first->cost + item.first->cost / 10 + 20);
        addLine(lines, *item.first, item.second, 1, price);
        handsets_[0].append(item);
        post(salesReturnBill(), lines, at(day, 3), QStringLiteral("1000"), stores_[0], price);
    }

    // A money bill holds one line on the cash account; the header names its partner and store by
    // name, and resolveMoneyBill turns the header and lines into what postMoneyBill takes.
    void moneyBill(const MoneyBillKind &kind, QDate day, const QString &partnerName, int yuan)
    {
        DataSet lines(&db_);
        lines.setSql(QStringLiteral("SELECT * FROM %1 WHERE OrderID = :o").arg(kind.detailTable));
        lines.setParam(QStringLiteral("o"), QString());
        lines.setUpdateTable(kind.detailTable, {QStringLiteral("RecordID")});
        lines.setBatchMode(true);
        lines.open();
        lines.append();
        lines.setValue(QStringLiteral("AccountID"), cash_);
        lines.setValue(QStringLiteral("AccountName"), QStringLiteral("现金"));
        lines.setValue(QStringLiteral("Cost"), QVariant::fromValue(Money::fromUnits(yuan)));
        lines.post();
        MoneyBillHeader h;
        h.orderId = NextOrderID(db_, kind.masterTable);
        h.date = at(day, 4);
        h.partnerName = partnerName;
        h.storehouseName = QStringLiteral("门市");
        h.clerkId = QString::fromUtf8(kClerks[4][0]);
        postMoneyBill(db_, kind, resolveMoneyBill(db_, kind, h, lines), lines);
        ++bills_;
    }

    // Receipts are 100 to 300 in steps of 50 from a random customer; payments are 200 to 500 in
    // steps of 100 to a random supplier.
    void receipt(QDate day) { moneyBill(gatheringBill(), day, QString::fromUtf8(kCustomers[pick(5)][1]), 100 + pick(5) * 50); }
    void payment(QDate day) { moneyBill(paymentBill(), day, QString::fromUtf8(kSuppliers[pick(3)][1]), 200 + pick(4) * 100); }

    Database &db_;
    QRandomGenerator rnd_;
    QList<int> stores_;
    QVariant cash_;
    qulonglong imeiSerial_ = 0;
    int bills_ = 0;
    // Each entry pairs a goods with the IMEI of one handset on hand.
    QMap<int, QList<QPair<const Goods *, QString>>> handsets_; // by warehouse index
    QList<QPair<const Goods *, QString>> sold_;
    // Count on hand for each pair of warehouse index and goods.
    QMap<QPair<int, const Goods *>, int> plain_;
};

} // namespace

int generateDemoShop(Database &db, unsigned seed)
{
    // The schema is ensured first so every table the bills write to exists; the result is the
    // number of bills posted.
    schema::ensure(db);
    return DemoShop(db, seed).run();
}
