/*
 * Turns the SchemaPart lists gathered by parts() into SQL and runs it against a Database. create()
 * builds everything from nothing, upgrade() adds what an older database lacks and rebuilds the
 * views, ensure() chooses between them by the stored version, and check() reports what differs.
 * The lookups table(), columnWidth(), columnKind() and canonicalColumn() scan the same parts,
 * matching names case-insensitively. SchemaInfo holds the version and is kept outside parts(), so
 * allTables() never returns it, and its presence is what isEmpty() tests. parts() is a
 * function-local static built once, so the TableDef pointers handed out here stay valid while the
 * program runs.
 */
#include "schema.h"

#include "../database.h"

#include <QSet>
#include <optional>

// Linear, case-insensitive scan: the first column whose name matches wins, and nullptr means the
// table has no such column.
const ColumnDef *TableDef::column(const QString &n) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

namespace schema {

namespace {

// One Version column and no key; writeVersion() keeps it at one row by deleting before it inserts.
const TableDef kSchemaInfo{QStringLiteral("SchemaInfo"),
                           {{QStringLiteral("Version"), ColumnKind::Int, 0, true, {}}},
                           {},
                           {},
                           {}};

// Only Int has a fixed type here; every other kind asks the dialect, and Identity takes the
// dialect's whole identity-key text. The empty fallback is reached only by a value outside the
// enum.
QString columnType(const ColumnDef &c, const Dialect &d)
{
    switch (c.kind) {
    case ColumnKind::Identity:
        return d.identityPrimaryKey();
    case ColumnKind::Int:
        return QStringLiteral("INTEGER");
    case ColumnKind::Text:
        return d.textType(c.width);
    case ColumnKind::Money:
        return d.moneyType();
    case ColumnKind::Real:
        return d.realType();
    case ColumnKind::Bool:
        return d.boolType();
    case ColumnKind::DateTime:
        return d.dateTimeType();
    }
    return {};
}

// Example: a Text column IMEI of width 25, notNull and without a default, gives "IMEI " +
// textType(25) + " NOT NULL". NOT NULL is left off Identity columns, whose whole type text comes
// from the dialect.
QString columnSql(const ColumnDef &c, const Dialect &d)
{
    QString s = c.name + QLatin1Char(' ') + columnType(c, d);
    if (c.notNull && c.kind != ColumnKind::Identity)
        s += QStringLiteral(" NOT NULL");
    if (!c.defaultSql.isEmpty())
        s += QStringLiteral(" DEFAULT ") + c.defaultSql;
    return s;
}

// IF NOT EXISTS lets upgrade() issue every index on every run. Example: ix_maintain_imei gives
// "CREATE INDEX IF NOT EXISTS ix_maintain_imei ON Maintain(IMEI)", followed by " WHERE ..." only
// for a partial index.
QString indexSql(const TableDef &t, const IndexDef &ix)
{
    QString s = QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3(%4)")
                    .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), ix.name, t.name, ix.columns.join(u','));
    if (!ix.where.isEmpty())
        s += QStringLiteral(" WHERE ") + ix.where;
    return s;
}

// The pointers point into the static list from parts(), so they outlive the call. Their order is
// part order, then table order within each part.
QList<const TableDef *> allTables()
{
    QList<const TableDef *> out;
    for (const SchemaPart &p : parts())
        for (const TableDef &t : p.tables)
            out << &t;
    return out;
}

// WHERE 1=0 returns no rows, but the result still names every column. The names are lowered so
// that comparing them with lowered declared names ignores case.
QStringList columnsOf(Database &db, const QString &table)
{
    const RowSet rs = db.query(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table));
    QStringList out;
    for (const QString &c : rs.columns)
        out << c.toLower();
    return out;
}

// Binds the values as :c0, :c1 and so on; row.value(i) yields a null QVariant when the row is
// shorter than the column list.
void insertSeed(Database &db, const SeedRows &seed, const QVariantList &row)
{
    QStringList marks;
    Params params;
    for (int i = 0; i < seed.columns.size(); ++i) {
        marks << QStringLiteral(":c%1").arg(i);
        params.append({QStringLiteral("c%1").arg(i), row.value(i)});
    }
    db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(seed.table, seed.columns.join(u','), marks.join(u',')),
            params);
}

// Only the first column is compared. A row with the same key but other values counts as present
// and is not rewritten.
bool seedRowExists(Database &db, const SeedRows &seed, const QVariantList &row)
{
    return sqlvalue::toInt(db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = :k").arg(seed.table, seed.columns[0]),
                                     {{QStringLiteral("k"), row.value(0)}})) > 0;
}

// skip holds lower-case view names, and both callers here pass an empty set. Views are created in
// part order, running every statement their create() returns.
void createViews(Database &db, const QSet<QString> &skip)
{
    for (const SchemaPart &p : parts())
        for (const ViewDef &v : p.views)
            if (!skip.contains(v.name.toLower()))
                for (const QString &sql : v.create(db.dialect()))
                    db.execRaw(sql);
}

// Deleting before inserting leaves SchemaInfo with exactly one row, holding the current Version.
void writeVersion(Database &db)
{
    db.exec(QStringLiteral("DELETE FROM SchemaInfo"));
    db.exec(QStringLiteral("INSERT INTO SchemaInfo(Version) VALUES(:v)"), {{QStringLiteral("v"), Version}});
}

} // namespace

// Case-insensitive; when two parts declare the same name, the first in part order wins.
const TableDef *table(const QString &name)
{
    for (const TableDef *t : allTables())
        if (t->name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return nullptr;
}

// Returns 0 for an unknown table, an unknown column or a kind other than Text. Example:
// ("maintain", "imei") finds Maintain.IMEI and returns 25.
int columnWidth(const QString &tableName, const QString &column)
{
    if (const TableDef *t = table(tableName))
        if (const ColumnDef *c = t->column(column))
            return c->kind == ColumnKind::Text ? c->width : 0;
    return 0;
}

// *known stays true when the named table has the column, or when every table holding a column of
// that name agrees on its kind. It turns false only on the Text fallback.
ColumnKind columnKind(const QString &tableName, const QString &column, bool *known)
{
    if (known)
        *known = true;
    if (const TableDef *t = table(tableName))
        if (const ColumnDef *c = t->column(column))
            return c->kind;
    // By name alone only when every table agrees ("OrderID" is a bill number in
    // the bills but a head-row number in the stock tables: that stays text).
    std::optional<ColumnKind> found;
    for (const TableDef *t : allTables())
        if (const ColumnDef *c = t->column(column)) {
            // Identity counts as Int, so an identity key in one table and a plain integer column
            // of the same name elsewhere agree.
            const ColumnKind k = c->kind == ColumnKind::Identity ? ColumnKind::Int : c->kind;
            // The first disagreement ends the search with no answer. OrderID is Text in one table
            // and Int in another, so it falls through to Text with *known false.
            if (found && *found != k) {
                found.reset();
                break;
            }
            found = k;
        }
    if (found)
        return *found;
    if (known)
        *known = false;
    return ColumnKind::Text;
}

// Returns the spelling from the first table that declares the name; a name no table declares comes
// back unchanged.
QString canonicalColumn(const QString &name)
{
    for (const TableDef *t : allTables())
        if (const ColumnDef *c = t->column(name))
            return c->name;
    return name;
}

// The table statement comes first and each CREATE INDEX follows, so an index runs only after its
// table exists. Primary and foreign keys go inside the table statement, after the columns.
QStringList createTableSql(const TableDef &t, const Dialect &d)
{
    QStringList defs;
    for (const ColumnDef &c : t.columns)
        defs << columnSql(c, d);
    if (!t.primaryKey.isEmpty())
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(u','));
    for (const ForeignKey &fk : t.foreignKeys)
        defs << QStringLiteral("FOREIGN KEY (%1) REFERENCES %2(%3)%4")
                    .arg(fk.columns.join(u','), fk.refTable, fk.refColumns.join(u','),
                         fk.cascadeDelete ? QStringLiteral(" ON DELETE CASCADE") : QString());
    QStringList out;
    out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2\n)").arg(t.name, defs.join(QStringLiteral(",\n  ")));
    for (const IndexDef &ix : t.indexes)
        out << indexSql(t, ix);
    return out;
}

namespace {
// Names of the tables or views the database holds, in lower case.
QStringList existing(Database &db, bool views)
{
    // SQLite lists its objects in sqlite_master. Other engines are read through
    // information_schema, limited to the connection's current schema, where tables are typed "BASE
    // TABLE" and views "VIEW".
    const bool lite = db.engine() == Engine::SQLite;
    const QString sql = lite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type=:t")
                             : QStringLiteral("SELECT table_name FROM information_schema.tables "
                                              "WHERE table_schema = current_schema() AND table_type=:t");
    const char *type = lite ? (views ? "view" : "table") : (views ? "VIEW" : "BASE TABLE");
    const RowSet rs = db.query(sql, {{QStringLiteral("t"), QString::fromLatin1(type)}});
    QStringList out;
    for (const QVariantList &r : rs.rows)
        out << r[0].toString().toLower();
    return out;
}
} // namespace

QStringList existingTables(Database &db) { return existing(db, false); }

QStringList existingViews(Database &db) { return existing(db, true); }

// SchemaInfo alone marks a database as made by this program. A database holding other tables but
// no SchemaInfo counts as empty and gets create(), whose CREATE TABLE IF NOT EXISTS leaves tables
// that already exist as they are.
bool isEmpty(Database &db) { return !existingTables(db).contains(QStringLiteral("schemainfo")); }

int storedVersion(Database &db)
{
    if (isEmpty(db))
        return 0;
    // max() still gives one number if SchemaInfo ever holds more than one row.
    return int(sqlvalue::toInt(db.scalar(QStringLiteral("SELECT max(Version) FROM SchemaInfo"))));
}

// The order is SchemaInfo, the tables in part order, the views, the initial rows and then the
// version. Every seed row is inserted here, essential or not, with no check for an existing row.
void create(Database &db)
{
    Transaction tx(db);
    for (const QString &sql : createTableSql(kSchemaInfo, db.dialect()))
        db.execRaw(sql);
    for (const TableDef *t : allTables())
        for (const QString &sql : createTableSql(*t, db.dialect()))
            db.execRaw(sql);
    createViews(db, {});
    for (const SchemaPart &p : parts())
        for (const SeedRows &seed : p.seeds)
            for (const QVariantList &row : seed.rows)
                insertSeed(db, seed, row);
    writeVersion(db);
    tx.commit();
}

void upgrade(Database &db)
{
    // A database without SchemaInfo is built whole instead of upgraded.
    if (isEmpty(db)) {
        create(db);
        return;
    }
    Transaction tx(db);
    const QStringList tables = existingTables(db);
    QStringList created;
    // A missing table is created together with its indexes, and its name is recorded so that its
    // non-essential seed rows are inserted below as well.
    for (const TableDef *t : allTables()) {
        if (!tables.contains(t->name.toLower())) {
            for (const QString &sql : createTableSql(*t, db.dialect()))
                db.execRaw(sql);
            created << t->name.toLower();
            continue;
        }
        const QStringList have = columnsOf(db, t->name);
        for (const ColumnDef &c : t->columns)
            if (!have.contains(c.name.toLower())) {
                ColumnDef added = c;
                // Columns are only added: a column whose kind or width changed in the definition
                // keeps its old form in the database.
                added.notNull = false; // old rows have no value for it
                db.execRaw(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t->name, columnSql(added, db.dialect())));
            }
        // Indexes are issued on every upgrade. IF NOT EXISTS skips those already present, so a new
        // index on an old table gets made.
        for (const IndexDef &ix : t->indexes)
            db.execRaw(indexSql(*t, ix));
    }
    // Views are rebuilt so that a newer definition replaces an older one.
    const QStringList views = existingViews(db);
    // Each view the database already holds under a known name is dropped, after its own drop()
    // statements, and every view is recreated afterwards. Views in the database that no part names
    // are left alone.
    for (const SchemaPart &p : parts())
        for (const ViewDef &v : p.views)
            if (views.contains(v.name.toLower())) {
                if (v.drop)
                    for (const QString &sql : v.drop(db.dialect()))
                        db.execRaw(sql);
                db.execRaw(QStringLiteral("DROP VIEW %1").arg(v.name));
            }
    // Named by schema: an unqualified name would reach this connection's
    // temporary table of the same name first.
    for (const SchemaPart &p : parts())
        for (const QString &t : p.droppedTables)
            if (tables.contains(t.toLower()))
                db.execRaw(db.engine() == Engine::SQLite
                               ? QStringLiteral("DROP TABLE main.%1").arg(t)
                               : QStringLiteral("DROP TABLE \"%1\".%2")
                                     .arg(sqlvalue::toString(db.scalar(QStringLiteral("SELECT current_schema()"))), t));
    // Recreated only after the dropped tables are gone, so each view is made against the final
    // tables.
    createViews(db, {});
    // A table new in this upgrade gets its first rows as a new database would.
    for (const SchemaPart &p : parts())
        for (const SeedRows &seed : p.seeds)
            if (seed.essential || created.contains(seed.table.toLower()))
                for (const QVariantList &row : seed.rows)
                    if (!seedRowExists(db, seed, row))
                        insertSeed(db, seed, row);
    // Runs after the seed rows. Shell's rule, for example, gives each permission set a row for
    // modules that were just seeded.
    for (const SchemaPart &p : parts())
        if (p.upgradeRows)
            p.upgradeRows(db);
    // The version is written last, inside the same transaction as every change before it.
    writeVersion(db);
    tx.commit();
}

// A database whose stored version is equal to or newer than Version is left untouched.
void ensure(Database &db)
{
    if (isEmpty(db))
        create(db);
    else if (storedVersion(db) < Version)
        upgrade(db);
}

// Structural problems are returned before the seeds are checked, so seed lookups never run against
// a table already reported missing.
QStringList check(Database &db)
{
    QStringList problems;
    if (isEmpty(db))
        return {QStringLiteral("the database holds no Velmora tables")};
    const int version = storedVersion(db);
    if (version < Version)
        problems << QStringLiteral("schema version %1 is older than %2; run upgrade").arg(version).arg(Version);
    else if (version > Version)
        problems << QStringLiteral("schema version %1 is newer than this program (%2)").arg(version).arg(Version);
    const QStringList tables = existingTables(db);
    for (const TableDef *t : allTables()) {
        if (!tables.contains(t->name.toLower())) {
            problems << QStringLiteral("table %1 is missing").arg(t->name);
            continue;
        }
        const QStringList have = columnsOf(db, t->name);
        for (const ColumnDef &c : t->columns)
            if (!have.contains(c.name.toLower()))
                problems << QStringLiteral("column %1.%2 is missing").arg(t->name, c.name);
    }
    const QStringList views = existingViews(db);
    for (const SchemaPart &p : parts())
        for (const ViewDef &v : p.views)
            if (!views.contains(v.name.toLower()))
                problems << QStringLiteral("view %1 is missing").arg(v.name);
            else
                try {
                    // Reading zero rows still makes the engine resolve the view's query, so a view
                    // over a dropped or renamed column shows up here as an error.
                    db.query(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(v.name));
                } catch (const DbError &e) {
                    problems << QStringLiteral("view %1 cannot be read: %2").arg(v.name, e.message());
                }
    if (!problems.isEmpty())
        return problems;
    for (const SchemaPart &p : parts())
        for (const SeedRows &seed : p.seeds)
            if (seed.essential)
                for (const QVariantList &row : seed.rows)
                    if (!seedRowExists(db, seed, row))
                        problems << QStringLiteral("initial row %1 of %2 is missing").arg(row.value(0).toString(), seed.table);
    // SQLite only. integrity_check returns a single "ok" row when sound. foreign_key_check returns
    // one row per violation, with the table name in its first column.
    if (db.engine() == Engine::SQLite) {
        const RowSet rs = db.query(QStringLiteral("PRAGMA integrity_check"));
        if (!rs.isEmpty() && rs.value(0, 0).toString() != QLatin1String("ok"))
            problems << QStringLiteral("integrity check: %1").arg(rs.value(0, 0).toString());
        const RowSet fk = db.query(QStringLiteral("PRAGMA foreign_key_check"));
        if (!fk.isEmpty())
            problems << QStringLiteral("%1 rows break a foreign key (first in table %2)").arg(fk.size()).arg(fk.value(0, 0).toString());
    }
    return problems;
}

// Built on the first call and never rebuilt. Its order is the order create() makes tables, views
// and seed rows in.
const QList<SchemaPart> &parts()
{
    static const QList<SchemaPart> all{shellSchema(), basedataSchema(), stockSchema(), goodsSchema(), moneySchema(), numbersSchema(),
                                       repairSchema(), wagesSchema(), pricesSchema(), reportViewsSchema()};
    return all;
}

} // namespace schema
