#pragma once
// 调价: a new in-cost for one unit or every unit of a stock row, and new
// selling prices. Each unit whose cost layer changes is recorded in Adjust,
// and the difference goes to a partner's balance, all in one transaction.
#include "database.h"
#include "money.h"

#include <QDate>
#include <QString>

namespace store
{

struct PriceAdjustment {
    qlonglong stockRow = 0;      // StockMaster.RecordID
    qlonglong unit = 0;          // StockDetail.RecordID of the selected unit
    bool wholeRowCost = false;   // every layer and unit of the row, else the unit and its layer
    bool wholeRowPrices = false; // every unit of the row, else the unit
    Money inCost;
    Money returnCost, mgrCost, jobCost, counterCost, cost; // 返利, 经理价, 批发价, 柜台价, 零售价
    QDate date;
    QString clientId;   // chosen with the picker; empty: the one partner named clientName
    QString clientName; // as typed
};

// Σ over the layers in scope of (layer's in-cost − new in-cost) × the units of
// the batch paired with it (a handset counts 1); positive when the cost falls.
Money AdjustmentMargin(Database &db, const PriceAdjustment &a);

enum class AdjustOutcome { Done, NoPartner };

// Locks the partner, the head row and its layers in the bill saves' order and
// works out the difference again from the locked layers. When a layer in
// scope changes: one Adjust row per unit, the difference posted to the
// partner (应收 +, 应付 −, to the cent, system partners included); then the
// layers and the five prices. NoPartner: a layer changes and no single partner
// is named; nothing is written. A database failure throws and writes nothing.
AdjustOutcome AdjustPrices(Database &db, const PriceAdjustment &a);

} // namespace store
