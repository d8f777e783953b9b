#include "wage_row.h"

#include "formula.h"

namespace wages {

bool WageItemDef::entered() const
{
    const QString f = formula.trimmed();
    return f.isEmpty() || f == QLatin1String("0");
}

// Passes over the formula items: each pass settles every item whose words are
// all settled; a pass that settles nothing while items remain meets a cycle.
// Twenty items at most, so the passes cost nothing worth a graph.
WageRowResult ComputeWageRow(const QList<WageItemDef> &items, const WageValues &row)
{
    WageRowResult r;
    r.values = row;
    QHash<QString, const WageItemDef *> pending;
    for (const WageItemDef &item : items) {
        if (!item.entered())
            pending.insert(item.id, &item);
        else if (!r.values.contains(item.id))
            r.values.insert(item.id, std::nullopt);
    }
    while (!pending.isEmpty()) {
        bool settledOne = false;
        for (const WageItemDef &item : items) {
            if (!pending.contains(item.id))
                continue;
            bool waits = false;
            const Formula::Words words = [&](const QString &word) -> std::optional<std::optional<Money>> {
                if (pending.contains(word)) {
                    waits = true;
                    return std::optional<Money>(); // read as NULL; the result is thrown away
                }
                const auto it = r.values.constFind(word);
                if (it == r.values.constEnd())
                    return std::nullopt;
                return *it;
            };
            const FormulaResult value = Formula::compute(item.formula, words);
            if (waits)
                continue;
            if (!value.ok) {
                r.failedItem = item.id;
                r.error = value.error;
                return r;
            }
            r.values.insert(item.id, value.value);
            pending.remove(item.id);
            settledOne = true;
        }
        if (!settledOne) {
            r.failedItem = items[0].id;
            for (const WageItemDef &item : items)
                if (pending.contains(item.id)) {
                    r.failedItem = item.id;
                    break;
                }
            r.error = QStringLiteral("formula items read one another in a cycle");
            return r;
        }
    }
    r.ok = true;
    return r;
}

} // namespace wages
