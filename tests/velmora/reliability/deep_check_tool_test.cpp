// velmora-db check --deep as an administrator runs it: quiet and 0 on sound
// books, one line per disagreement and 1 on damaged ones.
#include "bill_drive.h"
#include "testdb.h"
#include "tool_run.h"

TEST(DeepCheckTool, PrintsOneLinePerDisagreementAndFailsOnAny)
{
    // SQLite only, since the tool is handed the database file through --sqlite.
    ScratchDatabase s(Engine::SQLite);
    drive::prepareShop(s.db());
    // One generator, seeded 3, shared by all kinds; the bill numbers run D1, D2 and so on.
    std::mt19937 rng(3);
    int n = 0;
    for (int round = 0; round < 3; ++round)
        for (const drive::Kind &k : drive::kinds()) {
            drive::Context c{s.db(), rng, QStringLiteral("D%1").arg(++n), QStringLiteral("1")};
            // Refusals are ignored here, because only the books the saved bills left behind
            // matter.
            try {
                k.save(c);
            } catch (...) {
            }
        }
    const QStringList args{QStringLiteral("check"), QStringLiteral("--deep"), QStringLiteral("--sqlite"), s.sqliteFile()};
    ToolRun r = runTool(args);
    // On sound books the tool must exit 0 and say the books agree.
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("the books agree"))) << r.out.toStdString();

    // Two damages are committed directly, outside any transaction, so the separately started tool
    // sees them.
    s.db().exec(QStringLiteral("UPDATE Client SET FactCost = FactCost + 5 WHERE ClientID = 'K1'"));
    s.db().exec(QStringLiteral("UPDATE StockMaster SET StockAmount = StockAmount - 1 WHERE RecordID = (SELECT MIN(RecordID) FROM StockMaster)"));
    r = runTool(args);
    EXPECT_EQ(r.status, 1) << r.out.toStdString();
    // Lines are split with empty ones dropped, so each disagreement can be counted exactly once.
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // Each damage must show up as exactly one line, not once per bill it touches.
    EXPECT_EQ(lines.filter(QStringLiteral("partner balance FactCost at ClientID K1: expected")).size(), 1) << r.out.toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("stock quantity against the bills")).size(), 1) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("the books agree")));

    // Without --deep the schema check alone passes.
    EXPECT_EQ(runTool({QStringLiteral("check"), QStringLiteral("--sqlite"), s.sqliteFile()}).status, 0);
}
