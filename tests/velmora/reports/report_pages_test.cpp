// The page kinds of the report window on both engines, through one small
// descriptor: a category tree whose click searches silently, a master and its
// detail on one page with labels and a column per warehouse, row buttons with
// rights and a search again keeping the row, a lazy detail of statement
// columns, a page with its own panel; and a union of parts.
#include "shop_fixture.h"

#include "dataset.h"
#include "dataset_model.h"
#include "date_range.h"
#include "dbgrid.h"
#include "list_window.h"
#include "report_preview.h"
#include "report_union.h"
#include "report_window.h"
#include "tfdata.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <memory>

namespace
{

// Held through a shared_ptr so that the lambdas copied into a ReportDef keep updating the same
// counters that the test reads after the window has run them.
struct Counts {
    int details = 0;  // the lazy detail's statement built
    int remarked = 0; // the full-rights button run
};

// Builds the master statement: each goods with its total bought, plus one summed column per
// warehouse in q.pivot, followed by the ticked category and tree conditions bound into p. The LEFT
// JOIN with COALESCE keeps goods that were never bought, such as M3, with a total of 0. WHERE 1=1
// lets filterConditions append its conditions whether or not any box is ticked.
QString stockSql(const ReportQuery &q, SqlParams &p)
{
    // A column per warehouse, named by its key; the name is only a caption.
    QString pivot;
    // c.id is the only warehouse value written into the SQL. Names such as "a]b", "o'k" or the two
    // "alike" never reach it, and the two "alike" warehouses still get separate columns.
    for (const PivotColumn &c : q.pivot)
        pivot += QStringLiteral(", SUM(CASE WHEN B.StorehouseID = %1 THEN B.Amount ELSE 0 END) AS %2").arg(c.id).arg(c.field);
    // Mirrors the report's own category and tree filters, so filterConditions can map each ticked
    // key in q.filters to its column.
    const QList<ReportFilterDef> defs{
        {.key = QStringLiteral("category"), .column = QStringLiteral("T.MerchandiseTypeName")},
        {.key = QStringLiteral("node"), .kind = ReportFilterDef::Tree, .column = QStringLiteral("M.MerchandiseTypeID")}};
    return QStringLiteral("SELECT M.MerchandiseID, M.MerchandiseName, M.Remark, COALESCE(SUM(B.Amount), 0) AS Total%1 "
                          "FROM Merchandise M JOIN MerchandiseType T ON T.MerchandiseTypeID = M.MerchandiseTypeID "
                          "LEFT JOIN Buy B ON B.MerchandiseID = M.MerchandiseID WHERE 1=1")
               .arg(pivot) +
           filterConditions(q.data.ADOConnection1, defs, q.filters, p) +
           QStringLiteral(" GROUP BY M.MerchandiseID, M.MerchandiseName, M.Remark ORDER BY M.MerchandiseID");
}

// Builds the report under test with three pages. The first is a master with its detail, tree,
// labels and row buttons. The second is a lazy page of every purchase line. The third is a dated
// page with its own filter panel. counts is shared into the lambdas that record detail builds and
// remark runs.
ReportDef stockPages(std::shared_ptr<Counts> counts)
{
    // Given both as the third page's filters and to its statement, so the date box exists only on
    // that page's panel.
    const QList<ReportFilterDef> byDate{{.key = QStringLiteral("dates"),
                                         .caption = QStringLiteral("日期："),
                                         .kind = ReportFilterDef::Dates,
                                         .column = QStringLiteral("B.BuyDate")}};
    // The window-wide filters are the category text box and the captionless tree filter on the
    // type key. A tree click fills "node", and while "category" is ticked the tree yields to it.
    return {
        .objectName = QStringLiteral("TestStock"),
        .caption = QStringLiteral("库存"),
        .filters = {{.key = QStringLiteral("category"),
                     .caption = QStringLiteral("商品类别："),
                     .kind = ReportFilterDef::Text,
                     .column = QStringLiteral("T.MerchandiseTypeName")},
                    {.key = QStringLiteral("node"), .kind = ReportFilterDef::Tree, .column = QStringLiteral("M.MerchandiseTypeID")}},
        .runCaption = QStringLiteral("查找"),
        .emptyMessage = QStringLiteral("没有符合条件的记录。"),
        .pages = {
            {.kind = PageKind::MasterDetail,
             .caption = QStringLiteral("库存"),
             .list = {.objectName = QStringLiteral("MasterGrid"),
                      .statement = [](const ReportQuery &q) {
                          // SqlParams takes the connection's engine, so the bound conditions suit
                          // whichever of the two databases the suite runs on.
                          SqlParams p(q.data.ADOConnection1.engine());
                          const QString sql = stockSql(q, p);
                          return Statement{sql, p.params()};
                      },
                      .columns = {{.field = QStringLiteral("MerchandiseID"), .caption = QStringLiteral("商品编号")},
                                  {.field = QStringLiteral("Remark"), .caption = QStringLiteral("备注")},
                                  {.field = QStringLiteral("Total"), .caption = QStringLiteral("数量"), .format = ColumnFormat::Count}},
                      .pivot = ReportPivot{.sql = QStringLiteral("SELECT StorehouseID, StorehouseName FROM Storehouse ORDER BY StorehouseID")},
                      .rowKey = {QStringLiteral("MerchandiseID")}},
             .detail = {.objectName = QStringLiteral("LineGrid"),
                        .statement = [](const ReportQuery &q) {
                            // Binds the master's current MerchandiseID, so moving the master's row
                            // reruns this with the new key. For M1 it gives P1 twice (two lines)
                            // and then P2.
                            return Statement{QStringLiteral("SELECT B.OrderID, B.DTotalCost FROM Buy B WHERE B.MerchandiseID = :g "
                                                            "ORDER BY B.OrderID"),
                                             {{QStringLiteral("g"), q.row->value(QStringLiteral("MerchandiseID"))}}};
                        },
                        .columns = {{.field = QStringLiteral("OrderID"), .caption = QStringLiteral("单据号")},
                                    {.field = QStringLiteral("DTotalCost"), .caption = QStringLiteral("金额"),
                                     .format = ColumnFormat::Amount}}},
             .tree = {.filter = QStringLiteral("node"), .yieldsTo = QStringLiteral("category"), .runsSearch = true},
             .labels = {{.objectName = QStringLiteral("TotalLabel"), .caption = QStringLiteral("数量合计："),
                         .field = QStringLiteral("Total"), .format = ColumnFormat::Count},
                        {.objectName = QStringLiteral("FirstLabel"), .caption = QStringLiteral("首行："),
                         .field = QStringLiteral("Total"), .sum = false, .format = ColumnFormat::Count}},
             .rowButtons = {{.objectName = QStringLiteral("RemarkButton"),
                             .caption = QStringLiteral("备注"),
                             // Marks the row and adds goods listed before it: the row moves down.
                             .run = [counts](TFReport &w, const DataSet &row) {
                                 // Counted first, so the inserted key is A1 on the first run and
                                 // A2 on the second.
                                 ++counts->remarked;
                                 Database &db = w.app().data.ADOConnection1;
                                 db.exec(QStringLiteral("UPDATE Merchandise SET Remark = '已查' WHERE MerchandiseID = :g"),
                                         {{QStringLiteral("g"), row.value(QStringLiteral("MerchandiseID"))}});
                                 // The new goods gets key A<n> under category 001, which sorts
                                 // before M1. The marked row therefore moves down one place, and
                                 // SearchKeepingRow must find it by rowKey rather than by
                                 // position.
                                 db.exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) "
                                                        "VALUES(:g, '001', 'new')"),
                                         {{QStringLiteral("g"), QStringLiteral("A%1").arg(counts->remarked)}});
                             },
                             .rights = Rights::Full,
                             .ctrlKey = Qt::Key_D,
                             .onDoubleClick = true,
                             .onlyWithRows = true,
                             .after = AfterButton::SearchKeepingRow},
                            {.objectName = QStringLiteral("LookButton"), .caption = QStringLiteral("查看"),
                             .noRows = QStringLiteral("没有数据。")},
                            // On the detail's row: that bill's lines repriced, the detail read again.
                            {.objectName = QStringLiteral("PriceButton"),
                             .caption = QStringLiteral("调价"),
                             .run = [](TFReport &w, const DataSet &line) {
                                 // Reprices every line of the bill on the detail's current row.
                                 // With P2 chosen under M1, only P2's single line becomes 99.
                                 w.app().data.ADOConnection1.exec(
                                     QStringLiteral("UPDATE BuyDetail SET TotalCost = 99 WHERE OrderID = :o"),
                                     {{QStringLiteral("o"), line.value(QStringLiteral("OrderID"))}});
                             },
                             .grid = PageGrid::Detail,
                             .onlyWithRows = true,
                             .after = AfterButton::RenewDetail}}},
            {.kind = PageKind::Detail,
             .caption = QStringLiteral("明细"),
             .list = {.objectName = QStringLiteral("AllLines"),
                      .statement = [counts](const ReportQuery &) {
                          // Lets the test tell exactly when the lazy page built its statement.
                          ++counts->details;
                          // With statementColumns set, the columns are titled by these aliases.
                          // The footers in the lazy-page test show 数量 and 金额 summed through
                          // titleFormats, while 商品 gets none.
                          return Statement{QStringLiteral("SELECT B.OrderID AS 单据号, B.Amount AS 数量, B.DTotalCost AS 金额, "
                                                          "B.MerchandiseID AS 商品 FROM Buy B ORDER BY B.OrderID"),
                                           {}};
                      },
                      .statementColumns = true,
                      .titleFormats = {{.text = QStringLiteral("数"), .format = ColumnFormat::Count},
                                       {.text = QStringLiteral("金额"), .format = ColumnFormat::Amount}},
                      .followsRow = false},
             .lazy = true},
            {.caption = QStringLiteral("按日期"),
             .list = {.objectName = QStringLiteral("DatedGrid"),
                      .statement = [byDate](const ReportQuery &q) {
                          // Only the byDate definition is handed to filterConditions, so this page
                          // reads just its own date box from q.filters.
                          SqlParams p(q.data.ADOConnection1.engine());
                          const QString sql = QStringLiteral("SELECT DISTINCT B.OrderID FROM Buy B WHERE 1=1") +
                                              filterConditions(q.data.ADOConnection1, byDate, q.filters, p) +
                                              QStringLiteral(" ORDER BY B.OrderID");
                          return Statement{sql, p.params()};
                      },
                      .columns = {{.field = QStringLiteral("OrderID"), .caption = QStringLiteral("单据号")}}},
             .filters = byDate},
        },
    };
}

class ReportPagesTest : public ShopTest
{
protected:
    // Extends the shop with 配件 as a second root category and 诺基亚 under 手机 holding M3. It also adds
    // four more warehouses and three purchases dated today.
    void SetUp() override
    {
        ShopTest::SetUp();
        Database &db = app->db();
        db.exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName, UpMerchandiseTypeID) VALUES"
                               "('002','配件',''),('001001','诺基亚','001')"));
        db.exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) VALUES"
                               "('M3','001001','N70')"));
        // Names a statement must never be built from.
        for (const char *name : {"a]b", "o'k", "alike", "alike"})
            db.exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES(:n)"),
                    {{QStringLiteral("n"), QString::fromUtf8(name)}});
        // Keys are read in key order, which is also the pivot's column order. So stores[i] is the
        // warehouse of column 4+i counting from 0: 门市, 二号库, "a]b", "o'k", then the two "alike".
        const RowSet rs = db.query(QStringLiteral("SELECT StorehouseID FROM Storehouse ORDER BY StorehouseID"));
        for (int r = 0; r < rs.size(); ++r)
            stores << sqlvalue::toInt(rs.value(r, 0));
        // M1 twice at 门市 and once at the second "alike"; M2 once at "a]b".
        buy("P1", stores[0], {QStringLiteral("M1"), QStringLiteral("M1")});
        buy("P2", stores[5], {QStringLiteral("M1")});
        buy("P3", stores[2], {QStringLiteral("M2")});
    }
    // Writes a purchase dated today into the given warehouse, with one line per goods. Each line
    // counts one item, so P1 gives M1 a count of 2 at stores[0].
    void buy(const char *order, qlonglong store, const QStringList &goods)
    {
        Bill b;
        b.orderId = QString::fromLatin1(order);
        b.when = today;
        b.inStore = store;
        // A Bill starts with one default M1 line; it is cleared so that only the listed goods are
        // written.
        b.lines.clear();
        for (const QString &g : goods) {
            Line l;
            l.goods = g;
            b.lines << l;
        }
        write(b);
    }
    // Returns each record's display text, so numbers come back as formatted, such as "40.00".
    static QStringList column(const DataSet &ds, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.displayText(r, ds.fieldIndex(field));
        return out;
    }
    // The root is matched by its own text; any other node is looked up with findName.
    static QTreeWidgetItem *node(LevelTree *tree, const char *name)
    {
        return QString::fromUtf8(name) == tree->rootItem()->text(0) ? tree->rootItem()
                                                                     : tree->findName(QString::fromUtf8(name));
    }
    // Makes the item current and then emits itemClicked, as a user click would. A failing ASSERT
    // ends only this helper, not the calling test.
    static void click(LevelTree *tree, const char *name)
    {
        QTreeWidgetItem *item = node(tree, name);
        ASSERT_TRUE(item) << name;
        tree->setCurrentItem(item);
        emit tree->itemClicked(item, 0);
    }
    QList<qlonglong> stores;
    std::shared_ptr<Counts> counts = std::make_shared<Counts>();
};

// A click lists just the goods filed under that node's own key. 手机 gives M1 and M2 but not M3,
// which sits in its child 诺基亚. The empty 配件 gives nothing without the empty-result dialog, and the
// root gives all three.
TEST_P(ReportPagesTest, ATreeClickSearchesItsOwnCategorySilently)
{
    TFReport w(app->ctx, stockPages(counts));
    w.show();
    LevelTree *tree = w.tree(0);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->rootItem()->text(0), QStringLiteral("所有类别"));
    EXPECT_FALSE(w.summary->isActive()); // nothing until asked
    const struct {
        const char *node;
        QStringList goods;
    } cases[] = {{"手机", {"M1", "M2"}}, {"诺基亚", {"M3"}}, {"配件", {}}, {"所有类别", {"M1", "M2", "M3"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.node);
        click(tree, c.node);
        // Each click runs the search by itself; run() is never called in this loop.
        ASSERT_TRUE(w.summary->isActive());
        EXPECT_EQ(column(*w.summary, "MerchandiseID"), c.goods);
    }
    EXPECT_TRUE(app->dialogs.asked.isEmpty()) << app->dialogs.lastText().toStdString();

    // The category box ticked says the category: a click runs nothing, 查找 the box's.
    w.filter(u"category")->check->setChecked(true);
    w.filter(u"category")->edit->setText(QStringLiteral("诺基"));
    click(tree, "手机");
    // The summary still holds the root's three goods from the earlier click.
    EXPECT_EQ(column(*w.summary, "MerchandiseID"), (QStringList{"M1", "M2", "M3"}));
    // run() uses the ticked box, and 诺基 matches part of the type name 诺基亚, so only M3 is listed.
    w.run();
    EXPECT_EQ(column(*w.summary, "MerchandiseID"), QStringList{"M3"});
    // 查找 itself tells an empty result.
    w.filter(u"category")->edit->setText(QStringLiteral("无此类"));
    w.run();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的记录。"));
}

TEST_P(ReportPagesTest, MasterDetailLabelsAndAColumnPerWarehouse)
{
    TFReport w(app->ctx, stockPages(counts));
    w.show();
    w.run();
    DataSet *lines = w.list(u"LineGrid");
    ASSERT_TRUE(lines);
    EXPECT_EQ(w.list(u"MasterGrid"), w.summary);
    EXPECT_EQ(w.detail, lines);
    // The detail follows the master's row on the same page.
    EXPECT_EQ(column(*lines, "OrderID"), (QStringList{"P1", "P1", "P2"}));
    // moveTo counts rows from 0. Row 1 is M2, bought only on P3. Row 2 is M3, never bought, so the
    // detail is open but empty.
    w.summary->moveTo(1);
    EXPECT_EQ(column(*lines, "OrderID"), QStringList{"P3"});
    w.summary->moveTo(2);
    EXPECT_TRUE(lines->isActive() && lines->isEmpty());

    // TotalLabel sums Total over all rows: 3 + 1 + 0 = 4. FirstLabel, with sum off, shows the
    // first row's 3, not the current row's 0 from M3.
    EXPECT_EQ(w.label(u"TotalLabel")->text(), QStringLiteral("数量合计：4"));
    EXPECT_EQ(w.label(u"FirstLabel")->text(), QStringLiteral("首行：3"));

    // A column per warehouse, titled by its name and named by its key.
    const DataSetModel *model = w.SummaryGrid->model();
    QStringList titles, fields;
    for (int c = 0; c < model->columnCount(); ++c) {
        titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        fields << w.summary->fields().at(model->fieldOfColumn(c)).name;
    }
    EXPECT_EQ(titles, (QStringList{"行号", "商品编号", "备注", "数量", "门市", "二号库", "a]b", "o'k", "alike", "alike"}));
    for (int i = 0; i < stores.size(); ++i)
        EXPECT_EQ(fields.at(4 + i), QStringLiteral("c%1").arg(stores[i]));
    // M1 was bought twice at 门市 and once at stores[5]. The footer of stores[4], the other "alike",
    // is 0, so warehouses with the same name are not merged.
    EXPECT_EQ(column(*w.summary, QStringLiteral("c%1").arg(stores[0])), (QStringList{"2", "0", "0"}));
    EXPECT_EQ(column(*w.summary, QStringLiteral("c%1").arg(stores[5])), (QStringList{"1", "0", "0"}));
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("c%1").arg(stores[2])), QStringLiteral("1"));
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("c%1").arg(stores[4])), QStringLiteral("0"));
    // A warehouse added shows up at the next run.
    app->db().exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('新库')"));
    // The pivot query is read again on each run, adding a column for 新库.
    w.run();
    EXPECT_EQ(model->columnCount(), int(titles.size()) + 1);
}

TEST_P(ReportPagesTest, RowButtonsFollowRightsAndSearchAgainOnTheSameRow)
{
    TFReport w(app->ctx, stockPages(counts));
    w.show();
    QPushButton *remark = w.button(u"RemarkButton"), *look = w.button(u"LookButton");
    ASSERT_TRUE(remark && look);
    EXPECT_FALSE(remark->isEnabled()); // no row yet
    // LookButton has no action; with no rows it only shows its noRows message.
    w.runRowButton(u"LookButton");
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有数据。"));
    w.run();
    EXPECT_TRUE(remark->isEnabled());
    // Row 1 is M2 before the button's insert adds A1.
    w.summary->moveTo(1); // M2
    w.runRowButton(u"RemarkButton");
    EXPECT_EQ(counts->remarked, 1);
    // Searched again: A1 now lists first, the row is still M2, its mark shown.
    EXPECT_EQ(column(*w.summary, "MerchandiseID"), (QStringList{"A1", "M1", "M2", "M3"}));
    EXPECT_EQ(w.summary->text(QStringLiteral("MerchandiseID")), QStringLiteral("M2"));
    EXPECT_EQ(w.summary->text(QStringLiteral("Remark")), QStringLiteral("已查"));
    // The detail follows the kept row, so it shows M2's bill.
    EXPECT_EQ(column(*w.detail, "OrderID"), QStringList{"P3"});
    // A double click does the same.
    emit w.SummaryGrid->cellDoubleClicked(QStringLiteral("MerchandiseID"));
    EXPECT_EQ(counts->remarked, 2);
    EXPECT_EQ(w.summary->text(QStringLiteral("MerchandiseID")), QStringLiteral("M2"));

    // A button on the detail's row renews the detail on the same line.
    QPushButton *price = w.button(u"PriceButton");
    // After A1 and A2 were added, row 2 is M1, whose detail lines are P1, P1 and P2.
    w.summary->moveTo(2); // M1
    EXPECT_TRUE(price->isEnabled());
    w.detail->moveTo(2);
    w.runRowButton(u"PriceButton");
    EXPECT_EQ(column(*w.detail, "DTotalCost"), (QStringList{"40.00", "40.00", "99.00"}));
    EXPECT_EQ(w.detail->recNo(), 2);
    // M3 has no detail lines, so the onlyWithRows detail button is greyed out.
    w.summary->moveTo(4); // M3: no lines
    EXPECT_FALSE(price->isEnabled());

    // Query rights only: greyed out, and neither the click nor the key runs it.
    w.setFullRights(false);
    EXPECT_FALSE(remark->isEnabled());
    EXPECT_TRUE(look->isEnabled());
    w.runRowButton(u"RemarkButton");
    emit w.SummaryGrid->cellDoubleClicked(QStringLiteral("MerchandiseID"));
    // Still 2: neither the button nor the double click ran without full rights.
    EXPECT_EQ(counts->remarked, 2);
    w.setFullRights(true);
    EXPECT_TRUE(remark->isEnabled());
}

TEST_P(ReportPagesTest, ALazyDetailIsBuiltWhenItsPageOpensAndOnlyThenExports)
{
    TFReport w(app->ctx, stockPages(counts));
    w.show();
    // ExportButton2 is enabled only while the lazy page's data exists.
    QPushButton *exporting = w.button(u"ExportButton2");
    ASSERT_TRUE(exporting);
    EXPECT_FALSE(w.button(u"PrintButton1")); // no template, no 打印
    EXPECT_FALSE(exporting->isEnabled());
    w.run();
    // run() does not build the lazy page's statement.
    EXPECT_EQ(counts->details, 0);
    EXPECT_FALSE(exporting->isEnabled());
    DataSet *all = w.list(u"AllLines");
    // Opening the page builds it, once.
    w.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(counts->details, 1);
    EXPECT_TRUE(exporting->isEnabled());
    // Statement columns as named, summed where the title says a quantity or an amount.
    EXPECT_EQ(column(*all, "单据号"), (QStringList{"P1", "P1", "P2", "P3"}));
    DBGrid *grid = w.grid(u"AllLines");
    // Four lines of amount 1 sum to 4; four lines at 40 sum to 160.00.
    EXPECT_EQ(grid->footerText(QStringLiteral("数量")), QStringLiteral("4"));
    EXPECT_EQ(grid->footerText(QStringLiteral("金额")), QStringLiteral("160.00"));
    EXPECT_EQ(grid->footerText(QStringLiteral("商品")), QString());
    w.PageControl1->setCurrentIndex(0);
    w.summary->moveTo(1); // no detail of a row: nothing built again
    EXPECT_EQ(counts->details, 1);
    // A new search drops the lazy page's data, disabling its export. It is not rebuilt while
    // another page is showing.
    w.run();
    EXPECT_FALSE(exporting->isEnabled());
    EXPECT_EQ(counts->details, 1);
    w.PageControl1->setCurrentIndex(1);
    // Reopening the page after that search builds it again.
    EXPECT_EQ(counts->details, 2);
}

TEST_P(ReportPagesTest, APageWithItsOwnPanelRunsAlone)
{
    // Moves P3 three days back, so the date range can separate it from P1 and P2.
    app->db().exec(QStringLiteral("UPDATE BuyMaster SET BuyDate = :d WHERE OrderID = 'P3'"),
                   {{QStringLiteral("d"), today.addDays(-3)}});
    TFReport w(app->ctx, stockPages(counts));
    w.show();
    ReportPanel *own = w.pagePanel(2);
    ASSERT_TRUE(own);
    // The date box lives only on page 2's own panel.
    EXPECT_FALSE(w.Panel->filter(u"dates"));
    DataSet *dated = w.list(u"DatedGrid");
    w.run();
    // The main run leaves the page that has its own panel untouched.
    EXPECT_FALSE(dated->isActive());
    own->runButton->click();
    EXPECT_EQ(column(*dated, "OrderID"), (QStringList{"P1", "P2"})); // today only
    // w.filter also finds a box on a page's own panel.
    w.filter(u"dates")->dates->setDates(today.date().addDays(-3), today.date().addDays(-3));
    own->runButton->click();
    EXPECT_EQ(column(*dated, "OrderID"), QStringList{"P3"});
    w.run(); // the main 查找 leaves it as it was
    EXPECT_EQ(column(*dated, "OrderID"), QStringList{"P3"});
}

TEST_P(ReportPagesTest, OnOpeningTheActionAndTheListThenATemplateByTheFilters)
{
    ReportDef d = stockPages(counts);
    int opened = 0;
    // The action runs on the first show only. runSearch makes that show search, so the summary
    // holds three goods without run().
    d.onOpening = {.action = [&opened](TFReport &) { ++opened; }, .runSearch = true};
    // Picks the template from whether the category box was ticked in the given filters.
    d.pages[0].print.templateFor = [](const ReportFilters &f) {
        return f[u"category"].ticked ? QStringLiteral("gkzltj") : QStringLiteral("czzx");
    };
    TFReport w(app->ctx, d);
    w.show();
    w.hide();
    w.show();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(w.summary->recordCount(), 3);
    app->ctx.programFolder = QStringLiteral(VELMORA_REPORT_DIR "/..");
    // Intercepts the preview dialog and takes its document's text, returning 0 from the handler.
    // It then gives back the first line, which tells which template printed.
    const auto printed = [&] {
        QString text;
        app->dialogs.onDialog([&](QDialog *dlg) {
            text = static_cast<TFfrPrview *>(dlg)->report()->document().toPlainText();
            return 0;
        });
        w.print();
        return text.section(u'\n', 0, 0);
    };
    EXPECT_EQ(printed(), QStringLiteral("查找中心"));
    // Chosen by the filters of the run, not by the boxes as they stand.
    w.filter(u"category")->check->setChecked(true);
    // Ticking alone leaves the last run's filters in force, so the same template prints.
    EXPECT_EQ(printed(), QStringLiteral("查找中心"));
    w.run();
    // After the run, the ticked category picks the other template.
    EXPECT_EQ(printed(), QStringLiteral("顾客资料查找"));
}

// Two kinds of one statistic: a purchase with its supplier, an overflow with
// a fixed text in the supplier's place, each dated on its own column.
TEST_P(ReportPagesTest, AUnionPutsEachConditionInsideEachPartOnItsOwnColumns)
{
    // Writes an overflow bill, S1, dated the day before today, with the default M1 line (Nokia
    // 6600).
    Bill spill;
    spill.kind = 6;
    spill.orderId = QStringLiteral("S1");
    spill.when = today.addDays(-1);
    write(spill);
    // {date} and {partner} stand for each part's own columns. "paid" has no column and acts
    // through leftOutBy. "nothing" adds its optionSql, 1 = 0.
    const QList<ReportFilterDef> defs{
        {.key = QStringLiteral("dates"), .kind = ReportFilterDef::Dates, .column = QStringLiteral("{date}")},
        {.key = QStringLiteral("partner"), .kind = ReportFilterDef::Text, .column = QStringLiteral("{partner}")},
        {.key = QStringLiteral("paid"), .kind = ReportFilterDef::Flag},
        {.key = QStringLiteral("goods"), .kind = ReportFilterDef::Text, .column = QStringLiteral("B.MerchandiseName")},
        {.key = QStringLiteral("nothing"), .kind = ReportFilterDef::Flag, .optionSql = {QStringLiteral("1 = 0")}}};
    // The purchase part takes its partner from the client's name. The overflow part shows a fixed
    // text in that place, is left out when "paid" is ticked, and ignores the goods filter.
    const QList<ReportPart> parts{
        {.key = QStringLiteral("buy"),
         .kind = BillKindId::Purchase,
         .from = QStringLiteral("Buy B JOIN Client CL ON CL.ClientID = B.ClientID"),
         .partner = QStringLiteral("CL.ClientName"),
         .amounts = {QStringLiteral("B.DTotalCost")}},
        {.key = QStringLiteral("spill"),
         .kind = BillKindId::Overflow,
         .partnerText = QStringLiteral("仓库报溢"),
         .amounts = {QStringLiteral("B.TotalCost")},
         .leftOutBy = {QStringLiteral("paid")},
         .ignores = {QStringLiteral("goods")}}};
    // Builds the union for f and runs it, returning column 1, OrderID, since column 0 is Kind. An
    // empty statement returns an empty list without running anything.
    const auto orders = [&](const ReportFilters &f) {
        const Statement st = unionStatement(
            &app->db(), app->db().engine(), parts, defs, f,
            [](const PartQuery &q) {
                return QStringLiteral("SELECT %1 AS Kind, B.OrderID, %2 AS Partner, %3 AS Amount FROM %4 WHERE 1=1")
                           .arg(q.quotedName(), q.part.partnerColumn(), q.part.amounts.value(0), q.part.fromClause()) +
                       q.conditions();
            },
            QStringLiteral(" ORDER BY O.OrderID"));
        QStringList out;
        if (st.sql.isEmpty())
            return out;
        for (const QVariantList &row : app->db().query(st.sql, st.params).rows)
            out << sqlvalue::toString(row.value(1));
        return out;
    };
    // Returns a copy of f with the key ticked, the given text, and a one-day range on the day
    // before the fixture's today.
    const auto ticked = [](ReportFilters f, const char *key, const QString &text = {}) {
        ReportFilterValue v;
        v.ticked = true;
        v.text = text;
        v.from = v.to = QDate(2026, 12, 10);
        f.insert(QLatin1String(key), v);
        return f;
    };
    const ReportFilters none;
    EXPECT_EQ(orders(none), (QStringList{"P1", "P1", "P2", "P3", "S1"}));
    // Purchases are dated today and S1 the day before, so only S1 falls in the range.
    EXPECT_EQ(orders(ticked(none, "dates")), QStringList{"S1"}); // each on its own date column
    // The partner text matches the overflow part's fixed text.
    EXPECT_EQ(orders(ticked(none, "partner", QStringLiteral("报溢"))), QStringList{"S1"});
    // Matches K1's O'Neil 商行 despite the case and the quote, and does not match the fixed text.
    EXPECT_EQ(orders(ticked(none, "partner", QStringLiteral("o'neil"))), (QStringList{"P1", "P1", "P2", "P3"}));
    // "paid" drops the overflow part and leaves the purchases unfiltered.
    EXPECT_EQ(orders(ticked(none, "paid")), (QStringList{"P1", "P1", "P2", "P3"}));
    // moto matches Moto V3 on P3. S1 stays because its part ignores the goods filter.
    EXPECT_EQ(orders(ticked(none, "goods", QStringLiteral("moto"))), (QStringList{"P3", "S1"}));
    // The overflow part is dropped, and the purchases fall outside the date range.
    EXPECT_TRUE(orders(ticked(ticked(none, "paid"), "dates")).isEmpty());
    EXPECT_TRUE(orders(ticked(none, "nothing")).isEmpty()); // a box's own condition, in every part
    // No part left: no statement, nothing to run.
    const QList<ReportPart> spillOnly{parts.at(1)};
    EXPECT_TRUE(unionStatement(nullptr, app->db().engine(), spillOnly, defs, ticked(none, "paid"),
                               [](const PartQuery &) { return QString(); })
                    .sql.isEmpty());
}

VELMORA_ON_BOTH_ENGINES(ReportPagesTest);

} // namespace
