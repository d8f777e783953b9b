/*
 * Costs a stock-out line from the stock as it stands. ValueStockLine finds the goods' plain head
 * row in StockMaster and checks that a batch, or the named IMEI, is in StockDetail. It then pairs
 * batches with StockCost layers by position, both ordered by RecordID, one page at a time.
 * InPlainStock separately answers whether a warehouse holds the goods only as batches without
 * IMEI.
 */
#include "stock_value.h"

namespace store {

namespace {

// Batches and layers are read a page at a time: a line seldom needs more than
// a few of them, however many the warehouse holds.
constexpr int kPage = 64;

// Returns up to `count` layer costs of the head row, starting at the `offset`-th layer by
// RecordID. It returns fewer, or none, once the layers run out.
QList<Money> layerPage(Database &db, qlonglong headId, int offset, int count)
{
    const RowSet rs = db.query(QStringLiteral("SELECT InCost FROM StockCost WHERE OrderID = :h ORDER BY RecordID LIMIT %1 OFFSET %2")
                                   .arg(count)
                                   .arg(offset),
                               {{QStringLiteral("h"), headId}});
    QList<Money> out;
    for (const QVariantList &row : rs.rows)
        out.append(Money::fromVariant(row.at(0)));
    return out;
}

} // namespace

LineValue ValueStockLine(Database &db, const StockOutLine &line, int skipUnits, bool requireCostLayers)
{
    const QString imei = line.imei.trimmed();
    LineValue v;
    const QVariant head = db.scalar(QStringLiteral("SELECT RecordID FROM StockMaster WHERE MerchandiseID = :g AND StorehouseID = :s "
                                                   "AND NumberType IS NULL"),
                                    {{QStringLiteral("g"), line.merchandiseId}, {QStringLiteral("s"), line.storehouseId}});
    // When the goods have no plain head row in that warehouse, the result is inStock false with a
    // default cost.
    if (head.isNull())
        return v;
    const qlonglong headId = sqlvalue::toInt(head);
    QString exists = QStringLiteral("SELECT RecordID FROM StockDetail WHERE OrderID = :h");
    Params params{{QStringLiteral("h"), headId}};
    if (!imei.isEmpty()) {
        exists += QStringLiteral(" AND IMEI = :i AND IMEI <> ''"); // the handsets' index leaves blanks out
        params.append({QStringLiteral("i"), imei});
    }
    if (db.query(exists + QStringLiteral(" LIMIT 1"), params).isEmpty())
        return v;
    // A one-row page is enough to tell whether any layer exists at all.
    if (requireCostLayers && layerPage(db, headId, 0, 1).isEmpty())
        return v;
    v.inStock = true;

    if (!imei.isEmpty()) {
        // Each handset line of the goods takes the next oldest layer.
        v.cost = layerPage(db, headId, std::max(skipUnits, 0), 1).value(0);
        return v;
    }
    int skip = std::max(skipUnits, 0);
    int wanted = line.amount;
    // Batch i and layer i come from the same page offset, so the two lists stay aligned. Example:
    // batches of 3 and 5 units, layers 10 and 12, skipUnits 4, amount 3. The first batch is
    // skipped whole, one unit of the second is skipped, and 3 of its remaining 4 are taken at 12,
    // a cost of 36.
    for (int offset = 0; wanted > 0; offset += kPage) {
        const RowSet batches = db.query(
            QStringLiteral("SELECT Amount FROM StockDetail WHERE OrderID = :h ORDER BY RecordID LIMIT %1 OFFSET %2").arg(kPage).arg(offset),
            {{QStringLiteral("h"), headId}});
        const QList<Money> layers = layerPage(db, headId, offset, kPage);
        const qsizetype n = std::min<qsizetype>(batches.size(), layers.size());
        for (qsizetype i = 0; i < n && wanted > 0; ++i) {
            // `skip` is spent on the oldest batches first, and only what remains of each batch
            // counts toward `wanted`.
            int units = int(sqlvalue::toInt(batches.value(int(i), 0)));
            const int skipped = std::min(skip, units);
            skip -= skipped;
            units -= skipped;
            const int taken = std::min(units, wanted);
            v.cost += layers.at(i) * taken;
            wanted -= taken;
        }
        if (n < kPage)
            break; // layers or batches ran out: the total of what was found
    }
    return v;
}

bool InPlainStock(Database &db, const QString &merchandiseId, int storehouseId)
{
    // Both EXISTS tests share this join text and differ only in the IMEI test. The result is 1
    // only when some batch has a blank IMEI and none has a filled one, so a head row with no
    // batches gives 0.
    const QString rows = QStringLiteral("SELECT 1 FROM StockMaster SM JOIN StockDetail SD ON SD.OrderID = SM.RecordID "
                                        "WHERE SM.MerchandiseID = :g AND SM.StorehouseID = :s AND SM.NumberType IS NULL AND ");
    const QVariant plain = db.scalar(QStringLiteral("SELECT CASE WHEN EXISTS(%1SD.IMEI = '') AND NOT EXISTS(%1SD.IMEI <> '') "
                                                    "THEN 1 ELSE 0 END")
                                         .arg(rows),
                                     {{QStringLiteral("g"), merchandiseId}, {QStringLiteral("s"), storehouseId}});
    return sqlvalue::toInt(plain) == 1;
}

} // namespace store
