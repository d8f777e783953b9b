// 顾客资料查找 on both engines: a row per buyer line, the conditions, the
// bill lines dialog and the buyer edit.
#include "shop_fixture.h"

#include "bill_dialogs.h"
#include "dataset.h"
#include "date_range.h"
#include "stat_client.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class StatClientTest : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        Database &db = app->db();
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
        const qlonglong wang = id(QStringLiteral("SELECT BuyerID FROM Buyer WHERE BuyerName='王五'"));
        const qlonglong zhao = id(QStringLiteral("SELECT BuyerID FROM Buyer WHERE BuyerName='Zhao'"));
        db.exec(QStringLiteral("UPDATE SellDetail SET BuyerID=:b WHERE IMEI IN ('111','112')"), {{QStringLiteral("b"), wang}});
        db.exec(QStringLiteral("UPDATE SellReturnDetail SET BuyerID=:b WHERE IMEI='114'"), {{QStringLiteral("b"), zhao}});
    }
    QStringList found(const ClientSearch &s)
    {
        const Statement st = buildClientStatement(s);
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
    EXPECT_EQ(found(s), (QStringList{QStringLiteral("S1/111"), QStringLiteral("S1/112"), QStringLiteral("R1/114")}));
    s.idCard = QStringLiteral("19900101");
    EXPECT_EQ(found(s), (QStringList{QStringLiteral("S1/111"), QStringLiteral("S1/112")}));
    s = {};
    s.name = QStringLiteral("zhao");
    EXPECT_EQ(found(s), QStringList{QStringLiteral("R1/114")});
    s = {};
    s.dates = DateRange{today.date().addDays(1), today.date().addDays(1)};
    EXPECT_TRUE(found(s).isEmpty());
    for (const QString &hostile : {QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("\\"),
                                   QString(10000, QLatin1Char('1'))}) {
        s = {};
        s.name = s.idCard = s.imei = hostile;
        EXPECT_TRUE(found(s).isEmpty()) << hostile.left(10).toStdString();
    }
}

TEST_P(StatClientTest, LinesDialogAndBuyerEdit)
{
    TFStat_client w(app->ctx);
    w.show();
    EXPECT_FALSE(w.EditButton->isEnabled());
    w.IdCardCheck->setChecked(true);
    w.IdCardEdit->setText(QStringLiteral("1990"));
    w.find();
    ASSERT_EQ(w.query->recordCount(), 2);
    EXPECT_TRUE(w.EditButton->isEnabled());
    EXPECT_TRUE(w.DetailButton->isEnabled());

    // The bill's lines with a buyer and a known salesperson: both buyer lines.
    int lines = -1;
    app->dialogs.onDialog([&](QDialog *d) {
        auto *dlg = static_cast<TFStat_client_Detail *>(d);
        lines = dlg->lines->recordCount();
        EXPECT_EQ(dlg->size(), QSize(742, 423));
        return 0;
    });
    w.showLines();
    EXPECT_EQ(lines, 2);

    app->dialogs.onDialog([](QDialog *d) {
        auto *dlg = static_cast<TFSell_client_data *>(d);
        dlg->Address->setText(QStringLiteral("新地址"));
        dlg->confirm();
        return -1;
    });
    w.editBuyer();
    EXPECT_EQ(w.query->text(QStringLiteral("地址")), QStringLiteral("新地址"));

    w.IdCardEdit->setText(QStringLiteral("none"));
    w.find();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的记录。"));
    EXPECT_FALSE(w.EditButton->isEnabled());
}

VELMORA_ON_BOTH_ENGINES(StatClientTest);

} // namespace
