// velmora-db: creates, checks and upgrades the handset database for an administrator.
#include "database.h"
#include "books_check.h"
#include "schema/schema.h"
#include "demo.h"
#include "import.h"
#include "import_command.h"
#include "tool.h"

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

// Each call writes one line in the local 8-bit encoding: say to stdout for results, complain to
// stderr with the program name in front.
void say(const QString &s) { std::fprintf(stdout, "%s\n", s.toLocal8Bit().constData()); }
void complain(const QString &s) { std::fprintf(stderr, "velmora-db: %s\n", s.toLocal8Bit().constData()); }

namespace {

// Prints to stderr and returns 2, the status for a malformed command line, apart from the 1 of a
// failed check or command.
int usage()
{
    std::fputs("usage: velmora-db COMMAND --sqlite FILE\n"
               "       velmora-db COMMAND --server HOST[:PORT] --user USER [--password PASSWORD]\n"
               "  init            create the database and its tables (an existing one is upgraded)\n"
               "  check           report whether the database is sound (exit status 1 when not)\n"
               "  check --deep    also check that stock, handsets and partner balances agree with the\n"
               "                  bills, one line per disagreement (read-only, safe on a live database)\n"
               "  upgrade         add the tables, columns and views a newer program needs\n"
               "  backup FILE     copy the database into FILE (a new file), also while the program runs\n"
               "  demo [--seed N]  fill a new database with a believable shop to try the program on\n"
               "  import FILE --kind goods|partners|staff|stock [--sheet NAME] [--category NAME]\n"
               "              [--partner-kind 供应商|客户|其它单位] [--department NAME]\n"
               "              [--warehouse NAME --clerk CODE] [--skip-refused] [--dry-run]\n"
               "                  bring goods, partners, staff or opening stock in from an .xlsx or .csv\n"
               "                  file in one transaction; refused rows and warnings are listed, and\n"
               "                  nothing is written while a row is refused (unless --skip-refused)\n"
               "  restore FILE [--replace]\n"
               "                  put a backup back; a database that holds data is overwritten only\n"
               "                  with --replace; check runs afterwards\n"
               "The server password is taken from PGPASSWORD, else asked for (read from standard\n"
               "input when that is no terminal). --password also works, but other users of the\n"
               "machine can see a command line: prefer PGPASSWORD or the prompt.\n",
               stderr);
    return 2;
}

// Asks for the password without showing it on a terminal; from a pipe, reads one line.
QString askPassword(const QString &user, const QString &server)
{
    // The prompt goes to stderr, so stdout keeps only results even when it is redirected.
    std::fprintf(stderr, "Password for %s at %s: ", user.toLocal8Bit().constData(), server.toLocal8Bit().constData());
    std::fflush(stderr);
    std::string line;
#ifdef Q_OS_UNIX
    termios saved{};
    // Echo is turned off only when stdin is a terminal whose settings could be read; from a pipe,
    // the line is read as it comes.
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH drops any input typed ahead before echo goes off.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::getline(std::cin, line);
    if (terminal) {
        // The saved settings are put back before returning. The newline stands in for the Enter
        // key, which was not echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
#else
    std::getline(std::cin, line);
#endif
    // Strips a trailing carriage return, as left by input whose lines end in CRLF.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line);
}

} // namespace

// For SQLite without create, a missing file is refused before opening, so check, upgrade and
// import never leave a new empty file behind. PostgreSQL always connects to the database named
// handset on the given server.
void ToolLogin::open(Database &db, bool create) const
{
    if (sqlite) {
        if (!create && !QFileInfo::exists(file))
            throw DbError(QStringLiteral("no such database file"));
        db.openSqlite(file, create);
    } else {
        db.openPostgres(server.host, server.port, user, password, QStringLiteral("handset"), create);
    }
}

// Every problem goes to stderr, prefixed with the database description. The sound line is printed
// only when saySound is set, so other commands add nothing on success. Returns 0 only when
// schema::check found nothing.
int reportCheck(Database &db, bool saySound)
{
    const QStringList problems = schema::check(db);
    for (const QString &p : problems)
        complain(QStringLiteral("%1: %2").arg(db.describe(), p));
    if (problems.isEmpty() && saySound)
        say(QStringLiteral("%1: sound (schema version %2)").arg(db.describe()).arg(schema::Version));
    return problems.isEmpty() ? 0 : 1;
}

int main(int argc, char **argv)
{
    // Runs before the application object is made.
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quenlo"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    // Drops the program name, so args holds the command first.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    // Commands in plain take no positional argument. Those in withFile need a file name right
    // after the command, before any option.
    static const QStringList plain{QStringLiteral("init"), QStringLiteral("check"), QStringLiteral("upgrade"),
                                    QStringLiteral("demo")};
    static const QStringList withFile{QStringLiteral("backup"), QStringLiteral("restore"), QStringLiteral("import")};
    QString file;
    if (withFile.contains(command)) {
        // A first argument starting with -- is an option, so the file name is missing.
        if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
            return usage();
        file = args.takeFirst();
    } else if (!plain.contains(command)) {
        return usage();
    }

    ToolLogin login;
    QString sqlite;
    bool haveSqlite = false, haveServer = false, havePassword = false, replace = false, deep = false;
    unsigned seed = 1;
    importer::ImportOptions import;
    bool haveKind = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // next takes the value after an option and advances i. At the last argument it fails, so
        // that option falls through the later branches and ends at usage.
        auto next = [&](QString &out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        // Options are tried in order. --deep, --replace, --seed and the import options are taken
        // only with their own command; an option given with the wrong command ends at usage.
        if (a == QLatin1String("--sqlite") && next(sqlite))
            haveSqlite = true;
        else if (a == QLatin1String("--server") && next(login.serverText))
            haveServer = true;
        else if (a == QLatin1String("--user") && next(login.user)) {
        } else if (a == QLatin1String("--password") && next(login.password)) {
            havePassword = true;
        } else if (a == QLatin1String("--deep") && command == QLatin1String("check")) {
            deep = true;
        } else if (a == QLatin1String("--replace") && command == QLatin1String("restore")) {
            replace = true;
        } else if (command == QLatin1String("import") && importOption(args, i, import, haveKind)) {
        } else if (a == QLatin1String("--seed") && command == QLatin1String("demo") && i + 1 < args.size()) {
            // --seed must parse as an unsigned number, otherwise usage is printed. Without it, the
            // seed stays 1.
            bool ok = false;
            seed = args[++i].toUInt(&ok);
            if (!ok)
                return usage();
        } else
            return usage();
    }
    // Exactly one of --sqlite and --server must be given, and import also needs --kind.
    if (haveSqlite == haveServer || (command == QLatin1String("import") && !haveKind))
        return usage();

    login.sqlite = haveSqlite;
    if (haveSqlite) {
        login.file = QFileInfo(sqlite).absoluteFilePath();
    } else {
        login.server = ServerTarget::fromServerText(login.serverText);
        // Server text that fromServerText does not read as a PostgreSQL target is refused with
        // status 2, like a usage error.
        if (login.server.engine != Engine::PostgreSQL) {
            complain(QStringLiteral("--server needs a host name or address, not %1").arg(login.serverText));
            return 2;
        }
        // Not on the command line, where other users of the machine can read it.
        if (!havePassword)
            login.password = qEnvironmentVariableIsSet("PGPASSWORD") ? qEnvironmentVariable("PGPASSWORD")
                                                                     : askPassword(login.user, login.serverText);
    }

    Database db;
    try {
        // backup and restore work from the login itself, so they return before the database is
        // opened here.
        if (command == QLatin1String("backup"))
            return backupDatabase(login, file);
        if (command == QLatin1String("restore"))
            return restoreDatabase(login, file, replace);
        // Only init and demo may create a missing file or database.
        login.open(db, command == QLatin1String("init") || command == QLatin1String("demo"));
        if (command == QLatin1String("import"))
            return runImportCommand(db, file, import);
        if (command == QLatin1String("demo")) {
            // Never over a shop's own data.
            if (!schema::isEmpty(db) && sqlvalue::toInt(db.scalar(QStringLiteral("SELECT count(*) FROM Merchandise"))) > 0) {
                complain(QStringLiteral("%1 already holds goods; the demo shop needs a new database").arg(db.describe()));
                return 1;
            }
            // The count query runs only when schema::isEmpty is false. An empty database goes
            // straight to generateDemoShop.
            const int bills = generateDemoShop(db, seed);
            say(QStringLiteral("%1: demo shop with %2 bills (seed %3)").arg(db.describe()).arg(bills).arg(seed));
        }
        if (command == QLatin1String("init")) {
            // Read before ensure, which fills the database and would make it look non-empty.
            const bool fresh = schema::isEmpty(db);
            schema::ensure(db);
            say(QStringLiteral("%1: %2").arg(db.describe(), fresh ? QStringLiteral("created") : QStringLiteral("up to date")));
        } else if (command == QLatin1String("upgrade")) {
            schema::upgrade(db);
            say(QStringLiteral("%1: upgraded to schema version %2").arg(db.describe()).arg(schema::Version));
        }
        // Every command that gets this far ends with the schema check, including demo, init and
        // upgrade; only check prints the sound line.
        const int sound = reportCheck(db, command == QLatin1String("check"));
        // The deep check runs only on a sound schema and only with --deep, which only check
        // accepts.
        if (sound != 0 || !deep)
            return sound;
        // Each disagreement is printed on stdout with the database description; any disagreement
        // gives status 1.
        const QList<store::BookDisagreement> disagreements = store::CheckBooks(db);
        for (const store::BookDisagreement &d : disagreements)
            say(QStringLiteral("%1: %2").arg(db.describe(), d.text()));
        if (disagreements.isEmpty())
            say(QStringLiteral("%1: the books agree with the bills").arg(db.describe()));
        return disagreements.isEmpty() ? 0 : 1;
    } catch (const DbError &e) {
        // One line: a refused login or an absent server says so and nothing more.
        complain(QStringLiteral("%1: %2").arg(db.describe().isEmpty() ? login.where() : db.describe(),
                                              e.message().simplified()));
        // Status 1, as for a failed check. describe() is empty when opening failed, so the message
        // names login.where() instead.
        return 1;
    }
}
