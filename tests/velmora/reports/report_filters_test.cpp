// The filter kinds of the report window over a small purchase report made for
// the test: goods name, category, radio group and number range, each bound;
// the wait dialog; the two-line chart.
#include "shop_fixture.h"

#include "corporation.h"
#include "dataset.h"
#include "helpers.h"
#include "numeric_edit.h"
#include "report_chart.h"
#include "report_sql.h"
#include "report_window.h"
#include "select_goods.h"
#include "select_partner.h"
#include "tfdata.h"
#include "wait_dialog.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>

namespace
{

// Every filter key of purchaseDef, in the same order. The loops below skip "dates", so the date
// filter stays as it opens while the other five are ticked one at a time.
const char16_t *const kFilterKeys[] = {u"dates", u"goods", u"category", u"paid", u"total", u"number"};

// Builds a purchase report over Buy joined with Merchandise and MerchandiseType, with one filter
// of each kind. Each filter names the column its condition tests. The Radio filter instead pairs
// each option caption with the SQL fragment at the same index, so option 0 means PaymentStates =
// 1.
ReportDef purchaseDef()
{
    ReportDef d;
    d.objectName = QStringLiteral("TestPurchases");
    d.caption = QStringLiteral("进货");
    d.filters = {{.key = QStringLiteral("dates"),
                  .caption = QStringLiteral("进货日期："),
                  .kind = ReportFilterDef::Dates,
                  .column = QStringLiteral("B.BuyDate")},
                 {.key = QStringLiteral("goods"),
                  .caption = QStringLiteral("商品名称："),
                  .kind = ReportFilterDef::Goods,
                  .column = QStringLiteral("M.MerchandiseName")},
                 {.key = QStringLiteral("category"),
                  .caption = QStringLiteral("商品类别："),
                  .kind = ReportFilterDef::Category,
                  .column = QStringLiteral("T.MerchandiseTypeName")},
                 {.key = QStringLiteral("paid"),
                  .caption = QStringLiteral("付款状态："),
                  .kind = ReportFilterDef::Radio,
                  .options = {QStringLiteral("已付款"), QStringLiteral("未付款")},
                  .optionSql = {QStringLiteral("B.PaymentStates = 1"), QStringLiteral("B.PaymentStates = 0")}},
                 {.key = QStringLiteral("total"),
                  .caption = QStringLiteral("总金额："),
                  .kind = ReportFilterDef::Numbers,
                  .column = QStringLiteral("B.DTotalCost")},
                 {.key = QStringLiteral("number"),
                  .caption = QStringLiteral("商品编号："),
                  .kind = ReportFilterDef::Text,
                  .column = QStringLiteral("B.MerchandiseID")}};
    // The lambda captures a copy of the filter list, so the summary keeps working after d is
    // returned. Capturing d by reference would leave it pointing at a local of this function.
    const QList<ReportFilterDef> filters = d.filters;
    // Each run builds a fresh SqlParams for the connection's engine. filterConditions adds the SQL
    // text for the ticked filters and puts the values they need into p, and the statement carries
    // both.
    d.summary = [filters](TFData &data, const ReportFilters &f) {
        SqlParams p(data.ADOConnection1.engine());
        // WHERE 1=1 lets the conditions from filterConditions be appended as they come, with no
        // check for which one is first.
        QString sql = QStringLiteral(
            "SELECT B.OrderID, B.MerchandiseID, B.DTotalCost FROM Buy B "
            "JOIN Merchandise M ON M.MerchandiseID = B.MerchandiseID "
            "LEFT JOIN MerchandiseType T ON T.MerchandiseTypeID = M.MerchandiseTypeID WHERE 1=1");
        sql += filterConditions(data.ADOConnection1, filters, f, p);
        // The tests compare results against strings such as "P2 P3", so the rows must come back in
        // OrderID order.
        sql += QStringLiteral(" ORDER BY B.OrderID");
        return Statement{sql, p.params()};
    };
    // DTotalCost is shown as an amount, while OrderID keeps its plain text.
    d.summaryColumns = {{.field = QStringLiteral("OrderID"), .caption = QStringLiteral("单据号")},
                        {.field = QStringLiteral("DTotalCost"),
                         .caption = QStringLiteral("总金额"),
                         .format = ColumnFormat::Amount}};
    return d;
}

class ReportFilterTest : public ShopTest
{
protected:
    // Adds a second category '002' with two goods. One name holds a quote, "%" and "_"; the other
    // starts with "100" like the first but has no "%" or "_". Then four single-line bills P1 to P4
    // are written with totals 40, 250, 1000.5 and 5, which the number range cases count on.
    void SetUp() override
    {
        ShopTest::SetUp();
        Database &db = app->db();
        db.exec(QStringLiteral(
            "INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('002','配件')"));
        db.exec(
            QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) VALUES"
                           "('M3','002','O''Brien 100%_耳机'),('M4','002','100ab 耳机')"));
        const struct {
            const char *order, *goods, *amount;
        } bills[] = {{"P1", "M1", "40"}, {"P2", "M2", "250"}, {"P3", "M3", "1000.5"}, {"P4", "M4", "5"}};
        for (const auto &b : bills) {
            Bill bill;
            bill.orderId = QString::fromLatin1(b.order);
            bill.when = today;
            bill.lines.first().goods = QString::fromLatin1(b.goods);
            bill.lines.first().amount = QString::fromLatin1(b.amount);
            write(bill);
        }
        // Only P1 is marked paid, so the paid option finds P1 and the unpaid option finds P2, P3
        // and P4.
        db.exec(QStringLiteral("UPDATE BuyDetail SET PaymentStates = 1 WHERE OrderID = 'P1'"));
    }
    // Reads the OrderID of each summary row in the order the query returned them.
    QStringList orders(TFReport &w)
    {
        QStringList out;
        for (int r = 0; r < w.summary->recordCount(); ++r)
            out << w.summary->valueAt(r, w.summary->fieldIndex(QStringLiteral("OrderID"))).toString();
        return out;
    }
};

// Each case ticks only the filter under test, fills its box and runs the report. At the end no
// dialog has been asked, and BuyDetail still holds four rows, so the DELETE typed into the
// category box did nothing.
TEST_P(ReportFilterTest, EachFilterKindFindsRowsIgnoresEmptyAndBindsHostileText)
{
    TFReport w(app->ctx, purchaseDef());
    w.show();
    const QString all = QStringLiteral("P1 P2 P3 P4");
    // Ten thousand characters, far longer than any goods name, so it must match nothing and must
    // not fail the statement.
    const QString longText(10000, QLatin1Char('y'));
    // typed goes into the text box, or into the low box of a number range. A radio of -1 clicks no
    // option. found lists the expected OrderIDs joined by spaces, with an empty string meaning no
    // rows.
    const struct {
        const char16_t *filter;
        QString typed, high; // high: the number range's second box
        int radio;
        QString found;
    } cases[] = {
        {u"goods", QStringLiteral("nokia"), {}, -1, QStringLiteral("P1")},
        {u"goods", QStringLiteral("耳机"), {}, -1, QStringLiteral("P3 P4")},
        {u"goods", QString(), {}, -1, all},
        {u"goods", QStringLiteral("O'Brien"), {}, -1, QStringLiteral("P3")},
        {u"goods", QStringLiteral("100%_"), {}, -1, QStringLiteral("P3")},
        {u"goods", QStringLiteral("x'\\%"), {}, -1, QString()},
        {u"goods", longText, {}, -1, QString()},
        {u"category", QStringLiteral("手机"), {}, -1, QStringLiteral("P1 P2")},
        {u"category", QString(), {}, -1, all},
        {u"category", QStringLiteral("'; DELETE FROM BuyDetail; --"), {}, -1, QString()},
        {u"number", QStringLiteral("m3"), {}, -1, QStringLiteral("P3")},
        {u"number", QStringLiteral("_"), {}, -1, QString()},
        {u"paid", {}, {}, 0, QStringLiteral("P1")},
        {u"paid", {}, {}, 1, QStringLiteral("P2 P3 P4")},
        {u"total", QStringLiteral("100"), {}, -1, QStringLiteral("P2 P3")},
        {u"total", {}, QStringLiteral("250"), -1, QStringLiteral("P1 P2 P4")},
        {u"total", QStringLiteral("40"), QStringLiteral("250"), -1, QStringLiteral("P1 P2")},
        {u"total", QStringLiteral("1000.5"), QStringLiteral("1000.5"), -1, QStringLiteral("P3")},
        {u"total", QStringLiteral("-5"), {}, -1, all},
        {u"total", {}, {}, -1, all},
    };
    // Ticking each non-date box only when its key equals the case's filter leaves exactly one
    // filter ticked. Boxes filled by earlier cases keep their text but are unticked, so they add
    // nothing.
    for (const auto &c : cases) {
        for (const char16_t *key : kFilterKeys)
            if (QStringView(key) != u"dates")
                w.filter(key)->check->setChecked(QStringView(key) == c.filter);
        // Which widgets exist depends on the kind. A text-like filter has edit, a number range has
        // low and high, and a radio filter has radios, so the null checks pick what to fill.
        TFReport::FilterWidgets &f = *w.filter(c.filter);
        if (f.edit)
            f.edit->setText(c.typed);
        if (f.low) {
            f.low->setText(c.typed);
            f.high->setText(c.high);
        }
        // Clicking an option in the group unchecks the one chosen by the previous paid case.
        if (c.radio >= 0)
            f.radios[c.radio]->setChecked(true);
        w.run();
        // The typed text is cut to 20 characters so the long case does not flood the failure
        // output.
        const std::string label = QStringView(c.filter).toString().toStdString() + " " + c.typed.left(20).toStdString();
        // The run stops at the first statement that fails, printing the last dialog text to show
        // why.
        ASSERT_TRUE(w.summary->isActive()) << label << " " << app->dialogs.lastText().toStdString();
        EXPECT_EQ(orders(w).join(QLatin1Char(' ')), c.found) << label;
    }
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
    EXPECT_EQ(sqlvalue::toInt(app->db().scalar(QStringLiteral("SELECT COUNT(*) FROM BuyDetail"))), 4);

    // Unticked, a filter adds nothing whatever it holds.
    w.filter(u"goods")->edit->setText(QStringLiteral("nokia"));
    // Every box except dates is unticked while "nokia" sits in the goods box. With nothing ticked,
    // all four bills come back.
    for (const char16_t *key : kFilterKeys)
        if (QStringView(key) != u"dates")
            w.filter(key)->check->setChecked(false);
    w.run();
    EXPECT_EQ(orders(w).join(QLatin1Char(' ')), all);
}

// After a good range has run, text that is not a number in the high box makes run show one message
// and leave the earlier rows in place. Once the filter is unticked, the same text is no longer
// read.
TEST_P(ReportFilterTest, ANumberBoxWithoutACompleteNumberIsRefusedNotReadAsZero)
{
    TFReport w(app->ctx, purchaseDef());
    w.show();
    w.filter(u"total")->check->setChecked(true);
    w.filter(u"total")->low->setText(QStringLiteral("100"));
    w.run();
    // A low of 100 alone keeps P2 (250) and P3 (1000.5), which gives a result that must survive
    // the refused run.
    ASSERT_EQ(orders(w), (QStringList{QStringLiteral("P2"), QStringLiteral("P3")}));
    // Pasted past the box's validator: nothing runs, the old result stays.
    w.filter(u"total")->high->setText(QStringLiteral("1'; drop"));
    w.run();
    ASSERT_EQ(app->dialogs.asked.size(), 1);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请输入正确的数字。"));
    EXPECT_EQ(orders(w), (QStringList{QStringLiteral("P2"), QStringLiteral("P3")}));
    // Unticked, the box is not read.
    w.filter(u"total")->check->setChecked(false);
    w.run();
    // The count stays at 1, so the unticked bad text raised no new message.
    EXPECT_EQ(app->dialogs.asked.size(), 1);
    EXPECT_EQ(orders(w).size(), 4);
}

// Both select buttons open TFSelect_commodity. The goods button copies the selected goods name and
// the category button copies the category name. A cancelled dialog leaves the box as it was, and
// together the two filled filters narrow the report to P2.
TEST_P(ReportFilterTest, SelectButtonsFillTheGoodsNameOrItsCategory)
{
    TFReport w(app->ctx, purchaseDef());
    w.show();
    app->ctx.vars.SelMerchandiseName = QStringLiteral("Moto V3");
    app->ctx.vars.SelMerchandiseTypeName = QStringLiteral("手机");
    // Queues two handlers, one for each click below, each checking the dialog's type and accepting
    // it.
    for (int i = 0; i < 2; ++i)
        app->dialogs.onDialog([](QDialog *d) {
            EXPECT_TRUE(qobject_cast<TFSelect_commodity *>(d));
            return int(QDialog::Accepted);
        });
    w.filter(u"goods")->pick->click();
    w.filter(u"category")->pick->click();
    EXPECT_EQ(w.filter(u"goods")->edit->text(), QStringLiteral("Moto V3"));
    EXPECT_EQ(w.filter(u"category")->edit->text(), QStringLiteral("手机"));
    // Cancel keeps the text.
    app->dialogs.onDialog([](QDialog *) { return int(QDialog::Rejected); });
    w.filter(u"goods")->pick->click();
    EXPECT_EQ(w.filter(u"goods")->edit->text(), QStringLiteral("Moto V3"));

    w.filter(u"goods")->check->setChecked(true);
    w.filter(u"category")->check->setChecked(true);
    w.run();
    EXPECT_EQ(orders(w), QStringList{QStringLiteral("P2")});
}

// True while any visible top-level window is a TFwait.
bool waitShown()
{
    for (QWidget *t : QApplication::topLevelWidgets())
        if (qobject_cast<TFwait *>(t) && t->isVisible())
            return true;
    return false;
}

// The summary is wrapped so it records whether the wait dialog is up at the moment the statement
// is built. shown starts as the opposite of the expected value, so if the summary never ran, the
// EXPECT fails.
TEST_P(ReportFilterTest, TheWaitDialogIsUpWhileAStatisticRunsWhenAsked)
{
    for (bool asked : {false, true}) {
        ReportDef def = purchaseDef();
        def.wait = asked;
        const auto summary = def.summary;
        bool shown = !asked;
        // shown is captured by reference so the loop can read what the wrapper wrote. The original
        // summary is captured by value, because def.summary is replaced by this lambda.
        def.summary = [&shown, summary](TFData &data, const ReportFilters &f) {
            shown = waitShown();
            return summary(data, f);
        };
        TFReport w(app->ctx, def);
        w.show();
        w.run();
        EXPECT_EQ(shown, asked);
        // Once run returns, the dialog must be gone whether or not it was shown.
        EXPECT_FALSE(waitShown());
        EXPECT_EQ(orders(w).size(), 4);
    }
    // A failing statement still closes it.
    ReportDef def = purchaseDef();
    def.wait = true;
    // A statement against a table that does not exist. run must report it in one dialog, leave the
    // summary inactive and still close the wait dialog.
    def.summary = [](TFData &, const ReportFilters &) {
        return Statement{QStringLiteral("SELECT x FROM NoSuchTable"), {}};
    };
    TFReport w(app->ctx, def);
    w.show();
    w.run();
    ASSERT_EQ(app->dialogs.asked.size(), 1);
    EXPECT_FALSE(w.summary->isActive());
    EXPECT_FALSE(waitShown());
}

// Seven bills give seven chart points. The first page shows five of them and the second the last
// two, with both series paged together.
TEST_P(ReportFilterTest, TwoLineChartPagesBothSeriesTogether)
{
    for (int i = 5; i <= 7; ++i) {
        Bill bill;
        bill.orderId = QStringLiteral("P%1").arg(i);
        bill.when = today;
        // P5 to P7 get totals of 50, 60 and 70.
        bill.lines.first().amount = QString::number(i * 10);
        write(bill);
    }
    ReportDef def = purchaseDef();
    // Income is each bill's total and Expense is twice that. For example, P3 gives 1000.5 and
    // 2001.
    const auto chart = [](TFData &, const ReportFilters &) {
        return Statement{
            QStringLiteral(
                "SELECT B.OrderID AS sSumField, SUM(B.DTotalCost) AS Income, "
                "SUM(B.DTotalCost) * 2 AS Expense FROM Buy B GROUP BY B.OrderID ORDER BY B.OrderID"),
            {}};
    };
    // The first grouping names two series, which yields two line series and a visible legend. The
    // second names none, and the chart then holds no line series and hides the legend.
    def.groupings = {{QStringLiteral("按日期"), chart, {QStringLiteral("收入"), QStringLiteral("支出")}},
                     {QStringLiteral("按单据"), chart}};
    TFReport w(app->ctx, def);
    w.show();
    w.run();
    // Collects the y values of each series. If any series is not a QLineSeries the list comes back
    // empty, which is how the check at 313 tells the bars of the other grouping apart.
    auto points = [&] {
        QList<QList<double>> out;
        for (QAbstractSeries *s : w.Chart->view()->chart()->series()) {
            auto *line = qobject_cast<QLineSeries *>(s);
            if (!line)
                return QList<QList<double>>{};
            QList<double> ys;
            for (const QPointF &pt : line->points())
                ys << pt.y();
            out << ys;
        }
        return out;
    };
    ASSERT_EQ(w.Chart->pageCount(), 2);
    // The first page begins at P1, the first bill in OrderID order.
    EXPECT_EQ(w.Chart->pageLabels().first(), QStringLiteral("P1"));
    ASSERT_EQ(w.Chart->view()->chart()->series().size(), 2);
    EXPECT_EQ(w.Chart->view()->chart()->series().at(0)->name(), QStringLiteral("收入"));
    EXPECT_EQ(w.Chart->view()->chart()->series().at(1)->name(), QStringLiteral("支出"));
    EXPECT_EQ(points(), (QList<QList<double>>{{40, 250, 1000.5, 5, 50}, {80, 500, 2001, 10, 100}}));
    EXPECT_TRUE(w.Chart->view()->chart()->legend()->isVisible());
    w.Chart->nextPage();
    EXPECT_EQ(w.Chart->pageLabels(), (QStringList{QStringLiteral("P6"), QStringLiteral("P7")}));
    EXPECT_EQ(points(), (QList<QList<double>>{{60, 70}, {120, 140}}));

    // The other grouping: bars again, no legend.
    w.groupingButtons[1]->click();
    EXPECT_TRUE(points().isEmpty());
    EXPECT_FALSE(w.Chart->view()->chart()->legend()->isVisible());
    // Switching grouping puts the chart back on its first page.
    EXPECT_EQ(w.Chart->page(), 0);
}

// Typed text matches alike in a base-data list, a picker, a report filter and
// the typed-partner lookups, on both engines: Latin case ignored, "%", "_" and
// "\" literal, a digits-only fragment found as it stands.
TEST_P(ReportFilterTest, TypedTextMatchesAlikeInEveryWindow)
{
    // L3's name holds a single backslash. L4's name holds a long digit string so that a
    // digits-only fragment can be looked up.
    app->db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName) VALUES"
                                  "('L1','01','ABC-1'),('L2','01','abcd 批发'),('L3','01','a\\b 商店'),"
                                  "('L4','01','串号 356789012345678')"));
    // A report with a single Text filter on ClientName, so the same typed text can be compared
    // with the other windows.
    ReportDef partners;
    partners.objectName = QStringLiteral("TestPartners");
    partners.caption = QStringLiteral("单位");
    partners.filters = {{.key = QStringLiteral("name"),
                         .caption = QStringLiteral("单位名称："),
                         .kind = ReportFilterDef::Text,
                         .column = QStringLiteral("ClientName")}};
    const QList<ReportFilterDef> filters = partners.filters;
    partners.summary = [filters](TFData &data, const ReportFilters &f) {
        SqlParams p(data.ADOConnection1.engine());
        const QString sql = QStringLiteral("SELECT ClientID FROM Client WHERE 1=1") +
                            filterConditions(data.ADOConnection1, filters, f, p) + QStringLiteral(" ORDER BY ClientID");
        return Statement{sql, p.params()};
    };
    partners.summaryColumns = {{.field = QStringLiteral("ClientID"), .caption = QStringLiteral("单位编号")}};
    TFReport report(app->ctx, partners);
    report.show();
    TFSetup_corporation list(app->ctx);
    list.show();
    TFSelect_corporation picker(app->ctx);
    // IDs are trimmed before joining, so padding in the stored value does not break the
    // comparison.
    auto ids = [](DataSet *ds) {
        QStringList out;
        for (int r = 0; r < ds->recordCount(); ++r)
            out << sqlvalue::toString(ds->valueAt(r, ds->fieldIndex(QStringLiteral("ClientID")))).trimmed();
        return out.join(QLatin1Char(' '));
    };

    // The cases cover the rules in the test's comment. "abc" finds both L1 and L2 whatever their
    // case, "a\\B" finds L3 with the backslash taken as is and Latin case ignored, and "78901234"
    // finds L4 from inside its digit string.
    const struct {
        QString typed, found;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("L1 L2")},
        {QStringLiteral("ABC-1"), QStringLiteral("L1")},
        {QStringLiteral("o'neil"), QStringLiteral("K1")},
        {QStringLiteral("%"), QStringLiteral("K2")},
        {QStringLiteral("_"), QStringLiteral("K2")},
        {QStringLiteral("0_"), QString()}, // as wildcards it would find K2 and K3
        {QStringLiteral("\\"), QStringLiteral("L3")},
        {QStringLiteral("a\\B"), QStringLiteral("L3")},
        {QStringLiteral("78901234"), QStringLiteral("L4")},
    };
    // Each window is ticked, filled and searched separately for each case, and all of them must
    // return the same IDs.
    for (const auto &c : cases) {
        const std::string label = c.typed.toStdString();
        list.search()->filter(u"name")->check->setChecked(true);
        list.search()->filter(u"name")->edit->setText(c.typed);
        list.find();
        EXPECT_EQ(ids(list.clients()), c.found) << "list " << label;

        picker.CheckBox2->setChecked(true);
        picker.Edit2->setText(c.typed);
        picker.FindButton->click();
        EXPECT_EQ(ids(picker.query), c.found) << "picker " << label;

        report.filter(u"name")->check->setChecked(true);
        report.filter(u"name")->edit->setText(c.typed);
        report.run();
        EXPECT_EQ(ids(report.summary), c.found) << "report " << label;

        // The first partner found, else the text as typed.
        const QString partner = c.found.isEmpty() ? c.typed : c.found.section(QLatin1Char(' '), 0, 0);
        // typedPartnerId and GetClientID take the same typed text, so both lookups must settle on
        // the same partner.
        EXPECT_EQ(typedPartnerId(app->db(), c.typed), partner) << label;
        EXPECT_EQ(GetClientID(app->data, c.typed), partner) << label;
    }
    app->dialogs.asked.clear(); // the lists' "nothing found"
}

VELMORA_ON_BOTH_ENGINES(ReportFilterTest);

} // namespace
