/*
 * Exercises the opening-balance window for clients. SetUp adds client C1 with zero amounts, and
 * choose() moves the window's client cursor to a ClientID. setOpening() queues a handler that
 * fills the opening dialog, then clicks OpeningButton; the handler has to be queued first because
 * the dialog runs inside that click. The results are read back from the Client table and the grid,
 * along with the cases where the window refuses.
 */
#include "basedata_fixture.h"
#include "receivables.h"
#include "report_panel.h"

class ReceivablesTest : public WindowTest<TFSetup_receivables_deal> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientName, ClientTypeID, CostType, Cost, FactCost) "
                                 "VALUES('C1', '张三', '02', 1, 0, 0)"));
    }
    // ASSERT_TRUE inside this helper ends only the helper on failure, not the calling test, so
    // later steps would run on whatever row is current.
    void choose(const QString &id) { ASSERT_TRUE(window->clients()->locate(QStringLiteral("ClientID"), id)); }
    // Sets the opening balance through the dialog.
    void setOpening(int radio, const QString &amount)
    {
        app->dialogs.onDialog([radio, amount](QDialog *d) {
            EXPECT_TRUE(d->findChild<QLineEdit *>(QStringLiteral("ClientName"))->isReadOnly());
            d->findChild<QRadioButton *>(QStringLiteral("CostType%1").arg(radio))->setChecked(true);
            fill(d, {{QStringLiteral("Cost"), amount}});
            clickOk(d);
            return -1;
        });
        window->OpeningButton->click();
    }
};

TEST_P(ReceivablesTest, PayableHundredStoresFalseHundredHundred)
{
    open();
    choose(QStringLiteral("C1"));
    // Radio 1 is stored as CostType 0, and FactCost takes the same 100 as Cost.
    setOpening(1, QStringLiteral("100"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Client WHERE ClientID='C1' AND CostType=0 AND Cost=100 AND FactCost=100")), 1);
    // C1 is located again so that recNo() is its row before the CostType cell is read, and that
    // column is found by field name.
    choose(QStringLiteral("C1"));
    const int col = window->grid()->model()->columnOfField(QStringLiteral("CostType"));
    EXPECT_EQ(window->grid()->model()->index(window->clients()->recNo(), col).data().toString(), QStringLiteral("应付"));

    // Not a number: told, and nothing stored.
    app->dialogs.onDialog([](QDialog *d) {
        fill(d, {{QStringLiteral("Cost"), QStringLiteral("一百")}});
        clickOk(d);
        // Pressing OK with a non-number leaves the dialog open, so the handler closes it itself as
        // Rejected.
        EXPECT_TRUE(d->isVisible());
        return int(QDialog::Rejected);
    });
    window->OpeningButton->click();
    EXPECT_EQ(last(), QStringLiteral("请输入正确的金额。"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Client WHERE ClientID='C1' AND Cost=100")), 1);
}

TEST_P(ReceivablesTest, RefusedAfterAReceiptAllowedAfterOnlyAnExpenseBill)
{
    // Neither a charge bill nor a non-zero FactCost blocks the opening balance, and FactCost is
    // overwritten with the new 50.
    db().exec(QStringLiteral("INSERT INTO ChargeMaster(OrderID, ClientID) VALUES('F1', 'C1')"));
    db().exec(QStringLiteral("UPDATE Client SET FactCost=-30 WHERE ClientID='C1'"));
    open();
    choose(QStringLiteral("C1"));
    setOpening(0, QStringLiteral("50"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Client WHERE ClientID='C1' AND CostType=1 AND Cost=50 AND FactCost=50")), 1);

    // A gathering bill for the client is what makes the window refuse.
    db().exec(QStringLiteral("INSERT INTO GatheringMaster(OrderID, ClientID) VALUES('G1', 'C1')"));
    choose(QStringLiteral("C1"));
    window->OpeningButton->click();
    EXPECT_EQ(last(), QStringLiteral("系统已经有单据过帐，不能再修改期初数据。"));
    EXPECT_FALSE(window->clients()->isEditing());
}

TEST_P(ReceivablesTest, SystemPartnersAreListedButRefusedAndRowsStayPut)
{
    open();
    // There are four rows: C1 and the system partners 1000, 2000 and 3000.
    EXPECT_EQ(window->clients()->recordCount(), 4);
    for (const char *id : {"1000", "2000", "3000"}) {
        choose(QString::fromLatin1(id));
        window->OpeningButton->click();
        EXPECT_EQ(last(), QStringLiteral("系统默认的单位不能进行期初。"));
    }
    focusOn(window->grid()->view());
    // Insert and Delete in the grid only show a message, and the row count stays at 4.
    QTest::keyClick(window->grid()->view(), Qt::Key_Insert);
    EXPECT_EQ(last(), QStringLiteral("请到往来单位中增加单位。"));
    QTest::keyClick(window->grid()->view(), Qt::Key_Delete);
    EXPECT_EQ(last(), QStringLiteral("请到往来单位中删除单位"));
    EXPECT_EQ(window->clients()->recordCount(), 4);

    window->search()->filter(u"name")->check->setChecked(true);
    window->search()->filter(u"name")->edit->setText(QStringLiteral("张"));
    window->find();
    EXPECT_EQ(window->clients()->recordCount(), 1);
    // A typed % finds nothing, so it is not taken as a wildcard.
    window->search()->filter(u"name")->edit->setText(QStringLiteral("%"));
    window->find();
    EXPECT_EQ(last(), QStringLiteral("没有符合条件的记录。"));
}

TEST_P(ReceivablesTest, QueryRightsOnlyDisableEditing)
{
    // With open(false) the OpeningButton must be disabled, and Ctrl+D in the grid does not start
    // an edit either.
    open(false);
    expectEditingDisabled(window.get(), {QStringLiteral("OpeningButton")});
    choose(QStringLiteral("C1"));
    focusOn(window->grid()->view());
    QTest::keyClick(window->grid()->view(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(window->clients()->isEditing());
}

VELMORA_ON_BOTH_ENGINES(ReceivablesTest);
