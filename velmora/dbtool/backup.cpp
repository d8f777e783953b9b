// Backup and restore. SQLite copies through VACUUM INTO, a consistent snapshot
// even while the program saves; PostgreSQL through pg_dump/pg_restore in
// custom format. Neither overwrites anything it was not told to.
#include "database.h"
#include "schema/schema.h"
#include "tool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cstdio>

namespace {

// The one message for any restore file that fails the check that it comes from this program's
// database.
QString notOurs(const QString &file)
{
    return QStringLiteral("%1: not a backup of Velmora").arg(file);
}

// Runs a PostgreSQL client tool with the password in its environment, never
// on its command line.
bool runPgTool(const ToolLogin &login, const QString &program, const QStringList &args, QString *output)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), login.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    // Any failure to start is reported as a missing client tool.
    if (!p.waitForStarted()) {
        *output = QStringLiteral("%1 not found; install postgresql-client").arg(program);
        return false;
    }
    // The tool gets no input; closing its stdin means a tool that reads it sees end-of-file
    // instead of waiting.
    p.closeWriteChannel();
    // There is no time limit: a dump or restore runs for as long as it needs.
    p.waitForFinished(-1);
    *output = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *output = errors.isEmpty() ? QStringLiteral("%1 failed").arg(program) : errors.section(u'\n', 0, 0);
        return false;
    }
    return true;
}

QStringList connectionArgs(const ToolLogin &login)
{
    // The database name is fixed. --no-password stops the tool prompting, so a login it cannot
    // make fails at once, and the user name is passed only when one is given.
    QStringList a{QStringLiteral("--host"), login.server.host, QStringLiteral("--port"), QString::number(login.server.port),
                  QStringLiteral("--dbname"), QStringLiteral("handset"), QStringLiteral("--no-password")};
    if (!login.user.isEmpty())
        a << QStringLiteral("--username") << login.user;
    return a;
}

bool hasTables(Database &db) { return !schema::existingTables(db).isEmpty(); }

int backupSqlite(const ToolLogin &login, const QString &file)
{
    Database db;
    login.open(db, false);
    // A file with no schema is refused, so an empty or foreign file is never written out as a
    // backup.
    if (schema::isEmpty(db)) {
        complain(QStringLiteral("%1: not a Velmora database").arg(login.file));
        return 1;
    }
    // VACUUM INTO writes a new file at the path; backupDatabase has already refused a path that
    // exists.
    db.exec(QStringLiteral("VACUUM INTO :file"), {{QStringLiteral("file"), file}});
    return 0;
}

int backupServer(const ToolLogin &login, const QString &file)
{
    {
        Database db; // tells a refused login or an absent server in the tool's own words
        login.open(db, false);
        if (schema::isEmpty(db)) {
            complain(QStringLiteral("%1: not a Velmora database").arg(db.describe()));
            return 1;
        }
    }
    QString out;
    if (!runPgTool(login, QStringLiteral("pg_dump"),
                   connectionArgs(login) + QStringList{QStringLiteral("--format=custom"), QStringLiteral("--file"), file}, &out)) {
        // Whatever a failed pg_dump left at the path is removed.
        QFile::remove(file);
        complain(QStringLiteral("%1: %2").arg(login.where(), out));
        return 1;
    }
    return 0;
}

// Puts the checked copy in place of the shop's file. The old file's journal is
// written back and removed first: a stale -wal beside the new file would be
// replayed into it.
int restoreSqlite(const ToolLogin &login, const QString &file, bool replace)
{
    const QString target = login.file;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // The copy is checked under a side name first, so the shop's file stays untouched until the
    // final rename.
    const QString staged = target + QStringLiteral(".restoring");
    QFile::remove(staged);
    if (!QFile::copy(file, staged)) {
        complain(QStringLiteral("%1: cannot copy to %2").arg(file, staged));
        return 1;
    }
    // Opening the staged copy may leave its own journal files beside it, so all three names are
    // removed.
    auto dropStaged = [&] {
        QFile::remove(staged);
        QFile::remove(staged + QStringLiteral("-wal"));
        QFile::remove(staged + QStringLiteral("-shm"));
    };
    try {
        Database copy;
        copy.openSqlite(staged, false);
        // A copy that opens but holds no schema is refused with the same message as one that
        // cannot be opened.
        if (schema::isEmpty(copy)) {
            copy.close();
            dropStaged();
            complain(notOurs(file));
            return 1;
        }
    } catch (const DbError &) {
        dropStaged();
        complain(notOurs(file));
        return 1;
    }
    if (QFileInfo::exists(target)) {
        try {
            Database old;
            old.openSqlite(target, false);
            // Any table at all in the target counts as data that needs --replace.
            if (hasTables(old) && !replace) {
                old.close();
                dropStaged();
                complain(QStringLiteral("%1 holds data; restore with --replace to overwrite it").arg(target));
                return 1;
            }
            // Writes the WAL back into the main file and empties it before the connection closes.
            old.execRaw(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        } catch (const DbError &) {
            // With --replace, an unreadable target falls through and is overwritten.
            if (!replace) { // a broken file is replaced only when asked
                dropStaged();
                complain(QStringLiteral("%1 is not readable; restore with --replace to overwrite it").arg(target));
                return 1;
            }
        }
    }
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    // The rename swaps the files in one step; if it fails, the staged copy is dropped and the
    // original stays as it was.
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
        dropStaged();
        complain(QStringLiteral("%1: cannot replace the file").arg(target));
        return 1;
    }
    return 0;
}

int restoreServer(const ToolLogin &login, const QString &file, bool replace)
{
    QString listing;
    // The archive listing must name a table called schemainfo in some schema; any other archive,
    // or a file pg_restore cannot list, is refused.
    static const QRegularExpression ourTable(QStringLiteral("\\bTABLE \\S+ schemainfo\\b"));
    if (!runPgTool(login, QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, &listing) ||
        !ourTable.match(listing).hasMatch()) {
        complain(notOurs(file));
        return 1;
    }
    // Set when the target already has tables; the restore then adds --clean --if-exists so
    // existing objects are dropped before being recreated.
    bool clean = false;
    {
        Database db;
        login.open(db, true);
        clean = hasTables(db);
        if (clean && !replace) {
            complain(QStringLiteral("%1 holds data; restore with --replace to overwrite it").arg(db.describe()));
            return 1;
        }
    }
    QStringList args = connectionArgs(login);
    // With one transaction and exit on the first error, a failing restore changes nothing, as the
    // failure message says. Owners and grants from the dump are not applied.
    args << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error") << QStringLiteral("--no-owner")
         << QStringLiteral("--no-privileges");
    if (clean)
        args << QStringLiteral("--clean") << QStringLiteral("--if-exists");
    QString out;
    if (!runPgTool(login, QStringLiteral("pg_restore"), args << file, &out)) {
        complain(QStringLiteral("%1: %2 (the database is as it was)").arg(login.where(), out));
        return 1;
    }
    return 0;
}

} // namespace

int backupDatabase(const ToolLogin &login, const QString &file)
{
    // An existing file is refused before any connection is made, so a backup never overwrites one.
    if (QFileInfo::exists(file)) {
        complain(QStringLiteral("%1 exists; choose another file name").arg(file));
        return 1;
    }
    // The absolute path is what gets reported and handed to VACUUM INTO or pg_dump.
    const QString path = QFileInfo(file).absoluteFilePath();
    const int status = login.sqlite ? backupSqlite(login, path) : backupServer(login, path);
    if (status == 0)
        say(QStringLiteral("%1: backed up to %2").arg(login.where(), path));
    return status;
}

int restoreDatabase(const ToolLogin &login, const QString &file, bool replace)
{
    if (!QFileInfo(file).isFile()) {
        complain(QStringLiteral("%1: no such backup file").arg(file));
        return 1;
    }
    const QString path = QFileInfo(file).absoluteFilePath();
    const int status = login.sqlite ? restoreSqlite(login, path, replace) : restoreServer(login, path, replace);
    if (status != 0)
        return status;
    say(QStringLiteral("%1: restored from %2").arg(login.where(), path));
    Database db;
    login.open(db, false);
    // After a restore, the database is opened again and checked, and the check's status becomes
    // the result.
    return reportCheck(db, true);
}
