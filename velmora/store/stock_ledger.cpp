/*
 * Posts stock in, out and moves of ordinary goods (head rows whose NumberType is NULL) by wrapping
 * each single line in a StockPosting for PostStockLines and returning the first value it gives
 * back. Out-cost is first in, first out: the oldest StockDetail batches of a head row are paired
 * by position with its oldest StockCost layers. Removing a row deletes one batch and, only when
 * one went, the oldest layer of the head. The rest builds the refusal and warning texts and reads
 * a handset's SN and colour and a goods' first in-cost.
 */
#include "stock_ledger.h"

#include "stock_post.h"

#include <algorithm>

namespace store {

namespace {

// A head row's key, quantity and upper and lower limits, in the column order of kHeadColumns.
struct Head {
    qlonglong recordId = 0;
    int amount = 0;
    int upper = 0;
    int lower = 0;
};

// One StockDetail row of a head: its key and how many units it holds.
struct Batch {
    qlonglong recordId = 0;
    int amount = 0;
};

// Reads only the first row, so the caller must check that the set is not empty.
Head headFrom(const RowSet &rs)
{
    return {sqlvalue::toInt(rs.value(0, 0)), int(sqlvalue::toInt(rs.value(0, 1))), int(sqlvalue::toInt(rs.value(0, 2))),
            int(sqlvalue::toInt(rs.value(0, 3)))};
}

// The NumberType IS NULL test keeps the number stock's head rows out of every lookup built on this
// text.
const QString kHeadColumns = QStringLiteral("SELECT RecordID, StockAmount, StockUpper, StockLower FROM StockMaster "
                                            "WHERE MerchandiseID = :P_MerchandiseID AND StorehouseID = :P_StorehouseID "
                                            "AND NumberType IS NULL");

Params headParams(const QString &merchandiseId, int storehouseId)
{
    return {{QStringLiteral("P_MerchandiseID"), merchandiseId}, {QStringLiteral("P_StorehouseID"), storehouseId}};
}

// IMEI lookups repeat IMEI <> '' so that the unique index of the handsets
// (which leaves blanks out) can serve them.
// The oldest batches that cover `amount` units (the handset's own row for an
// IMEI), read a page at a time: a line reads what it uses, not every batch of
// a goods held in thousands.
constexpr int kPage = 64;

// With an IMEI, every matching row of this head is returned, whatever the amount. Otherwise pages
// are read by key after the last one seen, until the amounts reach `amount` or a short page shows
// the end; e.g. amount 5 over batches of 3 and 4 keeps both from one page. When stock is short the
// result covers less than was asked.
QList<Batch> batches(Database &db, qlonglong headId, const QString &imei, int amount)
{
    QList<Batch> out;
    if (!imei.isEmpty()) {
        const RowSet rs = db.query(QStringLiteral("SELECT RecordID, Amount FROM StockDetail WHERE OrderID = :P_OrderID "
                                                  "AND IMEI = :P_IMEI AND IMEI <> '' ORDER BY RecordID"),
                                   {{QStringLiteral("P_OrderID"), headId}, {QStringLiteral("P_IMEI"), imei}});
        for (int i = 0; i < rs.size(); ++i)
            out.append({sqlvalue::toInt(rs.value(i, 0)), int(sqlvalue::toInt(rs.value(i, 1)))});
        return out;
    }
    int covered = 0;
    for (qlonglong after = 0; covered < amount;) {
        const RowSet rs = db.query(QStringLiteral("SELECT RecordID, Amount FROM StockDetail WHERE OrderID = :P_OrderID "
                                                  "AND RecordID > :P_After ORDER BY RecordID LIMIT %1")
                                       .arg(kPage),
                                   {{QStringLiteral("P_OrderID"), headId}, {QStringLiteral("P_After"), after}});
        for (int i = 0; i < rs.size() && covered < amount; ++i) {
            out.append({sqlvalue::toInt(rs.value(i, 0)), int(sqlvalue::toInt(rs.value(i, 1)))});
            covered += out.last().amount;
        }
        // A page shorter than kPage is the last one; the next page starts after the last key read.
        if (rs.size() < kPage)
            break;
        after = sqlvalue::toInt(rs.value(rs.size() - 1, 0));
    }
    return out;
}

// The `count` oldest cost layers of a head row.
QList<Money> layers(Database &db, qlonglong headId, qsizetype count)
{
    // A count of 0 still reads one layer, because LIMIT is never below 1; fewer layers come back
    // when the head row has fewer.
    const RowSet rs = db.query(
        QStringLiteral("SELECT InCost FROM StockCost WHERE OrderID = :P_OrderID ORDER BY RecordID LIMIT %1").arg(std::max<qsizetype>(count, 1)),
        {{QStringLiteral("P_OrderID"), headId}});
    QList<Money> out;
    for (const QVariantList &row : rs.rows)
        out.append(Money::fromVariant(row.at(0)));
    return out;
}

QList<int> amountsOf(const QList<Batch> &bs)
{
    QList<int> out;
    for (const Batch &b : bs)
        out.append(b.amount);
    return out;
}

} // namespace

QString noStockMessage(const QString &goodsName, const QString &imei, RefusalEnding ending)
{
    if (ending == RefusalEnding::WithoutImei)
        return QStringLiteral("库存中没有商品名称为") + goodsName + QStringLiteral("的商品。");
    // The ending is picked by the enum's integer value, so the enum's order must match this table;
    // its entries differ only in the spaces before the closing words.
    static const char *const endings[] = {" 的商品。", "  的商品。", "的商品。"};
    return QStringLiteral("库存中没有商品名称为") + goodsName + QStringLiteral(",IMEI号为") + imei
           + QString::fromUtf8(endings[int(ending)]);
}

QString tooLittleStockMessage(const QString &goodsName)
{
    return QStringLiteral("库存商品") + goodsName + QStringLiteral("的数量少于发货数量。");
}

QString StockWarning::text() const
{
    return kind == Kind::AboveUpper ? QStringLiteral("商品：") + goodsName + QStringLiteral(" 库存数量已经超过库存上限。")
                                    : QStringLiteral("商品：") + goodsName + QStringLiteral("库存数量已经小于库存下限。");
}

// An upper limit of 0 means no limit; e.g. with upper 10, only a quantity of 11 or more exceeds
// it.
bool exceedsStockUpper(int quantity, int upper) { return upper != 0 && upper < quantity; }
// A lower limit has no such exception: with lower 0, only a negative quantity is below it.
bool belowStockLower(int quantity, int lower) { return quantity < lower; }

void PostStockIn(Database &db, const StockInLine &line, StockWarnings *warnings)
{
    StockPosting posting;
    posting.direction = StockDirection::In;
    posting.storehouseId = line.storehouseId;
    PostStockLines(db, posting, {{line.merchandiseId, line.imei, line.sn, line.amount, line.colorId, line.inCost, line.goodsName}},
                   warnings);
}

// Direction stays at its default, and sn, colour and in-cost are left empty. value(0) gives a
// default Money when the posting returns no cost.
Money PostStockOut(Database &db, const StockOutLine &line, const StockOutOptions &options, StockWarnings *warnings)
{
    StockPosting posting;
    posting.storehouseId = line.storehouseId;
    posting.options = options;
    StockLine l;
    l.merchandiseId = line.merchandiseId;
    l.imei = line.imei;
    l.amount = line.amount;
    l.goodsName = line.goodsName;
    return PostStockLines(db, posting, {l}, warnings).value(0);
}

// Both warehouses travel in one posting; the line carries an empty in-cost.
Money MoveStockLine(Database &db, const StockMoveLine &line, StockWarnings *warnings)
{
    StockPosting posting;
    posting.direction = StockDirection::Move;
    posting.storehouseId = line.fromStorehouseId;
    posting.toStorehouseId = line.toStorehouseId;
    return PostStockLines(db, posting, {{line.merchandiseId, line.imei, line.sn, line.amount, line.colorId, Money(), line.goodsName}},
                          warnings)
        .value(0);
}

void RemoveStockRow(Database &db, const QString &merchandiseId, const QString &imei, qlonglong headRecordId,
                    int storehouseId)
{
    // The IMEI is trimmed first, so a blank one takes the branch for goods without IMEI.
    const QString trimmed = imei.trimmed();
    int removed = 0;
    if (!trimmed.isEmpty()) {
        // Only the handset of this head row: an IMEI elsewhere is not ours to delete.
        removed = db.exec(QStringLiteral("DELETE FROM StockDetail WHERE IMEI = :P_IMEI AND IMEI <> '' AND OrderID = :P_OrderID"),
                          {{QStringLiteral("P_IMEI"), trimmed}, {QStringLiteral("P_OrderID"), headRecordId}});
    } else {
        // Without an IMEI the oldest batch of the goods in that warehouse is found through the
        // join on goods and warehouse, not through headRecordId.
        removed = db.exec(QStringLiteral("DELETE FROM StockDetail WHERE RecordID = (SELECT MIN(SD.RecordID) "
                                         "FROM StockMaster SM JOIN StockDetail SD ON SM.RecordID = SD.OrderID "
                                         "WHERE SM.MerchandiseID = :P_MerchandiseID AND SM.StorehouseID = :P_StorehouseID "
                                         "AND SM.NumberType IS NULL)"),
                          headParams(merchandiseId, storehouseId));
    }
    // The layer goes only with a row: a miss must not eat another batch's cost.
    if (removed == 0)
        return;
    // The oldest layer of headRecordId goes with the removed batch, keeping the pairing by
    // position that out-costing relies on.
    db.exec(QStringLiteral("DELETE FROM StockCost WHERE RecordID = "
                           "(SELECT MIN(RecordID) FROM StockCost WHERE OrderID = :P_OrderID)"),
            {{QStringLiteral("P_OrderID"), headRecordId}});
}

// With an IMEI the line is one handset, priced at the first layer given. Otherwise layers and
// batch amounts are walked together, each batch priced at its own layer, until `amount` is
// covered; e.g. layers 10 and 12, batches 3 and 4, amount 5 gives 3×10 + 2×12 = 54. When the
// batches run short, the sum covers only the units that exist.
Money LineOutCost(const QList<Money> &costLayers, const QList<int> &batchAmounts, int amount, const QString &imei)
{
    if (!imei.trimmed().isEmpty())
        return costLayers.value(0);
    Money total;
    int wanted = amount;
    for (qsizetype i = 0; i < costLayers.size() && i < batchAmounts.size(); ++i) {
        if (batchAmounts.at(i) >= wanted)
            return total + costLayers.at(i) * wanted;
        total += costLayers.at(i) * batchAmounts.at(i);
        wanted -= batchAmounts.at(i);
    }
    return total;
}

// Prices an out line without writing anything: zero when the goods has no head row or no batch in
// that warehouse, and only as many layers are read as the batches needed.
Money LineOutCost(Database &db, const StockOutLine &line)
{
    const QString imei = line.imei.trimmed();
    const RowSet rs = db.query(kHeadColumns, headParams(line.merchandiseId, line.storehouseId));
    if (rs.isEmpty())
        return {};
    const qlonglong headId = headFrom(rs).recordId;
    const QList<Batch> bs = batches(db, headId, imei, line.amount);
    if (bs.isEmpty())
        return {};
    return LineOutCost(layers(db, headId, bs.size()), amountsOf(bs), line.amount, imei);
}

// The warehouse is matched by name through Storehouse, and the oldest layer of any matching head
// row wins.
Money GetInCost(Database &db, const QString &merchandiseId, const QString &storehouseName)
{
    return Money::fromVariant(db.scalar(
        QStringLiteral("SELECT SC.InCost FROM StockMaster SM JOIN StockCost SC ON SM.RecordID = SC.OrderID "
                       "JOIN Storehouse Sh ON SM.StorehouseID = Sh.StorehouseID "
                       "WHERE SM.MerchandiseID = :P_MerchandiseID AND Sh.StorehouseName = :P_StorehouseName "
                       "ORDER BY SC.RecordID LIMIT 1"),
        {{QStringLiteral("P_MerchandiseID"), merchandiseId}, {QStringLiteral("P_StorehouseName"), storehouseName}}));
}

// A blank IMEI names no handset (it would match every batch without IMEI).
QString GetSNByIMEI(Database &db, const QString &imei)
{
    if (imei.trimmed().isEmpty())
        return {};
    // When an IMEI sits in more than one row, the oldest row's SN is returned.
    return sqlvalue::toString(db.scalar(QStringLiteral("SELECT SN FROM StockDetail WHERE IMEI = :P_IMEI AND IMEI <> '' ORDER BY RecordID LIMIT 1"),
                                        {{QStringLiteral("P_IMEI"), imei.trimmed()}}));
}

// A blank IMEI gives 0 without a query; otherwise the colour comes from the oldest row carrying
// that IMEI.
int GetColorByIMEI(Database &db, const QString &imei)
{
    if (imei.trimmed().isEmpty())
        return 0;
    return int(sqlvalue::toInt(
        db.scalar(QStringLiteral("SELECT MerchandiseColorID FROM StockDetail WHERE IMEI = :P_IMEI AND IMEI <> '' ORDER BY RecordID LIMIT 1"),
                  {{QStringLiteral("P_IMEI"), imei.trimmed()}})));
}

} // namespace store
