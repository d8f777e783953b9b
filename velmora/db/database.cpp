#include "database.h"

#include "statement_cache.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <utility>

namespace
{
QAtomicInteger<int> connectionCounter;

QString errorText(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}
} // namespace

// ---- rows -----------------------------------------------------------------

int RowSet::indexOf(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowSet::value(int row, const QString &column) const
{
    const int c = indexOf(column);
    return c < 0 ? QVariant() : rows.at(row).at(c);
}

// ---- connection -----------------------------------------------------------

Database::Database()
    : connectionName_(QStringLiteral("velmora-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    close();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(connectionName_, false);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(connectionName_) && handle().isOpen();
}

QString Database::describe() const
{
    return describe_;
}

void Database::close()
{
    if (depth_ > 0) {
        depth_ = 0;
        endOfTransaction(false);
    }
    if (QSqlDatabase::contains(connectionName_)) {
        {
            QSqlDatabase db = handle();
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
    // After the driver has gone: the server forgets a session's prepared
    // statements itself, and a lost connection could not be told anyway.
    failedInTransaction_.clear();
    forgetPrepared();
    depth_ = 0;
    rollbackOnly_ = false;
}

void Database::open(const ConnectionString &cs, const Options &options)
{
    const ServerTarget target = ServerTarget::fromServerText(cs.dataSource);
    if (target.engine == Engine::SQLite)
        openSqlite(target.sqliteFile, options.createIfMissing);
    else
        openPostgres(target.host, target.port, cs.userId, cs.password, options.databaseName,
                     options.createIfMissing);
}

void Database::openSqlite(const QString &file, bool createIfMissing)
{
    close();
    if (!QFileInfo::exists(file)) {
        if (!createIfMissing)
            throw DbError(QStringLiteral("数据库文件不存在：%1").arg(file));
        QDir().mkpath(QFileInfo(file).absolutePath());
    }
    dialect_ = Dialect(Engine::SQLite);
    beginSql_.clear();
    describe_ = file;
    lost_ = false;
    QSqlError openError;
    {
        // The handle goes out of scope before a failed connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!db.open())
            openError = db.lastError();
    }
    if (openError.isValid()) {
        close();
        throw DbError(errorText(openError));
    }
    try {
        configureSqlite();
    } catch (...) {
        close();
        throw;
    }
}

void Database::configureSqlite()
{
    // The first read also tells a file that is no database.
    execRaw(QStringLiteral("PRAGMA foreign_keys=ON"));
    query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    query(QStringLiteral("PRAGMA journal_mode=WAL"));
    execRaw(QStringLiteral("PRAGMA synchronous=FULL"));
}

void Database::openPostgres(const QString &host, int port, const QString &user, const QString &password,
                            const QString &databaseName, bool createIfMissing)
{
    close();
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!safeName.match(databaseName).hasMatch())
        throw DbError(QStringLiteral("invalid database name: %1").arg(databaseName));

    auto connect = [&](const QString &name, const QString &connName) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connName);
        db.setHostName(host);
        db.setPort(port);
        db.setUserName(user);
        db.setPassword(password);
        db.setDatabaseName(name);
        db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=Velmora"));
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        const bool ok = db.open();
        return std::make_pair(ok, db.lastError());
    };

    dialect_ = Dialect(Engine::PostgreSQL);
    describe_ = QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(databaseName);
    login_ = {host, port, user, password, databaseName};
    auto [ok, error] = connect(databaseName, connectionName_);
    if (ok) {
        lost_ = false;
        configurePostgres();
        return;
    }
    QSqlDatabase::removeDatabase(connectionName_);
    if (!createIfMissing)
        throw DbError(errorText(error));

    // Perhaps only the database is missing: ask the maintenance database.
    const QString adminName = connectionName_ + QStringLiteral("-admin");
    bool created = false;
    {
        auto [adminOk, adminError] = connect(QStringLiteral("postgres"), adminName);
        Q_UNUSED(adminError);
        if (adminOk) {
            QSqlDatabase admin = QSqlDatabase::database(adminName, false);
            {
                QSqlQuery q(admin);
                q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
                q.addBindValue(databaseName.toLower());
                const bool missing = q.exec() && !q.next();
                q.finish();
                if (missing) {
                    QSqlQuery c(admin);
                    if (!c.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                                    .arg(databaseName)))
                        error = c.lastError();
                    else
                        created = true;
                }
            }
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase(adminName);
    if (!created)
        throw DbError(errorText(error));
    auto [ok2, error2] = connect(databaseName, connectionName_);
    if (!ok2) {
        QSqlDatabase::removeDatabase(connectionName_);
        throw DbError(errorText(error2));
    }
    lost_ = false;
    configurePostgres();
}

void Database::configurePostgres()
{
    // JIT compiling took 4 s of a 6 s statistics query; a desktop program's
    // statements gain nothing from it. Statements are kept prepared, yet each
    // is still planned for its own values (a generic plan can be far off for
    // skewed stock). Only settings the server knows are set.
    const RowSet known = query(QStringLiteral(
        "SELECT name, set_config(name, CASE name WHEN 'jit' THEN 'off' WHEN 'plan_cache_mode' "
        "THEN 'force_custom_plan' ELSE 'warning' END, false) FROM pg_settings "
        "WHERE name IN ('client_min_messages', 'jit', 'plan_cache_mode')"));
    // A save looks rows up by key, and its rows travel as one JSON text the
    // planner cannot see into: its statements may keep their generic plans,
    // which spares planning most of each one's time on the server.
    beginSql_ = QStringLiteral("BEGIN");
    for (const QVariantList &row : known.rows)
        if (row.value(0).toString() == QLatin1String("plan_cache_mode"))
            beginSql_ += QStringLiteral("; SET LOCAL plan_cache_mode = auto");
}

void Database::noteLostConnection(const QSqlError &error)
{
    if (engine() != Engine::PostgreSQL || lost_)
        return;
    // Class 08 is a connection failure, 57P01-57P03 a server shutting down or
    // refusing; the driver also closes a connection it found broken.
    const QString code = error.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")) ||
        error.type() == QSqlError::ConnectionError || !isOpen())
        lost_ = true;
}

void Database::reconnectIfLost()
{
    if (!lost_ || depth_ > 0)
        return;
    const ServerLogin l = login_;
    // Throws the server's text while it is still away; the next command tries again.
    openPostgres(l.host, l.port, l.user, l.password, l.databaseName, false);
}

void Database::fail(const QSqlError &error, const QString &sql)
{
    noteLostConnection(error);
    throw DbError(errorText(error), sql, error.nativeErrorCode());
}

void Database::begin()
{
    if (depth_ == 0)
        reconnectIfLost();
    if (depth_++ > 0)
        return;
    rollbackOnly_ = false;
    try {
        execControl(beginSql_.isEmpty() ? dialect_.beginStatement() : beginSql_);
    } catch (...) {
        depth_ = 0;
        throw;
    }
}

void Database::commit()
{
    if (depth_ <= 0)
        throw DbError(QStringLiteral("commit without a transaction"));
    if (--depth_ > 0)
        return;
    if (rollbackOnly_) {
        rollbackOnly_ = false;
        rollbackNow();
        throw DbError(QStringLiteral("transaction rolled back by an inner unit of work"));
    }
    if (lost_) {
        // The server dropped the transaction with the connection.
        rollbackNow();
        throw DbError(QStringLiteral("connection to the server lost; the transaction was not committed"));
    }
    try {
        execControl(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            if (!lost_)
                execControl(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        releaseKept();
        endOfTransaction(false);
        throw;
    }
    releaseKept();
    endOfTransaction(true);
}

void Database::rollback()
{
    if (depth_ <= 0)
        return;
    if (--depth_ > 0) {
        rollbackOnly_ = true;
        return;
    }
    rollbackOnly_ = false;
    rollbackNow();
}

void Database::rollbackNow()
{
    try {
        if (!lost_)
            execControl(QStringLiteral("ROLLBACK"));
    } catch (...) {
        releaseKept();
        endOfTransaction(false);
        throw;
    }
    releaseKept();
    endOfTransaction(false);
}

void Database::releaseKept()
{
    // On a lost connection they wait for it to be opened again: telling a
    // server that is gone only warns.
    if (!lost_)
        failedInTransaction_.clear();
}

void Database::whenTransactionEnds(std::function<void()> committed, std::function<void()> undone)
{
    if (depth_ == 0) {
        if (committed)
            committed();
        return;
    }
    endHooks_.append({std::move(committed), std::move(undone)});
}

void Database::endOfTransaction(bool committed)
{
    const QList<EndHook> hooks = std::exchange(endHooks_, {});
    for (const EndHook &h : hooks) {
        const auto &f = committed ? h.committed : h.undone;
        if (f)
            f();
    }
}

void runTransaction(Database &db, const std::function<void()> &work, int attempts)
{
    const bool joins = db.inTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(db);
            work();
            tx.commit();
            return;
        } catch (const DbError &e) {
            if (joins || !e.isTransient() || attempt >= attempts)
                throw;
        }
    }
}
