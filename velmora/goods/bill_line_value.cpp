/*
 * Values goods lines at the stock cost of their units. For one row it resolves the header
 * warehouse name to an id, builds a StockOutLine from the row's goods, IMEI and amount, and counts
 * the units of that goods claimed by the rows above it. It then asks ValueStockLine for the cost
 * of the next units, which goes into Cost and TotalCost. Each row's value depends on the rows
 * above it, so after a line changes every later row is valued again; revalueLines does the same
 * from a chosen row.
 */
#include "bill_line_value.h"

#include "app_context.h"
#include "dataset.h"
#include "dialogs.h"
#include "goods_bill_kind.h"
#include "stock_value.h"
#include "tfdata.h"

#include <algorithm>

namespace {

int storehouseIdOf(Database &db, const QString &name)
{
    // The id is looked up by exact name through a bound parameter.
    return int(sqlvalue::toInt(db.scalar(QStringLiteral("SELECT StorehouseID FROM Storehouse WHERE StorehouseName=:n"),
                                         {{QStringLiteral("n"), name}})));
}

QVariant cell(const DataSet &ds, int row, const char *field)
{
    return ds.valueAt(row, ds.fieldIndex(QString::fromLatin1(field)));
}

store::StockOutLine lineAt(const DataSet &ds, int row, int storehouseId)
{
    return {sqlvalue::toString(cell(ds, row, "MerchandiseID")).trimmed(), storehouseId,
            sqlvalue::toString(cell(ds, row, "IMEI")).trimmed(), int(sqlvalue::toInt(cell(ds, row, "Amount"))),
            sqlvalue::toString(cell(ds, row, "MerchandiseName"))};
}

// Units of the goods that the lines before `row` claim.
int claimedBefore(const DataSet &ds, int row, const QString &goods)
{
    int units = 0;
    // Only rows above `row` count. For example, rows 0 and 1 of goods A with amounts 2 and 3 give
    // row 2 of A an offset of 5 units.
    for (int r = 0; r < row; ++r)
        if (sqlvalue::toString(cell(ds, r, "MerchandiseID")).trimmed() == goods)
            units += int(sqlvalue::toInt(cell(ds, r, "Amount")));
    return units;
}

void setValueQuietly(DataSet &ds, int row, Money cost)
{
    // Both columns get the same total cost of the row's units.
    ds.setValueQuietly(row, QStringLiteral("Cost"), QVariant::fromValue(cost));
    ds.setValueQuietly(row, QStringLiteral("TotalCost"), QVariant::fromValue(cost));
}

void revalueFrom(Database &db, DataSet &ds, const GoodsBillKind &kind, int storehouseId, int first)
{
    for (int r = first; r < ds.recordCount(); ++r) {
        const store::StockOutLine line = lineAt(ds, r, storehouseId);
        // A row without goods is skipped and keeps whatever cost it had.
        if (line.merchandiseId.isEmpty())
            continue;
        // The offset includes rows above that this loop has just revalued, so each row starts
        // after them.
        const store::LineValue v =
            store::ValueStockLine(db, line, claimedBefore(ds, r, line.merchandiseId), kind.requireCostLayers);
        setValueQuietly(ds, r, v.cost);
    }
}

} // namespace

bool valueLineFromLayers(AppContext &app, QWidget *parent, DataSet &lines, const GoodsBillKind &kind,
                         const QString &storehouseName)
{
    Database &db = app.data.ADOConnection1;
    const int storehouseId = storehouseIdOf(db, storehouseName);
    const int row = lines.recNo();
    const store::StockOutLine line = lineAt(lines, row, storehouseId);
    // This check comes before any valuing, and cancelling the edit drops the row.
    if (kind.plainStockOnly && !store::InPlainStock(db, line.merchandiseId, storehouseId)) {
        app.dialogs.warn(parent, QStringLiteral("没有该商品或该商品名称不能有IMEI号。"));
        lines.cancel();
        return false;
    }
    const store::LineValue v =
        store::ValueStockLine(db, line, claimedBefore(lines, row, line.merchandiseId), kind.requireCostLayers);
    // Unlike the refusal above, the edit is left open here so the line can be corrected.
    if (!v.inStock) {
        app.dialogs.warn(parent, store::noStockMessage(line.goodsName, line.imei, store::RefusalEnding::TwoBlanks));
        return false;
    }
    // The current row is written through setValue, while the rows after it are written quietly in
    // revalueFrom.
    lines.setValue(QStringLiteral("Cost"), QVariant::fromValue(v.cost));
    lines.setValue(QStringLiteral("TotalCost"), QVariant::fromValue(v.cost));
    // Every later line: those of this goods and those of the goods the line
    // may have held before now start after other units.
    revalueFrom(db, lines, kind, storehouseId, row + 1);
    return true;
}

void revalueLines(AppContext &app, DataSet &lines, const GoodsBillKind &kind, const QString &storehouseName,
                  int firstRow)
{
    Database &db = app.data.ADOConnection1;
    // A negative firstRow is clamped to 0.
    revalueFrom(db, lines, kind, storehouseIdOf(db, storehouseName), std::max(firstRow, 0));
}
