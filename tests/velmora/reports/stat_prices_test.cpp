// The price lists and 调价统计 on both engines: which stock rows a search
// lists (exact warehouse, a node's own category, never number stock), the
// window's opening, tree and warehouse behaviour, each list's unit columns,
// the print of the selected goods, and 调价统计's footer.
#include "shop_fixture.h"

#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "date_range.h"
#include "list_window.h"
#include "report_preview.h"
#include "stat_prices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTextDocument>

namespace
{

// Reads each column's horizontal header in model order, so comparing against a list checks the
// titles, their order and how many columns there are.
QStringList titles(const DBGrid *grid)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// Collects the field's display text for every record in order, so money shows formatted (1500
// becomes "1,500.00") just as the grid would show it.
QStringList column(const DataSet &ds, const QString &field)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.displayText(r, ds.fieldIndex(field));
    return out;
}

// Builds a filter value as if its box were checked; the key stays an empty QVariant when omitted,
// as for 所有仓库, which names no single warehouse.
ReportFilterValue ticked(const QString &text, const QVariant &key = {})
{
    ReportFilterValue v;
    v.ticked = true;
    v.text = text;
    v.key = key;
    return v;
}

class PriceListTest : public ShopTest
{
protected:
    // The stock built here: M1 in store1 with amount 2 and two handsets at in-costs 1500 and 1400,
    // M2 in warehouse 11 with amount 0 and no units, M3 (category 001001, under node 001) in
    // store1 with one handset at 900, and a number-stock row with no MerchandiseID.
    void SetUp() override
    {
        ShopTest::SetUp();
        Database &db = app->db();
        // Warehouse 11 beside warehouse 1: "1" must not match it.
        while (id(QStringLiteral("SELECT MAX(StorehouseID) FROM Storehouse")) < 11)
            db.exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('库')"));
        // The loop above stops once the highest warehouse id reaches 11, so this id is taken as
        // the neighbour of warehouse 1.
        store11 = 11;
        db.exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName, UpMerchandiseTypeID) "
                               "VALUES('001001','诺基亚','001'),('002','配件','')"));
        db.exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) VALUES"
                               "('M3','001001','诺基亚N70')"));
        const qlonglong m1 = head("M1", store1, 2);
        unit(m1, "111", 1500);
        unit(m1, "112", 1400);
        head("M2", store11, 0);
        unit(head("M3", store1, 1), "113", 900);
        // Number stock: never listed.
        db.exec(QStringLiteral("INSERT INTO StockMaster(StorehouseID, StockAmount, NumberType) VALUES(:s, 5, '神州行')"),
                {{QStringLiteral("s"), store1}});
    }
    // Returns the new row's RecordID by taking MAX(RecordID), which relies on the row just
    // inserted having the highest id; unit() links its detail and cost rows to it through OrderID.
    qlonglong head(const char *goods, qlonglong store, int amount)
    {
        app->db().exec(QStringLiteral("INSERT INTO StockMaster(MerchandiseID, StorehouseID, StockAmount) VALUES(:g, :s, :a)"),
                       {{QStringLiteral("g"), QString::fromLatin1(goods)}, {QStringLiteral("s"), store},
                        {QStringLiteral("a"), amount}});
        return id(QStringLiteral("SELECT MAX(RecordID) FROM StockMaster"));
    }
    // A handset with its cost layer; its prices follow from the in-cost.
    void unit(qlonglong head, const char *imei, int inCost)
    {
        // Every price is the in-cost plus a fixed step: retail Cost +300, MGRCost and JobCost
        // +100, CounterCost +200, with ReturnCost fixed at 10; for 1500 that gives 1800, 1600,
        // 1600 and 1700, the values the list tests expect.
        const Params p{{QStringLiteral("o"), head}, {QStringLiteral("i"), QString::fromLatin1(imei)},
                       {QStringLiteral("c"), inCost}, {QStringLiteral("r"), inCost + 300},
                       {QStringLiteral("j"), inCost + 100}, {QStringLiteral("k"), inCost + 200}};
        app->db().exec(QStringLiteral("INSERT INTO StockDetail(OrderID, IMEI, Amount, Cost, ReturnCost, MGRCost, JobCost, "
                                      "CounterCost) VALUES(:o, :i, 1, :r, 10, :j, :j, :k)"),
                       p);
        app->db().exec(QStringLiteral("INSERT INTO StockCost(OrderID, InCost) VALUES(:o, :c)"), p);
    }
    // Runs the same statement the window builds from these filters and returns each row's
    // MerchandiseID in result order, so the expected lists check the order as well as the set.
    QStringList goods(const ReportFilters &f)
    {
        const Statement st = priceListStatement(app->db(), f);
        const RowSet rs = app->db().query(st.sql, st.params);
        QStringList out;
        for (int r = 0; r < rs.size(); ++r)
            out << sqlvalue::toString(rs.value(r, QStringLiteral("MerchandiseID")));
        return out;
    }
    // Makes the named node current and emits itemClicked as a user's click would; a failed
    // ASSERT_TRUE here only returns from this helper, not from the test.
    static void click(LevelTree *tree, const char *name)
    {
        QTreeWidgetItem *item = tree->findName(QString::fromUtf8(name));
        ASSERT_TRUE(item) << name;
        tree->setCurrentItem(item);
        emit tree->itemClicked(item, 0);
    }
    qlonglong store11 = 0;
};

// Each case sets a single filter. Key "1" must not match warehouse 11, node 001 lists only goods
// whose own category is 001, so M3 under 001001 is absent, the number-stock row never appears, "m"
// matching the upper-case ids shows the number match ignores case, and text holding "%", "'" and
// "_" is taken literally and matches nothing.
TEST_P(PriceListTest, ASearchListsGoodsStockOnlyAndMatchesWarehouseAndNodeExactly)
{
    const struct {
        const char *name;
        QString key;
        ReportFilterValue value;
        QStringList goods;
    } cases[] = {
        {"nothing ticked", QStringLiteral("none"), {}, {"M1", "M2", "M3"}},
        {"warehouse 1", QStringLiteral("store"), ticked(QStringLiteral("门市"), QStringLiteral("1")), {"M1", "M3"}},
        {"warehouse 11", QStringLiteral("store"), ticked(QStringLiteral("库"), QStringLiteral("11")), {"M2"}},
        {"all warehouses", QStringLiteral("store"), ticked(QStringLiteral("所有仓库")), {"M1", "M2", "M3"}},
        {"parent node", QStringLiteral("node"), ticked(QStringLiteral("手机"), QStringLiteral("001")), {"M1", "M2"}},
        {"child node", QStringLiteral("node"), ticked(QStringLiteral("诺基亚"), QStringLiteral("001001")), {"M3"}},
        {"category", QStringLiteral("category"), ticked(QStringLiteral("诺基")), {"M3"}},
        {"name", QStringLiteral("name"), ticked(QStringLiteral("nokia")), {"M1"}},
        {"number", QStringLiteral("number"), ticked(QStringLiteral("m")), {"M1", "M2", "M3"}},
        {"zero stock", QStringLiteral("nonzero"), ticked({}), {"M1", "M3"}},
        {"hostile", QStringLiteral("name"), ticked(QStringLiteral("%'_")), {}},
    };
    for (const auto &c : cases) {
        // Names the failing case in gtest's output, since all cases share one test.
        SCOPED_TRACE(c.name);
        ReportFilters f;
        f.insert(c.key, c.value);
        EXPECT_EQ(goods(f), c.goods);
    }
}

TEST_P(PriceListTest, TheManagersListOpensListedAndSearchesOnlyWhenAsked)
{
    // Showing the window runs the first search at once; the detail grid then holds the units of
    // the first summary row, M1.
    TFReport w(app->ctx, managerPriceList());
    w.show();
    EXPECT_EQ(w.objectName(), QStringLiteral("TFStat_manager"));
    EXPECT_FALSE(w.filter(u"color"));
    EXPECT_FALSE(w.filter(u"imei"));
    // Listed at once, without number stock; the first row's units from the picture.
    EXPECT_EQ(column(*w.summary, QStringLiteral("MerchandiseID")), (QStringList{"M1", "M2", "M3"}));
    EXPECT_EQ(titles(w.DetailGrid), (QStringList{"行号", "IMEI号", "数量", "进价", "返利", "经理价", "批发价", "柜台价",
                                                 "零售价"}));
    // M1's two handsets in posting order; CounterCost is in-cost +200, so 1700 and 1600.
    EXPECT_EQ(column(*w.detail, QStringLiteral("InCost")), (QStringList{"1,500.00", "1,400.00"}));
    EXPECT_EQ(column(*w.detail, QStringLiteral("CounterCost")), (QStringList{"1,700.00", "1,600.00"}));

    // All warehouses first; choosing another one does not search.
    QComboBox *store = w.filter(u"store")->combo;
    EXPECT_EQ(store->itemText(0), QStringLiteral("所有仓库"));
    EXPECT_EQ(store->currentIndex(), 0);
    // Choosing a warehouse and emitting activated leaves the three listed rows in place; only
    // run() applies the choice.
    store->setCurrentIndex(store->findText(QStringLiteral("门市")));
    emit store->activated(store->currentIndex());
    EXPECT_EQ(w.summary->recordCount(), 3);
    w.run();
    EXPECT_EQ(column(*w.summary, QStringLiteral("MerchandiseID")), (QStringList{"M1", "M3"}));

    // A node click with the list open searches, silently even when empty.
    click(w.tree(0), "配件");
    // 配件 has no goods, so the list is open but empty, and no dialog may be raised for it.
    EXPECT_TRUE(w.summary->isActive() && w.summary->isEmpty());
    click(w.tree(0), "诺基亚");
    EXPECT_EQ(column(*w.summary, QStringLiteral("MerchandiseID")), QStringList{"M3"});
    EXPECT_TRUE(app->dialogs.asked.isEmpty()) << app->dialogs.lastText().toStdString();
    // With the list closed a click searches nothing.
    w.summary->close();
    click(w.tree(0), "手机");
    EXPECT_FALSE(w.summary->isActive());
    // 查找 tells an empty result.
    w.filter(u"name")->check->setChecked(true);
    w.filter(u"name")->edit->setText(QStringLiteral("无此商品"));
    w.run();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的记录。"));
}

TEST_P(PriceListTest, EachListShowsItsReadersPricesAndPrintsTheSelectedGoods)
{
    // Points the program folder at the report templates so print() can load each list's layout.
    app->ctx.programFolder = QStringLiteral(VELMORA_REPORT_DIR "/..");
    const struct {
        ReportDef (*describe)();
        QStringList titles;
        // field and first are the detail column holding the reader's price and its value on M1's
        // first unit (1500+100=1600 for MGRCost and JobCost, 1500+300=1800 for Cost); printed is
        // the heading the print must start with.
        const char *field, *first, *printed;
    } cases[] = {
        {managerPriceList, {"行号", "IMEI号", "数量", "进价", "返利", "经理价", "批发价", "柜台价", "零售价"}, "MGRCost",
         "1,600.00", "经理价格表"},
        {wholesalePriceList, {"行号", "IMEI号", "数量", "批发价", "柜台价"}, "JobCost", "1,600.00", "批发价格表"},
        {counterPriceList, {"行号", "IMEI号", "数量", "柜台价", "零售价"}, "Cost", "1,800.00", "零售价格表"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.printed);
        TFReport w(app->ctx, c.describe());
        w.show();
        EXPECT_EQ(titles(w.DetailGrid), c.titles);
        EXPECT_EQ(column(*w.detail, QString::fromLatin1(c.field)).value(0), QString::fromLatin1(c.first));
        QString text;
        // Captures the preview's text when print() opens it and returns 0 to close it without
        // showing it.
        app->dialogs.onDialog([&](QDialog *dlg) {
            text = static_cast<TFfrPrview *>(dlg)->report()->document().toPlainText();
            return 0;
        });
        w.print();
        EXPECT_EQ(text.section(u'\n', 0, 0).trimmed(), QString::fromUtf8(c.printed));
        // The print must hold the selected goods M1 and its unit 112 but not M3's unit 113.
        EXPECT_TRUE(text.contains(QStringLiteral("Nokia 6600"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("112"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("113"))) << text.toStdString(); // another goods
    }
}

// ---- 调价统计 ---------------------------------------------------------------------------

class AdjustTableTest : public ShopTest
{
protected:
    // Records one price change of goods M1 for the given partner, unit and time; Margin is stored
    // as given, independent of the two costs.
    void adjust(const char *client, const char *imei, int oldCost, int cost, int margin, const QDateTime &when)
    {
        app->db().exec(QStringLiteral("INSERT INTO Adjust(ClientID, MerchandiseID, AdjustDate, Cost, OldCost, Margin, IMEI) "
                                      "VALUES(:c, 'M1', :d, :n, :o, :m, :i)"),
                       {{QStringLiteral("c"), QString::fromLatin1(client)}, {QStringLiteral("d"), when},
                        {QStringLiteral("n"), cost}, {QStringLiteral("o"), oldCost}, {QStringLiteral("m"), margin},
                        {QStringLiteral("i"), QString::fromLatin1(imei)}});
    }
};

// Only today's two rows pass the date filter, which is checked on opening. Footers: OldCost
// 1500+20=1520, Cost 1450+18=1468, and SMargin 52, which equals 1520−1468, while the stored
// Margins 50 and 40 would add to 90.
TEST_P(AdjustTableTest, EmptyUntilAskedThenTheDaysRowsWithTheirSums)
{
    adjust("K2", "111", 1500, 1450, 50, today);
    adjust("K3", "", 20, 18, 40, today);
    adjust("K3", "", 20, 18, 40, today.addDays(-3));
    TFReport w(app->ctx, adjustTableReport());
    w.show();
    // The window opens without searching, unlike the price lists.
    EXPECT_FALSE(w.summary->isActive());
    EXPECT_TRUE(w.filter(u"dates")->check->isChecked());
    w.run();
    EXPECT_EQ(titles(w.SummaryGrid), (QStringList{"行号", "调价日期", "往来单位", "商品编号", "商品名称", "IMEI号",
                                                  "原进价", "调价", "差额"}));
    EXPECT_EQ(column(*w.summary, QStringLiteral("AdjustDate")), (QStringList{"2026-12-11", "2026-12-11"}));
    EXPECT_EQ(column(*w.summary, QStringLiteral("MerchandiseName")), (QStringList{"Nokia 6600", "Nokia 6600"}));
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("OldCost")), QStringLiteral("1,520.00"));
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("Cost")), QStringLiteral("1,468.00"));
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("SMargin")), QStringLiteral("52.00"));

    // The partner's name contains the typed text, "%" and "_" taken literally.
    w.filter(u"client")->check->setChecked(true);
    // "100%_" matches only a name that holds these characters themselves, here "100%_供应".
    w.filter(u"client")->edit->setText(QStringLiteral("100%_"));
    w.run();
    EXPECT_EQ(column(*w.summary, QStringLiteral("ClientName")), QStringList{"100%_供应"});
    w.filter(u"client")->edit->setText(QStringLiteral("无此单位"));
    w.run();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的记录"));
}

// Runs every test of each suite once per database engine.
VELMORA_ON_BOTH_ENGINES(PriceListTest);
VELMORA_ON_BOTH_ENGINES(AdjustTableTest);

} // namespace
