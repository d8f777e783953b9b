// 库存状况 and 库存盘点 on both engines: the warehouse chosen exactly, a tree
// node its own category, number rows never listed; limits and rate reaching
// the rows the last search listed (or the selected one); the count by unit cost.
#include "shop_fixture.h"

#include "dataset.h"
#include "dbgrid.h"
#include "list_window.h"
#include "numeric_edit.h"
#include "report_preview.h"
#include "stat_stock.h"
#include "stat_stock_dialogs.h"
#include "stock_ledger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

namespace
{

// Fixture that stocks goods in warehouses 1 and 11 so report rows differ by warehouse, colour,
// unit cost and stock left. It files category 001001 under 001, adds 002 and the goodsless 003,
// and adds one number row that no search may list.
class StockStatusTest : public ShopTest
{
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        Database &db = app->db();
        db.exec(QStringLiteral(
            "INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName, UpMerchandiseTypeID) "
            "VALUES('001001','诺基亚','001'),('002','配件',''),('003','空类','')"));
        db.exec(QStringLiteral(
            "INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) VALUES"
            "('N70','001001','诺基亚N70'),('N95','001001','诺基亚N95'),('C1','002','充电器')"));
        // Warehouse 11 must not match when warehouse 1 is chosen.
        db.exec(
            QStringLiteral("INSERT INTO Storehouse(StorehouseID, StorehouseName) VALUES(11, '十一号库')"));
        // The cases pick warehouse 1 by the name 门市 and expect its rows as "@1", so the fixture's
        // first warehouse must have ID 1.
        ASSERT_EQ(store1, 1);
        red = int(db.insertReturningId(QStringLiteral("INSERT INTO Color(ColorName) VALUES('红')"), {},
                                       QStringLiteral("ColorID")));
        black = int(db.insertReturningId(QStringLiteral("INSERT INTO Color(ColorName) VALUES('黑')"), {},
                                         QStringLiteral("ColorID")));
        // All postings and the number row go in one transaction committed at the end. Resulting
        // stock: N70 has two units in warehouse 1 (red at 1500, black at 1400) and one red unit at
        // 1500 in 11. N95 has one unit in and out again. M1 has two batches of 10 at 20 in
        // warehouse 1. C1 has 5 at 3 and 2 at 4 in warehouse 11, all black.
        Transaction tx(db);
        in("N70", 1, "860001", 1, red, "1500");
        in("N70", 1, "860002", 1, black, "1400");
        in("N70", 11, "860011", 1, red, "1500");
        in("N95", 1, "860095", 1, 0, "2000");
        // Posting the unit out leaves N95@1 as a row with zero stock, which the opening list keeps
        // and 排除零库存 drops.
        store::PostStockOut(
            db, {QStringLiteral("N95"), 1, QStringLiteral("860095"), 1, QStringLiteral("诺基亚N95")});
        // Goods without IMEI are posted by amount; both batches cost 20, so the count report shows
        // them as one line of 20.
        in("M1", 1, {}, 10, 0, "20");
        in("M1", 1, {}, 10, 0, "20");
        in("C1", 11, {}, 5, black, "3");
        in("C1", 11, {}, 2, black, "4");
        // A number row: never listed.
        db.exec(QStringLiteral(
            "INSERT INTO StockMaster(StorehouseID, NumberType, StockAmount) VALUES(1, '神州行', 1)"));
        tx.commit();
    }
    // Posts amount units of goods into a warehouse at cost, passing the goods ID also as the last
    // field. Colour 0 is what M1 and N95 get, and M1's count line shows an empty colour.
    void in(const char *goods, int storeId, const char *imei, int amount, int color, const char *cost)
    {
        const QString g = QString::fromLatin1(goods);
        store::PostStockIn(app->db(), {g, storeId, QString::fromLatin1(imei), QString(), amount, color,
                                       Money::parse(QString::fromLatin1(cost)), g});
    }
    // RecordID of the stock head for goods in a warehouse, used to select that row in the summary
    // and to check which row stays selected.
    qlonglong row(const char *goods, int storeId)
    {
        return id(QStringLiteral(
                      "SELECT RecordID FROM StockMaster WHERE MerchandiseID = '%1' AND StorehouseID = %2")
                      .arg(QString::fromLatin1(goods))
                      .arg(storeId));
    }
    // Uses display text, so formatting such as thousands separators and two decimals is part of
    // every comparison made with it.
    static QStringList column(const DataSet &ds, const char *field)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.displayText(r, ds.fieldIndex(QString::fromLatin1(field)));
        return out;
    }
    // Goods and warehouse of each listed row.
    static QStringList listed(const DataSet &ds)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, ds.fieldIndex(QStringLiteral("MerchandiseID"))).toString() +
                       QLatin1Char('@') +
                       ds.valueAt(r, ds.fieldIndex(QStringLiteral("StorehouseID"))).toString();
        return out;
    }
    // Selects a warehouse by its shown name and emits activated as a user's pick would; the
    // warehouse test relies on that signal starting a search.
    static void chooseStore(TFReport &w, const char *name)
    {
        QComboBox *c = w.filter(u"store")->combo;
        c->setCurrentIndex(c->findText(QString::fromUtf8(name)));
        emit c->activated(c->currentIndex());
    }
    // Takes the root when the name is its text, else searches the tree by name, and emits
    // itemClicked as a mouse click would. An unknown name fails the test and returns before any
    // click.
    static void click(TFReport &w, const char *name)
    {
        LevelTree *tree = w.tree(0);
        QTreeWidgetItem *item = QString::fromUtf8(name) == tree->rootItem()->text(0)
                                    ? tree->rootItem()
                                    : tree->findName(QString::fromUtf8(name));
        ASSERT_TRUE(item) << name;
        tree->setCurrentItem(item);
        emit tree->itemClicked(item, 0);
    }
    // Upper and lower limit of each stock row, by goods@warehouse.
    QStringList limits()
    {
        // Lists only goods rows with a non-zero limit or rate, so each case names exactly the rows
        // it changed. A row prints as goods@warehouse upper/lower rate, the rate with one decimal,
        // e.g. "N70@1 50/2 3.5".
        const RowSet rs = app->db().query(QStringLiteral(
            "SELECT MerchandiseID, StorehouseID, StockUpper, StockLower, Rate FROM StockMaster WHERE "
            "NumberType IS NULL "
            "AND (StockUpper <> 0 OR StockLower <> 0 OR Rate <> 0) ORDER BY MerchandiseID, StorehouseID"));
        QStringList out;
        for (const QVariantList &r : rs.rows)
            out << QStringLiteral("%1@%2 %3/%4 %5")
                       .arg(r.at(0).toString())
                       .arg(sqlvalue::toInt(r.at(1)))
                       .arg(sqlvalue::toInt(r.at(2)))
                       .arg(sqlvalue::toInt(r.at(3)))
                       .arg(Money::fromVariant(r.at(4)).toString(1));
        return out;
    }
    int red = 0, black = 0;
};

// The opening list holds all five goods rows, the zero N95@1 included, and never the number row.
// In list order, row 2 is N70@1 and row 0 is C1@11.
TEST_P(StockStatusTest, OpensOnEveryGoodsRowWithItsUnitsAndNeverANumberRow)
{
    TFReport w(app->ctx, stockStatusReport());
    w.show();
    EXPECT_TRUE(app->dialogs.asked.isEmpty()) << app->dialogs.lastText().toStdString();
    EXPECT_EQ(w.filter(u"store")->combo->itemText(0), QStringLiteral("所有仓库"));
    EXPECT_EQ(listed(*w.summary), (QStringList{"C1@11", "M1@1", "N70@1", "N70@11", "N95@1"}));
    EXPECT_EQ(w.tree(0)->rootItem()->text(0), QStringLiteral("所有类别"));
    // The units of the row, paired with their cost layers.
    w.summary->moveTo(2);
    EXPECT_EQ(column(*w.detail, "IMEI"), (QStringList{"860001", "860002"}));
    EXPECT_EQ(column(*w.detail, "ColorName"), (QStringList{"红", "黑"}));
    EXPECT_EQ(column(*w.detail, "InCost"), (QStringList{"1,500.00", "1,400.00"}));
    // C1@11 came in as two lots, 5 and 2, so the detail footer sums them to 7.
    w.summary->moveTo(0);
    EXPECT_EQ(column(*w.detail, "Amount"), (QStringList{"5", "2"}));
    EXPECT_EQ(w.DetailGrid->footerText(QStringLiteral("Amount")), QStringLiteral("7"));
    // 打印 prints the stock rows through its template.
    app->ctx.programFolder = QStringLiteral(VELMORA_REPORT_DIR "/..");
    QString printed;
    app->dialogs.onDialog([&](QDialog *dlg) {
        printed = static_cast<TFfrPrview *>(dlg)->report()->document().toPlainText();
        return 0;
    });
    w.print();
    EXPECT_TRUE(printed.startsWith(QStringLiteral("库存状况"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("诺基亚N95")));
    // Searches: none of them lists the number row either.
    w.filter(u"nonzero")->check->setChecked(true);
    // Ticking 排除零库存 drops only N95@1, whose single unit went out.
    w.run();
    EXPECT_EQ(listed(*w.summary), (QStringList{"C1@11", "M1@1", "N70@1", "N70@11"}));
}

// 门市 is warehouse 1 and must not bring warehouse 11's rows. 二号库 holds nothing, and it is the only
// choice that shows the no-records message, once in the whole loop.
TEST_P(StockStatusTest, AWarehouseIsMatchedExactlyAndItsChoiceSearches)
{
    TFReport w(app->ctx, stockStatusReport());
    w.show();
    const struct {
        const char *store;
        QStringList rows;
    } cases[] = {{"门市", {"M1@1", "N70@1", "N95@1"}},
                 {"十一号库", {"C1@11", "N70@11"}},
                 {"二号库", {}},
                 {"所有仓库", {"C1@11", "M1@1", "N70@1", "N70@11", "N95@1"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.store);
        chooseStore(w, c.store);
        EXPECT_EQ(listed(*w.summary), c.rows);
    }
    EXPECT_EQ(app->dialogs.texts(), QStringList{"没有符合条件的记录"});
}

// 手机 lists M1 but not the N70 and N95 rows filed under category 001001. The goodsless 空类 lists
// nothing and, unlike an empty warehouse search, shows no message.
TEST_P(StockStatusTest, ANodeListsItsOwnCategoryAndSaysNothingWhenEmpty)
{
    TFReport w(app->ctx, stockStatusReport());
    w.show();
    const struct {
        const char *node;
        QStringList rows;
    } cases[] = {{"手机", {"M1@1"}}, {"诺基亚", {"N70@1", "N70@11", "N95@1"}}, {"空类", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.node);
        click(w, c.node);
        EXPECT_EQ(listed(*w.summary), c.rows);
    }
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
    // Ticked, the category box says the category and a click runs nothing.
    w.filter(u"category")->check->setChecked(true);
    w.filter(u"category")->edit->setText(QStringLiteral("配"));
    click(w, "手机");
    EXPECT_TRUE(w.summary->isEmpty());
    w.run();
    // The category text 配 matches part of 配件, so the search lists only C1@11.
    EXPECT_EQ(listed(*w.summary), QStringList{"C1@11"});
}

// Each case clears every limit and rate, opens a fresh report, searches with its filters, selects
// N70@11, and sets limits 50/2 and rate 3.5. With 同类 ticked the change reaches every listed row;
// without it, only N70@11. The name text lists three rows and 排除零库存 drops N95@1. Red lists only
// N70 rows, as N95 has no colour. IMEI 0011 matches 860011, held only in warehouse 11.
TEST_P(StockStatusTest, LimitsAndRateReachExactlyTheRowsTheSearchListed)
{
    const struct {
        const char *what;
        const char *name, *imei; // a ticked box's text
        bool nonzero, colorRed, sameKind;
        QStringList changed;
    } cases[] = {
        {"诺基, 同类",
         "诺基",
         nullptr,
         false,
         false,
         true,
         {"N70@1 50/2 3.5", "N70@11 50/2 3.5", "N95@1 50/2 3.5"}},
        {"排除零库存 leaves the zero row",
         "诺基",
         nullptr,
         true,
         false,
         true,
         {"N70@1 50/2 3.5", "N70@11 50/2 3.5"}},
        {"颜色", nullptr, nullptr, false, true, true, {"N70@1 50/2 3.5", "N70@11 50/2 3.5"}},
        {"IMEI号", nullptr, "0011", false, false, true, {"N70@11 50/2 3.5"}},
        {"without 同类, the selected row", "诺基", nullptr, false, false, false, {"N70@11 50/2 3.5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        app->db().exec(QStringLiteral("UPDATE StockMaster SET StockUpper = 0, StockLower = 0, Rate = 0"));
        TFReport w(app->ctx, stockStatusReport());
        w.show();
        // A text ticks the filter's box and types the text; a null text unticks the box and leaves
        // the edit as it was.
        const auto tick = [&w](const char16_t *key, const char *text) {
            w.filter(key)->check->setChecked(text != nullptr);
            if (text)
                w.filter(key)->edit->setText(QString::fromUtf8(text));
        };
        tick(u"name", c.name);
        tick(u"imei", c.imei);
        w.filter(u"nonzero")->check->setChecked(c.nonzero);
        w.filter(u"color")->check->setChecked(c.colorRed);
        // Red is selected in every case but only counts when the colour box is ticked.
        w.filter(u"color")->combo->setCurrentIndex(w.filter(u"color")->combo->findText(QStringLiteral("红")));
        w.run();
        w.summary->locate(QStringLiteral("RecordID"), row("N70", 11));
        // The boxes as the dialog shows them, then typed over; the last Enter is 确定.
        app->dialogs.onDialog([&](QDialog *d) {
            auto *dlg = static_cast<TFStat_status_limitation *>(d);
            EXPECT_EQ(dlg->GoodsLabel->text(), QStringLiteral("诺基亚N70"));
            EXPECT_EQ(dlg->UpperEdit->text(), QStringLiteral("0.00"));
            dlg->UpperEdit->setText(QStringLiteral("50"));
            dlg->LowerEdit->setText(QStringLiteral("2.00"));
            dlg->AllCheck->setChecked(c.sameKind);
            focusOn(dlg->LowerEdit);
            QTest::keyClick(dlg->LowerEdit, Qt::Key_Return);
            return -1;
        });
        w.runRowButton(u"LimitButton");
        app->dialogs.onDialog([&](QDialog *d) {
            auto *dlg = static_cast<TFStat_bonus *>(d);
            dlg->RateEdit->setText(QStringLiteral("3.5"));
            dlg->AllCheck->setChecked(c.sameKind);
            dlg->OkButton->click();
            return -1;
        });
        w.runRowButton(u"RateButton");
        EXPECT_EQ(limits(), c.changed);
        // Each of the two dialogs ends in a success message, so the last two texts are those.
        EXPECT_EQ(app->dialogs.texts().mid(app->dialogs.texts().size() - 2),
                  (QStringList{"操作成功!", "操作成功!"}));
        // Searched again on the same row, the new limits shown.
        EXPECT_EQ(w.summary->integer(QStringLiteral("RecordID")), row("N70", 11));
        EXPECT_EQ(w.summary->text(QStringLiteral("StockUpper")), QStringLiteral("50"));
    }
}

// An upper limit of 1.5 is refused, and the dialog stays open with the text kept; cancelling then
// stores nothing. With nothing listed, each row button only says 没有数据. dialogsShown still holds
// just the one limit dialog from before.
TEST_P(StockStatusTest, TheDialogsKeepTheirValuesOnARefusalAndAnEmptyListHasNoData)
{
    TFReport w(app->ctx, stockStatusReport());
    w.show();
    w.summary->locate(QStringLiteral("RecordID"), row("M1", 1));
    bool stayed = false;
    app->dialogs.onDialog([&](QDialog *d) {
        auto *dlg = static_cast<TFStat_status_limitation *>(d);
        dlg->UpperEdit->setText(QStringLiteral("1.5")); // a limit counts whole units
        dlg->OkButton->click();
        stayed = dlg->result() != QDialog::Accepted && dlg->UpperEdit->text() == QStringLiteral("1.5");
        dlg->CancelButton->click();
        return -1;
    });
    w.runRowButton(u"LimitButton");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("库存上下限须为整数。"));
    EXPECT_EQ(limits(), QStringList());

    // Nothing listed: each button says so and opens nothing.
    w.filter(u"name")->check->setChecked(true);
    w.filter(u"name")->edit->setText(QStringLiteral("无此商品"));
    w.run();
    // Clears the empty search's message so the three texts compared are the buttons' own.
    app->dialogs.asked.clear();
    for (const char16_t *button : {u"LimitButton", u"RateButton", u"AdjustButton"})
        w.runRowButton(button);
    EXPECT_EQ(app->dialogs.texts(), (QStringList{"没有数据。", "没有数据。", "没有数据。"}));
    EXPECT_EQ(app->dialogs.dialogsShown, QStringList{"TFStat_status_limitation"});
}

// The count report opens empty and lists one line for each unit cost held. M1's two batches at 20
// make one line, 20 × 20 = 400, while C1's costs 3 and 4 make two lines. N95, with nothing left,
// has no line. The total is 400 + 1500 + 1400 + 15 + 8 + 1500 = 4,823.00.
TEST_P(StockStatusTest, TheCountListsEachUnitCostAndAColourOnlyItsLines)
{
    TFReport w(app->ctx, stockCheckReport());
    w.show();
    EXPECT_FALSE(w.summary->isActive()); // nothing until 统计
    w.run();
    QStringList lines;
    for (int r = 0; r < w.summary->recordCount(); ++r)
        lines << QStringList{w.summary->displayText(r,
                                                    w.summary->fieldIndex(QStringLiteral("MerchandiseID"))),
                             w.summary->displayText(r, w.summary->fieldIndex(QStringLiteral("ColorName"))),
                             w.summary->displayText(r, w.summary->fieldIndex(QStringLiteral("InCost"))),
                             w.summary->displayText(r, w.summary->fieldIndex(QStringLiteral("Amount"))),
                             w.summary->displayText(r, w.summary->fieldIndex(QStringLiteral("TotalCost")))}
                     .join(u' ');
    EXPECT_EQ(lines,
              (QStringList{"M1  20.00 20 400.00", "N70 红 1,500.00 1 1,500.00", "N70 黑 1,400.00 1 1,400.00",
                           "C1 黑 3.00 5 15.00", "C1 黑 4.00 2 8.00", "N70 红 1,500.00 1 1,500.00"}));
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("TotalCost")), QStringLiteral("4,823.00"));
    w.filter(u"category")->check->setChecked(true);
    // 配件 is C1's category, so only its two cost lines remain.
    w.filter(u"category")->edit->setText(QStringLiteral("配件"));
    w.run();
    EXPECT_EQ(column(*w.summary, "MerchandiseID"), (QStringList{"C1", "C1"}));
    w.filter(u"category")->check->setChecked(false);
    w.filter(u"color")->check->setChecked(true);
    // Red in 门市 leaves the N70 line of warehouse 1; the red N70 unit in warehouse 11 drops out.
    w.filter(u"color")->combo->setCurrentIndex(w.filter(u"color")->combo->findText(QStringLiteral("红")));
    w.filter(u"store")->check->setChecked(true);
    w.filter(u"store")->combo->setCurrentIndex(w.filter(u"store")->combo->findText(QStringLiteral("门市")));
    w.run();
    EXPECT_EQ(column(*w.summary, "MerchandiseID"), QStringList{"N70"});
    w.filter(u"name")->check->setChecked(true);
    // Colour and warehouse are still ticked, and 充电 names C1, which is black and in warehouse 11,
    // so nothing matches.
    w.filter(u"name")->edit->setText(QStringLiteral("充电"));
    w.run();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的数据。"));

    // Printed through its template.
    w.filter(u"name")->check->setChecked(false);
    // Unticking the name leaves red in 门市, so the printed count holds the N70 line and its goods
    // name.
    w.run();
    app->ctx.programFolder = QStringLiteral(VELMORA_REPORT_DIR "/..");
    QString text;
    app->dialogs.onDialog([&](QDialog *dlg) {
        text = static_cast<TFfrPrview *>(dlg)->report()->document().toPlainText();
        return 0;
    });
    w.print();
    EXPECT_TRUE(text.startsWith(QStringLiteral("库存盘点"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("诺基亚N70")));
}

// Instantiates every test of the fixture on both database engines.
VELMORA_ON_BOTH_ENGINES(StockStatusTest);

} // namespace
