// The search centre on both engines: which bills it lists, their amounts,
// the conditions, hostile text, and the window's buttons.
#include "shop_fixture.h"

#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "date_range.h"
#include "report_preview.h"
#include "report_window.h"
#include "stat_center.h"

#include <QTextDocument>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace {

// Checks, on each database engine, the statement buildCenterStatement makes from a CenterSearch
// and the TFReport window built on searchCenterReport. rows() runs the statement for the fixture's
// engine and reads each row's kind, bill number and two-decimal total, numbers() keeps just the
// bill numbers, allKinds() starts from every kind, and oneOfEach() writes one bill per kind. Most
// tests write bills, set one condition and compare what is listed, while the window tests drive
// the filter widgets and catch dialogs through app->dialogs.
class StatCenterTest : public ShopTest {
protected:
    // Rows of the search as (kind, bill number, 总金额).
    QList<std::tuple<int, QString, QString>> rows(const CenterSearch &s)
    {
        // An empty statement gives an empty list without any query being run.
        const Statement st = buildCenterStatement(s, app->db().engine());
        QList<std::tuple<int, QString, QString>> out;
        if (st.sql.isEmpty())
            return out;
        // Columns are read by the names the statement gives them, and totals are formatted to two
        // decimals so expectations compare text such as "19.50".
        const RowSet rs = app->db().query(st.sql, st.params);
        for (int r = 0; r < rs.size(); ++r)
            out << std::make_tuple(int(sqlvalue::toInt(rs.value(r, QStringLiteral("ID")))),
                                   sqlvalue::toString(rs.value(r, QStringLiteral("单据号"))),
                                   Money::fromVariant(rs.value(r, QStringLiteral("总金额"))).toString(2));
        return out;
    }
    QStringList numbers(const CenterSearch &s)
    {
        QStringList out;
        for (const auto &r : rows(s))
            out << std::get<1>(r);
        return out;
    }
    // With todayOnly the range runs from today to today; with false, dates stays unset.
    CenterSearch allKinds(bool todayOnly = true)
    {
        CenterSearch s;
        for (const BillSearchKind &k : billSearchKinds())
            s.kinds << k.id;
        if (todayOnly)
            s.dates = DateRange{today.date(), today.date()};
        return s;
    }
    // One bill of each kind today, numbered "B<kind>", one line each with IMEI "35<kind>AB".
    void oneOfEach()
    {
        // Numbers are zero-padded to two digits (kind 5 gives "B05") but IMEIs are not (kind 3
        // gives "353AB", kind 10 "3510AB"), and each bill is stamped k.id minutes after today.
        for (const BillSearchKind &k : billSearchKinds()) {
            Bill b;
            b.kind = k.id;
            b.orderId = QStringLiteral("B%1").arg(k.id, 2, 10, QLatin1Char('0'));
            b.when = today.addSecs(k.id * 60);
            b.lines.first().imei = QStringLiteral("35%1AB").arg(k.id);
            b.inStore = store1;
            b.outStore = store2;
            write(b);
        }
    }
};

TEST_P(StatCenterTest, OneBillOfEachKindWithItsAmount)
{
    oneOfEach();
    const auto found = rows(allKinds());
    ASSERT_EQ(found.size(), 14);
    for (int i = 0; i < 14; ++i) {
        // The i-th row must be kind i + 1, which is the order of both the kinds and their times.
        EXPECT_EQ(std::get<0>(found[i]), i + 1);
        // Kinds 1-4 the master's settled plus open amount; the rest their lines.
        EXPECT_EQ(std::get<2>(found[i]), i < 4 ? QStringLiteral("100.00") : QStringLiteral("40.00")) << i + 1;
    }
}

TEST_P(StatCenterTest, MasterAmountsOncePerBillEvenWithTwoMatchingLines)
{
    Bill b;
    b.orderId = QStringLiteral("P1");
    b.when = today;
    b.cost = QStringLiteral("12.5");
    b.totalCost = QStringLiteral("7");
    b.lines = {Line{QStringLiteral("M1"), QStringLiteral("111")}, Line{QStringLiteral("M1"), QStringLiteral("112")}};
    write(b);
    CenterSearch s = allKinds();
    s.goodsName = QStringLiteral("nokia"); // Latin case ignored
    // Both lines hold M1, yet P1 comes once at 12.5 + 7 = 19.50, not doubled to 39.00.
    EXPECT_EQ(rows(s), (QList<std::tuple<int, QString, QString>>{{1, QStringLiteral("P1"), QStringLiteral("19.50")}}));

    Bill t;
    t.kind = 5;
    t.orderId = QStringLiteral("T1");
    t.when = today;
    t.lines = {Line{QStringLiteral("M1"), QStringLiteral("1"), QStringLiteral("40")},
               Line{QStringLiteral("M2"), QStringLiteral("2"), QStringLiteral("2.5")}};
    write(t);
    s.goodsName = QStringLiteral("moto");
    // 42.50 is the two line amounts, 40 + 2.5, added together.
    EXPECT_EQ(rows(s), (QList<std::tuple<int, QString, QString>>{{5, QStringLiteral("T1"), QStringLiteral("42.50")}}));
}

TEST_P(StatCenterTest, BillsWithoutLinesAreNotListed)
{
    // Each kind from 5 to 14 gets a bill with no line, and none of them may be listed.
    for (int kind = 5; kind <= 14; ++kind) {
        Bill b;
        b.kind = kind;
        b.orderId = QStringLiteral("E%1").arg(kind);
        b.when = today;
        b.lines.clear();
        write(b);
    }
    EXPECT_TRUE(rows(allKinds()).isEmpty());
}

TEST_P(StatCenterTest, DateRangeCoversTheWholeLastDay)
{
    Bill b;
    b.orderId = QStringLiteral("LATE");
    // LATE is one second before the last day ends and NEXT is the first instant after it, so the
    // end date counts whole; EARLY tests the start at midnight.
    b.when = QDateTime(QDate(2026, 12, 11), QTime(23, 59, 59));
    write(b);
    b.orderId = QStringLiteral("NEXT");
    b.when = QDateTime(QDate(2026, 12, 12), QTime(0, 0));
    write(b);
    b.orderId = QStringLiteral("EARLY");
    b.when = QDateTime(QDate(2026, 12, 10), QTime(0, 0));
    write(b);
    CenterSearch s = allKinds();
    s.dates = DateRange{QDate(2026, 12, 10), QDate(2026, 12, 11)};
    EXPECT_EQ(numbers(s), (QStringList{QStringLiteral("EARLY"), QStringLiteral("LATE")}));
    s.dates.reset();
    EXPECT_EQ(numbers(s).size(), 3);
}

TEST_P(StatCenterTest, WarehouseMatchesEitherSideOfATransfer)
{
    oneOfEach();
    CenterSearch s = allKinds();
    // Only the transfer kind is searched: the first two names each find B05, so the condition
    // looks at both storehouse sides, and a third name finds nothing.
    s.kinds = {5};
    s.storehouse = QStringLiteral("门市");
    EXPECT_EQ(numbers(s), QStringList{QStringLiteral("B05")});
    s.storehouse = QStringLiteral("二号库");
    EXPECT_EQ(numbers(s), QStringList{QStringLiteral("B05")});
    s.storehouse = QStringLiteral("三号库");
    EXPECT_TRUE(numbers(s).isEmpty());
}

TEST_P(StatCenterTest, PartnerNeverMatchesBillsWithoutOne)
{
    oneOfEach();
    CenterSearch s = allKinds();
    // The quote must be bound as text; B05, B06, B07 and B14 are left out, the kinds the test name
    // says have no partner.
    s.partner = QStringLiteral("o'neil");
    EXPECT_EQ(numbers(s), (QStringList{QStringLiteral("B01"), QStringLiteral("B02"), QStringLiteral("B03"),
                                       QStringLiteral("B04"), QStringLiteral("B08"), QStringLiteral("B09"),
                                       QStringLiteral("B10"), QStringLiteral("B11"), QStringLiteral("B12"),
                                       QStringLiteral("B13")}));
}

TEST_P(StatCenterTest, LineConditionsPickBillsByTheirLines)
{
    oneOfEach();
    CenterSearch s = allKinds();
    // Case is ignored, and only kind 10's "3510AB" holds "10ab".
    s.imei = QStringLiteral("10ab");
    EXPECT_EQ(numbers(s), QStringList{QStringLiteral("B10")});
    s.imei = QStringLiteral("3ab");
    EXPECT_EQ(numbers(s), QStringList{QStringLiteral("B03")});
    s.imei.reset();
    s.salesperson = QStringLiteral("李");
    EXPECT_EQ(numbers(s), (QStringList{QStringLiteral("B03"), QStringLiteral("B04")}));
}

TEST_P(StatCenterTest, SaleLineWithoutSalespersonDropsOutReturnLineStays)
{
    for (int kind : {3, 4}) {
        Bill b;
        b.kind = kind;
        b.orderId = QStringLiteral("N%1").arg(kind);
        b.when = today;
        b.lines.first().salesperson.clear();
        write(b);
    }
    CenterSearch s = allKinds();
    // Under a line condition the sale whose line lacks a salesperson is dropped while the return
    // stays, and without one both are listed; "m1" also finds M1 regardless of case.
    s.goodsNumber = QStringLiteral("m1");
    EXPECT_EQ(numbers(s), QStringList{QStringLiteral("N4")});
    s.goodsNumber.reset();
    EXPECT_EQ(numbers(s), (QStringList{QStringLiteral("N3"), QStringLiteral("N4")}));
}

TEST_P(StatCenterTest, HostileTextInEveryBoxMatchesLiterallyAndNeverFails)
{
    oneOfEach();
    Bill b;
    b.kind = 1;
    // The number and the IMEI carry %, _, a quote and a backslash, which LIKE patterns and SQL
    // strings treat specially.
    b.orderId = QStringLiteral("X%_'\\1");
    b.when = today;
    b.partner = QStringLiteral("K2"); // 100%_供应
    b.lines.first().imei = QStringLiteral("9%_'\\");
    write(b);
    const QString long10k(10000, QLatin1Char('x'));
    const QStringList hostile{QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("\\"),
                              QStringLiteral("%_'\\"), long10k};
    // A header box: every row found holds the text in its column.
    const QList<QPair<std::optional<QString> CenterSearch::*, QStringList>> header{
        {&CenterSearch::number, {QStringLiteral("单据号")}},
        {&CenterSearch::partner, {QStringLiteral("往来单位")}},
        {&CenterSearch::handler, {QStringLiteral("经手人")}},
        {&CenterSearch::storehouse, {QStringLiteral("收货仓库"), QStringLiteral("发货仓库")}}};
    // Every header field is tried with every hostile text, and storehouse lists both columns
    // because either side may match.
    for (const auto &[box, columns] : header)
        for (const QString &text : hostile) {
            CenterSearch s = allKinds();
            s.*box = text;
            const Statement st = buildCenterStatement(s, app->db().engine());
            RowSet rs;
            // Labels keep 20 characters so the 10000-character text does not flood the output.
            EXPECT_NO_THROW(rs = app->db().query(st.sql, st.params)) << text.left(20).toStdString();
            for (int r = 0; r < rs.size(); ++r) {
                bool holds = false;
                for (const QString &c : columns)
                    holds |= sqlvalue::toString(rs.value(r, c)).contains(text, Qt::CaseInsensitive);
                EXPECT_TRUE(holds) << columns.first().toStdString() << " " << text.left(20).toStdString();
            }
        }
    // A line box: only the bill whose line holds the text.
    using Box = std::optional<QString> CenterSearch::*;
    for (const Box box : {&CenterSearch::goodsNumber, &CenterSearch::goodsName, &CenterSearch::imei, &CenterSearch::sn,
                          &CenterSearch::salesperson})
        for (const QString &text : hostile) {
            CenterSearch s = allKinds();
            s.*box = text;
            QStringList found;
            EXPECT_NO_THROW(found = numbers(s)) << text.left(20).toStdString();
            for (const QString &n : found)
                EXPECT_EQ(n, b.orderId) << text.left(20).toStdString();
        }
    {
        CenterSearch s = allKinds();
        s.imei = QStringLiteral("%_'\\");
        // The full hostile IMEI must find b, so the special characters are matched literally.
        EXPECT_EQ(numbers(s), QStringList{b.orderId});
    }
    CenterSearch s = allKinds();
    s.partner = QStringLiteral("100%_");
    // "100%_" is the start of K2's name as the comment gives it, and only b has K2.
    EXPECT_EQ(numbers(s), QStringList{b.orderId});
    s.partner.reset();
    s.number = QStringLiteral("%_'\\");
    EXPECT_EQ(numbers(s), QStringList{b.orderId});
}

TEST_P(StatCenterTest, WindowFindsOpensTheViewerAndSaysWhenNothingMatches)
{
    oneOfEach();
    TFReport w(app->ctx, searchCenterReport());
    w.show();
    EXPECT_EQ(w.filter(u"store")->combo->currentText(), QStringLiteral("门市"));
    EXPECT_TRUE(w.filter(u"dates")->dates->ticked());
    EXPECT_EQ(w.filter(u"dates")->dates->from(), today.date());

    // No kind ticked: nothing, not a word.
    w.run();
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
    EXPECT_FALSE(w.button(u"DetailButton")->isEnabled());
    EXPECT_FALSE(w.summary->isActive());

    w.filter(u"all")->check->setChecked(true);
    w.filter(u"imei")->check->setChecked(true);
    // "1ab" is in kind 1's "351AB" and kind 11's "3511AB", which gives two records.
    w.filter(u"imei")->edit->setText(QStringLiteral("1ab"));
    w.run();
    ASSERT_TRUE(w.summary->isActive());
    EXPECT_EQ(w.summary->recordCount(), 2); // B01, B11
    EXPECT_TRUE(w.button(u"DetailButton")->isEnabled());
    // Whole rows; the date shows with its time, not cut short.
    QTableView *view = w.SummaryGrid->view();
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    const int dateColumn = w.SummaryGrid->model()->columnOfField(QStringLiteral("日期"));
    const QString shown = w.SummaryGrid->model()->index(0, dateColumn).data().toString();
    EXPECT_TRUE(shown.contains(QStringLiteral(" 10:"))) << shown.toStdString();
    // The column must fit the text plus the focus-frame margin and one pixel on each side, or the
    // date would be elided.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    EXPECT_GE(view->columnWidth(dateColumn), view->fontMetrics().horizontalAdvance(shown) + 2 * margin);
    // The detail dialog works on the current row, and the handler returns 0 at once so nothing
    // blocks.
    w.summary->moveTo(0);
    app->dialogs.onDialog([](QDialog *) { return 0; });
    w.runRowButton(u"DetailButton");
    ASSERT_FALSE(app->dialogs.dialogsShown.isEmpty());
    app->ctx.programFolder = QStringLiteral(VELMORA_REPORT_DIR "/..");
    QString printed;
    // The preview dialog is caught, and its document's plain text stands in for the printout.
    app->dialogs.onDialog([&](QDialog *d) {
        printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
        return 0;
    });
    w.print();
    EXPECT_TRUE(printed.contains(QStringLiteral("B11"))) << printed.toStdString();

    // A search that finds nothing shows the message with no icon and disables the detail button;
    // pressing it anyway only reports that there is no data.
    w.filter(u"imei")->edit->setText(QStringLiteral("nothing"));
    w.run();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的记录。"));
    EXPECT_EQ(app->dialogs.asked.last().icon, MsgIcon::None);
    EXPECT_FALSE(w.button(u"DetailButton")->isEnabled());
    w.runRowButton(u"DetailButton");
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有数据。"));
}

TEST_P(StatCenterTest, TypedClerkBecomesANameOrNothing)
{
    TFReport w(app->ctx, searchCenterReport());
    w.show();
    // Typing the ID E2 and finishing the edit swaps in that clerk's name, and text naming nobody
    // clears the box; the signal is emitted by hand because no real focus change happens.
    w.filter(u"handler")->combo->setEditText(QStringLiteral("E2"));
    emit w.filter(u"handler")->combo->lineEdit()->editingFinished();
    EXPECT_EQ(w.filter(u"handler")->combo->currentText(), QStringLiteral("李四"));
    w.filter(u"salesperson")->combo->setEditText(QStringLiteral("nobody"));
    emit w.filter(u"salesperson")->combo->lineEdit()->editingFinished();
    EXPECT_EQ(w.filter(u"salesperson")->combo->currentText(), QString());
}

// Runs every TEST_P above on each engine.
VELMORA_ON_BOTH_ENGINES(StatCenterTest);

} // namespace
