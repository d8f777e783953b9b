// 号码库存统计 and 号码销售统计 over bills written straight into the tables.
#include "number_report_fixture.h"
#include "number_stat.h"
#include "report_preview.h"

#include "date_range.h"
#include "dbgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace
{
// Columns are read back in the order of the expected row texts below. In those rows kcs = ljs +
// drs - dcs - lxs - SumLose, e.g. 5+0-2-1-1 = 1 for 一店 移动.
const QStringList kStockStatFields{
    QStringLiteral("ckname"), QStringLiteral("NumberType"), QStringLiteral("ljs"),
    QStringLiteral("drs"),    QStringLiteral("dcs"),        QStringLiteral("lxs"),
    QStringLiteral("lfl"),    QStringLiteral("SumLose"),    QStringLiteral("kcs")};
// As the numbers traced below bear out, sl counts numbers sold and slb is its percent of all sold.
// zje sums line cost, jeb is its percent of all money, and zfl sums line rebates.
const QStringList kSaleStatFields{
    QStringLiteral("ck_ywy"), QStringLiteral("NumberType"), QStringLiteral("sl"), QStringLiteral("slb"),
    QStringLiteral("zje"),    QStringLiteral("jeb"),        QStringLiteral("zfl")};

// Example: numbers("1380000", 3, 1) gives {"13800003"}; `from` is appended as is, with no padding.
QStringList numbers(const char *prefix, int from, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromLatin1(prefix) + QString::number(from + i);
    return out;
}
} // namespace

class NumberStatTest : public NumberReportTest
{
};

TEST_P(NumberStatTest, StockStatisticsCountEveryMovementAndLoss)
{
    // Stock after these bills: 一店 holds 13800005, and 一店二楼 holds 13800001 and 13800002 of 移动 plus
    // 18600002 of 联通, four numbers in all.
    buy(QStringLiteral("R1"), day(1), QStringLiteral("移动"), One, numbers("1380000", 1, 5));
    buy(QStringLiteral("R2"), day(1), QStringLiteral("联通"), OneUpstairs, numbers("1860000", 1, 2));
    transfer(QStringLiteral("T1"), day(2), One, OneUpstairs, numbers("1380000", 1, 2));
    sell(QStringLiteral("S1"), day(3), One, numbers("1380000", 3, 1));
    lose(QStringLiteral("L1"), day(3), One, numbers("1380000", 4, 1));
    sell(QStringLiteral("S2"), day(5), OneUpstairs, numbers("1860000", 1, 1), "E2", 50, 7);
    TFReport w(app->ctx, numberStockStatReport());
    w.show();
    untickAll(w);
    w.run();
    // Every warehouse and type pair gets a row, moved or not. lfl is the rebate of sales from that
    // warehouse, 5 from S1 and 7 from S2, which the footer sums to 12.00.
    EXPECT_EQ(rows(w, kStockStatFields), (QStringList{
                                             QStringLiteral("一店|移动|5|0|2|1|5.00|1|1"),
                                             QStringLiteral("一店|联通|0|0|0|0|.00|0|0"),
                                             QStringLiteral("一店二楼|移动|0|2|0|0|.00|0|2"),
                                             QStringLiteral("一店二楼|联通|2|0|0|1|7.00|0|1"),
                                             QStringLiteral("二店|移动|0|0|0|0|.00|0|0"),
                                             QStringLiteral("二店|联通|0|0|0|0|.00|0|0"),
                                         }));
    // Without dates the stock column is what the stock holds.
    for (int r = 0; r < w.summary->recordCount(); ++r) {
        const int held =
            db().scalar(QStringLiteral(
                            "SELECT COUNT(*) FROM hmtycx_view WHERE StoreHouseName=:s AND NumberType=:t"),
                        {{QStringLiteral("s"),
                          w.summary->valueAt(r, w.summary->fieldIndex(QStringLiteral("ckname")))},
                         {QStringLiteral("t"),
                          w.summary->valueAt(r, w.summary->fieldIndex(QStringLiteral("NumberType")))}})
                .toInt();
        EXPECT_EQ(w.summary->displayText(r, w.summary->fieldIndex(QStringLiteral("kcs"))),
                  QString::number(held))
            << r;
    }
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("kcs")), QStringLiteral("4"));
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("lfl")), QStringLiteral("12.00"));
    // InAmount matches the total of the drs column, the two numbers moved into 一店二楼.
    ReportData data;
    w.def().printVariables(data, *w.summary, w.filters());
    EXPECT_EQ(data.variables.value(QStringLiteral("SumLose")), QStringLiteral("1"));
    EXPECT_EQ(data.variables.value(QStringLiteral("SumStock")), QStringLiteral("4"));
    EXPECT_EQ(data.variables.value(QStringLiteral("InAmount")), QStringLiteral("2"));

    // One warehouse, not every one whose name begins with it; dates cover whole days.
    setFilter(w, u"store", QStringLiteral("一店"));
    w.filter(u"dates")->check->setChecked(true);
    w.filter(u"dates")->dates->setDates(QDate(2026, 12, 2), QDate(2026, 12, 3));
    w.run();
    // Within dates the stock column is the same sum over the period only: 0+0-2-1-1 = -4.
    EXPECT_EQ(rows(w, kStockStatFields), (QStringList{QStringLiteral("一店|移动|0|0|2|1|5.00|1|-4"),
                                                      QStringLiteral("一店|联通|0|0|0|0|.00|0|0")}));
    EXPECT_TRUE(said().isEmpty());
}

TEST_P(NumberStatTest, StockStatisticsSayWhenThereIsNothing)
{
    // With no number types there is no pair to report, so the summary is empty and one message is
    // shown.
    db().exec(QStringLiteral("DELETE FROM NumberType"));
    TFReport w(app->ctx, numberStockStatReport());
    w.show();
    untickAll(w);
    w.run();
    EXPECT_EQ(w.summary->recordCount(), 0);
    EXPECT_EQ(said(), QStringList{QStringLiteral("没有符合条件的数据。")});
}

TEST_P(NumberStatTest, SalesStatisticsShareAllSalesByWarehouseOrSalesperson)
{
    // S1 sells two 移动 numbers at 100 with rebate 5 by 李四, and S2 sells one 联通 at 200 with rebate
    // 10 by 张三: three numbers and 400 in money overall.
    buy(QStringLiteral("R1"), day(1), QStringLiteral("移动"), One, numbers("1380000", 1, 3));
    buy(QStringLiteral("R2"), day(1), QStringLiteral("联通"), OneUpstairs, numbers("1860000", 1, 3));
    sell(QStringLiteral("S1"), day(2), One, numbers("1380000", 1, 2), "E2", 100, 5);
    sell(QStringLiteral("S2"), day(2), OneUpstairs, numbers("1860000", 1, 1), "E1", 200, 10);
    TFReport w(app->ctx, numberSaleStatReport());
    w.show();
    untickAll(w);
    // The groupings tick one another off; one is always chosen.
    EXPECT_TRUE(w.filter(u"byStore")->check->isChecked());
    setFilter(w, u"byStore", QStringLiteral("所有仓库"));
    w.run();
    // Example: 2 of 3 numbers gives 66.67 and 200 of 400 gives 50.00, while rebates of 2×5 and
    // 1×10 both give 10.00.
    EXPECT_EQ(rows(w, kSaleStatFields),
              (QStringList{QStringLiteral("一店|移动|2|66.67|200.00|50.00|10.00"),
                           QStringLiteral("一店二楼|联通|1|33.33|200.00|50.00|10.00")}));
    EXPECT_EQ(w.summary->field(QStringLiteral("ck_ywy")).label(), QStringLiteral("仓库名称"));

    struct Case {
        const char16_t *filter;
        const char *value;
        QStringList rows;
        const char *groupCaption;
    };
    const Case cases[] = {
        // the warehouse itself; the shares stay shares of all sales
        {u"byStore", "一店", {"一店|移动|2|66.67|200.00|50.00|10.00"}, "仓库名称"},
        {u"byClerk",
         "所有业务员",
         {"张三|联通|1|33.33|200.00|50.00|10.00", "李四|移动|2|66.67|200.00|50.00|10.00"},
         "业务员"},
        {u"byClerk", "李四", {"李四|移动|2|66.67|200.00|50.00|10.00"}, "业务员"},
        {u"type", "联通", {"一店二楼|联通|1|33.33|200.00|50.00|10.00"}, "仓库名称"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        untickAll(w);
        setFilter(w, u"byStore", QStringLiteral("所有仓库"));
        setFilter(w, c.filter, QString::fromUtf8(c.value));
        // Ticking the salesperson grouping unticks the warehouse grouping.
        if (QStringView(c.filter) == u"byClerk") {
            EXPECT_FALSE(w.filter(u"byStore")->check->isChecked());
        }
        w.run();
        EXPECT_EQ(rows(w, kSaleStatFields), c.rows);
        // The group column's caption follows the chosen grouping, including under a type filter,
        // where the warehouse grouping stays.
        EXPECT_EQ(w.summary->field(QStringLiteral("ck_ywy")).label(), QString::fromUtf8(c.groupCaption));
    }
    // These come from the last case, the 联通 filter: its single row's money of 200 becomes
    // Summoney.
    ReportData data;
    w.def().printVariables(data, *w.summary, w.filters());
    EXPECT_EQ(data.variables.value(QStringLiteral("ck_ywy")), QStringLiteral("仓库名称"));
    EXPECT_EQ(data.variables.value(QStringLiteral("ck_")), QStringLiteral("所有仓库"));
    EXPECT_EQ(data.variables.value(QStringLiteral("Summoney")), QStringLiteral("200.00"));

    // Outside the dates there is nothing.
    untickAll(w);
    // Both sales are on day 2, so a range from day 3 leaves nothing and the window says so.
    w.filter(u"byStore")->check->setChecked(true);
    w.filter(u"dates")->check->setChecked(true);
    w.filter(u"dates")->dates->setDates(QDate(2026, 12, 3), QDate(2026, 12, 9));
    w.run();
    EXPECT_EQ(said(), QStringList{QStringLiteral("没有符合条件的数据。")});
}

TEST_P(NumberStatTest, SalesStatisticsOpenOnAllAndEnterMovesPastTheChecks)
{
    buy(QStringLiteral("R1"), day(1), QStringLiteral("移动"), One, numbers("1380000", 1, 1));
    buy(QStringLiteral("R2"), day(1), QStringLiteral("联通"), OneUpstairs, numbers("1860000", 1, 1));
    sell(QStringLiteral("S1"), day(2), One, numbers("1380000", 1, 1), "E2");
    sell(QStringLiteral("S2"), day(2), OneUpstairs, numbers("1860000", 1, 1), "E1");
    TFReport w(app->ctx, numberSaleStatReport());
    w.show();
    // As opened, both groupings pick their all-items entry.
    EXPECT_EQ(w.filter(u"byStore")->combo->currentText(), QStringLiteral("所有仓库"));
    EXPECT_EQ(w.filter(u"byClerk")->combo->currentText(), QStringLiteral("所有业务员"));
    // As opened (bar the dates) every warehouse's sales are counted.
    w.filter(u"dates")->check->setChecked(false);
    w.run();
    EXPECT_EQ(rows(w, {QStringLiteral("ck_ywy"), QStringLiteral("sl")}),
              (QStringList{QStringLiteral("一店|1"), QStringLiteral("一店二楼|1")}));

    // Enter on a check box moves on and leaves the box as it was; on 统计 it runs.
    for (const char16_t *key : {u"dates", u"type", u"byStore", u"byClerk"}) {
        SCOPED_TRACE(QStringView(key).toString().toStdString());
        QCheckBox *check = w.filter(key)->check;
        const bool was = check->isChecked();
        focusOn(check);
        QTest::keyClick(check, Qt::Key_Return);
        EXPECT_EQ(check->isChecked(), was);
        EXPECT_NE(QApplication::focusWidget(), check);
    }
    // The boxes keep their state through Enter, so the warehouse grouping is still ticked for the
    // run below.
    EXPECT_TRUE(w.filter(u"byStore")->check->isChecked());
    // Closing the summary first lets isActive show that Enter on the button ran the statistic
    // again.
    w.summary->close();
    focusOn(w.StatButton);
    QTest::keyClick(w.StatButton, Qt::Key_Return);
    EXPECT_TRUE(w.summary->isActive());
}

TEST_P(NumberStatTest, SalesSharesAreZeroOnAZeroTotal)
{
    buy(QStringLiteral("R1"), day(1), QStringLiteral("移动"), One, numbers("1380000", 1, 2));
    // Zero cost and rebate make the money total zero, so its shares print as .00 while the count
    // share is 2 of 2, giving 100.00.
    sell(QStringLiteral("S1"), day(2), One, numbers("1380000", 1, 2), "E2", 0, 0);
    TFReport w(app->ctx, numberSaleStatReport());
    w.show();
    untickAll(w);
    setFilter(w, u"byStore", QStringLiteral("所有仓库"));
    w.run();
    EXPECT_EQ(rows(w, kSaleStatFields), QStringList{QStringLiteral("一店|移动|2|100.00|.00|.00|.00")});
}

VELMORA_ON_BOTH_ENGINES(NumberStatTest);
