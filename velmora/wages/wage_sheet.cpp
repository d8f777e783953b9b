/*
 * Keeps a per-session wage sheet in Temp_Wage, keyed by a SessionKey from NewSheetKey, and moves
 * it to and from the Wage archive. ComputeSheet either fills an empty sheet with a zeroed row per
 * clerk for the month, or recomputes Wage01..Wage20 of every row with ComputeWageRow and the
 * WageItem formulas. SaveSheet replaces one archived month with the sheet, while OpenArchivedMonth
 * and FindArchived replace the sheet with archived rows. Each of these four runs in a Transaction,
 * and the archive loads clear the session's rows through DropSheet first.
 */
#include "wage_sheet.h"

#include "contains.h"
#include "database.h"

#include <QUuid>
#include <algorithm>

namespace wages {

namespace {

// Two-digit item column: 7 gives Wage07 and 20 gives Wage20.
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

// Binds the session key as :k, the name every statement here uses for it.
Param key(const QString &k)
{
    return {QStringLiteral("k"), k};
}

// The columns the sheet and the archive share, but the key and the net pay.
QString archiveColumns()
{
    // PracticalWage is left out; each statement names it on its own.
    return QStringLiteral("ClerkID, ClerkName, DepartID, PutCostYear, PutCostMonth, BeginDate, EndDate, AffairID, ") +
           itemList();
}

// The sheet replaced by the archived rows the condition picks.
int takeArchived(Database &db, const QString &k, const QString &where, Params params)
{
    // The drop commits with the insert, or alone when nothing matches, so either way the old sheet
    // is gone.
    Transaction tx(db);
    DropSheet(db, k);
    // Nothing found writes nothing (SQLite would still note the table's key counter).
    if (sqlvalue::toInt(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Wage WHERE %1").arg(where), params)) == 0) {
        tx.commit();
        return 0;
    }
    // The key is bound only now: the COUNT above neither uses nor needs :k.
    params << key(k);
    const int rows =
        db.exec(QStringLiteral("INSERT INTO Temp_Wage(SessionKey, %1, PracticalWage) SELECT :k, %1, PracticalWage "
                               "FROM Wage WHERE %2 ORDER BY PutCostYear, PutCostMonth, ClerkID")
                    .arg(archiveColumns(), where),
                params);
    tx.commit();
    return rows;
}

int createRows(Database &db, const QString &k, const SheetMonth &m)
{
    // Twenty-one zeros, one for each item and one for PracticalWage, in the order of the column
    // list.
    QStringList zeros;
    for (int n = 0; n <= 20; ++n) // the items and PracticalWage
        zeros << QStringLiteral("0");
    // Inserts one row per Clerk row, every amount 0 and the period taken from SheetMonth, and
    // returns the number inserted.
    return db.exec(QStringLiteral("INSERT INTO Temp_Wage(SessionKey, ClerkID, ClerkName, DepartID, AffairID, PutCostYear, "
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
    // A random UUID keeps each session's rows in Temp_Wage apart from the others.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// stable_partition moves items numbered 10 or more ahead, each group in ItemID order:
// Wage10..Wage20, then Wage01..Wage09. mid(4) skips "Wage"; a tail that is not a number reads 0
// and falls behind.
QList<WageColumn> WageColumns(Database &db)
{
    QList<WageColumn> columns;
    const RowSet rs = db.query(QStringLiteral("SELECT ItemID, ItemName, States FROM WageItem ORDER BY ItemID"));
    for (int r = 0; r < rs.rows.size(); ++r)
        columns << WageColumn{sqlvalue::toString(rs.value(r, QStringLiteral("ItemID"))).trimmed(),
                              sqlvalue::toString(rs.value(r, QStringLiteral("ItemName"))),
                              sqlvalue::toBool(rs.value(r, QStringLiteral("States")))};
    // The totals and the items after them lead; the entered items follow.
    std::stable_partition(columns.begin(), columns.end(),
                          [](const WageColumn &c) { return c.id.mid(4).toInt() >= 10; });
    return columns;
}

// The ids are trimmed so they can equal the Wage01..Wage20 names under which ComputeSheet keeps
// each row's values.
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

// True as soon as any Wage row carries that year and month.
bool MonthArchived(Database &db, int year, int month)
{
    return sqlvalue::toInt(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Wage WHERE PutCostYear = :y AND "
                                                    "PutCostMonth = :m"),
                                     {{QStringLiteral("y"), year}, {QStringLiteral("m"), month}})) > 0;
}

SheetComputation ComputeSheet(Database &db, const QString &k, const SheetMonth &month,
                              const std::function<void(int rows)> &progress)
{
    SheetComputation r;
    Transaction tx(db);
    // The rows are read in RecordID order, and the same index pairs each computed row with its
    // RecordID when writing back.
    const RowSet sheet = db.query(
        QStringLiteral("SELECT RecordID, ClerkID, %1 FROM Temp_Wage WHERE SessionKey = :k ORDER BY RecordID")
            .arg(itemList()),
        {key(k)});
    // An empty sheet is created, not computed, and progress hears the count of inserted rows once.
    if (sheet.rows.isEmpty()) {
        const int rows = createRows(db, k, month);
        if (progress)
            progress(rows);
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
            // A NULL cell stays nullopt, an empty cell; anything else becomes Money.
            const QVariant v = sheet.value(row, item(n));
            values.insert(item(n), v.isNull() ? std::nullopt : std::optional<Money>(Money::fromVariant(v)));
        }
        WageRowResult done = ComputeWageRow(items, values);
        // The first failing row ends the run with its ClerkID and failure, before any UPDATE and
        // without a commit.
        if (!done.ok) {
            r.clerkId = sqlvalue::toString(sheet.value(row, QStringLiteral("ClerkID")));
            r.failure = std::move(done);
            return r;
        }
        computed << done.values;
        if (progress)
            progress(row + 1);
    }

    QStringList sets;
    for (int n = 1; n <= 20; ++n)
        sets << QStringLiteral("%1 = :%1").arg(item(n));
    // PracticalWage takes the computed Wage20.
    const QString update = QStringLiteral("UPDATE Temp_Wage SET %1, PracticalWage = :Wage20 WHERE RecordID = :id")
                               .arg(sets.join(QStringLiteral(", ")));
    for (int row = 0; row < computed.size(); ++row) {
        Params p{{QStringLiteral("id"), sheet.value(row, QStringLiteral("RecordID"))}};
        for (int n = 1; n <= 20; ++n) {
            // An item left empty is written as NULL, not 0.
            const std::optional<Money> v = computed[row].value(item(n));
            p << Param{item(n), v ? QVariant::fromValue(*v) : QVariant()};
        }
        db.exec(update, p);
    }
    tx.commit();
    r.ok = true;
    return r;
}

SheetSave SaveSheet(Database &db, const QString &k, int year, int month)
{
    Transaction tx(db);
    // An empty session returns before anything is written. So does a sheet naming a clerk twice,
    // e.g. from a FindArchived search over two months.
    if (sqlvalue::toInt(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Temp_Wage WHERE SessionKey = :k"), {key(k)})) == 0)
        return SheetSave::Empty;
    // Rows gathered over several months name a clerk more than once.
    if (sqlvalue::toInt(db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT ClerkID FROM Temp_Wage WHERE "
                                                 "SessionKey = :k GROUP BY ClerkID HAVING COUNT(*) > 1) T"),
                                  {key(k)})) > 0)
        return SheetSave::ClerkTwice;
    const Params when{{QStringLiteral("y"), year}, {QStringLiteral("m"), month}};
    // The month is replaced whole, so archived rows of clerks missing from the sheet go too.
    db.exec(QStringLiteral("DELETE FROM Wage WHERE PutCostYear = :y AND PutCostMonth = :m"), when);
    const QString columns = QStringLiteral("ClerkID, ClerkName, DepartID, BeginDate, EndDate, AffairID, ") + itemList();
    // The archived PracticalWage is Wage20, and the year and month come from the arguments, not
    // from the sheet's own PutCostYear and PutCostMonth.
    db.exec(QStringLiteral("INSERT INTO Wage(%1, PracticalWage, PutCostYear, PutCostMonth) "
                           "SELECT %1, Wage20, :y, :m FROM Temp_Wage WHERE SessionKey = :k ORDER BY RecordID")
                .arg(columns),
            when + Params{key(k)});
    tx.commit();
    return SheetSave::Saved;
}

int OpenArchivedMonth(Database &db, const QString &k, int year, int month)
{
    return takeArchived(db, k, QStringLiteral("PutCostYear = :y AND PutCostMonth = :m"),
                        {{QStringLiteral("y"), year}, {QStringLiteral("m"), month}});
}

// Returns the number of archived rows copied into the sheet; with no field given, the condition is
// just 1=1 and the whole archive is loaded.
int FindArchived(Database &db, const QString &k, const SheetSearch &search)
{
    QStringList where{QStringLiteral("1=1")};
    Params params;
    // Each given field adds an AND condition bound to a fresh name, c0 then c1, taken from the
    // current parameter count.
    const auto contains = [&](const char *column, const std::optional<QString> &typed) {
        if (!typed)
            return;
        const ContainsMatch match(db.engine(), QLatin1String(column), *typed);
        const QString mark = QStringLiteral("c%1").arg(params.size());
        where << match.condition(QLatin1Char(':') + mark);
        params << Param{mark, match.pattern()};
    };
    contains("ClerkID", search.clerkId);
    contains("ClerkName", search.clerkName);
    // A name that names nothing looks for an empty ID: a blank department,
    // duty 0 (no duty has it).
    if (search.department) {
        const QVariant id = db.scalar(QStringLiteral("SELECT DepartID FROM CompanyConstruction WHERE DepartName = :n"),
                                      {{QStringLiteral("n"), *search.department}});
        where << QStringLiteral("DepartID = :dep");
        params << Param{QStringLiteral("dep"), sqlvalue::toString(id)};
    }
    if (search.duty) {
        // MIN picks one id when several duties share the name.
        const QVariant id = db.scalar(QStringLiteral("SELECT MIN(AffairID) FROM Affair WHERE AffairName = :n"),
                                      {{QStringLiteral("n"), *search.duty}});
        where << QStringLiteral("AffairID = :duty");
        params << Param{QStringLiteral("duty"), id.isNull() ? 0 : sqlvalue::toInt(id)};
    }
    return takeArchived(db, k, where.join(QStringLiteral(" AND ")), params);
}

} // namespace wages
