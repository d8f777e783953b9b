// Two workstations saving number bills at the same moment on PostgreSQL: the
// second save waits for the first and then sees its result.
#include "dataset.h"
#include "number_bill_save.h"
#include "testdb.h"

#include <QThread>
#include <thread>

namespace {

enum class Outcome { None, Posted, Refused, Failed };
[[maybe_unused]] void PrintTo(Outcome o, std::ostream *os)
{
    static const char *const names[] = {"none", "posted", "refused", "failed"};
    *os << names[int(o)];
}

class NumberBillRaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The engine is fixed to PostgreSQL because secondIsWaiting() reads pg_stat_activity,
        // which only that engine has.
        scratch = std::make_unique<ScratchDatabase>(Engine::PostgreSQL);
        // observer is a second connection used only for counting. Its reads are never part of
        // db()'s open transaction, so they see only what other sessions have committed.
        observer = scratch->connectAgain();
        // The header built in save() names both storehouses and this number type, so they must
        // exist before any bill is resolved.
        for (const char *sql : {"INSERT INTO Storehouse(StorehouseName) VALUES('一店')",
                                "INSERT INTO Storehouse(StorehouseName) VALUES('二店')",
                                "INSERT INTO NumberType(NumberType) VALUES('神州行')"})
            db().exec(QString::fromUtf8(sql));
    }
    Database &db() { return scratch->db(); }
    // count() runs on observer rather than db(). Otherwise it would read inside the first save's
    // uncommitted transaction.
    int count(const QString &sql) { return observer->scalar(sql).toInt(); }

    // Builds a batch-mode detail set holding one line with the given number. The empty OrderID
    // parameter opens the set with no rows. The appended row stays pending until postNumberBill
    // writes it.
    std::unique_ptr<DataSet> lines(Database &on, const NumberBillKind &kind, const QString &number)
    {
        auto ds = std::make_unique<DataSet>(&on);
        ds->setSql(QStringLiteral("SELECT * FROM %1 WHERE OrderID = :o").arg(kind.detailTable));
        ds->setParam(QStringLiteral("o"), QString());
        ds->setUpdateTable(kind.detailTable, {QStringLiteral("RecordID")});
        ds->setBatchMode(true);
        ds->open();
        ds->append();
        ds->setValue(QStringLiteral("Number"), number);
        ds->post();
        return ds;
    }
    void save(Database &on, const NumberBillKind &kind, const QString &orderId, const QString &number)
    {
        NumberBillHeader h;
        h.orderId = orderId;
        h.date = QDateTime(QDate(2026, 12, 1), QTime(10, 0));
        h.numberType = QStringLiteral("神州行");
        h.storehouseName = QStringLiteral("一店");
        h.inStorehouseName = QStringLiteral("二店");
        h.clerkId = QString(); // no handler is checked below the window's password
        h.accountName = QStringLiteral("现金");
        auto ds = lines(on, kind, number);
        // Only the resolve step gets a copy without the Clerk check, so the empty clerkId is not
        // refused there. postNumberBill still receives the unchanged kind.
        NumberBillKind unchecked = kind;
        unchecked.checks.removeIf([](const NumberCheckStep &s) { return s.check == NumberCheck::Clerk; });
        postNumberBill(on, kind, resolveNumberBill(on, unchecked, h, *ds), *ds);
    }

    // The second save runs on another connection while this connection's
    // transaction holds its locks; the first commits once the second waits.
    Outcome race(const std::function<void(Database &)> &post)
    {
        // outcome and error are written only by the second thread and are read only after join().
        // The join orders those accesses.
        Outcome outcome = Outcome::None;
        std::string error;
        // The second save opens its own connection, so it competes for the rows that db()'s
        // uncommitted first save has locked.
        std::thread second([&] {
            try {
                std::unique_ptr<Database> other = scratch->connectAgain();
                // The inner try sorts out the expected result, a line refusal. Any other exception
                // falls through to the outer catch and is recorded as Failed with its text.
                try {
                    post(*other);
                    outcome = Outcome::Posted;
                } catch (const NumberLineRefusal &) {
                    outcome = Outcome::Refused;
                }
            } catch (const std::exception &e) {
                outcome = Outcome::Failed;
                error = e.what();
            }
        });
        // Not a timing assertion: only how long to look for the waiting save.
        for (int i = 0; i < 500 && !secondIsWaiting(); ++i)
            QThread::msleep(20);
        // If the second save never waited, the failure is recorded, but the code still goes on to
        // commit. That lets the thread finish, so the join below does not hang.
        EXPECT_TRUE(secondIsWaiting()) << "the second save did not wait for the first";
        // This commit is what releases the second save. Committing only after it is seen waiting
        // makes the test cover the blocked path instead of two saves in a row.
        db().commit();
        second.join();
        EXPECT_NE(outcome, Outcome::Failed) << error;
        return outcome;
    }
    // Counts sessions on this database that are waiting for a lock. Only the second connection can
    // be blocked by db()'s transaction, so any count above zero means it is waiting.
    bool secondIsWaiting()
    {
        return count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                    "AND wait_event_type = 'Lock'")) > 0;
    }

    std::unique_ptr<ScratchDatabase> scratch;
    std::unique_ptr<Database> observer;
};

// Each round first commits a stock-in of a fresh number. It then leaves the first bill for that
// number uncommitted in db()'s transaction, and races a second bill for the same number against
// it.
TEST_F(NumberBillRaceTest, OneNumberIsSoldLostOrMovedOnce)
{
    struct Case {
        const char *name;
        const NumberBillKind &first;
        const NumberBillKind &second;
    } cases[] = {{"sale/sale", numberSaleBill(), numberSaleBill()},
                 {"sale/loss", numberSaleBill(), numberLossBill()},
                 {"transfer/sale", numberTransferBill(), numberSaleBill()}};
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // ++round runs before arg(), so round 1 uses 13900000001, round 2 uses 13900000002, and so
        // on.
        const QString number = QStringLiteral("1390000000%1").arg(++round);
        // The stock-in is saved before begin() so it is committed and visible to the second
        // connection.
        save(db(), numberStockInBill(), QStringLiteral("R%1").arg(round), number);
        db().begin();
        save(db(), c.first, QStringLiteral("A%1").arg(round), number);
        const Outcome second = race([&](Database &other) { save(other, c.second, QStringLiteral("B%1").arg(round), number); });
        EXPECT_EQ(second, Outcome::Refused);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE OrderID = 'B%2'").arg(c.second.masterTable).arg(round)), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE OrderID = 'B%2'").arg(c.second.detailTable).arg(round)), 0);
        // A Move effect (the transfer) leaves the number in stock at its new place, which gives 1
        // row. A sale or a loss takes it out, which gives 0.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockDetail WHERE IMEI = '%1'").arg(number)),
                  c.first.effect == NumberEffect::Move ? 1 : 0);
    }
}

// Neither bill's type has a StockMaster row beforehand. The second stock-in must wait, then reuse
// the row the first created, giving one head row and two detail rows.
TEST_F(NumberBillRaceTest, TwoStockInsOfANewTypeMakeOneHeadRow)
{
    db().begin();
    save(db(), numberStockInBill(), QStringLiteral("R1"), QStringLiteral("13900000001"));
    const Outcome second =
        race([&](Database &other) { save(other, numberStockInBill(), QStringLiteral("R2"), QStringLiteral("13900000002")); });
    EXPECT_EQ(second, Outcome::Posted);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockMaster")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockDetail")), 2);
}

// The second stock-in of the same number is refused once the first commits, so only the first
// bill's NumberBuyMaster row exists.
TEST_F(NumberBillRaceTest, OneNumberStockedInTwiceAtOnceIsRefusedTheSecondTime)
{
    db().begin();
    save(db(), numberStockInBill(), QStringLiteral("R1"), QStringLiteral("13900000001"));
    const Outcome second =
        race([&](Database &other) { save(other, numberStockInBill(), QStringLiteral("R2"), QStringLiteral("13900000001")); });
    EXPECT_EQ(second, Outcome::Refused);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NumberBuyMaster")), 1);
}

} // namespace
