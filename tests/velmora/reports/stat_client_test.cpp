// 顾客资料查找 on both engines: a row per buyer line, the conditions, the
// bill lines dialog and the buyer edit.
#include "shop_fixture.h"

#include "bill_dialogs.h"
#include "dataset.h"
#include "date_range.h"
#include "dbgrid.h"
#include "report_preview.h"
#include "stat_client.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScreen>
#include <QTextDocument>
#include <QPushButton>

namespace {

class StatClientTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        Database &db = app->db();
        // 王五's ID card holds both 19900101 and 1990, which the idCard searches below rely on;
        // Zhao's card holds neither.
        db.exec(QStringLiteral("INSERT INTO Buyer(BuyerName, IDCard, Address, Phone) VALUES"
                               "('王五','110101199001011234','旧地址','13800000000'),('Zhao','220202','x','1')"));
        Bill sale;
        sale.kind = 3;
        sale.orderId = QStringLiteral("S1");
        sale.when = today;
        sale.lines = {Line{QStringLiteral("M1"), QStringLiteral("111")}, Line{QStringLiteral("M1"), QStringLiteral("112")},
                      Line{QStringLiteral("M2"), QStringLiteral("113")}};
        write(sale);
        Bill ret;
        ret.kind = 4;
        ret.orderId = QStringLiteral("R1");
        ret.when = today.addSecs(60);
        ret.lines = {Line{QStringLiteral("M1"), QStringLiteral("114")}};
        write(ret);
        // The generated IDs are read back by name so the lines can be tied to the buyers.
        const qlonglong wang = id(QStringLiteral("SELECT BuyerID FROM Buyer WHERE BuyerName='王五'"));
        const qlonglong zhao = id(QStringLiteral("SELECT BuyerID FROM Buyer WHERE BuyerName='Zhao'"));
        // The buyer is set on detail lines, so one bill can carry buyers on some lines and none on
        // others, as S1 does with 113.
        db.exec(QStringLiteral("UPDATE SellDetail SET BuyerID=:b WHERE IMEI IN ('111','112')"), {{QStringLiteral("b"), wang}});
        db.exec(QStringLiteral("UPDATE SellReturnDetail SET BuyerID=:b WHERE IMEI='114'"), {{QStringLiteral("b"), zhao}});
    }
    // Rows are read by the column aliases 单据号 and IMEI号, the names the statement gives them.
    QStringList found(const ClientSearch &s)
    {
        const Statement st = buildClientStatement(s, app->db().engine());
        const RowSet rs = app->db().query(st.sql, st.params);
        QStringList out;
        for (int r = 0; r < rs.size(); ++r)
            out << sqlvalue::toString(rs.value(r, QStringLiteral("单据号"))) + QLatin1Char('/') +
                       sqlvalue::toString(rs.value(r, QStringLiteral("IMEI号")));
        return out;
    }
};

TEST_P(StatClientTest, OneRowPerLineWithABuyer)
{
    ClientSearch s;
    // An empty search lists each line that has a buyer, one row per line in this order: S1 twice,
    // then R1, with 113 absent.
    EXPECT_EQ(found(s), (QStringList{QStringLiteral("S1/111"), QStringLiteral("S1/112"), QStringLiteral("R1/114")}));
    s.idCard = QStringLiteral("19900101");
    EXPECT_EQ(found(s), (QStringList{QStringLiteral("S1/111"), QStringLiteral("S1/112")}));
    s = {};
    // Lower-case "zhao" finds Zhao, so the name is matched without regard to case.
    s.name = QStringLiteral("zhao");
    EXPECT_EQ(found(s), QStringList{QStringLiteral("R1/114")});
    s = {};
    // Tomorrow holds no bills, so a range on that day finds nothing.
    s.dates = DateRange{today.date().addDays(1), today.date().addDays(1)};
    EXPECT_TRUE(found(s).isEmpty());
    for (const QString &hostile : {QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("\\"),
                                   QString(10000, QLatin1Char('1'))}) {
        // Resetting s clears every condition before each case.
        s = {};
        // All three text fields get the same hostile text at once, and none may match or fail, the
        // 10000 digits included.
        s.name = s.idCard = s.imei = hostile;
        EXPECT_TRUE(found(s).isEmpty()) << hostile.left(10).toStdString();
    }
}

TEST_P(StatClientTest, LinesDialogAndBuyerEdit)
{
    TFReport w(app->ctx, clientSearchReport());
    w.show();
    // Edit stays off until a search lists a row.
    EXPECT_FALSE(w.button(u"EditButton")->isEnabled());
    w.filter(u"idCard")->check->setChecked(true);
    w.filter(u"idCard")->edit->setText(QStringLiteral("1990"));
    w.run();
    ASSERT_EQ(w.summary->recordCount(), 2);
    // The printout reads the columns by the names the statement gave them;
    // PostgreSQL hands aliases back folded to lower case.
    QStringList names;
    // Field names come from the dataset, so an alias folded to lower case would show here as a
    // missing name.
    for (const Field &f : w.summary->fields())
        names << f.name;
    EXPECT_TRUE(names.contains(QStringLiteral("IMEI号"))) << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("ID")));
    // And so the printout shows each line's IMEI on both engines.
    app->ctx.programFolder = QStringLiteral(VELMORA_REPORT_DIR "/..");
    QString printed;
    app->dialogs.onDialog([&](QDialog *d) {
        printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
        return 0;
    });
    w.print();
    EXPECT_TRUE(printed.contains(QStringLiteral("111")) && printed.contains(QStringLiteral("112")))
        << printed.toStdString();
    // Once rows are listed, both row buttons turn on.
    EXPECT_TRUE(w.button(u"EditButton")->isEnabled());
    EXPECT_TRUE(w.button(u"DetailButton")->isEnabled());

    // The bill's lines with a buyer and a known salesperson: both buyer lines.
    int lines = -1;
    app->dialogs.onDialog([&](QDialog *d) {
        auto *dlg = static_cast<TFStat_client_Detail *>(d);
        lines = dlg->lines->recordCount();
        EXPECT_EQ(dlg->size(), QSize(742, 423));
        // On the desktop's centre, whole rows chosen.
        const QPoint centre = dlg->screen()->availableGeometry().center();
        // (within the window frame's width: the frame is placed before it is known)
        const int frame = dlg->geometry().left() - dlg->frameGeometry().left() + 1;
        // The tolerance is twice the frame width, once for each axis the Manhattan length adds up.
        EXPECT_LE((dlg->geometry().center() - centre).manhattanLength(), 2 * frame);
        EXPECT_EQ(dlg->DBGridEh1->view()->selectionBehavior(), QAbstractItemView::SelectRows);
        return 0;
    });
    w.runRowButton(u"DetailButton");
    // Two lines, not three, because 113 on the same bill has no buyer.
    EXPECT_EQ(lines, 2);

    // The edit dialog changes the address, confirms and returns, and the listed row must then show
    // the new address without a new search.
    app->dialogs.onDialog([](QDialog *d) {
        auto *dlg = static_cast<TFSell_client_data *>(d);
        dlg->Address->setText(QStringLiteral("新地址"));
        dlg->confirm();
        return -1;
    });
    w.runRowButton(u"EditButton");
    EXPECT_EQ(w.summary->text(QStringLiteral("地址")), QStringLiteral("新地址"));

    // A search that finds nothing shows the message and turns Edit back off.
    w.filter(u"idCard")->edit->setText(QStringLiteral("none"));
    w.run();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的记录。"));
    EXPECT_FALSE(w.button(u"EditButton")->isEnabled());
}

TEST_P(StatClientTest, LineViewsRepeatTheMasterOnEveryLine)
{
    // The columns the reports read from each view.
    const QString goods = QStringLiteral("MerchandiseID, MerchandiseColorID, Spec, IMEI, Amount, ");
    // Sell alone carries DClerkID beside ClerkID, and only the sale and sale-return views carry
    // BuyerID.
    const QList<std::pair<QString, QString>> views{
        {QStringLiteral("Buy"), QStringLiteral("OrderID, BuyDate, ClientID, StorehouseID, ClerkID, ") + goods +
                                    QStringLiteral("DCost, DTotalCost, PaymentStates, PaymentDate, Resume")},
        {QStringLiteral("SellReturn"), QStringLiteral("OrderID, ReturnDate, ClientID, StorehouseID, ClerkID, BuyerID, ") +
                                           goods + QStringLiteral("DCost, DTotalCost, PaymentStates, PaymentDate, Resume")},
        {QStringLiteral("Sell"), QStringLiteral("OrderID, SellDate, ClientID, StorehouseID, ClerkID, DClerkID, BuyerID, ") +
                                     goods + QStringLiteral("InCost, DCost, DTotalCost, GatheringStates, GatheringDate, Resume")},
        {QStringLiteral("BuyReturn"), QStringLiteral("OrderID, ReturnDate, ClientID, StorehouseID, ClerkID, ") + goods +
                                          QStringLiteral("DCost, DTotalCost, GatheringStates, GatheringDate, Resume")},
        {QStringLiteral("Spill"), QStringLiteral("OrderID, SpillDate, StorehouseID, ClerkID, ") + goods +
                                      QStringLiteral("Cost, TotalCost, Resume")},
        {QStringLiteral("Lose"), QStringLiteral("OrderID, LoseDate, StorehouseID, ClerkID, ") + goods +
                                     QStringLiteral("Cost, TotalCost, Resume")},
        {QStringLiteral("Gain"), QStringLiteral("OrderID, GainDate, ClientID, StorehouseID, ClerkID, ") + goods +
                                     QStringLiteral("Cost, TotalCost, Resume")},
        {QStringLiteral("Largess"), QStringLiteral("OrderID, LargessDate, ClientID, StorehouseID, ClerkID, ") + goods +
                                        QStringLiteral("Cost, TotalCost, Resume")},
        {QStringLiteral("Exchange"), QStringLiteral("ExchangeDate, InStorehouseID, OutStorehouseID, MerchandiseID, "
                                                    "MerchandiseColorID, Amount, TotalCost")}};
    // Each view must accept its full column list on both engines; Exchange has in and out
    // storehouses and no order number.
    for (const auto &[view, columns] : views)
        EXPECT_NO_THROW(app->db().query(QStringLiteral("SELECT %1 FROM %2").arg(columns, view))) << view.toStdString();

    // S1 has three lines, so its view gives three rows, each repeating the bill number and both
    // clerk IDs.
    const RowSet rs = app->db().query(QStringLiteral("SELECT OrderID, ClerkID, DClerkID, IMEI FROM Sell WHERE SellDate >= :d "
                                                     "ORDER BY RecordID"),
                                      {{QStringLiteral("d"), today.addDays(-1)}});
    ASSERT_EQ(rs.size(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(sqlvalue::toString(rs.value(r, QStringLiteral("OrderID"))), QStringLiteral("S1"));
        EXPECT_EQ(sqlvalue::toString(rs.value(r, QStringLiteral("ClerkID"))), QStringLiteral("E1")); // the handler
        EXPECT_EQ(sqlvalue::toString(rs.value(r, QStringLiteral("DClerkID"))), QStringLiteral("E2")); // the salesperson
    }
}

VELMORA_ON_BOTH_ENGINES(StatClientTest);

} // namespace
