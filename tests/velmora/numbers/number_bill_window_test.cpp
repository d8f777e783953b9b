// The number bills through their windows on both engines: stock-in by batch,
// picking numbers from the warehouse, typed numbers checked against it, the
// save and the fresh bill after it; and the number type list.
#include "dataset.h"
#include "dbgrid.h"
#include "number_bill_fixture.h"
#include "number_type.h"
#include "bill_dialogs.h"
#include "report_preview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// A number is the prefix followed by the start counted on, zero-padded so the whole is 11 digits:
// 139 with start 5 gives 13900000005. A card, when given, counts on at its own width and widens on
// carry, so 0089 gives 0090 and 999 gives 1000. A count of 0 yields no lines.
TEST(NumberBatchTest, NumbersAndCardsCountOnAtTheirWidth)
{
    struct Case {
        const char *prefix, *first, *card;
        int count;
        QStringList numbers, cards;
    } cases[] = {
        {"139", "5", "", 3, {"13900000005", "13900000006", "13900000007"}, {"", "", ""}},
        {"1390", "123", "", 1, {"13900000123"}, {""}},
        {"139", "0099", "0089", 2, {"13900000099", "13900000100"}, {"0089", "0090"}},
        {"139", "1", "999", 2, {"13900000001", "13900000002"}, {"999", "1000"}},
        // Card numbers longer than any 64-bit integer still count on.
        {"139", "1", "89860099999999999999", 2, {"13900000001", "13900000002"}, {"89860099999999999999", "89860100000000000000"}},
        // A prefix of eleven digits or more takes the number unpadded.
        {"13912345678", "9", "", 1, {"139123456789"}, {""}},
        {"139", "5", "", 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + "/" + c.first + "/" + c.card);
        // The arguments are prefix, first number, first card and count, in that order.
        const QList<NumberBatchLine> lines = numberBatchLines(
            {QString::fromLatin1(c.prefix), QString::fromLatin1(c.first), QString::fromLatin1(c.card), c.count});
        QStringList numbers, cards;
        for (const NumberBatchLine &l : lines) {
            numbers << l.number;
            cards << l.sn;
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(cards, c.cards);
    }
}

namespace {

TEST_P(NumberBillWindowTest, AStockInByBatchStopsAtANumberInStockAndSavesAFreshBillAfter)
{
    // 13900000007 is put in stock first so that a later batch runs into it.
    stock("门市", "全球通", {QStringLiteral("13900000007")});
    TFNumber_operation_stock w(app->ctx);
    w.TypeBox->setCurrentText(QStringLiteral("神州行"));
    const QString first = w.Enumber->text();

    // Three lines from 13900000003 with cards 0089 to 0091. The current line is the last one, so
    // its SN is 0091, and 3 × 12.5 gives the cost sum of 37.5.
    answerBatch("139", "3", "0089", "12.5", "3");
    w.addLine();
    EXPECT_EQ(numbersOn(w), (QStringList{"13900000003", "13900000004", "13900000005"}));
    EXPECT_EQ(w.lines()->text(QStringLiteral("SN")), QStringLiteral("0091"));
    EXPECT_EQ(numberLinesSum(*w.lines(), QStringLiteral("Cost")), Money::parse(QStringLiteral("37.5")));

    // In stock, or already on this bill: the batch stops there, earlier lines stay.
    const struct {
        const char *start, *message;
        int added;
    } stops[] = {{"6", "号码：13900000007已存在。", 1}, {"4", "号码“13900000004”在本单据第2行已经输入，不能重复。", 0}};
    for (const auto &c : stops) {
        SCOPED_TRACE(c.start);
        const int before = w.lines()->recordCount();
        answerBatch("139", c.start, "", "", "4");
        w.addLine();
        EXPECT_EQ(app->dialogs.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(w.lines()->recordCount(), before + c.added);
        EXPECT_FALSE(w.lines()->isEditing());
    }
    // A count of 0 adds nothing, so the bill keeps its 3 + 1 = 4 lines.
    answerBatch("139", "20", "", "", "0");
    w.addLine();
    EXPECT_EQ(w.lines()->recordCount(), 4);

    // The clock is moved so the fresh bill after the save shows that date.
    app->clock.current = QDateTime(QDate(2026, 12, 12), QTime(8, 15));
    answerSave();
    ASSERT_TRUE(w.save()) << app->dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("单据保存成功。"));
    EXPECT_EQ(count(QStringLiteral("SELECT Amount FROM NumberBuyMaster WHERE OrderID='%1'").arg(first)), 4);
    EXPECT_EQ(text(QStringLiteral("SELECT NumberType FROM NumberBuyMaster WHERE OrderID='%1'").arg(first)), QStringLiteral("神州行"));
    // 5 rows: the 4 numbers saved here plus 13900000007 from the fixture.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockDetail")), 5);
    // A fresh bill: a new number, no lines, today's date.
    EXPECT_NE(w.Enumber->text(), first);
    EXPECT_EQ(w.lines()->recordCount(), 0);
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 12, 12));
}

// The bill's order number is checked before the batch dialog opens. After that, each empty or
// blank box keeps the dialog from accepting, and since the handler answers Rejected, no lines are
// added.
TEST_P(NumberBillWindowTest, ABatchNeedsItsHeaderAndItsBoxes)
{
    TFNumber_operation_stock w(app->ctx);
    w.Enumber->clear();
    w.addLine();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请输入单据号。"));
    w.Enumber->setText(QStringLiteral("R1"));
    struct Case {
        const char *prefix, *first, *count, *message;
    } cases[] = {{" ", "1", "1", "请输入号码段。"}, {"139", "", "1", "请输入起始号码。"}, {"139", "1", "", "请输入数量。"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        app->dialogs.onDialog([&](QDialog *d) {
            auto *b = static_cast<TFNumber_operation_add *>(d);
            b->Edit1->setText(QString::fromLatin1(c.prefix));
            b->Edit2->setText(QString::fromLatin1(c.first));
            b->Edit5->setText(QString::fromLatin1(c.count));
            b->confirm();
            EXPECT_FALSE(b->result() == QDialog::Accepted);
            return int(QDialog::Rejected);
        });
        w.addLine();
        EXPECT_EQ(app->dialogs.lastText(), QString::fromUtf8(c.message));
    }
    // Only digits reach the number and card boxes.
    TFNumber_operation_add dlg(app->ctx, [](const NumberBatchLine &, const QVariant &) { return true; });
    for (QLineEdit *box : {dlg.Edit2, dlg.Edit3}) {
        QTest::keyClicks(box, QStringLiteral("1a2'%3"));
        EXPECT_EQ(box->text(), QStringLiteral("123"));
    }
    EXPECT_EQ(w.lines()->recordCount(), 0);
}

TEST_P(NumberBillWindowTest, ASaleChoosesFromItsWarehouseAndKeepsItsHeaderAfterSaving)
{
    stock("门市", "神州行", {QStringLiteral("13900000001"), QStringLiteral("13900000002"), QStringLiteral("13900000003")});
    stock("一店二楼", "神州行", {QStringLiteral("13900000009")});
    TFNumber_operation_sell w(app->ctx);
    EXPECT_EQ(w.AccountBox->currentText(), QStringLiteral("现金"));
    // A typed line first: the chosen numbers fill it, then get lines of their own.
    w.lines()->append();
    QStringList listed;
    int tag = -1;
    answerSelect(&listed, {0, 2}, &tag);
    w.addLine();
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(listed, (QStringList{"13900000001", "13900000002", "13900000003"}));
    EXPECT_EQ(numbersOn(w), (QStringList{"13900000001", "13900000003"}));
    EXPECT_EQ(sqlvalue::toString(w.lines()->valueAt(0, w.lines()->fieldIndex(QStringLiteral("SN")))), QStringLiteral("K01"));

    // Numbers on the bill are offered no more.
    listed.clear();
    // The two numbers already on the bill are left out, so only 13900000002 is offered.
    answerSelect(&listed, {});
    w.addLine();
    EXPECT_EQ(listed, QStringList{"13900000002"});

    // A typed number must lie in this warehouse; found, it brings its card.
    w.lines()->append();
    w.lines()->setValue(QStringLiteral("Number"), QStringLiteral("13900000009"));
    // 13900000009 lies in the other storehouse, so it is refused and the Number field is emptied
    // again.
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("库存中没有该号码。"));
    EXPECT_TRUE(w.lines()->text(QStringLiteral("Number")).isEmpty());
    w.lines()->setValue(QStringLiteral("Number"), QStringLiteral("13900000002"));
    EXPECT_EQ(w.lines()->text(QStringLiteral("SN")), QStringLiteral("K02"));
    // Setting the clerk ID fills ClerkName by lookup, which is checked after post().
    w.lines()->setValue(QStringLiteral("ClerkID"), QStringLiteral("E2"));
    w.lines()->setValue(QStringLiteral("Cost"), QStringLiteral("50"));
    w.lines()->setValue(QStringLiteral("TotalCost"), QStringLiteral("5"));
    w.lines()->post();
    EXPECT_EQ(w.lines()->text(QStringLiteral("ClerkName")), QStringLiteral("李四"));

    w.DateTimePicker1->setDate(QDate(2026, 12, 1));
    w.Edit4->setText(QStringLiteral("摘要"));
    const QString first = w.Enumber->text();
    answerSave();
    ASSERT_TRUE(w.save()) << app->dialogs.texts().join(u'|').toStdString();
    // Amount counts all 3 lines, but only this last line has a cost, so the master's Cost is 50.
    // Only 13900000009 in the other storehouse stays in StockDetail.
    EXPECT_EQ(count(QStringLiteral("SELECT Amount FROM NumberSellMaster WHERE OrderID='%1'").arg(first)), 3);
    EXPECT_EQ(Money::fromVariant(app->db().scalar(QStringLiteral("SELECT Cost FROM NumberSellMaster"))), Money::parse(QStringLiteral("50")));
    EXPECT_EQ(text(QStringLiteral("SELECT ClerkID FROM NumberSellDetail WHERE Number='13900000002'")), QStringLiteral("E2"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockDetail")), 1);
    // The date and header choices stay; the summary goes.
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 12, 1));
    EXPECT_TRUE(w.Edit4->text().isEmpty());
    EXPECT_EQ(w.lines()->recordCount(), 0);

    // Nothing left here: the sale opens the selection anyway.
    listed.clear();
    answerSelect(&listed, {});
    w.addLine();
    EXPECT_TRUE(listed.isEmpty());
}

// The transfer's source storehouse is set to 一店二楼, which holds nothing, so addLine only reports
// the message and opens no selection dialog.
TEST_P(NumberBillWindowTest, TransferAndLossStopWithoutCandidatesAndTheLossCopiesTheRemark)
{
    stock("门市", "神州行", {QStringLiteral("13900000001")});
    TFNumber_operation_remove transfer(app->ctx);
    transfer.ComboBox1->setCurrentText(QStringLiteral("一店二楼"));
    transfer.addLine();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("库存中没有该号码。"));
    EXPECT_TRUE(app->dialogs.dialogsShown.isEmpty());

    TFNumber_operation_loss loss(app->ctx);
    QStringList listed;
    int tag = -1;
    answerSelect(&listed, {0}, &tag);
    loss.addLine();
    EXPECT_EQ(tag, 2);
    EXPECT_EQ(loss.lines()->text(QStringLiteral("Remark")), QStringLiteral("备注01"));
    // The same number chosen in another bill meanwhile: the save is refused whole,
    // the cursor on the line.
    transfer.ComboBox1->setCurrentText(QStringLiteral("门市"));
    transfer.InStoreBox->setCurrentText(QStringLiteral("一店二楼"));
    listed.clear();
    answerSelect(&listed, {0});
    transfer.addLine();
    answerSave();
    ASSERT_TRUE(transfer.save());
    const QString number = loss.Enumber->text();
    answerSave();
    EXPECT_FALSE(loss.save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("库存中没有该号码。"));
    EXPECT_EQ(loss.lines()->recNo(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NumberLoseMaster")), 0);
    EXPECT_EQ(loss.Enumber->text(), number);
    EXPECT_EQ(loss.lines()->recordCount(), 1);
}

// 全球通 is used by the fixture's stock, so renaming or deleting it is refused and the database keeps
// it. The combo box lists types by name, so its first item matches the first row of the
// name-ordered list.
TEST_P(NumberBillWindowTest, ATypeInUseCanBeNeitherRenamedNorDeleted)
{
    stock("门市", "全球通", {QStringLiteral("13900000001")});
    TFNumber_type w(app->ctx);
    DataSet *t = w.types();
    // Ordered by name, as the bills' type lists are.
    QComboBox box;
    FillNumberTypeList(app->data, &box);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), t->text(QStringLiteral("NumberType")));

    ASSERT_TRUE(t->locate(QStringLiteral("NumberType"), QStringLiteral("全球通")));
    t->edit();
    t->setValue(QStringLiteral("NumberType"), QStringLiteral("全球通2"));
    EXPECT_FALSE(w.saveType());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("该类型已经输入有单据，不能修改、删除。"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NumberType WHERE NumberType='全球通'")), 1);

    app->dialogs.answer(Answer::Ok);
    ASSERT_TRUE(t->locate(QStringLiteral("NumberType"), QStringLiteral("全球通")));
    w.deleteType();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("该类型已经输入有单据，不能修改、删除。"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NumberType")), 2);

    // A new type is saved; a row left empty is dropped; an unused one can go.
    t->append();
    t->setValue(QStringLiteral("NumberType"), QStringLiteral("小灵通"));
    EXPECT_TRUE(w.saveType());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("保存成功。"));
    t->append();
    // The appended row is left empty and is dropped on save, so the count stays at 3.
    EXPECT_TRUE(w.saveType());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NumberType")), 3);
    app->dialogs.answer(Answer::Ok);
    ASSERT_TRUE(t->locate(QStringLiteral("NumberType"), QStringLiteral("小灵通")));
    w.deleteType();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NumberType")), 2);
}

// Leaving an edited row through the grid saves it. When the save is refused, one Ok-only message
// appears and the edit is abandoned, not left pending. A renamed used type and a new row repeating
// 神州行 are both refused with the same message.
TEST_P(NumberBillWindowTest, ATypeTheServerRefusesWhenTheRowIsLeftIsAbandoned)
{
    stock("门市", "全球通", {QStringLiteral("13900000001")});
    TFNumber_type w(app->ctx);
    w.show();
    DataSet *t = w.types();
    GridView *view = w.grid()->view();
    const struct {
        const char *name;
        bool added;
        const char *typed;
    } cases[] = {{"a used type renamed", false, "全球通2"}, {"a new row naming a type again", true, "神州行"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.added) {
            t->append();
        } else {
            ASSERT_TRUE(t->locate(QStringLiteral("NumberType"), QStringLiteral("全球通")));
            t->edit();
        }
        t->setValue(QStringLiteral("NumberType"), QString::fromUtf8(c.typed));
        app->dialogs.asked.clear();
        // Moves to whichever of the two rows is not current, so the grid leaves the edited row.
        view->setCurrentIndex(view->model()->index(t->recNo() == 0 ? 1 : 0, 0));
        ASSERT_EQ(app->dialogs.asked.size(), 1);
        EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("该类型已经输入有单据，不能修改、删除。"));
        EXPECT_EQ(app->dialogs.asked.last().buttons, MsgButtons::Ok);
        EXPECT_FALSE(t->isEditing());
        EXPECT_EQ(t->recordCount(), 2);
        EXPECT_TRUE(t->locate(QStringLiteral("NumberType"), QStringLiteral("全球通")));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NumberType WHERE NumberType IN ('全球通', '神州行')")), 2);
    }
    // Nothing is left to ask about on closing.
    app->dialogs.asked.clear();
    // Because both refused edits were dropped, closing has nothing to save or ask about.
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
}

// The text typed in the Number editor, 0002, narrows the selection to 13900000002. Enter opens
// exactly one selection dialog and shows no not-in-stock message.
TEST_P(NumberBillWindowTest, EnterInTheNumberColumnLooksForWhatIsTypedOnce)
{
    stock("门市", "神州行", {QStringLiteral("13900000001"), QStringLiteral("13900000002")});
    TFNumber_operation_loss w(app->ctx);
    w.show();
    GridView *view = w.grid()->view();
    w.lines()->append();
    w.grid()->focusField(QStringLiteral("Number"));
    view->edit(view->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(view->currentIndex()));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("0002"));
    QStringList listed;
    int dialogs = 0;
    app->dialogs.onDialog([&](QDialog *d) {
        ++dialogs;
        auto *s = static_cast<TFNumber_select_number *>(d);
        for (int r = 0; r < s->query->recordCount(); ++r)
            listed << sqlvalue::toString(s->query->valueAt(r, s->query->fieldIndex(QStringLiteral("Number"))));
        // Enter in the bill's grid while the selection is open opens no second one.
        w.pickNumbers(QString());
        QTest::mouseClick(s->OkButton, Qt::LeftButton);
        return -1;
    });
    QTest::keyClick(editor, Qt::Key_Return);
    // Pending events are run so anything queued by the Return key happens before the counts are
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(listed, QStringList{"13900000002"});
    EXPECT_EQ(numbersOn(w), QStringList{"13900000002"});
    EXPECT_FALSE(app->dialogs.texts().contains(QStringLiteral("库存中没有该号码。")));
    // A double click on the grid adds as 增加 does.
    listed.clear();
    answerSelect(&listed, {});
    // With 13900000002 on the bill, the double-click's selection offers only 13900000001.
    emit w.grid()->cellDoubleClicked(QStringLiteral("SN"));
    EXPECT_EQ(listed, QStringList{"13900000001"});
}

// Rows 1 and 3 are selected, so 13900000002 and 13900000004 go together. With no selection left,
// the current row 0 goes, taking 13900000001. Each delete is confirmed with Ok.
TEST_P(NumberBillWindowTest, DeleteTakesTheSelectedLinesOrTheCurrentOne)
{
    TFNumber_operation_stock w(app->ctx);
    answerBatch("139", "1", "", "", "5");
    w.addLine();
    ASSERT_EQ(w.lines()->recordCount(), 5);
    w.show();
    auto *view = w.grid()->view();
    view->clearSelection();
    for (int r : {1, 3})
        view->selectionModel()->select(view->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    app->dialogs.answer(Answer::Ok);
    w.deleteLine();
    EXPECT_EQ(numbersOn(w), (QStringList{"13900000001", "13900000003", "13900000005"}));
    view->clearSelection();
    w.lines()->moveTo(0);
    view->setCurrentIndex(view->model()->index(0, 1));
    app->dialogs.answer(Answer::Ok);
    w.deleteLine();
    EXPECT_EQ(numbersOn(w), (QStringList{"13900000003", "13900000005"}));
}

// The ellipsis on BuyerName opens the customer dialog, which records the name and ID card. After
// saving, the line's BuyerID must lead to a Buyer row whose IDCard is 110.
TEST_P(NumberBillWindowTest, ASaleLineTakesItsCustomerAndSalespersonByName)
{
    stock("门市", "神州行", {QStringLiteral("13900000001")});
    TFNumber_operation_sell w(app->ctx);
    QStringList listed;
    answerSelect(&listed, {0});
    w.addLine();
    ASSERT_EQ(w.lines()->recordCount(), 1);
    app->dialogs.onDialog([](QDialog *d) {
        auto *c = static_cast<TFSell_client_data *>(d);
        c->BuyerName->setText(QStringLiteral("王五"));
        c->IDCard->setText(QStringLiteral("110"));
        c->confirm();
        return -1;
    });
    emit w.grid()->ellipsisClicked(QStringLiteral("BuyerName"));
    w.lines()->setValue(QStringLiteral("ClerkID"), QStringLiteral("E2"));
    EXPECT_EQ(w.lines()->text(QStringLiteral("BuyerName")), QStringLiteral("王五"));
    EXPECT_EQ(w.lines()->text(QStringLiteral("ClerkName")), QStringLiteral("李四"));
    answerSave();
    ASSERT_TRUE(w.save()) << app->dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT B.IDCard FROM NumberSellDetail D JOIN Buyer B ON B.BuyerID = D.BuyerID")),
              QStringLiteral("110"));
}

// The save fails on the line insert and everything is rolled back. No sale master is written, the
// stock row is still there, and no transaction is left open. The window keeps the same order
// number and line for another try.
TEST_P(NumberBillWindowTest, ADatabaseErrorUndoesTheSaleAndKeepsTheBill)
{
    stock("门市", "神州行", {QStringLiteral("13900000001")});
    TFNumber_operation_sell w(app->ctx);
    QStringList listed;
    answerSelect(&listed, {0});
    w.addLine();
    // A customer record that is gone: the line's insert fails after the stock row went.
    w.lines()->edit();
    w.lines()->setValue(QStringLiteral("BuyerID"), 9999);
    w.lines()->post();
    const QString number = w.Enumber->text();
    answerSave();
    EXPECT_FALSE(w.save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NumberSellMaster")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockDetail WHERE IMEI='13900000001'")), 1);
    EXPECT_EQ(w.Enumber->text(), number);
    EXPECT_EQ(numbersOn(w), QStringList{"13900000001"});
    EXPECT_FALSE(app->db().inTransaction());
}

TEST_P(NumberBillWindowTest, EachBillPrintsEveryNameItsTemplateUses)
{
    stock("门市", "神州行", {QStringLiteral("13900000001"), QStringLiteral("13900000002"), QStringLiteral("13900000003")});
    // One window of each bill kind, each holding a number of its own.
    std::unique_ptr<TFNumberBill> bills[] = {std::make_unique<TFNumber_operation_stock>(app->ctx),
                                             std::make_unique<TFNumber_operation_sell>(app->ctx),
                                             std::make_unique<TFNumber_operation_remove>(app->ctx),
                                             std::make_unique<TFNumber_operation_loss>(app->ctx)};
    // Only letters may sit between the braces, so the band markers {{#lines}} and {{/lines}} do
    // not match.
    static const QRegularExpression tag(QStringLiteral("\\{\\{([A-Za-z]+)\\}\\}"));
    int row = 0;
    QStringList listed;
    for (auto &w : bills) {
        SCOPED_TRACE(w->kind().caption.toStdString());
        // The stock-in adds two numbers at 12.5 each, which gives the SumCost of 25.00 below. The
        // other windows select rows 0, 1 and 2 in turn, so each takes a different stocked number.
        if (w->kind().isStockIn())
            answerBatch("138", "1", "", "12.5", "2");
        else
            answerSelect(&listed, {row++});
        w->addLine();
        w->Edit4->setText(QStringLiteral("摘要<b>"));
        const ReportData d = w->reportData();
        EXPECT_EQ(d.variables.value(QStringLiteral("djh")), w->Enumber->text());
        EXPECT_EQ(d.variables.value(w->kind().dateVariable), w->DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_EQ(d.variables.value(w->kind().storeVariable), QStringLiteral("门市"));
        if (w->kind().isStockIn()) {
            EXPECT_EQ(d.variables.value(QStringLiteral("SumCost")), QStringLiteral("25.00"));
        }

        QFile f(QStringLiteral(VELMORA_REPORT_DIR "/%1.html").arg(w->kind().reportName));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString templ = QString::fromUtf8(f.readAll());
        const qsizetype bandStart = templ.indexOf(QStringLiteral("{{#lines}}")), bandEnd = templ.indexOf(QStringLiteral("{{/lines}}"));
        ASSERT_GE(bandStart, 0);
        ASSERT_FALSE(d.bands.value(QStringLiteral("lines")).isEmpty());
        const ReportData::Row line = d.bands.value(QStringLiteral("lines")).first();
        for (auto m = tag.globalMatch(templ); m.hasNext();) {
            const auto match = m.next();
            const QString name = match.captured(1);
            // A tag between the band markers must be a field of the first lines row, and any other
            // tag must be a report variable.
            const bool inBand = match.capturedStart() > bandStart && match.capturedStart() < bandEnd;
            EXPECT_TRUE(inBand ? line.contains(name) : d.variables.contains(name)) << name.toStdString();
        }
        QString error;
        const QString html = renderReport(templ, d, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(html.contains(w->lines()->text(QStringLiteral("Number"))));
        // The summary's <b> must come out escaped in the rendered HTML.
        EXPECT_TRUE(html.contains(QStringLiteral("摘要&lt;b&gt;")));
    }
}

} // namespace

VELMORA_ON_BOTH_ENGINES(NumberBillWindowTest);
