/*
 * Helpers that launch the velmora-db executable named by VELMORA_DB_TOOL and collect its exit
 * status and output, plus ToolShop, which owns one database target for a test. runTool starts the
 * process with stdout and stderr merged and a controlled PGPASSWORD, then feeds stdin and waits.
 * ToolShop builds the target arguments for SQLite or PostgreSQL and appends them to every command
 * through run(). connect() opens a separate Database on the same target. On PostgreSQL the handset
 * database is dropped both when the shop is built and when it is destroyed.
 */
#pragma once
// Runs velmora-db as a separate program, as an administrator would.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "testdb.h"

namespace {
// status is the exit code, or -1 when the process did not exit normally (crashed or killed); out
// holds stdout and stderr merged in the order they arrived.
struct ToolRun {
    int status;
    QString out;
};

// stdinText is what the tool may read (a password); PGPASSWORD is set when given.
inline ToolRun runTool(const QStringList &args, const QByteArray &stdinText = {}, const QString &pgPassword = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The inherited PGPASSWORD is removed first, so only an explicit pgPassword reaches the tool:
    // a null QString leaves it unset, while an empty but non-null one sets it to empty.
    env.remove(QStringLiteral("PGPASSWORD"));
    if (!pgPassword.isNull())
        env.insert(QStringLiteral("PGPASSWORD"), pgPassword);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMORA_DB_TOOL), args);
    // stdin is written and then closed before waiting, so a tool that prompts for a password reads
    // the piped text and then end of input rather than blocking.
    p.write(stdinText);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// The shop's database as the tool names it: a file, or the server's handset database.
class ToolShop {
public:
    explicit ToolShop(Engine engine) : engine_(engine)
    {
        if (engine == Engine::SQLite) {
            // target_[1] is the file path in the SQLite case; connect() and removeTarget() rely on
            // it being at that position.
            target_ = {QStringLiteral("--sqlite"), dir_.filePath(QStringLiteral("shop.db"))};
        } else {
            pg_ = testPgServer();
            target_ = {QStringLiteral("--server"), pg_.serverText, QStringLiteral("--user"), pg_.user,
                       QStringLiteral("--password"), pg_.password};
            // Dropping first means a handset database left over from an earlier run cannot make
            // init report "up to date" or make demo refuse.
            dropServerDatabase();
        }
    }
    ~ToolShop()
    {
        if (engine_ == Engine::PostgreSQL)
            dropServerDatabase();
    }
    const QStringList &target() const { return target_; }
    QString file(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }
    std::unique_ptr<Database> connect() const
    {
        auto db = std::make_unique<Database>();
        if (engine_ == Engine::SQLite)
            db->openSqlite(target_[1], false);
        else
            db->openPostgres(pg_.host, pg_.port, pg_.user, pg_.password, QStringLiteral("handset"), false);
        return db;
    }
    ToolRun run(const QString &command, const QStringList &more = {}) const
    {
        return runTool(QStringList{command} + more + target_);
    }
    void dropServerDatabase() const
    {
        Database admin;
        admin.openPostgres(pg_.host, pg_.port, pg_.user, pg_.password, QStringLiteral("postgres"), false);
        admin.execRaw(QStringLiteral("DROP DATABASE IF EXISTS handset WITH (FORCE)"));
    }
    void removeTarget() const
    {
        if (engine_ == Engine::SQLite) {
            // SQLite's write-ahead log and shared-memory side files are removed along with the
            // main file, so the next open starts from nothing.
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(target_[1] + QString::fromLatin1(suffix));
        } else {
            dropServerDatabase();
        }
    }

private:
    Engine engine_;
    QTemporaryDir dir_;
    PgServer pg_;
    QStringList target_;
};

} // namespace
