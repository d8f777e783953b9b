// 业绩排行 on both engines: each line once at its goods' rate in its own
// warehouse, shares over exactly the lines listed, handsets or not; and for
// the three goods statistics what an empty result and a failing statement say.
#include "stat_goods_fixture.h"

#include "dbgrid.h"
#include "report_chart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

namespace
{

class RankingTest : public GoodsStatTest
{
protected:
    void SetUp() override
    {
        GoodsStatTest::SetUp();
        // M1 earns 5 % in the first warehouse and 8 % in the second.
        app->db().exec(
            QStringLiteral("INSERT INTO StockMaster(MerchandiseID, StorehouseID, StockAmount, Rate) "
                           "VALUES('M1', :a, 0, 5), ('M1', :b, 0, 8)"),
            {{QStringLiteral("a"), store1}, {QStringLiteral("b"), store2}});
    }
    // Rows as "store goods clerk: field=value ...", sorted (the rows come in no set order).
    QStringList rows(TFReport &w, const QList<const char *> &fields)
    {
        w.run();
        QStringList out;
        for (int r = 0; w.summary->isActive() && r < w.summary->recordCount(); ++r) {
            QString line = shown(*w.summary, r, "StorehouseName") + QLatin1Char(' ') +
                           shown(*w.summary, r, "MerchandiseID") + QLatin1Char(' ') +
                           shown(*w.summary, r, "ClerkName") + QLatin1Char(':');
            for (const char *f : fields)
                line += QLatin1Char(' ') + shown(*w.summary, r, f);
            out << line;
        }
        out.sort();
        return out;
    }
};

TEST_P(RankingTest, EachLineOnceAtItsWarehousesRateWithSharesOfTheLinesListed)
{
    bill(BillKindId::Sale, QStringLiteral("S1"), today,
         {{.price = QStringLiteral("100"),
           .inCost = QStringLiteral("60"),
           .imei = QStringLiteral("H1"),
           .salesperson = QStringLiteral("E1")},
          // No salesperson: not ranked, in no total.
          {.price = QStringLiteral("1000"), .inCost = QStringLiteral("1"), .imei = QStringLiteral("H3")},
          // No handset: an empty IMEI and none at all.
          {.goods = QStringLiteral("A1"),
           .price = QStringLiteral("50"),
           .inCost = QStringLiteral("10"),
           .imei = QStringLiteral(""),
           .salesperson = QStringLiteral("E2")},
          {.goods = QStringLiteral("A1"),
           .price = QStringLiteral("30"),
           .inCost = QStringLiteral("0"),
           .salesperson = QStringLiteral("E2")}});
    bill(BillKindId::Sale, QStringLiteral("S2"), today,
         {{.price = QStringLiteral("200"),
           .inCost = QStringLiteral("150"),
           .imei = QStringLiteral("H2"),
           .salesperson = QStringLiteral("E1")}},
         QStringLiteral("K2"), store2);
    TFReport w(app->ctx, salesRankingReport());
    w.show();
    EXPECT_EQ(w.PageControl1->tabText(0), QStringLiteral("业绩排行表"));
    EXPECT_FALSE(w.PageControl1->isTabVisible(2));
    const QList<const char *> all{"Amount", "AmountShare", "TotalCost", "TotalShare",
                                  "Margin", "MarginShare", "LiftCost"};
    EXPECT_EQ(rows(w, all),
              (QStringList{QStringLiteral("二号库 M1 张三: 1 25.00 200.00 52.63 50.00 31.25 16.00"),
                           QStringLiteral("门市 A1 李四: 2 50.00 80.00 21.05 70.00 43.75 .00"),
                           QStringLiteral("门市 M1 张三: 1 25.00 100.00 26.32 40.00 25.00 5.00")}));
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("TotalCost")), QStringLiteral("380.00"));
    w.groupingButtons[3]->click();
    EXPECT_EQ(w.Chart->pageLabels(), (QStringList{QStringLiteral("张三--E1"), QStringLiteral("李四--E2")}));

    // On the profit.
    w.filter(u"base")->radios[1]->setChecked(true);
    EXPECT_EQ(rows(w, {"LiftCost"}),
              (QStringList{QStringLiteral("二号库 M1 张三: 4.00"), QStringLiteral("门市 A1 李四: .00"),
                           QStringLiteral("门市 M1 张三: 2.00")}));
    // Handsets, or the rest: the shares over what is listed.
    w.filter(u"goodsType")->radios[1]->setChecked(true);
    EXPECT_EQ(rows(w, {"TotalShare"}),
              (QStringList{QStringLiteral("二号库 M1 张三: 66.67"), QStringLiteral("门市 M1 张三: 33.33")}));
    w.filter(u"goodsType")->radios[2]->setChecked(true);
    EXPECT_EQ(rows(w, {"Amount", "AmountShare", "MarginShare"}),
              QStringList{QStringLiteral("门市 A1 李四: 2 100.00 100.00")});
    w.filter(u"salesperson")->check->setChecked(true); // 张三 first: none of his lines is no handset
    EXPECT_TRUE(rows(w, {}).isEmpty());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的数据。"));
}

// Each goods statistic: an empty summary says so once (the chart and the
// detail say nothing), and a failing statement says the server's message.
TEST_P(RankingTest, EmptyResultsAndFailingStatements)
{
    const Statement broken{QStringLiteral("SELECT NoSuchColumn FROM NoSuchTable"), {}};
    const struct {
        const char *name;
        ReportDef (*describe)();
    } windows[] = {
        {"进货统计", purchaseStatReport}, {"销售统计", salesStatReport}, {"业绩排行", salesRankingReport}};
    const auto asked = [&] { return app->dialogs.asked.size(); };
    for (const auto &win : windows) {
        SCOPED_TRACE(win.name);
        app->dialogs.asked.clear();
        {
            TFReport w(app->ctx, win.describe());
            w.show();
            w.run();
            ASSERT_EQ(asked(), 1);
            EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的数据。"));
            EXPECT_EQ(app->dialogs.asked.last().caption, QStringLiteral("提示"));
            for (QRadioButton *b : w.groupingButtons)
                b->click();
            if (w.PageControl1->isTabVisible(2))
                w.PageControl1->setCurrentIndex(2);
            EXPECT_EQ(asked(), 1);
        }
        const auto run = [&](ReportDef def) {
            app->dialogs.asked.clear();
            auto w = std::make_unique<TFReport>(app->ctx, std::move(def));
            w->show();
            w->run();
            return w;
        };
        // The summary's statement fails: said, the grid left empty.
        ReportDef def = win.describe();
        if (def.pages.isEmpty())
            def.summary = [broken](TFData &, const ReportFilters &) { return broken; };
        else
            def.pages[0].list.statement = [broken](const ReportQuery &) { return broken; };
        auto w = run(def);
        EXPECT_EQ(asked(), 1);
        EXPECT_NE(app->dialogs.lastText(), QStringLiteral("没有符合条件的数据。"));
        EXPECT_FALSE(app->dialogs.lastText().isEmpty());
        EXPECT_FALSE(w->summary->isActive());
    }
    // With rows, the chart's and the detail's failures are said too.
    bill(BillKindId::Purchase, QStringLiteral("P1"), today, {{.price = QStringLiteral("10")}});
    bill(BillKindId::Sale, QStringLiteral("S1"), today,
         {{.price = QStringLiteral("10"), .salesperson = QStringLiteral("E1")}});
    for (const auto &win : windows) {
        SCOPED_TRACE(win.name);
        ReportDef def = win.describe();
        def.groupings[0].build = [broken](TFData &, const ReportFilters &) { return broken; };
        if (!def.pages.isEmpty())
            def.pages[2].list.statement = [broken](const ReportQuery &) { return broken; };
        app->dialogs.asked.clear();
        TFReport w(app->ctx, def);
        w.show();
        w.run();
        EXPECT_EQ(asked(), 1); // the chart
        EXPECT_TRUE(w.summary->recordCount() > 0);
        if (!def.pages.isEmpty()) {
            w.PageControl1->setCurrentIndex(2);
            EXPECT_EQ(asked(), 2); // the detail
            EXPECT_FALSE(w.detail->isActive());
        }
    }
}

VELMORA_ON_BOTH_ENGINES(RankingTest);

} // namespace
