#pragma once
// What the units of a line still to be issued cost, read from the stock as it
// stands, for bills that show the cost when a line is entered (purchase
// return, loss, gift given). Reads only the batches and layers the line uses.
#include "stock_ledger.h"

namespace store {

struct LineValue {
    bool inStock = false; // the goods (and the handset) is in that warehouse
    Money cost;           // total cost of the line's units
};

// The line's units are those after the first `skipUnits` units of the goods in
// the warehouse (claimed by earlier lines of the same bill), oldest first. An
// IMEI line costs one layer, whichever handset it names. With
// requireCostLayers a head row without layers counts as no stock.
LineValue ValueStockLine(Database &db, const StockOutLine &line, int skipUnits, bool requireCostLayers);

// The warehouse holds the goods as plain stock: a batch without IMEI and no
// handset (the parts bills, whose lines name no IMEI).
bool InPlainStock(Database &db, const QString &merchandiseId, int storehouseId);

} // namespace store
