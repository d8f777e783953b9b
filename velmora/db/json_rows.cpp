/*
 * Builds the JSON text that carries many rows as one bound parameter, and the per-engine SELECT
 * that unpacks it into named, typed columns. encode writes an array of arrays by hand, one inner
 * array per row. source reads element i of each inner array as column i, so the column list given
 * to source must follow the order the rows were encoded in. typeOf decides how a schema column
 * kind travels, and that type chooses the cast source applies on PostgreSQL.
 */
#include "json_rows.h"

#include "database.h"
#include "money.h"
#include "schema/schema.h"

#include <algorithm>

namespace jsonrows {

namespace {

// On PostgreSQL ->> yields text, so each non-text column needs a cast suffix. Text returns an
// empty suffix and stays text, and Money becomes numeric, so an amount encoded as "12.3400"
// arrives exact.
QString pgCast(Type t)
{
    switch (t) {
    case Type::Int:
        return QStringLiteral("::bigint");
    case Type::Money:
        return QStringLiteral("::numeric");
    case Type::DateTime:
        return QStringLiteral("::timestamp");
    case Type::Text:
        break;
    }
    return {};
}

void appendString(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    const auto escaped = [](QChar c) { return c.unicode() < 0x20 || c == u'"' || c == u'\\'; };
    if (std::none_of(text.cbegin(), text.cend(), escaped)) {
        out += text;
        out += QLatin1Char('"');
        return;
    }
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

// Written directly: Qt's JSON classes cost a fifth of a large import.
void appendValue(QString &out, const QVariant &value)
{
    // Texts and amounts, most of a bill's values, without a converted copy.
    if (value.metaType() == QMetaType::fromType<QString>() && !value.isNull()) {
        appendString(out, *static_cast<const QString *>(value.constData()));
        return;
    }
    if (value.metaType() == QMetaType::fromType<Money>()) {
        appendString(out, static_cast<const Money *>(value.constData())->toString(4));
        return;
    }
    // Any other value is first converted as it would be bound, so JSON gets the same shape a plain
    // bind would give; a null after conversion is written as JSON null.
    const QVariant v = sqlvalue::toBind(value);
    if (v.isNull()) {
        out += QLatin1String("null");
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        out += QString::number(v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits reproduce any double exactly. NaN and the infinities have
        // no JSON form and are written as null.
        out += qIsFinite(v.toDouble()) ? QString::number(v.toDouble(), 'g', 17) : QStringLiteral("null");
        return;
    default:
        appendString(out, v.toString());
    }
}

} // namespace

// Real columns travel as Money, so on PostgreSQL they are cast to numeric rather than a floating
// type; Identity and Bool travel as Int.
Type typeOf(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Identity:
    case ColumnKind::Int:
    case ColumnKind::Bool:
        return Type::Int;
    case ColumnKind::Money:
    case ColumnKind::Real:
        return Type::Money;
    case ColumnKind::DateTime:
        return Type::DateTime;
    case ColumnKind::Text:
        break;
    }
    return Type::Text;
}

QString source(Engine engine, const QList<Column> &columns, const QString &param, const QString &alias)
{
    QStringList cols;
    if (engine == Engine::SQLite) {
        // json_extract gives text for a JSON string: the column's affinity
        // converts it as it would a bound text. CAST keeps integer keys
        // comparable with integer columns in joins.
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QString e = QStringLiteral("json_extract(value, '$[%1]')").arg(i);
            cols << (columns[i].type == Type::Int ? QStringLiteral("CAST(%1 AS INTEGER)").arg(e) : e) + QStringLiteral(" AS ")
                        + columns[i].name;
        }
        // json_each gives each element's index from 0 as its key, which becomes N after the cast
        // to integer.
        return QStringLiteral("(SELECT %1, CAST(key AS INTEGER) AS N FROM json_each(:%2)) %3")
            .arg(cols.join(QStringLiteral(", ")), param, alias);
    }
    // r->>i takes element i of one row as text; a Money column at position 2 named Cost becomes
    // (r->>2)::numeric AS Cost.
    for (qsizetype i = 0; i < columns.size(); ++i)
        cols << QStringLiteral("(r->>%1)%2 AS %3").arg(i).arg(pgCast(columns[i].type), columns[i].name);
    // WITH ORDINALITY numbers the elements from 1, so n - 1 gives the same 0-based N that
    // json_each's key gives on SQLite.
    return QStringLiteral("(SELECT %1, n - 1 AS N FROM jsonb_array_elements(CAST(:%2 AS jsonb)) WITH ORDINALITY AS t(r, n)) %3")
        .arg(cols.join(QStringLiteral(", ")), param, alias);
}

QString encode(const QList<QVariantList> &rows)
{
    QString out;
    // The reserve guesses 32 characters per row plus the two outer brackets; the string grows past
    // it when rows are longer.
    out.reserve(int(rows.size()) * 32 + 2);
    out += QLatin1Char('[');
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r)
            out += QLatin1Char(',');
        out += QLatin1Char('[');
        const QVariantList &row = rows[r];
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i)
                out += QLatin1Char(',');
            appendValue(out, row[i]);
        }
        out += QLatin1Char(']');
    }
    out += QLatin1Char(']');
    return out;
}

} // namespace jsonrows
