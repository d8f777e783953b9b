// The money bill viewers: header from the search list row, lines read afresh,
// the stored account names against the transfer's current ones, and reprints.
#include "bill_viewer.h"
#include "dataset.h"
#include "dbgrid.h"
#include "helpers.h"
#include "money_bill_window.h"
#include "report_preview.h"
#include "testapp.h"

#include <QFile>
#include <QLineEdit>

// Runs once per engine. SetUp seeds one bill numbered M1 of each of the five money kinds, then
// renames account 1. After that, the names stored on the lines differ from the account's current
// name.
class MoneyViewerTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // Registers the viewer kinds that billViewerKind looks up by id in the tests below.
        registerMoneyViewers();
        app = std::make_unique<TestApp>(GetParam());
        Database &db = app->db();
        db.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
        db.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001')"));
        db.exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES('K1','02','客户乙',1,0,0)"));
        db.exec(QStringLiteral("INSERT INTO CostAccount(AccountName, Cost, FactCost) VALUES('银行',0,0)"));
        db.exec(QStringLiteral("INSERT INTO CostItem(ItemTypeID, ItemName, Remark) VALUES(0,'返利',''),(1,'房租','')"));
        // %1 is the master table and %2 its date column. %3 adds extra column names and %4 their
        // matching values. Gathering and Payment get a storehouse and the client, Other and Charge
        // only the client, and ChangeMoney neither.
        const QString master = QStringLiteral("INSERT INTO %1(OrderID,%2%3,ClerkID,Resume) VALUES('M1','2026-12-01'%4,'E1','摘')");
        db.exec(master.arg(QStringLiteral("GatheringMaster"), QStringLiteral("GatheringDate"), QStringLiteral(",StorehouseID,ClientID"), QStringLiteral(",1,'K1'")));
        db.exec(master.arg(QStringLiteral("PaymentMaster"), QStringLiteral("PaymentDate"), QStringLiteral(",StorehouseID,ClientID"), QStringLiteral(",1,'K1'")));
        db.exec(master.arg(QStringLiteral("OtherMaster"), QStringLiteral("GatheringDate"), QStringLiteral(",ClientID"), QStringLiteral(",'K1'")));
        db.exec(master.arg(QStringLiteral("ChargeMaster"), QStringLiteral("PaymentDate"), QStringLiteral(",ClientID"), QStringLiteral(",'K1'")));
        db.exec(master.arg(QStringLiteral("ChangeMoneyMaster"), QStringLiteral("ChangeMoneyDate"), QString(), QString()));
        // Gathering and Payment each get the same two lines, 300 and 200.5. Their expected total
        // is therefore 500.50.
        for (const char *t : {"GatheringDetail", "PaymentDetail"})
            db.exec(QStringLiteral("INSERT INTO %1(OrderID,AccountID,AccountName,Cost,Remark) VALUES('M1',1,'现金',300,'甲'),('M1',2,'银行',200.5,'')")
                        .arg(QString::fromLatin1(t)));
        db.exec(QStringLiteral("INSERT INTO OtherDetail(OrderID,ItemID,ItemName,AccountID,AccountName,Cost) VALUES('M1',1,'返利',1,'现金',80)"));
        db.exec(QStringLiteral("INSERT INTO ChargeDetail(OrderID,ItemID,ItemName,AccountID,AccountName,Cost) VALUES('M1',2,'房租',2,'银行',1500)"));
        // The transfer line is stored under the account names as they were before the rename
        // below.
        db.exec(QStringLiteral("INSERT INTO ChangeMoneyDetail(OrderID,OutAccountID,OutAccountName,Cost,InAccountID,InAccountName) VALUES('M1',1,'现金',1000,2,'银行')"));
        // Renamed after the bills were saved.
        db.exec(QStringLiteral("UPDATE CostAccount SET AccountName='库存现金' WHERE AccountID=1"));
    }
    // Mimics a search list row keyed by its column captions. Both a receiving and a sending
    // warehouse are given. The cases then show which one each kind picks: gathering takes the
    // receiving one, payment the sending one.
    BillListRow row(const char *number = "M1")
    {
        return {{QStringLiteral("单据号"), QString::fromLatin1(number)},
                {QStringLiteral("日期"), QDateTime(QDate(2026, 12, 1), QTime())},
                {QStringLiteral("往来单位"), QStringLiteral("客户乙")},
                {QStringLiteral("收货仓库"), QStringLiteral("收仓")},
                {QStringLiteral("发货仓库"), QStringLiteral("发仓")},
                {QStringLiteral("经手人"), QStringLiteral("张三")},
                {QStringLiteral("Resume"), QStringLiteral("摘")}};
    }
    // Reads one field from every row of the viewer's lines set, as strings and in row order.
    QStringList column(TFBillViewer &v, const char *field)
    {
        QStringList out;
        DataSet *l = v.lines();
        for (int r = 0; r < l->recordCount(); ++r)
            out << sqlvalue::toString(l->valueAt(r, l->fieldIndex(QString::fromLatin1(field))));
        return out;
    }
    std::unique_ptr<TestApp> app;
};

TEST_P(MoneyViewerTest, EachKindShowsItsHeaderLinesAndTotal)
{
    struct Case {
        int id;
        const char *caption, *nameField, *storehouse;
        QStringList names;
        const char *total;
    };
    // Each case gives the kind id, the window caption, the field holding the line names, and the
    // warehouse header (nullptr where the kind shows none). It also gives the expected names and
    // the Cost footer, formatted with a thousands separator.
    const Case cases[] = {
        {10, "单据资料-收款单", "AccountName", "收仓", {QStringLiteral("现金"), QStringLiteral("银行")}, "500.50"},
        {11, "单据资料-付款单", "AccountName", "发仓", {QStringLiteral("现金"), QStringLiteral("银行")}, "500.50"},
        {12, "单据资料-其它收入单", "ItemName", nullptr, {QStringLiteral("返利")}, "80.00"},
        {13, "单据资料-费用单", "ItemName", nullptr, {QStringLiteral("房租")}, "1,500.00"},
        // the transfer names its accounts as they are called now
        {14, "单据资料-提现、存款、转帐单", "OutAccountName", nullptr, {QStringLiteral("库存现金")}, "1,000.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const BillViewerKind *kind = billViewerKind(c.id);
        ASSERT_NE(kind, nullptr);
        // The header comes from the list row, while the lines are read from the database by the
        // number in that row.
        TFBillViewer v(app->ctx, *kind, row());
        EXPECT_EQ(v.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(v.headerText(QStringLiteral("单据号：")), QStringLiteral("M1"));
        EXPECT_EQ(v.headerText(QStringLiteral("经手人：")), QStringLiteral("张三"));
        EXPECT_EQ(v.headerText(QStringLiteral("摘要：")), QStringLiteral("摘"));
        // A kind without a warehouse must show an empty header text.
        EXPECT_EQ(v.headerText(QStringLiteral("仓库：")), c.storehouse ? QString::fromUtf8(c.storehouse) : QString());
        // For kinds 10 to 13 the stored name comes back, not the renamed one. For kind 14 the
        // current name shows, as the case comment says.
        EXPECT_EQ(column(v, c.nameField), c.names);
        if (c.id == 14) {
            EXPECT_EQ(column(v, "InAccountName"), QStringList{QStringLiteral("银行")});
        }
        // The gathering and payment kinds keep their IMEI column hidden.
        if (c.id <= 11) {
            EXPECT_FALSE(v.lines()->field(QStringLiteral("IMEI")).visible);
        }
        EXPECT_EQ(v.grid()->footerText(QStringLiteral("Cost")), QString::fromLatin1(c.total));

        // A reprint shows its header and the total in words.
        const ReportData d = v.reportData();
        EXPECT_EQ(d.variables.value(QStringLiteral("TableID")), QStringLiteral("M1"));
        EXPECT_EQ(d.variables.value(QStringLiteral("Clerk")), QStringLiteral("张三"));
        EXPECT_EQ(d.variables.value(QStringLiteral("BigMoney")),
                  MoneyToChinese(Money::parse(QString::fromLatin1(c.total).remove(u','))));
        // The transfer kind is not checked for a Client variable.
        if (c.id != 14) {
            EXPECT_EQ(d.variables.value(QStringLiteral("Client")), QStringLiteral("客户乙"));
        }
        // The template is found by the kind's templateName under the report directory. It must
        // render without error and must contain the first line name.
        QFile f(QStringLiteral(VELMORA_REPORT_DIR "/") + kind->templateName + QStringLiteral(".html"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << kind->templateName.toStdString();
        QString error;
        const QString html = renderReport(QString::fromUtf8(f.readAll()), d, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(html.contains(c.names.first()));
    }
}

// Number NONE has no stored lines. Every kind must still open with no rows, a BigMoney of zero
// Money, and no dialog asked.
TEST_P(MoneyViewerTest, ABillWithoutLinesOpensWithTotalZero)
{
    for (int id = 10; id <= 14; ++id) {
        SCOPED_TRACE(id);
        TFBillViewer v(app->ctx, *billViewerKind(id), row("NONE"));
        EXPECT_EQ(v.lines()->recordCount(), 0);
        EXPECT_EQ(v.reportData().variables.value(QStringLiteral("BigMoney")), MoneyToChinese(Money()));
        EXPECT_TRUE(app->dialogs.asked.isEmpty());
    }
}

VELMORA_ON_BOTH_ENGINES(MoneyViewerTest);
