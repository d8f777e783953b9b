#pragma once
// What 库存状况 sets on its stock rows: the limits the bills warn by and the
// commission rate. Each call is one transaction.
#include "database.h"
#include "money.h"

#include <QList>

namespace store
{

// StockUpper and StockLower of the given StockMaster rows (the rows a search
// listed, or the one selected); number rows are never touched.
void SetStockLimits(Database &db, const QList<qlonglong> &stockRows, int upper, int lower);

// StockMaster.Rate, a percentage, of the given rows.
void SetCommissionRate(Database &db, const QList<qlonglong> &stockRows, Money rate);

} // namespace store
