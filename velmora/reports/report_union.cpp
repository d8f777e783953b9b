/*
 * Writes a statistic as one UNION ALL of parts, one per bill kind. unionStatement asks
 * partsInUnion which parts the filters let in. It then hands the caller's select callback one
 * PartQuery per part, and every PartQuery shares a single SqlParams, so placeholder names never
 * repeat across the union. Inside each part, PartQuery::conditions puts the ticked filters on that
 * part's own columns. ReportPart's accessors fall back to the bill kind's view, name and date
 * column when their members are empty.
 */
#include "report_union.h"

namespace
{

QString quoted(const QString &text)
{
    // Single quotes are doubled to make an SQL literal: a'b becomes 'a''b'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

QString ReportPart::name() const
{
    return label.isEmpty() ? billKind(kind).name : label;
}

QString ReportPart::fromClause() const
{
    return from.isEmpty() ? billKind(kind).view + QStringLiteral(" B") : from;
}

QString ReportPart::dateColumn() const
{
    return date.isEmpty() ? QStringLiteral("B.") + billKind(kind).dateColumn : date;
}

QString ReportPart::partnerColumn() const
{
    // A fixed text becomes a quoted literal, so it shows in every row in place of a partner
    // column.
    return partner.isEmpty() ? quoted(partnerText) : partner;
}

PartQuery::PartQuery(Database *db, const QList<ReportFilterDef> &defs, const ReportFilters &values,
                     const ReportPart &part, SqlParams &params)
    : part(part), params(params), db_(db), defs_(defs), values_(values)
{
}

QString PartQuery::conditions(const QStringList &keys) const
{
    QString sql;
    for (const ReportFilterDef &d : defs_) {
        // A filter is skipped when `keys` is given and leaves it out, when the part ignores it, or
        // when it is unticked.
        if ((!keys.isEmpty() && !keys.contains(d.key)) || part.ignores.contains(d.key) || !values_[d.key].ticked)
            continue;
        QStringList columns = part.columns.value(d.key);
        // Without part-specific columns, the filter's own column is used with {date} and {partner}
        // replaced by this part's expressions.
        if (columns.isEmpty() && !d.column.isEmpty())
            columns << QString(d.column)
                           .replace(QStringLiteral("{date}"), part.dateColumn())
                           .replace(QStringLiteral("{partner}"), part.partnerColumn());
        if (columns.isEmpty() && d.optionSql.isEmpty())
            continue;
        // Reaching here with no columns means the filter has optionSql; it is passed one empty
        // column so its condition is still written.
        sql += filterConditionOnAny(db_, defs_, values_, params, d.key, columns.isEmpty() ? QStringList{{}} : columns);
    }
    return sql;
}

QString PartQuery::quotedName() const
{
    return quoted(part.name());
}

QList<const ReportPart *> partsInUnion(const QList<ReportPart> &parts, const QList<ReportFilterDef> &defs,
                                       const ReportFilters &values)
{
    QList<const ReportPart *> out;
    for (const ReportPart &part : parts) {
        // A part is in only when its tickedBy box is ticked (or it has none) and filtersAllowPart
        // agrees; any ticked key in leftOutBy then takes it out.
        bool in = (part.tickedBy.isEmpty() || values[part.tickedBy].ticked) && filtersAllowPart(defs, values, part.key);
        for (const QString &key : part.leftOutBy)
            in = in && !values[key].ticked;
        if (in)
            out << &part;
    }
    return out;
}

Statement unionStatement(Database *db, Engine engine, const QList<ReportPart> &parts,
                         const QList<ReportFilterDef> &defs, const ReportFilters &values, const PartSelect &select,
                         const QString &tail)
{
    const QList<const ReportPart *> in = partsInUnion(parts, defs, values);
    // An empty Statement means there is nothing to run.
    if (in.isEmpty())
        return {};
    SqlParams p(engine);
    QStringList selects;
    for (const ReportPart *part : in)
        selects << select(PartQuery(db, defs, values, *part, p));
    // Each part's select becomes a branch of the union, and the alias O lets `tail` name the
    // union's columns.
    return {QStringLiteral("SELECT * FROM (") + selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") O") +
                tail,
            p.params()};
}
