// velmora-db: creates, checks and upgrades the handset database for an administrator.
#include "database.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>
#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace {

int usage()
{
    std::fputs("usage: velmora-db init|check|upgrade --sqlite FILE\n"
               "       velmora-db init|check|upgrade --server HOST[:PORT] --user USER [--password PASSWORD]\n"
               "  init     create the database and its tables (an existing one is upgraded)\n"
               "  check    report whether the database is sound (exit status 1 when not)\n"
               "  upgrade  add the tables, columns and views a newer program needs\n"
               "The server password is taken from --password, else from PGPASSWORD, else asked for\n"
               "(read from standard input when that is no terminal).\n",
               stderr);
    return 2;
}

void say(const QString &s) { std::fprintf(stdout, "%s\n", s.toLocal8Bit().constData()); }
void complain(const QString &s) { std::fprintf(stderr, "velmora-db: %s\n", s.toLocal8Bit().constData()); }

// Asks for the password without showing it on a terminal; from a pipe, reads one line.
QString askPassword(const QString &user, const QString &server)
{
    std::fprintf(stderr, "Password for %s at %s: ", user.toLocal8Bit().constData(), server.toLocal8Bit().constData());
    std::fflush(stderr);
    std::string line;
#ifdef Q_OS_UNIX
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
#else
    std::getline(std::cin, line);
#endif
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quenlo"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command != QLatin1String("init") && command != QLatin1String("check") && command != QLatin1String("upgrade"))
        return usage();

    QString sqlite, server, user, password;
    bool haveSqlite = false, haveServer = false, havePassword = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto next = [&](QString &out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        if (a == QLatin1String("--sqlite") && next(sqlite))
            haveSqlite = true;
        else if (a == QLatin1String("--server") && next(server))
            haveServer = true;
        else if (a == QLatin1String("--user") && next(user)) {
        } else if (a == QLatin1String("--password") && next(password)) {
            havePassword = true;
        } else
            return usage();
    }
    if (haveSqlite == haveServer)
        return usage();

    const bool create = command == QLatin1String("init");
    Database db;
    try {
        if (haveSqlite) {
            if (!create && !QFileInfo::exists(sqlite)) {
                complain(QStringLiteral("%1: no such database file").arg(sqlite));
                return 1;
            }
            db.openSqlite(QFileInfo(sqlite).absoluteFilePath(), create);
        } else {
            const ServerTarget t = ServerTarget::fromServerText(server);
            if (t.engine != Engine::PostgreSQL) {
                complain(QStringLiteral("--server needs a host name or address, not %1").arg(server));
                return 2;
            }
            // Not on the command line, where other users of the machine can read it.
            if (!havePassword)
                password = qEnvironmentVariableIsSet("PGPASSWORD") ? qEnvironmentVariable("PGPASSWORD")
                                                                   : askPassword(user, server);
            db.openPostgres(t.host, t.port, user, password, QStringLiteral("handset"), create);
        }
        if (command == QLatin1String("init")) {
            const bool fresh = schema::isEmpty(db);
            schema::ensure(db);
            say(QStringLiteral("%1: %2").arg(db.describe(), fresh ? QStringLiteral("created") : QStringLiteral("up to date")));
        } else if (command == QLatin1String("upgrade")) {
            schema::upgrade(db);
            say(QStringLiteral("%1: upgraded to schema version %2").arg(db.describe()).arg(schema::Version));
        }
        const QStringList problems = schema::check(db);
        if (!problems.isEmpty()) {
            for (const QString &p : problems)
                complain(QStringLiteral("%1: %2").arg(db.describe(), p));
            return 1;
        }
        if (command == QLatin1String("check"))
            say(QStringLiteral("%1: sound (schema version %2)").arg(db.describe()).arg(schema::Version));
    } catch (const DbError &e) {
        complain(QStringLiteral("%1: %2").arg(db.describe().isEmpty() ? (haveSqlite ? sqlite : server) : db.describe(), e.message()));
        return 1;
    }
    return 0;
}
