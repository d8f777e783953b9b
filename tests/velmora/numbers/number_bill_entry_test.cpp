// Entering number bills through their windows on both engines: batches that
// would outgrow their columns, a number twice on one bill, the order of the
// save's checks, what a failed save says, and where the focus goes after a
// choice.
#include "dbgrid.h"
#include "guard.h"
#include "number_bill_fixture.h"
#include "text_width.h"

#include <QComboBox>

namespace {

const QString kNumber = QStringLiteral("Number");

// Adds helpers for opening a bill window and typing single lines onto the shared number bill
// fixture.
class NumberBillEntryTest : public NumberBillWindowTest {
protected:
    std::unique_ptr<TFNumberBill> open(const NumberBillKind &kind)
    {
        auto w = std::make_unique<TFNumberBill>(app->ctx, kind);
        // Only kinds that have a receiving box (the transfer) get it set. 一店二楼 is the one
        // Storehouse row the fixture inserts.
        if (w->InStoreBox)
            w->InStoreBox->setCurrentText(QStringLiteral("一店二楼"));
        return w;
    }
    // A number typed into a new line and stored; false when the line was refused.
    static bool typeLine(TFNumberBill &w, const QString &number)
    {
        w.lines()->append();
        w.lines()->setValue(kNumber, number);
        // A refused line throws AbortError from post. That turns into false, and the line stays in
        // edit.
        try {
            w.lines()->post();
            return true;
        } catch (const AbortError &) {
            return false;
        }
    }
    // The number a bill of this kind can take: in stock for those that take out.
    static QString numberFor(const NumberBillKind &kind)
    {
        // A stock-in takes a number not yet held. The other kinds take out 13900000001, so each
        // test stocks that number first.
        return kind.isStockIn() ? QStringLiteral("13800000001") : QStringLiteral("13900000001");
    }
};

const NumberBillKind *const kAllKinds[] = {&numberStockInBill(), &numberSaleBill(), &numberTransferBill(),
                                            &numberLossBill()};

TEST_P(NumberBillEntryTest, ABatchWhoseNumbersOrCardsOutgrowTheirColumnsIsRefusedBeforeAnyLine)
{
    TFNumber_operation_stock w(app->ctx);
    // prefix24 is 24 ones. nines24 and nines25 are runs of 24 and 25 nines.
    const QString prefix24(24, u'1'), nines24(24, u'9'), nines25(25, u'9');
    const QString numberTooLong = QStringLiteral("号码段加起始号码得到号码“%1”，共26个字符，号码最多25个字符。");
    // Worked lengths for the cases. Prefix24 plus "1" is exactly 25 characters. Prefix24 plus "10"
    // is 26. With prefix "1" and first nines24, the first number is 25 characters, but the second
    // (count 2) carries to "11" followed by 24 zeros, which is 26. A card of nines25 plus one
    // becomes "1" followed by 25 zeros.
    const struct {
        const char *name;
        QString prefix, first, card, count, message;
        int added;
    } cases[] = {
        {"a number of 25 fits", prefix24, QStringLiteral("1"), {}, QStringLiteral("1"), {}, 1},
        {"prefix and first number past 25", prefix24, QStringLiteral("10"), {}, QStringLiteral("1"),
         numberTooLong.arg(prefix24 + QStringLiteral("10")), 0},
        // the first number fits; counting on carries into one more digit
        {"a number carrying past 25", QStringLiteral("1"), nines24, {}, QStringLiteral("2"),
         numberTooLong.arg(QStringLiteral("11") + QString(24, u'0')), 0},
        {"a card of 25 fits", QStringLiteral("139"), QStringLiteral("1"), nines25, QStringLiteral("1"), {}, 1},
        {"a card carrying from 25 nines to 26 digits", QStringLiteral("139"), QStringLiteral("2"), nines25,
         QStringLiteral("2"),
         QStringLiteral("起始卡号加数量得到卡号“%1”，共26个字符，卡号最多25个字符。").arg(QStringLiteral("1") + QString(25, u'0')),
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case measures against the row count before it, so only its own additions are
        // counted.
        const int before = w.lines()->recordCount();
        app->dialogs.asked.clear();
        bool accepted = false;
        // The handler fills prefix, first number, card and count, then confirms. The dialog counts
        // as accepted only if the check let it close with Accepted.
        app->dialogs.onDialog([&](QDialog *d) {
            auto *b = static_cast<TFNumber_operation_add *>(d);
            b->Edit1->setText(c.prefix);
            b->Edit2->setText(c.first);
            b->Edit3->setText(c.card);
            b->Edit5->setText(c.count);
            b->confirm();
            accepted = b->result() == QDialog::Accepted;
            return int(accepted ? QDialog::Accepted : QDialog::Rejected);
        });
        w.addLine();
        EXPECT_EQ(app->dialogs.lastText(), c.message);
        // A case is accepted exactly when it expects no message. A refused batch adds no line at
        // all.
        EXPECT_EQ(accepted, c.message.isEmpty());
        EXPECT_EQ(w.lines()->recordCount(), before + c.added);
    }
    // What the check lets through is stored whole.
    answerSave();
    // Only the two accepted batches are on the bill. A failed save prints every dialog text joined
    // by '|'.
    ASSERT_TRUE(w.save()) << app->dialogs.texts().join(u'|').toStdString();
    // The card line is stored under number 13900000001. The 25-character number reaches
    // StockDetail exactly once.
    EXPECT_EQ(text(QStringLiteral("SELECT Number FROM NumberBuyDetail WHERE SN = '%1'").arg(nines25)), QStringLiteral("13900000001"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockDetail WHERE IMEI = '%1'").arg(prefix24 + u'1')), 1);
}

TEST_P(NumberBillEntryTest, TheSameNumberTwiceOnABillIsRefusedAtTheLine)
{
    // Puts 13900000001 in stock, so the kinds that take numbers out have one to use.
    stock("门市", "神州行", {QStringLiteral("13900000001")});
    for (const NumberBillKind *kind : kAllKinds) {
        SCOPED_TRACE(kind->caption.toStdString());
        const QString bills = QStringLiteral("SELECT count(*) FROM %1").arg(kind->masterTable);
        const int before = count(bills);
        auto w = open(*kind);
        const QString n = numberFor(*kind);
        ASSERT_TRUE(typeLine(*w, n)) << app->dialogs.texts().join(u'|').toStdString();
        // Spaced, it is still the same number.
        EXPECT_FALSE(typeLine(*w, u' ' + n + u' '));
        // The message names the first line as holding the number already.
        EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("号码“%1”在本单据第1行已经输入，不能重复。").arg(n));
        // The refused line stays in edit with the number typed, so nothing of it is lost.
        EXPECT_TRUE(w->lines()->isEditing());
        EXPECT_EQ(w->lines()->text(kNumber).trimmed(), n);
        // The save stops at the same line, before anything is written.
        app->dialogs.asked.clear();
        // Only the confirmation is answered, since the save should stop before asking for a
        // password.
        answerSave(false);
        EXPECT_FALSE(w->save());
        // The stock check's message never appears, which shows the duplicate check came first.
        EXPECT_FALSE(app->dialogs.texts().contains(QStringLiteral("库存中没有该号码。")));
        EXPECT_EQ(count(bills), before);
    }
}

TEST_P(NumberBillEntryTest, TheWarehouseChecksComeBeforeTheLineBeingTyped)
{
    stock("门市", "神州行", {QStringLiteral("13900000001")});
    const struct {
        const NumberBillKind &kind;
        bool inBox; // the transfer's receiving warehouse, else the bill's own
        const char *message;
    } cases[] = {{numberStockInBill(), false, "请选择收货仓库。"},
                 {numberSaleBill(), false, "请选择销售仓库。"},
                 {numberTransferBill(), false, "请选择调出仓库。"},
                 {numberTransferBill(), true, "请选择调入仓库。"},
                 {numberLossBill(), false, "请选择报损仓库。"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        auto w = open(c.kind);
        const QString n = numberFor(c.kind);
        ASSERT_TRUE(typeLine(*w, n));
        // A second line the line check would refuse, still being typed.
        w->lines()->append();
        w->lines()->setValue(kNumber, n);
        QComboBox *box = c.inBox ? w->InStoreBox : w->ComboBox1;
        // Index -1 leaves the box with no warehouse selected.
        box->setCurrentIndex(-1);
        app->dialogs.asked.clear();
        answerSave(false);
        EXPECT_FALSE(w->save());
        // The dialogs are exactly the confirmation and then the warehouse message. So the
        // duplicate line was not yet checked.
        EXPECT_EQ(app->dialogs.texts(), (QStringList{QStringLiteral("是否确定保存？"), QString::fromUtf8(c.message)}));
        EXPECT_TRUE(w->lines()->isEditing());
        // With the warehouse there, the line check speaks.
        box->setCurrentIndex(0);
        answerSave(false);
        EXPECT_FALSE(w->save());
        EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("号码“%1”在本单据第1行已经输入，不能重复。").arg(n));
    }
}

// The stock-in save reports a text-width message naming the column, its limit and the length
// given. Loss and transfer saves show the fixed save-failed text.
TEST_P(NumberBillEntryTest, AFailedStockInTellsTheServersErrorTheOtherBillsTheirOwnText)
{
    stock("门市", "神州行", {QStringLiteral("13900000001")});
    const struct {
        const NumberBillKind &kind;
        const char *field;
        int width;
        QString said;
    } cases[] = {
        {numberStockInBill(), "SN", 25, textwidth::message(QStringLiteral("SN"), 25, 26)},
        {numberLossBill(), "Remark", 255, guard::kSaveFailed},
        {numberTransferBill(), "Remark", 255, guard::kSaveFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.caption.toStdString());
        const QString bills = QStringLiteral("SELECT count(*) FROM %1").arg(c.kind.masterTable);
        const int before = count(bills);
        auto w = open(c.kind);
        ASSERT_TRUE(typeLine(*w, numberFor(c.kind)));
        // One character more than the column takes fails the save on the server's side.
        w->lines()->edit();
        // One character more than the column's width, so the save is refused on the server's side.
        w->lines()->setValue(QString::fromLatin1(c.field), QString(c.width + 1, u'8'));
        w->lines()->post();
        app->dialogs.asked.clear();
        answerSave();
        EXPECT_FALSE(w->save());
        ASSERT_FALSE(app->dialogs.asked.isEmpty());
        EXPECT_EQ(app->dialogs.lastText(), c.said);
        EXPECT_EQ(app->dialogs.asked.last().buttons, MsgButtons::Ok);
        // Nothing was written. The bill count is unchanged, StockDetail still holds only the row
        // from stock(), the line remains on the bill, and no transaction is left open.
        EXPECT_EQ(count(bills), before);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockDetail")), 1);
        EXPECT_EQ(w->lines()->recordCount(), 1);
        EXPECT_FALSE(app->db().inTransaction());
    }
}

TEST_P(NumberBillEntryTest, AfterAChoiceTheFocusGoesIntoTheLinePastItsNumber)
{
    // Two numbers are stocked, so the selection dialog can list both and rows 0 and 1 can be
    // chosen.
    stock("门市", "神州行", {QStringLiteral("13900000001"), QStringLiteral("13900000002")});
    const struct {
        const NumberBillKind &kind;
        const char *field;
    } cases[] = {{numberSaleBill(), "ClerkName"}, {numberTransferBill(), "Remark"}, {numberLossBill(), "Remark"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.caption.toStdString());
        auto w = open(c.kind);
        w->show();
        // Focus starts on the add button, so the checks below show that addLine moved it.
        w->AddButton->setFocus();
        QStringList listed;
        answerSelect(&listed, {0, 1});
        w->addLine();
        ASSERT_EQ(w->lines()->recordCount(), 2);
        GridView *view = w->grid()->view();
        EXPECT_EQ(w->focusWidget(), view);
        // The field past the number differs by kind: ClerkName on a sale, Remark on a transfer or
        // loss.
        EXPECT_EQ(w->grid()->currentField(), QString::fromLatin1(c.field));
        // The cursor sits on the second, last added line.
        EXPECT_EQ(view->currentIndex().row(), 1);
        // Enter goes on in the line instead of choosing again.
        const qsizetype shown = app->dialogs.dialogsShown.size();
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(app->dialogs.dialogsShown.size(), shown);
    }
}

} // namespace

VELMORA_ON_BOTH_ENGINES(NumberBillEntryTest);
