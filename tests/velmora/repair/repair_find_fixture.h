/*
 * Sets up each repair-search test on the engine given as the test parameter by building a fresh
 * TestApp and seeding the reference rows every bill points at: a second storehouse, a department,
 * two clerks, a supplier and a repair-station client, and two goods. The bill helpers write master
 * and detail rows straight into the database with SQL, dated from the instant SetUp took from the
 * test clock. found runs the statement repairFindStatement builds for a set of filters and
 * flattens each row to "kind:number", so a test can compare plain string lists with order. The
 * non-static helpers all go through app, so SetUp must run first.
 */
#pragma once
// A repair shop's bills of each kind the repair search finds: two parts
// consumptions (one of two lines of the same part), a parts return naming a
// ticket on both lines, a sent-for-repair bill of two tickets and a repair
// income bill charging the same two tickets.
#include "repair_find.h"
#include "testapp.h"

#include <QDir>

class RepairFindFixture : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        // Taken once from the test clock, so every bill written later and every date range a test
        // builds from today refer to the same day.
        today = app->clock.current;
        // X1 passes store 2 and the viewer test expects 二仓 in its header, so this row is the store
        // the consumption and return bills call 2.
        exec("INSERT INTO Storehouse(StorehouseName) VALUES('二仓')");
        exec("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')");
        // Two clerks let the handler filter split the bills: E2 (李四) handles only X1 and R1, and
        // every other bill is E1's.
        exec("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001'),('E2','李四','2','001')");
        // S1 is the supplier the parts return names; R1 is the client of the sent-for-repair bill,
        // which the partner filter finds as 维修站.
        exec("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES"
             "('S1','01','供应商甲',0,0,0),('R1','03','维修站',0,0,0)");
        exec("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','配件')");
        exec("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName, Unit, Spec) VALUES"
             "('CABLE','001','数据线','根','USB'),('SCREEN','001','屏幕','块','2.4寸')");
        app->ctx.programFolder = QStringLiteral(VELMORA_REPORT_DIR "/..");
    }

    // Parameters default to none; runs on the app's own connection, so it is only usable after
    // SetUp.
    void exec(const char *sql, const Params &params = {}) { app->db().exec(QString::fromUtf8(sql), params); }

    // Consumption X2 today in 门市 (two lines of 数据线) is written before X1
    // yesterday in 二仓, so the list's order is not the order of writing.
    void partsBills()
    {
        // X2's two CABLE lines cost 30 and 70; the search must still list X2 once, and its
        // viewer's print must hold 70.00 from the second line.
        consumption("X2", today, 1, "E1", {{"CABLE", 1, 30}, {"CABLE", 2, 70}});
        consumption("X1", today.addDays(-1), 2, "E2", {{"SCREEN", 1, 120}});
        // Both return lines carry ticket T1 but different goods, so goods filters on either CABLE
        // or SCREEN keep R1.
        exec("INSERT INTO PartReturnMaster(OrderID, ReturnDate, StorehouseID, ClientID, ClerkID, AccountID, Number, Resume) "
             "VALUES('R1', :d, 1, 'S1', 'E2', 1, 'Z01', '坏件')",
             {{QStringLiteral("d"), today}});
        exec("INSERT INTO PartReturnDetail(OrderID, MerchandiseID, MerchandiseName, Unit, Spec, Amount, Cost, TotalCost, "
             "MaintainID, Remark) VALUES('R1','CABLE','数据线','根','USB',1,30,30,'T1',''),"
             "('R1','SCREEN','屏幕','块','2.4寸',1,120,120,'T1','裂')");
    }
    void sendBill()
    {
        exec("INSERT INTO SendMaintainMaster(Orderid, gaindate, clientid, clerkid) VALUES('S1', :d, 'R1', 'E1')",
             {{QStringLiteral("d"), today}});
        // Both lines store a ReturnDate, yet only T1 is 已返回; the viewer test expects T2's date to
        // show empty, so that blanking comes from the viewer, not the data.
        exec("INSERT INTO SendMaintainDetail(OrderID, MaintainID, BuyerID, telkh, MerchandiseID, SN, IMEI, BXZK, "
             "MaintainAmount, GZQK, ReturnStates, ReturnDate, Remark) VALUES"
             "('S1','T1','王五','139','N95','B1','351','是',1,'不开机','已返回',:d,''),"
             "('S1','T2','赵六','137','E71','B2','352','否',0,'进水','未返回',:d,'')",
             {{QStringLiteral("d"), today}});
    }
    // Two tickets charged; the second line's amounts left empty.
    void incomeBill()
    {
        exec("INSERT INTO MaintainEarningMaster(OrderID, GatheringDate, ClerkID, Resume, fwwd) "
             "VALUES('I1', :d, 'E1', '', '网点一')",
             {{QStringLiteral("d"), today}});
        // T1 costs 50, earns 80 and gains 30; T2's NULL amounts check that the search and the
        // viewer accept a line with nothing charged.
        exec("INSERT INTO MaintainEarningDetail(OrderID, MaintainID, MerchandiseID, Cost, EarningCost, Gain, AccountName, "
             "AccountID, Remark) VALUES('I1','T1','N95',50,80,30,'现金',1,''),"
             "('I1','T2','E71',NULL,NULL,NULL,'现金',1,'')");
    }
    void allBills()
    {
        partsBills();
        sendBill();
        incomeBill();
    }

    // One consumption line: goods id, amount and cost; the cost goes into both Cost and TotalCost,
    // so {"CABLE", 2, 70} stores TotalCost 70, not 140.
    struct PartLine {
        const char *goods;
        int amount, cost;
    };
    void consumption(const char *number, const QDateTime &when, int store, const char *clerk, const QList<PartLine> &lines)
    {
        const Params head{{QStringLiteral("o"), QString::fromLatin1(number)},
                          {QStringLiteral("d"), when},
                          {QStringLiteral("s"), store},
                          {QStringLiteral("c"), QString::fromLatin1(clerk)}};
        exec("INSERT INTO PartExpendMaster(OrderID, ExpendDate, StorehouseID, ClerkID, Resume) VALUES(:o, :d, :s, :c, '')",
             head);
        // Name, unit and spec are copied from Merchandise by INSERT ... SELECT, so a goods id
        // missing from Merchandise inserts no line and raises no error.
        for (const PartLine &l : lines)
            exec("INSERT INTO PartExpendDetail(OrderID, MerchandiseID, MerchandiseName, Unit, Spec, Amount, Cost, TotalCost, "
                 "Remark) SELECT :o, MerchandiseID, MerchandiseName, Unit, Spec, :a, :c, :c, '' FROM Merchandise "
                 "WHERE MerchandiseID = :g",
                 {{QStringLiteral("o"), QString::fromLatin1(number)},
                  {QStringLiteral("a"), l.amount},
                  {QStringLiteral("c"), l.cost},
                  {QStringLiteral("g"), QString::fromLatin1(l.goods)}});
    }

    // The bills the search lists, as "kind:number".
    QStringList found(const ReportFilters &f, Database *db = nullptr)
    {
        // A null db searches on the app's connection; passing another lets a test search over a
        // second connection to the same data.
        Database &on = db ? *db : app->db();
        // The statement is built per engine, so the same filters yield SQL suited to whichever
        // engine the parameter chose.
        const Statement st = repairFindStatement(on.engine(), f);
        const RowSet rs = on.query(st.sql, st.params);
        QStringList out;
        // 单据类型 and 单据号 are the result's kind and bill-number columns, joined with a colon to match
        // the k* constants the tests compare against.
        for (int r = 0; r < rs.size(); ++r)
            out << sqlvalue::toString(rs.value(r, QStringLiteral("单据类型"))) + QLatin1Char(':') +
                       sqlvalue::toString(rs.value(r, QStringLiteral("单据号")));
        return out;
    }
    // Only the kind filter is ticked; button is the radio index, where the tests use 0
    // consumption, 1 return, 2 sent for repair and 3 income.
    static ReportFilters kindChosen(int button)
    {
        ReportFilters f;
        ReportFilterValue v;
        v.ticked = true;
        v.choice = button;
        f.insert(QStringLiteral("kind"), v);
        return f;
    }

    std::unique_ptr<TestApp> app;
    QDateTime today;
};
