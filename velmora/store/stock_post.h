#pragma once
// A whole bill's lines posted to the stock ledger in a fixed number of
// statements, whatever their number: the head rows locked in one, their
// batches and cost layers read in one each after the lock, the walk oldest
// first done here, and every change written one statement per table and kind.
// Refusals, warnings and costs come exactly as if the lines were posted one
// after another in line order (what an earlier line takes, a later one no
// longer finds). Runs inside the caller's transaction.
#include "stock_ledger.h"

namespace store {

enum class StockDirection { In, Out, Move };

struct StockLine {
    QString merchandiseId;
    QString imei; // blank for goods without IMEI
    QString sn;
    int amount = 0;
    int colorId = 0; // 0: none
    Money inCost;    // a receipt's unit cost
    QString goodsName;
};

struct StockPosting {
    StockDirection direction = StockDirection::Out;
    int storehouseId = 0;   // where the units go in, or leave from
    int toStorehouseId = 0; // a transfer's receiving warehouse
    StockOutOptions options; // an issue's refusal wording; a transfer always words it with two blanks
};

// Per line: an issue's cost of the units taken, a transfer's cost of the units
// moved, 0 for a receipt. Throws StockRefusal for the first line in line order
// that cannot be posted; warnings go out in line order.
QList<Money> PostStockLines(Database &db, const StockPosting &posting, const QList<StockLine> &lines,
                            StockWarnings *warnings = nullptr);

} // namespace store
