// 其它收入统计 and 费用统计 on both engines: totals, detail, chart pages, the
// filters, and a failing statement said rather than shown as empty.
#include "shop_fixture.h"

#include "dataset.h"
#include "dataset_model.h"
#include "date_range.h"
#include "dbgrid.h"
#include "money_reports.h"
#include "report_chart.h"
#include "report_preview.h"

#include <QTextDocument>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Builds on ShopTest, whose app, today and write() these tests use: set-up adds one income item,
// income() writes bills, and the two readers turn the summary and detail grids into plain lists
// that can be compared whole.
class MoneyReportTest : public ShopTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, before anything here touches app.
        ShopTest::SetUp();
        // Points the program folder at the parent of the compile-time report directory, so the
        // windows read their report files from the source tree.
        app->ctx.programFolder = QStringLiteral(VELMORA_REPORT_DIR "/..");
        // A second item of type 0 next to the fixture's own, so the item filter has two income
        // items to list and the totals have two rows.
        app->db().exec(QStringLiteral("INSERT INTO CostItem(ItemTypeID, ItemName) VALUES(0,'租金收入')"));
    }
    // Kind 12 is the income bill the tests count by default and 13 the expense bill; each (item,
    // amount) pair becomes one line, with the amount passed as text.
    void income(const QString &orderId, const QDateTime &when, QList<std::pair<QString, QString>> lines, int kind = 12,
                const QString &partner = QStringLiteral("K1"))
    {
        Bill b;
        b.kind = kind;
        b.orderId = orderId;
        b.when = when;
        b.partner = partner;
        // Emptied first so the bill carries exactly the given pairs, whatever a default Bill
        // holds.
        b.lines.clear();
        for (const auto &[item, amount] : lines) {
            Line l;
            l.item = item;
            l.amount = amount;
            b.lines << l;
        }
        write(b);
    }
    // (item, amount) of the summary grid.
    QList<std::pair<QString, QString>> summary(TFReport &w)
    {
        QList<std::pair<QString, QString>> out;
        // ItemName is read as the raw value but Cost as display text, so expectations compare the
        // grid's formatting, thousands separator and two decimals included.
        for (int r = 0; r < w.summary->recordCount(); ++r)
            out.append({w.summary->valueAt(r, w.summary->fieldIndex(QStringLiteral("ItemName"))).toString(),
                        w.summary->displayText(r, w.summary->fieldIndex(QStringLiteral("Cost")))});
        return out;
    }
    QStringList detailNumbers(TFReport &w)
    {
        // Order numbers of the detail rows, in the order the detail grid holds them.
        QStringList out;
        for (int r = 0; r < w.detail->recordCount(); ++r)
            out << w.detail->valueAt(r, w.detail->fieldIndex(QStringLiteral("OrderID"))).toString();
        return out;
    }
};

// Q1 at 9:00 and Q2 at 18:00 fall on the day the range starts ticked on; Q0 falls on the day
// before and C1 is an expense bill. 返利 is 1200 + 25.5 = 1,225.50 and 租金收入 is 10, with a footer of
// 1,235.50. Q2 counting shows that the range's end takes in the whole of its last day.
TEST_P(MoneyReportTest, ItemTotalsIncludeTheWholeLastDayAndTheDetailFollowsTheRow)
{
    const QDate day = today.date();
    income(QStringLiteral("Q1"), QDateTime(day, QTime(9, 0)), {{QStringLiteral("返利"), QStringLiteral("1200")}});
    income(QStringLiteral("Q2"), QDateTime(day, QTime(18, 0)),
           {{QStringLiteral("返利"), QStringLiteral("25.5")}, {QStringLiteral("租金收入"), QStringLiteral("10")}});
    income(QStringLiteral("Q0"), QDateTime(day.addDays(-1), QTime(18, 0)), {{QStringLiteral("返利"), QStringLiteral("7")}});
    income(QStringLiteral("C1"), QDateTime(day, QTime(9, 0)), {{QStringLiteral("房租"), QStringLiteral("99")}}, 13);

    TFReport w(app->ctx, otherEarningReport());
    w.show();
    EXPECT_EQ(w.PageControl1->tabText(0), QStringLiteral("其它收入统计表"));
    EXPECT_EQ(w.PageControl1->tabText(1), QStringLiteral("其它收入统计图"));
    EXPECT_EQ(w.PageControl1->tabText(2), QStringLiteral("其它收入明细"));
    EXPECT_EQ(w.filter(u"item")->combo->count(), 2); // income items only
    w.run();
    EXPECT_EQ(summary(w), (QList<std::pair<QString, QString>>{{QStringLiteral("返利"), QStringLiteral("1,225.50")},
                                                              {QStringLiteral("租金收入"), QStringLiteral("10.00")}}));
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("Cost")), QStringLiteral("1,235.50"));
    EXPECT_EQ(detailNumbers(w), (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2")}));
    EXPECT_EQ(w.detail->text(QStringLiteral("ClientName")), QStringLiteral("O'Neil 商行"));
    EXPECT_EQ(w.detail->text(QStringLiteral("ClerkName")), QStringLiteral("张三"));
    // The second summary row is 租金收入, which only Q2 carries, so the detail narrows to that one
    // bill.
    w.summary->moveTo(1);
    EXPECT_EQ(detailNumbers(w), QStringList{QStringLiteral("Q2")});
    // The chart of the first grouping: the day, whole.
    EXPECT_TRUE(w.groupingButtons[0]->isChecked());
    EXPECT_EQ(w.Chart->pageLabels(), QStringList{day.toString(Qt::ISODate)});

    QString printed;
    // Catches the preview dialog that print opens and keeps its plain text; returning 0 closes it.
    app->dialogs.onDialog([&](QDialog *d) {
        printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
        return 0;
    });
    w.print();
    EXPECT_TRUE(printed.contains(QStringLiteral("1,225.50"))) << printed.toStdString();
    // The third page is the detail, so this print shows the bills with their client names rather
    // than the totals.
    w.PageControl1->setCurrentIndex(2);
    app->dialogs.onDialog([&](QDialog *d) {
        printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
        return 0;
    });
    w.print(); // the detail, on its page
    EXPECT_TRUE(printed.contains(QStringLiteral("O'Neil"))) << printed.toStdString();

    // Unticked date: every day, the detail unlimited too.
    w.filter(u"dates")->dates->setTicked(false);
    w.run();
    // Q0's 7 now joins the earlier 1,225.50 to give 1,232.50.
    EXPECT_EQ(summary(w).first().second, QStringLiteral("1,232.50"));
    EXPECT_EQ(detailNumbers(w), (QStringList{QStringLiteral("Q0"), QStringLiteral("Q1"), QStringLiteral("Q2")}));
}

// Twelve items with amounts 1 to 12 under the second grouping: at five bars a page the chart has
// pages of 5, 5 and 2.
TEST_P(MoneyReportTest, TwelveItemsChartInPagesOfFive)
{
    for (int i = 1; i <= 12; ++i) {
        // The number is padded to two digits, 项目01 to 项目12, so the names sort in numeric order.
        const QString item = QStringLiteral("项目%1").arg(i, 2, 10, QLatin1Char('0'));
        app->db().exec(QStringLiteral("INSERT INTO CostItem(ItemTypeID, ItemName) VALUES(0,:n)"), {{QStringLiteral("n"), item}});
        income(QStringLiteral("I%1").arg(i), today, {{item, QString::number(i)}});
    }
    TFReport w(app->ctx, otherEarningReport());
    w.show();
    w.run();
    // The second grouping button is clicked after the run, so the chart is rebuilt from rows that
    // are already loaded.
    w.groupingButtons[1]->click();
    ASSERT_EQ(w.Chart->pageCount(), 3);
    QList<int> sizes;
    for (int p = 0; p < 3; ++p) {
        w.Chart->showPage(p);
        sizes << int(w.Chart->pageLabels().size());
    }
    EXPECT_EQ(sizes, (QList<int>{5, 5, 2}));
    w.Chart->nextPage(); // past the last page: stays
    EXPECT_EQ(w.Chart->page(), 2);
}

// Q1 goes to partner K1 with 5 and Q2 to K2 with 7. Each typed text must leave exactly one summary
// row. The text matches a partner's name first and otherwise its number, and the name's % _ and
// quote are taken as plain characters.
TEST_P(MoneyReportTest, FiltersPartnerByNameOrElseByNumberAndAccountAndClerk)
{
    income(QStringLiteral("Q1"), today, {{QStringLiteral("返利"), QStringLiteral("5")}}, 12, QStringLiteral("K1"));
    income(QStringLiteral("Q2"), today, {{QStringLiteral("返利"), QStringLiteral("7")}}, 12, QStringLiteral("K2"));
    TFReport w(app->ctx, otherEarningReport());
    w.show();
    w.filter(u"partner")->check->setChecked(true);
    const struct {
        const char *typed;
        const char *total;
    } cases[] = {{"neil", "5.00"}, {"K2", "7.00"}, {"%_", "7.00"}, {"'", "5.00"}};
    for (const auto &c : cases) {
        w.filter(u"partner")->edit->setText(QString::fromUtf8(c.typed));
        w.run();
        ASSERT_EQ(w.summary->recordCount(), 1) << c.typed;
        EXPECT_EQ(w.summary->displayText(0, w.summary->fieldIndex(QStringLiteral("Cost"))), QString::fromUtf8(c.total))
            << c.typed;
    }
    // A quote, backslash and percent mix, and ten thousand characters: each still runs to an
    // active, empty result.
    for (const QString &hostile : {QStringLiteral("x'\\%"), QString(10000, QLatin1Char('y'))}) {
        w.filter(u"partner")->edit->setText(hostile);
        w.run();
        EXPECT_TRUE(w.summary->isActive());
        EXPECT_EQ(w.summary->recordCount(), 0);
    }
    // None of these runs raised a dialog.
    EXPECT_TRUE(app->dialogs.asked.isEmpty());

    w.filter(u"partner")->check->setChecked(false);
    w.filter(u"clerk")->check->setChecked(true);
    w.filter(u"clerk")->combo->setCurrentText(QStringLiteral("李四"));
    w.run();
    // The clerk chosen by this name wrote none of the bills, so nothing is counted.
    EXPECT_EQ(w.summary->recordCount(), 0);
    w.filter(u"clerk")->combo->setCurrentText(QStringLiteral("张三"));
    w.filter(u"account")->check->setChecked(true);
    w.filter(u"account")->combo->setCurrentText(QStringLiteral("现金"));
    w.run();
    // Both bills were written by the other clerk and paid into this account, so 5 + 7 give 12.00.
    EXPECT_EQ(summary(w).value(0).second, QStringLiteral("12.00"));
}

// Runs the same checks once for income (kind 12) and once for expenses (kind 13), each with its
// own item, number prefix and report.
TEST_P(MoneyReportTest, TheChosenClerkCountsNotHisNamesakeAndAnEmptyPartnerIsNoCondition)
{
    // Two clerks named 张三: E1 and E3.
    app->db().exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, DepartID) VALUES('E3','张三','001')"));
    for (int kind : {12, 13}) {
        SCOPED_TRACE(kind);
        const QString item = kind == 12 ? QStringLiteral("返利") : QStringLiteral("房租");
        const QString prefix = kind == 12 ? QStringLiteral("Q") : QStringLiteral("C");
        Bill b;
        b.kind = kind;
        b.when = today;
        // One line is reused; only its amount changes from bill to bill.
        b.lines = {Line{}};
        b.lines[0].item = item;
        const struct {
            const char *number, *clerk, *partner, *amount;
        } bills[] = {{"1", "E1", "K1", "5"}, {"2", "E3", "K2", "7"}, {"3", "E3", "K3", "11"}};
        for (const auto &x : bills) {
            b.orderId = prefix + QString::fromLatin1(x.number);
            b.clerk = QString::fromLatin1(x.clerk);
            b.partner = QString::fromLatin1(x.partner);
            b.lines[0].amount = QString::fromLatin1(x.amount);
            write(b);
        }
        // A fresh window for each kind, destroyed at the end of the pass.
        auto w = std::make_unique<TFReport>(app->ctx, kind == 12 ? otherEarningReport() : chargeReport());
        w->show();
        auto total = [&] {
            w->run();
            // An empty string stands for no row, so a clerk without bills compares with "".
            return w->summary->recordCount() == 0 ? QString()
                                                  : w->summary->displayText(0, w->summary->fieldIndex(QStringLiteral("Cost")));
        };
        // Ticked with an empty box: every partner.
        w->filter(u"partner")->check->setChecked(true);
        w->filter(u"partner")->edit->clear();
        EXPECT_EQ(total(), QStringLiteral("23.00"));
        w->filter(u"partner")->check->setChecked(false);

        QComboBox *clerks = w->filter(u"clerk")->combo;
        w->filter(u"clerk")->check->setChecked(true);
        ASSERT_EQ(clerks->count(), 3);
        // Indexes, not names: index 0 is E1 alone (5.00) and index 2 is E3 (7 + 11 = 18.00), never
        // merged by the shared name. Index 1 has no bills.
        for (const auto &[index, expected] : {std::pair{0, "5.00"}, std::pair{2, "18.00"}, std::pair{1, ""}}) {
            clerks->setCurrentIndex(index);
            EXPECT_EQ(total(), QString::fromLatin1(expected)) << clerks->currentText().toStdString() << index;
        }
        // The detail's date reads as the bill and its printout name it.
        const int dateColumn = w->DetailGrid->model()->columnOfField(kind == 12 ? QStringLiteral("GatheringDate")
                                                                               : QStringLiteral("PaymentDate"));
        EXPECT_EQ(w->DetailGrid->model()->headerData(dateColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
                  kind == 12 ? QStringLiteral("收款日期") : QStringLiteral("付款日期"));
        // Report grids choose whole rows.
        EXPECT_EQ(w->SummaryGrid->view()->selectionBehavior(), QAbstractItemView::SelectRows);
    }
}

// With Q1 (income) and C1 (expense) on the same day, only C1's 99 appears in both the totals and
// the detail.
TEST_P(MoneyReportTest, ExpensesCountOnlyExpenseBills)
{
    income(QStringLiteral("Q1"), today, {{QStringLiteral("返利"), QStringLiteral("5")}});
    income(QStringLiteral("C1"), today, {{QStringLiteral("房租"), QStringLiteral("99")}}, 13);
    TFReport w(app->ctx, chargeReport());
    w.show();
    EXPECT_EQ(w.PageControl1->tabText(2), QStringLiteral("费用明细"));
    EXPECT_EQ(w.groupingButtons[0]->text(), QStringLiteral("按支出日期"));
    w.run();
    EXPECT_EQ(summary(w), (QList<std::pair<QString, QString>>{{QStringLiteral("房租"), QStringLiteral("99.00")}}));
    EXPECT_EQ(detailNumbers(w), QStringList{QStringLiteral("C1")});
}

TEST_P(MoneyReportTest, AFailingStatementIsSaidNotShownAsEmpty)
{
    ReportDef def = otherEarningReport();
    // The summary statement is replaced by one that reads a table that does not exist, so the run
    // fails on either engine.
    def.summary = [](TFData &, const ReportFilters &) {
        return Statement{QStringLiteral("SELECT ItemName FROM NoSuchTable"), {}};
    };
    TFReport w(app->ctx, def);
    w.show();
    w.run();
    // Exactly one dialog reports the failure, and its text is not empty.
    ASSERT_EQ(app->dialogs.asked.size(), 1);
    EXPECT_FALSE(app->dialogs.lastText().isEmpty());
    EXPECT_FALSE(w.summary->isActive());
    // Print and export do nothing before a statistic.
    w.print();
    w.exportList();
    // Print and export after the failure add no second dialog.
    EXPECT_EQ(app->dialogs.asked.size(), 1);
}

// Instantiates each TEST_P of this fixture once per database engine.
VELMORA_ON_BOTH_ENGINES(MoneyReportTest);

} // namespace
