/*
 * Turns a report panel's filter descriptions and the values that panel holds into SQL condition
 * text, passing typed values through p rather than pasting them in. ReportFilters keeps key and
 * value pairs in insertion order and searches them one by one, and findFilter searches the
 * descriptions the same way. condition builds one filter's text, and it tries these sources in
 * order: a custom sql function, then per-option SQL, then the filter's kind, then the match that
 * matchOf settles. filterConditions, filterWhere and filterConditionOnAny join its non-empty
 * results as " and "-prefixed pieces. filterProblems checks a panel's descriptions for bad or
 * repeated keys and for links to keys that do not exist.
 */
#include "report_filters.h"

#include "report_sql.h"

#include <QSet>

const ReportFilterValue &ReportFilters::value(QStringView key) const
{
    // The static empty value lets an unknown key read as unticked and empty, and the reference it
    // returns stays valid after the call.
    static const ReportFilterValue none;
    for (const auto &[k, v] : entries_)
        if (k == key)
            return v;
    return none;
}

bool ReportFilters::contains(QStringView key) const
{
    for (const auto &entry : entries_)
        if (entry.first == key)
            return true;
    return false;
}

// An existing key is replaced in place, so each key appears once and keeps its first position; a
// new key goes at the end.
void ReportFilters::insert(const QString &key, const ReportFilterValue &v)
{
    for (auto &entry : entries_)
        if (entry.first == key) {
            entry.second = v;
            return;
        }
    entries_.append({key, v});
}

void ReportFilters::insertText(const QString &key, const std::optional<QString> &typed)
{
    ReportFilterValue v;
    // Only nullopt leaves the filter unticked; a present but empty string still ticks it.
    v.ticked = typed.has_value();
    v.text = typed.value_or(QString());
    insert(key, v);
}

void ReportFilters::insertDates(const QString &key, const std::optional<DateRange> &days)
{
    ReportFilterValue v;
    // Without days, from and to stay null QDates.
    v.ticked = days.has_value();
    if (days) {
        v.from = days->from;
        v.to = days->to;
    }
    insert(key, v);
}

QStringList ReportFilters::keys() const
{
    QStringList out;
    for (const auto &entry : entries_)
        out << entry.first;
    return out;
}

// The pointer points into defs and is valid only while that list is unchanged; when keys repeat,
// the first def wins.
const ReportFilterDef *findFilter(const QList<ReportFilterDef> &defs, QStringView key)
{
    for (const ReportFilterDef &d : defs)
        if (d.key == key)
            return &d;
    return nullptr;
}

namespace
{

// An explicit match wins. Partner, Dates, Numbers, Radio, Flag and YearMonth stay ByKind here, and
// condition adds nothing for ByKind once its kind switch has passed a filter by.
ReportFilterDef::Match matchOf(const ReportFilterDef &d)
{
    if (d.match != ReportFilterDef::ByKind)
        return d.match;
    switch (d.kind) {
    case ReportFilterDef::Text:
    case ReportFilterDef::Goods:
    case ReportFilterDef::GoodsNumber:
    case ReportFilterDef::Category:
        return ReportFilterDef::Contains;
    case ReportFilterDef::Choice:
        return ReportFilterDef::Equals;
    case ReportFilterDef::Tree:
        return ReportFilterDef::Key;
    default:
        return ReportFilterDef::ByKind;
    }
}

QString condition(Database *db, const ReportFilterDef &d, const QString &column, const ReportFilterValue &v,
                  SqlParams &p)
{
    // A custom sql function overrides everything, even an empty column. Radio and Flag answer from
    // optionSql before the column is checked, so they need no column. A choice of -1 (no button)
    // reads as an empty string from QList::value and adds nothing.
    if (d.sql)
        return d.sql(db, column, v, p);
    const QString text = d.trim ? v.text.trimmed() : v.text;
    if (d.kind == ReportFilterDef::Radio)
        return d.optionSql.value(v.choice);
    if (d.kind == ReportFilterDef::Flag)
        return d.optionSql.value(0); // a box alone: its own condition, if any
    // An option whose optionSql entry is empty adds nothing, which is how 所有仓库 can mean no
    // condition; text with no option of its own falls through to the column rules.
    if (d.kind == ReportFilterDef::Choice) {
        // An item of the filter's own list may carry its own condition.
        const qsizetype k = d.options.indexOf(text);
        if (k >= 0 && k < d.optionSql.size())
            return d.optionSql.at(k);
    }
    // Every rule past this point compares a column.
    if (column.isEmpty())
        return {};
    switch (d.kind) {
    case ReportFilterDef::Dates:
    case ReportFilterDef::YearMonth:
        return dateRangeSql(column, v.from, v.to, p);
    case ReportFilterDef::Partner:
        // A partner box may instead match the name shown (match Contains).
        if (d.match != ReportFilterDef::ByKind)
            break;
        // With a database, the bound value is typedPartnerId's answer for the text; with a null
        // db, the text as typed.
        return text.isEmpty() ? QString()
                              : column + QStringLiteral(" = ") + p.bind(db ? typedPartnerId(*db, text) : text);
    // Each bound is optional: only a low bound gives "(column >= mark)", and neither bound gives
    // nothing.
    case ReportFilterDef::Numbers: {
        QStringList parts;
        if (v.low)
            parts << column + QStringLiteral(" >= ") + p.bind(QVariant::fromValue(*v.low));
        if (v.high)
            parts << column + QStringLiteral(" <= ") + p.bind(QVariant::fromValue(*v.high));
        return parts.isEmpty() ? QString()
                               : QLatin1Char('(') + parts.join(QStringLiteral(" and ")) + QLatin1Char(')');
    }
    default:
        break;
    }
    switch (matchOf(d)) {
    case ReportFilterDef::Contains:
        return text.isEmpty() ? QString() : containsSql(column, text, p);
    // Unlike Contains, Equals binds even an empty text, so a ticked empty Choice compares with an
    // empty string.
    case ReportFilterDef::Equals:
        return column + QStringLiteral(" = ") + p.bind(text);
    case ReportFilterDef::Key:
        if (v.key.isValid())
            return column + QStringLiteral(" = ") + p.bind(v.key);
        // A name typed over the list: the key of that name, looked up in the statement.
        return column + QStringLiteral(" = ") +
               (d.keyOf.isEmpty() ? p.bind(text) : QLatin1Char('(') + d.keyOf.arg(p.bind(text)) + QLatin1Char(')'));
    case ReportFilterDef::ByKind:
        break;
    }
    return {};
}

QString andCondition(const QString &c)
{
    // An empty condition adds nothing, so callers can concatenate results without checking them.
    return c.isEmpty() ? QString() : QStringLiteral(" and ") + c;
}

} // namespace

QString filterConditions(Database &db, const QList<ReportFilterDef> &defs, const ReportFilters &values,
                         SqlParams &p, const QStringList &onlyKeys, const QString &part)
{
    QString sql;
    for (const ReportFilterDef &d : defs) {
        // A def is skipped when it has nothing to build from, when it is unticked (an unknown key
        // reads unticked), when it is outside onlyKeys, or when it names parts that leave out
        // part.
        if ((d.column.isEmpty() && d.optionSql.isEmpty() && !d.sql) || !values[d.key].ticked ||
            (!onlyKeys.isEmpty() && !onlyKeys.contains(d.key)) ||
            (!part.isEmpty() && !d.parts.isEmpty() && !d.parts.contains(part)))
            continue;
        sql += andCondition(condition(&db, d, d.column, values[d.key], p));
    }
    return sql;
}

QString filterWhere(Database &db, const QList<ReportFilterDef> &defs, const ReportFilters &values, SqlParams &p)
{
    const QString conds = filterConditions(db, defs, values, p);
    // Each condition comes as " and (...)".
    return conds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conds.mid(5);
}

QString filterConditionOn(Database &db, const QList<ReportFilterDef> &defs, const ReportFilters &values,
                          SqlParams &p, QStringView key, const QString &column)
{
    return filterConditionOnAny(&db, defs, values, p, key, {column});
}

QString filterConditionOnAny(Database *db, const QList<ReportFilterDef> &defs, const ReportFilters &values,
                             SqlParams &p, QStringView key, const QStringList &columns)
{
    const ReportFilterDef *d = findFilter(defs, key);
    if (!d || !values[key].ticked)
        return {};
    QStringList any;
    for (const QString &column : columns)
        if (const QString c = condition(db, *d, column, values[key], p); !c.isEmpty())
            any << c;
    // When two columns both match, the result is "(a or b)"; one match stands alone, and no match
    // adds nothing.
    if (any.size() > 1)
        return andCondition(QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    return andCondition(any.value(0));
}

bool filtersAllowPart(const QList<ReportFilterDef> &defs, const ReportFilters &values, QStringView part)
{
    // Unticked filters never exclude a part.
    for (const ReportFilterDef &d : defs)
        if (!d.parts.isEmpty() && values[d.key].ticked && !d.parts.contains(part))
            return false;
    return true;
}

std::pair<QDate, QDate> monthRange(int year, int month)
{
    const QDate first(year, month, 1);
    // The last day is the first of the next month minus one day, so February's end follows the
    // year; a month outside 1–12 makes the first day invalid.
    return {first, first.addMonths(1).addDays(-1)};
}

QStringList filterProblems(const QList<ReportFilterDef> &defs)
{
    QStringList out;
    QSet<QString> seen;
    for (const ReportFilterDef &d : defs) {
        // A key passes only when it is non-empty and every character is an ASCII letter, digit or
        // underscore.
        bool ascii = !d.key.isEmpty();
        for (QChar c : d.key)
            ascii = ascii && c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_');
        if (!ascii)
            out << QStringLiteral("%1: the key \"%2\" is no short ASCII name").arg(d.caption, d.key);
        // Each repeat after the first is reported.
        if (seen.contains(d.key))
            out << QStringLiteral("%1: the key \"%2\" is used twice").arg(d.caption, d.key);
        seen.insert(d.key);
    }
    // Links are checked only once every key is in seen, so a link may name a filter defined later;
    // the target and every alsoTicked key must exist.
    for (const ReportFilterDef &d : defs)
        for (const ReportFilterDef::Link &l : d.onTick)
            for (const QString &k : QStringList{l.target} + l.alsoTicked)
                if (!seen.contains(k))
                    out << QStringLiteral("%1: links to no filter \"%2\"").arg(d.key, k);
    return out;
}
