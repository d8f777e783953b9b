// 进货统计 on both engines: a row per supplier, date, warehouse, goods, 规格,
// colour and price whose detail lists exactly its lines; the kinds the
// supplier and payment filters leave; the chart; the keys.
#include "stat_goods_fixture.h"

#include "date_range.h"
#include "dbgrid.h"
#include "report_chart.h"
#include "report_preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

namespace
{

// Runs the 进货统计 window over bills written by the fixture and checks its summary, detail, filters
// and chart.
class PurchaseStatTest : public GoodsStatTest
{
protected:
    std::unique_ptr<TFReport> open()
    {
        auto w = std::make_unique<TFReport>(app->ctx, purchaseStatReport());
        w->show();
        return w;
    }
    // (供应商, 总金额) of each summary row.
    static QStringList rows(const TFReport &w)
    {
        QStringList out;
        for (int r = 0; w.summary->isActive() && r < w.summary->recordCount(); ++r)
            out << shown(*w.summary, r, "ClientName") + QLatin1Char(' ') + shown(*w.summary, r, "TotalCost");
        return out;
    }
};

TEST_P(PurchaseStatTest, ARowPerPriceColourAndSizeWhoseDetailIsExactlyItsLines)
{
    // P1's six lines fall into five rows: the two plain black 100 lines merge, while 120, white,
    // 64G and no colour each stand alone. P2, with a different supplier, and P0, from the day
    // before, add one row each, giving 7 rows, 8 units and 820 in all.
    const QDateTime at = today;
    bill(BillKindId::Purchase, QStringLiteral("P1"), at,
         {{.price = QStringLiteral("100"), .imei = QStringLiteral("1"), .colour = black},
          {.price = QStringLiteral("120"), .imei = QStringLiteral("2"), .colour = black},
          {.price = QStringLiteral("100"), .imei = QStringLiteral("3"), .colour = black},
          {.price = QStringLiteral("100"), .imei = QStringLiteral("4"), .colour = white},
          {.price = QStringLiteral("100"),
           .imei = QStringLiteral("5"),
           .colour = black,
           .spec = QStringLiteral("64G")},
          {.price = QStringLiteral("100"), .imei = QStringLiteral("6")}});
    // Another supplier on the same day, and the same supplier the day before.
    bill(BillKindId::Purchase, QStringLiteral("P2"), at, {{.price = QStringLiteral("100"), .colour = black}},
         QStringLiteral("K3"));
    bill(BillKindId::Purchase, QStringLiteral("P0"), at.addDays(-1),
         {{.price = QStringLiteral("100"), .colour = black}});

    auto w = open();
    // With the date range unticked, P0 from the day before is counted as well.
    w->filter(u"dates")->dates->setTicked(false);
    EXPECT_EQ(w->PageControl1->tabText(0), QStringLiteral("进货统计表"));
    EXPECT_EQ(w->PageControl1->tabText(1), QStringLiteral("进货统计图"));
    EXPECT_EQ(w->PageControl1->tabText(2), QStringLiteral("进货明细"));
    w->run();
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
    ASSERT_EQ(w->summary->recordCount(), 7);
    EXPECT_EQ(w->SummaryGrid->footerText(QStringLiteral("TotalCost")), QStringLiteral("820.00"));
    EXPECT_EQ(w->SummaryGrid->footerText(QStringLiteral("Amount")), QStringLiteral("8"));
    // The rounded shares are summed row by row, and the check at the end allows for their
    // rounding.
    Money shares;
    QPushButton *exporting = w->button(u"ExportButton2");
    for (int r = 0; r < w->summary->recordCount(); ++r) {
        SCOPED_TRACE(r);
        w->PageControl1->setCurrentIndex(0);
        w->summary->moveTo(r);
        EXPECT_FALSE(exporting->isEnabled()); // built only on its page
        const QString price = shown(*w->summary, r, "Price"), colour = shown(*w->summary, r, "ColorName"),
                      spec = shown(*w->summary, r, "Spec"), supplier = shown(*w->summary, r, "ClientName");
        // Every line in this test has amount 1, so a row's detail must have exactly as many
        // records as its Amount shows.
        shares += Money::fromVariant(w->summary->valueAt(r, w->summary->fieldIndex(QStringLiteral("Share"))));
        openDetail(*w, r);
        EXPECT_TRUE(exporting->isEnabled());
        ASSERT_TRUE(w->detail->isActive());
        EXPECT_EQ(QString::number(w->detail->recordCount()), shown(*w->summary, r, "Amount"));
        for (int d = 0; d < w->detail->recordCount(); ++d) {
            EXPECT_EQ(shown(*w->detail, d, "Price"), price);
            EXPECT_EQ(shown(*w->detail, d, "ColorName"), colour);
            EXPECT_EQ(shown(*w->detail, d, "Spec"), spec);
            EXPECT_EQ(shown(*w->detail, d, "ClientName"), supplier);
            EXPECT_EQ(shown(*w->detail, d, "BillType"), QStringLiteral("进货单"));
        }
        // The detail's footer must equal its summary row's total, which shows the detail holds
        // that row's lines and no others.
        EXPECT_EQ(w->DetailGrid->footerText(QStringLiteral("TotalCost")), shown(*w->summary, r, "TotalCost"));
    }
    w->PageControl1->setCurrentIndex(0);
    // Row 0 is P0's, the earliest date, because rows come in date order.
    EXPECT_EQ(shown(*w->summary, 0, "BuyDate").left(10),
              at.addDays(-1).date().toString(Qt::ISODate)); // by date
    // The two 100 black lines without 规格 are one row, 200 of 820, its share worked out in decimal.
    const int two = int(column(*w->summary, "Amount").indexOf(QStringLiteral("2")));
    ASSERT_GE(two, 0);
    // 200 / 820 = 24.390…, shown as 24.39.
    EXPECT_EQ(shown(*w->summary, two, "Share"), QStringLiteral("24.39"));
    // Seven shares each rounded to two decimals sum to 100 only within a small tolerance, hence
    // 0.05.
    EXPECT_NEAR(shares.toDouble(), 100.0, 0.05);

    // Ctrl+P prints the summary whatever page is open.
    QString printed;
    // The next dialog is taken as the print preview; its text is kept and 0 is returned as the
    // dialog's result.
    const auto preview = [&] {
        app->dialogs.onDialog([&](QDialog *d) {
            printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
            return 0;
        });
    };
    preview();
    openDetail(*w, 1);
    focusOn(w->DetailGrid->view());
    // The detail page is open and its grid has focus, yet the preview text is expected to hold the
    // summary's title.
    QTest::keyClick(w->DetailGrid->view(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(printed.contains(QStringLiteral("进货统计表"))) << printed.toStdString();
    preview();
    // printDetail is the way to print the detail; the preview text is then expected to hold its
    // title.
    w->printDetail();
    EXPECT_TRUE(printed.contains(QStringLiteral("进货明细"))) << printed.toStdString();
}

TEST_P(PurchaseStatTest, SupplierAndPaymentLeaveOutTheKindsWithoutThem)
{
    // P1 holds one paid line of 100 and one unpaid line of 7. R1 is a paid sales return of 50
    // under K1. O1 is an overflow with no partner, and G1 is a gift received under K2.
    const QDateTime paid = today.addSecs(60);
    bill(BillKindId::Purchase, QStringLiteral("P1"), today,
         {{.price = QStringLiteral("100"), .paidOn = paid}, {.price = QStringLiteral("7")}});
    bill(BillKindId::SaleReturn, QStringLiteral("R1"), today,
         {{.price = QStringLiteral("50"), .paidOn = paid}}, QStringLiteral("K1"));
    bill(BillKindId::Overflow, QStringLiteral("O1"), today, {{.price = QStringLiteral("30")}});
    bill(BillKindId::GiftReceived, QStringLiteral("G1"), today, {{.price = QStringLiteral("20")}});
    auto w = open();
    QComboBox *kinds = w->filter(u"kind")->combo;
    const QStringList four{QStringLiteral("进货单"), QStringLiteral("销退单"), QStringLiteral("报溢单"),
                           QStringLiteral("获赠单")};
    // The kind list holds four kinds here; ticking the supplier box leaves three.
    EXPECT_EQ(kinds->count(), 4);

    const auto totals = [&] {
        w->run();
        QStringList out = rows(*w);
        out.sort();
        return out;
    };
    // K2 is shown as 100%_供应 and K1 as O'Neil 商行, while the overflow, which has no partner, shows
    // the fixed text 仓库报溢.
    EXPECT_EQ(totals(), (QStringList{QStringLiteral("100%_供应 100.00"), QStringLiteral("100%_供应 20.00"),
                                     QStringLiteral("100%_供应 7.00"), QStringLiteral("O'Neil 商行 50.00"),
                                     QStringLiteral("仓库报溢 30.00")}));
    // 按供应商 leaves overflows out even without a supplier.
    w->groupingButtons[1]->click();
    EXPECT_EQ(w->Chart->pageLabels(),
              (QStringList{QStringLiteral("100%_供应"), QStringLiteral("O'Neil 商行")}));

    // 供应商 ticked: three kinds, no overflow; the typed text matched literally.
    w->filter(u"supplier")->check->setChecked(true);
    EXPECT_EQ(kinds->count(), 3);
    EXPECT_EQ(kinds->itemText(2), QStringLiteral("获赠单"));
    EXPECT_EQ(totals().size(), 4);
    // The typed %_ is matched as plain characters rather than as wildcards, so O'Neil 商行 drops out
    // and only the name containing "%_" remains.
    w->filter(u"supplier")->edit->setText(QStringLiteral("%_"));
    EXPECT_EQ(totals(), (QStringList{QStringLiteral("100%_供应 100.00"), QStringLiteral("100%_供应 20.00"),
                                     QStringLiteral("100%_供应 7.00")}));
    w->filter(u"kind")->check->setChecked(true);
    kinds->setCurrentText(QStringLiteral("获赠单"));
    EXPECT_EQ(totals(), QStringList{QStringLiteral("100%_供应 20.00")});
    w->filter(u"kind")->check->setChecked(false);
    w->filter(u"supplier")->check->setChecked(false);
    EXPECT_EQ(kinds->count(), 4);

    // 付款状态: purchases and sales returns only.
    w->filter(u"paid")->check->setChecked(true);
    // The overflow and the gift are left out because their kinds have no payment columns, and the
    // unpaid 7 because the first radio selects paid lines.
    EXPECT_EQ(totals(),
              (QStringList{QStringLiteral("100%_供应 100.00"), QStringLiteral("O'Neil 商行 50.00")}));
    w->filter(u"paid")->radios[1]->setChecked(true);
    EXPECT_EQ(totals(), QStringList{QStringLiteral("100%_供应 7.00")});
    w->filter(u"paid")->check->setChecked(false);
    w->filter(u"paidDates")->check->setChecked(true);
    // Both ends of the range are the payment date, which is a minute after the bill date, so the
    // range picks out the paid lines only.
    w->filter(u"paidDates")->dates->setDates(paid.date(), paid.date());
    EXPECT_EQ(totals(),
              (QStringList{QStringLiteral("100%_供应 100.00"), QStringLiteral("O'Neil 商行 50.00")}));
    EXPECT_TRUE(app->dialogs.asked.isEmpty());

    // 付款状态 with 报溢单: no kind is left, nothing listed and nothing said.
    w->filter(u"paidDates")->check->setChecked(false);
    w->filter(u"paid")->check->setChecked(true);
    w->filter(u"kind")->check->setChecked(true);
    kinds->setCurrentText(QStringLiteral("报溢单"));
    w->run();
    // The paid filter combined with 报溢单 leaves no kind to query. The summary, chart and detail all
    // stay empty, and no dialog appears.
    EXPECT_FALSE(w->summary->isActive());
    EXPECT_TRUE(w->Chart->pageLabels().isEmpty());
    w->PageControl1->setCurrentIndex(2);
    EXPECT_FALSE(w->detail->isActive());
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
}

// Bill d sells A1 when d is odd and M1 otherwise, at price 10 + d. Bills for d 0 and 1 go to
// store2 and the rest to store1.
TEST_P(PurchaseStatTest, ChartGroupingsAndItsPagesFromAnyPage)
{
    // Six days, one bar a day.
    for (int d = 0; d < 6; ++d)
        bill(BillKindId::Purchase, QStringLiteral("P%1").arg(d), today.addDays(-d),
             {{.goods = d % 2 ? QStringLiteral("A1") : QStringLiteral("M1"),
               .price = QString::number(10 + d)}},
             QStringLiteral("K2"), d < 2 ? store2 : 0);
    auto w = open();
    w->filter(u"dates")->check->setChecked(false);
    w->run();
    // Under the default grouping, the chart's pages follow the two warehouses the bills were
    // written to.
    EXPECT_EQ(w->Chart->pageLabels(), (QStringList{QStringLiteral("二号库"), QStringLiteral("门市")}));
    w->groupingButtons[2]->click();
    EXPECT_EQ(w->Chart->pageLabels(), (QStringList{QStringLiteral("手机"), QStringLiteral("配件")}));
    w->groupingButtons[3]->click();
    EXPECT_EQ(w->Chart->pageLabels(), (QStringList{QStringLiteral("Nokia 6600"), QStringLiteral("耳机")}));
    w->groupingButtons[4]->click();
    // Six daily bars fill two pages, and the first page starts at the earliest day, five days
    // back.
    ASSERT_EQ(w->Chart->pageCount(), 2);
    EXPECT_EQ(w->Chart->pageLabels().first(), today.addDays(-5).date().toString(Qt::ISODate));
    // Ctrl+Right and Ctrl+Left turn the chart's pages from the summary page too.
    w->PageControl1->setCurrentIndex(0);
    focusOn(w->SummaryGrid->view());
    // The key is sent to the summary grid while the chart sits on another page, and the chart's
    // page must still change.
    QTest::keyClick(w->SummaryGrid->view(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(w->Chart->page(), 1);
    QTest::keyClick(w->SummaryGrid->view(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(w->Chart->page(), 0);
}

// The TEST_P cases above run only through this instantiation.
VELMORA_ON_BOTH_ENGINES(PurchaseStatTest);

} // namespace
