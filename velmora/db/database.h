#pragma once
// The one connection of a running program (ADOConnection1) and its statements.
// Values always travel as bound parameters; named placeholders (":P_OrderID")
// are turned into positional ones here, so both engines see the same SQL.
#include "connection_string.h"
#include "dialect.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class DbError : public std::runtime_error
{
public:
    DbError(const QString &message, const QString &sql = {}, const QString &code = {})
        : std::runtime_error(message.toStdString()), message_(message), sql_(sql), code_(code)
    {
    }
    // The server's own text.
    const QString &message() const { return message_; }
    const QString &sql() const { return sql_; }
    // The engine's error code (SQLSTATE on PostgreSQL); empty when none.
    const QString &code() const { return code_; }
    // The server gave up the transaction to let another one through (deadlock,
    // serialization failure): running it again may well succeed.
    bool isTransient() const { return code_ == QLatin1String("40P01") || code_ == QLatin1String("40001"); }

private:
    QString message_;
    QString sql_;
    QString code_;
};

struct Param {
    QString name;
    QVariant value;
};
using Params = QList<Param>;

// A fully read result: reading to the end at once keeps the connection free
// for the next statement on both engines.
class RowSet
{
public:
    QStringList columns;
    QList<QVariantList> rows;

    int size() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    int indexOf(const QString &column) const; // case-insensitive, -1 when absent
    QVariant value(int row, const QString &column) const;
    QVariant value(int row, int column) const { return rows.at(row).at(column); }
};

// Conversions shared by everything that reads rows: both engines hand back
// text for numerics and dates in places, these give the C++ value.
// Reads the local time zone from /etc/localtime once instead of at every
// conversion (glibc looks at the file again each time while TZ is unset, which
// made reading a list of dated rows several times slower). First thing in main.
void pinLocalTimeZone();

namespace sqlvalue
{
// What a C++ value is bound as: amounts as exact text, Booleans as 0/1,
// date-times as "yyyy-MM-dd HH:mm:ss" in local time on both engines.
QVariant toBind(const QVariant &value);
QString toString(const QVariant &value);
qlonglong toInt(const QVariant &value);
bool toBool(const QVariant &value);
QDateTime toDateTime(const QVariant &value);
} // namespace sqlvalue

class Database
{
public:
    struct Options {
        QString databaseName = QStringLiteral("handset");
        bool createIfMissing = true; // make the PostgreSQL database, or the SQLite file
    };

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the engine the connection string's server text selects. Throws DbError
    // with the server's text on failure.
    void open(const ConnectionString &cs, const Options &options);
    void open(const ConnectionString &cs) { open(cs, Options{}); }
    void openSqlite(const QString &file, bool createIfMissing = true);
    void openPostgres(const QString &host, int port, const QString &user, const QString &password,
                      const QString &databaseName, bool createIfMissing = true);
    void close();
    bool isOpen() const;
    // The server dropped the connection; it is opened again before the next
    // statement outside a transaction.
    bool connectionLost() const { return lost_; }

    Engine engine() const { return dialect_.engine(); }
    const Dialect &dialect() const { return dialect_; }
    QSqlDatabase handle() const;
    QString describe() const; // file or host:port/database, for messages

    RowSet query(const QString &sql, const Params &params = {});
    // First column of the first row; invalid when there is no row.
    QVariant scalar(const QString &sql, const Params &params = {});
    // Runs a statement and returns the rows it changed.
    int exec(const QString &sql, const Params &params = {});
    // Runs an INSERT and returns the identity value it created.
    qlonglong insertReturningId(const QString &sql, const Params &params, const QString &idColumn);
    // Statements without parameters, as written (schema scripts).
    void execRaw(const QString &sql);

    // Statements sent since the last reset, BEGIN and COMMIT included (one
    // each, whether kept prepared or not); prepareCount() counts the PREPAREs
    // of statements not yet kept for the connection.
    qint64 statementCount() const { return statements_; }
    qint64 prepareCount() const { return prepares_; }
    void resetStatementCount() { statements_ = prepares_ = 0; }

    // One transaction at a time on the connection; inner begin()s nest and only
    // the outermost commit() writes. A rollback anywhere undoes the whole.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return depth_ > 0; }
    // What happens once the outermost transaction has ended: `committed` after
    // its COMMIT succeeded, `undone` after a rollback or a failed COMMIT.
    // Outside a transaction `committed` runs at once.
    void whenTransactionEnds(std::function<void()> committed, std::function<void()> undone);

    // Turns ":name" placeholders into "?" outside quotes and comments; the
    // names come back in order of appearance.
    static QString positionalSql(const QString &sql, QStringList *names);
    // Escapes "%", "_" and the escape character itself for a LIKE pattern used
    // with ESCAPE '\'.
    static QString likeEscape(const QString &typed);

private:
    void configureSqlite();
    void configurePostgres();
    // Runs a statement and hands its query to `read` before the first row;
    // one with parameters runs on the query kept prepared for its text.
    void run(const QString &sql, const Params &params, const std::function<void(class QSqlQuery &)> &read);
    // A kept query that failed is not used again (its plan may be what failed).
    void dropPrepared(const QString &key);
    // Starts the kept queries afresh; none is deallocated once the driver is gone.
    void forgetPrepared();
    [[noreturn]] void fail(const class QSqlError &error, const QString &sql);

    // Keeps a failed PostgreSQL statement until its transaction has ended: its
    // prepared statement can only be released once the transaction is no
    // longer aborted (or, on a lost connection, never needs to be). Outside
    // those it is released at once.
    void keepUntilTransactionEnds(class QSqlQuery &&q);

    void rollbackNow();
    // Releases the statements kept until the transaction ended.
    void releaseKept();
    void endOfTransaction(bool committed);
    // BEGIN, COMMIT, ROLLBACK: never on a connection opened again.
    void execControl(const QString &sql);
    // A connection the server dropped is opened again before the next
    // statement outside a transaction.
    void reconnectIfLost();
    void noteLostConnection(const class QSqlError &error);

    struct ServerLogin {
        QString host;
        int port = 0;
        QString user;
        QString password;
        QString databaseName;
    };
    ServerLogin login_;
    bool lost_ = false;

    struct EndHook {
        std::function<void()> committed;
        std::function<void()> undone;
    };
    QList<EndHook> endHooks_;
    QString connectionName_;
    Dialect dialect_{Engine::SQLite};
    QString beginSql_; // PostgreSQL's, as its settings allow; empty: the dialect's
    std::vector<class QSqlQuery> failedInTransaction_;
    std::unique_ptr<class StatementCache> prepared_;
    qint64 statements_ = 0;
    qint64 prepares_ = 0;
    QString describe_;
    int depth_ = 0;
    bool rollbackOnly_ = false;
};

// Runs `work` in its own unit of work and commits it. When the server aborts
// it as transient (DbError::isTransient) it is run again, `attempts` times in
// all; inside a caller's transaction it runs once and joins it.
void runTransaction(Database &db, const std::function<void()> &work, int attempts = 3);

// Unit of work: begins on construction, rolls back on destruction unless committed.
class Transaction
{
public:
    explicit Transaction(Database &db) : db_(db) { db_.begin(); }
    ~Transaction()
    {
        if (!done_) {
            try {
                db_.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        done_ = true;
        db_.commit();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &db_;
    bool done_ = false;
};
