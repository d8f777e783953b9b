#include "wage_sheet.h"

#include "database.h"

#include <QUuid>

namespace wages {

namespace {

QString item(int n)
{
    return QStringLiteral("Wage%1").arg(n, 2, 10, QLatin1Char('0'));
}

// "Wage01, …, Wage20" with the prefix each names takes.
QString itemList(const QString &prefix = QString())
{
    QStringList names;
    for (int n = 1; n <= 20; ++n)
        names << prefix + item(n);
    return names.join(QStringLiteral(", "));
}

Param key(const QString &k)
{
    return {QStringLiteral("k"), k};
}

void createRows(Database &db, const QString &k, const SheetMonth &m)
{
    QStringList zeros;
    for (int n = 0; n <= 20; ++n) // the items and PracticalWage
        zeros << QStringLiteral("0");
    db.exec(QStringLiteral("INSERT INTO Temp_Wage(SessionKey, ClerkID, ClerkName, DepartID, AffairID, PutCostYear, "
                           "PutCostMonth, BeginDate, EndDate, %1, PracticalWage) "
                           "SELECT :k, ClerkID, ClerkName, DepartID, AffairID, :y, :m, :b, :e, %2 FROM Clerk")
                .arg(itemList(), zeros.join(u',')),
            {key(k),
             {QStringLiteral("y"), m.year},
             {QStringLiteral("m"), m.month},
             {QStringLiteral("b"), m.from.startOfDay()},
             {QStringLiteral("e"), m.to.startOfDay()}});
}

} // namespace

QString NewSheetKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QList<WageItemDef> ReadWageItems(Database &db)
{
    QList<WageItemDef> items;
    const RowSet rs = db.query(QStringLiteral("SELECT ItemID, ItemDetail FROM WageItem ORDER BY ItemID"));
    for (int r = 0; r < rs.rows.size(); ++r)
        items << WageItemDef{sqlvalue::toString(rs.value(r, QStringLiteral("ItemID"))).trimmed(),
                             sqlvalue::toString(rs.value(r, QStringLiteral("ItemDetail")))};
    return items;
}

void DropSheet(Database &db, const QString &k)
{
    db.exec(QStringLiteral("DELETE FROM Temp_Wage WHERE SessionKey = :k"), {key(k)});
}

bool MonthArchived(Database &db, int year, int month)
{
    return sqlvalue::toInt(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Wage WHERE PutCostYear = :y AND "
                                                    "PutCostMonth = :m"),
                                     {{QStringLiteral("y"), year}, {QStringLiteral("m"), month}})) > 0;
}

SheetComputation ComputeSheet(Database &db, const QString &k, const SheetMonth &month)
{
    SheetComputation r;
    Transaction tx(db);
    const RowSet sheet = db.query(
        QStringLiteral("SELECT RecordID, ClerkID, %1 FROM Temp_Wage WHERE SessionKey = :k ORDER BY RecordID")
            .arg(itemList()),
        {key(k)});
    if (sheet.rows.isEmpty()) {
        createRows(db, k, month);
        tx.commit();
        r.ok = true;
        return r;
    }

    // Every row in memory first: one that fails leaves the sheet as it was.
    const QList<WageItemDef> items = ReadWageItems(db);
    QList<WageValues> computed;
    for (int row = 0; row < sheet.rows.size(); ++row) {
        WageValues values;
        for (int n = 1; n <= 20; ++n) {
            const QVariant v = sheet.value(row, item(n));
            values.insert(item(n), v.isNull() ? std::nullopt : std::optional<Money>(Money::fromVariant(v)));
        }
        WageRowResult done = ComputeWageRow(items, values);
        if (!done.ok) {
            r.clerkId = sqlvalue::toString(sheet.value(row, QStringLiteral("ClerkID")));
            r.failure = std::move(done);
            return r;
        }
        computed << done.values;
    }

    QStringList sets;
    for (int n = 1; n <= 20; ++n)
        sets << QStringLiteral("%1 = :%1").arg(item(n));
    const QString update = QStringLiteral("UPDATE Temp_Wage SET %1, PracticalWage = :Wage20 WHERE RecordID = :id")
                               .arg(sets.join(QStringLiteral(", ")));
    for (int row = 0; row < computed.size(); ++row) {
        Params p{{QStringLiteral("id"), sheet.value(row, QStringLiteral("RecordID"))}};
        for (int n = 1; n <= 20; ++n) {
            const std::optional<Money> v = computed[row].value(item(n));
            p << Param{item(n), v ? QVariant::fromValue(*v) : QVariant()};
        }
        db.exec(update, p);
    }
    tx.commit();
    r.ok = true;
    return r;
}

SheetSave SaveSheet(Database &db, const QString &k)
{
    Transaction tx(db);
    const RowSet months = db.query(
        QStringLiteral("SELECT DISTINCT PutCostYear, PutCostMonth FROM Temp_Wage WHERE SessionKey = :k"), {key(k)});
    if (months.rows.isEmpty())
        return SheetSave::Empty;
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT ClerkID FROM Temp_Wage WHERE SessionKey = :k "
                                 "GROUP BY ClerkID HAVING COUNT(*) > 1) T"),
                  {key(k)})
            .toInt() > 0)
        return SheetSave::ClerkTwice;
    for (int r = 0; r < months.rows.size(); ++r)
        db.exec(QStringLiteral("DELETE FROM Wage WHERE PutCostYear = :y AND PutCostMonth = :m"),
                {{QStringLiteral("y"), months.value(r, QStringLiteral("PutCostYear"))},
                 {QStringLiteral("m"), months.value(r, QStringLiteral("PutCostMonth"))}});
    const QString columns = QStringLiteral("ClerkID, ClerkName, DepartID, PutCostYear, PutCostMonth, BeginDate, "
                                           "EndDate, AffairID, ") +
                            itemList();
    db.exec(QStringLiteral("INSERT INTO Wage(%1, PracticalWage) SELECT %1, Wage20 FROM Temp_Wage "
                           "WHERE SessionKey = :k")
                .arg(columns),
            {key(k)});
    tx.commit();
    return SheetSave::Saved;
}

} // namespace wages
