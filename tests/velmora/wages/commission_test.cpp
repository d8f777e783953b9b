// A month's commission on both engines: whole days, handsets by IMEI, each
// sales line once at its warehouse's rate, the month replaced all or nothing,
// an item's formula computed from the row's figures.
#include "commission.h"
#include "testdb.h"

using namespace wages;

// Fixture run once per engine; SetUp seeds each test's own scratch database with three clerks in
// department 001, three goods and their per-warehouse rates. The helpers then add one-line bills
// and read back the November 2026 PutCost rows.
class CommissionTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // A new ScratchDatabase for each test and engine, so no sales or PutCost rows carry over
        // between tests.
        scratch = std::make_unique<ScratchDatabase>(GetParam());
        // The StockMaster rows below use StorehouseID 2 for this warehouse.
        exec("INSERT INTO Storehouse(StorehouseName) VALUES('二仓')");
        // Clerks point at this department; the first test expects its ID 001 copied into E1's
        // PutCost row.
        exec("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')");
        // A name as wide as the clerk table allows is kept whole.
        exec("INSERT INTO Clerk(ClerkID, ClerkName, DepartID) VALUES('E1','张三','001'),('E2','李四','001'),"
             "('E3','一二三四五六七八九十一二三四五六七八九十','001')");
        // Magistral 1 marks MAIN as the main model: MAIN lines count in MasterSell and PLAIN lines
        // in GeneralSell. CABLE is only ever sold without an IMEI.
        exec("INSERT INTO Merchandise(MerchandiseID, MerchandiseName, Unit, Magistral) VALUES"
             "('MAIN','主推机','台',1),('PLAIN','普通机','台',0),('CABLE','数据线','根',0)");
        // Rates 5 in 门市 and 8 in 二仓 for the main model; none for the cable in 二仓.
        exec("INSERT INTO StockMaster(MerchandiseID, StorehouseID, StockAmount, Rate) VALUES"
             "('MAIN',1,0,5),('MAIN',2,0,8),('PLAIN',1,0,10),('CABLE',1,0,20)");
        // NumberSellDetail rows from sellNumber name this type.
        exec("INSERT INTO NumberType(NumberType, Remark) VALUES('神州行','')");
    }
    Database &db() { return scratch->db(); }
    // SQL literals here hold Chinese text, so they are read as UTF-8.
    void exec(const char *sql) { db().exec(QString::fromUtf8(sql)); }

    // One sales line on its own bill.
    void sell(const char *when, int storehouse, const char *clerk, const char *goods, const char *imei, int amount,
              int price, int inCost)
    {
        // XS1, XS2, …; the counter is shared with sellNumber, so every bill ID in a test is
        // distinct.
        const QString order = QStringLiteral("XS%1").arg(++orders);
        // The master row always names E1; only the detail row's ClerkID changes from call to call.
        db().exec(QStringLiteral("INSERT INTO SellMaster(OrderID, SellDate, StorehouseID, ClerkID) VALUES(:o, :d, :s, 'E1')"),
                  {{QStringLiteral("o"), order},
                   {QStringLiteral("d"), QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate)},
                   {QStringLiteral("s"), storehouse}});
        db().exec(QStringLiteral("INSERT INTO SellDetail(OrderID, MerchandiseID, IMEI, Amount, Cost, TotalCost, InCost, "
                                 "ClerkID) VALUES(:o, :g, :i, :a, :c, :t, :n, :k)"),
                  {{QStringLiteral("o"), order},
                   {QStringLiteral("g"), QString::fromLatin1(goods)},
                   {QStringLiteral("i"), imei ? QVariant(QString::fromLatin1(imei)) : QVariant()},
                   {QStringLiteral("a"), amount},
                   {QStringLiteral("c"), price},
                   {QStringLiteral("t"), price * amount},
                   {QStringLiteral("n"), inCost},
                   {QStringLiteral("k"), QString::fromLatin1(clerk)}});
    }
    // One number sold on its own bill in storehouse 1 at 50; only the date, clerk and number vary.
    void sellNumber(const char *when, const char *clerk, const char *number)
    {
        const QString order = QStringLiteral("HM%1").arg(++orders);
        db().exec(QStringLiteral("INSERT INTO NumberSellMaster(OrderID, BuyDate, StorehouseID) VALUES(:o, :d, 1)"),
                  {{QStringLiteral("o"), order},
                   {QStringLiteral("d"), QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate)}});
        db().exec(QStringLiteral("INSERT INTO NumberSellDetail(OrderID, Number, NumberType, ClerkID, Cost, TotalCost) "
                                 "VALUES(:o, :n, '神州行', :k, 50, 50)"),
                  {{QStringLiteral("o"), order},
                   {QStringLiteral("n"), QString::fromLatin1(number)},
                   {QStringLiteral("k"), QString::fromLatin1(clerk)}});
    }
    // The column name is pasted into the SQL text, so callers pass only fixed column names; the
    // clerk ID is bound.
    QVariant figure(const char *clerk, const char *column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM PutCost WHERE PutCostYear = 2026 AND PutCostMonth = 11 "
                                          "AND ClerkID = :c")
                               .arg(QLatin1String(column)),
                           {{QStringLiteral("c"), QString::fromLatin1(clerk)}});
    }
    // Money columns are read through Money, counts through toInt.
    Money money(const char *clerk, const char *column) { return Money::fromVariant(figure(clerk, column)); }
    int count(const char *clerk, const char *column) { return figure(clerk, column).toInt(); }

    // The period is given as two dates; the first test shows that sales at any time on 30 November
    // fall inside it.
    const CommissionPeriod november{2026, 11, QDate(2026, 11, 1), QDate(2026, 11, 30)};
    std::unique_ptr<ScratchDatabase> scratch;
    // Source of the bill numbers; it starts at 0 again in each test's fresh fixture.
    int orders = 0;
};

// Worked result: E1 has MasterSell 2 (1 Nov 00:00 and 30 Nov 18:00), GeneralSell 1 and HandsetSell
// 3. E2 has one number in the month.
TEST_P(CommissionTest, ByQuantityCountsHandsetsByModelAndNumbersOverWholeDays)
{
    sell("2026-11-30T18:00:00", 1, "E1", "MAIN", "860000000000001", 1, 1000, 800); // the last evening counts
    sell("2026-11-01T00:00:00", 1, "E1", "MAIN", "860000000000002", 1, 1000, 800);
    // Midnight that starts December is already outside the period.
    sell("2026-12-01T00:00:00", 1, "E1", "MAIN", "860000000000003", 1, 1000, 800); // next month
    sell("2026-11-10T10:00:00", 1, "E1", "PLAIN", "860000000000004", 1, 500, 400);
    // Three PLAIN units with an empty IMEI add nothing to GeneralSell or HandsetSell.
    sell("2026-11-10T10:00:00", 1, "E1", "PLAIN", "", 3, 500, 1200); // a blank IMEI is no handset
    sell("2026-11-10T10:00:00", 1, "E2", "CABLE", nullptr, 5, 10, 20);
    // The last second of the period counts; the number sold on 31 October does not.
    sellNumber("2026-11-30T23:59:59", "E2", "13800000001");
    sellNumber("2026-10-31T23:59:59", "E2", "13800000002");

    ComputeCommissionByQuantity(db(), november);
    // One row per clerk, so E3 gets a row with no sales at all.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PutCost")).toInt(), 3); // every clerk, sales or not
    EXPECT_EQ(count("E1", "MasterSell"), 2);
    EXPECT_EQ(count("E1", "GeneralSell"), 1);
    EXPECT_EQ(count("E1", "HandsetSell"), 3);
    // In this mode NumberSell holds the count of numbers sold, stored as money: 0 for E1 and 1 for
    // E2.
    EXPECT_EQ(money("E1", "NumberSell"), Money());
    EXPECT_EQ(money("E2", "NumberSell"), Money::fromUnits(1));
    EXPECT_EQ(count("E2", "HandsetSell"), 0);
    // Counting by quantity leaves the wage itself at zero.
    EXPECT_EQ(money("E1", "PutCostWage"), Money());
    // The twenty-character name is copied to PutCost whole.
    EXPECT_EQ(figure("E3", "ClerkName").toString(), QStringLiteral("一二三四五六七八九十一二三四五六七八九十"));
    EXPECT_EQ(figure("E1", "DepartID").toString(), QStringLiteral("001"));
}

TEST_P(CommissionTest, ByRateTakesEachLineOnceAtItsWarehouseRate)
{
    sell("2026-11-05T09:00:00", 1, "E1", "MAIN", "860000000000001", 1, 1000, 800); // 5 %
    // The same model in warehouse 2 takes that warehouse's rate, 8, not 5.
    sell("2026-11-05T09:00:00", 2, "E1", "MAIN", "860000000000002", 1, 1000, 700); // 8 %
    sell("2026-11-06T09:00:00", 1, "E1", "CABLE", nullptr, 2, 10, 12); // 20 %
    // Identical lines are not merged, so the second line adds another 4.
    sell("2026-11-06T09:00:00", 1, "E1", "CABLE", nullptr, 2, 10, 12); // an equal line counts again
    // With no StockMaster rate for CABLE in warehouse 2, the line adds 30 to sales and 24 to
    // profit but nothing to the wage.
    sell("2026-11-06T09:00:00", 2, "E1", "CABLE", nullptr, 1, 30, 6); // no rate in 二仓

    ComputeCommissionByRate(db(), november, CommissionBase::Amount);
    EXPECT_EQ(count("E1", "MasterSell"), 2);
    EXPECT_EQ(money("E1", "SaleMoney"), Money::fromUnits(2000));
    EXPECT_EQ(money("E1", "NumberSell"), Money::fromUnits(70)); // what is no handset
    EXPECT_EQ(money("E1", "profitMoney"), Money::fromUnits(200 + 300 + 8 + 8 + 24));
    EXPECT_EQ(money("E1", "PutCostWage"), Money::fromUnits(50 + 80 + 4 + 4));
    EXPECT_EQ(money("E2", "PutCostWage"), Money());

    // Again by profit: the month is replaced, not added to.
    ComputeCommissionByRate(db(), november, CommissionBase::Profit);
    // Still 3 rows: the second run replaced the month's rows instead of appending.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PutCost")).toInt(), 3);
    // By profit: 200×5% + 300×8% + 2×(8×20%) + 24×0 = 10 + 24 + 3.2 = 37.2.
    EXPECT_EQ(money("E1", "PutCostWage"), Money::fromUnits(10 + 24) + Money::parse(QStringLiteral("3.2")));
    EXPECT_TRUE(MonthHasCommission(db(), 2026, 11));
    EXPECT_FALSE(MonthHasCommission(db(), 2026, 12));
}

// A quantity run first writes 3 rows. Then a trigger refuses E3's row, so the rate run throws
// DbError. The month's earlier rows survive unchanged, so deleting and rewriting them succeed or
// fail together.
TEST_P(CommissionTest, AFailingRowLeavesTheMonthAsItWas)
{
    sell("2026-11-05T09:00:00", 1, "E1", "MAIN", "860000000000001", 1, 1000, 800);
    ComputeCommissionByQuantity(db(), november);
    // The server refuses one clerk's row: the month keeps its earlier rows.
    if (GetParam() == Engine::SQLite) {
        // SQLite accepts a WHEN clause and RAISE(ABORT) inside the trigger itself.
        exec("CREATE TRIGGER refuse_e3 BEFORE INSERT ON PutCost WHEN NEW.ClerkID = 'E3' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        // PostgreSQL needs a separate plpgsql trigger function to raise the error.
        exec("CREATE FUNCTION refuse_e3() RETURNS trigger AS $$ BEGIN IF NEW.ClerkID = 'E3' THEN "
             "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        exec("CREATE TRIGGER refuse_e3 BEFORE INSERT ON PutCost FOR EACH ROW EXECUTE FUNCTION refuse_e3()");
    }
    sell("2026-11-06T09:00:00", 1, "E1", "MAIN", "860000000000002", 1, 1000, 800);
    EXPECT_THROW(ComputeCommissionByRate(db(), november, CommissionBase::Amount), DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PutCost")).toInt(), 3);
    // MasterSell is still 1, not 2, and SaleMoney is still empty: the quantity run's row stayed
    // and the rate run left nothing behind.
    EXPECT_EQ(count("E1", "MasterSell"), 1);
    EXPECT_EQ(money("E1", "SaleMoney"), Money());
}

TEST_P(CommissionTest, AnItemComputesFromTheRowFigures)
{
    // With the figures below: 4×3 + 5×2 = 22, so the first figure stands for the main-model total
    // and the third for the number total.
    exec("UPDATE PutCostItem SET ItemDetail = '主推机型总销量 *3 + 号码总销量 *2' WHERE ItemID = 'A1'");
    // The main-model figure is 0 in the call below, so this division fails.
    exec("UPDATE PutCostItem SET ItemDetail = '普通机型总销量/主推机型总销量' WHERE ItemID = 'A2'");
    const CommissionFigures figures{Money::fromUnits(4), Money::fromUnits(2), Money::fromUnits(5)};
    // Even with the trailing space, this finds item A1.
    CommissionItemResult r = CommissionForItem(db(), QStringLiteral("A1 "), figures);
    ASSERT_TRUE(r.ok);
    // The item name comes from the PutCostItem rows already in the scratch database.
    EXPECT_EQ(r.itemName, QStringLiteral("提成1"));
    EXPECT_EQ(r.wage.value, Money::fromUnits(22));
    // Fails on a row without main-model sales: refused, the caller keeps the old item.
    EXPECT_FALSE(CommissionForItem(db(), QStringLiteral("A2"), {Money(), Money::fromUnits(2), Money()}).ok);
    // An unknown item ID gives ok = false rather than a zero wage.
    EXPECT_FALSE(CommissionForItem(db(), QStringLiteral("NONE"), figures).ok);
    // An item without formula gives 0.
    r = CommissionForItem(db(), QStringLiteral("A3"), figures);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.wage.value, Money());
}

// Instantiates every TEST_P above once for each engine.
VELMORA_ON_BOTH_ENGINES(CommissionTest);
