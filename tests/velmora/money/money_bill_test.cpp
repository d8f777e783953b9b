// Saving money bills through their window on both engines: partner balances
// moved the right way, the credit-limit question, the rows written, and the
// refusals that must leave the database untouched.
#include "helpers.h"
#include "money_fixture.h"
#include "report_preview.h"

#include <QFile>

namespace {
// The question text a save shows when the new balance would pass the partner's limit; the table
// below expects it only where the asks flag is set.
const QString kLimit = QStringLiteral("金额已经超过往来限额，是否继续？");
// The message expected to be shown last after every successful save.
const QString kSaved = QStringLiteral("单据保存成功。");
} // namespace

// Every partner owes or is owed 200 (the system partner 0) with a limit of 300
// (or none); each bill takes 300 in cash and 200 by bank.
TEST_P(MoneyBillTest, BalancesLimitQuestionAndRowsByKindAndPartner)
{
    // One row of the table: the bill kind, the partner as typed, the ClientID it must resolve to,
    // the ClientUpper written before the bill, the partner's FactCost expected after saving, and
    // whether the limit question must appear.
    struct Case {
        const MoneyBillKind &kind;
        const char *partner; // as typed: a name or a number
        const char *clientId;
        int limit;
        const char *factCostAfter;
        bool asks;
    };
    // Each bill totals 500. For example, a receipt from K1 takes 200 to 200-500 = -300, and a
    // receipt from S1 takes it to 200+500 = 700, which passes 300 and asks. With limit 0 the same
    // 700 asks nothing. Payments reverse the direction and never ask, while partner 1000 stays at
    // 0 on every kind.
    const Case cases[] = {
        // receipt: credit, asked
        {gatheringBill(), "客户乙", "K1", 300, "-300", false},
        {gatheringBill(), "供应商甲", "S1", 300, "700", true},
        {gatheringBill(), "S1", "S1", 0, "700", false}, // no limit, partner typed by number
        {gatheringBill(), "1000", "1000", 300, "0", false},
        // payment: debit, never asked
        {paymentBill(), "客户乙", "K1", 300, "700", false},
        {paymentBill(), "供应商甲", "S1", 300, "-300", false},
        {paymentBill(), "1000", "1000", 300, "0", false},
        // other income: credit, asked
        {otherEarningBill(), "客户乙", "K1", 300, "-300", false},
        {otherEarningBill(), "供应商甲", "S1", 300, "700", true},
        {otherEarningBill(), "1000", "1000", 300, "0", false},
        // expense: debit, asked; the system partner is checked though never posted
        {chargeBill(), "客户乙", "K1", 300, "700", true},
        {chargeBill(), "供应商甲", "S1", 300, "-300", false},
        {chargeBill(), "1000", "1000", 300, "0", true},
        {chargeBill(), "1000", "1000", 0, "0", false},
    };
    // Client rows are reset at the top of each round, so every case starts from 200 and 200
    // whatever the previous bill posted.
    Database &db = app->db();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.caption.toStdString() + " " + c.clientId + " limit " + std::to_string(c.limit));
        // ClientUpper is set on every client, including partner 1000, because the expense cases
        // show the limit is checked for it even though its FactCost is never changed.
        db.exec(QStringLiteral("UPDATE Client SET FactCost=CASE WHEN ClientID IN ('K1','S1') THEN 200 ELSE 0 END, ClientUpper=:u"),
                {{QStringLiteral("u"), c.limit}});
        // Cleared so that asked() below sees only the dialogs of this round's save.
        app->dialogs.asked.clear();
        auto w = open(c.kind, c.partner);
        w->resolvePartner();
        // Itemised kinds need an item on each line: ItemTypeID 0 is the income item and any other
        // type uses an expense item, matching the rows the fixture inserts.
        const bool itemised = c.kind.shape == MoneyLineShape::ItemAndAccount;
        const char *item = !itemised ? nullptr : c.kind.itemType == 0 ? "100%返利" : "房租";
        line(*w, cash, "300", item);
        line(*w, bank, "200", item);
        // Read before saving because a successful save moves the box on to a new number, which is
        // checked further down.
        const QString number = w->Enumber->text();
        // answerSave queues the confirmation and the password. The limit question, when it comes,
        // needs one more Ok queued after them.
        answerSave();
        if (c.asks)
            app->dialogs.answer(Answer::Ok);
        // On failure, every dialog text shown is printed, so the refusal that stopped the save is
        // visible in the test output.
        ASSERT_TRUE(w->save()) << app->dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(asked(kLimit), c.asks);
        EXPECT_EQ(app->dialogs.lastText(), kSaved);
        EXPECT_EQ(money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID=:c"), {{QStringLiteral("c"), QString::fromLatin1(c.clientId)}}),
                  Money::parse(QString::fromLatin1(c.factCostAfter)));
        // The master row keeps the resolved id, so a partner typed as "S1" or "1000" is stored as
        // that id.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT ClientID FROM %1 WHERE OrderID=:o").arg(c.kind.masterTable),
                            {{QStringLiteral("o"), number}}).toString(),
                  QString::fromLatin1(c.clientId));
        // Ordering by RecordID puts the cash line first and the bank line second, in the order
        // they were typed.
        const RowSet lines = db.query(QStringLiteral("SELECT AccountID, AccountName, Cost FROM %1 WHERE OrderID=:o ORDER BY RecordID")
                                          .arg(c.kind.detailTable),
                                      {{QStringLiteral("o"), number}});
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines.value(0, 1).toString(), QStringLiteral("现金"));
        EXPECT_EQ(lines.value(1, 1).toString(), QStringLiteral("银行"));
        EXPECT_EQ(Money::fromVariant(lines.value(1, 2)), Money::parse(QStringLiteral("200")));
        // Income against expense counts only lines without a handset.
        const QString kept = itemised ? QStringLiteral("ItemName IS NOT NULL") : QStringLiteral("IMEI IS NULL");
        // Itemised detail rows must carry their ItemName, and settlement rows must have no IMEI;
        // both lines pass in either case, giving 2.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE OrderID='%2' AND %3").arg(c.kind.detailTable, number, kept)), 2);
        // Fund account balances are never stored.
        EXPECT_EQ(money(QStringLiteral("SELECT sum(FactCost) FROM CostAccount")), Money());
        // Ready for the next bill: a new number, no lines.
        EXPECT_NE(w->Enumber->text(), number);
        // After a save the grid is empty, so the next round's line() starts on a fresh bill.
        EXPECT_EQ(w->lines()->recordCount(), 0);
        ++n;
    }
    // n reaches the case count only if no ASSERT ended the loop early.
    EXPECT_EQ(n, int(std::size(cases)));
}

// Covers both debit kinds: a line's account that is removed between choosing it and saving must
// stop the whole save.
TEST_P(MoneyBillTest, APaymentWhoseAccountWasDeletedMeanwhileWritesNothing)
{
    for (const MoneyBillKind *kind : {&paymentBill(), &chargeBill()}) {
        SCOPED_TRACE(kind->caption.toStdString());
        // Inserted again on each round because the previous round deleted it.
        app->db().exec(QStringLiteral("INSERT INTO CostAccount(AccountName, Cost, FactCost) VALUES('备用金',0,0)"));
        const QString spare = accountId("备用金");
        auto w = open(*kind);
        line(*w, cash, "100", kind->shape == MoneyLineShape::ItemAndAccount ? "房租" : nullptr);
        // The first line is posted so that the second, on the spare account, is a separate record.
        w->lines()->post();
        w->lines()->append();
        if (kind->shape == MoneyLineShape::ItemAndAccount)
            w->setLineItem(itemId("水电"), QStringLiteral("水电"));
        w->setLineAccount(QStringLiteral("AccountName"), spare, QStringLiteral("备用金"));
        w->lines()->setValue(QStringLiteral("Cost"), QStringLiteral("50"));
        // Deleted only after the line points at it, so the account exists when chosen and is
        // missing only when the save checks it.
        app->db().exec(QStringLiteral("DELETE FROM CostAccount WHERE AccountName='备用金'"));
        answerSave();
        EXPECT_FALSE(w->save());
        EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有备用金这个资金帐户。"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ") + kind->masterTable), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ") + kind->detailTable), 0);
        // K1 keeps its 200, so no partner posting happened before the refusal.
        EXPECT_EQ(money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='K1'")), Money::parse(QStringLiteral("200")));
        // The bill stays on screen as it was.
        EXPECT_EQ(w->lines()->recordCount(), 2);
        // Both lines stay on screen: 100 + 50 = 150.
        EXPECT_EQ(w->total(), Money::parse(QStringLiteral("150")));
    }
}

// An unfinished line refuses the save when it is the only line, and is silently left out when a
// finished line comes before it.
TEST_P(MoneyBillTest, AnUnfinishedLastLineIsDroppedAndAsTheOnlyLineRefused)
{
    struct Case {
        const MoneyBillKind &kind;
        const char *item;
        QString noLines;
        // The expected value starts from 200. A receipt or other income of 300 gives -100, and an
        // expense of 300 gives 500; the unfinished 80 never counts.
        const char *factCostAfter; // of the receivable 200 after 300
    };
    // The message comes from the first check the line fails. Gathering has no item and stops on
    // the account, while the itemised kinds stop on their item.
    const Case cases[] = {{gatheringBill(), nullptr, QStringLiteral("请选择资金帐户。"), "-100"},
                          {otherEarningBill(), "100%返利", QStringLiteral("请选择收入项目。"), "-100"},
                          {chargeBill(), "房租", QStringLiteral("请选择支出项目。"), "500"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.caption.toStdString());
        // As the only line: refused, nothing written.
        auto w = open(c.kind);
        w->lines()->append(); // no account, no item
        w->lines()->setValue(QStringLiteral("Cost"), QStringLiteral("80"));
        answerSave();
        EXPECT_FALSE(w->save());
        EXPECT_EQ(app->dialogs.lastText(), c.noLines);
        // A refused save writes no master row.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ") + c.kind.masterTable), 0);

        // After a finished line: dropped, the bill saved with the other and its total.
        app->db().exec(QStringLiteral("UPDATE Client SET FactCost=200"));
        line(*w, cash, "300", c.item);
        w->lines()->post();
        w->lines()->append();
        w->lines()->setValue(QStringLiteral("Cost"), QStringLiteral("80"));
        answerSave(); // a refused save leaves the password to ask
        ASSERT_TRUE(w->save()) << app->dialogs.texts().join(u'|').toStdString();
        // Only the finished 300 line is written; the trailing 80 line is dropped.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ") + c.kind.detailTable), 1);
        EXPECT_EQ(money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='K1'")),
                  Money::parse(QString::fromLatin1(c.factCostAfter)));
    }
}

// Each header refusal has its own text per kind. An empty partner gives the payer or payee text,
// an unknown name gives the not-found text, no lines gives the account or item text, and a blank
// or unknown warehouse gives the warehouse texts.
TEST_P(MoneyBillTest, TheHeaderChecksSayEachKindsOwnText)
{
    struct Case {
        const MoneyBillKind &kind;
        const char *partner;
        bool withLine;
        const char *storehouse; // nullptr: as proposed
        QString expected;
    };
    // Gathering and other income name the payer, while payment and expense name the payee; the
    // table pairs them that way.
    const QString payer = QStringLiteral("请选择付款单位，便于应收应付统计。");
    const QString payee = QStringLiteral("请选择收款单位，便于应收应付统计。");
    const Case cases[] = {
        {gatheringBill(), "", true, nullptr, payer},
        {paymentBill(), "", true, nullptr, payee},
        {otherEarningBill(), "", true, nullptr, payer},
        {chargeBill(), "", true, nullptr, payee},
        {gatheringBill(), "无名氏", true, nullptr, QStringLiteral("往来单位中没有该付款单位。")},
        {paymentBill(), "无名氏", true, nullptr, QStringLiteral("往来单位中没有该收款单位。")},
        {otherEarningBill(), "无名氏", true, nullptr, QStringLiteral("往来单位中没有该付款单位。")},
        {chargeBill(), "无名氏", true, nullptr, QStringLiteral("往来单位中没有该收款单位。")},
        {gatheringBill(), "客户乙", false, nullptr, QStringLiteral("请选择资金帐户。")},
        {paymentBill(), "客户乙", false, nullptr, QStringLiteral("请选择资金帐户。")},
        {otherEarningBill(), "客户乙", false, nullptr, QStringLiteral("请选择收入项目。")},
        {chargeBill(), "客户乙", false, nullptr, QStringLiteral("请选择支出项目。")},
        {gatheringBill(), "客户乙", true, "", QStringLiteral("请选择仓库。")},
        {paymentBill(), "客户乙", true, "旧仓", QStringLiteral("请选择正确的仓库。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.caption.toStdString() + " → " + c.expected.toStdString());
        auto w = open(c.kind, c.partner);
        // Cases marked withLine get one finished line, so the refusal comes from the header and
        // not from the lines.
        if (c.withLine)
            line(*w, cash, "10",
                 c.kind.shape != MoneyLineShape::ItemAndAccount ? nullptr : c.kind.itemType == 0 ? "100%返利" : "房租");
        if (c.storehouse) {
            // Made editable so that a blank name or a name outside the list can be typed.
            w->ComboBox1->setEditable(true);
            w->ComboBox1->setEditText(QString::fromUtf8(c.storehouse));
        }
        answerSave();
        EXPECT_FALSE(w->save());
        EXPECT_EQ(app->dialogs.lastText(), c.expected);
    }
    // Not one of the refused saves wrote a gathering master row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM GatheringMaster")), 0);
}

// The duplicate number is caught before posting. The first save takes K1 from 200 to 190, and the
// refused 20 would have made 170.
TEST_P(MoneyBillTest, TheSameNumberSavedTwiceIsRefused)
{
    auto w = open(gatheringBill());
    const QString number = w->Enumber->text();
    line(*w, cash, "10");
    answerSave();
    ASSERT_TRUE(w->save());
    w->Enumber->setText(number);
    line(*w, cash, "20");
    // Only Ok is queued: after one save in this window the password is not asked again.
    app->dialogs.answer(Answer::Ok);
    EXPECT_FALSE(w->save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("单据号不能相同。"));
    EXPECT_EQ(money(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='K1'")), Money::parse(QStringLiteral("190")));
}

// The password is pending on open and cleared by a save, so a second save passes with
// answerSave(false). An unknown clerk clears the box and CurClerkID, which sets it pending again.
TEST_P(MoneyBillTest, TheClerksPasswordIsAskedAgainOnlyAfterAChange)
{
    auto w = open(gatheringBill());
    EXPECT_TRUE(w->passwordPending());
    line(*w, cash, "10");
    answerSave();
    ASSERT_TRUE(w->save());
    EXPECT_FALSE(w->passwordPending());
    line(*w, cash, "10");
    // No password handler is queued, so this save succeeds only if the password is not asked.
    answerSave(false);
    ASSERT_TRUE(w->save());
    // An unknown clerk empties the box and the kept number.
    w->ComboBox2->setEditText(QStringLiteral("无此人"));
    w->resolveClerk();
    EXPECT_TRUE(w->passwordPending());
    EXPECT_TRUE(w->ComboBox2->currentText().isEmpty());
    EXPECT_TRUE(app->ctx.vars.CurClerkID.isEmpty());
    line(*w, cash, "10");
    app->dialogs.answer(Answer::Ok);
    // Ok alone reaches the clerk check, which refuses because the clerk was cleared.
    EXPECT_FALSE(w->save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请选择经手人。"));
}

// Closing with a line in edit asks whether to save. An Ok that leads to a refused save keeps the
// window open with its line, while Cancel drops the line and closes.
TEST_P(MoneyBillTest, ClosingWithALineInEditAndARefusedSaveKeepsTheWindowOpen)
{
    auto w = open(gatheringBill(), "");
    w->show();
    line(*w, cash, "10");
    app->dialogs.answer(Answer::Ok); // 记录已经被修改，是否确定保存？
    // The save answers are queued after the close question's Ok, because the close triggers that
    // question first.
    answerSave();
    QTest::mouseClick(w->CloseButton, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    // The partner was opened empty, so the save stops on the payer text.
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请选择付款单位，便于应收应付统计。"));
    EXPECT_EQ(w->lines()->recordCount(), 1);
    // Cancel on the question drops the line and closes.
    w->lines()->edit();
    app->dialogs.answer(Answer::Cancel);
    QTest::mouseClick(w->CloseButton, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
}

TEST_P(MoneyBillTest, DeleteAsksAndWorksWhereverTheFocusIs)
{
    auto w = open(gatheringBill());
    w->show();
    focusOn(w->Edit4);
    QTest::keyClick(w->Edit4, Qt::Key_Delete);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有记录可以删除。"));
    line(*w, cash, "10");
    line(*w, bank, "20");
    app->dialogs.answer(Answer::Ok);
    focusOn(w->Edit4);
    QTest::keyClick(w->Edit4, Qt::Key_Delete);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("是否确定删除？"));
    EXPECT_EQ(w->lines()->recordCount(), 1);
    EXPECT_EQ(w->total(), Money::parse(QStringLiteral("10")));
}

// Delete in a header box or the summary asks to delete the current line: no
// keeps the lines and the box's text, yes deletes that line and no other.
TEST_P(MoneyBillTest, DeleteInAHeaderBoxAsksToDeleteTheCurrentLine)
{
    // Four header boxes, each with text, take turns receiving Delete.
    auto w = open(gatheringBill());
    w->show();
    w->Edit4->setText(QStringLiteral("货款"));
    const QList<QWidget *> boxes{w->Enumber, w->Edit1, w->Edit4, w->ComboBox2};
    // Five lines, amounts 1 to 5, so that each of the four boxes can delete the second line and a
    // second line still remains. The amounts go 1,2,3,4,5 → 1,3,4,5 → 1,4,5 → 1,5 → 1.
    for (int amount = 1; amount <= boxes.size() + 1; ++amount)
        line(*w, cash, QByteArray::number(amount).constData());
    DataSet *l = w->lines();
    l->post();
    // Reads the Cost of every line in row order, so a deletion shows as a missing amount.
    auto amounts = [l] {
        QStringList out;
        for (int r = 0; r < l->recordCount(); ++r)
            out << Money::fromVariant(l->valueAt(r, l->fieldIndex(QStringLiteral("Cost")))).toString(0);
        return out;
    };
    for (QWidget *box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        auto *combo = qobject_cast<QComboBox *>(box);
        QLineEdit *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(box);
        // With the cursor at the start, a plain Delete would remove the first character, so an
        // unchanged text shows the key was taken by the bill.
        edit->setCursorPosition(0);
        const QString text = edit->text();
        ASSERT_FALSE(text.isEmpty());
        // Record 1 is made current each round so that the deletion targets the second line.
        ASSERT_TRUE(l->moveTo(1));
        QStringList kept = amounts();
        focusOn(box);
        // Cancel first: the line list and the box text must both stay as they were.
        app->dialogs.answer(Answer::Cancel);
        QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("是否确定删除？"));
        EXPECT_EQ(amounts(), kept);
        EXPECT_EQ(edit->text(), text);
        app->dialogs.answer(Answer::Ok);
        QTest::keyClick(box, Qt::Key_Delete);
        kept.removeAt(1);
        EXPECT_EQ(amounts(), kept);
        EXPECT_EQ(edit->text(), text);
    }
    w.reset(); // taken down with the focus in the handler box: no handler runs on the remains
}

// Rejecting the partner picker clears both the typed name and the resolved id, so a later save
// cannot post to the earlier partner.
TEST_P(MoneyBillTest, CancellingThePartnerPickerEmptiesTheBox)
{
    for (const MoneyBillKind *kind : {&gatheringBill(), &chargeBill()}) {
        SCOPED_TRACE(kind->caption.toStdString());
        auto w = open(*kind);
        w->resolvePartner();
        ASSERT_EQ(w->partnerId(), QStringLiteral("K1"));
        // The picker dialog returns Rejected, the same as pressing its cancel.
        app->dialogs.onDialog([](QDialog *) { return int(QDialog::Rejected); });
        QTest::mouseClick(w->SelectButton, Qt::LeftButton);
        EXPECT_TRUE(w->Edit1->text().isEmpty());
        EXPECT_TRUE(w->partnerId().isEmpty());
        // Saved so, it asks for the partner: nothing posts to the old one.
        line(*w, cash, "10", kind->shape == MoneyLineShape::ItemAndAccount ? "房租" : nullptr);
        answerSave();
        EXPECT_FALSE(w->save());
        // Each kind shows its own noPartner text.
        EXPECT_EQ(app->dialogs.lastText(), kind->messages.noPartner);
    }
}

TEST_P(MoneyBillTest, TheFooterStaysUnderItsColumnsAfterASave)
{
    for (const MoneyBillKind *kind : {&gatheringBill(), &otherEarningBill()}) {
        SCOPED_TRACE(kind->caption.toStdString());
        auto w = open(*kind);
        w->show();
        const char *item = kind->shape == MoneyLineShape::ItemAndAccount ? "100%返利" : nullptr;
        // Ten lines make the row numbers two digits wide, which widens the grid's number column.
        for (int i = 0; i < 10; ++i) // two-digit line numbers
            line(*w, cash, "10", item);
        // Waits so that layout and painting settle before the footer position is read.
        QTest::qWait(50);
        EXPECT_EQ(w->grid()->footerPaintedLeft(), w->grid()->firstColumnLeft());
        answerSave();
        ASSERT_TRUE(w->save()) << app->dialogs.texts().join(u'|').toStdString();
        QTest::qWait(50);
        // Guards against an empty grid, where there is no column to compare the footer with.
        ASSERT_GE(w->grid()->firstColumnLeft(), 0);
        EXPECT_EQ(w->grid()->footerPaintedLeft(), w->grid()->firstColumnLeft());
    }
}

// reportData builds the print variables from the unsaved screen: 300 + 200.5 gives SumCost 500.50,
// and BigMoney is MoneyToChinese of that 500.5.
TEST_P(MoneyBillTest, PrintingAnUnsavedBillFillsItsTemplate)
{
    auto w = open(gatheringBill());
    line(*w, cash, "300");
    line(*w, bank, "200.5");
    w->Edit4->setText(QStringLiteral("货款"));
    const ReportData d = w->reportData();
    EXPECT_EQ(d.variables.value(QStringLiteral("TableID")), w->Enumber->text());
    EXPECT_EQ(d.variables.value(QStringLiteral("StoreName")), QStringLiteral("门市"));
    EXPECT_EQ(d.variables.value(QStringLiteral("Client")), QStringLiteral("客户乙"));
    EXPECT_EQ(d.variables.value(QStringLiteral("Clerk")), QStringLiteral("张三"));
    EXPECT_EQ(d.variables.value(QStringLiteral("SumCost")), QStringLiteral("500.50"));
    EXPECT_EQ(d.variables.value(QStringLiteral("BigMoney")), MoneyToChinese(Money::parse(QStringLiteral("500.5"))));
    // The template is read from the report folder the build defines, and it must render with no
    // error and show the bank line and the summary.
    QFile f(QStringLiteral(VELMORA_REPORT_DIR "/Money_gathering.html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString error;
    const QString html = renderReport(QString::fromUtf8(f.readAll()), d, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("银行")));
    EXPECT_TRUE(html.contains(QStringLiteral("货款")));

    // The transfer: no partner, no warehouse; BigMoney of its one amount.
    auto t = open(moneyTransferBill());
    line(*t, cash, "1000");
    t->setLineAccount(QStringLiteral("InAccountName"), bank, QStringLiteral("银行"));
    const ReportData td = t->reportData();
    EXPECT_FALSE(td.variables.contains(QStringLiteral("Client")));
    EXPECT_FALSE(td.variables.contains(QStringLiteral("StoreName")));
    EXPECT_EQ(td.variables.value(QStringLiteral("BigMoney")), MoneyToChinese(Money::parse(QStringLiteral("1000"))));
}

VELMORA_ON_BOTH_ENGINES(MoneyBillTest);
