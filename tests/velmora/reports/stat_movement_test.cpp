// 库存状况变动表 over every kind of movement on both engines: the identity of
// each summary row, a transfer under both warehouses, the dates unticked, the
// day-by-day table, the filters; and 商品分布's warehouse columns and 合计.
#include "shop_fixture.h"

#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "date_range.h"
#include "report_preview.h"
#include "stat_movement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextDocument>

namespace
{

// A ticked filter holding a text and, for a drop-down item, its key.
ReportFilterValue ticked(const QString &text, const QVariant &key = {}, int choice = -1)
{
    // A choice of -1 means no radio is chosen; a mode filter passes 0 or 1 instead.
    ReportFilterValue v;
    v.ticked = true;
    v.text = text;
    v.key = key;
    v.choice = choice;
    return v;
}

// Fixture for the stock change report. It writes one-line bills of the goods kinds and repair
// parts, and runs the report's statement directly against the database rather than through a
// window.
class StockMovementTest : public ShopTest
{
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        Database &db = app->db();
        // Two colours are added but only the id of 红 is kept, and every goods line is written in
        // that colour.
        db.exec(QStringLiteral("INSERT INTO Color(ColorName) VALUES('红'),('黑')"));
        red = id(QStringLiteral("SELECT ColorID FROM Color WHERE ColorName='红'"));
    }

    // One bill of a goods kind (search kind numbers 1-9) with one line.
    void move(int kind, const QString &order, const QDate &day, int amount, qlonglong store = 0, qlonglong from = 0,
              const QString &goods = QStringLiteral("M1"))
    {
        Bill b;
        b.kind = kind;
        b.orderId = order;
        b.when = QDateTime(day, QTime(10, 0));
        // A zero store means store1, and a zero from means the receiving store, so only a transfer
        // uses two warehouses.
        b.inStore = store ? store : store1;
        b.outStore = from ? from : b.inStore;
        b.lines.clear();
        // The bill is written without lines; its single detail line is inserted below so that its
        // colour and amount are set directly.
        write(b);
        const BillSearchKind &k = *billSearchKind(kind);
        // Kinds 3 and 4 also take a ClerkID, which is added to both the column list and the
        // values.
        const bool clerk = kind == 3 || kind == 4;
        // Amount and TotalCost share :a while Cost is 1, so the line's total equals its count.
        app->db().exec(QStringLiteral("INSERT INTO %1(OrderID, MerchandiseID, MerchandiseName, Amount, Cost, TotalCost, "
                                      "MerchandiseColorID%2) VALUES(:o, :g, 'Nokia 6600', :a, 1, :a, :c%3)")
                           .arg(k.detail, clerk ? QStringLiteral(", ClerkID") : QString(),
                                clerk ? QStringLiteral(", 'E2'") : QString()),
                       {{QStringLiteral("o"), order}, {QStringLiteral("g"), goods}, {QStringLiteral("a"), amount},
                        {QStringLiteral("c"), red}});
    }
    // Repair parts: no colour.
    void parts(bool consumed, const QString &order, const QDate &day, int amount)
    {
        Database &db = app->db();
        const Params p{{QStringLiteral("o"), order}, {QStringLiteral("d"), QDateTime(day, QTime(9, 0))},
                       {QStringLiteral("s"), store1}, {QStringLiteral("a"), amount}};
        // Consumed parts go to the PartExpend tables and returned ones to PartReturn with partner
        // K2. Neither has a colour column, which gives the parts a colourless row of their own.
        if (consumed)
            db.exec(QStringLiteral("INSERT INTO PartExpendMaster(OrderID, ExpendDate, StorehouseID, ClerkID) "
                                   "VALUES(:o, :d, :s, 'E1')"),
                    p);
        else
            db.exec(QStringLiteral("INSERT INTO PartReturnMaster(OrderID, ReturnDate, StorehouseID, ClientID, ClerkID) "
                                   "VALUES(:o, :d, :s, 'K2', 'E1')"),
                    p);
        // The whole of p is passed, though the detail uses only :o and :a; Cost and TotalCost are
        // fixed at 1.
        db.exec(QStringLiteral("INSERT INTO %1(OrderID, MerchandiseID, MerchandiseName, Amount, Cost, TotalCost) "
                               "VALUES(:o, 'M1', 'Nokia 6600', :a, 1, 1)")
                    .arg(consumed ? QStringLiteral("PartExpendDetail") : QStringLiteral("PartReturnDetail")),
                p);
    }

    // Ten received before the period; every kind inside it; a sale after it.
    void everyKind()
    {
        // P0 lies before the 12-01..12-10 period and S2 after it; every other bill falls inside,
        // with G1 and Y1 on the next day, 12-06.
        move(1, QStringLiteral("P0"), before, 10);
        move(1, QStringLiteral("P1"), inside, 5);
        move(2, QStringLiteral("R1"), inside, 1);
        move(3, QStringLiteral("S1"), inside, 3);
        move(4, QStringLiteral("T1"), inside, 2);
        // Kind 5 moves 6 from store1 into store2, so each warehouse gets its own row.
        move(5, QStringLiteral("X1"), inside, 6, store2, store1);
        move(6, QStringLiteral("O1"), inside, 4);
        move(7, QStringLiteral("L1"), inside, 1);
        move(8, QStringLiteral("G1"), nextDay, 2);
        move(9, QStringLiteral("Y1"), nextDay, 1);
        parts(true, QStringLiteral("E1"), inside, 2);
        parts(false, QStringLiteral("F1"), inside, 1);
        move(3, QStringLiteral("S2"), after, 7);
    }

    // Choice 0 selects day by day and 1 the summary; dated false passes no range, which leaves the
    // dates unticked.
    ReportFilters filters(bool byDay, bool dated = true)
    {
        ReportFilters f;
        f.insert(QStringLiteral("mode"), ticked({}, {}, byDay ? 0 : 1));
        f.insertDates(QStringLiteral("dates"),
                      dated ? std::optional(DateRange{first, last}) : std::optional<DateRange>{});
        return f;
    }
    // Every row as its cells' text, "" for an empty figure.
    QList<QStringList> rows(const ReportFilters &f)
    {
        // An empty statement gives no rows and no query is run.
        const Statement st = stockChangeStatement(app->db(), f);
        QList<QStringList> out;
        if (st.sql.isEmpty())
            return out;
        const RowSet rs = app->db().query(st.sql, st.params);
        for (const QVariantList &r : rs.rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << (!v.isValid() || v.isNull() ? QString() : sqlvalue::toString(v));
            out << cells;
        }
        return out;
    }
    // 期末数 = 期初数 + 进货数 + 调入数 − 调出数 − 销售数, an empty figure 0.
    static void expectIdentity(const QList<QStringList> &rows)
    {
        // Columns 4 to 9 hold the opening, purchase, transfer-in, transfer-out, sales and closing
        // counts, and toInt reads an empty cell as 0. For the red 门市 row: 10 + 13 + 0 − 6 − 6 =
        // 11.
        for (const QStringList &r : rows)
            EXPECT_EQ(r[9].toInt(), r[4].toInt() + r[5].toInt() + r[6].toInt() - r[7].toInt() - r[8].toInt())
                << r.join(u',').toStdString();
    }

    qlonglong red = 0;
    // Period bounds; the four dates below sit before it, inside it, on the next day and after it.
    const QDate first{2026, 12, 1}, last{2026, 12, 10};
    const QDate before{2026, 11, 20}, inside{2026, 12, 5}, nextDay{2026, 12, 6}, after{2026, 12, 20};
};

TEST_P(StockMovementTest, EveryRowClosesAsItOpensPlusItsMovements)
{
    everyKind();
    // The colourless row's sales of 3 are the 2 parts consumed plus the 1 returned, and 调出 6 on 门市
    // matches 调入 6 on 二号库.
    const QList<QStringList> dated = rows(filters(false));
    // Parts have no colour; the transfer is under both warehouses.
    EXPECT_EQ(dated, (QList<QStringList>{
                         {"门市", "M1", "Nokia 6600", "", "0", "0", "0", "0", "3", "-3"},
                         {"门市", "M1", "Nokia 6600", "红", "10", "13", "0", "6", "6", "11"},
                         {"二号库", "M1", "Nokia 6600", "红", "0", "0", "6", "0", "0", "6"},
                     }));
    expectIdentity(dated);

    // Unticked: no opening, and the closing counts every movement ever made.
    const QList<QStringList> all = rows(filters(false, false));
    ASSERT_EQ(all.size(), 3);
    for (const QStringList &r : all)
        EXPECT_EQ(r[4], QString()) << r.join(u',').toStdString();
    // With no dates, P0 and S2 count as well: purchases rise by 10 to 23 and sales by 7 to 13,
    // giving 23 + 0 − 6 − 13 = 4.
    EXPECT_EQ(all[1].mid(5), (QStringList{"23", "0", "6", "13", "4"}));
    expectIdentity(all);
}

TEST_P(StockMovementTest, DayByDayAColumnPerKindOnTheBillsOwnDate)
{
    everyKind();
    // Each bill counts on its own date, so G1 and Y1 land on the 12-06 row, and the transfer fills
    // one column for the receiving warehouse and another for the sending one. Unticked, the days
    // of P0 and S2 add two rows to these four, making six.
    EXPECT_EQ(rows(filters(true)),
              (QList<QStringList>{
                  {"2026-12-05", "门市", "M1", "Nokia 6600", "", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "2", "1"},
                  {"2026-12-05", "门市", "M1", "Nokia 6600", "红", "5", "1", "3", "2", "0", "6", "4", "1", "0", "0", "0", "0"},
                  {"2026-12-05", "二号库", "M1", "Nokia 6600", "红", "0", "0", "0", "0", "6", "0", "0", "0", "0", "0", "0", "0"},
                  {"2026-12-06", "门市", "M1", "Nokia 6600", "红", "0", "0", "0", "0", "0", "0", "0", "0", "2", "1", "0", "0"},
              }));
    // Unticked: every day.
    EXPECT_EQ(rows(filters(true, false)).size(), 6);
}

TEST_P(StockMovementTest, WarehouseColourAndNameConditionsInsideEachPart)
{
    everyKind();
    struct Case {
        const char *name;
        QString key;
        ReportFilterValue value;
        QStringList places; // 仓库 and 颜色 of each row
    };
    // Choosing store2 keeps only the transfer's receiving side. A colour drops the colourless
    // parts row. The hostile name is matched as text and finds nothing.
    const Case cases[] = {
        // By key: the transfer in the receiving warehouse only.
        {"store", QStringLiteral("store"), ticked(QStringLiteral("二号库"), QString::number(store2)),
         {"二号库/红"}},
        {"store1", QStringLiteral("store"), ticked(QStringLiteral("门市"), QString::number(store1)),
         {"门市/", "门市/红"}},
        // A colour leaves the colourless parts out.
        {"colour", QStringLiteral("color"), ticked(QStringLiteral("红"), QString::number(red)),
         {"门市/红", "二号库/红"}},
        {"name", QStringLiteral("name"), ticked(QStringLiteral("nokia")), {"门市/", "门市/红", "二号库/红"}},
        {"hostile", QStringLiteral("name"), ticked(QStringLiteral("%'_")), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportFilters f = filters(false);
        f.insert(c.key, c.value);
        const QList<QStringList> found = rows(f);
        // Warehouse and colour, columns 0 and 3, identify each row.
        QStringList places;
        for (const QStringList &r : found)
            places << r[0] + u'/' + r[3];
        EXPECT_EQ(places, c.places);
        // The identity must hold under every filter, not only on the full list.
        expectIdentity(found);
    }
}

TEST_P(StockMovementTest, WindowOpensOnTheSummaryAndPrintsByTheMode)
{
    everyKind();
    TFReport w(app->ctx, stockChangeReport());
    w.show();
    ReportPanel::FilterWidgets *mode = w.filter(u"mode");
    ASSERT_TRUE(mode);
    // The window opens in summary mode without running, so the summary is not active yet.
    EXPECT_TRUE(mode->radios.at(1)->isChecked());
    EXPECT_EQ(mode->radios.at(1)->text(), QStringLiteral("按汇总"));
    EXPECT_FALSE(w.summary->isActive());
    w.filter(u"dates")->dates->setDates(first, last);
    w.run();
    // The same three rows as in the statement test; the grid puts a 行号 column in front of them.
    ASSERT_EQ(w.summary->recordCount(), 3);
    QStringList titles;
    for (int c = 0; c < w.SummaryGrid->model()->columnCount(); ++c)
        titles << w.SummaryGrid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"行号", "仓库", "商品编号", "商品名称", "颜色", "期初数", "进货数", "调入数", "调出数",
                                   "销售数", "期末数"}));
    // Columns titled with 数 are summed.
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("期末数")), QStringLiteral("14"));
    // The footers sum only the count columns: 期末 is 11 + 6 − 3 = 14 and 调入 is the transfer's 6,
    // while the name column gets no footer.
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("调入数")), QStringLiteral("6"));
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("商品名称")), QString());

    app->ctx.programFolder = QStringLiteral(VELMORA_REPORT_DIR "/..");
    // Returns the first line of the preview text, the report title, which changes with the mode.
    const auto printedTitle = [&] {
        QString text;
        app->dialogs.onDialog([&](QDialog *dlg) {
            text = static_cast<TFfrPrview *>(dlg)->report()->document().toPlainText();
            return 0;
        });
        w.print();
        return text.section(u'\n', 0, 0).trimmed();
    };
    EXPECT_EQ(printedTitle(), QStringLiteral("库存状况变动表"));
    mode->radios.at(0)->setChecked(true);
    w.run();
    // By day, with the same dates, gives the four rows of the day-by-day test.
    EXPECT_EQ(w.summary->recordCount(), 4);
    // 调出 6 is the transfer out of 门市.
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("调出数")), QStringLiteral("6"));
    EXPECT_EQ(printedTitle(), QStringLiteral("库存状况变动明细表"));

    w.filter(u"name")->check->setChecked(true);
    w.filter(u"name")->edit->setText(QStringLiteral("无此商品"));
    w.run();
    // Unlike the money reports, an empty result here does show a message.
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的数据。"));
}

// ---- 商品分布 ---------------------------------------------------------------------------

class DistributionTest : public ShopTest
{
protected:
    // A null goods id or number type is written as NULL; a number stock row has no goods id.
    void stock(const char *goods, qlonglong store, int amount, const char *numberType = nullptr)
    {
        app->db().exec(QStringLiteral("INSERT INTO StockMaster(MerchandiseID, StorehouseID, StockAmount, NumberType) "
                                      "VALUES(:g, :s, :a, :n)"),
                       {{QStringLiteral("g"), goods ? QVariant(QString::fromLatin1(goods)) : QVariant()},
                        {QStringLiteral("s"), store},
                        {QStringLiteral("a"), amount},
                        {QStringLiteral("n"), numberType ? QVariant(QString::fromUtf8(numberType)) : QVariant()}});
    }
    // The display text of one field for each row, top to bottom.
    static QStringList column(const DataSet &ds, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.displayText(r, ds.fieldIndex(field));
        return out;
    }
};

TEST_P(DistributionTest, AColumnPerWarehouseAndTheTotalOfPositiveRows)
{
    // M1 holds 5 and −2, and 合计 adds only the positive amounts, so it shows 5 rather than 3. M2
    // with 0 and the number stock row are not listed.
    stock("M1", store1, 5);
    stock("M1", store2, -2);
    stock("M2", store2, 0);  // no stock anywhere: not listed
    stock(nullptr, store1, 9, "神州行"); // number stock is no goods
    TFReport w(app->ctx, goodsDistributionReport());
    w.show();
    w.run();
    EXPECT_EQ(column(*w.summary, QStringLiteral("MerchandiseID")), QStringList{"M1"});
    // Warehouse columns are named c followed by the warehouse id.
    EXPECT_EQ(column(*w.summary, QStringLiteral("c%1").arg(store1)), QStringList{"5"});
    EXPECT_EQ(column(*w.summary, QStringLiteral("c%1").arg(store2)), QStringList{"-2"});
    EXPECT_EQ(column(*w.summary, QStringLiteral("Total")), QStringList{"5"});
    const DataSetModel *model = w.SummaryGrid->model();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"行号", "商品编号", "商品名称", "门市", "二号库", "合计"}));
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("Total")), QStringLiteral("5"));
    // No template: Ctrl+P exports as Ctrl+E does.
    EXPECT_FALSE(w.button(u"PrintButton1"));
    // With no second print button, printing opens one exported file instead of a preview.
    w.print();
    EXPECT_EQ(app->dialogs.openedUrls.size(), 1);

    // A warehouse added after opening gets its column, before 合计.
    app->db().exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('三号库')"));
    // The warehouse is added while the window is open, and the next run includes it.
    const qlonglong store3 = id(QStringLiteral("SELECT StorehouseID FROM Storehouse WHERE StorehouseName='三号库'"));
    stock("M2", store3, 4);
    w.run();
    titles.clear();
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"行号", "商品编号", "商品名称", "门市", "二号库", "三号库", "合计"}));
    // M2 is now listed with 4 in 三号库, so the footer total is 5 + 4 = 9.
    EXPECT_EQ(column(*w.summary, QStringLiteral("Total")), (QStringList{"5", "4"}));
    EXPECT_EQ(w.SummaryGrid->footerText(QStringLiteral("Total")), QStringLiteral("9"));

    // The filters; a typed quote or wildcard is only text.
    w.filter(u"category")->check->setChecked(true);
    // The category filter keeps both goods.
    w.filter(u"category")->edit->setText(QStringLiteral("手机"));
    w.run();
    EXPECT_EQ(w.summary->recordCount(), 2);
    w.filter(u"number")->check->setChecked(true);
    // The typed %' is matched only as text, so nothing matches; the summary stays active and the
    // empty-result message is shown.
    w.filter(u"number")->edit->setText(QStringLiteral("%'"));
    w.run();
    EXPECT_TRUE(w.summary->isActive() && w.summary->isEmpty());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的数据。"));
}

// Each suite runs once on each database engine.
VELMORA_ON_BOTH_ENGINES(StockMovementTest);
VELMORA_ON_BOTH_ENGINES(DistributionTest);

} // namespace
