#pragma once
// The source of the stock reports that list batches with their costs: a
// picture of the stock kept per connection, so no workstation's opening
// empties another's list or waits for it.
#include "database.h"

namespace store
{

// Refills this connection's StockDetailFull (a temporary table, created when
// missing): one row per StockDetail row with its colour, prices and the cost
// layer at the same position within its head row (n-th batch with n-th
// layer). Writes nothing shared and takes no write lock; joins the caller's
// transaction if any.
void CreateStockDetail(Database &db);

// The picture is there: filled once when the connection lacks it (a
// PostgreSQL connection the data layer opened again has lost it).
void EnsureStockDetail(Database &db);

// The same pairing read in place, as FROM-clause text: "D" the batches
// (`batchColumns` of StockDetail SD, OrderID among them), "C" the layer at the
// batch's position (RecordID, OrderID, InCost; null past the last layer).
// `heads`, when given, is a condition on OrderID both sides apply ("= :o"),
// so one head row's batches are paired without numbering the whole stock.
QString PairedBatches(const QString &batchColumns, const QString &heads = {});

} // namespace store
