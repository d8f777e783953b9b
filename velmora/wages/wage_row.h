#pragma once
// One clerk's row of the wage sheet computed: entered items keep what was
// typed, formula items take their result (0 included), each after the items
// it reads, so a chain settles in one run and a cycle is refused. No database.
#include "money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace wages {

struct WageItemDef {
    QString id;      // trimmed ItemID
    QString formula; // ItemDetail as stored
    // Blank or "0": typed in by hand.
    bool entered() const;
};

// The row's values by item id; nullopt is an empty cell.
using WageValues = QHash<QString, std::optional<Money>>;

struct WageRowResult {
    bool ok = false;
    WageValues values;
    QString failedItem; // the item whose formula failed, or one of a cycle
    QString error;
};

// items in their stored order.
WageRowResult ComputeWageRow(const QList<WageItemDef> &items, const WageValues &row);

} // namespace wages
