/*
 * Tests the read-only bill viewer TFBillViewer over the nine goods bill kinds on both engines.
 * saveBills writes one bill B1 of every kind with the same two lines: a phone with an IMEI and a
 * colour, and a cable with neither. listRow supplies the header values a bill list hands over.
 * Each test builds a viewer from billViewerKind and the TestApp context. It then checks header
 * fields, grid columns and footers, the lines dataset, report data and templates, how a failed
 * line read is shown, and showBillViewer.
 */
#include "bill_viewer.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "helpers.h"
#include "report_preview.h"
#include "testapp.h"

#include <QDateEdit>
#include <QStyle>
#include <QTableView>
#include <QLineEdit>

namespace {

// One saved bill of each kind, written as the bill windows write them.
void saveBills(Database &db)
{
    // The second storehouse lets the Exchange bill below move goods from storehouse 1 to
    // storehouse 2.
    db.exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('二仓')"));
    db.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
    db.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001'),('E2','李四','2','001')"));
    db.exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES"
                           "('S1','01','供应商甲',0,0,0)"));
    db.exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseName, Unit) VALUES('PHONE','甲机','台'),('CABLE','数据线','根')"));
    db.exec(QStringLiteral("INSERT INTO Color(ColorName) VALUES('黑')"));
    // QString::arg with three arguments fills the lowest placeholders present, here %2, %3 and %4
    // in order: the kind's extra column names, then the phone's and the cable's values for them.
    // Phone 1 × 1000 plus cable 3 × 10 gives the totals the footers check, 4 and 1,030.
    const QString lines = QStringLiteral("(OrderID, MerchandiseID, MerchandiseName, Unit, MerchandiseColorID, IMEI, Amount, Cost, TotalCost%2) "
                                         "VALUES('B1','PHONE','甲机','台',1,'860001',1,1000,1000%3),"
                                         "('B1','CABLE','数据线','根',NULL,'',3,10,30%4)");
    struct Bill {
        const char *prefix, *master;
        const char *extraColumns, *first, *second;
    };
    // Each entry gives the detail-table prefix, the complete master INSERT, and the extra detail
    // columns with the phone's and cable's values. Kinds with no extra columns pass empty strings,
    // so their placeholders disappear. The Sell entry gives the phone salesperson E2 and Largess
    // 1, and the cable NULL and 0.
    const Bill bills[] = {
        {"Buy", "BuyMaster(OrderID,BuyDate,StorehouseID,ClientID,ClerkID,AccountID,Cost,TotalCost,Resume) VALUES('B1','2026-12-01',1,'S1','E1',1,1000,30,'进')",
         ",PaymentStates", ",1", ",0"},
        {"BuyReturn", "BuyReturnMaster(OrderID,ReturnDate,StorehouseID,ClientID,ClerkID,AccountID,Cost,TotalCost,Resume) VALUES('B1','2026-12-01',1,'S1','E1',1,1030,0,'')",
         ",GatheringStates", ",1", ",1"},
        {"Sell", "SellMaster(OrderID,SellDate,StorehouseID,ClientID,ClerkID,AccountID,Cost,TotalCost,Resume) VALUES('B1','2026-12-01',1,'S1','E1',1,1030,0,'')",
         ",ClerkID,Largess", ",'E2',1", ",NULL,0"},
        {"SellReturn", "SellReturnMaster(OrderID,ReturnDate,StorehouseID,ClientID,ClerkID,AccountID,Cost,TotalCost,Resume) VALUES('B1','2026-12-01',1,'S1','E1',1,1030,0,'')",
         ",ClerkID", ",'E2'", ",NULL"},
        {"Exchange", "ExchangeMaster(OrderID,ExchangeDate,OutStorehouseID,InStorehouseID,OutClerkID,InClerkID,Resume) VALUES('B1','2026-12-01',1,2,'E1','E2','')",
         "", "", ""},
        {"Spill", "SpillMaster(OrderID,SpillDate,StorehouseID,ClerkID,Resume) VALUES('B1','2026-12-01',1,'E1','')", "", "", ""},
        {"Lose", "LoseMaster(OrderID,LoseDate,StorehouseID,ClerkID,Resume) VALUES('B1','2026-12-01',1,'E1','')", "", "", ""},
        {"Gain", "GainMaster(OrderID,GainDate,StorehouseID,ClientID,ClerkID,Resume) VALUES('B1','2026-12-01',1,'S1','E1','')", "", "", ""},
        {"Largess", "LargessMaster(OrderID,LargessDate,StorehouseID,ClientID,ClerkID,Resume) VALUES('B1','2026-12-01',1,'S1','E1','')", "", "", ""},
    };
    for (const Bill &b : bills) {
        db.exec(QStringLiteral("INSERT INTO ") + QString::fromUtf8(b.master));
        db.exec(QStringLiteral("INSERT INTO %1Detail").arg(QString::fromLatin1(b.prefix)) +
                lines.arg(QString::fromLatin1(b.extraColumns), QString::fromLatin1(b.first), QString::fromLatin1(b.second)));
    }
}

// The header values the viewer takes from the bill list, keyed by the list's captions. Cost 1000
// and TotalCost 30 are the amounts the money kinds show and print.
BillListRow listRow()
{
    return {{QStringLiteral("单据号"), QStringLiteral("B1")},
            {QStringLiteral("日期"), QDateTime(QDate(2026, 12, 1), QTime())},
            {QStringLiteral("往来单位"), QStringLiteral("供应商甲")},
            {QStringLiteral("收货仓库"), QStringLiteral("二仓")},
            {QStringLiteral("发货仓库"), QStringLiteral("门市")},
            {QStringLiteral("经手人"), QStringLiteral("张三")},
            {QStringLiteral("AccountName"), QStringLiteral("现金")},
            {QStringLiteral("Cost"), QStringLiteral("1000")},
            {QStringLiteral("TotalCost"), QStringLiteral("30")},
            {QStringLiteral("Resume"), QStringLiteral("进")}};
}

// Maps each visible grid column to its field through the model, so hidden fields are left out and
// the captions come in the grid's order.
QStringList visibleCaptions(const TFBillViewer &v)
{
    QStringList out;
    const DataSetModel *m = v.grid()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        out << v.lines()->fields()[m->fieldOfColumn(c)].label();
    return out;
}

} // namespace

class BillViewerTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        saveBills(app->db());
    }
    std::unique_ptr<TestApp> app;
};

struct ViewerCase {
    int kind;
    const char *caption;
    const char *storehouseLabel; // and the box's text
    const char *storehouse;
    const char *columns;
    const char *totalSum; // "" when the grid has no 总金额
};

TEST_P(BillViewerTest, EachKindShowsItsCaptionHeaderColumnsAndSums)
{
    // For each kind number: window caption, the storehouse label in the header and the list-row
    // value that fills it, the visible column captions in order, and the TotalCost footer.
    // Receiving kinds show the receiving-storehouse value and sending kinds the sending one.
    const ViewerCase cases[] = {
        {1, "单据资料-进货单", "收货仓库：", "二仓", "行号,商品编号,商品名称,单位,规格,颜色,IMEI,配置,数量,单价,总金额,备注", "1,030.00"},
        {2, "单据资料-进货退货单", "发货仓库：", "门市", "行号,商品编号,商品名称,单位,规格,颜色,配置,IMEI,数量,备注", ""},
        {3, "单据资料-销售单", "发货仓库：", "门市",
         "行号,商品编号,商品名称,单位,规格,配置,IMEI,颜色,数量,单价,总金额,赠品,业务员,顾客资料,备注", "1,030.00"},
        {4, "单据资料-销售退货单", "收货仓库：", "二仓",
         "行号,商品编号,商品名称,单位,规格,颜色,配置,IMEI,数量,单价,总金额,赠品,业务员,顾客资料,备注", "1,030.00"},
        {5, "单据资料-调拨单", "发货仓库：", "门市", "行号,商品编号,商品名称,单位,规格,配置,IMEI,颜色,数量,备注", ""},
        {6, "单据资料-报溢单", "收货仓库：", "二仓", "行号,商品编号,商品名称,单位,规格,颜色,配置,IMEI,数量,单价,总金额,备注", "1,030.00"},
        {7, "单据资料-报损单", "发货仓库：", "门市", "行号,商品编号,商品名称,单位,规格,配置,IMEI,颜色,数量,备注", ""},
        {8, "单据资料-获赠单", "收货仓库：", "二仓", "行号,商品编号,商品名称,单位,规格,颜色,配置,IMEI,数量,单价,总金额,备注", "1,030.00"},
        {9, "单据资料-赠送单", "发货仓库：", "门市", "行号,商品编号,商品名称,单位,规格,配置,IMEI,颜色,数量,备注", ""},
    };
    for (const ViewerCase &c : cases) {
        SCOPED_TRACE(c.kind);
        const BillViewerKind *kind = billViewerKind(c.kind);
        ASSERT_NE(kind, nullptr);
        // The viewer reads its lines when it is constructed, so the checks below need no show().
        TFBillViewer v(app->ctx, *kind, listRow());
        EXPECT_EQ(v.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(v.Enumber->text(), QStringLiteral("B1"));
        EXPECT_EQ(v.DateTimePicker1->date(), QDate(2026, 12, 1));
        EXPECT_FALSE(v.DateTimePicker1->isEnabled());
        EXPECT_EQ(v.headerText(QString::fromUtf8(c.storehouseLabel)), QString::fromUtf8(c.storehouse));
        EXPECT_EQ(visibleCaptions(v).join(u','), QString::fromUtf8(c.columns));
        ASSERT_EQ(v.lines()->recordCount(), 2); // the cable has no colour and is listed all the same
        // Amount footer: 1 phone plus 3 cables gives 4. TotalCost: 1000 + 30 is shown as 1,030.00,
        // and only by kinds whose grid has that column.
        EXPECT_EQ(v.grid()->footerText(QStringLiteral("Amount")), QStringLiteral("4"));
        EXPECT_EQ(v.grid()->footerText(QStringLiteral("TotalCost")), QString::fromUtf8(c.totalSum));
        // Money kinds show the list row's amounts; the others have none.
        EXPECT_EQ(v.headerText(QStringLiteral("资金帐户：")), c.kind <= 4 ? QStringLiteral("现金") : QString());
    }
}

TEST_P(BillViewerTest, AFifteenDigitImeiShowsWhole)
{
    // A full 15-digit IMEI replaces the short sample so the width check has a realistic longest
    // value.
    const QString imei = QStringLiteral("359876543210987");
    app->db().exec(QStringLiteral("UPDATE BuyDetail SET IMEI=:i WHERE IMEI='860001'"), {{QStringLiteral("i"), imei}});
    TFBillViewer v(app->ctx, *billViewerKind(1), listRow());
    // show() lays the window out, so the column widths read below are the ones actually used.
    v.show();
    const int c = v.grid()->model()->columnOfField(QStringLiteral("IMEI"));
    ASSERT_GE(c, 0);
    QTableView *view = v.grid()->view();
    // The column must hold the text plus the focus-frame margin and one pixel on each side, so no
    // digit is cut off.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    EXPECT_GE(view->columnWidth(c), view->fontMetrics().horizontalAdvance(imei) + 2 * margin);
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_P(BillViewerTest, ASaleLineWithoutSalespersonOrBuyerIsListed)
{
    TFBillViewer v(app->ctx, *billViewerKind(3), listRow());
    ASSERT_EQ(v.lines()->recordCount(), 2);
    // The first line is the phone, with salesperson E2 and Largess 1 shown as text. The cable's
    // NULL ClerkID and colour come out empty instead of dropping the line.
    EXPECT_EQ(v.lines()->text(QStringLiteral("SalesmanName")), QStringLiteral("李四"));
    EXPECT_EQ(v.lines()->text(QStringLiteral("Gift")), QStringLiteral("有"));
    v.lines()->next();
    EXPECT_EQ(v.lines()->text(QStringLiteral("SalesmanName")), QString());
    EXPECT_EQ(v.lines()->text(QStringLiteral("ColorName")), QString());
    EXPECT_EQ(v.lines()->text(QStringLiteral("Gift")), QStringLiteral("无"));
}

TEST_P(BillViewerTest, PrintingCarriesTheBillsHeaderAndTheSettledAmountInWords)
{
    TFBillViewer purchase(app->ctx, *billViewerKind(1), listRow());
    ReportData d = purchase.reportData();
    // The amount in words comes from the list row's Cost of 1000, not from the sum of the lines.
    EXPECT_EQ(d.variables.value(QStringLiteral("BigMoney")), MoneyToChinese(Money::fromUnits(1000))); // 付款金额, not 1,030
    EXPECT_EQ(d.variables.value(QStringLiteral("StoreName")), QStringLiteral("二仓"));
    EXPECT_EQ(d.variables.value(QStringLiteral("Client")), QStringLiteral("供应商甲"));
    EXPECT_EQ(d.bands.value(QStringLiteral("lines")).size(), 2);

    TFBillViewer transfer(app->ctx, *billViewerKind(5), listRow());
    // For a transfer the receiver and sender come from the master row's InClerkID E2 and
    // OutClerkID E1, not from the list row's single clerk.
    EXPECT_EQ(transfer.headerText(QStringLiteral("收货人：")), QStringLiteral("李四")); // from the bill's master row
    EXPECT_EQ(transfer.headerText(QStringLiteral("发货人：")), QStringLiteral("张三"));
    d = transfer.reportData();
    EXPECT_FALSE(d.variables.contains(QStringLiteral("BigMoney")));
    EXPECT_EQ(d.variables.value(QStringLiteral("StoreName")), QStringLiteral("二仓"));
    // A transfer's report puts the sending storehouse in Client, the receiver in Clerk and the
    // sender in Account.
    EXPECT_EQ(d.variables.value(QStringLiteral("Client")), QStringLiteral("门市"));
    EXPECT_EQ(d.variables.value(QStringLiteral("Clerk")), QStringLiteral("李四"));
    EXPECT_EQ(d.variables.value(QStringLiteral("Account")), QStringLiteral("张三"));
}

TEST_P(BillViewerTest, EveryTemplateRendersTheViewersData)
{
    for (int kind = 1; kind <= 9; ++kind) {
        SCOPED_TRACE(kind);
        TFBillViewer v(app->ctx, *billViewerKind(kind), listRow());
        // Each kind names its own HTML template under VELMORA_REPORT_DIR; rendering must report no
        // error and must include the phone's name from the lines.
        QFile f(QStringLiteral(VELMORA_REPORT_DIR "/") + v.kind().templateName + QStringLiteral(".html"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString error;
        const QString html = renderReport(QString::fromUtf8(f.readAll()), v.reportData(), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("甲机")));
    }
}

TEST_P(BillViewerTest, ALineReadErrorIsShownAndTheHeaderStillComesFromTheListRow)
{
    // A copy of kind 6 pointed at a detail table that does not exist makes the line query fail;
    // the Ok answer set beforehand dismisses the single error dialog this raises.
    BillViewerKind broken = *billViewerKind(6);
    broken.detailTable = QStringLiteral("NoSuchDetail");
    app->dialogs.answer(Answer::Ok);
    TFBillViewer v(app->ctx, broken, listRow());
    ASSERT_EQ(app->dialogs.asked.size(), 1);
    EXPECT_EQ(app->dialogs.asked.first().icon, MsgIcon::Error);
    // Even after the failure, the header is still filled from the list row.
    EXPECT_EQ(v.Enumber->text(), QStringLiteral("B1"));
    EXPECT_EQ(v.headerText(QStringLiteral("收货仓库：")), QStringLiteral("二仓"));
}

TEST_P(BillViewerTest, TheEntryPointKnowsTheNineGoodsKindsOnly)
{
    // Kind 7 must open a dialog named TFNew_Goods_loss, which the handler rejects; showBillViewer
    // returns true for kind 7 and false for kind numbers 0 and 15.
    app->dialogs.onDialog([](QDialog *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("TFNew_Goods_loss"));
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(showBillViewer(app->ctx, nullptr, 7, listRow()));
    EXPECT_FALSE(showBillViewer(app->ctx, nullptr, 0, listRow()));
    EXPECT_FALSE(showBillViewer(app->ctx, nullptr, 15, listRow()));
}

VELMORA_ON_BOTH_ENGINES(BillViewerTest);
