// 调价 from 库存状况 on both engines: the difference weighted by the units of
// each batch, one Adjust row per unit, the partner's balance moved to the
// cent; an unchanged in-cost asks for no partner; a missing partner or a
// failing statement writes nothing, and a second 确定 posts once.
#include "shop_fixture.h"

#include "dataset.h"
#include "guard.h"
#include "numeric_edit.h"
#include "stat_stock.h"
#include "stat_stock_dialogs.h"
#include "stock_ledger.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

class StockAdjustTest : public ShopTest
{
protected:
    // Both handsets of N70 are single units at 1500 and 1600; M1 has two batches of ten units at
    // 20. They are posted in one transaction, then every unit's retail Cost is set to 1999 and
    // CounterCost to 1899, so a rewrite of the prices is visible. K1 and K2 start with a balance
    // of 1000.
    void SetUp() override
    {
        ShopTest::SetUp();
        Database &db = app->db();
        db.exec(
            QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) VALUES"
                           "('N70','001','诺基亚N70')"));
        db.exec(QStringLiteral("UPDATE Client SET FactCost = 1000 WHERE ClientID IN ('K1', 'K2')"));
        Transaction tx(db);
        in("N70", "860001", 1, "1500");
        in("N70", "860002", 1, "1600");
        in("M1", {}, 10, "20");
        in("M1", {}, 10, "20");
        tx.commit();
        db.exec(QStringLiteral("UPDATE StockDetail SET Cost = 1999, CounterCost = 1899"));
    }
    void in(const char *goods, const char *imei, int amount, const char *cost)
    {
        const QString g = QString::fromLatin1(goods);
        // Posts one batch into store1; the in-cost is parsed from text so amounts like "17.5" keep
        // their cents.
        store::PostStockIn(app->db(), {g, int(store1), QString::fromLatin1(imei), QString(), amount, 0,
                                       Money::parse(QString::fromLatin1(cost)), g});
    }
    Money money(const QString &sql) { return Money::fromVariant(app->db().scalar(sql)); }
    Money balance(const char *client)
    {
        // The client id is spliced into the SQL; the callers pass only fixed test ids.
        return money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID = '%1'")
                         .arg(QString::fromLatin1(client)));
    }
    int adjustRows() { return int(id(QStringLiteral("SELECT COUNT(*) FROM Adjust"))); }
    // The in-cost of each cost layer of the goods in posting order, with two decimals and no
    // grouping, for example "1500.00".
    QStringList layers(const char *goods)
    {
        const RowSet rs = app->db().query(
            QStringLiteral("SELECT SC.InCost FROM StockCost SC JOIN StockMaster SM ON "
                           "SM.RecordID = SC.OrderID WHERE SM.MerchandiseID = :g ORDER BY SC.RecordID"),
            {{QStringLiteral("g"), QString::fromLatin1(goods)}});
        QStringList out;
        for (const QVariantList &r : rs.rows)
            out << Money::fromVariant(r.at(0)).toString(2);
        return out;
    }
    // Each unit's retail price (StockDetail.Cost), in posting order.
    QStringList prices(const char *goods)
    {
        const RowSet rs = app->db().query(
            QStringLiteral("SELECT SD.Cost FROM StockDetail SD JOIN StockMaster SM ON "
                           "SM.RecordID = SD.OrderID WHERE SM.MerchandiseID = :g ORDER BY SD.RecordID"),
            {{QStringLiteral("g"), QString::fromLatin1(goods)}});
        QStringList out;
        for (const QVariantList &r : rs.rows)
            out << Money::fromVariant(r.at(0)).toString(2);
        return out;
    }

    // The window on `goods`, its unit `unit` selected.
    std::unique_ptr<TFReport> open(const char *goods, int unit)
    {
        auto w = std::make_unique<TFReport>(app->ctx, stockStatusReport());
        w->show();
        EXPECT_TRUE(w->summary->locate(QStringLiteral("MerchandiseID"), QString::fromLatin1(goods)));
        w->detail->moveTo(unit);
        return w;
    }
    struct Entry {
        // Defaults: only the unit's own batch, no partner, and a null retail that leaves the
        // retail box as the dialog filled it.
        const char *inCost;
        bool wholeCost = false;
        const char *partner = "";
        const char *retail = nullptr;
        bool wholePrices = false;
    };
    // Fills the dialog and presses 确定 by Enter in 调整零售价; what 差额合计
    // showed and whether the dialog closed.
    struct Seen {
        // MarginLabel's text read after the boxes are filled, so it shows the difference computed
        // from the typed in-cost.
        QString margin;
        bool closed = false;
        QString inCostShown;
    };
    // The handler first records the in-cost the dialog offered, then fills the boxes and presses
    // Enter in RetailEdit to confirm. If the dialog did not accept, it is rejected so its modal
    // loop ends. Returning -1 leaves the dialog's own result in place.
    Seen adjust(TFReport &w, const Entry &e)
    {
        Seen seen;
        app->dialogs.onDialog([&](QDialog *d) {
            auto *dlg = static_cast<TFStat_adjust *>(d);
            seen.inCostShown = dlg->InCostEdit->text();
            dlg->CostCheck->setChecked(e.wholeCost);
            dlg->InCostEdit->setText(QString::fromLatin1(e.inCost));
            dlg->ClientEdit->setText(QString::fromUtf8(e.partner));
            if (e.retail)
                dlg->RetailEdit->setText(QString::fromLatin1(e.retail));
            dlg->PriceCheck->setChecked(e.wholePrices);
            seen.margin = dlg->MarginLabel->text();
            focusOn(dlg->RetailEdit);
            QTest::keyClick(dlg->RetailEdit, Qt::Key_Return);
            seen.closed = dlg->result() == QDialog::Accepted;
            if (!seen.closed)
                dlg->reject();
            return -1;
        });
        w.runRowButton(u"AdjustButton");
        return seen;
    }
};

// Lowering N70's first handset from 1500 to 1450 gives a 50 difference for one unit. The partner's
// balance moves by that amount in its own direction: supplier K2 from 1000 to 950, K1 from 1000 to
// 1050, and system partner 2000 from 0 to −50.
TEST_P(StockAdjustTest, AHandsetsLowerCostIsRecordedAndOwedToTheSupplier)
{
    const struct {
        const char *partner, *client;
        Money after;
    } cases[] = {{"100%_供应", "K2", Money::fromUnits(950)},     // 应付 less
                 {"O'Neil 商行", "K1", Money::fromUnits(1050)},  // 应收 more
                 {"临时供应商", "2000", Money::fromUnits(-50)}}; // a system partner too
    for (const auto &c : cases) {
        SCOPED_TRACE(c.partner);
        // Each case starts from the same state: no Adjust rows and the first layer back at 1500;
        // the balances are reset at the end of the loop body.
        app->db().exec(QStringLiteral("DELETE FROM Adjust"));
        app->db().exec(QStringLiteral("UPDATE StockCost SET InCost = 1500 WHERE InCost = 1450"));
        auto w = open("N70", 0);
        const Seen seen = adjust(*w, {.inCost = "1450", .partner = c.partner});
        EXPECT_EQ(seen.inCostShown, QStringLiteral("1500.00"));
        EXPECT_EQ(seen.margin, QStringLiteral("50.00 元"));
        EXPECT_TRUE(seen.closed);
        EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("操作成功!"));
        EXPECT_EQ(balance(c.client), c.after);
        const RowSet rs = app->db().query(QStringLiteral(
            "SELECT ClientID, MerchandiseID, IMEI, OldCost, Cost, Margin, SMargin FROM AdjustView"));
        ASSERT_EQ(rs.size(), 1);
        EXPECT_EQ(rs.value(0, 0).toString(), QString::fromLatin1(c.client));
        EXPECT_EQ(rs.value(0, 2).toString(), QStringLiteral("860001"));
        EXPECT_EQ(Money::fromVariant(rs.value(0, 3)), Money::fromUnits(1500));
        EXPECT_EQ(Money::fromVariant(rs.value(0, 4)), Money::fromUnits(1450));
        EXPECT_EQ(Money::fromVariant(rs.value(0, 5)), Money::fromUnits(50));
        EXPECT_EQ(Money::fromVariant(rs.value(0, 6)), Money::fromUnits(50));
        // The other handset keeps its cost; the unit list shows the new one.
        EXPECT_EQ(layers("N70"), (QStringList{"1450.00", "1600.00"}));
        // After the post the unit list is refreshed, showing the new cost and staying on the same
        // unit.
        EXPECT_EQ(w->detail->displayText(0, w->detail->fieldIndex(QStringLiteral("InCost"))),
                  QStringLiteral("1,450.00"));
        EXPECT_EQ(w->detail->recNo(), 0);
        app->db().exec(QStringLiteral("UPDATE Client SET FactCost = 1000 WHERE ClientID IN ('K1', 'K2')"));
        app->db().exec(QStringLiteral("UPDATE Client SET FactCost = 0 WHERE ClientID = '2000'"));
    }
}

// With 统一调整该商品的进价 both batches of ten move from 20 to 18: 20 units × 2 = 40, one Adjust row per
// unit (20 rows), SMargin over the view adds to 40, and no stored Margin is below that 40.
TEST_P(StockAdjustTest, TwoBatchesOfTenCountTheirUnits)
{
    auto w = open("M1", 1);
    const Seen seen = adjust(*w, {.inCost = "18", .wholeCost = true, .partner = "O'Neil 商行"});
    EXPECT_EQ(seen.margin, QStringLiteral("40.00 元"));
    EXPECT_TRUE(seen.closed);
    EXPECT_EQ(balance("K1"), Money::fromUnits(1040));
    EXPECT_EQ(adjustRows(), 20);
    EXPECT_EQ(money(QStringLiteral("SELECT SUM(SMargin) FROM AdjustView")), Money::fromUnits(40));
    EXPECT_EQ(money(QStringLiteral("SELECT MIN(Margin) FROM Adjust")), Money::fromUnits(40));
    EXPECT_EQ(layers("M1"), (QStringList{"18.00", "18.00"}));
    // Without 统一调整该商品的进价 only the unit's own batch and layer: 10 units.
    w->detail->moveTo(1);
    // Only the selected second batch of ten goes from 18 to 17.5: 10 × 0.5 = 5, ten more rows (30
    // in all), K1 from 1040 to 1045.
    const Seen one = adjust(*w, {.inCost = "17.5", .partner = "O'Neil 商行"});
    EXPECT_EQ(one.margin, QStringLiteral("5.00 元"));
    EXPECT_EQ(layers("M1"), (QStringList{"18.00", "17.50"}));
    EXPECT_EQ(adjustRows(), 30);
    EXPECT_EQ(balance("K1"), Money::fromUnits(1045));
}

// In-cost kept at 1500 gives a 0 difference, so no partner is asked. Without 统一 only unit 0's
// retail becomes 1888. The second case runs on the first's result and rewrites both units to 1777.
// Neither case writes Adjust rows or changes layers.
TEST_P(StockAdjustTest, AnUnchangedCostNeedsNoPartnerAndRewritesOnlyThePrices)
{
    const struct {
        bool wholePrices;
        QStringList retail;
    } cases[] = {{false, {"1888.00", "1999.00"}}, {true, {"1777.00", "1777.00"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wholePrices);
        auto w = open("N70", 0);
        const Seen seen = adjust(
            *w, {.inCost = "1500", .retail = c.wholePrices ? "1777" : "1888", .wholePrices = c.wholePrices});
        EXPECT_EQ(seen.margin, QStringLiteral("0.00 元"));
        EXPECT_TRUE(seen.closed);
        EXPECT_EQ(prices("N70"), c.retail);
        EXPECT_EQ(adjustRows(), 0);
        EXPECT_EQ(layers("N70"), (QStringList{"1500.00", "1600.00"}));
    }
    // The whole row judged by every layer: one unit already at the new cost, the other not.
    auto w = open("N70", 0);
    // With the whole goods chosen, the second layer at 1600 differs from 1500, so the difference
    // is 100 and the missing partner refuses the save.
    const Seen seen = adjust(*w, {.inCost = "1500", .wholeCost = true});
    EXPECT_EQ(seen.margin, QStringLiteral("100.00 元"));
    EXPECT_FALSE(seen.closed);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请选择往来单位。"));
}

TEST_P(StockAdjustTest, NoSinglePartnerOrAFailureWritesNothingAndASecondConfirmPostsOnce)
{
    // Two clients with the same name, so typing that name names no single partner.
    app->db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType) VALUES"
                                  "('K4','01','同名',0),('K5','01','同名',0)"));
    auto w = open("N70", 0);
    const auto untouched = [&] {
        EXPECT_EQ(adjustRows(), 0);
        EXPECT_EQ(layers("N70"), (QStringList{"1500.00", "1600.00"}));
        EXPECT_EQ(prices("N70"), (QStringList{"1999.00", "1999.00"}));
        EXPECT_EQ(balance("K2"), Money::fromUnits(1000));
    };
    // Empty, unknown, shared and partial names are each refused, and the untouched checks confirm
    // nothing was written.
    for (const char *partner : {"", "无此单位", "同名", "100%"}) {
        SCOPED_TRACE(partner);
        const Seen seen = adjust(*w, {.inCost = "1450", .partner = partner, .retail = "1"});
        EXPECT_FALSE(seen.closed);
        EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请选择往来单位。"));
        untouched();
    }

    // A statement failing after the Adjust rows and the posting: all of it undone.
    Database &db = app->db();
    // The injected trigger makes the in-cost update fail; SQLite raises inline, while PostgreSQL
    // needs a trigger function.
    if (db.engine() == Engine::SQLite) {
        db.execRaw(QStringLiteral("CREATE TRIGGER fail_cost BEFORE UPDATE ON StockCost BEGIN SELECT "
                                  "RAISE(ABORT, 'injected'); END"));
    } else {
        db.execRaw(QStringLiteral(
            "CREATE FUNCTION fail_cost() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'injected'; END $$ "
            "LANGUAGE plpgsql"));
        db.execRaw(QStringLiteral(
            "CREATE TRIGGER fail_cost BEFORE UPDATE ON StockCost FOR EACH ROW EXECUTE FUNCTION fail_cost()"));
    }
    const Entry entry{.inCost = "1450", .partner = "100%_供应", .retail = "1"};
    Seen seen = adjust(*w, entry);
    EXPECT_FALSE(seen.closed);
    // The failure is reported as a failed save and the Adjust rows and balance change written
    // before it are rolled back.
    EXPECT_EQ(app->dialogs.lastText(), guard::kSaveFailed);
    untouched();
    // PostgreSQL's DROP TRIGGER needs the table name; the trigger function is left in place.
    db.execRaw(db.engine() == Engine::SQLite ? QStringLiteral("DROP TRIGGER fail_cost")
                                             : QStringLiteral("DROP TRIGGER fail_cost ON StockCost"));
    // The same entry confirmed again after the failure posts once: one Adjust row, K2 from 1000 to
    // 950, unit 0's retail set to 1.
    seen = adjust(*w, entry);
    EXPECT_TRUE(seen.closed);
    EXPECT_EQ(adjustRows(), 1);
    EXPECT_EQ(balance("K2"), Money::fromUnits(950));
    EXPECT_EQ(prices("N70"), (QStringList{"1.00", "1999.00"}));
}

TEST_P(StockAdjustTest, EnterRunsThroughTheBoxesInOrderAndEscapeChangesNothing)
{
    // Starting in InCostEdit, each Enter moves focus to the next box; the seven presses walk the
    // whole chain down to RetailEdit.
    auto w = open("N70", 0);
    QStringList visited;
    app->dialogs.onDialog([&](QDialog *d) {
        auto *dlg = static_cast<TFStat_adjust *>(d);
        dlg->InCostEdit->setText(QStringLiteral("1"));
        focusOn(dlg->InCostEdit);
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            visited << QApplication::focusWidget()->objectName();
        }
        // Escape closes the dialog, and the in-cost of 1 typed above must not be posted.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        return -1;
    });
    w->runRowButton(u"AdjustButton");
    EXPECT_EQ(visited, (QStringList{"DateEdit", "ClientEdit", "ReturnEdit", "ManagerEdit", "WholesaleEdit",
                                    "CounterEdit", "RetailEdit"}));
    EXPECT_EQ(layers("N70"), (QStringList{"1500.00", "1600.00"}));
    EXPECT_EQ(adjustRows(), 0);
}

// The units are the stock when the row was chosen: a unit sold since then is
// refused as a save that could not be made, and nothing is posted.
TEST_P(StockAdjustTest, AUnitSoldSinceThePictureIsNotAdjusted)
{
    // The window is opened before the sale so its unit list still holds handset 860001.
    auto w = open("N70", 0);
    {
        Transaction tx(app->db());
        store::PostStockOut(app->db(), {QStringLiteral("N70"), int(store1), QStringLiteral("860001"), 1,
                                        QStringLiteral("诺基亚N70")});
        tx.commit();
    }
    const Seen seen = adjust(*w, {.inCost = "1450", .partner = "100%_供应"});
    // The dialog stays open and neither Adjust rows nor K2's balance change.
    EXPECT_FALSE(seen.closed);
    EXPECT_EQ(app->dialogs.lastText(), guard::kSaveFailed);
    EXPECT_EQ(adjustRows(), 0);
    EXPECT_EQ(balance("K2"), Money::fromUnits(1000));
}

// Runs every test of the suite once per database engine.
VELMORA_ON_BOTH_ENGINES(StockAdjustTest);

} // namespace
