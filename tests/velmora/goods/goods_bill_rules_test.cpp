// What a clerk can type into a bill: line quantities and IMEIs, the settled
// amount and number cells, the partner a bill posts to, and failures while the
// window handles an event.
#include "goods_bill_fixture.h"
#include "guard.h"
#include "numeric_edit.h"
#include "select_goods.h"
#include "select_partner.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>

// Same fixture as GoodsBillTest. The separate name gives these tests their own instantiation at
// the end of the file.
class GoodsBillRulesTest : public GoodsBillTest {};

TEST_P(GoodsBillRulesTest, QuantitiesBelowOneAndRepeatedImeisAreRefusedAtTheLine)
{
    // Each case appends one line after a stored IMEI line. post() then either stores it, refuses
    // it and keeps it open at the IMEI cell, or refuses it and drops it.
    struct Case {
        const char *name, *goods;
        int amount;
        const char *imei;
        const char *refusal; // empty: stored
        bool lineKept;       // refused and kept in edit (else dropped)
    } cases[] = {
        {"minus one", "CABLE", -1, "", "商品名称及数量不能为空。", false},
        {"zero", "CABLE", 0, "", "商品名称及数量不能为空。", false},
        {"the same IMEI again, spaced", "PHONE", 1, "  860000000000001 ", "IMEI号“860000000000001”在本单据第1行已经输入，不能重复。", true},
        {"a second IMEI", "PHONE", 1, "860000000000002", "", false},
    };
    auto w = purchase();
    line(*w, "PHONE", 1, "900", "860000000000001");
    ASSERT_NO_THROW(w->lines()->post());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted per case, because the stored case adds a line to the set.
        const int before = w->lines()->recordCount();
        w->appendLine(QString::fromLatin1(c.goods));
        if (*c.imei)
            w->lines()->setValue(QStringLiteral("IMEI"), QString::fromLatin1(c.imei));
        else
            w->lines()->setValue(QStringLiteral("Amount"), c.amount);
        if (!*c.refusal) {
            EXPECT_NO_THROW(w->lines()->post());
            EXPECT_EQ(w->lines()->recordCount(), before + 1);
            continue;
        }
        // A refusal shows its message and then leaves post() as an AbortError, so lastText() is
        // the refusal itself.
        EXPECT_THROW(w->lines()->post(), AbortError);
        EXPECT_EQ(app->dialogs.lastText().toStdString(), std::string(c.refusal));
        // Only a kept line is still in Insert state. cancel() drops it, so the count matches
        // before and the next case appends from a clean state.
        if (c.lineKept) {
            EXPECT_EQ(w->lines()->state(), DataSet::State::Insert);
            EXPECT_EQ(w->grid()->currentField(), QStringLiteral("IMEI"));
            w->lines()->cancel();
        }
        EXPECT_EQ(w->lines()->recordCount(), before);
    }
    answerSave(QStringLiteral("1"));
    ASSERT_TRUE(w->save());
    // Two rows: the first IMEI and the second IMEI case. None of the refused lines reached the
    // save.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BuyDetail")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BuyDetail WHERE IMEI='860000000000001'")), 1); // stored trimmed
}

TEST_P(GoodsBillRulesTest, AnImeiLineKeepsAQuantityOfOne)
{
    auto w = purchase();
    line(*w, "PHONE", 1, "900", "860000000000001");
    // Setting 2 on an IMEI line leaves Amount at 1.
    w->lines()->setValue(QStringLiteral("Amount"), 2);
    EXPECT_EQ(w->lines()->integer(QStringLiteral("Amount")), 1);
    // cellReadOnly is a callable, and asserting that it is set keeps the next line from calling an
    // empty one. Only the IMEI line's Amount cell is read-only.
    ASSERT_TRUE(w->grid()->cellReadOnly);
    EXPECT_TRUE(w->grid()->cellReadOnly(0, QStringLiteral("Amount")));
    line(*w, "CABLE", 3, "10");
    EXPECT_FALSE(w->grid()->cellReadOnly(1, QStringLiteral("Amount")));
}

TEST_P(GoodsBillRulesTest, TextThatIsNoNumberNeverBecomesTheSettledAmount)
{
    stockUp([this](TFGoodsBill &b) { line(b, "CABLE", 10, "1"); });
    TFGoods_sell w(app->ctx);
    w.Edit1->setText(QStringLiteral("客户乙"));
    line(w, "CABLE", 3, "500");
    // Each text is first pasted over the selection with insert(), and the editor must refuse it
    // whole, keeping the total of 3 × 500 = 1500.00. Latin-1 texts are then also typed key by key,
    // and whatever survives the filter must still parse as an amount.
    for (const char *typed : {"abc", "1500。00", "12.345", "1e3", "-5", "１５００"}) {
        SCOPED_TRACE(typed);
        w.NumEdit1->selectAll();
        w.NumEdit1->insert(QString::fromUtf8(typed)); // what a paste does
        EXPECT_EQ(w.NumEdit1->text(), QStringLiteral("1500.00"));
        // Fullwidth digits and the ideographic full stop do not survive toLatin1 unchanged, so
        // those cases are only pasted.
        if (QString::fromUtf8(typed).toLatin1() == typed) // keys only for what a keyboard has
            QTest::keyClicks(w.NumEdit1, QString::fromUtf8(typed));
        bool ok = false;
        w.NumEdit1->value(&ok);
        EXPECT_TRUE(ok) << w.NumEdit1->text().toStdString();
        // The total is put back so that each case starts from the same text.
        w.NumEdit1->setText(QStringLiteral("1500.00"));
    }
    // Text set around the editor is refused at the save, never saved as 0.
    w.NumEdit1->setText(QStringLiteral("abc"));
    answerSave(QStringLiteral("1"));
    // setText goes around the editor's input filter, so the save itself must catch the bad amount.
    // Nothing is written and the line is kept.
    EXPECT_FALSE(w.save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("收款金额不是正确的金额。"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SellMaster")), 0);
    EXPECT_EQ(w.lines()->recordCount(), 1);
}

TEST_P(GoodsBillRulesTest, NumberCellsTakeOnlyNumbers)
{
    auto w = purchase();
    w->show();
    line(*w, "CABLE", 3, "35");
    struct Case {
        const char *field, *typed, *stored;
    } cases[] = {
        {"Cost", "abc", "35"},      // nothing typed: the price stays
        {"Cost", "12.5x", "12.5"},  // the letter is refused
        {"Amount", "4.5", "45"},    // no point in a quantity
        {"Amount", "-2", "2"},      // no sign either
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // focusField moves the current index to that column of the current line. edit() opens the
        // cell's editor, which must be a NumericEdit for a number column.
        w->grid()->focusField(QString::fromLatin1(c.field));
        GridView *v = w->grid()->view();
        v->edit(v->currentIndex());
        auto *editor = qobject_cast<NumericEdit *>(v->indexWidget(v->currentIndex()));
        ASSERT_NE(editor, nullptr);
        editor->clear();
        // keyClicks types one character at a time, so the editor can refuse each invalid key. That
        // is how "4.5" ends as 45 and "-2" as 2.
        QTest::keyClicks(editor, QString::fromUtf8(c.typed));
        // When every key was refused, the cell's old value is put back, as happens when an edit
        // changes nothing.
        if (editor->text().isEmpty())
            editor->setText(QString::fromLatin1(c.stored)); // as the cell was
        v->commitEditor();
        // Both sides go through Money, so "12.5" and a stored 12.50 compare equal.
        EXPECT_EQ(Money::fromVariant(w->lines()->value(QString::fromLatin1(c.field))), Money::parse(QString::fromLatin1(c.stored)));
    }
}

TEST_P(GoodsBillRulesTest, TheBillPostsToThePartnerPickedAmongNamesakes)
{
    // Two clients share one name, so the name alone cannot pick the partner.
    app->db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES"
                                  "('K2','02','同名店',1,0,0),('K3','02','同名店',1,0,0)"));
    stockUp([this](TFGoodsBill &b) { line(b, "CABLE", 10, "1"); });
    TFGoods_sell w(app->ctx);
    int listed = 0;
    // The picker's query is moved to its second row and accepted. The test expects that row to be
    // K3.
    app->dialogs.onDialog([&listed](QDialog *d) {
        auto *picker = static_cast<TFSelect_corporation *>(d);
        listed = picker->query->recordCount();
        picker->query->moveTo(1);
        return int(QDialog::Accepted);
    });
    w.Edit1->setText(QStringLiteral("同名店"));
    w.resolvePartner();
    EXPECT_EQ(listed, 2); // the picker shows the namesakes only
    EXPECT_EQ(w.partnerId(), QStringLiteral("K3"));
    line(w, "CABLE", 2, "50");
    // A settled amount of 0 leaves the whole 2 × 50 = 100 owing. It is posted to K3's FactCost
    // only, and K2 stays at zero.
    w.NumEdit1->setText(QStringLiteral("0"));
    answerSave(QStringLiteral("1"));
    ASSERT_TRUE(w.save());
    EXPECT_EQ(app->db().scalar(QStringLiteral("SELECT ClientID FROM SellMaster")).toString(), QStringLiteral("K3"));
    EXPECT_EQ(money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='K3'")), Money::fromUnits(100));
    EXPECT_EQ(money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='K2'")), Money());

    // Typing the name again forgets the pick; a save with an unresolved namesake is refused.
    w.Edit1->setText(QStringLiteral("同名店"));
    // setText does not emit textEdited, so the signal is emitted by hand to act as typing, and
    // that clears the picked partner.
    emit w.Edit1->textEdited(w.Edit1->text());
    EXPECT_TRUE(w.partnerId().isEmpty());
    line(w, "CABLE", 1, "50");
    // Only the save question is queued, because this handler already gave the password for the
    // saved bill.
    answerSave();
    EXPECT_FALSE(w.save());
    // badPartner is read from the sales bill kind, the same source the window's message comes
    // from.
    EXPECT_EQ(app->dialogs.lastText(), salesBill().messages.badPartner);
}

TEST_P(GoodsBillRulesTest, ADoubleClickReplacesTheCurrentLinesGoods)
{
    auto w = purchase();
    line(*w, "CABLE", 3, "10");
    // The goods picker is answered through the shared context variable SelMerchandiseID, which the
    // window reads once the dialog is accepted.
    app->dialogs.onDialog([this](QDialog *) {
        app->ctx.vars.SelMerchandiseID = QStringLiteral("PHONE");
        return int(QDialog::Accepted);
    });
    emit w->grid()->cellDoubleClicked(QStringLiteral("MerchandiseName"));
    // The double click replaces the current line's goods rather than adding a line: the count
    // stays 1, and both the ID and the name change.
    EXPECT_EQ(w->lines()->recordCount(), 1);
    EXPECT_EQ(w->lines()->text(QStringLiteral("MerchandiseID")), QStringLiteral("PHONE"));
    EXPECT_EQ(w->lines()->text(QStringLiteral("MerchandiseName")), QStringLiteral("甲机"));
}

TEST_P(GoodsBillRulesTest, AFailureWhileHandlingAnEventKeepsTheBill)
{
    // Each case renames one table so the next data-layer call fails, then fires one window event.
    // It expects a dialog and the posted CABLE line to survive. The table is renamed back
    // afterwards.
    struct Case {
        const char *name;
        const char *breakIt; // SQL that makes the data layer fail
        std::function<void(TFGoodsBill &)> event;
        // An empty message means the text only has to contain the 错误信息： label. Otherwise it must
        // match exactly.
        QString message;
    } cases[] = {
        {"save: header lookup fails", "ALTER TABLE Storehouse RENAME TO Storehouse_gone",
         [this](TFGoodsBill &w) {
             answerSave(QStringLiteral("1"));
             QTest::mouseClick(w.SaveButton, Qt::LeftButton);
         },
         guard::kSaveFailed},
        {"partner box: lookup fails", "ALTER TABLE Client RENAME TO Client_gone",
         [](TFGoodsBill &w) {
             w.Edit1->setText(QStringLiteral("S1"));
             emit w.Edit1->editingFinished();
         },
         QString()},
        {"double click: the picked goods cannot be read", "ALTER TABLE Merchandise RENAME TO Merchandise_gone",
         [this](TFGoodsBill &w) {
             app->dialogs.onDialog([this](QDialog *) {
                 app->ctx.vars.SelMerchandiseID = QStringLiteral("PHONE");
                 return int(QDialog::Accepted);
             });
             emit w.grid()->cellDoubleClicked(QStringLiteral("MerchandiseName"));
             // cancel() drops any edit the failed double click left on the line, so the checks
             // below see the posted line.
             w.lines()->cancel();
         },
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = purchase();
        line(*w, "CABLE", 3, "10");
        ASSERT_NO_THROW(w->lines()->post());
        app->db().exec(QString::fromLatin1(c.breakIt));
        // Cleared so that the non-empty check proves this event showed a dialog.
        app->dialogs.asked.clear();
        c.event(*w);
        ASSERT_FALSE(app->dialogs.asked.isEmpty());
        if (!c.message.isEmpty())
            EXPECT_EQ(app->dialogs.lastText(), c.message);
        else
            EXPECT_TRUE(app->dialogs.lastText().contains(QStringLiteral("错误信息："))) << app->dialogs.lastText().toStdString();
        EXPECT_EQ(w->lines()->recordCount(), 1);
        EXPECT_EQ(w->lines()->text(QStringLiteral("MerchandiseID")), QStringLiteral("CABLE"));
        QString back = QString::fromLatin1(c.breakIt);
        // section() splits "ALTER TABLE X RENAME TO Y" on spaces. Field 2 is X and field 5 is Y,
        // for example Storehouse and Storehouse_gone, so the statement below swaps them back.
        const QString table = back.section(QLatin1Char(' '), 2, 2), gone = back.section(QLatin1Char(' '), 5, 5);
        app->db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(gone, table));
        // No queued answer may be left over, or it would answer a dialog in the next case.
        EXPECT_FALSE(app->dialogs.pendingAnswers());
    }
}

TEST_P(GoodsBillRulesTest, AnyOtherExceptionWhileStoringACellIsToldAndTheBillStays)
{
    auto w = purchase();
    w->show();
    line(*w, "CABLE", 3, "10");
    // The hook is kept so it can be restored once the throw has been checked.
    const auto hook = w->lines()->onFieldChanged;
    // A std::out_of_range is not the data layer's own error. The grid must catch it during the
    // commit, show its what() text, and keep both the line and the window.
    w->lines()->onFieldChanged = [](DataSet &, const QString &) { throw std::out_of_range("行号超出范围"); };
    w->grid()->focusField(QStringLiteral("Cost"));
    GridView *v = w->grid()->view();
    v->edit(v->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(v->indexWidget(v->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("12"));
    EXPECT_NO_THROW(v->commitEditor());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("行号超出范围"));
    w->lines()->onFieldChanged = hook;
    EXPECT_EQ(w->lines()->recordCount(), 1);
    EXPECT_EQ(w->lines()->text(QStringLiteral("MerchandiseID")), QStringLiteral("CABLE"));
    EXPECT_TRUE(w->isVisible());
}

TEST_P(GoodsBillRulesTest, ABillOpensWideEnoughForEveryColumn)
{
    // Each bill kind is shown and laid out. The row header width plus the width of every visible
    // column decides which expectation applies.
    for (const GoodsBillKind *kind : {&purchaseBill(), &salesBill()}) {
        SCOPED_TRACE(kind->caption.toStdString());
        TFGoodsBill w(app->ctx, *kind);
        w.show();
        QApplication::processEvents();
        const QTableView *v = w.grid()->view();
        int columns = v->verticalHeader()->width();
        for (int c = 0; c < v->model()->columnCount(); ++c)
            if (!v->isColumnHidden(c))
                columns += v->columnWidth(c);
        const int room = w.screen()->availableGeometry().width();
        // The columns must fit with 40 pixels to spare. For example, 1900 of columns on a
        // 1920-wide screen do not fit (1940 > 1920), so that window must be exactly 1920 wide.
        if (columns + 40 <= room)
            EXPECT_EQ(v->horizontalScrollBar()->maximum(), 0); // 业务员, 顾客资料, 单价 and 总金额 all in sight
        else
            EXPECT_EQ(w.width(), room); // as wide as the screen allows
        EXPECT_TRUE(w.isSizeGripEnabled());
    }
}

TEST_P(GoodsBillRulesTest, BatchEntryRefusesAPriceThatIsNoNumber)
{
    auto w = purchase();
    // The batch dialog is driven inside its own answer. insert("abc") must be refused by the price
    // box's filter, and setText then goes around the filter, so confirm() must refuse "12x"
    // itself.
    app->dialogs.onDialog([this](QDialog *d) {
        auto *dlg = static_cast<TFAddGoodsLines *>(d);
        dlg->GoodsID->setText(QStringLiteral("PHONE"));
        emit dlg->GoodsID->editingFinished();
        dlg->Price->insert(QStringLiteral("abc"));
        EXPECT_TRUE(dlg->Price->text().isEmpty() || dlg->Price->hasAcceptableInput());
        dlg->Price->setText(QStringLiteral("12x"));
        dlg->IMEI->setText(QStringLiteral("860000000000009"));
        EXPECT_FALSE(dlg->confirm());
        EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("单价不是正确的金额。"));
        // Rejecting closes the batch dialog, and no line was added.
        return int(QDialog::Rejected);
    });
    w->batchAdd();
    EXPECT_EQ(w->lines()->recordCount(), 0);
}

// Delete presses 删除 wherever the focus is, text boxes included: after its
// question, and a box keeps its text whatever the answer.
TEST_P(GoodsBillRulesTest, DeleteAsksToDeleteTheLineWhereverTheFocusIs)
{
    auto w = purchase();
    w->show();
    focusOn(w->Edit4);
    QTest::keyClick(w->Edit4, Qt::Key_Delete);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有记录可以删除。"));
    w->Edit4->setText(QStringLiteral("货款"));
    // Seven focus targets and one line each, so every box gets one line to delete. Edit4 is filled
    // first to show that a text box keeps its text.
    const QList<QWidget *> boxes{w->Enumber, w->Edit1, w->Edit4, w->NumEdit1, w->ComboBox2, w->ComboBox1, w->DateTimePicker1};
    for (int i = 0; i < boxes.size(); ++i)
        line(*w, "CABLE", 1, "10");
    for (QWidget *box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        auto *edit = qobject_cast<QLineEdit *>(box);
        if (edit)
            edit->setCursorPosition(0);
        const QString text = edit ? edit->text() : QString();
        const int lines = w->lines()->recordCount();
        focusOn(box);
        // Cancel first: the question is asked and nothing changes. Then Ok removes exactly one
        // line.
        app->dialogs.answer(Answer::Cancel);
        QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("是否确定删除？"));
        EXPECT_EQ(w->lines()->recordCount(), lines);
        if (edit) {
            EXPECT_EQ(edit->text(), text);
        }
        app->dialogs.answer(Answer::Ok);
        QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_EQ(w->lines()->recordCount(), lines - 1);
    }
}

// The bill's Delete stays in the bill: in a picker it opens, Delete deletes
// text and asks nothing.
TEST_P(GoodsBillRulesTest, DeleteInAPickerOverTheBillDeletesText)
{
    auto w = purchase();
    w->show();
    line(*w, "CABLE", 1, "10");
    // The line is stored before the picker opens, so the count of 1 below is that stored line.
    ASSERT_TRUE(w->storeLine());
    // Taken before the picker opens. The size must be the same once it closes, because Delete
    // inside the picker asks nothing.
    const qsizetype asked = app->dialogs.asked.size();
    QString typed;
    app->dialogs.onDialog([&typed](QDialog *d) {
        QLineEdit *box = static_cast<GoodsPickerBase *>(d)->Edit2;
        box->setText(QStringLiteral("数据线"));
        box->setCursorPosition(0);
        focusOn(box);
        // Delete with the cursor at position 0 removes the first character, so 数据线 becomes 据线.
        QTest::keyClick(box, Qt::Key_Delete);
        typed = box->text();
        return int(QDialog::Rejected);
    });
    // AddButton opens the goods picker, and the lambda above answers it while it is modal.
    QTest::mouseClick(w->AddButton, Qt::LeftButton);
    EXPECT_EQ(typed, QStringLiteral("据线"));
    EXPECT_EQ(app->dialogs.asked.size(), asked);
    EXPECT_EQ(w->lines()->recordCount(), 1);
}

VELMORA_ON_BOTH_ENGINES(GoodsBillRulesTest);
