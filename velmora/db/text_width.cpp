/*
 * Refuses text values wider than their column's declared width before a statement runs. check()
 * parses an INSERT column list with its first VALUES row, or an UPDATE SET list, into targets.
 * Each target pairs a lone ":name" placeholder with a width-limited text column of a table the
 * schema knows. The targets are cached per thread by statement text, and each matching bound
 * string is measured in characters against the width. checkRows() needs no parsing: it looks up
 * each named column and measures every row's value in the form it would be bound. Both throw
 * DbError carrying message() and the statement.
 */
#include "text_width.h"

#include "schema/schema.h"

#include <QHash>
#include <algorithm>
#include <QRegularExpression>

namespace {

// One placeholder that feeds a width-limited text column, with the column name as the schema
// spells it.
struct Target {
    QString param;
    QString column;
    int width = 0;
};

// Splits at commas outside brackets and quotes.
QStringList splitTopLevel(const QString &s)
{
    QStringList out;
    int depth = 0;
    QChar quote;
    int start = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // Inside quotes nothing counts until the same quote character returns, so the comma in
        // 'a,b' does not split.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            out << s.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    // The last piece is always added, so "a," gives "a" and an empty item, and an empty string
    // gives one empty item.
    out << s.mid(start).trimmed();
    return out;
}

// The index of the ")" closing a bracket opened just before `from`; -1 when none.
int closingBracket(const QString &s, int from)
{
    // Depth starts at 1 because the caller has already passed the opening bracket: from just after
    // the first "(" of "(:a, f(:b))", the result is the index of the last ")".
    int depth = 1;
    QChar quote;
    for (int i = from; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

QString placeholder(const QString &value)
{
    // Only a value that is nothing but a named placeholder counts; an expression such as ":a ||
    // 'x'" or a literal returns empty and is not checked.
    static const QRegularExpression re(QStringLiteral("^:([A-Za-z_][A-Za-z0-9_]*)$"));
    const auto m = re.match(value);
    return m.hasMatch() ? m.captured(1) : QString();
}

void add(QList<Target> &out, const QString &table, const QString &column, const QString &param)
{
    if (param.isEmpty())
        return;
    // Callers have already found the table; a column the schema lacks, one that is not text, or
    // one with no width adds nothing.
    const ColumnDef *c = schema::table(table)->column(column);
    if (c && c->kind == ColumnKind::Text && c->width > 0)
        out.append({param, c->name, c->width});
}

QList<Target> targets(const QString &sql)
{
    static const QRegularExpression insert(
        QStringLiteral("^\\s*insert\\s+into\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*\\(([^)]*)\\)\\s*values\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(
        QStringLiteral("^\\s*update\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+set\\s+(.*?)(\\s+where\\s+.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression assignment(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*(.*)$"),
                                               QRegularExpression::DotMatchesEverythingOption);
    QList<Target> out;
    if (const auto m = insert.match(sql); m.hasMatch()) {
        const QString table = m.captured(1);
        if (!schema::table(table))
            return out;
        // The first row of values, up to its closing bracket (ON CONFLICT or
        // RETURNING may follow).
        const int open = int(m.capturedEnd(0));
        const int close = closingBracket(sql, open);
        if (close < 0)
            return out;
        const QStringList cols = splitTopLevel(m.captured(2));
        const QStringList values = splitTopLevel(sql.mid(open, close - open));
        // The Nth column pairs with the Nth value; if the counts differ, no target is kept for
        // this statement.
        if (cols.size() != values.size())
            return out;
        for (int i = 0; i < cols.size(); ++i)
            add(out, table, cols[i], placeholder(values[i]));
    } else if (const auto u = update.match(sql); u.hasMatch()) {
        const QString table = u.captured(1);
        if (!schema::table(table))
            return out;
        // The SET list ends where an optional WHERE begins; each "col = :p" part yields a target.
        for (const QString &set : splitTopLevel(u.captured(2)))
            if (const auto a = assignment.match(set); a.hasMatch())
                add(out, table, a.captured(1), placeholder(a.captured(2).trimmed()));
    }
    return out;
}

// Characters as both engines count them, not UTF-16 units.
int characters(const QString &text)
{
    // A surrogate pair counts once: text holding one character outside the Basic Multilingual
    // Plane is two UTF-16 units but one character.
    return int(text.size()) -
           int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLowSurrogate(); }));
}

} // namespace

QString textwidth::message(const QString &column, int width, int length)
{
    return QStringLiteral("字段 %1 最多 %2 个字符（现有 %3 个），不能保存。").arg(column).arg(width).arg(length);
}

void textwidth::check(const QString &sql, const QStringList &names, const Params &params)
{
    // A statement without named parameters has nothing to check.
    if (names.isEmpty())
        return;
    // The same few statements run again and again: parse each once per thread
    // (started afresh now and then, as report texts come and go).
    thread_local QHash<QString, QList<Target>> cache;
    auto it = cache.constFind(sql);
    if (it == cache.constEnd()) {
        // At 1000 cached statements the whole cache is dropped at once, with no per-entry
        // eviction.
        if (cache.size() >= 1000)
            cache.clear();
        it = cache.insert(sql, targets(sql));
    }
    for (const Target &t : *it)
        for (const Param &p : params) {
            // Parameter names match without regard to case, and only the first parameter that
            // matches a target is examined.
            if (p.name.compare(t.param, Qt::CaseInsensitive) != 0)
                continue;
            // Only QString values are measured; nulls, numbers and other types pass unchecked.
            if (p.value.isNull() || p.value.metaType().id() != QMetaType::QString)
                break;
            const int length = characters(p.value.toString());
            if (length > t.width)
                throw DbError(message(t.column, t.width, length), sql);
            break;
        }
}

void textwidth::checkRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows,
                          const QString &sql)
{
    const TableDef *t = schema::table(table);
    if (!t)
        return;
    for (int c = 0; c < columns.size(); ++c) {
        const ColumnDef *def = t->column(columns[c]);
        if (!def || def->kind != ColumnKind::Text || def->width <= 0)
            continue;
        for (const QVariantList &row : rows) {
            // Cells beyond a short row, and null or invalid cells, are skipped.
            if (c >= row.size() || row[c].isNull() || !row[c].isValid())
                continue;
            // What is stored is what would be bound, numbers as their text.
            const int length = characters(sqlvalue::toString(sqlvalue::toBind(row[c])));
            if (length > def->width)
                throw DbError(message(def->name, def->width, length), sql);
        }
    }
}
