// The number stock on both engines: head rows per type and warehouse, one
// row per number, taking out exactly the row of the bill's warehouse.
#include "number_stock.h"
#include "testdb.h"

using namespace store;

namespace {

// Parameterised on Engine, so each test runs once per database engine. SetUp gives every test a
// new scratch database with two warehouses and two number types.
class NumberStockTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // A fresh ScratchDatabase per test, so rows never carry over between tests or between
        // engines.
        scratch = std::make_unique<ScratchDatabase>(GetParam());
        // shop and depot keep the generated StorehouseID values that the stock functions take as
        // warehouse arguments.
        shop = warehouse(QStringLiteral("一店"));
        depot = warehouse(QStringLiteral("一店二楼"));
        // Stock-in takes a type by name, so both types must exist first. The tests use only these
        // two.
        for (const char *t : {"神州行", "全球通"})
            db().exec(QStringLiteral("INSERT INTO NumberType(NumberType) VALUES(:t)"), {{QStringLiteral("t"), QString::fromUtf8(t)}});
    }
    Database &db() { return scratch->db(); }
    int warehouse(const QString &name)
    {
        // The id is read back from the StorehouseID column and narrowed to int to match the
        // warehouse arguments.
        return int(db().insertReturningId(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES(:n)"),
                                          {{QStringLiteral("n"), name}}, QStringLiteral("StorehouseID")));
    }
    // Each step in its own transaction, as a bill save runs it.
    template <class F> void inTx(F f)
    {
        Transaction tx(db());
        f();
        // If f throws, commit is skipped. ASecondCopyIsRefusedWhereverTheFirstLies checks that no
        // transaction is left open after such a throw.
        tx.commit();
    }
    void in(const char *type, int store, const char *number, const char *sn = "")
    {
        // Number and sn are digits and go in as Latin-1. Type names are not ASCII and go in as
        // UTF-8. Each stock-in commits on its own.
        inTx([&] { PostNumberIn(db(), QString::fromUtf8(type), store, QString::fromLatin1(number), QString::fromLatin1(sn)); });
    }
    // Used for count(*) queries. The first column of the result is read as an int.
    int count(const QString &sql) { return db().scalar(sql).toInt(); }
    // Returns the message of a StockRefusal thrown inside its own transaction, or an empty string
    // when f succeeds. Any other exception propagates, so the test fails instead of comparing
    // text.
    QString refusalOf(const std::function<void()> &f)
    {
        try {
            inTx(f);
        } catch (const StockRefusal &r) {
            return r.message();
        }
        return {};
    }

    std::unique_ptr<ScratchDatabase> scratch;
    int shop = 0, depot = 0;
};

// Four stock-ins over three distinct type and warehouse pairs: the first type in shop twice, the
// second type in shop, and the first type in depot. That gives 3 head rows and 4 number rows.
TEST_P(NumberStockTest, StockInMakesOneHeadRowPerTypeAndWarehouse)
{
    in("神州行", shop, "13900000001", "0089");
    in("神州行", shop, "13900000002");
    in("全球通", shop, "13900000003");
    in("神州行", depot, "13900000004");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockMaster")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockDetail")), 4);
    // FindNumber reports the warehouse, type and sn of the stored row.
    const NumberPlace p = FindNumber(db(), QStringLiteral("13900000001"));
    EXPECT_EQ(p.storehouseId, shop);
    EXPECT_EQ(p.numberType, QStringLiteral("神州行"));
    EXPECT_EQ(p.sn, QStringLiteral("0089"));
    // "139" is a prefix of every stored number, yet it finds nothing. The lookup matches the whole
    // number, and storehouseId 0 means not found.
    EXPECT_EQ(FindNumber(db(), QStringLiteral("139")).storehouseId, 0);
}

TEST_P(NumberStockTest, ASecondCopyIsRefusedWhereverTheFirstLies)
{
    in("神州行", shop, "13900000001");
    // The copy is refused even though its type and its warehouse both differ from those of the
    // stored number.
    EXPECT_EQ(refusalOf([&] { PostNumberIn(db(), QStringLiteral("全球通"), depot, QStringLiteral("13900000001"), {}); }),
              QStringLiteral("号码：13900000001已存在。"));
    // A number of spaces only gets the empty-number message, not the duplicate one.
    EXPECT_EQ(refusalOf([&] { PostNumberIn(db(), QStringLiteral("全球通"), depot, QStringLiteral("  "), {}); }),
              QStringLiteral("请输入号码。"));
    // Only the first stock-in left a row, and the refused attempts left no transaction open.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockDetail")), 1);
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(NumberStockTest, TakingOutRemovesOnlyThatWarehousesRow)
{
    in("全球通", shop, "13900000001", "77");
    in("神州行", shop, "13900000002");
    struct Case {
        const char *number;
        bool inShop;
    } refused[] = {{"13900000001", false}, {"13900000009", true}, {"1390000000%", true}, {"", true}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(refusalOf([&] { TakeNumberOut(db(), QString::fromLatin1(c.number), c.inShop ? shop : depot); }),
                  QStringLiteral("库存中没有该号码。"));
    }
    NumberTaken taken;
    // The result carries the removed row's type and sn.
    inTx([&] { taken = TakeNumberOut(db(), QStringLiteral("13900000001"), shop); });
    EXPECT_EQ(taken.numberType, QStringLiteral("全球通"));
    EXPECT_EQ(taken.sn, QStringLiteral("77"));
    // Of the two stocked numbers, only the other one remains.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockDetail")), 1);
    // Gone once: a second take is refused, a new stock-in is accepted.
    EXPECT_EQ(refusalOf([&] { TakeNumberOut(db(), QStringLiteral("13900000001"), shop); }), QStringLiteral("库存中没有该号码。"));
    // After removal the same number can be stocked again, here in the other warehouse and with the
    // other type.
    in("神州行", depot, "13900000001");
    EXPECT_EQ(FindNumber(db(), QStringLiteral("13900000001")).storehouseId, depot);
}

TEST_P(NumberStockTest, AMoveKeepsEachNumbersOwnTypeAndCard)
{
    in("全球通", shop, "13900000001", "A1");
    in("神州行", shop, "13900000002", "A2");
    // Both moves share one transaction, as the lines of a single transfer bill would.
    inTx([&] {
        MoveNumber(db(), QStringLiteral("13900000001"), shop, depot);
        MoveNumber(db(), QStringLiteral("13900000002"), shop, depot);
    });
    for (const char *n : {"13900000001", "13900000002"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(FindNumber(db(), QString::fromLatin1(n)).storehouseId, depot);
    }
    // The numbers differ in type and sn, so each must keep its own values rather than take a
    // common one for the move.
    EXPECT_EQ(FindNumber(db(), QStringLiteral("13900000001")).numberType, QStringLiteral("全球通"));
    EXPECT_EQ(FindNumber(db(), QStringLiteral("13900000002")).numberType, QStringLiteral("神州行"));
    EXPECT_EQ(FindNumber(db(), QStringLiteral("13900000002")).sn, QStringLiteral("A2"));
    // Moved away, it cannot leave the first warehouse again.
    EXPECT_EQ(refusalOf([&] { MoveNumber(db(), QStringLiteral("13900000001"), shop, depot); }), QStringLiteral("库存中没有该号码。"));
}

TEST_P(NumberStockTest, TwoConnectionsTakingOneNumberTakeItOnce)
{
    // Both workstations saw the number in stock; the one that saves second is refused.
    in("神州行", shop, "13900000001");
    // A second Database object on the same scratch database, which stands for a second
    // workstation.
    std::unique_ptr<Database> other = scratch->connectAgain();
    // The second connection sees the number in the shop before the first connection takes it.
    EXPECT_EQ(FindNumber(*other, QStringLiteral("13900000001")).storehouseId, shop);
    inTx([&] { TakeNumberOut(db(), QStringLiteral("13900000001"), shop); });
    Transaction tx(*other);
    // The take has already committed on the first connection, so this move finds no row and throws
    // StockRefusal. The transaction is left uncommitted.
    EXPECT_THROW(MoveNumber(*other, QStringLiteral("13900000001"), shop, depot), StockRefusal);
}

TEST_P(NumberStockTest, TwoConnectionsStockingInANewTypeShareOneHeadRow)
{
    std::unique_ptr<Database> other = scratch->connectAgain();
    in("神州行", shop, "13900000001");
    {
        Transaction tx(*other);
        // The same type and warehouse are stocked from the second connection after the first
        // connection committed.
        PostNumberIn(*other, QStringLiteral("神州行"), shop, QStringLiteral("13900000002"), {});
        tx.commit();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockMaster")), 1);
    // Every number row points to the same OrderID, which is the single StockMaster row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT OrderID) FROM StockDetail")), 1);
}

} // namespace

VELMORA_ON_BOTH_ENGINES(NumberStockTest);
