// The filter model on both engines: filters found by key (a filter inserted in
// a panel moves no other's condition), the report windows as descriptors
// under their object names, the year-and-month range, the links between
// filters, a radio group cleared with its box, a change that runs the search,
// and the one contains rule through filterConditions.
#include "shop_fixture.h"

#include "dataset.h"
#include "date_range.h"
#include "money_reports.h"
#include "number_find.h"
#include "number_stat.h"
#include "number_windows.h"
#include "numeric_edit.h"
#include "report_sql.h"
#include "report_window.h"
#include "reports.h"
#include "tfdata.h"
#include "window_catalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace
{

using Describe = ReportDef (*)();
// Object name and descriptor function of seven report windows; the insertion test rebuilds each of
// them with an extra filter.
const std::pair<const char *, Describe> kReports[] = {
    {"TFStat_other_earning", otherEarningReport},        {"TFStat_charge", chargeReport},
    {"TFNumber_find_repertory", numberStockReport},      {"TFNumber_find_form", numberBillSearchReport},
    {"TFNumber_find_currency", numberGeneralSearchReport}, {"TFNumber_stat_repertory", numberStockStatReport},
    {"TFNumber_stat_sell", numberSaleStatReport},
};

// Joins the SQL with one name=value line per parameter, so two statements compare equal only when
// their text and their bound values both agree.
QString text(const Statement &st)
{
    QStringList out{st.sql};
    for (const Param &p : st.params)
        out << p.name + QLatin1Char('=') + p.value.toString();
    return out.join(u'\n');
}

// Every filter ticked and given a value that follows from its key alone.
void fillAlike(TFReport &w)
{
    // Each value comes from the key alone: the key as text, the last combo item, the last radio, 1
    // to 2, and one fixed month. Two panels with the same keys therefore read alike, wherever each
    // filter stands.
    for (TFReport::FilterWidgets &f : w.filterWidgets()) {
        f.check->setChecked(true);
        if (f.edit)
            f.edit->setText(f.key);
        // An empty combo is left as it is.
        if (f.combo && f.combo->count() > 0)
            f.combo->setCurrentIndex(f.combo->count() - 1);
        if (!f.radios.isEmpty())
            f.radios.last()->setChecked(true);
        // A filter with a low edit is taken to have a high one too.
        if (f.low) {
            f.low->setText(QStringLiteral("1"));
            f.high->setText(QStringLiteral("2"));
        }
        if (f.dates)
            f.dates->setDates(QDate(2026, 12, 1), QDate(2026, 12, 31));
    }
}

class FilterModelTest : public ShopTest
{
protected:
    // Order numbers of the summary rows, read through sqlvalue::toString.
    QStringList orders(TFReport &w)
    {
        QStringList out;
        for (int r = 0; r < w.summary->recordCount(); ++r)
            out << sqlvalue::toString(w.summary->valueAt(r, w.summary->fieldIndex(QStringLiteral("OrderID"))));
        return out;
    }
    // Purchases with the given filters, their conditions from the model.
    static ReportDef purchases(QList<ReportFilterDef> filters)
    {
        ReportDef d;
        d.objectName = QStringLiteral("TestPurchases");
        d.caption = QStringLiteral("进货");
        d.filters = std::move(filters);
        // The lambda keeps its own copy of the filter list, taken once it has been moved into the
        // descriptor.
        d.summary = [defs = d.filters](TFData &data, const ReportFilters &f) {
            SqlParams p(data.ADOConnection1.engine());
            // "WHERE 1=1" lets every condition from filterConditions begin with " and".
            const QString sql = QStringLiteral("SELECT B.OrderID FROM Buy B WHERE 1=1") +
                                filterConditions(data.ADOConnection1, defs, f, p) +
                                QStringLiteral(" ORDER BY B.OrderID");
            return Statement{sql, p.params()};
        };
        d.summaryColumns = {{.field = QStringLiteral("OrderID"), .caption = QStringLiteral("单据号")}};
        return d;
    }
    // Only the order number and time are set; the rest of the bill keeps the fixture's defaults.
    void buy(const char *order, const QDateTime &when)
    {
        Bill b;
        b.orderId = QString::fromLatin1(order);
        b.when = when;
        write(b);
    }
};

TEST_P(FilterModelTest, EveryReportWindowIsADescriptorUnderItsObjectName)
{
    // Both register functions fill one catalog, which maps a menu command to a window factory.
    WindowCatalog catalog;
    registerReportWindows(catalog);
    registerNumberWindows(catalog);
    const std::pair<const char *, const char *> commands[] = {
        {"其它收入统计", "TFStat_other_earning"},    {"费用统计", "TFStat_charge"},
        {"号码库存", "TFNumber_find_repertory"},     {"号码单据查找", "TFNumber_find_form"},
        {"号码通用查找", "TFNumber_find_currency"}, {"号码库存统计", "TFNumber_stat_repertory"},
        {"号码销售统计", "TFNumber_stat_sell"},     {"查找中心", "TFStat_Center"},
        {"顾客资料查找", "TFStat_client"}};
    for (const auto &[command, objectName] : commands) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(catalog.window(QString::fromUtf8(command)));
        // The factory is called with no parent, and the widget is owned here and destroyed at the
        // end of each pass.
        std::unique_ptr<QWidget> w(catalog.window(QString::fromUtf8(command))(app->ctx, nullptr));
        auto *report = qobject_cast<TFReport *>(w.get());
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->objectName(), QLatin1String(objectName));
        EXPECT_EQ(report->windowTitle(), QString::fromUtf8(command));
        // Each shipped descriptor passes the filter check with no problems.
        EXPECT_EQ(filterProblems(report->def().filters), QStringList());
    }

    // What the check finds in a panel described wrongly.
    const QList<ReportFilterDef> wrong{
        {.key = QStringLiteral("a"), .caption = QStringLiteral("甲"), .onTick = {{.target = QStringLiteral("b")}}},
        {.key = QStringLiteral("a"), .caption = QStringLiteral("乙")},
        {.key = QStringLiteral("日期"), .caption = QStringLiteral("丙")},
        {.caption = QStringLiteral("丁")}};
    // The list holds a link to the missing key "b", a repeated key "a", a third key and an entry
    // with no key; the check must report four problems.
    EXPECT_EQ(filterProblems(wrong).size(), 4) << filterProblems(wrong).join(u'\n').toStdString();
}

// With filters read by position, the filter inserted would hand its value to
// its neighbour and every one after it.
TEST_P(FilterModelTest, AFilterInsertedInTheMiddleChangesNoOtherCondition)
{
    for (const auto &[name, describe] : kReports) {
        SCOPED_TRACE(name);
        const ReportDef def = describe();
        ReportDef inserted = def;
        // Inserted at the middle, with a column that does not exist: b.run below stays active only
        // if nothing of this filter reaches the statement.
        inserted.filters.insert(def.filters.size() / 2,
                                ReportFilterDef{.key = QStringLiteral("inserted"),
                                                .caption = QStringLiteral("插入："),
                                                .kind = ReportFilterDef::Text,
                                                .column = QStringLiteral("NoSuchColumn")});
        TFReport a(app->ctx, def), b(app->ctx, inserted);
        a.show();
        b.show();
        fillAlike(a);
        fillAlike(b);
        ASSERT_EQ(b.filter(u"inserted")->edit->text(), QStringLiteral("inserted"));
        // The original summary gets b's values by key, so the extra filter changes nothing.
        EXPECT_EQ(text(def.summary(app->data, b.filters())), text(def.summary(app->data, a.filters())));
        // The same panel read by position would not.
        ReportFilters byPosition;
        // Here each original key takes the value of the filter at the same position in b. With
        // four filters and the insertion at 2, the filter at position 2 gets the inserted value
        // and the one at position 3 gets its predecessor's value, so the statement must differ.
        for (int i = 0; i < def.filters.size(); ++i)
            byPosition.insert(def.filters.at(i).key, b.filters()[inserted.filters.at(i).key]);
        EXPECT_NE(text(def.summary(app->data, byPosition)), text(def.summary(app->data, a.filters())));
        // Each grouping's statement must also be unchanged by the insertion.
        for (const ReportGrouping &g : def.groupings)
            EXPECT_EQ(text(g.build(app->data, b.filters())), text(g.build(app->data, a.filters())));
        b.run();
        EXPECT_TRUE(b.summary->isActive()) << app->dialogs.lastText().toStdString();
    }
    // Each run may have left a notice; the list is cleared after the loop.
    app->dialogs.asked.clear(); // "nothing found"
}

// The range runs from the 1st to the month's real last day: 29 in a leap February, 28 otherwise,
// 31 in December.
TEST_P(FilterModelTest, AYearAndMonthCoversTheWholeMonth)
{
    const struct {
        int year, month;
        QDate last;
    } months[] = {{2024, 2, QDate(2024, 2, 29)}, {2025, 2, QDate(2025, 2, 28)}, {2025, 12, QDate(2025, 12, 31)}};
    for (const auto &m : months) {
        const auto [from, to] = monthRange(m.year, m.month);
        EXPECT_EQ(from, QDate(m.year, m.month, 1));
        EXPECT_EQ(to, m.last);
    }

    // Bills sit at the last second before a month and at its first second, and at the ends of a
    // year, so each case checks both boundaries.
    buy("J31", QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)));
    buy("F01", QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    buy("F29", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    buy("M01", QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    buy("D31", QDateTime(QDate(2025, 12, 31), QTime(23, 0)));
    buy("N01", QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    TFReport w(app->ctx, purchases({{.key = QStringLiteral("month"),
                                     .caption = QStringLiteral("月份："),
                                     .kind = ReportFilterDef::YearMonth,
                                     .column = QStringLiteral("B.BuyDate"),
                                     .tick = ReportFilterDef::Ticked}}));
    w.show();
    // The month of the clock to begin with.
    TFReport::FilterWidgets &f = *w.filter(u"month");
    // The year and month boxes open on the clock's month, and the range ends on that month's last
    // day.
    EXPECT_EQ(f.year->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(f.month->currentText(), QStringLiteral("12"));
    EXPECT_EQ(w.filters()[u"month"].to, QDate(2026, 12, 31));

    const struct {
        int year;
        const char *month;
        QStringList found;
    } cases[] = {{2024, "02", {"F01", "F29"}}, {2025, "12", {"D31"}}, {2026, "01", {"N01"}}, {2024, "03", {"M01"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.month);
        f.year->setCurrentText(QString::number(c.year));
        f.month->setCurrentText(QString::fromLatin1(c.month));
        w.run();
        EXPECT_EQ(orders(w), c.found);
    }
    // Unticked, every month.
    f.check->setChecked(false);
    w.run();
    // Unticked, all six bills are found.
    EXPECT_EQ(orders(w).size(), 6);
}

// The kind filter starts with four of the six options. paid and paidOn share one link, whose
// alsoTicked keeps the two-item list while either of them is ticked. client narrows the list to
// four. clerk selects 销售单 and disables the box, and other disables clerk's box.
TEST_P(FilterModelTest, TickingABoxRefillsSelectsOrDisablesAnotherFilter)
{
    const QStringList six{QStringLiteral("销售单"), QStringLiteral("进退单"), QStringLiteral("报损单"),
                          QStringLiteral("赠送单"), QStringLiteral("零件消耗单"), QStringLiteral("零件退件单")};
    const QStringList two{QStringLiteral("销售单"), QStringLiteral("进退单")};
    const QStringList four{QStringLiteral("销售单"), QStringLiteral("进退单"), QStringLiteral("赠送单"),
                           QStringLiteral("零件退件单")};
    const ReportFilterDef::Link paidRefill{
        .target = QStringLiteral("kind"), .itemsTicked = two, .itemsUnticked = six,
        .alsoTicked = {QStringLiteral("paid"), QStringLiteral("paidOn")}};
    TFReport w(app->ctx,
               purchases({{.key = QStringLiteral("kind"),
                           .caption = QStringLiteral("单据类型："),
                           .kind = ReportFilterDef::Choice,
                           .options = six.mid(0, 4)},
                          {.key = QStringLiteral("paid"),
                           .caption = QStringLiteral("收款状态："),
                           .kind = ReportFilterDef::Radio,
                           .options = {QStringLiteral("已收款"), QStringLiteral("未收款")},
                           .onTick = {paidRefill}},
                          {.key = QStringLiteral("paidOn"),
                           .caption = QStringLiteral("收款日期："),
                           .kind = ReportFilterDef::Dates,
                           .tick = ReportFilterDef::Unticked,
                           .onTick = {paidRefill}},
                          {.key = QStringLiteral("client"),
                           .caption = QStringLiteral("客户名称："),
                           .kind = ReportFilterDef::Partner,
                           .onTick = {{.target = QStringLiteral("kind"), .itemsTicked = four, .itemsUnticked = six}}},
                          {.key = QStringLiteral("clerk"),
                           .caption = QStringLiteral("业务员："),
                           .kind = ReportFilterDef::Choice,
                           .onTick = {{.target = QStringLiteral("kind"), .select = QStringLiteral("销售单"), .disable = true}}},
                          {.key = QStringLiteral("other"),
                           .caption = QStringLiteral("颜色："),
                           .kind = ReportFilterDef::Choice,
                           .tick = ReportFilterDef::Ticked,
                           .onTick = {{.target = QStringLiteral("clerk"), .disable = true}}}}));
    w.show();
    QComboBox *kinds = w.filter(u"kind")->combo;
    auto items = [kinds] {
        QStringList out;
        for (int i = 0; i < kinds->count(); ++i)
            out << kinds->itemText(i);
        return out;
    };
    // The first four options; the link's unticked list has all six, so the first refill brings six
    // rather than these four back.
    EXPECT_EQ(items(), six.mid(0, 4));
    // Ticked from the start, its target greyed out from the start.
    EXPECT_FALSE(w.filter(u"clerk")->combo->isEnabled());

    // Ticking paid applies the shared link and shows the two items.
    QCheckBox *paid = w.filter(u"paid")->check, *paidOn = w.filter(u"paidOn")->check;
    paid->setChecked(true);
    EXPECT_EQ(items(), two);
    paidOn->setChecked(true);
    paid->setChecked(false); // the date still ticked
    EXPECT_EQ(items(), two);
    paidOn->setChecked(false);
    // Only with both boxes unticked does the list go to all six.
    EXPECT_EQ(items(), six);
    // The fourth item is chosen so that the refill can be seen moving the choice back to index 0.
    kinds->setCurrentIndex(3);
    w.filter(u"client")->check->setChecked(true);
    EXPECT_EQ(items(), four);
    EXPECT_EQ(kinds->currentIndex(), 0); // each refill chooses the first
    w.filter(u"client")->check->setChecked(false);
    EXPECT_EQ(items(), six);

    // The second item is chosen so that ticking clerk can be seen switching to 销售单.
    kinds->setCurrentIndex(1);
    w.filter(u"clerk")->check->setChecked(true);
    EXPECT_EQ(kinds->currentText(), QStringLiteral("销售单"));
    EXPECT_FALSE(kinds->isEnabled());
    w.filter(u"clerk")->check->setChecked(false);
    EXPECT_TRUE(kinds->isEnabled());
    // Unticking re-enables the box but keeps the item the link selected.
    EXPECT_EQ(kinds->currentText(), QStringLiteral("销售单"));
    w.filter(u"other")->check->setChecked(false);
    EXPECT_TRUE(w.filter(u"clerk")->combo->isEnabled());
}

TEST_P(FilterModelTest, ARadioGroupIsClearedWithItsBoxAndOneWithoutABoxAlwaysCounts)
{
    // P1 gets state 1 and P2 keeps state 0.
    buy("P1", today);
    buy("P2", today);
    app->db().exec(QStringLiteral("UPDATE BuyDetail SET PaymentStates = 1 WHERE OrderID = 'P1'"));
    const QStringList states{QStringLiteral("已付款"), QStringLiteral("未付款")};
    // One condition per option, matched by index.
    const QStringList conditions{QStringLiteral("B.PaymentStates = 1"), QStringLiteral("B.PaymentStates = 0")};
    TFReport w(app->ctx, purchases({{.key = QStringLiteral("paid"),
                                     .caption = QStringLiteral("金额类别："),
                                     .kind = ReportFilterDef::Radio,
                                     .options = states,
                                     .optionSql = conditions,
                                     .clearOnUntick = true}}));
    w.show();
    TFReport::FilterWidgets &f = *w.filter(u"paid");
    // clearOnUntick leaves no button checked while the box is unticked, and the value reads -1.
    EXPECT_EQ(w.filters()[u"paid"].choice, -1); // unticked: none chosen
    f.check->setChecked(true);
    EXPECT_TRUE(f.radios[0]->isChecked()); // ticked: the first
    f.radios[1]->setChecked(true);
    w.run();
    // The second option's condition finds only P2.
    EXPECT_EQ(orders(w), QStringList{QStringLiteral("P2")});
    f.check->setChecked(false);
    // Unticking clears both buttons, so the run counts every bill.
    EXPECT_FALSE(f.radios[0]->isChecked() || f.radios[1]->isChecked());
    EXPECT_EQ(w.filters()[u"paid"].choice, -1);
    w.run();
    EXPECT_EQ(orders(w).size(), 2);

    // Without a box: no check box shown, the chosen button always counts.
    TFReport always(app->ctx, purchases({{.key = QStringLiteral("paid"),
                                          .caption = QStringLiteral("付款状态："),
                                          .kind = ReportFilterDef::Radio,
                                          .options = states,
                                          .optionSql = conditions,
                                          .checkable = false}}));
    always.show();
    EXPECT_FALSE(always.filter(u"paid")->check->isVisible());
    // The hidden box's tick is ignored, and the first button, chosen by default, keeps its
    // condition: only P1.
    always.filter(u"paid")->check->setChecked(false);
    always.run();
    EXPECT_EQ(orders(always), QStringList{QStringLiteral("P1")});
}

TEST_P(FilterModelTest, AChangeOfAFilterThatAsksRunsTheSearch)
{
    buy("P1", today);
    TFReport w(app->ctx, purchases({{.key = QStringLiteral("order"),
                                     .caption = QStringLiteral("单据号："),
                                     .kind = ReportFilterDef::Choice,
                                     .column = QStringLiteral("B.OrderID"),
                                     .options = {QStringLiteral("P0"), QStringLiteral("P1")},
                                     .runOnChange = true}}));
    w.show();
    // Filling the combo at show does not count as a change.
    EXPECT_FALSE(w.summary->isActive()); // filling the list runs nothing
    w.filter(u"order")->check->setChecked(true);
    // Ticking alone runs the search; the first option, P0, matches no bill, so the result is
    // active and empty.
    EXPECT_TRUE(orders(w).isEmpty());
    ASSERT_TRUE(w.summary->isActive());
    QComboBox *c = w.filter(u"order")->combo;
    c->setCurrentIndex(1);
    // A change made from code does not emit activated, which Qt sends only for user choices, so
    // the test emits it to stand for a user's pick.
    emit c->activated(1);
    EXPECT_EQ(orders(w), QStringList{QStringLiteral("P1")});
}

TEST_P(FilterModelTest, TheOneContainsRuleThroughTheConditionBuilder)
{
    // L1 and L2 differ in case and L3 holds a backslash, so matching case, wildcards and escapes
    // can each be seen.
    app->db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName) VALUES"
                                  "('L1','01','ABC-1'),('L2','01','abcd 批发'),('L3','01','a\\b 商店')"));
    const QList<ReportFilterDef> defs{{.key = QStringLiteral("name"),
                                       .caption = QStringLiteral("单位名称："),
                                       .kind = ReportFilterDef::Text,
                                       .column = QStringLiteral("ClientName")},
                                      {.key = QStringLiteral("trimmed"),
                                       .caption = QStringLiteral("单位名称："),
                                       .kind = ReportFilterDef::Text,
                                       .column = QStringLiteral("ClientName"),
                                       .trim = true}};
    const struct {
        const char16_t *key;
        QString typed, found;
    } cases[] = {
        {u"name", QStringLiteral("abc"), QStringLiteral("L1 L2")},
        {u"name", QStringLiteral("ABC"), QStringLiteral("L1 L2")},
        {u"name", QStringLiteral("o'neil"), QStringLiteral("K1")},
        {u"name", QStringLiteral("%"), QStringLiteral("K2")},
        {u"name", QStringLiteral("_"), QStringLiteral("K2")},
        {u"name", QStringLiteral("0_"), QString()}, // as wildcards: K2 and K3
        {u"name", QStringLiteral("\\"), QStringLiteral("L3")},
        {u"name", QStringLiteral("A\\B"), QStringLiteral("L3")},
        {u"name", QStringLiteral(" abc "), QString()},
        {u"trimmed", QStringLiteral(" abc "), QStringLiteral("L1 L2")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ReportFilterValue v;
        v.ticked = true;
        v.text = c.typed;
        ReportFilters values;
        // The char16_t key becomes the QString key that the value map uses.
        values.insert(QStringView(c.key).toString(), v);
        SqlParams p(app->db().engine());
        // The "ClientID <> ''" condition gives the builder's " and" something to follow.
        const QString sql = QStringLiteral("SELECT ClientID FROM Client WHERE ClientID <> '' ") +
                            filterConditions(app->db(), defs, values, p) + QStringLiteral(" ORDER BY ClientID");
        QStringList ids;
        for (const QVariantList &row : app->db().query(sql, p.params()).rows)
            ids << sqlvalue::toString(row.value(0)).trimmed();
        EXPECT_EQ(ids.join(u' '), c.found);
    }
}

// The salesperson filter names the part "sale". Once it is ticked, only that part is allowed, and
// the conditions built for another part leave it out.
TEST_P(FilterModelTest, APartNamedByATickedFilterLeavesTheOthersOut)
{
    const QList<ReportFilterDef> defs{{.key = QStringLiteral("salesperson"),
                                       .column = QStringLiteral("N.ClerkID"),
                                       .match = ReportFilterDef::Equals,
                                       .parts = {QStringLiteral("sale")}},
                                      {.key = QStringLiteral("number"), .column = QStringLiteral("N.Number")}};
    ReportFilterValue v;
    v.ticked = true;
    v.text = QStringLiteral("1"); // no letters: LIKE on both engines
    ReportFilters values;
    values.insert(QStringLiteral("number"), v);
    // Only number is ticked and it names no part, so "in" is allowed.
    EXPECT_TRUE(filtersAllowPart(defs, values, u"in"));
    values.insert(QStringLiteral("salesperson"), v);
    EXPECT_TRUE(filtersAllowPart(defs, values, u"sale"));
    EXPECT_FALSE(filtersAllowPart(defs, values, u"in"));
    // Unknown keys read unticked.
    EXPECT_FALSE(values[u"nothing"].ticked);
    SqlParams p(app->db().engine());
    // Both calls share p, so the parameter names keep counting: :r0 in the first call, then :r1
    // and :r2. The default contains match is a LIKE with '\' as its escape.
    EXPECT_EQ(filterConditions(app->db(), defs, values, p, {}, QStringLiteral("in")),
              QStringLiteral(" and (N.Number LIKE :r0 ESCAPE '\\')"));
    EXPECT_EQ(filterConditions(app->db(), defs, values, p, {}, QStringLiteral("sale")),
              QStringLiteral(" and N.ClerkID = :r1 and (N.Number LIKE :r2 ESCAPE '\\')"));
}

VELMORA_ON_BOTH_ENGINES(FilterModelTest);

} // namespace
