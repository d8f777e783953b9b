// 号码库存, 号码单据查找 and 号码通用查找 over bills written straight into the
// tables: where each number is, which bills a search finds, what stays apart.
#include "bill_viewer.h"
#include "dbgrid.h"
#include "number_bill_save.h"
#include "number_find.h"
#include "number_report_fixture.h"
#include "number_stat.h"

#include "date_range.h"
#include "schema/schema.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMap>
#include <QPushButton>
#include <QRandomGenerator>
#include <tuple>

namespace
{
// The columns that stock rows are joined from, as Number|StorehouseName|zt|NumberType.
const QStringList kStockFields{QStringLiteral("Number"), QStringLiteral("StorehouseName"),
                               QStringLiteral("zt"), QStringLiteral("NumberType")};
}

// Builds on NumberReportTest, whose buy, transfer, sell, lose, day, rows, untickAll, setFilter and
// said helpers write bills and read reports.
class NumberFindTest : public NumberReportTest
{
protected:
    // Every kind of path a number takes.
    void shop()
    {
        // Two types moved on one bill keep their own.
        buy(QStringLiteral("R1"), day(1), QStringLiteral("移动"), One, {QStringLiteral("13900000001")});
        buy(QStringLiteral("R2"), day(1), QStringLiteral("联通"), One, {QStringLiteral("13900000002")});
        // T1 moves both numbers from One to Two together. The stock report expects each to stay at
        // 二店 with its own type.
        transfer(QStringLiteral("T1"), day(2), One, Two,
                 {QStringLiteral("13900000001"), QStringLiteral("13900000002")});
        // Bought, moved twice, sold.
        buy(QStringLiteral("R3"), day(1), QStringLiteral("移动"), One, {QStringLiteral("13900000003")});
        transfer(QStringLiteral("T2"), day(2), One, OneUpstairs, {QStringLiteral("13900000003")});
        transfer(QStringLiteral("T3"), day(3), OneUpstairs, Two, {QStringLiteral("13900000003")});
        // After the moves One → OneUpstairs → Two, the sale from Two ends the number's only
        // stock-in line.
        sell(QStringLiteral("S1"), day(4), Two, {QStringLiteral("13900000003")});
        // Sold, then bought again elsewhere.
        buy(QStringLiteral("R4"), day(1), QStringLiteral("移动"), One, {QStringLiteral("13900000004")},
            QStringLiteral("旧"));
        sell(QStringLiteral("S2"), day(2), One, {QStringLiteral("13900000004")});
        // The number gets a second stock-in line at OneUpstairs with a different type and remark.
        // The R4 line ends sold at 一店 and the R5 line stays unsold.
        buy(QStringLiteral("R5"), day(3), QStringLiteral("联通"), OneUpstairs,
            {QStringLiteral("13900000004")}, QStringLiteral("新"));
        // Lost, then bought again and sold.
        buy(QStringLiteral("R6"), day(1), QStringLiteral("移动"), One, {QStringLiteral("13900000005")});
        lose(QStringLiteral("L1"), day(2), One, {QStringLiteral("13900000005")});
        buy(QStringLiteral("R7"), day(3), QStringLiteral("移动"), Two, {QStringLiteral("13900000005")});
        // The loss ends R6's line and the sale ends R7's. The extra "E1" argument marks this sale
        // apart from S1 and S2, and the salesperson search does not find it.
        sell(QStringLiteral("S3"), day(4), Two, {QStringLiteral("13900000005")}, "E1");
    }
    // One number on a bill saved as the windows save it.
    void save(const NumberBillKind &kind, const char *order, const QDateTime &when, const char *store,
              const QString &number, const char *sn = "")
    {
        // Opens the detail table on an empty OrderID so that no existing row is loaded, in batch
        // mode keyed by RecordID. One line is appended and posted, and nothing is written until
        // postNumberBill.
        DataSet ds(&db());
        ds.setSql(QStringLiteral("SELECT * FROM %1 WHERE OrderID = :o").arg(kind.detailTable));
        ds.setParam(QStringLiteral("o"), QString());
        ds.setUpdateTable(kind.detailTable, {QStringLiteral("RecordID")});
        ds.setBatchMode(true);
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("Number"), number);
        ds.setValue(QStringLiteral("SN"), QString::fromLatin1(sn));
        ds.post();
        // The header is fixed apart from order, date and warehouse: type 移动, clerk E1, account 现金.
        NumberBillHeader h;
        h.orderId = QString::fromLatin1(order);
        h.date = when;
        h.numberType = QStringLiteral("移动");
        h.storehouseName = QString::fromUtf8(store);
        h.clerkId = QStringLiteral("E1");
        h.accountName = QStringLiteral("现金");
        // resolveNumberBill runs first on the header and lines, and its result is what
        // postNumberBill writes together with the same dataset.
        postNumberBill(db(), kind, resolveNumberBill(db(), kind, h, ds), ds);
    }
    // Runs the stock report with every filter unticked and returns its rows joined from the given
    // fields.
    QStringList stockRows(const QStringList &fields)
    {
        TFReport w(app->ctx, numberStockReport());
        w.show();
        untickAll(w);
        w.run();
        return rows(w, fields);
    }
};

TEST_P(NumberFindTest, StockShowsWhereEveryStockInLineEnded)
{
    shop();
    TFReport w(app->ctx, numberStockReport());
    w.show();
    untickAll(w);
    w.run();
    // The rows are expected in exactly this order. Each stock-in line appears once, with the state
    // its own exit left it in, or 未销售 if none did.
    EXPECT_EQ(rows(w, kStockFields), (QStringList{
                                         QStringLiteral("13900000001|二店|未销售|移动"),
                                         QStringLiteral("13900000002|二店|未销售|联通"),
                                         // the re-bought number's latest line is where it lies now
                                         QStringLiteral("13900000004|一店二楼|未销售|联通"),
                                         QStringLiteral("13900000005|一店|已报损|移动"),
                                         QStringLiteral("13900000003|二店|已销售|移动"),
                                         QStringLiteral("13900000004|一店|已销售|移动"),
                                         QStringLiteral("13900000005|二店|已销售|移动"),
                                     }));
    // A run that finds rows raises no message.
    EXPECT_TRUE(said().isEmpty());
    // The columns are laid out at their own widths, grown with the font (a date never cut short).
    const std::pair<const char *, int> widths[] = {{"行号", 30},     {"号码", 80}, {"卡号", 150},
                                                   {"仓库名称", 100}, {"日期", 70}, {"状态", 55},
                                                   {"备注", 200}};
    // Each column must keep its header in this order. Its width must be the larger of the base
    // width scaled for the font and the width its contents need.
    for (int c = 0; c < int(std::size(widths)); ++c) {
        EXPECT_EQ(w.SummaryGrid->view()->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                  QString::fromUtf8(widths[c].first));
        EXPECT_EQ(w.SummaryGrid->view()->columnWidth(c),
                  std::max(w.SummaryGrid->scaledWidth(widths[c].second), w.SummaryGrid->requiredWidth(c)))
            << widths[c].first;
    }
}

// The exits are saved in the order R1, A, R2, B, R3, C, but dated C (1 Feb) before R1 (20 Feb) and
// B (1 Mar) before A (10 Mar). Pairing by date would therefore match them differently.
TEST_P(NumberFindTest, EachExitEndsTheStockInLineItTookWhateverItsDate)
{
    // Each exit dated before the stock-in line it ended.
    const QString n = QStringLiteral("13900000009");
    const auto at = [](int month, int d) { return QDateTime(QDate(2026, month, d), QTime(10, 0)); };
    save(numberStockInBill(), "R1", at(2, 20), "一店", n, "K1");
    save(numberSaleBill(), "A", at(3, 10), "一店", n);
    save(numberStockInBill(), "R2", at(2, 25), "二店", n, "K2");
    save(numberSaleBill(), "B", at(3, 1), "二店", n);
    save(numberStockInBill(), "R3", at(2, 26), "一店二楼", n, "K3");
    save(numberLossBill(), "C", at(2, 1), "一店二楼", n);
    // Each exit's BuyRecordID must equal the RecordID of the stock-in line saved just before it:
    // A→R1, B→R2, C→R3.
    for (const auto &[table, order, stockIn] : {std::tuple{"NumberSellDetail", "A", "R1"},
                                                std::tuple{"NumberSellDetail", "B", "R2"},
                                                std::tuple{"NumberLoseDetail", "C", "R3"}})
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT BuyRecordID FROM %1 WHERE OrderID = '%2'")
                                  .arg(QLatin1String(table), QLatin1String(order)))
                      .toInt(),
                  db().scalar(QStringLiteral("SELECT RecordID FROM NumberBuyDetail WHERE OrderID = '%1'")
                                  .arg(QLatin1String(stockIn)))
                      .toInt())
            << order;
    // Each stock-in line is ended by its own exit: K3 lost at 一店二楼, K1 sold at 一店 and K2 sold at
    // 二店. No line is left unsold.
    EXPECT_EQ(stockRows({QStringLiteral("SN"), QStringLiteral("StorehouseName"), QStringLiteral("zt")}),
              (QStringList{QStringLiteral("K3|一店二楼|已报损"), QStringLiteral("K1|一店|已销售"),
                           QStringLiteral("K2|二店|已销售")}));
}

TEST_P(NumberFindTest, AnUpgradeAddsTheEndedLineAndEarlierExitsKeepTheirDatePairing)
{
    // Dropping BuyRecordID from both exit tables recreates the older schema, which schema::check
    // reports as a missing column.
    for (const char *table : {"NumberSellDetail", "NumberLoseDetail"})
        db().execRaw(QStringLiteral("ALTER TABLE %1 DROP COLUMN BuyRecordID").arg(QLatin1String(table)));
    EXPECT_TRUE(schema::check(db()).contains(QStringLiteral("column NumberLoseDetail.BuyRecordID is missing")));
    // Saved before the upgrade, dated against their saved order.
    const QString n = QStringLiteral("13900000009");
    // Saved without BuyRecordID: R1 on day 1 and S1 on day 5 at One, R2 on day 2 and S2 on day 3
    // at Two.
    buy(QStringLiteral("R1"), day(1), QStringLiteral("移动"), One, {n});
    sell(QStringLiteral("S1"), day(5), One, {n});
    buy(QStringLiteral("R2"), day(2), QStringLiteral("移动"), Two, {n});
    sell(QStringLiteral("S2"), day(3), Two, {n});
    schema::upgrade(db());
    EXPECT_TRUE(schema::check(db()).isEmpty()) << schema::check(db()).join(u'\n').toStdString();
    // The upgrade adds the column back but leaves both older sales NULL in it, so their pairing
    // still comes from dates.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM NumberSellDetail WHERE BuyRecordID IS NULL")).toInt(), 2);
    // Saved after it: paired by the line it ended, though dated first.
    save(numberStockInBill(), "R3", day(6), "一店二楼", n);
    save(numberSaleBill(), "S3", day(1), "一店二楼", n);
    // 二店 and 一店 come from the date pairing of R2/S2 and R1/S1, and 一店二楼 from the stored link of
    // R3/S3. All three are sold.
    EXPECT_EQ(stockRows({QStringLiteral("StorehouseName"), QStringLiteral("zt")}),
              (QStringList{QStringLiteral("二店|已销售"), QStringLiteral("一店|已销售"), QStringLiteral("一店二楼|已销售")}));
}

TEST_P(NumberFindTest, StockConditionsMatchExactlyOrLiterally)
{
    shop();
    // The quote, percent and underscore numbers test literal matching. 13913 is a plain number
    // that a wildcard reading of % or _ would also match, so it would show up as an extra row.
    buy(QStringLiteral("R8"), day(5), QStringLiteral("移动"), One,
        {QStringLiteral("139'1"), QStringLiteral("139%2"), QStringLiteral("139_3"), QStringLiteral("13913")});
    struct Case {
        const char16_t *filter;
        const char *value;
        QStringList numbers;
    };
    // 一店 must leave out the 一店二楼 lines. 所有仓库 returns all eleven lines. Under SN139_, only SN139_3
    // contains the underscore literally. A number fragment returns both lines of 13900000004.
    const Case cases[] = {
        // the warehouse itself, not every name it begins
        {u"store", "一店", {"13900000005", "139'1", "139%2", "139_3", "13913", "13900000004"}},
        {u"store", "一店二楼", {"13900000004"}},
        {u"store",
         "所有仓库",
         {"13900000001", "13900000002", "13900000004", "139'1", "139%2", "139_3", "13913", "13900000005",
          "13900000003", "13900000004", "13900000005"}},
        {u"state", "已报损", {"13900000005"}},
        {u"type", "联通", {"13900000002", "13900000004"}},
        {u"number", "'", {"139'1"}},
        {u"number", "%", {"139%2"}},
        {u"number", "_", {"139_3"}},
        {u"sn", "SN139_", {"139_3"}},
        {u"number", "00000004", {"13900000004", "13900000004"}},
    };
    TFReport w(app->ctx, numberStockReport());
    w.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // Every filter is unticked before setFilter, so each case tests one condition on its own.
        untickAll(w);
        setFilter(w, c.filter, QString::fromUtf8(c.value));
        w.run();
        // Punctuation sorts differently on the two engines.
        QStringList found = rows(w, {QStringLiteral("Number")}), wanted = c.numbers;
        found.sort();
        wanted.sort();
        EXPECT_EQ(found, wanted);
    }
    // Only this search matches nothing, so said() holds exactly one no-records message.
    untickAll(w);
    setFilter(w, u"number", QStringLiteral("no such"));
    w.run();
    EXPECT_EQ(said(), QStringList{QStringLiteral("没有符合条件的记录。")});
}

TEST_P(NumberFindTest, SaveWritesEachEditedRemarkToItsOwnLine)
{
    shop();
    TFReport w(app->ctx, numberStockReport());
    w.show();
    untickAll(w);
    // Saving before any run, with no rows, gives the 没有项目 message instead of writing anything.
    w.save();
    EXPECT_EQ(said(), QStringList{QStringLiteral("没有项目。")});
    app->dialogs.asked.clear();

    setFilter(w, u"number", QStringLiteral("13900000004"));
    w.run();
    ASSERT_EQ(w.summary->recordCount(), 2);
    // Only the remark can be edited.
    EXPECT_TRUE(w.SummaryGrid->cellReadOnly(0, QStringLiteral("Number")));
    EXPECT_FALSE(w.SummaryGrid->cellReadOnly(0, QStringLiteral("Remark")));
    // The sold line of 13900000004 comes from R4. Its new remark must land on R4's NumberBuyDetail
    // row, the first by RecordID, and leave R5's 新 as it was.
    ASSERT_TRUE(w.summary->locate(QStringLiteral("zt"), QStringLiteral("已销售")));
    w.summary->edit();
    w.summary->setValue(QStringLiteral("Remark"), QStringLiteral("已售出的旧卡"));
    w.save();
    EXPECT_EQ(said(), QStringList{QStringLiteral("保存成功。")});
    const RowSet rs = db().query(QStringLiteral(
        "SELECT OrderID, Remark FROM NumberBuyDetail WHERE Number='13900000004' ORDER BY RecordID"));
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs.value(0, QStringLiteral("Remark")).toString(), QStringLiteral("已售出的旧卡"));
    EXPECT_EQ(rs.value(1, QStringLiteral("Remark")).toString(), QStringLiteral("新"));
    // The number in stock shows the remark of its latest stock-in line.
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT Remark FROM hmtycx_view WHERE Number='13900000004'")).toString(),
        QStringLiteral("新"));

    // Query rights only: nothing to edit, 保存 does nothing.
    app->dialogs.asked.clear();
    // Without full rights, the save button is off, the grid is read-only and save() raises no
    // message. Restoring the rights makes the grid editable again.
    w.setFullRights(false);
    EXPECT_FALSE(w.SaveButton->isEnabled());
    EXPECT_TRUE(w.SummaryGrid->isReadOnly());
    w.save();
    EXPECT_TRUE(said().isEmpty());
    w.setFullRights(true);
    EXPECT_FALSE(w.SummaryGrid->isReadOnly());
}

TEST_P(NumberFindTest, StockChoicesAreReadAgainOnEntry)
{
    TFReport w(app->ctx, numberStockReport());
    w.show();
    QComboBox *types = w.filter(u"type")->combo, *stores = w.filter(u"store")->combo;
    // 联通 is chosen before the new type and warehouse are inserted, and must still be selected
    // after the reload.
    types->setCurrentText(QStringLiteral("联通"));
    db().exec(QStringLiteral("INSERT INTO NumberType(NumberType, Remark) VALUES('电信','')"));
    db().exec(QStringLiteral("INSERT INTO Storehouse(StorehouseID, StorehouseName) VALUES(9,'三店')"));
    // The combo items are not refreshed by the insert alone.
    EXPECT_EQ(types->findText(QStringLiteral("电信")), -1);
    // A FocusIn event on each combo reloads its items from the database.
    for (QComboBox *box : {types, stores}) {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(box, &in);
    }
    EXPECT_GE(types->findText(QStringLiteral("电信")), 0);
    EXPECT_EQ(types->currentText(), QStringLiteral("联通"));
    // the new warehouse comes before 所有仓库, which stays last
    EXPECT_EQ(stores->itemText(stores->count() - 2), QStringLiteral("三店"));
    EXPECT_EQ(stores->itemText(stores->count() - 1), QStringLiteral("所有仓库"));
}

TEST_P(NumberFindTest, TwoConnectionsSearchApart)
{
    shop();
    // The second TFData gets its own connection, opened like the scratch database. ctx2 shares the
    // dialogs, settings, clock and directory with the main context.
    TFData other;
    app->scratch.openLike(other.ADOConnection1);
    AppContext ctx2{other, app->dialogs, app->settings, app->clock, {}, app->dir.path(), {}};
    {
        TFReport a(app->ctx, numberStockReport()), b(ctx2, numberStockReport());
        a.show();
        b.show();
        untickAll(a);
        untickAll(b);
        setFilter(a, u"state", QStringLiteral("已销售"));
        setFilter(b, u"store", QStringLiteral("一店二楼"));
        // Running a, then b, then a again checks that b's search on the other connection does not
        // change a's result of three sold lines.
        a.run();
        b.run();
        a.run();
        EXPECT_EQ(a.summary->recordCount(), 3);
        EXPECT_EQ(rows(b, kStockFields), QStringList{QStringLiteral("13900000004|一店二楼|未销售|联通")});
    }
    // The inner block destroys both reports before this connection is closed.
    other.ADOConnection1.close();
}

TEST_P(NumberFindTest, BillSearchFindsKindsWarehousesAndSalespeople)
{
    shop();
    struct Case {
        QList<std::pair<const char16_t *, const char *>> filters;
        QStringList bills; // kind:number in date order
    };
    // Ticking the salesperson filter with in still returns only sales. A warehouse matches a
    // stock-in by where it was received and a transfer by where it left, so T2 into 一店二楼 is not
    // listed. A lone % matches nothing, which makes it the only empty case.
    const Case cases[] = {
        // no kind ticked: all four
        {{},
         {"号码入库单:R1", "号码入库单:R2", "号码入库单:R3", "号码入库单:R4", "号码入库单:R6",
          "号码报损单:L1", "号码调拨单:T1", "号码调拨单:T2", "号码销售单:S2", "号码入库单:R5",
          "号码入库单:R7", "号码调拨单:T3", "号码销售单:S1", "号码销售单:S3"}},
        {{{u"loss", ""}, {u"transfer", ""}},
         {"号码报损单:L1", "号码调拨单:T1", "号码调拨单:T2", "号码调拨单:T3"}},
        // a salesperson searches sales only
        {{{u"in", ""}, {u"salesperson", "李四"}}, {"号码销售单:S2", "号码销售单:S1"}},
        // the warehouse by equality; a transfer by the warehouse it left
        {{{u"store", "一店二楼"}}, {"号码入库单:R5", "号码调拨单:T3"}},
        {{{u"transfer", ""}, {u"store", "一店"}}, {"号码调拨单:T1", "号码调拨单:T2"}},
        {{{u"number", "00000005"}}, {"号码入库单:R6", "号码报损单:L1", "号码入库单:R7", "号码销售单:S3"}},
        {{{u"sn", "SN13900000002"}}, {"号码入库单:R2", "号码调拨单:T1"}},
        {{{u"order", "T"}, {u"handler", "张"}}, {"号码调拨单:T1", "号码调拨单:T2", "号码调拨单:T3"}},
        {{{u"order", "%"}}, {}},
    };
    TFReport w(app->ctx, numberBillSearchReport());
    w.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bills.join(u' ').toStdString());
        untickAll(w);
        for (const auto &[filter, value] : c.filters)
            setFilter(w, filter, QString::fromUtf8(value));
        w.run();
        QStringList found;
        // Each row's djlx and djh are joined with | and turned into kind:number.
        for (const QString &r : rows(w, {QStringLiteral("djlx"), QStringLiteral("djh")}))
            found << QString(r).replace(u'|', u':');
        EXPECT_EQ(found, c.bills);
    }
    // Only the % case finds nothing, so exactly one no-records message is said.
    EXPECT_EQ(said(), QStringList{QStringLiteral("没有符合条件的记录。")});
}

TEST_P(NumberFindTest, BillSearchDatesCoverWholeDaysAndCountLossLines)
{
    // L0 on day 1 has no lines and lies outside the range.
    lose(QStringLiteral("L0"), day(1), One, {});
    // R1 at hour 23 of day 2 must fall inside the range that starts on day 2.
    buy(QStringLiteral("R1"), day(2, 23), QStringLiteral("移动"), One,
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    lose(QStringLiteral("L1"), day(3), One, {QStringLiteral("1"), QStringLiteral("2")});
    transfer(QStringLiteral("T1"), day(3), One, Two, {QStringLiteral("3")});
    TFReport w(app->ctx, numberBillSearchReport());
    w.show();
    untickAll(w);
    w.filter(u"dates")->check->setChecked(true);
    w.filter(u"dates")->dates->setDates(QDate(2026, 12, 2), QDate(2026, 12, 3));
    w.run();
    // sl counts each bill's lines: R1 3, L1 2, T1 1. T1 fills both shck and fhck with 二店 and 一店,
    // while R1 and L1 leave fhck empty.
    EXPECT_EQ(rows(w, {QStringLiteral("djh"), QStringLiteral("sl"), QStringLiteral("shck"),
                       QStringLiteral("fhck")}),
              (QStringList{QStringLiteral("R1|3|一店|"), QStringLiteral("L1|2|一店|"),
                           QStringLiteral("T1|1|二店|一店")}));
}

TEST_P(NumberFindTest, BillDetailsShowEachKindsHeaderAndLines)
{
    shop();
    struct Case {
        const char *kind, *order;
        QList<std::pair<const char *, const char *>> header;
        int lines;
    };
    // Each header pair is a label and its expected text. A nullptr text, as with the stock-in
    // date, skips the check on that label.
    const Case cases[] = {
        {"号码入库单",
         "R2",
         {{"入库日期：", nullptr}, {"类型：", "联通"}, {"收货仓库：", "一店"}, {"经手人：", "张三"}},
         1},
        {"号码调拨单", "T1", {{"调出仓库：", "一店"}, {"调入仓库：", "二店"}}, 2},
        {"号码销售单", "S1", {{"销售仓库：", "二店"}, {"摘要：", "摘要"}}, 1},
        {"号码报损单", "L1", {{"报损仓库：", "一店"}}, 1},
    };
    TFReport w(app->ctx, numberBillSearchReport());
    w.show();
    untickAll(w);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        setFilter(w, u"order", QString::fromLatin1(c.order));
        w.run();
        ASSERT_EQ(w.summary->recordCount(), 1);
        // The hook checks that the dialog is a TFBillViewer with the expected name, title, order
        // number, header texts and line count. It returns 0 in every case so that the click
        // returns.
        app->dialogs.onDialog([&](QDialog *d) {
            auto *v = qobject_cast<TFBillViewer *>(d);
            EXPECT_TRUE(v);
            if (!v)
                return 0;
            EXPECT_EQ(v->objectName(), QStringLiteral("TFNumber_details"));
            EXPECT_EQ(v->windowTitle(), QStringLiteral("详细资料"));
            EXPECT_EQ(v->headerText(QStringLiteral("单据号：")), QString::fromLatin1(c.order));
            for (const auto &[label, text] : c.header) {
                if (text) {
                    EXPECT_EQ(v->headerText(QString::fromUtf8(label)), QString::fromUtf8(text)) << label;
                }
            }
            EXPECT_EQ(v->lines()->recordCount(), c.lines);
            return 0;
        });
        // The details button opens the bill of the single found row, and that dialog must be the
        // last one recorded as shown.
        w.button(u"DetailButton")->click();
        EXPECT_EQ(app->dialogs.dialogsShown.value(app->dialogs.dialogsShown.size() - 1),
                  QStringLiteral("TFNumber_details"));
    }
}

TEST_P(NumberFindTest, GeneralSearchStatesComeFromEachRowsOwnBill)
{
    shop();
    TFReport w(app->ctx, numberGeneralSearchReport());
    w.show();
    untickAll(w);
    setFilter(w, u"number", QStringLiteral("00000005"));
    w.run();
    // lost once, then bought again and sold: the sale stays 已销售
    EXPECT_EQ(rows(w, {QStringLiteral("Number"), QStringLiteral("ccck"), QStringLiteral("zt"),
                       QStringLiteral("ywy"), QStringLiteral("fl")}),
              (QStringList{QStringLiteral("13900000005|一店|已报损|张三|"),
                           QStringLiteral("13900000005|二店|已销售|张三|5.00")}));
    struct Case {
        const char16_t *filter;
        const char *value;
        int rows;
    };
    // Three sales and one loss exist in shop(). The 联通 numbers there are never sold or lost, and
    // that filter returns no rows.
    const Case cases[] = {{u"state", "已销售", 3},
                          {u"state", "已报损", 1},
                          {u"sn", "SN13900000003", 1},
                          {u"type", "联通", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        untickAll(w);
        setFilter(w, c.filter, QString::fromUtf8(c.value));
        w.run();
        EXPECT_EQ(w.summary->recordCount(), c.rows);
    }
    // Only the 联通 case finds nothing, hence the single no-records message.
    EXPECT_EQ(said(), QStringList{QStringLiteral("没有符合条件的记录。")});
}

TEST_P(NumberFindTest, StockAndStatisticsAgreeWithTheStockAfterRandomMoves)
{
    // The fixed seed 7 makes the 120 steps the same on every run.
    QRandomGenerator rnd(7);
    const QStringList types{QStringLiteral("移动"), QStringLiteral("联通")};
    QMap<QString, int> held; // number -> warehouse, as the bills leave it
    int sales = 0, losses = 0;
    for (int step = 0; step < 120; ++step) {
        // Picks one of 25 numbers, 13800000000 to 13800000024, padding the index to four digits;
        // for example, 7 gives 13800000007.
        const QString number = QStringLiteral("1380000%1").arg(rnd.bounded(25), 4, 10, QLatin1Char('0'));
        const QDateTime when = day(1).addSecs(step * 3600);
        const QString order = QStringLiteral("B%1").arg(step);
        // Warehouse 1 to 3 is used as the buyer's store, or as the transfer target, which may be
        // the warehouse the number is already in.
        const int store = 1 + int(rnd.bounded(3));
        // A number not held is always bought first. A held one is sold with chance 1/4, lost with
        // chance 1/4, and otherwise transferred.
        if (!held.contains(number)) {
            buy(order, when, types.at(int(rnd.bounded(2))), store, {number});
            held.insert(number, store);
            continue;
        }
        switch (rnd.bounded(4)) {
        case 0:
            sell(order, when, held.value(number), {number});
            held.remove(number);
            ++sales;
            break;
        case 1:
            lose(order, when, held.value(number), {number});
            held.remove(number);
            ++losses;
            break;
        default:
            transfer(order, when, held.value(number), store, {number});
            held.insert(number, store);
        }
    }
    ASSERT_GT(sales, 0);
    ASSERT_GT(losses, 0);
    // Maps warehouse numbers 1–3 to their names; index 0 is unused.
    const QStringList names{QString(), QStringLiteral("一店"), QStringLiteral("一店二楼"),
                            QStringLiteral("二店")};

    TFReport w(app->ctx, numberStockReport());
    w.show();
    untickAll(w);
    w.run();
    QStringList unsold, wanted;
    int sold = 0, lost = 0;
    // The unsold rows are gathered as number@warehouse, and the sold and lost rows only counted.
    for (const QString &r :
         rows(w, {QStringLiteral("zt"), QStringLiteral("Number"), QStringLiteral("StorehouseName")})) {
        const QStringList cells = r.split(u'|');
        if (cells.at(0) == QStringLiteral("未销售"))
            unsold << cells.at(1) + u'@' + cells.at(2);
        sold += cells.at(0) == QStringLiteral("已销售");
        lost += cells.at(0) == QStringLiteral("已报损");
    }
    // held iterates in ascending key order, so the unsold rows are expected in that order too,
    // each number once at its current warehouse.
    for (auto it = held.constBegin(); it != held.constEnd(); ++it)
        wanted << it.key() + u'@' + names.at(it.value());
    // Every number in stock once, where it lies; every sale and loss ends one line.
    EXPECT_EQ(unsold, wanted);
    // Every sale and every loss must end exactly one line, so the report's counts equal the moves
    // made.
    EXPECT_EQ(sold, sales);
    EXPECT_EQ(lost, losses);

    TFReport stat(app->ctx, numberStockStatReport());
    stat.show();
    untickAll(stat);
    stat.run();
    // Each statistics row's kcs must equal the count of hmtycx_view rows with the same warehouse
    // and type.
    for (int r = 0; r < stat.summary->recordCount(); ++r) {
        const DataSet &ds = *stat.summary;
        const int inStock =
            db().scalar(QStringLiteral(
                            "SELECT COUNT(*) FROM hmtycx_view WHERE StoreHouseName=:s AND NumberType=:t"),
                        {{QStringLiteral("s"), ds.valueAt(r, ds.fieldIndex(QStringLiteral("ckname")))},
                         {QStringLiteral("t"), ds.valueAt(r, ds.fieldIndex(QStringLiteral("NumberType")))}})
                .toInt();
        EXPECT_EQ(ds.displayText(r, ds.fieldIndex(QStringLiteral("kcs"))), QString::number(inStock)) << r;
    }
}

VELMORA_ON_BOTH_ENGINES(NumberFindTest);
