// 手机补差表 on both engines: an IMEI filled in from its purchase or sale by
// the chosen side, a refused row kept with its values, 全补 over every
// matching row, the search's conditions and hostile text, and 删除.
#include "shop_fixture.h"

#include "compensate.h"
#include "dataset.h"
#include "dbgrid.h"
#include "report_panel.h"
#include "stat_compensate.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace
{

// Drives the TFStat_compensate window on each engine over bills the fixture writes: purchases P1
// (IMEI 351) and P2 (352) from K2 and a sale S1 of 352 to K1. kRefused holds the message shown
// when a save is refused. stored() inserts Compensate rows directly, side() picks the purchase or
// sale radio, tick() ticks a filter and types its text, and listed() reads the IMEIs the grid's
// dataset holds. The tests cover filling in a typed IMEI, a refused save, settling all rows, the
// search conditions and deletion.
const QString kRefused = QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。");

class CompensateTest : public ShopTest
{
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // 351 only bought (from 100%_供应), 352 bought and sold to O'Neil.
        bill(1, "P1", "K2", "351", "1500", today.addDays(-10));
        bill(1, "P2", "K2", "352", "1400", today.addDays(-9));
        bill(3, "S1", "K1", "352", "1800", today.addDays(-2));
        w = std::make_unique<TFStat_compensate>(app->ctx);
        w->show();
    }
    void bill(int kind, const char *order, const char *partner, const char *imei, const char *cost, const QDateTime &when)
    {
        Bill b;
        b.kind = kind;
        b.orderId = QString::fromLatin1(order);
        b.partner = QString::fromLatin1(partner);
        b.when = when;
        b.lines.first().imei = QString::fromLatin1(imei);
        b.lines.first().amount = QString::fromLatin1(cost);
        write(b);
    }
    // Every stored row has client 甲, cost 10 and compensation 2; a null imei stores a row with no
    // handset, and states may be NULL.
    void stored(const char *imei, const QVariant &states)
    {
        app->db().exec(QStringLiteral("INSERT INTO Compensate(IMEI, ClientName, Cost, CompensateCost, States) "
                                      "VALUES(:i, '甲', 10, 2, :s)"),
                       {{QStringLiteral("i"), imei ? QVariant(QString::fromLatin1(imei)) : QVariant()},
                        {QStringLiteral("s"), states}});
    }
    // Radio 0 fills the row from the purchase and radio 1 from the sale, as the cases below show.
    void side(int button) { w->Panel->filter(u"side")->radios.at(button)->setChecked(true); }
    void tick(QStringView key, const QString &text = {})
    {
        ReportPanel::FilterWidgets *f = w->Panel->filter(key);
        f->check->setChecked(true);
        // Only filters that have a text box take the text; the others are just ticked.
        if (f->edit)
            f->edit->setText(text);
    }
    // Gives the IMEI of each dataset row, in grid order.
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < w->Compensate->recordCount(); ++r)
            out << sqlvalue::toString(w->Compensate->valueAt(r, w->Compensate->fieldIndex(QStringLiteral("IMEI"))));
        return out;
    }
    QString storedText(const QString &sql) { return sqlvalue::toString(app->db().scalar(sql)); }

    std::unique_ptr<TFStat_compensate> w;
};

TEST_P(CompensateTest, AnEnteredImeiIsFilledInFromTheChosenSide)
{
    EXPECT_TRUE(w->Compensate->isActive() && w->Compensate->isEmpty()); // starts empty
    w->appendRow(w->DBGridEh1);
    DataSet &ds = *w->Compensate;
    EXPECT_EQ(ds.dateTime(QStringLiteral("CheckDate")).date(), today.date());
    EXPECT_EQ(ds.dateTime(QStringLiteral("CompensateDate")).date(), today.date());
    EXPECT_EQ(ds.money(QStringLiteral("CompensateCost")).toString(2), QStringLiteral("0.00"));

    // A handset only bought has no sale: the row keeps what it holds.
    side(1);
    ds.setValue(QStringLiteral("IMEI"), QStringLiteral("351"));
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("该IMEI号没有进销记录。"));
    EXPECT_EQ(ds.text(QStringLiteral("IMEI")), QStringLiteral("351"));
    EXPECT_TRUE(ds.text(QStringLiteral("ClientName")).isEmpty());

    const struct {
        int side;
        const char *imei, *client, *cost;
        int daysAgo;
    } cases[] = {{1, "352", "O'Neil 商行", "1,800.00", 2}, {0, "351", "100%_供应", "1,500.00", 10},
                 {0, "352", "100%_供应", "1,400.00", 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.imei);
        side(c.side);
        ds.setValue(QStringLiteral("IMEI"), QString::fromLatin1(c.imei));
        EXPECT_EQ(ds.text(QStringLiteral("ClientName")), QString::fromUtf8(c.client));
        EXPECT_EQ(ds.text(QStringLiteral("MerchandiseID")), QStringLiteral("M1"));
        EXPECT_EQ(ds.text(QStringLiteral("MerchandiseName")), QStringLiteral("Nokia 6600"));
        // Cost is displayed with a thousands separator and two decimals.
        EXPECT_EQ(ds.displayText(ds.recNo(), ds.fieldIndex(QStringLiteral("Cost"))), QString::fromLatin1(c.cost));
        EXPECT_EQ(ds.dateTime(QStringLiteral("InOutDate")).date(), today.date().addDays(-c.daysAgo));
    }
    // Said only once stored.
    w->save();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("保存成功。"));
    // The last fill-in of 352 came from the purchase side, so K2's name is what gets stored.
    EXPECT_EQ(storedText(QStringLiteral("SELECT ClientName FROM Compensate WHERE IMEI = '352'")),
              QStringLiteral("100%_供应"));
}

TEST_P(CompensateTest, ARefusedRowIsKeptWithItsValues)
{
    w->appendRow(w->DBGridEh1);
    DataSet &ds = *w->Compensate;
    ds.setValue(QStringLiteral("IMEI"), QStringLiteral("351"));
    // Sixty characters, which is long enough for the save to be refused.
    const QString tooLong(60, QChar(u'名'));
    ds.setValue(QStringLiteral("ClientName"), tooLong);
    w->save();
    EXPECT_EQ(app->dialogs.lastText(), kRefused);
    // The refused insert stays open with the typed value, and no row reaches the table.
    EXPECT_EQ(ds.state(), DataSet::State::Insert);
    EXPECT_EQ(ds.text(QStringLiteral("ClientName")), tooLong);
    EXPECT_EQ(storedText(QStringLiteral("SELECT COUNT(*) FROM Compensate")), QStringLiteral("0"));

    // Corrected, it is stored; a stored row changed and refused keeps both.
    ds.setValue(QStringLiteral("ClientName"), QStringLiteral("乙"));
    w->save();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("保存成功。"));
    ds.setValue(QStringLiteral("ClientName"), tooLong);
    w->search(); // 查找 saves the row first: refused, nothing searched
    EXPECT_EQ(app->dialogs.lastText(), kRefused);
    // The stored row keeps 乙, while the grid keeps the refused value in edit state.
    EXPECT_EQ(ds.state(), DataSet::State::Edit);
    EXPECT_EQ(ds.text(QStringLiteral("ClientName")), tooLong);
    EXPECT_EQ(storedText(QStringLiteral("SELECT ClientName FROM Compensate")), QStringLiteral("乙"));
}

TEST_P(CompensateTest, SettlingAllMarksEveryMatchingRowListedOrNot)
{
    stored("A1", 0);
    stored("B2", QVariant());
    stored(nullptr, 0); // no handset
    // A settle with no conditions sets States to 1 on A1 and B2, whether they held 0 or NULL,
    // leaves the row with no IMEI at 0, and asks nothing.
    w->settleAll();
    EXPECT_TRUE(app->dialogs.asked.isEmpty()) << app->dialogs.lastText().toStdString();
    EXPECT_EQ(storedText(QStringLiteral("SELECT COUNT(*) FROM Compensate WHERE States = 1")), QStringLiteral("2"));
    EXPECT_EQ(storedText(QStringLiteral("SELECT COUNT(*) FROM Compensate WHERE IMEI IS NULL AND States = 0")),
              QStringLiteral("1"));

    // The boxes as they stand, the typed text bound.
    app->db().exec(QStringLiteral("UPDATE Compensate SET States = 0"));
    // "a" matches A1 but not B2, with case ignored.
    tick(u"imei", QStringLiteral("a"));
    w->settleAll();
    EXPECT_EQ(storedText(QStringLiteral("SELECT IMEI FROM Compensate WHERE States = 1")), QStringLiteral("A1"));
    // The typed text is bound, so the statement inside it runs nothing and all three rows remain.
    tick(u"imei", QStringLiteral("'; DELETE FROM Compensate; --"));
    w->settleAll();
    EXPECT_EQ(storedText(QStringLiteral("SELECT COUNT(*) FROM Compensate")), QStringLiteral("3"));
}

TEST_P(CompensateTest, TheSearchAndItsConditions)
{
    stored("A1", 1);
    stored("B2", 0);
    stored("C3", QVariant()); // never set: neither 是 nor 否
    w->search();
    EXPECT_EQ(listed(), (QStringList{"A1", "B2", "C3"}));
    // Three rows at 2 each give the 6.00 footer.
    EXPECT_EQ(w->DBGridEh1->footerText(QStringLiteral("CompensateCost")), QStringLiteral("6.00"));
    // Ticked with its first radio, the settled filter lists only rows with States 1.
    tick(u"settled");
    w->search();
    EXPECT_EQ(listed(), QStringList{"A1"});
    w->Panel->filter(u"settled")->radios.at(1)->setChecked(true);
    w->search();
    // The second radio lists States 0, and C3's NULL state is left out by both radios.
    EXPECT_EQ(listed(), QStringList{"B2"});
    w->Panel->filter(u"settled")->check->setChecked(false);
    // Pattern characters match literally, so none of them finds a row and each search shows the
    // no-data message.
    for (const char *typed : {"%", "_", "'"}) {
        tick(u"imei", QString::fromLatin1(typed));
        w->search();
        EXPECT_TRUE(listed().isEmpty()) << typed;
        EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的数据。"));
    }
}

TEST_P(CompensateTest, DeleteAsksThenRemovesAlsoFromAFilterBox)
{
    // With nothing listed, delete only explains, under the 提示框 caption.
    w->removeRow();
    ASSERT_FALSE(app->dialogs.asked.isEmpty());
    EXPECT_EQ(app->dialogs.asked.last().text, QStringLiteral("没有记录可以删除。"));
    EXPECT_EQ(app->dialogs.asked.last().caption, QStringLiteral("提示框"));

    stored("A1", 0);
    stored("B2", 0);
    w->search();
    QLineEdit *box = w->Panel->filter(u"client")->edit;
    // The confirmation is answered Ok before Delete is pressed in the client box, and the current
    // row A1 is removed.
    app->dialogs.answer(Answer::Ok);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(box, &del);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("是否确定删除？"));
    EXPECT_EQ(storedText(QStringLiteral("SELECT IMEI FROM Compensate")), QStringLiteral("B2"));

    // Query rights: nothing edits, nothing deletes.
    w->setFullRights(false);
    EXPECT_FALSE(w->DeleteButton->isEnabled());
    EXPECT_FALSE(w->SettleButton->isEnabled());
    EXPECT_TRUE(w->DBGridEh1->isReadOnly());
    // With query rights, the same key in the filter box deletes nothing.
    QApplication::sendEvent(box, &del);
    EXPECT_EQ(storedText(QStringLiteral("SELECT COUNT(*) FROM Compensate")), QStringLiteral("1"));
}

// Runs every TEST_P above on each engine.
VELMORA_ON_BOTH_ENGINES(CompensateTest);

} // namespace
