// velmora-db backup and restore on both engines: a round trip gives back the
// same rows, a backup taken while bills are being saved holds only whole
// bills, and what must be refused is refused without touching the database.
#include "dataset.h"
#include "goods_bill_save.h"
#include "schema/schema.h"
#include "testdb.h"
#include "tool_run.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

namespace {

// expectWholeBills checks that every bill has exactly this many lines.
constexpr int kLinesPerBill = 3;

// Adds the department, clerk E1, supplier S1, one goods type and goods G1 and G2 that savePurchase
// refers to. It must run once on an initialised shop before any purchase is saved.
void prepareShop(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
    db.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001')"));
    db.exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES"
                           "('S1','01','供应商甲',0,0,0)"));
    db.exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','手机')"));
    db.exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName, Unit) VALUES"
                           "('G1','001','甲机','台'),('G2','001','乙机','台')"));
}

// A purchase of kLinesPerBill lines, owing part of it to the supplier.
void savePurchase(Database &db, int number)
{
    const GoodsBillKind &kind = purchaseBill();
    ResolvedBill bill;
    // The bill number is zero-padded to 8 digits, so 5 becomes "00000005".
    bill.header.orderId = QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'));
    bill.header.date = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    bill.header.clerkId = QStringLiteral("E1");
    bill.header.open = Money::parse(QStringLiteral("5"));
    bill.clientId = QStringLiteral("S1");
    // Every purchase goes to the lowest-numbered storehouse.
    bill.storehouseId = db.scalar(QStringLiteral("SELECT min(StorehouseID) FROM Storehouse")).toInt();
    DataSet lines(&db);
    lines.setSql(QStringLiteral("SELECT * FROM %1 WHERE OrderID = :o").arg(kind.detailTable));
    // An empty OrderID is bound, so the opened set starts without existing lines.
    lines.setParam(QStringLiteral("o"), QString());
    lines.setUpdateTable(kind.detailTable, {QStringLiteral("RecordID")});
    lines.setBatchMode(true);
    lines.open();
    for (int i = 0; i < kLinesPerBill; ++i) {
        lines.append();
        // The lines alternate G1, G2, G1 with amounts 1, 2 and 3, each at cost 10.
        lines.setValue(QStringLiteral("MerchandiseID"), i % 2 ? QStringLiteral("G2") : QStringLiteral("G1"));
        lines.setValue(QStringLiteral("Amount"), i + 1);
        lines.setValue(QStringLiteral("Cost"), QStringLiteral("10"));
        lines.post();
    }
    postGoodsBill(db, kind, bill, lines, nullptr);
}

// Row counts of every table and the sums that stock and balances rest on.
QStringList fingerprint(Database &db)
{
    QStringList out;
    // The output has one count per table followed by three sums. Sorting makes the comparison
    // independent of the order in which tables are listed.
    for (const QString &t : schema::existingTables(db))
        out << QStringLiteral("%1=%2").arg(t, db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t)).toString());
    for (const char *sum : {"SELECT sum(Amount) FROM BuyDetail", "SELECT sum(Amount) FROM StockDetail",
                            "SELECT sum(FactCost) FROM Client"})
        out << QString::fromLatin1(sum) + QLatin1Char('=') + sqlvalue::toString(db.scalar(QString::fromLatin1(sum)));
    out.sort();
    return out;
}

// Every bill has all its lines: none half-written into the backup.
void expectWholeBills(Database &db)
{
    const RowSet rows = db.query(QStringLiteral("SELECT m.OrderID, (SELECT count(*) FROM BuyDetail d WHERE d.OrderID = m.OrderID) AS n "
                                                "FROM BuyMaster m"));
    // At least one bill must exist, or the per-bill check would pass on an empty database.
    ASSERT_GT(rows.size(), 0);
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(sqlvalue::toInt(rows.value(i, 1)), kLinesPerBill) << sqlvalue::toString(rows.value(i, 0)).toStdString();
    // The total line count must be three times the bill count, which also catches lines whose bill
    // is missing.
    EXPECT_EQ(sqlvalue::toInt(db.scalar(QStringLiteral("SELECT count(*) FROM BuyDetail"))),
              kLinesPerBill * sqlvalue::toInt(db.scalar(QStringLiteral("SELECT count(*) FROM BuyMaster"))));
}

} // namespace

class BackupTest : public testing::TestWithParam<Engine> {};

TEST_P(BackupTest, RoundTripGivesBackTheSameRows)
{
    ToolShop shop(GetParam());
    // The shop is initialised through the tool itself before any rows are added.
    ASSERT_EQ(shop.run(QStringLiteral("init")).status, 0);
    QStringList before;
    {
        // The connection lives only in this scope, so it is closed before the backup runs.
        auto db = shop.connect();
        prepareShop(*db);
        for (int n = 1; n <= 4; ++n)
            savePurchase(*db, n);
        before = fingerprint(*db);
    }
    const QString backup = shop.file("shop.backup");
    ToolRun r = shop.run(QStringLiteral("backup"), {backup});
    ASSERT_EQ(r.status, 0) << r.out.toStdString();

    // The shop goes on; a restore without --replace leaves it alone.
    savePurchase(*shop.connect(), 5);
    const QStringList later = fingerprint(*shop.connect());
    ASSERT_NE(later, before);
    // Restoring over an existing database without --replace must fail with status 1, name the
    // option and leave the data as it was.
    r = shop.run(QStringLiteral("restore"), {backup});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.contains(QLatin1String("--replace"))) << r.out.toStdString();
    EXPECT_EQ(fingerprint(*shop.connect()), later);

    r = shop.run(QStringLiteral("restore"), {backup, QStringLiteral("--replace")});
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("sound"))) << r.out.toStdString(); // check ran
    EXPECT_EQ(fingerprint(*shop.connect()), before);

    // Into a place where no database is yet.
    shop.removeTarget();
    // With no database at the target, a restore without --replace succeeds.
    r = shop.run(QStringLiteral("restore"), {backup});
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_EQ(fingerprint(*shop.connect()), before);
}

TEST_P(BackupTest, RefusesWhatItMustNotDo)
{
    ToolShop shop(GetParam());
    ASSERT_EQ(shop.run(QStringLiteral("init")).status, 0);
    auto writeFile = [&](const char *name, const QByteArray &content) {
        QFile f(shop.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    };
    const QString existing = writeFile("existing.backup", "keep me");
    const QString text = writeFile("notes.txt", "not a backup at all\n" + QByteArray(4096, '.'));
    // A database of some other program.
    const QString foreign = shop.file("other.db");
    {
        // This is a real SQLite file with a table but not the shop schema, and it must still be
        // refused as not a backup.
        Database other;
        other.openSqlite(foreign, true);
        other.execRaw(QStringLiteral("CREATE TABLE notes(id INTEGER)"));
    }
    const QStringList before = fingerprint(*shop.connect());
    struct Case {
        const char *what;
        QString command;
        QStringList args;
        const char *message;
    } cases[] = {
        {"backup over an existing file", QStringLiteral("backup"), {existing}, "exists"},
        {"restore of a text file", QStringLiteral("restore"), {text, QStringLiteral("--replace")}, "not a backup"},
        {"restore of another program's database", QStringLiteral("restore"), {foreign, QStringLiteral("--replace")}, "not a backup"},
        {"restore of a missing file", QStringLiteral("restore"), {shop.file("nowhere.backup")}, "no such backup"},
    };
    // Each refusal must exit with status 1, name the reason and print exactly one line.
    for (const Case &c : cases) {
        const ToolRun r = shop.run(c.command, c.args);
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String(c.message))) << c.what << ": " << r.out.toStdString();
        EXPECT_EQ(r.out.trimmed().count(u'\n'), 0) << c.what << ": one line, " << r.out.toStdString();
    }
    // The backup over an existing file left its contents untouched.
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    EXPECT_EQ(fingerprint(*shop.connect()), before);
}

TEST_P(BackupTest, BackupWhileBillsAreSavedHoldsOnlyWholeBills)
{
    ToolShop shop(GetParam());
    ASSERT_EQ(shop.run(QStringLiteral("init")).status, 0);
    prepareShop(*shop.connect());
    // stop ends the writer loop and saved counts finished bills. An exception in the writer is
    // caught and recorded in failed, so it cannot end the process.
    std::atomic<bool> stop{false};
    std::atomic<int> saved{0};
    std::atomic<bool> failed{false};
    std::thread writer([&] {
        try {
            auto db = shop.connect();
            for (int n = 1; !stop; ++n) {
                savePurchase(*db, n);
                ++saved;
            }
        } catch (...) {
            failed = true;
        }
    });
    // The backup starts only after at least three bills are saved, so it runs while the writer is
    // still saving.
    while (saved < 3 && !failed)
        std::this_thread::yield();
    const QString backup = shop.file("busy.backup");
    const ToolRun r = shop.run(QStringLiteral("backup"), {backup});
    // The writer is stopped and joined before failed is read.
    stop = true;
    writer.join();
    EXPECT_FALSE(failed);
    ASSERT_EQ(r.status, 0) << r.out.toStdString();

    shop.removeTarget();
    const ToolRun restored = shop.run(QStringLiteral("restore"), {backup});
    ASSERT_EQ(restored.status, 0) << restored.out.toStdString();
    // The restored copy must hold only bills with all their lines.
    expectWholeBills(*shop.connect());
}

VELMORA_ON_BOTH_ENGINES(BackupTest);
