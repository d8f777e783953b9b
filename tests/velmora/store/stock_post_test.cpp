// A whole bill's lines posted at once must end exactly as if they had been
// posted one after another: later lines see what earlier ones took.
#include "stock_post.h"
#include "store_fixture.h"

using namespace store;

namespace {

// Builds a bill line. G1 is named 甲 and every other goods id 乙; these are the names that refusal
// messages quote.
StockLine line(const QString &goods, int amount, const QString &imei = {}, Money cost = {})
{
    StockLine l;
    l.merchandiseId = goods;
    l.amount = amount;
    l.imei = imei;
    l.inCost = cost;
    l.goodsName = goods == QLatin1String("G1") ? QStringLiteral("甲") : QStringLiteral("乙");
    return l;
}

// Records the quantity of each stock warning in the order the warnings arrive.
struct Quantities : StockWarnings {
    QList<int> seen;
    void stockWarning(const StockWarning &w) override { seen << w.quantity; }
};

} // namespace

class StockPostTest : public StoreTest {
protected:
    // Wraps one PostStockLines call in its own transaction. The transaction commits only when the
    // call returns, so a StockRefusal leaves before commit. from of 0 means the shop storehouse.
    QList<Money> post(StockDirection direction, const QList<StockLine> &lines, int from = 0, int to = 0,
                      StockWarnings *w = nullptr)
    {
        StockPosting p;
        p.direction = direction;
        p.storehouseId = from ? from : shop;
        p.toStorehouseId = to;
        Transaction tx(db());
        const QList<Money> costs = PostStockLines(db(), p, lines, w);
        tx.commit();
        return costs;
    }
};

TEST_P(StockPostTest, LaterLinesTakeWhatEarlierLinesLeft)
{
    // Stock comes in as 3 at 10 and 4 at 20. Taking 2 costs 20, 3 costs 1×10+2×20=50, and 1 costs
    // 20. That leaves one unit on the 20 layer.
    post(StockDirection::In, {line("G1", 3, {}, M("10")), line("G1", 4, {}, M("20"))});
    EXPECT_EQ(post(StockDirection::Out, {line("G1", 2), line("G1", 3), line("G1", 1)}),
              (QList<Money>{M("20"), M("50"), M("20")}));
    EXPECT_EQ(stock(QStringLiteral("G1"), shop), 1);
    EXPECT_EQ(batches(QStringLiteral("G1"), shop), (std::vector<Batch>{{1, {}}}));
    EXPECT_EQ(layers(QStringLiteral("G1"), shop), (std::vector<Money>{M("20")}));
}

TEST_P(StockPostTest, HandsetsAndPlainLinesOfOneHeadMeetInLineOrder)
{
    post(StockDirection::In, {line("P1", 1, "A", M("100")), line("P1", 1, "B", M("200"))});
    // An IMEI line costs the oldest layer; the plain line then walks from the oldest row left.
    EXPECT_EQ(post(StockDirection::Out, {line("P1", 1, "B"), line("P1", 1)}), (QList<Money>{M("100"), M("200")}));
    // Both handsets are gone, so no batch row remains.
    EXPECT_TRUE(batches(QStringLiteral("P1"), shop).empty());

    // A plain line that took the handset leaves nothing for a later line naming it.
    post(StockDirection::In, {line("P1", 1, "C", M("100")), line("P1", 1, "D", M("200"))});
    try {
        // The plain line takes the oldest row, which is handset C, so the later line that names C
        // is refused.
        post(StockDirection::Out, {line("P1", 1), line("P1", 1, "C")});
        ADD_FAILURE() << "no refusal";
    } catch (const StockRefusal &r) {
        EXPECT_EQ(r.message(), noStockMessage(QStringLiteral("乙"), QStringLiteral("C"), RefusalEnding::OneBlank));
    }
    // The refused bill leaves nothing behind: C and D are both still in stock.
    EXPECT_EQ(stock(QStringLiteral("P1"), shop), 2);
}

// Each case puts a failing line after a good one. The refusal must come from the earliest failing
// line, not from a later one that would also fail.
TEST_P(StockPostTest, TheFirstFailingLineInLineOrderIsRefusedAndNothingStays)
{
    post(StockDirection::In, {line("G1", 5, {}, M("10"))});
    struct Case {
        QList<StockLine> lines;
        QString refusal;
    } cases[] = {
        {{line("G1", 1), line("P1", 1, "X"), line("G1", 100)},
         noStockMessage(QStringLiteral("乙"), QStringLiteral("X"), RefusalEnding::OneBlank)},
        {{line("G1", 3), line("G1", 3), line("P1", 1, "X")}, tooLittleStockMessage(QStringLiteral("甲"))},
    };
    for (const Case &c : cases) {
        try {
            post(StockDirection::Out, c.lines);
            ADD_FAILURE() << "no refusal";
        } catch (const StockRefusal &r) {
            EXPECT_EQ(r.message(), c.refusal);
        }
        // After each refused bill, G1 is back to its single batch of 5.
        EXPECT_EQ(stock(QStringLiteral("G1"), shop), 5);
        EXPECT_EQ(batches(QStringLiteral("G1"), shop), (std::vector<Batch>{{5, {}}}));
    }
}

TEST_P(StockPostTest, WarningsComeInLineOrderWithEachLinesRunningQuantity)
{
    post(StockDirection::In, {line("G1", 7, {}, M("10"))});
    // With no WHERE clause, the limits apply to every head: a warning below 5 and above 8.
    db().exec(QStringLiteral("UPDATE StockMaster SET StockLower = 5, StockUpper = 8"));
    Quantities w;
    post(StockDirection::Out, {line("G1", 1), line("G1", 2), line("G1", 1)}, 0, 0, &w);
    // Stock goes 7 to 6, then 4, then 3. Only the last two fall below the lower limit of 5.
    EXPECT_EQ(w.seen, (QList<int>{4, 3}));
    w.seen.clear();
    post(StockDirection::In, {line("G1", 5, {}, M("10")), line("G1", 1, {}, M("10"))}, 0, 0, &w);
    // Stock goes from 3 to 8 and then to 9; only 9 passes the upper limit.
    EXPECT_EQ(w.seen, QList<int>{9}); // 8 is the upper limit itself
}

TEST_P(StockPostTest, AWalkPastTheFirstPagePairsEveryBatchWithItsLayer)
{
    QList<StockLine> in;
    for (int i = 1; i <= 70; ++i)
        in << line("G1", 1, {}, Money::fromUnits(i));
    post(StockDirection::In, in); // 70 batches and layers in one statement each, paired in order
    // Each of the 70 units costs its own index. Taking 60 costs 1+…+60=1830, and the next 8 cost
    // 61+…+68=516, which leaves the layers of 69 and 70.
    EXPECT_EQ(post(StockDirection::Out, {line("G1", 60), line("G1", 8)}),
              (QList<Money>{Money::fromUnits(60 * 61 / 2), Money::fromUnits(68 * 69 / 2 - 60 * 61 / 2)}));
    EXPECT_EQ(layers(QStringLiteral("G1"), shop), (std::vector<Money>{Money::fromUnits(69), Money::fromUnits(70)}));
    EXPECT_EQ(stock(QStringLiteral("G1"), shop), 2);
}

TEST_P(StockPostTest, ATransferIntoItsOwnWarehouseWalksIntoWhatItAdded)
{
    post(StockDirection::In, {line("G1", 3, {}, M("10")), line("G1", 4, {}, M("20"))});
    // The first line moves the 3 at 10 out and back in behind the 4 at 20. The second line then
    // takes 4×20 plus 1 of those 10s, which is 90, and re-adds them as a 4 at 20 and a 1 at 10.
    EXPECT_EQ(post(StockDirection::Move, {line("G1", 3), line("G1", 5)}, shop, shop), (QList<Money>{M("30"), M("90")}));
    EXPECT_EQ(stock(QStringLiteral("G1"), shop), 7);
    EXPECT_EQ(batches(QStringLiteral("G1"), shop), (std::vector<Batch>{{2, {}}, {4, {}}, {1, {}}}));
    EXPECT_EQ(layers(QStringLiteral("G1"), shop), (std::vector<Money>{M("10"), M("20"), M("10")}));
}

TEST_P(StockPostTest, ABillOfOneLineAndOneOfFiftySendTheSameStatements)
{
    for (int i = 0; i < 50; ++i)
        goods(QStringLiteral("K%1").arg(i), QStringLiteral("件%1").arg(i));
    auto count = [this](StockDirection d, int n, int to) {
        QList<StockLine> lines;
        for (int i = 0; i < n; ++i)
            lines << line(QStringLiteral("K%1").arg(i), d == StockDirection::In ? 10 : 1, {}, M("1"));
        // The counter is reset so that only this posting's statements are counted.
        db().resetStatementCount();
        post(d, lines, 0, to);
        return db().statementCount();
    };
    // Each kind against its own 1-line count, the heads existing each time.
    count(StockDirection::In, 50, 0);
    EXPECT_EQ(count(StockDirection::In, 1, 0), count(StockDirection::In, 50, 0));
    EXPECT_EQ(count(StockDirection::Out, 1, 0), count(StockDirection::Out, 50, 0));
    count(StockDirection::Move, 50, depot);
    // Moves into depot are counted the same way, with depot's heads created first.
    EXPECT_EQ(count(StockDirection::Move, 1, depot), count(StockDirection::Move, 50, depot));
}

VELMORA_ON_BOTH_ENGINES(StockPostTest);
