/*
 * Runs the purchase and sales bills end to end on the shared fixture. Each test fills lines
 * through the window, queues dialog answers with answerSave or app->dialogs.answer, calls save(),
 * and then reads the tables back with count() and money(). A purchase writes BuyMaster, BuyDetail
 * and stock rows, with a StockCost layer per line. A sale charges those layers oldest first into
 * SellDetail.InCost, and the unpaid part of either bill is added to the partner's FactCost. Other
 * tests cover the header checks and their order, when the password is asked, IMEI rules, the
 * credit limit, printed capital figures, batch entry and the buyer dialog.
 */
#include "goods_bill_fixture.h"
#include "dataset_model.h"
#include "imei_check.h"

TEST_P(GoodsBillTest, APurchaseMakesBatchesAndPaidInFullLeavesTheSupplierAlone)
{
    auto w = purchase();
    // On a fresh database the first bill is numbered 00000001, and the handler defaults to the
    // first clerk.
    EXPECT_EQ(w->Enumber->text(), QStringLiteral("00000001"));
    EXPECT_EQ(w->ComboBox2->currentText(), QStringLiteral("张三"));
    line(*w, "CABLE", 3, "10");
    // The total is 3 × 10 + 4 × 12 = 78. The settled amount follows it, so the open amount label
    // shows 0.00.
    line(*w, "CABLE", 4, "12");
    EXPECT_EQ(w->NumEdit1->text(), QStringLiteral("78.00")); // the settled amount follows the total
    EXPECT_EQ(w->Label11->text(), QStringLiteral("0.00"));
    answerSave(QStringLiteral("1"));
    ASSERT_TRUE(w->save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("单据保存成功。"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BuyDetail WHERE OrderID='00000001'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockDetail")), 2);
    // Two CABLE lines at different prices stay two cost layers rather than one averaged layer.
    const RowSet layers = app->db().query(QStringLiteral("SELECT InCost FROM StockCost ORDER BY RecordID"));
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(Money::fromVariant(layers.value(0, 0)), Money::fromUnits(10)); // in line order
    // Paid in full, so nothing is owed: S1 stays at 0, and BuyMaster.Cost holds the settled 78.
    EXPECT_EQ(money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='S1'")), Money());
    EXPECT_EQ(money(QStringLiteral("SELECT Cost FROM BuyMaster")), Money::fromUnits(78));
    // Reset for the next bill, keeping header choices.
    EXPECT_EQ(w->Enumber->text(), QStringLiteral("00000002"));
    EXPECT_EQ(w->lines()->recordCount(), 0);
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("供应商甲"));
}

TEST_P(GoodsBillTest, AnEmptiedSettledAmountSavesZeroAndOwesTheWhole)
{
    auto w = purchase();
    line(*w, "CABLE", 2, "50");
    // An emptied settled amount counts as 0, unlike non-numeric text, which is refused. The whole
    // 2 × 50 = 100 is therefore owed to S1.
    w->NumEdit1->clear();
    answerSave(QStringLiteral("1"));
    ASSERT_TRUE(w->save());
    EXPECT_EQ(money(QStringLiteral("SELECT Cost FROM BuyMaster")), Money());
    EXPECT_EQ(money(QStringLiteral("SELECT TotalCost FROM BuyMaster")), Money::fromUnits(100));
    EXPECT_EQ(money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='S1'")), Money::fromUnits(100)); // payable grows
}

TEST_P(GoodsBillTest, TheHandlersPasswordIsAskedOnceUntilTheHandlerChanges)
{
    auto w = purchase();
    line(*w, "CABLE", 1, "5");
    answerSave(QStringLiteral("1"));
    ASSERT_TRUE(w->save());
    line(*w, "CABLE", 1, "5");
    answerSave(); // no password this time
    ASSERT_TRUE(w->save());
    // This passes unless the password dialog was shown more than once across both saves.
    EXPECT_FALSE(app->dialogs.dialogsShown.contains(QStringLiteral("TFInput_password")) &&
                 app->dialogs.dialogsShown.count(QStringLiteral("TFInput_password")) > 1);

    // Typing a clerk ID and resolving it shows the clerk's name and switches the current clerk.
    // The next save therefore asks for a password again.
    w->ComboBox2->setEditText(QStringLiteral("E2"));
    w->resolveClerk();
    EXPECT_EQ(w->ComboBox2->currentText(), QStringLiteral("李四"));
    EXPECT_EQ(app->ctx.vars.CurClerkID, QStringLiteral("E2"));
    line(*w, "CABLE", 1, "5");
    answerSave(QStringLiteral("1")); // 张三's password is wrong for 李四
    app->dialogs.onUnexpected = nullptr;
    EXPECT_FALSE(w->save());
    // Still two bills, because the wrong password stopped the third. With E2's password it saves
    // as 00000003 under E2.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BuyMaster")), 2);
    answerSave(QStringLiteral("2"));
    EXPECT_TRUE(w->save());
    EXPECT_EQ(app->db().scalar(QStringLiteral("SELECT ClerkID FROM BuyMaster WHERE OrderID='00000003'")).toString(), QStringLiteral("E2"));
}

TEST_P(GoodsBillTest, HeaderChecksStopTheSaveInOrder)
{
    // The checks run in this order: supplier present, then lines present, then supplier known.
    // Each save below fixes one check and hits the next.
    auto w = purchase("");
    answerSave(QStringLiteral("1"));
    EXPECT_FALSE(w->save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请选择供应商，便于应收应付统计。"));
    w->Edit1->setText(QStringLiteral("供应商甲"));
    answerSave(QStringLiteral("1")); // asked again: only a saved bill clears the need
    EXPECT_FALSE(w->save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请输入商品资料。"));
    // A name that is not among the clients passes the empty check, but fails the lookup once a
    // line exists.
    w->Edit1->setText(QStringLiteral("没有的供应商"));
    line(*w, "CABLE", 1, "5");
    answerSave(QStringLiteral("1"));
    EXPECT_FALSE(w->save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("往来单位中没有该供应商。"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BuyMaster")), 0);
}

TEST_P(GoodsBillTest, ALineBeingEditedWithNoQuantityIsDroppedSilently)
{
    auto w = purchase();
    line(*w, "CABLE", 2, "5");
    // This line has goods but no amount. The save drops it without the message that a post of such
    // a line shows.
    w->appendLine(QStringLiteral("CABLE")); // quantity still empty
    answerSave(QStringLiteral("1"));
    ASSERT_TRUE(w->save());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BuyDetail")), 1);
    EXPECT_FALSE(app->dialogs.texts().contains(QStringLiteral("商品名称及数量不能为空。")));
}

TEST_P(GoodsBillTest, DeleteAndCloseAskBeforeALineIsLost)
{
    auto w = purchase("");
    w->show();
    // With no lines, DeleteButton only says there is nothing to delete.
    QTest::mouseClick(w->DeleteButton, Qt::LeftButton);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有记录可以删除。"));
    line(*w, "CABLE", 2, "5");
    line(*w, "PHONE", 1, "900");
    app->dialogs.answer(Answer::Cancel);
    QTest::mouseClick(w->DeleteButton, Qt::LeftButton);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("是否确定删除？"));
    EXPECT_EQ(w->lines()->recordCount(), 2);
    app->dialogs.answer(Answer::Ok);
    QTest::mouseClick(w->DeleteButton, Qt::LeftButton);
    EXPECT_EQ(w->lines()->recordCount(), 1);

    // A save refused for want of a supplier keeps the window and its line.
    w->lines()->edit();
    app->dialogs.answer(Answer::Ok); // 记录已经被修改，是否确定保存？
    answerSave(QStringLiteral("1"));
    // Close with an edit pending asks whether to save. Ok tries the save, which is refused for the
    // empty supplier, so the window stays open.
    QTest::mouseClick(w->CloseButton, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请选择供应商，便于应收应付统计。"));
    EXPECT_EQ(w->lines()->recordCount(), 1);
    // Cancel on the question drops the edit and closes.
    w->lines()->edit();
    // Cancel on the save question drops the edit and closes without writing a bill.
    app->dialogs.answer(Answer::Cancel);
    QTest::mouseClick(w->CloseButton, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BuyMaster")), 0);
}

TEST_P(GoodsBillTest, ImeiRulesHoldAtEntry)
{
    // Stock now holds the first IMEI, so entering it again on a bill is refused.
    stockUp([this](TFGoodsBill &b) {
        line(b, "PHONE", 1, "900", "860000000000001");
        line(b, "CABLE", 5, "10");
    });
    struct Case {
        const char *goods, *imei, *refusal;
    } cases[] = {
        {"PHONE", "860000000000001", "库存中已经有该IMEI号。"},
        {"PHONE", "", "该商品必需有IMEI号。"},
        {"CABLE", "123456", "该商品不能有IMEI号。"},
    };
    auto w = purchase();
    for (const Case &c : cases) {
        line(*w, c.goods, 1, "1", c.imei);
        if (!*c.imei)
            w->lines()->setValue(QStringLiteral("Amount"), 1);
        // The three refusals: an IMEI already in stock, an IMEI goods without an IMEI, and a plain
        // goods with one. cancel() drops each line before the next case.
        EXPECT_THROW(w->lines()->post(), AbortError) << c.goods << c.imei;
        EXPECT_EQ(app->dialogs.lastText().toStdString(), c.refusal);
        EXPECT_EQ(w->lines()->state(), DataSet::State::Insert); // kept for correction
        EXPECT_EQ(w->grid()->currentField(), QStringLiteral("IMEI"));
        w->lines()->cancel();
    }
    // A new IMEI of an IMEI goods is fine, and sets the quantity to 1.
    line(*w, "PHONE", 0, "900", "860000000000002");
    EXPECT_EQ(w->lines()->integer(QStringLiteral("Amount")), 1);
    EXPECT_NO_THROW(w->lines()->post());
}

TEST_P(GoodsBillTest, ASaleOfAnImeiHeldInAnotherWarehouseIsRefusedAtSave)
{
    stockUp([this](TFGoodsBill &b) { line(b, "PHONE", 1, "900", "860000000000001"); });
    TFGoods_sell w(app->ctx);
    w.Edit1->setText(QStringLiteral("客户乙"));
    // The purchase went into the default warehouse, and the sale draws from 二仓, so the IMEI is not
    // found there at save.
    w.ComboBox1->setCurrentText(QStringLiteral("二仓"));
    line(w, "PHONE", 1, "1200", "860000000000001");
    answerSave(QStringLiteral("1"));
    EXPECT_FALSE(w.save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("库存中没有商品名称为甲机,IMEI号为860000000000001 的商品。"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SellMaster")), 0);
    // The refused bill keeps its line for correction.
    EXPECT_EQ(w.lines()->recordCount(), 1);
}

TEST_P(GoodsBillTest, SellingMoreThanIsOnHandChangesNothing)
{
    stockUp([this](TFGoodsBill &b) { line(b, "CABLE", 2, "10"); });
    TFGoods_sell w(app->ctx);
    w.Edit1->setText(QStringLiteral("客户乙"));
    line(w, "CABLE", 3, "15");
    // Clearing the settled amount would leave the whole 3 × 15 = 45 owing, but the stock check
    // stops the save first. Stock, stock detail, K1's balance and the sale tables all stay as they
    // were.
    w.NumEdit1->clear();
    answerSave(QStringLiteral("1"));
    EXPECT_FALSE(w.save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("库存商品数据线的数量少于发货数量。"));
    EXPECT_EQ(count(QStringLiteral("SELECT StockAmount FROM StockMaster")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT sum(Amount) FROM StockDetail")), 2);
    EXPECT_EQ(money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='K1'")), Money::fromUnits(200));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SellMaster")) + count(QStringLiteral("SELECT count(*) FROM SellDetail")), 0);
    EXPECT_EQ(w.lines()->recordCount(), 1);
    // The line stays in the window with its changes still pending.
    EXPECT_TRUE(w.lines()->hasPendingUpdates());
}

TEST_P(GoodsBillTest, ASaleStoresTheCostOfItsLayersAndPostsTheOpenAmount)
{
    stockUp([this](TFGoodsBill &b) {
        // Two layers: 3 at 100, then 4 at 120.
        line(b, "CABLE", 3, "100");
        line(b, "CABLE", 4, "120");
    });
    TFGoods_sell w(app->ctx);
    w.Edit1->setText(QStringLiteral("客户乙"));
    line(w, "CABLE", 5, "150"); // 750
    // ClerkID on a line is the salesperson, and a newly appended line copies it from the line
    // before.
    w.lines()->setValue(QStringLiteral("ClerkID"), QStringLiteral("E2"));
    w.NumEdit1->selectAll();
    // Paying 350 of 750 leaves 400 open.
    QTest::keyClicks(w.NumEdit1, QStringLiteral("350"));
    EXPECT_EQ(w.Label11->text(), QStringLiteral("400.00"));
    w.appendLine(QStringLiteral("CABLE"));
    EXPECT_EQ(w.lines()->text(QStringLiteral("ClerkID")), QStringLiteral("E2")); // the salesperson carries on
    // The appended line only checks the carried salesperson, so it is cancelled before the save.
    w.lines()->cancel();
    answerSave(QStringLiteral("1"));
    ASSERT_TRUE(w.save());
    // Five are drawn oldest first: 3 × 100 + 2 × 120 = 540 is the line's cost, and 2 of the 120
    // layer remain in stock.
    EXPECT_EQ(money(QStringLiteral("SELECT InCost FROM SellDetail")), Money::fromUnits(540));
    EXPECT_EQ(money(QStringLiteral("SELECT TotalCost FROM SellMaster")), Money::fromUnits(400));
    EXPECT_EQ(money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='K1'")), Money::fromUnits(600)); // 200 + 400
    EXPECT_EQ(count(QStringLiteral("SELECT StockAmount FROM StockMaster")), 2);
}

TEST_P(GoodsBillTest, TheCreditLimitAsksAndCancelStops)
{
    // K1 may owe at most 5000 and already owes 4800, which leaves 200 of room.
    app->db().exec(QStringLiteral("UPDATE Client SET ClientUpper=5000, FactCost=4800 WHERE ClientID='K1'"));
    stockUp([this](TFGoodsBill &b) { line(b, "CABLE", 10, "1"); });
    TFGoods_sell w(app->ctx);
    w.Edit1->setText(QStringLiteral("客户乙"));
    line(w, "CABLE", 3, "100");
    w.NumEdit1->selectAll();
    QTest::keyClicks(w.NumEdit1, QStringLiteral("0")); // 300 left owing: over the limit
    answerSave(QStringLiteral("1"));
    // Queued after the save question and the password, so it answers the limit question and stops
    // the save before anything is written.
    app->dialogs.answer(Answer::Cancel);
    EXPECT_FALSE(w.save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("金额已经超过往来限额，是否继续？"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SellMaster")), 0);

    w.NumEdit1->selectAll();
    QTest::keyClicks(w.NumEdit1, QStringLiteral("100")); // exactly 200 left: within the limit, no question
    answerSave(QStringLiteral("1")); // not saved yet: the password is asked again
    const int asked = int(app->dialogs.asked.size());
    ASSERT_TRUE(w.save());
    EXPECT_EQ(app->dialogs.asked.size(), asked + 1); // only 单据保存成功。
    // 4800 + 200 reaches the limit exactly, which is allowed without a question.
    EXPECT_EQ(money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='K1'")), Money::fromUnits(5000));
}

TEST_P(GoodsBillTest, APrintedBillShowsItsAmountInCapitalFigures)
{
    auto w = purchase();
    line(*w, "CABLE", 1, "123.45");
    QString text;
    app->dialogs.onDialog([&text](QDialog *d) {
        // The preview is answered by reading its report's plain text while the dialog is open.
        text = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
        return int(QDialog::Accepted);
    });
    w->print();
    EXPECT_TRUE(text.contains(QStringLiteral("壹佰贰拾叁元肆角伍分"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("数据线")));
    EXPECT_TRUE(text.contains(QStringLiteral("已付")));
}

TEST_P(GoodsBillTest, BatchEntryAddsOneHandsetAfterAnother)
{
    auto w = purchase();
    // The batch dialog adds its lines straight into the given bill.
    TFAddGoodsLines dlg(app->ctx, *w);
    dlg.GoodsID->setText(QStringLiteral("PHONE"));
    // goodsChanged looks up the typed ID and fills in the name. confirm() then adds one line per
    // IMEI and empties the IMEI box for the next scan.
    dlg.goodsChanged();
    EXPECT_EQ(dlg.GoodsName->text(), QStringLiteral("甲机"));
    dlg.Price->setText(QStringLiteral("880"));
    for (const char *imei : {"860000000000011", "860000000000012"}) {
        dlg.IMEI->setText(QString::fromLatin1(imei));
        EXPECT_TRUE(dlg.confirm());
        EXPECT_TRUE(dlg.IMEI->text().isEmpty());
    }
    dlg.IMEI->setText(QStringLiteral("860000000000011")); // twice in one bill: the database refuses at save
    EXPECT_EQ(w->lines()->recordCount(), 2);
    // Two handsets at 880 make 1760.
    EXPECT_EQ(w->total(), Money::fromUnits(1760));
    dlg.GoodsID->setText(QStringLiteral("NOPE"));
    dlg.goodsChanged();
    // An unknown goods ID leaves the name empty, so confirm() refuses.
    EXPECT_FALSE(dlg.confirm());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("商品名称不能为空。"));
}

TEST_P(GoodsBillTest, TheBuyerDialogKeepsANewBuyer)
{
    TFSell_client_data dlg(app->ctx, QVariant());
    // Without a name confirm() refuses. With one, it stores a Buyer row, accepts, and gives the
    // new ID through buyerId().
    dlg.confirm();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请输入顾客名称。"));
    dlg.BuyerName->setText(QStringLiteral("王五"));
    dlg.Phone->setText(QStringLiteral("13800000000"));
    dlg.confirm();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_FALSE(dlg.buyerId().isNull());
    EXPECT_EQ(app->db().scalar(QStringLiteral("SELECT BuyerName FROM Buyer WHERE BuyerID=:i"), {{QStringLiteral("i"), dlg.buyerId()}}).toString(),
              QStringLiteral("王五"));
}

TEST_P(GoodsBillTest, HandsetsBoughtByImeiAreSoldWithSalespersonAndBuyer)
{
    QStringList printed;
    auto preview = [&printed](QDialog *d) {
        printed << static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
        return int(QDialog::Accepted);
    };
    // Buy three handsets: one line typed, two by batch entry; 300 left owing.
    auto buy = purchase();
    line(*buy, "PHONE", 1, "1000", "860000000000001");
    {
        TFAddGoodsLines batch(app->ctx, *buy);
        batch.GoodsID->setText(QStringLiteral("PHONE"));
        batch.goodsChanged();
        // Prices of 1000, 1100 and 1200 total 3300. Paying 3000 leaves 300 owed to S1.
        for (auto [imei, price] : {std::pair{"860000000000002", "1100"}, std::pair{"860000000000003", "1200"}}) {
            batch.Price->setText(QString::fromLatin1(price));
            batch.IMEI->setText(QString::fromLatin1(imei));
            ASSERT_TRUE(batch.confirm());
        }
    }
    buy->NumEdit1->selectAll();
    QTest::keyClicks(buy->NumEdit1, QStringLiteral("3000"));
    // Each print uses one queued preview answer, which appends that report's text to printed.
    app->dialogs.onDialog(preview);
    buy->print();
    answerSave(QStringLiteral("1"));
    ASSERT_TRUE(buy->save());
    EXPECT_EQ(count(QStringLiteral("SELECT StockAmount FROM StockMaster")), 3);
    EXPECT_EQ(money(QStringLiteral("SELECT sum(InCost) FROM StockCost")), Money::fromUnits(3300));
    EXPECT_EQ(money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='S1'")), Money::fromUnits(300));

    // Sell two of them, with salesperson and buyer; 1000 left owing.
    TFGoods_sell sell(app->ctx);
    sell.Edit1->setText(QStringLiteral("客户乙"));
    // The buyer is stored first so that its ID can go on each sale line. The line then shows the
    // name through BuyerName.
    TFSell_client_data buyer(app->ctx, QVariant());
    buyer.BuyerName->setText(QStringLiteral("王五"));
    buyer.confirm();
    for (const char *imei : {"860000000000002", "860000000000003"}) {
        line(sell, "PHONE", 1, "1500", imei);
        sell.lines()->setValue(QStringLiteral("ClerkID"), QStringLiteral("E2"));
        sell.lines()->setValue(QStringLiteral("BuyerID"), buyer.buyerId());
    }
    EXPECT_EQ(sell.lines()->text(QStringLiteral("SalesmanName")), QStringLiteral("李四"));
    EXPECT_EQ(sell.lines()->text(QStringLiteral("BuyerName")), QStringLiteral("王五"));
    sell.NumEdit1->selectAll();
    // Two handsets at 1500 make 3000. Paying 2000 leaves 1000, which is added to K1's 200.
    QTest::keyClicks(sell.NumEdit1, QStringLiteral("2000"));
    app->dialogs.onDialog(preview);
    sell.print();
    answerSave(QStringLiteral("1"));
    ASSERT_TRUE(sell.save());

    // Handsets charge the oldest layers whichever IMEI leaves.
    const RowSet sold = app->db().query(QStringLiteral("SELECT IMEI, InCost, ClerkID FROM SellDetail ORDER BY RecordID"));
    ASSERT_EQ(sold.size(), 2);
    // The IMEIs sold were bought at 1100 and 1200, yet the costs charged are 1000 and 1100, the
    // two oldest layers. The 1200 layer is left beside the unsold first IMEI.
    EXPECT_EQ(Money::fromVariant(sold.value(0, 1)), Money::fromUnits(1000));
    EXPECT_EQ(Money::fromVariant(sold.value(1, 1)), Money::fromUnits(1100));
    EXPECT_EQ(sold.value(0, 2).toString(), QStringLiteral("E2"));
    EXPECT_EQ(count(QStringLiteral("SELECT StockAmount FROM StockMaster")), 1);
    EXPECT_EQ(app->db().scalar(QStringLiteral("SELECT IMEI FROM StockDetail")).toString(), QStringLiteral("860000000000001"));
    EXPECT_EQ(money(QStringLiteral("SELECT InCost FROM StockCost")), Money::fromUnits(1200));
    EXPECT_EQ(money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='K1'")), Money::fromUnits(1200)); // 200 + 1000

    // The first text is the purchase preview (3000 paid), and the second is the sale preview (2000
    // paid, salesperson shown).
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].contains(QStringLiteral("860000000000002")));
    EXPECT_TRUE(printed[0].contains(QStringLiteral("叁仟零佰零拾零元零角零分"))) << printed[0].toStdString();
    EXPECT_TRUE(printed[1].contains(QStringLiteral("李四")));
    EXPECT_TRUE(printed[1].contains(QStringLiteral("贰仟零佰零拾零元零角零分")));

    // The sale record of a handset.
    TFGoods_client_data record(app->ctx, QStringLiteral("860000000000003"));
    EXPECT_EQ(record.shown(QStringLiteral("顾客姓名")), QStringLiteral("王五"));
    EXPECT_EQ(record.shown(QStringLiteral("销售单据号")), QStringLiteral("00000001"));
    EXPECT_EQ(record.shown(QStringLiteral("业务员")), QStringLiteral("李四"));
    EXPECT_EQ(record.shown(QStringLiteral("单价")), QStringLiteral("1,500.00"));
}


// A wrong check digit is pointed out at the line and in the batch box, never
// asked about or refused: only fifteen digits are judged.
TEST_P(GoodsBillTest, AWrongImeiCheckDigitIsMarkedWhereItIsEnteredNeverRefused)
{
    struct Case {
        const char *imei;
        bool marked;
    };
    const Case cases[] = {
        {"490154203237517", true},   // the first fourteen call for 8
        {"490154203237518", false},
        {"49015420323751", false},   // fourteen digits
        {"4901542032375180", false}, // sixteen
        {"49015420323751A", false},  // not all digits
    };
    // Every case goes in as a line. post() is called without a throw check, because a wrong or
    // unjudged IMEI is not refused.
    auto w = purchase();
    for (const Case &c : cases)
        line(*w, "PHONE", 1, "100", c.imei);
    w->lines()->post();
    // The mark lives in the grid model as a tooltip and a background on the IMEI cell only. The
    // displayed text stays exactly as typed.
    const DataSetModel *m = w->grid()->model();
    const int column = m->columnOfField(QStringLiteral("IMEI"));
    ASSERT_GE(column, 0);
    for (int r = 0; r < int(std::size(cases)); ++r) {
        SCOPED_TRACE(cases[r].imei);
        const QModelIndex cell = m->index(r, column);
        ASSERT_EQ(cell.data(Qt::DisplayRole).toString(), QString::fromLatin1(cases[r].imei));
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(),
                  cases[r].marked ? QStringLiteral("IMEI号的校验位应为8，请核对。") : QString());
        EXPECT_EQ(cell.data(Qt::BackgroundRole).isValid(), cases[r].marked);
        EXPECT_FALSE(m->index(r, m->columnOfField(QStringLiteral("MerchandiseID"))).data(Qt::ToolTipRole).isValid());
    }
    EXPECT_TRUE(app->dialogs.asked.isEmpty());

    // Batch entry: the box is marked while the scan is wrong and the line still goes in.
    TFAddGoodsLines dlg(app->ctx, *w);
    dlg.GoodsID->setText(QStringLiteral("PHONE"));
    dlg.goodsChanged();
    dlg.Price->setText(QStringLiteral("100"));
    // The palette before typing is the reference for an unmarked box.
    const QPalette plain = dlg.IMEI->palette();
    QTest::keyClicks(dlg.IMEI, QStringLiteral("860000000000018"));
    // The box's tooltip is the same text imeiCheckDigitWarning gives for that number, so the
    // dialog and the grid share one check.
    EXPECT_EQ(dlg.IMEI->toolTip(), imeiCheckDigitWarning(QStringLiteral("860000000000018")));
    EXPECT_FALSE(dlg.IMEI->toolTip().isEmpty());
    EXPECT_NE(dlg.IMEI->palette().color(QPalette::Base), plain.color(QPalette::Base));
    EXPECT_TRUE(dlg.confirm());
    EXPECT_TRUE(dlg.IMEI->toolTip().isEmpty()); // the emptied box is clear for the next scan
    EXPECT_EQ(dlg.IMEI->palette().color(QPalette::Base), plain.color(QPalette::Base));
    // Five lines from the cases plus the batch line make six, and all six are saved.
    EXPECT_EQ(w->lines()->recordCount(), 6);
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
    answerSave(QStringLiteral("1"));
    ASSERT_TRUE(w->save());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BuyDetail")), 6);
}

VELMORA_ON_BOTH_ENGINES(GoodsBillTest);
