// 提成统计 and 工资统计 over a small archive, on both engines: sums per clerk
// and item, the filters (month as two numbers, a department and duty by key,
// text taken literally), item columns headed and shown as WageItem says, the
// charts' groupings with months in calendar order, printing the grid, and
// opening from the menu under the commission right.
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "mainwindow.h"
#include "pay_stat_windows.h"
#include "report_chart.h"
#include "report_preview.h"
#include "report_window.h"
#include "testapp.h"
#include "wage_windows.h"
#include "window_catalog.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Collects the header captions of the columns the view shows, in model order, skipping hidden
// columns, so an item hidden in WageItem is absent from the result even if the model still carries
// its column.
QStringList headings(DBGrid *grid)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->view()->isColumnHidden(c))
            out << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// Every page's labels of the chart, in order.
QStringList chartLabels(ReportChart *chart)
{
    // Walks every page of the chart, since one page may not hold every bar, and joins their labels
    // in page order.
    QStringList out;
    for (int p = 0; p < chart->pageCount(); ++p) {
        chart->showPage(p);
        out << chart->pageLabels();
    }
    // Leaves the chart on page 0 whichever page it was on before, so reading the labels doesn't
    // change the page later checks see.
    chart->showPage(0);
    return out;
}

// Takes the list by value and returns it sorted, for comparing labels whose order depends on the
// database's collation rather than on the report.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// The radio buttons' captions in the order given, used to check the grouping choices and their
// order.
QStringList captions(const QList<QRadioButton *> &buttons)
{
    QStringList out;
    for (QRadioButton *b : buttons)
        out << b->text();
    return out;
}

} // namespace

// Fixture run once per Engine; each test gets a new TestApp on that engine, seeded with two
// departments and two duties that every derived fixture builds on.
class PayStatTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        exec("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部'),('002','维修部')");
        exec("INSERT INTO Affair(AffairName) VALUES('店长')");
        exec("INSERT INTO Affair(AffairName) VALUES('店员')");
        // AffairID is left out of the inserts, so the ids are read back by name instead of
        // assumed; later rows refer to duties through these two numbers.
        manager = db().scalar(QStringLiteral("SELECT AffairID FROM Affair WHERE AffairName = '店长'")).toInt();
        clerk = db().scalar(QStringLiteral("SELECT AffairID FROM Affair WHERE AffairName = '店员'")).toInt();
    }
    // Fails any test that queued a dialog answer which no dialog consumed.
    void TearDown() override { EXPECT_FALSE(app->dialogs.pendingAnswers()) << "answers left over"; }
    Database &db() { return app->db(); }
    void exec(const char *sql) { db().exec(QString::fromUtf8(sql)); }

    // Inserts one PutCost row; a null item or item name becomes a SQL NULL, and the wage is parsed
    // from Latin-1 text into Money, so "50.5" is stored as 50.50.
    void commission(int year, int month, const char *id, const char *name, const char *depart, const char *item,
                    const char *itemName, const char *wage)
    {
        db().exec(QStringLiteral("INSERT INTO PutCost(PutCostYear, PutCostMonth, ClerkID, ClerkName, DepartID, ItemID, "
                                 "ItemName, PutCostWage) VALUES(:y, :m, :c, :n, :d, :i, :in, :w)"),
                  {{QStringLiteral("y"), year},
                   {QStringLiteral("m"), month},
                   {QStringLiteral("c"), QString::fromUtf8(id)},
                   {QStringLiteral("n"), QString::fromUtf8(name)},
                   {QStringLiteral("d"), QString::fromUtf8(depart)},
                   {QStringLiteral("i"), item ? QVariant(QString::fromUtf8(item)) : QVariant()},
                   {QStringLiteral("in"), itemName ? QVariant(QString::fromUtf8(itemName)) : QVariant()},
                   {QStringLiteral("w"), QVariant::fromValue(Money::parse(QString::fromLatin1(wage)))}});
    }
    // An archived wage row: the basic pay, gross and net.
    void wage(int year, int month, const char *id, const char *name, const char *depart, int duty, const char *basic,
              const char *net)
    {
        // The net amount is bound three times: Wage19, Wage20 and PracticalWage all receive it,
        // and Wage03 is always 7, so only Wage01 and the net columns vary between rows.
        const QVariant n = QVariant::fromValue(Money::parse(QString::fromLatin1(net)));
        db().exec(QStringLiteral("INSERT INTO Wage(PutCostYear, PutCostMonth, ClerkID, ClerkName, DepartID, AffairID, "
                                 "Wage01, Wage03, Wage19, Wage20, PracticalWage) "
                                 "VALUES(:y, :m, :c, :n, :d, :a, :b, 7, :g, :net, :net)"),
                  {{QStringLiteral("y"), year},
                   {QStringLiteral("m"), month},
                   {QStringLiteral("c"), QString::fromUtf8(id)},
                   {QStringLiteral("n"), QString::fromUtf8(name)},
                   {QStringLiteral("d"), QString::fromUtf8(depart)},
                   {QStringLiteral("a"), duty},
                   {QStringLiteral("b"), QVariant::fromValue(Money::parse(QString::fromLatin1(basic)))},
                   {QStringLiteral("g"), n},
                   {QStringLiteral("net"), n}});
    }
    // Builds the report window from the given description function, such as payBonusStatReport,
    // and shows it; the caller owns the window.
    std::unique_ptr<TFReport> open(ReportDef (*describe)())
    {
        auto w = std::make_unique<TFReport>(app->ctx, describe());
        w->show();
        return w;
    }
    // Only the filter's checkbox is touched; the filter's other widgets keep whatever they hold.
    static void tick(TFReport &w, QStringView key, bool on = true) { w.filter(key)->check->setChecked(on); }
    // Ticks the filter and selects the entry by its shown text; if the text is missing the
    // assertion fails and returns early, so no wrong entry gets selected.
    static void choose(TFReport &w, QStringView key, const QString &item)
    {
        tick(w, key);
        QComboBox *c = w.filter(key)->combo;
        ASSERT_GE(c->findText(item), 0) << item.toStdString();
        c->setCurrentIndex(c->findText(item));
    }
    // The year is picked by its text and the month by index month - 1, so October is index 9.
    static void chooseMonth(TFReport &w, int year, int month)
    {
        tick(w, u"month");
        w.filter(u"month")->year->setCurrentText(QString::number(year));
        w.filter(u"month")->month->setCurrentIndex(month - 1);
    }
    // Unticks every filter so one case's filters don't carry into the next; text left in an edit
    // stays but is ignored while its box is unticked.
    static void untickAll(TFReport &w)
    {
        for (const auto &f : w.filterWidgets())
            f.check->setChecked(false);
    }
    // Each summary row as its clerk's code and the field as shown.
    static QStringList rows(TFReport &w, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < w.summary->recordCount(); ++r)
            out << w.summary->valueAt(r, w.summary->fieldIndex(QStringLiteral("ClerkID"))).toString().trimmed() +
                       QLatin1Char(' ') + w.summary->displayText(r, w.summary->fieldIndex(field));
        return out;
    }

    std::unique_ptr<TestApp> app;
    // The AffairIDs of 店长 and 店员, read back in SetUp.
    int manager = 0, clerk = 0;
};

// Seeds five commissions: E1 twice on item A1 (100 and 50.5), E2 once, E3 in another year with a %
// in the name, and E4 with no item and nothing paid.
class PayBonusStatTest : public PayStatTest {
protected:
    void SetUp() override
    {
        PayStatTest::SetUp();
        commission(2026, 9, "E1", "张三", "001", "A1", "提成1", "100");
        commission(2026, 10, "E1", "张三", "001", "A1", "提成1", "50.5");
        commission(2026, 10, "E2", "李四", "002", "A2", "提成2", "30");
        // The % in this name lets a filter check that typed text is matched as a character, not as
        // a wildcard.
        commission(2025, 12, "E3", "王%五", "002", "A2", "提成2", "20");
        // A zero row with null item: it still lists in the table as ".00" but draws no bar in the
        // chart.
        commission(2026, 10, "E4", "王五", "001", nullptr, nullptr, "0");
    }
};

TEST_P(PayBonusStatTest, SumsPerClerkAndItemUnderEachFilter)
{
    auto w = open(payBonusStatReport);
    EXPECT_EQ(w->objectName(), QStringLiteral("TFPay_bonus_stat"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("提成统计"));
    EXPECT_EQ(w->PageControl1->tabText(0), QStringLiteral("提成统计表"));
    EXPECT_EQ(w->PageControl1->tabText(1), QStringLiteral("提成统计图"));
    EXPECT_EQ(w->filter(u"itemName")->combo->count(), 3); // the seeded items

    // Each case names itself, sets the filters on a window whose filters are all unticked, and
    // lists the summary rows it expects.
    const struct Case {
        const char *name;
        std::function<void(TFReport &)> set;
        QStringList expected;
    } cases[] = {
        {"nothing ticked: every month summed per clerk and item",
         [](TFReport &) {},
         {"E1 150.50", "E2 30.00", "E3 20.00", "E4 .00"}},
        {"a whole month by its numbers", [](TFReport &r) { chooseMonth(r, 2026, 10); }, {"E1 50.50", "E2 30.00", "E4 .00"}},
        {"another year's month", [](TFReport &r) { chooseMonth(r, 2025, 12); }, {"E3 20.00"}},
        {"the department by its key", [](TFReport &r) { choose(r, u"depart", QStringLiteral("维修部")); },
         {"E2 30.00", "E3 20.00"}},
        {"the name contains the typed % literally",
         [](TFReport &r) {
             // "王%" must pick 王%五 but not 王五 (E4), which it would if % were a wildcard.
             tick(r, u"clerkName");
             r.filter(u"clerkName")->edit->setText(QStringLiteral("王%"));
         },
         {"E3 20.00"}},
        {"the clerk's code contains the text",
         [](TFReport &r) {
             tick(r, u"clerkId");
             // Lower-case "e2" still finds E2, so the code filter ignores case.
             r.filter(u"clerkId")->edit->setText(QStringLiteral("e2"));
         },
         {"E2 30.00"}},
        {"the item's number", [](TFReport &r) { choose(r, u"itemId", QStringLiteral("A1")); }, {"E1 150.50"}},
        {"the item's name and a month",
         [](TFReport &r) {
             // 提成2 alone gives E2 and E3; October 2026 then leaves only E2.
             choose(r, u"itemName", QStringLiteral("提成2"));
             chooseMonth(r, 2026, 10);
         },
         {"E2 30.00"}},
    };
    // Each case starts from nothing ticked, then 统计 is pressed through its button, so the button's
    // handler is what gets tested.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        untickAll(*w);
        c.set(*w);
        w->StatButton->click();
        EXPECT_EQ(rows(*w, QStringLiteral("PutCostWage")), c.expected);
    }
    EXPECT_TRUE(app->dialogs.asked.isEmpty()) << "results are shown, never said";

    untickAll(*w);
    w->run();
    EXPECT_EQ(headings(w->SummaryGrid),
              (QStringList{QStringLiteral("行号"), QStringLiteral("员工代号"), QStringLiteral("员工姓名"),
                           QStringLiteral("部门"), QStringLiteral("提成编号"), QStringLiteral("提成项目"),
                           QStringLiteral("提成工资")}));
    // The department column shows the name for DepartID 001 rather than the key.
    EXPECT_EQ(w->summary->text(QStringLiteral("DepartName")), QStringLiteral("门市部"));
    // 100 + 50.5 + 30 + 20 + 0 = 200.50: with every box unticked the leftover text in the name and
    // code edits narrows nothing.
    EXPECT_EQ(w->SummaryGrid->footerText(QStringLiteral("PutCostWage")), QStringLiteral("200.50"));

    // An empty result says nothing.
    tick(*w, u"clerkId");
    // No clerk code contains "nobody", so the query returns no rows.
    w->filter(u"clerkId")->edit->setText(QStringLiteral("nobody"));
    w->run();
    // An empty result leaves the grid empty and asks nothing.
    EXPECT_TRUE(w->summary->isEmpty());
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
}

TEST_P(PayBonusStatTest, ChartsByEachGroupingMonthsInCalendarOrder)
{
    auto w = open(payBonusStatReport);
    EXPECT_EQ(captions(w->groupingButtons), (QStringList{QStringLiteral("按员工"), QStringLiteral("按部门"),
                                                         QStringLiteral("按提成项目"), QStringLiteral("按提成月份")}));
    w->run();
    // Rows of nothing draw no bar.
    EXPECT_TRUE(w->groupingButtons[0]->isChecked());
    // E4's zero row draws nothing, so only the three paid clerks appear.
    EXPECT_EQ(sorted(chartLabels(w->Chart)),
              sorted({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王%五")}));

    const struct {
        int button;
        QStringList labels;
    } cases[] = {
        {1, {QStringLiteral("门市部"), QStringLiteral("维修部")}},
        {2, {QStringLiteral("提成1"), QStringLiteral("提成2")}},
        {3, {QStringLiteral("2025年12月"), QStringLiteral("2026年9月"), QStringLiteral("2026年10月")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // Clicking a grouping redraws the chart from the current result without pressing 统计 again.
        w->groupingButtons[c.button]->click();
        // By name in the server's collation; the months in their own order.
        if (c.button == 3)
            EXPECT_EQ(chartLabels(w->Chart), c.labels);
        else
            EXPECT_EQ(sorted(chartLabels(w->Chart)), sorted(c.labels));
    }
    // The filters hold for the chart too.
    w->groupingButtons[3]->click();
    // 门市部 holds E1 (150.50) and E4 (0), so by clerk only 张三 has a bar.
    choose(*w, u"depart", QStringLiteral("门市部"));
    w->run();
    EXPECT_TRUE(w->groupingButtons[0]->isChecked()) << "统计 goes back to the first grouping";
    EXPECT_EQ(chartLabels(w->Chart), QStringList{QStringLiteral("张三")});
    // The chart query's second column carries E1's two months summed: 100 + 50.5.
    EXPECT_EQ(Money::fromVariant(w->chartQuery->valueAt(0, 1)), Money::parse(QStringLiteral("150.5")));
    w->groupingButtons[3]->click();
    // Only E1's months remain; E3's December 2025 row belongs to 维修部. As text 2026年10月 would sort
    // before 2026年9月, so this checks calendar order.
    EXPECT_EQ(chartLabels(w->Chart), (QStringList{QStringLiteral("2026年9月"), QStringLiteral("2026年10月")}));
    // The vertical axis is titled with the amount caption.
    EXPECT_EQ(w->Chart->view()->chart()->axes(Qt::Vertical).first()->titleText(), QStringLiteral("金额"));
}

// Renames Wage01 and hides Wage03, then archives four wage rows: E1 in two months, E2, and E3 in
// 001 with zero net pay.
class WageStatTest : public PayStatTest {
protected:
    void SetUp() override
    {
        PayStatTest::SetUp();
        // One item renamed, one entered item hidden.
        exec("UPDATE WageItem SET ItemName = '底薪' WHERE ItemID = 'Wage01'");
        // States 0 hides this item from the grid and from printing.
        exec("UPDATE WageItem SET States = 0 WHERE ItemID = 'Wage03'");
        wage(2026, 9, "E1", "张三", "001", manager, "3000", "3100");
        wage(2026, 10, "E1", "张三", "001", manager, "3000", "2900");
        wage(2026, 10, "E2", "李四", "002", clerk, "2000", "2100.5");
        wage(2026, 10, "E3", "王%五", "001", clerk, "1000", "0");
    }
};

TEST_P(WageStatTest, ArchiveRowsWithItemsHeadedAndShownAsStored)
{
    auto w = open(payStatReport);
    EXPECT_EQ(w->objectName(), QStringLiteral("TFPay_stat"));
    EXPECT_EQ(w->PageControl1->tabText(0), QStringLiteral("工资统计表"));
    EXPECT_EQ(w->PageControl1->tabText(1), QStringLiteral("工资统计图"));
    w->run();
    // 底薪 heads Wage01 as renamed, and the hidden Wage03 has no column.
    EXPECT_EQ(headings(w->SummaryGrid),
              (QStringList{QStringLiteral("行号"), QStringLiteral("员工代号"), QStringLiteral("员工姓名"),
                           QStringLiteral("部门"), QStringLiteral("职务"), QStringLiteral("应发工资"),
                           QStringLiteral("实发工资"), QStringLiteral("底薪"), QStringLiteral("岗位工资"),
                           QStringLiteral("奖金"), QStringLiteral("补贴"), QStringLiteral("加班费"),
                           QStringLiteral("扣款"), QStringLiteral("社会保险"), QStringLiteral("个人所得税")}));
    // Unlike commissions, wage rows are not summed per clerk: E1 appears once for September and
    // once for October, amounts shown with thousands separators and zero as ".00".
    EXPECT_EQ(rows(*w, QStringLiteral("Wage20")),
              (QStringList{"E1 3,100.00", "E1 2,900.00", "E2 2,100.50", "E3 .00"}));
    // Wage01 summed over all four rows: 3000 + 3000 + 2000 + 1000.
    EXPECT_EQ(w->SummaryGrid->footerText(QStringLiteral("Wage01")), QStringLiteral("9,000.00"));
    // The duty column shows the name for the manager's AffairID rather than the key.
    EXPECT_EQ(w->summary->text(QStringLiteral("AffairName")), QStringLiteral("店长"));
    // Widths as drawn for the font: clerks 80, department and duty 100, items 85.
    const auto width = [&](const char *field) {
        // Finds the column by field name, since column positions change with the items shown.
        return w->SummaryGrid->view()->columnWidth(w->SummaryGrid->model()->columnOfField(QLatin1String(field)));
    };
    EXPECT_EQ(width("ClerkID"), w->SummaryGrid->scaledWidth(80));
    EXPECT_EQ(width("ClerkName"), w->SummaryGrid->scaledWidth(80));
    EXPECT_EQ(width("DepartName"), w->SummaryGrid->scaledWidth(100));
    EXPECT_EQ(width("AffairName"), w->SummaryGrid->scaledWidth(100));
    EXPECT_EQ(width("Wage01"), w->SummaryGrid->scaledWidth(85));
    EXPECT_EQ(width("Wage20"), w->SummaryGrid->scaledWidth(85));

    // An item shown again after the window opened: the next 统计 shows it.
    exec("UPDATE WageItem SET States = 1 WHERE ItemID = 'Wage03'");
    // WageItem is read again on each 统计, so the item set visible again after opening now gets a
    // column.
    w->run();
    EXPECT_TRUE(headings(w->SummaryGrid).contains(QStringLiteral("提成工资")));

    const struct Case {
        const char *name;
        std::function<void(TFReport &)> set;
        QStringList expected;
    } cases[] = {
        {"a whole month by its numbers", [](TFReport &r) { chooseMonth(r, 2026, 9); }, {"E1 3,100.00"}},
        {"the duty by its key", [](TFReport &r) { choose(r, u"duty", QStringLiteral("店员")); },
         {"E2 2,100.50", "E3 .00"}},
        {"the department by its key and a month",
         [](TFReport &r) {
             // 门市部 keeps E1 and E3; October then drops E1's September row.
             choose(r, u"depart", QStringLiteral("门市部"));
             chooseMonth(r, 2026, 10);
         },
         {"E1 2,900.00", "E3 .00"}},
        {"the name contains the typed % literally",
         [](TFReport &r) {
             tick(r, u"clerkName");
             // A lone "%" finds only 王%五; as a wildcard it would match every clerk.
             r.filter(u"clerkName")->edit->setText(QStringLiteral("%"));
         },
         {"E3 .00"}},
        {"nothing found says nothing",
         [](TFReport &r) { chooseMonth(r, 2024, 1); },
         {}},
    };
    // Same routine as for commissions: untick, set, press 统计, compare rows.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        untickAll(*w);
        c.set(*w);
        w->StatButton->click();
        EXPECT_EQ(rows(*w, QStringLiteral("Wage20")), c.expected);
    }
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
}

TEST_P(WageStatTest, ChartOfNetPayByClerkDepartmentDutyAndMonth)
{
    WindowCatalog catalog;
    registerWagesWindows(catalog);
    // Opened through the catalog entry the menu uses; with no parent, the unique_ptr owns the
    // window.
    std::unique_ptr<QWidget> opened(catalog.window(QStringLiteral("工资统计"))(app->ctx, nullptr));
    // The cast checks the catalog built a report window before its members are used.
    auto *w = qobject_cast<TFReport *>(opened.get());
    ASSERT_NE(w, nullptr);
    w->show();
    EXPECT_EQ(w->Chart->view()->chart()->title(), QStringLiteral("工资统计图"));
    EXPECT_EQ(captions(w->groupingButtons), (QStringList{QStringLiteral("按员工"), QStringLiteral("按部门"),
                                                         QStringLiteral("按职务"), QStringLiteral("按月份")}));
    w->run();
    // E3's zero net pay draws no bar, so only two clerks appear.
    EXPECT_EQ(sorted(chartLabels(w->Chart)), sorted({QStringLiteral("张三"), QStringLiteral("李四")}));
    const struct {
        int button;
        QStringList labels;
    } cases[] = {
        {1, {QStringLiteral("门市部"), QStringLiteral("维修部")}},
        {2, {QStringLiteral("店长"), QStringLiteral("店员")}},
        {3, {QStringLiteral("2026年9月"), QStringLiteral("2026年10月")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        w->groupingButtons[c.button]->click();
        if (c.button == 3)
            EXPECT_EQ(chartLabels(w->Chart), c.labels);
        else
            EXPECT_EQ(sorted(chartLabels(w->Chart)), sorted(c.labels));
    }
    // Net pay summed per duty, the zero row drawing nothing.
    choose(*w, u"duty", QStringLiteral("店员"));
    // The 店员 filter keeps E2 (2100.50) and E3 (0).
    w->run();
    // Grouping by duty after 统计, which returned to the first grouping.
    w->groupingButtons[2]->click();
    EXPECT_EQ(chartLabels(w->Chart), QStringList{QStringLiteral("店员")});
    // One bar for 店员: 2100.5 + 0, E3 adding nothing.
    EXPECT_EQ(Money::fromVariant(w->chartQuery->valueAt(0, 1)), Money::parse(QStringLiteral("2100.5")));
}

// No template: the grid is printed as shown, a hidden item left out.
TEST_P(WageStatTest, PrintShowsTheGridsColumns)
{
    WindowCatalog catalog;
    registerWagesWindows(catalog);
    // The same print check runs on both windows, each opened as the menu would open it.
    for (const char *command : {"工资统计", "提成统计"}) {
        SCOPED_TRACE(command);
        std::unique_ptr<QWidget> opened(catalog.window(QString::fromUtf8(command))(app->ctx, nullptr));
        auto *w = qobject_cast<TFReport *>(opened.get());
        ASSERT_NE(w, nullptr);
        w->show();
        w->run();
        QString printed;
        // The preview dialog is handled here: its report's plain text is kept and the dialog
        // answered with 0.
        app->dialogs.onDialog([&](QDialog *d) {
            printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
            return 0;
        });
        w->findChild<QPushButton *>(QStringLiteral("PrintButton1"))->click();
        EXPECT_TRUE(printed.contains(QString::fromUtf8(command))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("员工姓名"))) << printed.toStdString();
        // 备用项目 must appear in neither printout.
        EXPECT_FALSE(printed.contains(QStringLiteral("备用项目")));
        if (QString::fromUtf8(command) == QStringLiteral("工资统计")) {
            // E2's net pay is printed as the grid shows it.
            EXPECT_TRUE(printed.contains(QStringLiteral("2,100.50"))) << printed.toStdString();
            // Wage03 is hidden in this fixture, so its caption 提成工资 is absent from the printout.
            EXPECT_FALSE(printed.contains(QStringLiteral("提成工资"))) << "a hidden item is not printed";
        }
        EXPECT_TRUE(app->dialogs.asked.isEmpty()) << app->dialogs.lastText().toStdString();
    }
}

TEST_P(PayStatTest, TheMenuOpensBothUnderTheirRights)
{
    // A 店员 role gets a purview row for every module with no rights, then query rights only on 提成工资
    // and 工资统计.
    exec("INSERT INTO purename(purview_name) VALUES('店员')");
    exec("INSERT INTO purview(p_module,p_class,purview_name,p_query,p_all) "
         "SELECT module_name,p_class,'店员',0,0 FROM p_module");
    exec("UPDATE purview SET p_query=1 WHERE purview_name='店员' AND p_module IN ('提成工资','工资统计')");
    // The menu is built for this role, so commands follow its rights.
    app->loginAs(QStringLiteral("店员"));
    WindowCatalog catalog;
    registerWagesWindows(catalog);
    TFmain main(app->ctx, catalog);
    const struct {
        const char *command, *objectName;
    } windows[] = {{"提成统计", "TFPay_bonus_stat"}, {"工资统计", "TFPay_stat"}};
    for (const auto &c : windows) {
        SCOPED_TRACE(c.command);
        const QString command = QString::fromUtf8(c.command);
        // 提成统计 is enabled by the 提成工资 right and 工资统计 by its own.
        ASSERT_TRUE(main.command(command)->isEnabled());
        main.run(command);
        // Opening one closes the other: the one window is this command's.
        const QList<QMdiSubWindow *> subs = main.mdiArea()->subWindowList();
        ASSERT_EQ(subs.size(), 1);
        QMdiSubWindow *sub = subs.first();
        EXPECT_EQ(sub->widget()->objectName(), QString::fromLatin1(c.objectName));
        // The window title matches the menu command's text.
        EXPECT_EQ(sub->widget()->windowTitle(), command);
    }
    EXPECT_TRUE(app->dialogs.asked.isEmpty()) << app->dialogs.lastText().toStdString();
}

// Instantiates each fixture's tests on both engines; the menu test lives in the base fixture, so
// it runs without the commission or wage rows.
VELMORA_ON_BOTH_ENGINES(PayStatTest);
VELMORA_ON_BOTH_ENGINES(PayBonusStatTest);
VELMORA_ON_BOTH_ENGINES(WageStatTest);
