/*
 * Builds the condition pieces that report statements share, and sets how columns read under
 * aliases are shown. Every typed value passes through SqlParams::bind, which names each
 * placeholder after the number of values already bound, so placeholder names stay unique only
 * while one SqlParams serves the whole statement.
 */
#include "report_sql.h"

#include "contains.h"
#include "dataset.h"

QString SqlParams::bind(const QVariant &value)
{
    // The count before the append gives the name: the first value is ":r0", the second ":r1".
    const QString name = QStringLiteral("r%1").arg(params_.size());
    params_.append({name, value});
    return QLatin1Char(':') + name;
}

QString containsSql(const QString &column, const QString &typed, SqlParams &p)
{
    const ContainsMatch m(p.engine, column, typed);
    return m.condition(p.bind(m.pattern()));
}

QString dateRangeSql(const QString &column, const QDate &from, const QDate &to, SqlParams &p)
{
    const QString a = p.bind(QDateTime(from, QTime(0, 0)));
    // The upper bound is exclusive midnight of the day after `to`, so every time on the last day
    // falls inside the range.
    const QString b = p.bind(QDateTime(to.addDays(1), QTime(0, 0)));
    return QStringLiteral("(%1 >= %2 and %1 < %3)").arg(column, a, b);
}

void showAsMoney(DataSet &ds, const QStringList &fields, const QString &format)
{
    for (const QString &name : fields) {
        if (!ds.hasField(name))
            continue;
        Field &f = ds.field(name);
        f.kind = ColumnKind::Money;
        f.displayFormat = format;
        const int i = ds.fieldIndex(name);
        // Each row is given its own value again, now under the field's new kind and format.
        for (int row = 0; row < ds.recordCount(); ++row)
            ds.setValueQuietly(row, name, ds.valueAt(row, i));
    }
}

void showAsDateTime(DataSet &ds, const QStringList &fields, const QString &format)
{
    for (const QString &name : fields) {
        if (!ds.hasField(name))
            continue;
        ds.field(name).kind = ColumnKind::DateTime;
        // An empty format keeps the field's current display format.
        if (!format.isEmpty())
            ds.field(name).displayFormat = format;
        const int i = ds.fieldIndex(name);
        for (int row = 0; row < ds.recordCount(); ++row)
            ds.setValueQuietly(row, name, ds.valueAt(row, i));
    }
}

QString typedPartnerId(Database &db, const QString &typed) { return partnerIdContaining(db, typed); }
