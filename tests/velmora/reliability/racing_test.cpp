// Several workstations saving bills of every kind at once on one database:
// afterwards the books agree, every bill a workstation saved is there once,
// and on PostgreSQL no two ordinary bills deadlocked.
#include "workstations.h"

#include <iostream>

using namespace workstations;

// Parameterised by Engine, so the same race runs once for each engine the instantiation at the end
// supplies.
class RacingWorkstations : public testing::TestWithParam<Engine> {};

TEST_P(RacingWorkstations, SaveAtOnceAndTheBooksAgree)
{
    const Engine engine = GetParam();
    auto shop = stockedShop(engine);
    Database &db = shop->db();
    // Taken before any worker starts, so the stocked bills can be told apart from the ones the
    // workers add.
    const QSet<QString> before = billNumbers(db);
    // Four workers for three seconds unless the environment gives a positive integer; see bound.
    const int workers = bound("VELMORA_RACE_WORKERS", 4);
    const int seconds = bound("VELMORA_RACE_SECONDS", 3);
    // Each worker lists the bill numbers it saved in its own file here, so the directory must live
    // until those files are read below.
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> running;
    // Each worker gets its own --tag (w0-, w1-, ...), its own --seed (100, 101, ...) and its own
    // --saved file.
    for (int w = 0; w < workers; ++w)
        running.push_back(start(target(*shop, engine)
                                << QStringLiteral("--tag") << QStringLiteral("w%1-").arg(w) << QStringLiteral("--seconds")
                                << QString::number(seconds) << QStringLiteral("--seed") << QString::number(100 + w)
                                << QStringLiteral("--saved") << dir.filePath(QStringLiteral("w%1").arg(w))));
    Tally tally;
    QStringList reported;
    for (int w = 0; w < workers; ++w) {
        QProcess &p = *running[size_t(w)];
        // Workers are awaited in start order; the timeout is the run time plus 300 seconds, e.g.
        // 303 s for the default 3.
        ASSERT_TRUE(p.waitForFinished((seconds + 300) * 1000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // The trimmed output must be one summary line; a line Tally::add cannot parse fails the
        // test there.
        tally.add(QString::fromUtf8(p.readAllStandardOutput()).trimmed());
        reported << listed(dir.filePath(QStringLiteral("w%1").arg(w)));
    }
    EXPECT_EQ(tally.errors, 0);
    // The numbers listed in the files must match the counts the summary lines reported.
    EXPECT_EQ(reported.size(), tally.saved);
    // With 4 workers at least 5 saves are needed, so a run that saved almost nothing cannot pass
    // just because the books agree.
    EXPECT_GT(tally.saved, workers) << "the workstations saved next to nothing";

    // Nothing lost, nothing doubled, nothing half-written.
    const QSet<QString> after = billNumbers(db);
    for (const QString &id : reported)
        EXPECT_TRUE(after.contains(id)) << id.toStdString() << " reported saved, not there";
    // The sets collapse repeats, so a number listed twice makes reported larger than the growth;
    // together with the check above, each listed bill exists and no unlisted bill appeared.
    EXPECT_EQ(after.size() - before.size(), reported.size());
    // An empty string means the books check found nothing.
    EXPECT_EQ(disagreements(db), QString());

    qlonglong deadlocks = 0;
    if (engine == Engine::PostgreSQL) {
        // Discards the statistics snapshot this session may hold, so the counter read next is
        // current.
        db.query(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        deadlocks = sqlvalue::toInt(db.scalar(
            QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()")));
        if (deadlocks != 0) {
            // The server's account of them: which statements waited on which.
            QString log;
            // pg_read_file can be refused; a DbError leaves log empty and the failure below still
            // carries the count.
            try {
                log = sqlvalue::toString(db.scalar(QStringLiteral(
                    "SELECT pg_read_file(current_setting('data_directory') || '/../server.log')")));
            } catch (const DbError &) {
            }
            QStringList said;
            // Keeps the deadlock lines, their DETAIL, tab-indented continuation lines and the
            // STATEMENT lines.
            for (const QString &line : log.split(u'\n'))
                if (line.contains(QLatin1String("deadlock")) || line.contains(QLatin1String("DETAIL"))
                    || line.startsWith(QLatin1Char('\t')) || line.contains(QLatin1String("STATEMENT")))
                    said << line;
            ADD_FAILURE() << deadlocks << " deadlocks between ordinary bills (each was retried):\n"
                          << said.join(u'\n').toStdString();
        }
    }
    // Printed on both engines; on SQLite deadlocks stays 0 because only PostgreSQL is queried.
    std::cout << "racing " << (engine == Engine::SQLite ? "SQLite" : "PostgreSQL") << ": " << workers << " workstations, "
              << tally.text().toStdString() << " deadlocks (retried) " << deadlocks << std::endl;
}

VELMORA_ON_BOTH_ENGINES(RacingWorkstations);
