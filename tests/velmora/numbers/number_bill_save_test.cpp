// Saving the four number bills without their windows, on both engines: the
// checks in each bill's order, the stock each line moves, the line that the
// stock refuses, and two workstations saving the same number.
#include "dataset.h"
#include "number_bill_save.h"
#include "number_stock.h"
#include "testdb.h"

namespace {

// Parameterised by Engine and instantiated for both engines at the end of the file. Each test
// starts from a fresh scratch database.
class NumberBillSaveTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<ScratchDatabase>(GetParam());
        // Fixture rows: two storehouses, two number types, a department, and clerk E1 with
        // password '1'. header() names the storehouses and E1.
        exec("INSERT INTO Storehouse(StorehouseName) VALUES('一店')");
        exec("INSERT INTO Storehouse(StorehouseName) VALUES('一店二楼')");
        exec("INSERT INTO NumberType(NumberType) VALUES('神州行')");
        exec("INSERT INTO NumberType(NumberType) VALUES('全球通')");
        exec("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')");
        exec("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001')");
    }
    Database &db() { return scratch->db(); }
    void exec(const char *sql) { db().exec(QString::fromUtf8(sql)); }
    // Reads the first column of the first row as an int. It queries db() unless another connection
    // is passed in.
    int count(const char *sql, Database *on = nullptr) { return (on ? *on : db()).scalar(QString::fromUtf8(sql)).toInt(); }

    // One detail line. A null cost or rebate leaves that column unset, while sn defaults to an
    // empty string rather than null.
    struct Line {
        const char *number;
        const char *sn = "";
        const char *cost = nullptr;
        const char *rebate = nullptr;
    };
    // Opens the kind's detail table with an empty OrderID so the set starts empty. It appends one
    // row per Line in batch mode, so nothing reaches the database until postNumberBill.
    std::unique_ptr<DataSet> lines(Database &on, const NumberBillKind &kind, const QList<Line> &ls)
    {
        auto ds = std::make_unique<DataSet>(&on);
        ds->setSql(QStringLiteral("SELECT * FROM %1 WHERE OrderID = :o").arg(kind.detailTable));
        ds->setParam(QStringLiteral("o"), QString());
        ds->setUpdateTable(kind.detailTable, {QStringLiteral("RecordID")});
        ds->setBatchMode(true);
        ds->open();
        for (const Line &l : ls) {
            ds->append();
            ds->setValue(QStringLiteral("Number"), QString::fromLatin1(l.number));
            ds->setValue(QStringLiteral("SN"), QString::fromLatin1(l.sn));
            if (l.cost)
                ds->setValue(QStringLiteral("Cost"), QString::fromLatin1(l.cost));
            if (l.rebate)
                ds->setValue(QStringLiteral("TotalCost"), QString::fromLatin1(l.rebate));
            ds->post();
        }
        return ds;
    }
    // A complete header that passes every check. Its defaults are order 00000001 from 一店 to 一店二楼,
    // with clerk E1 and account 现金.
    NumberBillHeader header(const char *orderId = "00000001", const char *store = "一店")
    {
        NumberBillHeader h;
        h.orderId = QString::fromLatin1(orderId);
        h.date = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
        h.numberType = QStringLiteral("神州行");
        h.storehouseName = QString::fromUtf8(store);
        h.inStorehouseName = QStringLiteral("一店二楼");
        h.clerkId = QStringLiteral("E1");
        h.accountName = QStringLiteral("现金");
        return h;
    }
    void save(const NumberBillKind &kind, const NumberBillHeader &h, const QList<Line> &ls, Database *on = nullptr)
    {
        Database &d = on ? *on : db();
        auto ds = lines(d, kind, ls);
        // No password callback is passed to resolve here; only TheChecksComeInEachBillsOrder
        // supplies one.
        postNumberBill(d, kind, resolveNumberBill(d, kind, h, *ds), *ds);
    }
    // Stocks numbers in under a type, a bill each call.
    void stockIn(const char *orderId, const char *type, const char *store, const QList<Line> &ls)
    {
        NumberBillHeader h = header(orderId, store);
        // The type is overridden after header() so each stock-in can file its numbers under a
        // different type.
        h.numberType = QString::fromUtf8(type);
        save(numberStockInBill(), h, ls);
    }
    // Returns "store/type" for a number in stock, or an empty string when FindNumber reports
    // storehouse 0. For example, 13900000001 stocked into 一店 as 神州行 gives "一店/神州行".
    QString placeOf(const char *number)
    {
        const store::NumberPlace p = store::FindNumber(db(), QString::fromLatin1(number));
        return p.storehouseId == 0 ? QString()
                                   : db().scalar(QStringLiteral("SELECT StorehouseName FROM Storehouse WHERE StorehouseID=:i"),
                                                 {{QStringLiteral("i"), p.storehouseId}})
                                             .toString() + QLatin1Char('/') + p.numberType;
    }

    std::unique_ptr<ScratchDatabase> scratch;
};

// Two stock-ins of one type share a single StockMaster row but get their own bills. R1's Amount is
// its line count, 2.
TEST_P(NumberBillSaveTest, AStockInHangsEveryLineOnItsOwnBillAndOneHeadRow)
{
    stockIn("R1", "神州行", "一店", {{"13900000001", "0089", "12.5"}, {"13900000002", "0090", "12.5"}});
    stockIn("R2", "神州行", "一店", {{"13900000003"}});
    EXPECT_EQ(count("SELECT count(*) FROM StockMaster"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM StockDetail"), 3);
    EXPECT_EQ(count("SELECT Amount FROM NumberBuyMaster WHERE OrderID='R1'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM NumberBuyDetail WHERE OrderID='R1'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM NumberBuyDetail WHERE OrderID='R2'"), 1);
    // Only R1's two lines carry a cost, so the sum is 12.5 + 12.5 = 25. R2's line has none.
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT sum(Cost) FROM NumberBuyDetail"))), Money::parse(QStringLiteral("25")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SN FROM StockDetail WHERE IMEI='13900000001'")).toString(), QStringLiteral("0089"));
    EXPECT_EQ(sqlvalue::toDateTime(db().scalar(QStringLiteral("SELECT BuyDate FROM NumberBuyMaster WHERE OrderID='R1'"))),
              QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
}

// Each case breaks one header field, or empties the lines, and expects that bill's first refusal
// message. Cases that break two things show which check runs first. For example, a stock-in
// reports the duplicate order number before the missing clerk, while a sale reports the missing
// clerk first.
TEST_P(NumberBillSaveTest, TheChecksComeInEachBillsOrder)
{
    // R1 and S1 are saved so the duplicate-number cases have existing order IDs to collide with.
    stockIn("R1", "神州行", "一店", {{"13900000001"}});
    save(numberSaleBill(), header("S1"), {{"13900000001"}});
    struct Case {
        const char *name;
        const NumberBillKind &kind;
        std::function<void(NumberBillHeader &)> change;
        bool noLines;
        const char *message;
    } cases[] = {
        {"in no number", numberStockInBill(), [](NumberBillHeader &h) { h.orderId = QStringLiteral(" "); }, false, "请输入单据号。"},
        {"in no store", numberStockInBill(), [](NumberBillHeader &h) { h.storehouseName.clear(); }, false, "请选择收货仓库。"},
        {"in no type", numberStockInBill(), [](NumberBillHeader &h) { h.numberType.clear(); }, false, "请选择类型。"},
        {"in unknown type", numberStockInBill(), [](NumberBillHeader &h) { h.numberType = QStringLiteral("小灵通"); }, false, "请选择类型。"},
        {"in no lines", numberStockInBill(), [](NumberBillHeader &h) { h.clerkId.clear(); }, true, "请输入号码。"},
        {"in duplicate before clerk", numberStockInBill(),
         [](NumberBillHeader &h) { h.orderId = QStringLiteral("R1"); h.clerkId.clear(); }, false, "单据号不能相同。"},
        {"in no clerk", numberStockInBill(), [](NumberBillHeader &h) { h.clerkId.clear(); }, false, "请选择经手人。"},
        {"sale no store", numberSaleBill(), [](NumberBillHeader &h) { h.storehouseName.clear(); }, true, "请选择销售仓库。"},
        {"sale prefix store", numberSaleBill(), [](NumberBillHeader &h) { h.storehouseName = QStringLiteral("一"); }, false,
         "请选择正确的销售仓库。"},
        {"sale no lines before clerk", numberSaleBill(), [](NumberBillHeader &h) { h.clerkId.clear(); }, true, "请输入号码。"},
        {"sale clerk before duplicate", numberSaleBill(),
         [](NumberBillHeader &h) { h.orderId = QStringLiteral("S1"); h.clerkId.clear(); }, false, "请选择经手人。"},
        {"sale duplicate", numberSaleBill(), [](NumberBillHeader &h) { h.orderId = QStringLiteral("S1"); }, false, "单据号不能相同。"},
        {"sale account", numberSaleBill(), [](NumberBillHeader &h) { h.accountName = QStringLiteral("银行' OR '1'='1"); }, false,
         "请选择正确的资金帐户。"},
        {"move no out", numberTransferBill(), [](NumberBillHeader &h) { h.storehouseName.clear(); }, false, "请选择调出仓库。"},
        {"move no in", numberTransferBill(), [](NumberBillHeader &h) { h.inStorehouseName.clear(); }, false, "请选择调入仓库。"},
        {"move unknown in", numberTransferBill(), [](NumberBillHeader &h) { h.inStorehouseName = QStringLiteral("%"); }, false,
         "请选择调入仓库。"},
        {"loss unknown", numberLossBill(), [](NumberBillHeader &h) { h.storehouseName = QStringLiteral("一店_"); }, false,
         "请选择正确的报损仓库。"},
        {"loss duplicate before clerk", numberLossBill(), [](NumberBillHeader &h) {
             // L1 collides with the NumberLoseMaster row inserted below, before the loop runs this
             // lambda.
             h.orderId = QStringLiteral("L1");
             h.clerkId.clear();
         }, false, "单据号不能相同。"},
    };
    // No loss bill has been saved, so L1 is written directly. The lambdas only run inside the
    // loop, after this insert.
    exec("INSERT INTO NumberLoseMaster(OrderID, LoseDate) VALUES('L1', '2026-12-01 00:00:00')");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NumberBillHeader h = header("N9");
        c.change(h);
        // A case without noLines gets one line whose number was never stocked in. Each case still
        // expects its header refusal, not a stock refusal.
        auto ds = lines(db(), c.kind, c.noLines ? QList<Line>{} : QList<Line>{{"13900000009"}});
        try {
            // The password callback always accepts, so the clerk step passes whenever a clerk is
            // set.
            resolveNumberBill(db(), c.kind, h, *ds, [] { return true; });
            ADD_FAILURE() << "not refused";
        } catch (const BillRefusal &r) {
            EXPECT_EQ(r.message(), QString::fromUtf8(c.message));
        }
    }
    // The password comes at the handler's step and a refusal ends the save silently.
    auto ds = lines(db(), numberSaleBill(), {{"13900000009"}});
    int asked = 0;
    try {
        // S1 duplicates an existing sale, but a sale checks its clerk before duplicates. Declining
        // the password therefore ends the save at that step, with an empty message and exactly one
        // prompt.
        resolveNumberBill(db(), numberSaleBill(), header("S1"), *ds, [&] { return ++asked, false; });
        ADD_FAILURE() << "not refused";
    } catch (const BillRefusal &r) {
        EXPECT_TRUE(r.message().isEmpty());
    }
    EXPECT_EQ(asked, 1);
}

// A sale of three stocked lines removes all of them from StockDetail. The master sums its lines:
// Cost 50 + 80.25 = 130.25, and TotalCost 5.5 + 0 = 5.5. The third line has neither value.
TEST_P(NumberBillSaveTest, ASaleTakesItsNumbersOutAndSumsItsAmounts)
{
    stockIn("R1", "神州行", "一店", {{"13900000001", "C1"}, {"13900000002", "C2"}});
    stockIn("R2", "全球通", "一店", {{"13800000001", "C3"}});
    save(numberSaleBill(), header("S1"),
         {{"13900000001", "", "50", "5.5"}, {"13800000001", "", "80.25", "0"}, {"13900000002", "", nullptr, nullptr}});
    EXPECT_EQ(count("SELECT count(*) FROM StockDetail"), 0);
    EXPECT_EQ(count("SELECT Amount FROM NumberSellMaster"), 3);
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT Cost FROM NumberSellMaster"))), Money::parse(QStringLiteral("130.25")));
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT TotalCost FROM NumberSellMaster"))), Money::parse(QStringLiteral("5.5")));
    // The account resolved from the header's account name is stored by ID, which this test expects
    // to be 1.
    EXPECT_EQ(count("SELECT AccountID FROM NumberSellMaster"), 1);
    // Each line keeps the type and card it had in stock.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NumberType FROM NumberSellDetail WHERE Number='13800000001'")).toString(),
              QStringLiteral("全球通"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SN FROM NumberSellDetail WHERE Number='13900000002'")).toString(), QStringLiteral("C2"));
    // Sold, it can be bought in again.
    stockIn("R3", "神州行", "一店二楼", {{"13900000001"}});
    EXPECT_EQ(placeOf("13900000001"), QStringLiteral("一店二楼/神州行"));
}

// The transfer moves two numbers of different types from 一店 to 一店二楼. Each keeps its type, and the
// number left off the bill stays put. Amount counts the two lines.
TEST_P(NumberBillSaveTest, ATransferKeepsEachNumbersTypeAndALossRemovesIt)
{
    stockIn("R1", "全球通", "一店", {{"13800000001"}});
    stockIn("R2", "神州行", "一店", {{"13900000001"}, {"13900000002"}});
    save(numberTransferBill(), header("T1"), {{"13800000001"}, {"13900000001"}});
    EXPECT_EQ(placeOf("13800000001"), QStringLiteral("一店二楼/全球通"));
    EXPECT_EQ(placeOf("13900000001"), QStringLiteral("一店二楼/神州行"));
    EXPECT_EQ(placeOf("13900000002"), QStringLiteral("一店/神州行"));
    EXPECT_EQ(count("SELECT count(*) FROM NumberExchangeDetail WHERE NumberType='全球通'"), 1);
    EXPECT_EQ(count("SELECT Amount FROM NumberExchangeMaster"), 2);

    // T2 moves 13900000001 back to 一店, so the loss bill, whose header names 一店, finds it there.
    NumberBillHeader back = header("T2", "一店二楼");
    back.inStorehouseName = QStringLiteral("一店");
    save(numberTransferBill(), back, {{"13900000001"}});
    save(numberLossBill(), header("L1"), {{"13900000001"}});
    EXPECT_EQ(placeOf("13900000001"), QString());
    EXPECT_EQ(count("SELECT count(*) FROM NumberLoseDetail WHERE NumberType='神州行'"), 1);
}

// In each case one line is refused by the stock or the duplicate check. row is that line's 0-based
// index. The whole bill must roll back, leaving the stock, the master table and the pending lines
// as they were.
TEST_P(NumberBillSaveTest, ALineTheStockRefusesUndoesTheWholeBill)
{
    stockIn("R1", "神州行", "一店", {{"13900000001"}, {"13900000002"}});
    stockIn("R2", "神州行", "一店二楼", {{"13900000003"}});
    // Three stock rows exist at this point: two in 一店 and one in 一店二楼.
    const int stockBefore = count("SELECT count(*) FROM StockDetail");
    struct Case {
        const char *name;
        const NumberBillKind &kind;
        QList<Line> lines;
        int row;
        const char *message;
    } cases[] = {
        {"in stock already", numberStockInBill(), {{"13900000005"}, {"13900000002"}}, 1, "号码：13900000002已存在。"},
        // a number twice is refused before anything is written, by its own text
        {"twice on a stock-in", numberStockInBill(), {{"13900000006"}, {"13900000006"}}, 1,
         "号码“13900000006”在本单据第1行已经输入，不能重复。"},
        {"sold twice on one bill", numberSaleBill(), {{"13900000001"}, {" 13900000001"}}, 1,
         "号码“13900000001”在本单据第1行已经输入，不能重复。"},
        {"other warehouse", numberSaleBill(), {{"13900000001"}, {"13900000003"}}, 1, "库存中没有该号码。"},
        {"moved twice", numberTransferBill(), {{"13900000005"}, {"13900000002"}, {"13900000002"}}, 2,
         "号码“13900000002”在本单据第2行已经输入，不能重复。"},
        {"lost unknown", numberLossBill(), {{"1390000000_"}}, 0, "库存中没有该号码。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = lines(db(), c.kind, c.lines);
        try {
            // Only line refusals are caught here. A header refusal or any other exception escapes
            // and fails the test.
            const ResolvedNumberBill bill = resolveNumberBill(db(), c.kind, header("X1"), *ds);
            postNumberBill(db(), c.kind, bill, *ds);
            ADD_FAILURE() << "not refused";
        } catch (const NumberLineRefusal &r) {
            EXPECT_EQ(r.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(r.row(), c.row);
        }
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(count("SELECT count(*) FROM StockDetail"), stockBefore);
        // Stock-in kinds expect exactly the R1 and R2 bills from setup, and the other kinds expect
        // none. Either way, X1 was never written.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(c.kind.masterTable)).toInt(),
                  c.kind.isStockIn() ? 2 : 0);
        // The bill stays on screen for another try.
        EXPECT_EQ(ds->recordCount(), c.lines.size());
        EXPECT_TRUE(ds->hasPendingUpdates());
    }
    // None of the refused bills moved 13900000002 from where R1 stocked it.
    EXPECT_EQ(placeOf("13900000002"), QStringLiteral("一店/神州行"));
}

// Both connections resolve their bills before either posts, so both pass every check. The stock
// refuses the second bill only at post time. Each round stocks in a fresh number, 1370000000N,
// under order ID Q plus that number.
TEST_P(NumberBillSaveTest, TwoWorkstationsSavingOneNumberSaveItOnce)
{
    stockIn("R1", "神州行", "一店", {{"13900000001"}});
    std::unique_ptr<Database> other = scratch->connectAgain();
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
        const QString number = QStringLiteral("1370000000%1").arg(++round);
        const QByteArray n = number.toLatin1();
        stockIn(QByteArray("Q").append(n).constData(), "神州行", "一店", {{n.constData()}});
        // Both checked their bill before either saved.
        auto a = lines(db(), c.first, {{n.constData()}});
        auto b = lines(*other, c.second, {{n.constData()}});
        const ResolvedNumberBill billA = resolveNumberBill(db(), c.first, header("A" + QByteArray::number(round)), *a);
        const ResolvedNumberBill billB = resolveNumberBill(*other, c.second, header("B" + QByteArray::number(round)), *b);
        postNumberBill(db(), c.first, billA, *a);
        // The refusal must also leave the second connection with no open transaction, which is
        // checked below.
        EXPECT_THROW(postNumberBill(*other, c.second, billB, *b), NumberLineRefusal);
        // LIKE 'B%' covers every round's second bill, so no round may leave one behind.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE OrderID LIKE 'B%'").arg(c.second.masterTable)).toInt(), 0);
        EXPECT_EQ(placeOf(n.constData()), c.first.effect == NumberEffect::Move ? QStringLiteral("一店二楼/神州行") : QString());
        EXPECT_FALSE(other->inTransaction());
    }
}

} // namespace

VELMORA_ON_BOTH_ENGINES(NumberBillSaveTest);
