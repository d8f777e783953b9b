// velmora-db demo: the same seed gives the same shop to the byte, and the
// shop's stock and balances agree with its bills.
#include "schema/schema.h"
#include "testdb.h"
#include "tool_run.h"

namespace {

// Every table's rows, in an order that does not depend on the engine's.
QStringList dump(Database &db)
{
    // Each table adds a "[name]" line and then its rows. A row is its cells joined by '|', and the
    // rows are sorted as text, so two databases with the same content give equal lists.
    QStringList out;
    for (const QString &t : schema::existingTables(db)) {
        const RowSet rows = db.query(QStringLiteral("SELECT * FROM %1").arg(t));
        QStringList lines;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (int c = 0; c < rows.columns.size(); ++c)
                cells << sqlvalue::toString(rows.value(r, c));
            lines << cells.join(u'|');
        }
        // Sorting the joined lines removes the engine's row order; the order of the tables comes
        // from schema::existingTables.
        lines.sort();
        out << QStringLiteral("[%1]").arg(t) << lines;
    }
    return out;
}

// Reads one scalar as an integer; every query passed here is a count(*).
qlonglong count(Database &db, const char *sql) { return sqlvalue::toInt(db.scalar(QString::fromLatin1(sql))); }

} // namespace

TEST(DemoShop, SameSeedSameShopToTheByte)
{
    QTemporaryDir dir;
    // make runs demo with the given seed into a new file in the shared temporary directory, then
    // returns the dump of what the tool wrote.
    auto make = [&](const char *name, const char *seed) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        const ToolRun r = runTool({QStringLiteral("demo"), QStringLiteral("--seed"), QString::fromLatin1(seed),
                                   QStringLiteral("--sqlite"), file});
        EXPECT_EQ(r.status, 0) << r.out.toStdString();
        Database db;
        db.openSqlite(file, false);
        return dump(db);
    };
    // Seed 7 twice must give identical dumps, and seed 8 must differ somewhere, so the seed really
    // drives the generated data.
    const QStringList a = make("a.db", "7");
    EXPECT_EQ(a, make("b.db", "7"));
    EXPECT_NE(a, make("c.db", "8"));
}

class DemoShopTest : public testing::TestWithParam<Engine> {};

TEST_P(DemoShopTest, ABelievableShopWhoseBooksAgree)
{
    // ToolShop chooses a file or the server database by engine; connect() opens a connection of
    // its own after the tool has exited.
    ToolShop shop(GetParam());
    ToolRun r = shop.run(QStringLiteral("demo"));
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    auto db = shop.connect();
    // Something of everything a shop owner looks at first.
    for (const char *sql : {"SELECT count(*) FROM Storehouse", "SELECT count(*) FROM CostAccount",
                            "SELECT count(*) FROM CompanyConstruction", "SELECT count(*) FROM MerchandiseType"})
        EXPECT_GE(count(*db, sql), 2) << sql;
    for (const char *table : {"BuyMaster", "SellMaster", "ExchangeMaster", "SellReturnMaster", "GatheringMaster", "PaymentMaster"})
        EXPECT_GT(sqlvalue::toInt(db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table)))), 0) << table;
    EXPECT_GT(count(*db, "SELECT count(*) FROM StockDetail WHERE IMEI <> ''"), 0);
    EXPECT_GT(count(*db, "SELECT count(*) FROM SellMaster WHERE ClientID <> '1000'"), 0); // firms buying on account

    // Stock on hand is what came in less what went out, goods by goods.
    const RowSet rows = db->query(QStringLiteral(
        "SELECT M.MerchandiseID, "
        " (SELECT COALESCE(sum(StockAmount),0) FROM StockMaster S WHERE S.MerchandiseID = M.MerchandiseID), "
        " (SELECT COALESCE(sum(Amount),0) FROM BuyDetail D WHERE D.MerchandiseID = M.MerchandiseID) "
        " - (SELECT COALESCE(sum(Amount),0) FROM SellDetail D WHERE D.MerchandiseID = M.MerchandiseID) "
        " + (SELECT COALESCE(sum(Amount),0) FROM SellReturnDetail D WHERE D.MerchandiseID = M.MerchandiseID) "
        "FROM Merchandise M"));
    // An empty Merchandise table would let the per-goods loop below pass with nothing checked.
    // Column 1 is stock on hand from StockMaster; column 2 is bought minus sold plus sale returns.
    // Both are COALESCEd to 0 for goods that have no rows.
    ASSERT_GT(rows.size(), 0);
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(sqlvalue::toInt(rows.value(i, 1)), sqlvalue::toInt(rows.value(i, 2))) << sqlvalue::toString(rows.value(i, 0)).toStdString();

    // The generated shop must also pass the deep check.
    r = shop.run(QStringLiteral("check"), {QStringLiteral("--deep")});
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    // A second demo over a shop that already holds data exits 1 instead of writing a second shop
    // on top of it.
    r = shop.run(QStringLiteral("demo"));
    EXPECT_EQ(r.status, 1) << "never over a shop that holds goods: " << r.out.toStdString();
}

VELMORA_ON_BOTH_ENGINES(DemoShopTest);
