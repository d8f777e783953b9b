// One workstation of the reliability suite: saves bills of random kinds on a
// shared database until its time or bill count is up. Each bill is appended
// to the --saved file once its commit has returned, so a killed worker leaves
// a list of what it may claim. Prints one summary line:
//   saved N tried N <reason>=N ... error=N
#include "bill_drive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <cstdio>

namespace {

int usage()
{
    // Returns 2, which becomes the exit code for any bad argument.
    std::fputs("usage: bill_worker (--sqlite FILE | --pg HOST PORT USER PASSWORD DATABASE) --tag T\n"
               "       [--seconds S] [--bills N] [--seed N] [--saved FILE]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QString sqlite, host, user, password, database, tag, savedFile;
    int port = 0, seconds = 0, bills = 0;
    unsigned seed = 1;
    for (int i = 1; i < a.size(); ++i) {
        // more(n) checks that n values follow the flag. A flag without all its values falls
        // through to usage.
        auto more = [&](int n) { return i + n < a.size(); };
        if (a[i] == QLatin1String("--sqlite") && more(1))
            sqlite = a[++i];
        else if (a[i] == QLatin1String("--pg") && more(5)) {
            host = a[++i];
            port = a[++i].toInt();
            user = a[++i];
            password = a[++i];
            database = a[++i];
        } else if (a[i] == QLatin1String("--tag") && more(1))
            tag = a[++i];
        else if (a[i] == QLatin1String("--seconds") && more(1))
            seconds = a[++i].toInt();
        else if (a[i] == QLatin1String("--bills") && more(1))
            bills = a[++i].toInt();
        else if (a[i] == QLatin1String("--seed") && more(1))
            seed = a[++i].toUInt();
        else if (a[i] == QLatin1String("--saved") && more(1))
            savedFile = a[++i];
        else
            return usage();
    }
    // Requires a tag, exactly one of --sqlite and --pg, and at least one positive limit.
    if (tag.isEmpty() || (sqlite.isEmpty() == host.isEmpty()) || (seconds <= 0 && bills <= 0))
        return usage();

    Database db;
    try {
        if (!sqlite.isEmpty())
            db.openSqlite(sqlite, false);
        else
            db.openPostgres(host, port, user, password, database, false);
    } catch (const DbError &e) {
        std::fprintf(stderr, "bill_worker: %s\n", e.what());
        return 1;
    }
    QFile saved(savedFile);
    // Unbuffered append hands each order id to the file as soon as it is written, so the list
    // survives the process being killed.
    if (!savedFile.isEmpty() && !saved.open(QIODevice::Append | QIODevice::Unbuffered)) {
        std::fprintf(stderr, "bill_worker: cannot write %s\n", qPrintable(savedFile));
        return 1;
    }

    std::mt19937 rng(seed);
    const std::vector<drive::Kind> &kinds = drive::kinds();
    std::uniform_int_distribution<size_t> anyKind(0, kinds.size() - 1);
    QMap<QString, int> refused;
    int done = 0, tried = 0, errors = 0;
    QElapsedTimer clock;
    clock.start();
    // The loop stops at the first limit reached, and a limit of 0 or less is off. done counts
    // saved bills, so --bills N means N saved, not N tried.
    while ((seconds <= 0 || clock.elapsed() < seconds * 1000LL) && (bills <= 0 || done < bills)) {
        const drive::Kind &kind = kinds[anyKind(rng)];
        // tried is raised before use, so the order ids are the tag plus a 6-digit count starting
        // at 1: tag "A" gives "A000001", "A000002" and so on.
        drive::Context c{db, rng, QStringLiteral("%1%2").arg(tag).arg(++tried, 6, 10, QLatin1Char('0')), tag};
        try {
            kind.save(c);
            ++done;
            if (saved.isOpen())
                saved.write(c.orderId.toUtf8() + '\n'); // after the commit returned
        } catch (...) {
            const QString reason = drive::refusalReason(std::current_exception());
            // An empty reason is an unexpected error. It is rethrown only so that the message of a
            // std::exception can be printed.
            if (reason.isEmpty()) {
                ++errors;
                try {
                    throw;
                } catch (const std::exception &e) {
                    std::fprintf(stderr, "bill_worker: %s: %s\n", kind.name, e.what());
                }
            } else {
                // Refusals are counted per reason text.
                ++refused[reason];
            }
        }
    }
    QString line = QStringLiteral("saved %1 tried %2").arg(done).arg(tried);
    // QMap iterates in key order, so the reasons appear sorted.
    for (auto it = refused.cbegin(); it != refused.cend(); ++it)
        line += QStringLiteral(" [%1]=%2").arg(it.key()).arg(it.value());
    line += QStringLiteral(" error=%1").arg(errors);
    std::printf("%s\n", line.toUtf8().constData());
    // Exits with 3 if any unexpected error occurred, and with 0 otherwise.
    return errors == 0 ? 0 : 3;
}
