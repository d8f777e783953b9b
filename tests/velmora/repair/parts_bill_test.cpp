// The parts consumption and parts return bills on both engines: each line's
// cost of its units, the take-out, the refusals and the save's checks in order.
#include "dataset_model.h"
#include "parts_fixture.h"
#include "schema/schema.h"

namespace {

// gtest's << takes std::string, so dialog texts go through this to show in failure messages.
std::string str(const QString &s) { return s.toStdString(); }

// The first row of a statement, as text.
QStringList firstRow(Database &db, const QString &sql)
{
    QStringList out;
    const RowSet rs = db.query(sql);
    // The column count comes from the first row, and the loop never runs on an empty result, so an
    // empty result gives an empty list.
    for (int c = 0; !rs.isEmpty() && c < rs.rows.first().size(); ++c)
        out << sqlvalue::toString(rs.value(0, c));
    return out;
}

// One take-out against the shop's CABLE batches, 3 at 10 then 4 at 20. costs[i] is checked both on
// the grid line before the save and on the stored detail row after it.
struct TakeOutCase {
    const char *name;
    QList<int> amounts;  // lines of CABLE
    QList<int> costs;    // each line's Cost and TotalCost
    const char *after;   // the stock of 门市 after the save
};

} // namespace

// 门市 holds CABLE 3 at 10, then 4 at 20.
TEST_P(PartsFixture, EachLineCostsItsUnitsAndTheSaveTakesThemOutOldestFirst)
{
    // Worked through oldest first: 5 units take 3 x 10 + 2 x 20 = 70 and leave 2 of the second
    // batch. 7 units cost 30 + 80 = 110 and leave no batch row, hence "0:". For 2 + 2 the first
    // line takes 2 x 10 = 20 and the second takes the last 1 at 10 plus 1 at 20 = 30, leaving
    // 3@20.
    const TakeOutCase cases[] = {
        {"ending at a batch boundary", {3}, {30}, "4:4@20"},
        {"across batches, 3 x 10 + 2 x 20", {5}, {70}, "2:2@20"},
        {"the whole stock", {7}, {110}, "0:"},
        {"two lines of one part cost consecutive layers", {2, 2}, {20, 30}, "3:3@20"},
    };
    for (const bool returning : {false, true})
        for (const TakeOutCase &c : cases) {
            SCOPED_TRACE(std::string(returning ? "return, " : "consumption, ") + c.name);
            // The loop runs many cases in one test, so SetUp is called again to get a new app and
            // database each time; without it stock from the previous case would still be there.
            SetUp();
            receive(kShop, "CABLE", 3, 10);
            receive(kShop, "CABLE", 4, 20);
            auto w = bill(returning);
            // line returns false when posting is refused, and the dialog's last text then says
            // why.
            for (int amount : c.amounts)
                ASSERT_TRUE(line(*w, "CABLE", amount)) << str(app->dialogs.lastText());
            // Cost is already filled in at entry, before any save, and TotalCost equals it for
            // every line here.
            for (int i = 0; i < c.costs.size(); ++i) {
                EXPECT_EQ(lineMoney(*w, i), Money::fromUnits(c.costs[i]));
                EXPECT_EQ(lineMoney(*w, i, "TotalCost"), Money::fromUnits(c.costs[i]));
            }
            // Queues OK for the save question and the handler's password "1".
            answerSave();
            ASSERT_TRUE(w->save()) << str(app->dialogs.lastText());
            EXPECT_EQ(stock(kShop), QString::fromLatin1(c.after));
            // The detail table comes from the bill's kind, so one query serves both bills.
            // RecordID order follows the order in which the lines were entered.
            const RowSet stored = db().query(
                QStringLiteral("SELECT Cost, TotalCost FROM %1 ORDER BY RecordID").arg(w->kind().detailTable));
            ASSERT_EQ(stored.size(), c.costs.size());
            for (int i = 0; i < stored.size(); ++i) {
                EXPECT_EQ(Money::fromVariant(stored.value(i, 0)), Money::fromUnits(c.costs[i]));
                EXPECT_EQ(Money::fromVariant(stored.value(i, 1)), Money::fromUnits(c.costs[i]));
            }
        }
}

// A bill's lines as goods and amount, checked against CABLE 5 at 10 and SCREEN 2 at 50.
struct RefusalCase {
    const char *name;
    QList<std::pair<const char *, int>> lines;
    int takenMeanwhile; // CABLE units another workstation takes out of 门市 after entry
    const char *message;
};

// A line short at the save undoes the whole bill, earlier lines' stock included.
TEST_P(PartsFixture, AShortLineStoresNothingAndIsToldWithoutAnImei)
{
    // Case one: SCREEN 3 against 2 on hand. Case two: 1 taken leaves 4, the first line takes 2 and
    // 3 is more than the 2 left. Case three: all 5 taken, and the message differs from the short
    // one when nothing of the part is left.
    const RefusalCase cases[] = {
        {"second of three lines short", {{"CABLE", 2}, {"SCREEN", 3}, {"CABLE", 1}}, 0, "库存商品屏幕的数量少于发货数量。"},
        {"fewer left than the line", {{"CABLE", 2}, {"CABLE", 3}}, 1, "库存商品数据线的数量少于发货数量。"},
        {"none left", {{"SCREEN", 1}, {"CABLE", 1}}, 5, "库存中没有商品名称为数据线的商品。"},
    };
    for (const bool returning : {false, true})
        for (const RefusalCase &c : cases) {
            SCOPED_TRACE(std::string(returning ? "return, " : "consumption, ") + c.name);
            SetUp();
            receive(kShop, "CABLE", 5, 10);
            receive(kShop, "SCREEN", 2, 50);
            auto w = bill(returning);
            for (const auto &[goods, amount] : c.lines)
                ASSERT_TRUE(line(*w, goods, amount));
            // The stock goes out directly and not through a bill, after the lines were accepted,
            // so the refusal can only come from the save's own check.
            if (c.takenMeanwhile > 0) {
                Transaction tx(db());
                store::PostStockOut(db(), {QStringLiteral("CABLE"), kShop, QString(), c.takenMeanwhile, QStringLiteral("数据线")});
                tx.commit();
            }
            // Read after the take-out, so the comparison shows only what the bill left behind.
            const QString cableBefore = stock(kShop);
            answerSave();
            EXPECT_FALSE(w->save());
            EXPECT_EQ(app->dialogs.lastText(), QString::fromUtf8(c.message));
            // Neither the header nor any line is stored.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(w->kind().masterTable)), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(w->kind().detailTable)), 0);
            EXPECT_EQ(stock(kShop), cableBefore);
            // SCREEN stays whole even in the third case, where its line comes first and comes
            // before the failing CABLE line.
            EXPECT_EQ(stock(kShop, "SCREEN"), QStringLiteral("2:2@50"));
            EXPECT_EQ(w->lines()->recordCount(), c.lines.size()); // kept for correction
        }
}

// The lines are valued against the warehouse on the bill, so changing the warehouse must value
// them again and take the stock from the new one.
TEST_P(PartsFixture, AWarehouseChangedAfterEntryRevaluesTheLines)
{
    receive(kShop, "CABLE", 5, 100);
    receive(kSecond, "CABLE", 5, 150);
    auto w = bill(false);
    ASSERT_TRUE(line(*w, "CABLE", 2));
    EXPECT_EQ(lineMoney(*w, 0), Money::fromUnits(200));
    // 2 units at 150 in 二仓 make 300, in place of 2 x 100 at 门市. The line is not entered again.
    w->ComboBox1->setCurrentText(QStringLiteral("二仓"));
    EXPECT_EQ(lineMoney(*w, 0), Money::fromUnits(300));
    EXPECT_EQ(lineMoney(*w, 0, "TotalCost"), Money::fromUnits(300));
    answerSave();
    ASSERT_TRUE(w->save());
    // The save takes from 二仓 only and leaves the shop's batch untouched.
    EXPECT_EQ(stock(kSecond), QStringLiteral("3:3@150"));
    EXPECT_EQ(stock(kShop), QStringLiteral("5:5@100"));
}

// Parts are plain stock: a handset model, or a part the warehouse lacks, is
// refused when its line is posted and the line is cancelled.
TEST_P(PartsFixture, APostedLineNeedsPlainStockOfThePartInTheWarehouse)
{
    // PHONE comes in with an IMEI and SCREEN only in 二仓, so of the three only CABLE is plain stock
    // in the bill's warehouse.
    receive(kShop, "PHONE", 1, 900, "860001");
    receive(kSecond, "SCREEN", 2, 50);
    receive(kShop, "CABLE", 1, 10);
    const struct {
        const char *goods;
        bool accepted;
    } cases[] = {{"PHONE", false}, {"SCREEN", false}, {"CABLE", true}};
    // The cases share one database and no bill is saved, so the stock stays as received for every
    // case.
    for (const bool returning : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(returning ? "return, " : "consumption, ") + c.goods);
            auto w = bill(returning);
            // Cleared so an accepted line leaves no text at all, and an earlier message can't pass
            // for this one.
            app->dialogs.asked.clear();
            EXPECT_EQ(line(*w, c.goods, 1), c.accepted);
            EXPECT_EQ(app->dialogs.lastText(), c.accepted ? QString() : QStringLiteral("没有该商品或该商品名称不能有IMEI号。"));
            // A refused line is cancelled, not left half-edited in the grid.
            EXPECT_FALSE(w->lines()->isEditing());
            EXPECT_EQ(w->lines()->recordCount(), c.accepted ? 1 : 0);
        }
}

TEST_P(PartsFixture, APartFallingBelowItsLowerLimitSavesWithoutAWarning)
{
    receive(kShop, "CABLE", 5, 10);
    // Every StockMaster row gets limit 10 while only 5 are on hand, so both saves fall below it.
    db().exec(QStringLiteral("UPDATE StockMaster SET StockLower = 10"));
    for (const bool returning : {false, true}) {
        SCOPED_TRACE(returning ? "return" : "consumption");
        auto w = bill(returning);
        ASSERT_TRUE(line(*w, "CABLE", 1));
        app->dialogs.asked.clear();
        answerSave();
        ASSERT_TRUE(w->save());
        // Only the save question and the success message appear; no stock warning comes between
        // them.
        EXPECT_EQ(app->dialogs.texts(), QStringList{QStringLiteral("是否确定保存？")} << QStringLiteral("单据保存成功。"));
    }
    // Two saves of 1 unit each leave 3 of the 5.
    EXPECT_EQ(stock(kShop), QStringLiteral("3:3@10"));
}

// Every check of the save, in the bill's order: the bill starts wrong in every
// respect, each save is told the first thing still wrong, which is then put
// right, until the bill saves.
TEST_P(PartsFixture, TheSaveChecksComeInTheBillsOrder)
{
    // The message the save must show and the change that clears that check, so the next save
    // reaches the check after it.
    struct Step {
        const char *message;
        std::function<void(TFGoodsBill &)> putRight;
    };
    // P-USED is already stored as a bill (see below), so this clears the empty-number check but
    // later fails the duplicate-number check.
    auto noNumber = [](TFGoodsBill &w) { w.Enumber->setText(QStringLiteral("P-USED")); };
    // 旧仓 is only added to the combo box, not to the warehouses, so the choice passes the empty
    // check and then fails as an unknown warehouse.
    auto noStorehouse = [](TFGoodsBill &w) { w.ComboBox1->setCurrentText(QStringLiteral("旧仓")); };
    auto badStorehouse = [](TFGoodsBill &w) { w.ComboBox1->setCurrentText(QStringLiteral("门市")); };
    auto noLines = [this](TFGoodsBill &w) { ASSERT_TRUE(line(w, "CABLE", 1)); };
    auto noClerk = [](TFGoodsBill &w) { w.ComboBox2->setEditText(QStringLiteral("张三")); };
    auto used = [](TFGoodsBill &w) { w.Enumber->setText(QStringLiteral("P-NEW")); };
    const QList<Step> consumption{{"请输入单据号。", noNumber},         {"请选择经手人。", noClerk},
                                  {"请选择消耗仓库。", noStorehouse},    {"请选择正确的消耗仓库。", badStorehouse},
                                  {"请输入商品资料。", noLines},        {"单据号不能相同。", used}};
    // The return checks its supplier and its lines before the handler, while consumption checks
    // the handler before the warehouse.
    const QList<Step> back{{"请输入单据号。", noNumber},
                           {"请选择出货仓库。", noStorehouse},
                           {"请选择正确的出货仓库。", badStorehouse},
                           {"请选择供应商。", [](TFGoodsBill &w) { w.Edit1->setText(QStringLiteral("某某")); }},
                           {"往来单位中没有该供应商。", [](TFGoodsBill &w) { w.Edit1->setText(QStringLiteral("供应商甲")); }},
                           {"请输入商品资料。", noLines},
                           {"请选择经手人。", noClerk},
                           {"单据号不能相同。", used}};
    receive(kShop, "CABLE", 5, 10);
    for (const bool returning : {false, true}) {
        SCOPED_TRACE(returning ? "return" : "consumption");
        auto w = bill(returning);
        // A bill numbered P-USED stored beforehand; the date column is named by the bill's kind so
        // one statement fits both tables.
        db().exec(QStringLiteral("INSERT INTO %1(OrderID, %2, StorehouseID, ClerkID) VALUES('P-USED', '2026-12-01', 1, 'E1')")
                      .arg(w->kind().masterTable, w->kind().dateColumn));
        // Starts wrong in every respect: no number, no supplier, no warehouse chosen and no
        // handler.
        w->Enumber->clear();
        w->Edit1->clear();
        w->ComboBox1->addItem(QStringLiteral("旧仓"));
        w->ComboBox1->setCurrentIndex(-1);
        w->ComboBox2->setEditText(QString());
        // The handler's password is asked at each save once the handler is there.
        bool handler = false;
        for (const Step &s : returning ? back : consumption) {
            SCOPED_TRACE(s.message);
            // Before the handler is chosen no password dialog comes, and a queued password answer
            // would be left over.
            answerSave(handler ? "1" : nullptr);
            EXPECT_FALSE(w->save());
            EXPECT_EQ(app->dialogs.lastText(), QString::fromUtf8(s.message));
            // Every answer queued for this save was used, so no expected prompt was skipped.
            EXPECT_FALSE(app->dialogs.pendingAnswers());
            s.putRight(*w);
            handler = handler || QLatin1String(s.message) == QLatin1String("请选择经手人。");
        }
        answerSave("1");
        ASSERT_TRUE(w->save()) << str(app->dialogs.lastText());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE OrderID = 'P-NEW'").arg(w->kind().masterTable)), 1);
    }
}

// The password is asked only when the handler differs from the one already confirmed.
TEST_P(PartsFixture, ThePasswordIsAskedOnceForOneHandlerAndAgainAfterAChange)
{
    receive(kShop, "CABLE", 5, 10);
    auto w = bill(false);
    // Adds a line, saves and counts how many password dialogs the save showed: one when a password
    // is passed, none for nullptr.
    auto saveOne = [&](const char *password) {
        ASSERT_TRUE(line(*w, "CABLE", 1));
        const qsizetype shown = app->dialogs.dialogsShown.count(QStringLiteral("TFInput_password"));
        answerSave(password);
        ASSERT_TRUE(w->save()) << str(app->dialogs.lastText());
        EXPECT_EQ(app->dialogs.dialogsShown.count(QStringLiteral("TFInput_password")) - shown, password ? 1 : 0);
    };
    saveOne("1");
    // No password handler is queued, so the count check catches a password dialog shown anyway.
    saveOne(nullptr); // the same handler
    // 李四 has Pass '2' in the fixture, and resolveClerk is called after the change of handler.
    w->ComboBox2->setCurrentText(QStringLiteral("李四"));
    w->resolveClerk();
    saveOne("2");
    // The bill saved last carries 李四's ID.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ClerkID FROM PartExpendMaster ORDER BY OrderID DESC LIMIT 1")), QStringLiteral("E2"));
}

TEST_P(PartsFixture, AddNeedsANumberAndPicksFromTheCatalogueAfterTheLastGoods)
{
    receive(kShop, "CABLE", 5, 10);
    receive(kShop, "SCREEN", 5, 50);
    auto w = bill(false);
    // Without a bill number the add stops with an information message and opens no picker.
    w->Enumber->clear();
    w->addLine();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请输入单据号。"));
    EXPECT_EQ(app->dialogs.asked.last().icon, MsgIcon::Information);
    EXPECT_TRUE(app->dialogs.dialogsShown.isEmpty());
    EXPECT_EQ(w->lines()->recordCount(), 0);

    w->Enumber->setText(QStringLiteral("P1"));
    // The picker is cancelled, and cancelling the first pick adds no line.
    pick(nullptr); // nothing chosen: no line
    w->addLine();
    EXPECT_EQ(w->lines()->recordCount(), 0);
    pick("SCREEN");
    w->addLine();
    EXPECT_EQ(app->dialogs.dialogsShown.last(), QStringLiteral("TFSelect_commodity"));
    EXPECT_EQ(w->lines()->text(QStringLiteral("MerchandiseName")), QStringLiteral("屏幕"));
    // 2 screens at 50 make the 100 checked below.
    w->lines()->setValue(QStringLiteral("Amount"), 2);
    // The next line starts with the goods last accepted, kept when the picker is cancelled.
    pick(nullptr);
    w->addLine();
    ASSERT_EQ(w->lines()->recordCount(), 2);
    EXPECT_EQ(lineMoney(*w, 0), Money::fromUnits(100));
    EXPECT_EQ(w->lines()->text(QStringLiteral("MerchandiseID")), QStringLiteral("SCREEN"));
    EXPECT_EQ(w->lines()->text(QStringLiteral("Unit")), QStringLiteral("块"));

    // A double click on the goods columns picks again, on the others not.
    const qsizetype shown = app->dialogs.dialogsShown.size();
    // Amount is not a goods column, so no picker is shown.
    emit w->grid()->cellDoubleClicked(QStringLiteral("Amount"));
    EXPECT_EQ(app->dialogs.dialogsShown.size(), shown);
    pick("CABLE");
    // The pick replaces the current line's goods and fills in its spec.
    emit w->grid()->cellDoubleClicked(QStringLiteral("Spec"));
    EXPECT_EQ(w->lines()->text(QStringLiteral("MerchandiseID")), QStringLiteral("CABLE"));
    EXPECT_EQ(w->lines()->text(QStringLiteral("Spec")), QStringLiteral("USB"));
}

TEST_P(PartsFixture, ATypedGoodsNumberOutsideTheCatalogueIsRefused)
{
    receive(kShop, "CABLE", 5, 10);
    auto w = bill(false);
    ASSERT_TRUE(line(*w, "CABLE", 1));
    // A number missing from the catalogue is refused and the field falls back to the goods it
    // held, name included.
    w->lines()->edit();
    w->lines()->setValue(QStringLiteral("MerchandiseID"), QStringLiteral("NOPE"));
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("商品资料中没有该商品编号。"));
    EXPECT_EQ(w->lines()->text(QStringLiteral("MerchandiseID")), QStringLiteral("CABLE"));
    EXPECT_EQ(w->lines()->text(QStringLiteral("MerchandiseName")), QStringLiteral("数据线"));
    w->lines()->post();

    // Leaving 商品编号 forwards goes on to 数量; going back does not.
    DBGrid *grid = w->grid();
    // Each pass leaves MerchandiseID for the column right after it and then the one right before
    // it.
    const int goods = grid->model()->columnOfField(QStringLiteral("MerchandiseID"));
    for (const int next : {goods + 1, goods - 1}) {
        grid->focusField(QStringLiteral("MerchandiseID"));
        grid->view()->setCurrentIndex(grid->model()->index(0, next));
        // Lets the grid's queued handling of the column change run before the current field is
        // read.
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->currentField(), next > goods ? QStringLiteral("Amount") : QStringLiteral("LineID"));
    }
}

TEST_P(PartsFixture, EachBillStoresItsHeaderAndItsListsReadItByName)
{
    receive(kShop, "CABLE", 5, 10);
    auto used = bill(false);
    // Edit4's remark is stored as Resume in PartExpend.
    used->Enumber->setText(QStringLiteral("X1"));
    used->Edit4->setText(QStringLiteral("换接口"));
    ASSERT_TRUE(line(*used, "CABLE", 2));
    answerSave();
    ASSERT_TRUE(used->save());
    EXPECT_EQ(firstRow(db(), QStringLiteral("SELECT OrderID, StorehouseName, ClerkName, MerchandiseName, Unit, Spec, Amount "
                                            "FROM wxljxh_view")),
              (QStringList{QStringLiteral("X1"), QStringLiteral("门市"), QStringLiteral("张三"), QStringLiteral("数据线"),
                           QStringLiteral("根"), QStringLiteral("USB"), QStringLiteral("2")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Resume FROM PartExpend WHERE OrderID = 'X1'")), QStringLiteral("换接口"));

    // The return: a supplier typed by its ID, the station code trimmed, the
    // ticket named on the line, the first fund account; none when there is none.
    db().exec(QStringLiteral("DELETE FROM CostAccount"));
    // Created directly, not through bill, so the supplier is typed below.
    auto back = std::make_unique<TFMaintain_accessory>(app->ctx);
    back->Enumber->setText(QStringLiteral("Y0"));
    back->Edit1->setText(QStringLiteral("供应商甲"));
    ASSERT_TRUE(line(*back, "CABLE", 1));
    answerSave();
    ASSERT_TRUE(back->save()) << str(app->dialogs.lastText());
    // With no fund account the return stores a null AccountID.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT AccountID FROM PartReturnMaster WHERE OrderID = 'Y0'")).isNull());
    db().exec(QStringLiteral("INSERT INTO CostAccount(AccountName, Cost, FactCost) VALUES('银行', 0, 0), ('备用金', 0, 0)"));
    back = std::make_unique<TFMaintain_accessory>(app->ctx);
    back->Enumber->setText(QStringLiteral("Y1"));
    // The supplier typed by its ID S1 is turned into its name.
    back->Edit1->setText(QStringLiteral("S1"));
    back->resolvePartner();
    EXPECT_EQ(back->Edit1->text(), QStringLiteral("供应商甲"));
    // The surrounding spaces are stored trimmed, as Number Z9.
    back->Edit2->setText(QStringLiteral(" Z9 "));
    ASSERT_TRUE(line(*back, "CABLE", 1));
    // Unit is read-only on the line, while MaintainID can be typed.
    EXPECT_TRUE(back->grid()->cellReadOnly(0, QStringLiteral("Unit")));
    EXPECT_FALSE(back->grid()->cellReadOnly(0, QStringLiteral("MaintainID")));
    back->lines()->edit();
    back->lines()->setValue(QStringLiteral("MaintainID"), QStringLiteral("W7"));
    answerSave();
    ASSERT_TRUE(back->save());
    EXPECT_EQ(firstRow(db(), QStringLiteral("SELECT OrderID, ClientName, StorehouseName, ClerkName, Number, MaintainID, Amount "
                                            "FROM wxljtj_view WHERE OrderID = 'Y1'")),
              (QStringList{QStringLiteral("Y1"), QStringLiteral("供应商甲"), QStringLiteral("门市"), QStringLiteral("张三"),
                           QStringLiteral("Z9"), QStringLiteral("W7"), QStringLiteral("1")}));
    // The fund account is the lowest AccountID of the two inserted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT AccountID FROM PartReturnMaster WHERE OrderID = 'Y1'")),
              scalar(QStringLiteral("SELECT min(AccountID) FROM CostAccount")));
    // One unit from the batch at 10.
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT DCost FROM PartReturn WHERE OrderID = 'Y1'"))),
              Money::fromUnits(10));
}

TEST_P(PartsFixture, EachBillPrintsItsHeaderUnderItsOwnNames)
{
    receive(kShop, "CABLE", 5, 10);
    for (const bool returning : {false, true}) {
        SCOPED_TRACE(returning ? "return" : "consumption");
        auto w = bill(returning);
        // The date, the remark and the line's goods name must all appear in the printed text.
        w->DateTimePicker1->setDate(QDate(2026, 12, 5));
        w->Edit4->setText(QStringLiteral("备忘"));
        ASSERT_TRUE(line(*w, "CABLE", 2));
        ASSERT_TRUE(line(*w, "CABLE", 1));
        QStringList expected{w->Enumber->text(), QStringLiteral("2026-12-05"), QStringLiteral("门市"), QStringLiteral("张三"),
                             QStringLiteral("备忘"), QStringLiteral("数据线")};
        if (returning) {
            // The station code is only on the return bill.
            static_cast<TFMaintain_accessory *>(w.get())->Edit2->setText(QStringLiteral("Z9"));
            expected << QStringLiteral("供应商甲") << QStringLiteral("站码：Z9") << QStringLiteral("资金帐户：现金");
        }
        QString printed;
        // Grabs the preview's plain text and accepts the dialog.
        app->dialogs.onDialog([&printed](QDialog *d) {
            printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
            return int(QDialog::Accepted);
        });
        w->print();
        for (const QString &text : expected)
            EXPECT_TRUE(printed.contains(text)) << str(text) << "\n" << str(printed);
        // The lines' amounts sum to 2 + 1 = 3, looked for after 合计.
        EXPECT_TRUE(printed.mid(printed.indexOf(QStringLiteral("合计"))).contains(u'3')) << str(printed); // the sum of 数量
    }
}

// A database of the previous version gains the parts tables and views.
TEST_P(PartsFixture, AnUpgradeAddsThePartsTablesToAnOlderDatabase)
{
    // The repair search's views read the parts tables too.
    for (const char *kind : {"wxty", "wxdjzlz", "wxdjzlm"})
        for (int n = 1; n <= 4; ++n)
            db().execRaw(QStringLiteral("DROP VIEW IF EXISTS %1%2_view").arg(QLatin1String(kind)).arg(n));
    // Views go before the tables they read.
    for (const char *view : {"wxljxh_view", "wxljtj_view", "PartExpend", "PartReturn"})
        db().execRaw(QStringLiteral("DROP VIEW %1").arg(QLatin1String(view)));
    for (const char *table : {"PartExpendDetail", "PartExpendMaster", "PartReturnDetail", "PartReturnMaster"})
        db().execRaw(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    // A stored version one below schema::Version makes the database look older, and check must
    // then report something.
    db().exec(QStringLiteral("UPDATE SchemaInfo SET Version = :v"), {{QStringLiteral("v"), schema::Version - 1}});
    ASSERT_FALSE(schema::check(db()).isEmpty());
    // ensure builds the missing tables and views and raises the stored version.
    schema::ensure(db());
    EXPECT_EQ(schema::check(db()), QStringList());
    EXPECT_EQ(schema::storedVersion(db()), schema::Version);
    // A return bill then saves on the upgraded database.
    receive(kShop, "CABLE", 1, 10);
    auto w = bill(true);
    ASSERT_TRUE(line(*w, "CABLE", 1));
    answerSave();
    EXPECT_TRUE(w->save()) << str(app->dialogs.lastText());
}

// Runs every PartsFixture test on each of the two engines.
VELMORA_ON_BOTH_ENGINES(PartsFixture);
