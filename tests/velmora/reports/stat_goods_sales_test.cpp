// 销售统计 on both engines: cost of the whole line, profit and shares in
// decimal, the kinds each filter leaves, the 单据类型 refills, a row's detail
// matching every key, gifts by IMEI, the chart.
#include "stat_goods_fixture.h"

#include "date_range.h"
#include "dbgrid.h"
#include "report_chart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace
{

// Runs the 销售统计 window over bills written by the fixture.
class SalesStatTest : public GoodsStatTest
{
protected:
    std::unique_ptr<TFReport> open()
    {
        auto w = std::make_unique<TFReport>(app->ctx, salesStatReport());
        w->show();
        return w;
    }
    // Lists the combo's texts in order, so a refill can be compared as a whole.
    static QStringList items(QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // The summary's 客户名称 per row, sorted.
    QStringList partners(TFReport &w)
    {
        w.run();
        QStringList out = column(*w.summary, "ClientName");
        out.sort();
        return out;
    }
};

// S1 sells 3 × A1 at 100 = 300, with a whole-line cost of 30. S0, on the day before, sells M1 for
// 700 at a cost of 500 and is paid the next day.
TEST_P(SalesStatTest, CostIsTheWholeLinesAndSharesAreDecimalInDateOrder)
{
    // 3 accessories whose stock cost 30 in all, sold for 300; a handset the day before for 700.
    bill(BillKindId::Sale, QStringLiteral("S1"), today,
         {{.goods = QStringLiteral("A1"),
           .amount = 3,
           .price = QStringLiteral("100"),
           .inCost = QStringLiteral("30"),
           .salesperson = QStringLiteral("E2")}},
         QStringLiteral("K1"));
    const QDateTime paid = today.addDays(1);
    bill(BillKindId::Sale, QStringLiteral("S0"), today.addDays(-1),
         {{.price = QStringLiteral("700"),
           .inCost = QStringLiteral("500"),
           .imei = QStringLiteral("H1"),
           .salesperson = QStringLiteral("E1"),
           .paidOn = paid}},
         QStringLiteral("K1"));
    auto w = open();
    w->filter(u"dates")->dates->setTicked(false);
    w->run();
    ASSERT_EQ(w->summary->recordCount(), 2);
    // M1 comes first because S0 is the earlier bill. The shares are 700/1000 = 70 and 300/1000 =
    // 30.
    EXPECT_EQ(column(*w->summary, "MerchandiseID"),
              (QStringList{QStringLiteral("M1"), QStringLiteral("A1")}));
    EXPECT_EQ(column(*w->summary, "Share"), (QStringList{QStringLiteral("70.00"), QStringLiteral("30.00")}));
    // The cost of 30 is the whole line's and is not multiplied by the amount of 3, so the profit
    // is 300 − 30 = 270. The footer adds S0's 200, giving 470.
    EXPECT_EQ(shown(*w->summary, 1, "InTotalCost"), QStringLiteral("30.00"));
    EXPECT_EQ(shown(*w->summary, 1, "MarginCost"), QStringLiteral("270.00"));
    EXPECT_EQ(shown(*w->summary, 1, "ClerkName"), QStringLiteral("李四"));
    EXPECT_EQ(w->SummaryGrid->footerText(QStringLiteral("MarginCost")), QStringLiteral("470.00"));

    openDetail(*w, 1);
    ASSERT_EQ(w->detail->recordCount(), 1);
    EXPECT_EQ(shown(*w->detail, 0, "UnitCost"), QStringLiteral("30.00")); // as stored
    // 270 / 300 = 90 %.
    EXPECT_EQ(shown(*w->detail, 0, "MarginRate"), QStringLiteral("90.00"));
    // 270 / 470 = 57.446…, shown as 57.45.
    EXPECT_EQ(shown(*w->detail, 0, "MarginShare"), QStringLiteral("57.45")); // 270 of 470
    EXPECT_EQ(shown(*w->detail, 0, "PaidText"), QStringLiteral("未付"));
    EXPECT_EQ(shown(*w->detail, 0, "PaidOn"), QString());
    openDetail(*w, 0);
    EXPECT_EQ(shown(*w->detail, 0, "PaidText"), QStringLiteral("已付"));
    EXPECT_EQ(shown(*w->detail, 0, "PaidOn"), paid.date().toString(Qt::ISODate));
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
}

TEST_P(SalesStatTest, AProfitTotalOfZeroGivesSharesOfZero)
{
    // A sale at cost leaves a profit of 0. Together with a loss, which has no cost, the whole
    // profit total is 0, so any margin share would divide by zero.
    bill(BillKindId::Sale, QStringLiteral("S1"), today,
         {{.price = QStringLiteral("50"),
           .inCost = QStringLiteral("50"),
           .salesperson = QStringLiteral("E1")}});
    bill(BillKindId::Loss, QStringLiteral("L1"), today,
         {{.goods = QStringLiteral("A1"), .price = QStringLiteral("20")}});
    auto w = open();
    w->run();
    // The loss of 20 and the sale of 50 make 70, and the shares are 20/70 = 28.57 and 50/70 =
    // 71.43.
    EXPECT_EQ(column(*w->summary, "Share"), (QStringList{QStringLiteral("28.57"), QStringLiteral("71.43")}));
    for (int r = 0; r < 2; ++r) {
        openDetail(*w, r);
        ASSERT_EQ(w->detail->recordCount(), 1) << r;
        EXPECT_EQ(shown(*w->detail, 0, "MarginShare"), QStringLiteral("0.00")) << r;
        EXPECT_EQ(shown(*w->detail, 0, "MarginRate"), QStringLiteral("0.00")) << r;
    }
    // The last detail opened is row 1's, the 71.43 row, which is the sale.
    EXPECT_EQ(shown(*w->detail, 0, "BillType"), QStringLiteral("销售单"));
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
}

TEST_P(SalesStatTest, TheBoxesRefillTheKinds)
{
    auto w = open();
    QComboBox *kinds = w->filter(u"kind")->combo;
    const QString sale = QStringLiteral("销售单"), back = QStringLiteral("进退单");
    const QStringList six{sale,
                          back,
                          QStringLiteral("报损单"),
                          QStringLiteral("赠送单"),
                          QStringLiteral("零件消耗单"),
                          QStringLiteral("零件退件单")};
    // At first only the first four kinds are listed, while the refills below may list all six.
    EXPECT_EQ(items(kinds), six.mid(0, 4));
    // Before each step the combo is set to index 1, so that the step's reset to index 0 can be
    // seen.
    const struct {
        const char *box;
        bool tick;
        QStringList kinds;
    } steps[] = {
        {"paid", true, {sale, back}},
        {"paidDates", true, {sale, back}},
        {"paid", false, {sale, back}}, // 收款日期 still ticked
        {"paidDates", false, six},
        {"customer", true, {sale, back, QStringLiteral("赠送单"), QStringLiteral("零件退件单")}},
        {"customer", false, six},
    };
    for (const auto &s : steps) {
        kinds->setCurrentIndex(1);
        w->filter(QString::fromLatin1(s.box))->check->setChecked(s.tick);
        EXPECT_EQ(items(kinds), s.kinds) << s.box << s.tick;
        EXPECT_EQ(kinds->currentIndex(), 0) << s.box << s.tick;
    }
    // Ticking the salesperson box fixes the kind to 销售单 and locks the combo until the box is
    // unticked.
    w->filter(u"salesperson")->check->setChecked(true);
    EXPECT_EQ(kinds->currentText(), sale);
    EXPECT_FALSE(kinds->isEnabled());
    w->filter(u"salesperson")->check->setChecked(false);
    EXPECT_TRUE(kinds->isEnabled());
}

TEST_P(SalesStatTest, EachFilterCountsOnlyTheKindsThatHaveIt)
{
    // S1 is a sale under K1, black, by E2 and paid today. B1 is an unpaid purchase return under
    // K2, L1 a loss, and G1 a gift under K3, all black. X1 is a parts consumption with no partner,
    // and Y1 a parts return under K2.
    bill(BillKindId::Sale, QStringLiteral("S1"), today,
         {{.price = QStringLiteral("100"),
           .colour = black,
           .salesperson = QStringLiteral("E2"),
           .paidOn = today}},
         QStringLiteral("K1"));
    bill(BillKindId::PurchaseReturn, QStringLiteral("B1"), today,
         {{.price = QStringLiteral("60"), .colour = black}});
    bill(BillKindId::Loss, QStringLiteral("L1"), today, {{.price = QStringLiteral("5"), .colour = black}});
    bill(BillKindId::GiftGiven, QStringLiteral("G1"), today,
         {{.price = QStringLiteral("7"), .colour = black}}, QStringLiteral("K3"));
    bill(BillKindId::PartsConsumption, QStringLiteral("X1"), today,
         {{.goods = QStringLiteral("A1"), .price = QStringLiteral("3")}});
    bill(BillKindId::PartsReturn, QStringLiteral("Y1"), today,
         {{.goods = QStringLiteral("A1"), .price = QStringLiteral("2")}});
    auto w = open();
    const QString k1 = QStringLiteral("O'Neil 商行"), k2 = QStringLiteral("100%_供应"),
                  k3 = QStringLiteral("100ab供应");
    // K2 appears twice, for B1 and Y1. The loss and the consumption, which have no partner, show
    // fixed texts.
    EXPECT_EQ(partners(*w),
              (QStringList{k2, k2, k3, k1, QStringLiteral("仓库报损"), QStringLiteral("零件消耗")}));

    // The parts bills' rows list their own lines.
    const int used = int(column(*w->summary, "ClientName").indexOf(QStringLiteral("零件消耗")));
    openDetail(*w, used);
    EXPECT_EQ(column(*w->detail, "BillType"), QStringList{QStringLiteral("零件消耗单")});
    w->PageControl1->setCurrentIndex(0);

    w->filter(u"salesperson")->check->setChecked(true);
    w->filter(u"salesperson")->combo->setCurrentIndex(1);
    EXPECT_EQ(w->filter(u"salesperson")->combo->currentText(), QStringLiteral("E2--李四"));
    EXPECT_EQ(partners(*w), QStringList{k1});
    // Index 0's salesperson has no lines, so the run finds nothing and the one dialog counted
    // below appears.
    w->filter(u"salesperson")->combo->setCurrentIndex(0);
    w->run();
    EXPECT_EQ(w->summary->recordCount(), 0);
    ASSERT_EQ(app->dialogs.asked.size(), 1);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的数据。"));
    EXPECT_EQ(app->dialogs.asked.last().caption, QStringLiteral("提示"));
    w->filter(u"salesperson")->check->setChecked(false);

    w->filter(u"customer")->check->setChecked(true);
    EXPECT_EQ(partners(*w), (QStringList{k2, k2, k3, k1}));
    w->filter(u"customer")->edit->setText(QStringLiteral("供应"));
    // 100%_供应 and 100ab供应 both contain 供应 and stay listed; O'Neil 商行 drops out.
    EXPECT_EQ(partners(*w), (QStringList{k2, k2, k3}));
    w->filter(u"customer")->check->setChecked(false);

    w->filter(u"paid")->check->setChecked(true);
    // Only sales and purchase returns have a gathering state. S1 is paid and B1 is not, so the two
    // radios split them.
    EXPECT_EQ(partners(*w), (QStringList{k1}));
    w->filter(u"paid")->radios[1]->setChecked(true);
    EXPECT_EQ(partners(*w), (QStringList{k2}));
    w->filter(u"paid")->check->setChecked(false);

    w->filter(u"color")->check->setChecked(true);
    // The parts kinds have no colour column, so only the four colourable bills are left.
    EXPECT_EQ(partners(*w), (QStringList{k2, k3, k1, QStringLiteral("仓库报损")}));
    // 颜色 with 零件消耗单: no kind left, nothing listed, nothing said.
    w->filter(u"kind")->check->setChecked(true);
    w->filter(u"kind")->combo->setCurrentText(QStringLiteral("零件消耗单"));
    w->run();
    EXPECT_FALSE(w->summary->isActive());
    // This count still comes from the earlier empty result; a query with no kind left adds no
    // dialog.
    EXPECT_EQ(app->dialogs.asked.size(), 1);
}

TEST_P(SalesStatTest, ARowsDetailMatchesItsSalespersonAndColourAndGiftsGoByImei)
{
    // The four handsets differ in salesperson, colour or price, and the fourth has no salesperson.
    // The two A1 lines match in every key, so 销售单 lists 5 rows selling 100 + 110 + 120 + 130 + 20
    // = 480.
    bill(BillKindId::Sale, QStringLiteral("S1"), today,
         {{.price = QStringLiteral("100"),
           .imei = QStringLiteral("X1"),
           .colour = black,
           .salesperson = QStringLiteral("E1")},
          {.price = QStringLiteral("110"),
           .imei = QStringLiteral("X2"),
           .colour = black,
           .salesperson = QStringLiteral("E2")},
          {.price = QStringLiteral("120"),
           .imei = QStringLiteral("X3"),
           .colour = white,
           .salesperson = QStringLiteral("E1")},
          {.price = QStringLiteral("130"), .imei = QStringLiteral("X4"), .colour = black},
          {.goods = QStringLiteral("A1"),
           .price = QStringLiteral("10"),
           .imei = QStringLiteral(""),
           .salesperson = QStringLiteral("E1")},
          {.goods = QStringLiteral("A1"),
           .price = QStringLiteral("10"),
           .imei = QStringLiteral(""),
           .salesperson = QStringLiteral("E1")}},
         QStringLiteral("K1"));
    // Gifts: one with the first handset, one with no IMEI, which goes with no sale.
    bill(BillKindId::GiftGiven, QStringLiteral("G1"), today,
         {{.goods = QStringLiteral("A1"), .price = QStringLiteral("15"), .imei = QStringLiteral("X1")},
          {.goods = QStringLiteral("A1"), .price = QStringLiteral("9"), .imei = QStringLiteral("")}},
         QStringLiteral("K1"));
    auto w = open();
    w->filter(u"kind")->check->setChecked(true);
    w->filter(u"kind")->combo->setCurrentText(QStringLiteral("销售单"));
    w->run();
    ASSERT_EQ(w->summary->recordCount(), 5);
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        const QString clerk = shown(*w->summary, r, "ClerkName"), colour = shown(*w->summary, r, "ColorName");
        openDetail(*w, r);
        EXPECT_EQ(QString::number(w->detail->recordCount()), shown(*w->summary, r, "Amount"));
        for (int d = 0; d < w->detail->recordCount(); ++d) {
            EXPECT_EQ(shown(*w->detail, d, "Salesperson"), clerk);
            EXPECT_EQ(shown(*w->detail, d, "ColorName"), colour);
        }
        EXPECT_EQ(w->DetailGrid->footerText(QStringLiteral("SellCost")), shown(*w->summary, r, "SellCost"));
        // Only the row selling the X1 handset at 100 takes the gift of 15, which is linked by that
        // IMEI. The gift of 9 has an empty IMEI and joins no row, not even the A1 lines whose IMEI
        // is also empty.
        const bool first = shown(*w->summary, r, "SellCost") == QStringLiteral("100.00");
        EXPECT_EQ(shown(*w->summary, r, "LargessCost"),
                  first ? QStringLiteral("15.00") : QStringLiteral("0.00"));
    }
    w->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(w->SummaryGrid->footerText(QStringLiteral("SellCost")), QStringLiteral("480.00"));

    // The chart: salespeople as name--code over their sales only; customers with the fixed texts.
    w->filter(u"kind")->check->setChecked(false);
    bill(BillKindId::Loss, QStringLiteral("L1"), today, {{.price = QStringLiteral("5")}});
    w->run();
    w->groupingButtons[4]->click();
    // The 130 line without a salesperson and the loss give no page, so only the two salespeople
    // appear.
    EXPECT_EQ(w->Chart->pageLabels(), (QStringList{QStringLiteral("张三--E1"), QStringLiteral("李四--E2")}));
    w->groupingButtons[1]->click();
    // G1 shares K1 with S1, so the customer pages are K1 and the loss's fixed text.
    EXPECT_EQ(w->Chart->pageLabels(),
              (QStringList{QStringLiteral("O'Neil 商行"), QStringLiteral("仓库报损")}));
}

TEST_P(SalesStatTest, AHandsetsGiftsOverSeveralBillsAreSummedAndItsLineCountedOnce)
{
    // One sale of handset X1 has two gifts on different days, 15 + 6 = 21. The sale's line must
    // still count once: Amount 1 and 100, not 2 and 200.
    bill(BillKindId::Sale, QStringLiteral("S1"), today,
         {{.price = QStringLiteral("100"), .imei = QStringLiteral("X1"), .salesperson = QStringLiteral("E1")}},
         QStringLiteral("K1"));
    bill(BillKindId::GiftGiven, QStringLiteral("G1"), today,
         {{.goods = QStringLiteral("A1"), .price = QStringLiteral("15"), .imei = QStringLiteral("X1")}},
         QStringLiteral("K1"));
    bill(BillKindId::GiftGiven, QStringLiteral("G2"), today.addDays(1),
         {{.goods = QStringLiteral("A1"), .price = QStringLiteral("6"), .imei = QStringLiteral("X1")}},
         QStringLiteral("K1"));
    auto w = open();
    w->filter(u"kind")->check->setChecked(true);
    w->filter(u"kind")->combo->setCurrentText(QStringLiteral("销售单"));
    w->run();
    ASSERT_EQ(w->summary->recordCount(), 1);
    EXPECT_EQ(shown(*w->summary, 0, "Amount"), QStringLiteral("1"));
    EXPECT_EQ(shown(*w->summary, 0, "SellCost"), QStringLiteral("100.00"));
    EXPECT_EQ(shown(*w->summary, 0, "LargessCost"), QStringLiteral("21.00"));
    openDetail(*w, 0);
    ASSERT_EQ(w->detail->recordCount(), 1);
    EXPECT_EQ(shown(*w->detail, 0, "LargessCost"), QStringLiteral("21.00"));
}

// The TEST_P cases above run only through this instantiation.
VELMORA_ON_BOTH_ENGINES(SalesStatTest);

} // namespace
