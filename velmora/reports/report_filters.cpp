#include "report_filters.h"

#include "report_sql.h"

namespace
{

QString condition(Database &db, const ReportFilterDef &d, const ReportFilterValue &v, SqlParams &p)
{
    switch (d.kind) {
    case ReportFilterDef::Text:
    case ReportFilterDef::Goods:
    case ReportFilterDef::Category:
        return v.text.isEmpty() ? QString() : containsSql(d.column, v.text, p);
    case ReportFilterDef::Partner:
        return v.text.isEmpty() ? QString()
                                : d.column + QStringLiteral(" = ") + p.bind(typedPartnerId(db, v.text));
    case ReportFilterDef::Choice:
        return d.column + QStringLiteral(" = ") + p.bind(v.text);
    case ReportFilterDef::Dates:
        return dateRangeSql(d.column, v.from, v.to, p);
    case ReportFilterDef::Radio:
        return d.optionSql.value(v.choice);
    case ReportFilterDef::Flag:
        return {}; // a kind to search, read by the report itself
    case ReportFilterDef::Numbers: {
        QStringList parts;
        if (v.low)
            parts << d.column + QStringLiteral(" >= ") + p.bind(QVariant::fromValue(*v.low));
        if (v.high)
            parts << d.column + QStringLiteral(" <= ") + p.bind(QVariant::fromValue(*v.high));
        return parts.isEmpty() ? QString()
                               : QLatin1Char('(') + parts.join(QStringLiteral(" and ")) + QLatin1Char(')');
    }
    }
    return {};
}

} // namespace

QString filterConditions(Database &db, const QList<ReportFilterDef> &defs, const ReportFilters &values,
                         SqlParams &p, const QList<int> &only)
{
    QString sql;
    for (int i = 0; i < defs.size() && i < values.size(); ++i) {
        const ReportFilterDef &d = defs.at(i);
        if ((d.column.isEmpty() && d.optionSql.isEmpty()) || !values.at(i).ticked ||
            (!only.isEmpty() && !only.contains(i)))
            continue;
        const QString c = condition(db, d, values.at(i), p);
        if (!c.isEmpty())
            sql += QStringLiteral(" and ") + c;
    }
    return sql;
}
