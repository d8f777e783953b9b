#pragma once
// Commission and wage formulas: plain text over a few variables, computed as
// the shop's original server computed scalar arithmetic, but here, never sent
// to a database. No widgets.
#include "money.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace wages {

// What a formula gives: a value (NULL reads as 0) or why it has none.
struct FormulaResult {
    bool ok = false;
    Money value;
    QString error;
};

class Formula
{
public:
    // The value of a word the computation meets: a wage item's stored value
    // (nullopt inside when the clerk's cell is empty), or nullopt when the
    // word names nothing.
    using Words = std::function<std::optional<std::optional<Money>>(const QString &word)>;

    // The check run when a formula is stored, on the text with its variables
    // already replaced by 1: the text must be one expression on its own.
    static FormulaResult check(const QString &text);
    // The value for one row: the text stands inside a call that adds a closing
    // part after it, so a line comment running to its end hides that part and
    // fails. Blank text gives 0.
    static FormulaResult compute(const QString &text, const Words &words = {});
};

// Textual, as the formulas were always substituted: every occurrence, inside
// longer words too, of 主推机型总销量, then 普通机型总销量, then 号码总销量.
QString SubstituteBonusVariables(const QString &master, const QString &general, const QString &numbers,
                                 QString formula);
// Every trimmed item id, in the order given (the stored order), replaced by "1"
// for the check.
QString SubstituteWageItems(const QStringList &itemIds, QString formula);
// A sales figure as substituted into a commission formula: "12" when whole,
// else its decimals without trailing zeros.
QString FigureText(Money figure);

} // namespace wages
