// A workstation killed in the middle of saving: every bill it said was saved
// is there, and what it was writing is either all there or not at all.
#include "workstations.h"

#include <QThread>
#include <iostream>
#include <random>
#include <signal.h>

using namespace workstations;

class KilledSaves : public testing::TestWithParam<Engine> {};

TEST_P(KilledSaves, EveryKillLeavesWholeBillsOnly)
{
    const Engine engine = GetParam();
    auto shop = stockedShop(engine);
    Database &db = shop->db();
    const int kills = bound("VELMORA_KILLS", 3);
    QTemporaryDir dir;
    const QString savedFile = dir.filePath(QStringLiteral("saved"));
    std::mt19937 rng(std::random_device{}());
    QSet<QString> known = billNumbers(db);
    int reportedTotal = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE(k);
        auto p = start(target(*shop, engine) << QStringLiteral("--tag") << QStringLiteral("k%1-").arg(k)
                                             << QStringLiteral("--seconds") << QStringLiteral("120") << QStringLiteral("--seed")
                                             << QString::number(rng()) << QStringLiteral("--saved") << savedFile);
        // Let it save a few bills first, then kill it wherever it happens to be.
        const int before = listed(savedFile).size();
        for (int i = 0; i < 3000 && listed(savedFile).size() < before + 3 && p->state() == QProcess::Running; ++i)
            QThread::msleep(10);
        QThread::msleep(std::uniform_int_distribution<int>(0, 250)(rng));
        ASSERT_EQ(p->state(), QProcess::Running) << p->readAllStandardError().toStdString();
        ::kill(pid_t(p->processId()), SIGKILL);
        ASSERT_TRUE(p->waitForFinished(30000));

        const QStringList reported = listed(savedFile);
        const QSet<QString> now = billNumbers(db);
        for (const QString &id : reported)
            EXPECT_TRUE(now.contains(id)) << id.toStdString() << " reported saved, not there";
        // At most the bill whose commit returned just before the kill is not listed.
        EXPECT_LE(now.size() - known.size(), reported.size() - reportedTotal + 1);
        EXPECT_EQ(disagreements(db), QString());
        known = now;
        reportedTotal = int(reported.size());
    }
    std::cout << "killed saves " << (engine == Engine::SQLite ? "SQLite" : "PostgreSQL") << ": " << kills << " kills, "
              << reportedTotal << " bills reported saved, all there" << std::endl;
}

VELMORA_ON_BOTH_ENGINES(KilledSaves);
