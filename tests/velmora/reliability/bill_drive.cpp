/*
 * Drives random bill saves for the reliability suite: each helper fills a header and a batch-mode
 * DataSet of detail lines, then calls the matching resolve function and the matching post
 * function. All random choices come from Context::rng, but the lines of returns, sales and number
 * bills are drawn from the current stock, which other processes change, so a seed fixes the
 * choices and not the rows. prepareShop must run on a database before any save, because saves
 * refer to its clerk, partners, goods, repair tickets and number type by id. kinds() is the table
 * the worker draws from, and refusalReason sorts what a failed save threw.
 */
#include "bill_drive.h"

#include "dataset.h"
#include "earning_bill.h"
#include "goods_bill_save.h"
#include "money_bill_save.h"
#include "number_bill_save.h"
#include "parts_bills.h"
#include "send_bill.h"

#include <QDateTime>
#include <memory>

namespace drive
{

namespace
{

// Plain goods: their lines carry no IMEI and may have any amount.
const char *const kGoods[] = {"G1", "G2", "G3"}; // plain goods
// Handset lines carry an IMEI and always have an amount of 1.
const char *const kPhone = "H1";                 // goods sold by IMEI
// The two warehouses every bill picks from. prepareShop inserts only the second one.
const char *const kStores[] = {"门市", "仓库"};
const char *const kNumberType = "神州行";

// Uniform choice over from. The list must not be empty, because size() - 1 would wrap around.
QString pick(std::mt19937 &rng, std::initializer_list<const char *> from)
{
    std::uniform_int_distribution<size_t> d(0, from.size() - 1);
    return QString::fromUtf8(*(from.begin() + d(rng)));
}
// Both bounds are included, so between(rng, 1, 3) yields 1, 2 or 3.
int between(std::mt19937 &rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

struct Line {
    QString goods;
    int amount = 1;
    QString imei;
};

// Opens an editable, batch-mode DataSet on a detail table with an empty OrderID bound. It is used
// as the buffer that new lines are appended to, and RecordID is the key for writes.
std::unique_ptr<DataSet> linesOf(Database &db, const QString &table)
{
    auto ds = std::make_unique<DataSet>(&db);
    ds->setSql(QStringLiteral("SELECT * FROM %1 WHERE OrderID = :o").arg(table));
    ds->setParam(QStringLiteral("o"), QString());
    ds->setUpdateTable(table, {QStringLiteral("RecordID")});
    ds->setBatchMode(true);
    ds->open();
    return ds;
}

// A handset in stock in that warehouse, or one sold and not back (for returns).
QString someHandset(Context &c, const QString &store, bool inStock)
{
    // In stock means IMEIs in StockDetail under that warehouse, taking the 8 oldest rows.
    // Otherwise it means sold IMEIs that are not back in stock, taking the 8 most recent sales.
    const QString sql =
        inStock
            ? QStringLiteral(
                  "SELECT SD.IMEI FROM StockDetail SD JOIN StockMaster SM ON SM.RecordID = SD.OrderID "
                  "JOIN Storehouse S ON S.StorehouseID = SM.StorehouseID WHERE SD.IMEI <> '' AND "
                  "S.StorehouseName = :s "
                  "ORDER BY SD.RecordID LIMIT 8")
            : QStringLiteral(
                  "SELECT D.IMEI FROM SellDetail D WHERE D.IMEI <> '' AND NOT EXISTS "
                  "(SELECT 1 FROM StockDetail SD WHERE SD.IMEI = D.IMEI) ORDER BY D.RecordID DESC LIMIT 8");
    const RowSet rs = inStock ? c.db.query(sql, {{QStringLiteral("s"), store}}) : c.db.query(sql);
    // Returns an empty string when no row is found, and the caller then leaves the handset line
    // out.
    return rs.isEmpty() ? QString() : sqlvalue::toString(rs.value(between(c.rng, 0, rs.size() - 1), 0));
}

// Makes 1 to 3 plain lines, with amounts of up to 5 on receipts and up to 3 otherwise. Half the
// time it adds a handset line as well.
QList<Line> someLines(Context &c, bool receipt, const QString &store, bool returning = false)
{
    QList<Line> lines;
    const int n = between(c.rng, 1, 3);
    for (int i = 0; i < n; ++i)
        lines.append(
            {pick(c.rng, {kGoods[0], kGoods[1], kGoods[2]}), between(c.rng, 1, receipt ? 5 : 3), {}});
    if (between(c.rng, 0, 1)) {
        // A new receipt gets a fresh IMEI. For tag "A" and orderId "A000042", right(8) is the
        // whole id, so the IMEI is "86AA000042". Sales returns take a sold handset, and issues
        // take one in stock in the bill's warehouse.
        const QString imei = receipt && !returning ? QStringLiteral("86%1%2").arg(c.tag, c.orderId.right(8))
                                                   : someHandset(c, store, !receipt);
        if (!imei.isEmpty())
            lines.append({QString::fromLatin1(kPhone), 1, imei});
    }
    return lines;
}

void saveGoods(Context &c, const GoodsBillKind &kind, bool receipt, bool returning = false)
{
    GoodsBillHeader h;
    h.orderId = c.orderId;
    h.date = QDateTime::currentDateTime();
    // Credit kinds bill the supplier unless returning. Other kinds bill the customer unless
    // returning.
    const bool supplier = kind.balance == store::BalanceDirection::Credit ? !returning : returning;
    h.clientId = supplier ? QStringLiteral("S1") : QStringLiteral("K1");
    h.partnerName = supplier ? QStringLiteral("供应商甲") : QStringLiteral("客户乙");
    h.storehouseName = pick(c.rng, {kStores[0], kStores[1]});
    // The target warehouse is always the other of the two.
    h.toStorehouseName = h.storehouseName == QLatin1String(kStores[0]) ? QString::fromUtf8(kStores[1])
                                                                       : QString::fromUtf8(kStores[0]);
    h.clerkId = QStringLiteral("E1");
    h.receiverId = QStringLiteral("E1");
    h.accountName = QStringLiteral("现金");
    h.settled = Money::parse(QStringLiteral("10"));
    // The open amount is 0, 25, 50 or 75.
    h.open = Money::parse(QString::number(between(c.rng, 0, 3) * 25));
    auto ds = linesOf(c.db, kind.detailTable);
    for (const Line &l : someLines(c, receipt, h.storehouseName, returning)) {
        ds->append();
        ds->setValue(QStringLiteral("MerchandiseID"), l.goods);
        ds->setValue(QStringLiteral("Amount"), l.amount);
        ds->setValue(QStringLiteral("IMEI"), l.imei);
        // Cost is set only where the detail table has that column.
        if (ds->fieldIndex(QStringLiteral("Cost")) >= 0)
            ds->setValue(QStringLiteral("Cost"), QString::number(between(c.rng, 10, 90)));
        ds->post();
    }
    // Resolving needs the line count. The resolved bill is then posted together with the lines
    // themselves.
    const ResolvedBill bill = resolveGoodsBill(c.db, kind, h, ds->recordCount());
    postGoodsBill(c.db, kind, bill, *ds, nullptr);
}

// A money bill always has exactly one line, and its columns depend on kind.shape.
void saveMoney(Context &c, const MoneyBillKind &kind)
{
    MoneyBillHeader h;
    h.orderId = c.orderId;
    h.date = QDateTime::currentDateTime();
    // Credit kinds are billed to customer K1, and all other kinds to supplier S1.
    const bool customer = kind.balance == store::BalanceDirection::Credit;
    h.clientId = customer ? QStringLiteral("K1") : QStringLiteral("S1");
    h.partnerName = customer ? QStringLiteral("客户乙") : QStringLiteral("供应商甲");
    h.storehouseName = QString::fromUtf8(kStores[0]);
    h.clerkId = QStringLiteral("E1");
    auto ds = linesOf(c.db, kind.detailTable);
    ds->append();
    const QString amount = QString::number(between(c.rng, 1, 40));
    switch (kind.shape) {
    case MoneyLineShape::TwoAccounts:
        ds->setValue(QStringLiteral("OutAccountID"), 1);
        ds->setValue(QStringLiteral("InAccountID"), 2);
        break;
    case MoneyLineShape::ItemAndAccount:
        // itemType 0 takes ItemID 1 and any other type takes 2. It then falls through, so item
        // bills also get the account fields.
        ds->setValue(QStringLiteral("ItemID"), kind.itemType == 0 ? 1 : 2);
        [[fallthrough]];
    case MoneyLineShape::Account:
        ds->setValue(QStringLiteral("AccountID"), 1);
        ds->setValue(QStringLiteral("AccountName"), QStringLiteral("现金"));
        break;
    case MoneyLineShape::Tickets: // one of the shop's tickets charged and closed
        h.choice = QStringLiteral("网点");
        // The ticket is one of W1 to W3 inserted by prepareShop.
        ds->setValue(QStringLiteral("MaintainID"), QStringLiteral("W%1").arg(between(c.rng, 1, 3)));
        ds->setValue(QStringLiteral("AccountID"), 1);
        ds->setValue(QStringLiteral("AccountName"), QStringLiteral("现金"));
        break;
    }
    ds->setValue(QStringLiteral("Cost"), amount);
    ds->post();
    const ResolvedMoneyBill bill = resolveMoneyBill(c.db, kind, h, *ds);
    postMoneyBill(c.db, kind, bill, *ds);
}

// New numbers for a stock-in (unique per process and attempt), else one or two
// numbers in stock in that warehouse.
void saveNumbers(Context &c, const NumberBillKind &kind)
{
    NumberBillHeader h;
    h.orderId = c.orderId;
    h.date = QDateTime::currentDateTime();
    h.numberType = QString::fromUtf8(kNumberType);
    h.storehouseName = pick(c.rng, {kStores[0], kStores[1]});
    h.inStorehouseName = h.storehouseName == QLatin1String(kStores[0]) ? QString::fromUtf8(kStores[1])
                                                                       : QString::fromUtf8(kStores[0]);
    h.clerkId = QStringLiteral("E1");
    h.accountName = QStringLiteral("现金");
    QStringList numbers;
    if (kind.isStockIn()) {
        const int n = between(c.rng, 1, 3);
        for (int i = 0; i < n; ++i)
            numbers << QStringLiteral("139%1%2%3").arg(c.tag, c.orderId.right(8)).arg(i);
    } else {
        // The non-null NumberType on the head row picks number stock and leaves handset rows out,
        // although both keep their value in StockDetail.IMEI.
        const RowSet rs = c.db.query(
            QStringLiteral(
                "SELECT SD.IMEI FROM StockDetail SD JOIN StockMaster SM ON SM.RecordID = SD.OrderID "
                "JOIN Storehouse S ON S.StorehouseID = SM.StorehouseID "
                "WHERE SM.NumberType IS NOT NULL AND S.StorehouseName = :s ORDER BY SD.RecordID LIMIT 8"),
            {{QStringLiteral("s"), h.storehouseName}});
        // Makes one or two draws, and a repeated draw adds nothing. An empty result leaves no
        // lines, and the bill is still resolved and posted.
        for (int i = between(c.rng, 1, 2); i > 0 && !rs.isEmpty(); --i) {
            const QString n = sqlvalue::toString(rs.value(between(c.rng, 0, rs.size() - 1), 0));
            if (!numbers.contains(n))
                numbers << n;
        }
    }
    auto ds = linesOf(c.db, kind.detailTable);
    for (const QString &n : numbers) {
        ds->append();
        ds->setValue(QStringLiteral("Number"), n);
        if (ds->fieldIndex(QStringLiteral("Cost")) >= 0)
            ds->setValue(QStringLiteral("Cost"), QString::number(between(c.rng, 10, 90)));
        ds->post();
    }
    // The callback answers true to whatever resolveNumberBill asks it.
    const ResolvedNumberBill bill = resolveNumberBill(c.db, kind, h, *ds, [] { return true; });
    postNumberBill(c.db, kind, bill, *ds);
}

// One or two of the shop's repair tickets sent to the repairer.
void saveSendForRepair(Context &c)
{
    const GoodsBillKind &kind = sendForRepairBill();
    GoodsBillHeader h;
    h.orderId = c.orderId;
    h.date = QDateTime::currentDateTime();
    h.clientId = QStringLiteral("S1");
    h.partnerName = QStringLiteral("供应商甲");
    h.clerkId = QStringLiteral("E1");
    auto ds = linesOf(c.db, kind.detailTable);
    // No warehouse is set here. Two lines can name the same ticket, since each draws from W1 to W3
    // on its own.
    for (int i = between(c.rng, 1, 2); i > 0; --i) {
        ds->append();
        ds->setValue(QStringLiteral("MaintainID"), QStringLiteral("W%1").arg(between(c.rng, 1, 3)));
        ds->setValue(QStringLiteral("GZQK"), QStringLiteral("不开机"));
        ds->post();
    }
    postGoodsBill(c.db, kind, resolveGoodsBill(c.db, kind, h, ds->recordCount()), *ds, nullptr);
}

// Parts (plain goods only) used in a repair or sent back to the supplier.
void saveParts(Context &c, const GoodsBillKind &kind)
{
    GoodsBillHeader h;
    h.orderId = c.orderId;
    h.date = QDateTime::currentDateTime();
    h.clientId = QStringLiteral("S1");
    h.partnerName = QStringLiteral("供应商甲");
    h.storehouseName = pick(c.rng, {kStores[0], kStores[1]});
    h.clerkId = QStringLiteral("E1");
    // Only partner kinds get the extra Number header column and a ticket on each line.
    if (kind.hasPartner)
        h.ownColumns.append({QStringLiteral("Number"), QStringLiteral("Z1")});
    auto ds = linesOf(c.db, kind.detailTable);
    for (int i = between(c.rng, 1, 3); i > 0; --i) {
        ds->append();
        ds->setValue(QStringLiteral("MerchandiseID"), pick(c.rng, {kGoods[0], kGoods[1], kGoods[2]}));
        ds->setValue(QStringLiteral("Amount"), between(c.rng, 1, 3));
        if (kind.hasPartner)
            ds->setValue(QStringLiteral("MaintainID"), QStringLiteral("W%1").arg(between(c.rng, 1, 3)));
        ds->post();
    }
    postGoodsBill(c.db, kind, resolveGoodsBill(c.db, kind, h, ds->recordCount()), *ds, nullptr);
}

} // namespace

// Seeds the reference rows that the saves name by id: clerk E1, partners S1 and K1, goods G1 to G3
// and H1, tickets W1 to W3 and the number type.
void prepareShop(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('仓库')"));
    db.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
    db.exec(QStringLiteral(
        "INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001')"));
    db.exec(QStringLiteral(
        "INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, Cost, FactCost, ClientUpper) VALUES"
        "('S1','01','供应商甲',0,50,50,0),('K1','02','客户乙',1,200,200,0)"));
    db.exec(QStringLiteral("INSERT INTO CostAccount(AccountName, Cost, FactCost) VALUES('银行', 0, 0)"));
    db.exec(QStringLiteral("INSERT INTO CostItem(ItemTypeID, ItemName) VALUES(0, '利息'), (1, '房租')"));
    db.exec(QStringLiteral(
        "INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','手机')"));
    db.exec(QStringLiteral(
        "INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName, Unit) VALUES"
        "('G1','001','甲配件','个'),('G2','001','乙配件','个'),('G3','001','丙配件','个'),"
        "('H1','001','甲机','台')"));
    // The three repair tickets are all inserted with States 1.
    db.exec(QStringLiteral(
        "INSERT INTO Maintain(OrderID, BuyerID, MerchandiseID, GZXX, States, MaintainDate) VALUES"
        "('W1','王五','H1','不开机',1,'2026-12-01 09:00:00'),('W2','赵六','H1','进水',1,'2026-12-01 "
        "09:00:00'),"
        "('W3','孙七','H1','花屏',1,'2026-12-01 09:00:00')"));
    db.exec(QStringLiteral("INSERT INTO NumberType(NumberType) VALUES(:t)"),
            {{QStringLiteral("t"), QString::fromUtf8(kNumberType)}});
}

const std::vector<Kind> &kinds()
{
    // The table is built once, on first use, and its order is fixed, so an index drawn from a seed
    // maps to the same kind in every process.
    static const std::vector<Kind> all = {
        {"purchase", [](Context &c) { saveGoods(c, purchaseBill(), true); }},
        {"sale", [](Context &c) { saveGoods(c, salesBill(), false); }},
        {"purchase return", [](Context &c) { saveGoods(c, purchaseReturnBill(), false, true); }},
        {"sales return", [](Context &c) { saveGoods(c, salesReturnBill(), true, true); }},
        {"transfer", [](Context &c) { saveGoods(c, transferBill(), false); }},
        {"overflow", [](Context &c) { saveGoods(c, overflowBill(), true); }},
        {"loss", [](Context &c) { saveGoods(c, lossBill(), false); }},
        {"gift received", [](Context &c) { saveGoods(c, giftReceivedBill(), true); }},
        {"gift given", [](Context &c) { saveGoods(c, giftGivenBill(), false); }},
        {"receipt", [](Context &c) { saveMoney(c, gatheringBill()); }},
        {"payment", [](Context &c) { saveMoney(c, paymentBill()); }},
        {"other income", [](Context &c) { saveMoney(c, otherEarningBill()); }},
        {"expense", [](Context &c) { saveMoney(c, chargeBill()); }},
        {"money transfer", [](Context &c) { saveMoney(c, moneyTransferBill()); }},
        {"sent for repair", saveSendForRepair},
        {"number stock-in", [](Context &c) { saveNumbers(c, numberStockInBill()); }},
        {"number sale", [](Context &c) { saveNumbers(c, numberSaleBill()); }},
        {"number transfer", [](Context &c) { saveNumbers(c, numberTransferBill()); }},
        {"number loss", [](Context &c) { saveNumbers(c, numberLossBill()); }},
        {"parts used", [](Context &c) { saveParts(c, partsConsumptionBill()); }},
        {"parts returned", [](Context &c) { saveParts(c, partsReturnBill()); }},
        {"repair income", [](Context &c) { saveMoney(c, repairIncomeBill()); }},
    };
    return all;
}

// Rethrows the exception to sort it by type. A StockRefusal counts as "stock" whatever its
// message, while a BillRefusal keeps its message. An empty result tells the worker to count an
// error.
QString refusalReason(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const store::StockRefusal &) {
        return QStringLiteral("stock");
    } catch (const BillRefusal &r) {
        return QStringLiteral("bill: ") + r.message();
    } catch (const DbError &d) {
        if (d.isTransient())
            return {}; // a deadlock left after the retries
        // The message is lowercased so the keyword checks ignore case. A DbError matching none of
        // the keywords counts as an error.
        const QString m = d.message().toLower();
        if (m.contains(QLatin1String("unique")) || m.contains(QLatin1String("duplicate")))
            return QStringLiteral("taken meanwhile (unique key)");
        if (m.contains(QLatin1String("locked")) || m.contains(QLatin1String("busy")))
            return QStringLiteral("database busy");
        return {};
    } catch (...) {
        return {};
    }
}

} // namespace drive
