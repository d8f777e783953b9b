#pragma once
// The filter panel of a report as data: what each filter is, what it holds
// when 统计 is pressed, and the conditions the filters that name a column add.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "money.h"

#include <optional>

class Database;
class SqlParams;

struct ReportFilterDef {
    enum Kind {
        Text,     // an edit box
        Partner,  // an edit box with 选择 (the partner picker)
        Choice,   // a drop-down filled when the window is shown
        Dates,    // two dates joined by "—>", ticked, today
        Goods,    // an edit box with 选择: the chosen goods' name
        Category, // an edit box with 选择: the chosen goods' category name
        Radio,    // one radio button of `options`, the first chosen
        Numbers,  // two numeric boxes, from and to
        Flag,     // the check box alone (a kind to search)
    };
    QString caption; // "收入项目："
    Kind kind = Text;
    // Choice: the first column's values, read when the window is shown; a
    // second column is each item's key (two clerks may share a name).
    QString fillSql;
    // The column a condition compares; empty (and no optionSql) when the
    // report builds the condition itself.
    QString column = {};
    // Radio: the buttons' captions; Choice: items after those of fillSql.
    QStringList options = {};
    QStringList optionSql = {}; // Radio: each button's fixed condition (empty: none)
    int decimals = 2;           // Numbers
    // Filters sharing a group number tick one another off, like radio
    // buttons; the first of the group starts ticked. 0: on its own.
    int exclusiveGroup = 0;
    // Choice: the items are read again each time the box is entered.
    bool refillOnEntry = false;
    // Choice: the item shown when the box is first filled (所有仓库); empty: the first.
    QString initialChoice = {};
};

// What the panel holds when 统计 is pressed, by filter position.
struct ReportFilterValue {
    bool ticked = false;
    QString text;
    QVariant key; // Choice: the chosen item's key, when the items have keys
    QDate from, to;
    int choice = -1;                // Radio
    std::optional<Money> low, high; // Numbers: an empty box bounds nothing
    bool valid = true;              // false: a number box holds no complete number
};
using ReportFilters = QList<ReportFilterValue>;

// " and (...)" for each ticked filter that names a column or option conditions, all values bound;
// only the positions in `only` when it is not empty. An empty text or number
// range adds nothing.
QString filterConditions(Database &db, const QList<ReportFilterDef> &defs, const ReportFilters &values,
                         SqlParams &p, const QList<int> &only = {});
