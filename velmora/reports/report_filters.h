#pragma once
// The filter panel of a report as data: each filter has a key the statements
// find it by, the condition it adds when ticked (every value bound) and how
// its box behaves. Nothing is found by its place in the panel.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include "money.h"

#include <functional>
#include <optional>
#include <utility>

class Database;
class SqlParams;
struct ReportFilterValue;

struct ReportFilterDef {
    enum Kind {
        Text,      // an edit box
        Partner,   // an edit box with 选择 (the partner picker)
        Choice,    // a drop-down filled when the window is shown
        Dates,     // two dates joined by "—>", both today
        Goods,     // an edit box with 选择: the chosen goods' name
        Category,  // an edit box with 选择: the chosen goods' category name
        Radio,     // one radio button of `options`, the first chosen
        Numbers,   // two numeric boxes, from and to
        Flag,      // the check box alone (a kind to search)
        YearMonth, // a year and a month: that month's first to last day
        GoodsNumber, // an edit box with 选择: the chosen goods' number
        // No box in the panel: the node chosen in a page's category tree (its
        // code the key, compared on `column`); the root is no condition.
        Tree,
    };
    // The condition a ticked filter adds on `column`.
    enum Match {
        ByKind,   // text boxes Contains, Partner the typed partner's number, Choice Equals,
                  // Dates and YearMonth the whole days, Radio its button's optionSql, Numbers from-to,
                  // Tree the node's own code
        Contains, // the one contains rule (contains.h)
        Equals,   // the text as it stands
        Key,      // the chosen item's key; a name typed over the list through keyOf
    };
    enum Tick { TickByKind, Ticked, Unticked }; // by kind: a date range ticked, the rest not

    // What ticking or unticking this filter's box does to another filter.
    struct Link {
        QString target = {}; // the other filter's key
        // Refill: the target's items while this box (or one of alsoTicked) is
        // ticked, and while none is; the first item chosen after each refill.
        QStringList itemsTicked = {}, itemsUnticked = {};
        QStringList alsoTicked = {};
        QString select = {};  // ticked: this item (or radio button) of the target chosen
        bool disable = false; // ticked: the target's list greyed out; unticked: enabled again
        bool tick = false;    // the target's box ticked and unticked with this one (全选)
    };

    QString key = {};     // "item", "dates": short ASCII, unique in its panel
    QString caption = {}; // "收入项目："
    Kind kind = Text;
    // The column the condition compares; empty (and no optionSql) when the
    // statement reads the filter itself.
    QString column = {};
    Match match = ByKind;
    // Choice: the first column's values, read when the window is shown; a
    // second column is each item's key (two clerks may share a name).
    QString fillSql = {};
    // Radio: the buttons' captions; Choice: items after those of fillSql.
    QStringList options = {};
    // Each option's own condition, in place of the match (empty: none, as
    // 所有仓库 is no condition); a Flag's one, its condition when ticked.
    QStringList optionSql = {};
    // Key: a scalar statement giving the key of a typed name, "%1" its bound mark.
    QString keyOf = {};
    bool trim = false; // the text without its surrounding blanks
    // The parts of a union the condition belongs to; empty: every part. A
    // ticked filter leaves out the parts it does not name.
    QStringList parts = {};
    int decimals = 2; // Numbers
    Tick tick = TickByKind;
    bool checkable = true; // false: no box, the filter always counts
    // Filters sharing a group number tick one another off, like radio
    // buttons; the first of the group starts ticked. 0: on its own.
    int exclusiveGroup = 0;
    bool clearOnUntick = false; // Radio: unticked, no button chosen; ticked again, the first
    bool refillOnEntry = false; // Choice: the items are read again each time the box is entered
    QString initialChoice = {}; // Choice: the item shown when first filled (所有仓库); empty: the first
    // Choice: text may be typed; on leaving the box it becomes this scalar
    // statement's answer ("%1" the typed text's bound mark), or nothing.
    QString resolveSql = {};
    bool typed = false; // Choice: text may be typed over the list, kept as typed
    QList<Link> onTick = {};
    bool runOnChange = false; // a change of the filter runs the search
    bool enterPasses = false; // Enter on the box moves to the next control instead of ticking it
    bool optionsFirst = false; // Choice: `options` before the items of fillSql (所有仓库 first)
    // A window's own condition where no match above says it (a bound that
    // must be a number, a name that adds nothing when nobody has it): the
    // filter's column (or the one it is asked on) and value in, every value
    // bound through p; empty adds nothing. db is null where no lookup may run.
    std::function<QString(Database *db, const QString &column, const ReportFilterValue &v, SqlParams &p)> sql = {};
};

// Two days, both included.
struct DateRange {
    QDate from, to;
};

// What one filter holds when the search runs.
struct ReportFilterValue {
    bool ticked = false;
    QString text;
    QVariant key; // Choice: the chosen item's key, when the items have keys
    QDate from, to; // Dates, YearMonth
    int choice = -1;                // Radio
    std::optional<Money> low, high; // Numbers: an empty box bounds nothing
    bool valid = true;              // false: a number box holds no complete number
};

// What the panel holds when the search runs, by filter key.
class ReportFilters
{
public:
    // An unknown key reads as an unticked, empty filter.
    const ReportFilterValue &value(QStringView key) const;
    const ReportFilterValue &operator[](QStringView key) const { return value(key); }
    bool contains(QStringView key) const;
    void insert(const QString &key, const ReportFilterValue &v);
    // A text filter ticked when `typed` holds a text; a date range ticked when both days are given.
    void insertText(const QString &key, const std::optional<QString> &typed);
    void insertDates(const QString &key, const std::optional<DateRange> &days);
    QStringList keys() const;
    qsizetype size() const { return entries_.size(); }

private:
    QList<std::pair<QString, ReportFilterValue>> entries_;
};

const ReportFilterDef *findFilter(const QList<ReportFilterDef> &defs, QStringView key);

// " and (...)" for each ticked filter that names a column or option
// conditions, all values bound; only the keys in `onlyKeys` when it is not
// empty, and only those belonging to `part` when one is named. An empty text
// or number range adds nothing.
QString filterConditions(Database &db, const QList<ReportFilterDef> &defs, const ReportFilters &values,
                         SqlParams &p, const QStringList &onlyKeys = {}, const QString &part = {});
// The same conditions as a WHERE clause: " WHERE a and b", or nothing.
QString filterWhere(Database &db, const QList<ReportFilterDef> &defs, const ReportFilters &values, SqlParams &p);
// The condition of filter `key` on another column than its own (a union
// part's date, a subquery's alias); " and (...)" or nothing.
QString filterConditionOn(Database &db, const QList<ReportFilterDef> &defs, const ReportFilters &values,
                          SqlParams &p, QStringView key, const QString &column);
// The condition of filter `key` on any of several columns (a transfer's two
// warehouses); db may be null where no filter looks a typed partner up, the
// text then compared as typed.
QString filterConditionOnAny(Database *db, const QList<ReportFilterDef> &defs, const ReportFilters &values,
                             SqlParams &p, QStringView key, const QStringList &columns);
// False when a ticked filter that names its parts leaves `part` out.
bool filtersAllowPart(const QList<ReportFilterDef> &defs, const ReportFilters &values, QStringView part);

// The first and last day of a month.
std::pair<QDate, QDate> monthRange(int year, int month);

// What is wrong with a panel's description: a missing, repeated or non-ASCII
// key, a link to no filter. Empty when sound.
QStringList filterProblems(const QList<ReportFilterDef> &defs);
