// 收支对比 and 资金帐户 on both engines: a row per bill kind with the warehouse
// left to the kinds that have one, the paid lines of the detail, each
// account's balances in whole days and its history.
#include "stat_money_fixture.h"

#include "date_range.h"
#include "dbgrid.h"
#include "report_chart.h"
#include "report_panel.h"
#include "report_preview.h"
#include "stat_money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

namespace
{

using BalanceTest = MoneyStatTest;

const QStringList kBalance{QStringLiteral("收支项目"), QStringLiteral("收入金额"), QStringLiteral("支出金额")};

TEST_P(BalanceTest, ARowPerKindAndTheWarehouseOnlyWhereTheKindHasOne)
{
    // Today: everything in the second warehouse, except the purchase.
    goodsBill(1, "P1", at(0, 9), "30", store1);
    goodsBill(2, "PR1", at(0, 9), "5", store2);
    goodsBill(3, "S1", at(0, 9), "50", store2);
    goodsBill(4, "SR1", at(0, 9), "6", store2);
    // The receipt line settling a handset counts nowhere here.
    moneyBill(10, "G1", at(0, 9), {{"40", ""}, {"15", "35IMEI"}}, store2);
    moneyBill(11, "F1", at(0, 9), {{"20", ""}}, store2);
    moneyBill(12, "Q1", at(0, 9), {{"12", "返利"}});
    moneyBill(13, "C1", at(0, 23), {{"9", "房租"}});
    repairIncome("W1", at(0, 23, 30), "8", cash);
    numberSale("N1", at(0, 9), "25", store2, cash);
    // Outside the day.
    goodsBill(3, "S0", at(-1, 23, 59), "1000", store2);
    numberSale("N2", at(1, 0), "1000", store2, cash);

    TFReport w(app->ctx, balanceReport());
    w.show();
    w.run();
    EXPECT_EQ(shown(*w.summary, kBalance),
              (QStringList{"进货单||30.00", "进货退货单|5.00|", "销售单|50.00|", "销售退货单||6.00", "收款单|40.00|",
                           "付款单||20.00", "其它收入单|12.00|", "费用单||9.00", "维修收入单|8.00|", "号码收入单|25.00|"}));
    EXPECT_EQ(w.label(u"IncomeLabel")->text(), QStringLiteral("收入总金额：140.00"));
    EXPECT_EQ(w.label(u"ExpenseLabel")->text(), QStringLiteral("支出总金额：65.00"));
    EXPECT_EQ(w.label(u"ProfitLabel")->text(), QStringLiteral("利润：75.00"));
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("收入金额")), QStringLiteral("140.00"));

    // The first warehouse: its purchase, and the kinds that have no warehouse.
    w.filter(u"store")->check->setChecked(true);
    w.filter(u"store")->combo->setCurrentText(QStringLiteral("门市"));
    w.run();
    EXPECT_EQ(shown(*w.summary, kBalance),
              (QStringList{"进货单||30.00", "进货退货单||", "销售单||", "销售退货单||", "收款单||", "付款单||",
                           "其它收入单|12.00|", "费用单||9.00", "维修收入单|8.00|", "号码收入单|25.00|"}));
    EXPECT_EQ(w.label(u"ProfitLabel")->text(), QStringLiteral("利润：6.00"));

    // Every day, every warehouse.
    w.filter(u"store")->check->setChecked(false);
    w.filter(u"dates")->dates->setTicked(false);
    w.run();
    EXPECT_EQ(shown(*w.summary, kBalance).value(2), QStringLiteral("销售单|1,050.00|"));
    EXPECT_EQ(shown(*w.summary, kBalance).value(9), QStringLiteral("号码收入单|1,025.00|"));
    // The chart: two lines over the kinds, five a page.
    EXPECT_TRUE(w.groupingButtons.value(0)->isChecked());
    EXPECT_EQ(w.Chart->pageCount(), 2);
    EXPECT_EQ(w.Chart->pageLabels().first(), QStringLiteral("进货单"));
    EXPECT_TRUE(app->dialogs.asked.isEmpty()) << app->dialogs.lastText().toStdString();
}

TEST_P(BalanceTest, TheDetailListsPaidLinesOnTheirPaymentDay)
{
    // Sold yesterday, one line paid today, one never; another sale today unpaid.
    goodsBill(3, "S1", at(-1, 15), "0");
    Line unpaid;
    unpaid.amount = QStringLiteral("60");
    writeLine(*billSearchKind(3), QStringLiteral("S1"), unpaid);
    app->db().exec(QStringLiteral("UPDATE SellDetail SET GatheringStates = 1, GatheringDate = :d WHERE OrderID = 'S1' "
                                  "AND TotalCost = 40"),
                   {{QStringLiteral("d"), at(0, 23, 30)}});
    goodsBill(3, "S2", at(0, 9), "0");
    // Other income in two items: a row per item.
    moneyBill(12, "Q1", at(0, 9), {{"12", "返利"}, {"3", "返利"}});
    app->db().exec(QStringLiteral("INSERT INTO CostItem(ItemTypeID, ItemName) VALUES(0,'租金')"));
    moneyBill(12, "Q2", at(0, 10), {{"7", "租金"}});

    TFReport w(app->ctx, balanceReport());
    w.show();
    w.run();
    const QStringList detail{QStringLiteral("日期"), QStringLiteral("单据类型"), QStringLiteral("单据号"),
                             QStringLiteral("收支项目"), QStringLiteral("收入金额"), QStringLiteral("支出金额")};
    w.PageControl1->setCurrentIndex(2);
    w.summary->moveTo(2); // 销售单
    EXPECT_EQ(shown(*w.detail, detail), QStringList{"2026-12-11|销售单|S1|销售单|40.00|"});
    w.summary->moveTo(6); // 其它收入单
    EXPECT_EQ(shown(*w.detail, detail),
              (QStringList{"2026-12-11|其它收入单|Q1|返利|15.00|", "2026-12-11|其它收入单|Q2|租金|7.00|"}));

    QString printed;
    app->dialogs.onDialog([&](QDialog *d) {
        printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
        return 0;
    });
    w.print(); // the detail, on its page
    EXPECT_TRUE(printed.contains(QStringLiteral("租金"))) << printed.toStdString();

    // Paid yesterday: nothing that day.
    w.filter(u"dates")->dates->setDates(day.addDays(-1), day.addDays(-1));
    w.run();
    w.summary->moveTo(2);
    EXPECT_TRUE(shown(*w.detail, detail).isEmpty());

    // Printed on its page with the totals under the summary.
    app->dialogs.onDialog([&](QDialog *d) {
        printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
        return 0;
    });
    w.PageControl1->setCurrentIndex(0);
    w.print();
    EXPECT_TRUE(printed.contains(QStringLiteral("收入总金额：0.00"))) << printed.toStdString();
}

using AccountTest = MoneyStatTest;

const QStringList kAccounts{QStringLiteral("AccountName"), QStringLiteral("Yesterday_Cost"), QStringLiteral("IN_Cost"),
                            QStringLiteral("Out_Cost"), QStringLiteral("TempCost")};
const QStringList kHistory{QStringLiteral("单据类型"), QStringLiteral("单据号"), QStringLiteral("金额"),
                           QStringLiteral("付款单位"), QStringLiteral("收款单位")};

TEST_P(AccountTest, BalancesInWholeDaysAndATransferNetsToZero)
{
    app->db().exec(QStringLiteral("UPDATE CostAccount SET Cost = 100 WHERE AccountID = :a"), {{QStringLiteral("a"), cash}});
    goodsBill(3, "S0", at(-1, 23, 59), "50");              // before the day
    goodsBill(1, "P1", at(0, 0), "30");                    // the day's first minute
    moneyBill(10, "G1", at(0, 23, 30), {{"40", ""}, {"15", "35IMEI"}}); // the IMEI line moves no balance
    transfer("T1", at(0, 12), "20", cash, bank);
    numberSale("N1", at(0, 9), "25", store1, bank);
    repairIncome("W1", at(0, 23, 59), "8", bank);
    moneyBill(12, "Q1", at(1, 0), {{"7", "返利"}}); // the next day

    TFReport w(app->ctx, accountReport());
    w.show();
    EXPECT_EQ(w.PageControl1->tabText(1), QStringLiteral("业务历程"));
    w.run(); // start = end = today
    EXPECT_EQ(shown(*w.summary, kAccounts),
              (QStringList{"现金|150.00|40.00|50.00|140.00", "银行|.00|53.00|.00|53.00"}));
    // The sum of the balances is the opening amount and what came in and went out.
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("TempCost")), QStringLiteral("193.00"));

    // Over two days the next day's income joins both the period and the balance.
    w.filter(u"dates")->dates->setDates(day.addDays(-1), day.addDays(1));
    w.run();
    EXPECT_EQ(shown(*w.summary, kAccounts).value(0), QStringLiteral("现金|100.00|97.00|50.00|147.00"));
    EXPECT_TRUE(app->dialogs.asked.isEmpty()) << app->dialogs.lastText().toStdString();
}

TEST_P(AccountTest, TheHistoryFollowsTheAccountWithItsOwnDates)
{
    goodsBill(3, "S0", at(-1, 9), "50");
    goodsBill(1, "P1", at(0, 9), "30");
    moneyBill(10, "G1", at(0, 10), {{"40", ""}, {"15", "35IMEI"}});
    transfer("T1", at(0, 12), "20", cash, bank);
    numberSale("N1", at(0, 13), "25", store1, bank);
    repairIncome("W1", at(0, 23, 30), "8", bank);

    TFReport w(app->ctx, accountReport());
    w.show();
    w.run();
    DataSet *history = w.list(u"DBGridEh2");
    ASSERT_TRUE(history);
    // Its own dates, today: the receipt whole, the IMEI line too.
    EXPECT_EQ(shown(*history, kHistory),
              (QStringList{"进货单|P1|30.00|本单位|O'Neil 商行", "收款单|G1|55.00|O'Neil 商行|本单位",
                           "提现、存款、转帐单(付款)|T1|20.00|本帐户|银行"}));
    w.summary->moveTo(1);
    EXPECT_EQ(shown(*history, kHistory),
              (QStringList{"提现、存款、转帐单(收款)|T1|20.00|现金|本帐户", "号码收入单|N1|25.00|顾客|本单位",
                           "维修收入单|W1|8.00|顾客|本单位"}));

    // Its 统计 with other dates; the main panel's run keeps them.
    w.summary->moveTo(0);
    ReportPanel *own = w.pagePanel(1);
    ASSERT_TRUE(own);
    own->filter(u"dates")->dates->setDates(day.addDays(-1), day.addDays(-1));
    w.PageControl1->setCurrentIndex(1);
    QTest::keyClick(w.grid(u"DBGridEh2")->view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(shown(*history, kHistory), QStringList{"销售单|S0|50.00|O'Neil 商行|本单位"});
    own->filter(u"dates")->dates->setTicked(false);
    w.run();
    EXPECT_EQ(shown(*history, kHistory).size(), 4);

    // Printed and exported from its page.
    QString printed;
    app->dialogs.onDialog([&](QDialog *d) {
        printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
        return 0;
    });
    w.print();
    EXPECT_TRUE(printed.contains(QStringLiteral("本单位"))) << printed.toStdString();
}

VELMORA_ON_BOTH_ENGINES(BalanceTest);
VELMORA_ON_BOTH_ENGINES(AccountTest);

} // namespace
