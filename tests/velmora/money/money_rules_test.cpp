// The line rules of the money bills: the transfer's one line, lines that
// cannot be left unfinished, and the income and expense item dialog.
#include "dataset_model.h"
#include "money_fixture.h"
#include "select_money_item.h"
#include "window_catalog.h"
#include "bill_viewer.h"

#include <QDateEdit>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>

using MoneyRulesTest = MoneyBillTest;

// The transfer keeps exactly one line that needs both accounts. A second line is refused, and
// saving moves no partner balance.
TEST_P(MoneyRulesTest, TheTransferTakesOneLineWithBothAccounts)
{
    auto w = open(moneyTransferBill());
    EXPECT_FALSE(w->AddButton->isVisible() && !w->AddButton->isHidden());
    // The transfer window opens with its line already there.
    ASSERT_EQ(w->lines()->recordCount(), 1); // typed straight into the grid
    line(*w, cash, "500");

    // One account missing: the line cannot be left.
    EXPECT_THROW(w->lines()->post(), AbortError);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请选择资金帐户。"));

    // A second line is refused and nothing is added.
    w->setLineAccount(QStringLiteral("InAccountName"), cash, QStringLiteral("现金"));
    w->lines()->post();
    // Asking for another line after the first is posted gives the one-record text and adds
    // nothing.
    w->startLine();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("只能输入一条记录。"));
    EXPECT_EQ(w->lines()->recordCount(), 1);

    // The same account on both sides is accepted; no partner moves.
    answerSave();
    ASSERT_TRUE(w->save()) << app->dialogs.texts().join(u'|').toStdString();
    // Both account columns hold cash, so an account paired with itself is written unchanged.
    const RowSet saved = app->db().query(QStringLiteral("SELECT OutAccountID, OutAccountName, InAccountID, InAccountName, Cost FROM ChangeMoneyDetail"));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.value(0, 0).toString(), cash);
    EXPECT_EQ(saved.value(0, 2).toString(), cash);
    EXPECT_EQ(Money::fromVariant(saved.value(0, 4)), Money::parse(QStringLiteral("500")));
    // K1 200 + S1 200 = 400: the transfer touched no partner.
    EXPECT_EQ(money(QStringLiteral("SELECT sum(FactCost) FROM Client")), Money::parse(QStringLiteral("400")));
    // After the save the window offers a fresh single line.
    EXPECT_EQ(w->lines()->recordCount(), 1); // a fresh line to type into
}

TEST_P(MoneyRulesTest, ATransferWithoutALineOrWithAnAccountGoneIsRefused)
{
    auto w = open(moneyTransferBill());
    answerSave();
    // The untouched opening line counts as no line, so the save stops on the account text.
    EXPECT_FALSE(w->save()); // the untouched line is no line
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请选择资金帐户。"));

    app->db().exec(QStringLiteral("INSERT INTO CostAccount(AccountName, Cost, FactCost) VALUES('备用金',0,0)"));
    const QString spare = accountId("备用金");
    line(*w, cash, "20");
    w->setLineAccount(QStringLiteral("InAccountName"), spare, QStringLiteral("备用金"));
    // The receiving account is deleted after being chosen. The transfer reports a wrong account
    // here, where payment and expense report a missing one.
    app->db().exec(QStringLiteral("DELETE FROM CostAccount WHERE AccountName='备用金'"));
    answerSave();
    EXPECT_FALSE(w->save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请选择正确的资金帐户。"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ChangeMoneyMaster")), 0);
}

// Enter on the last cell first checks the line. A missing account shows only that text and keeps
// the line in edit; a complete line is posted and then only the one-record refusal appears.
TEST_P(MoneyRulesTest, EnterPastTheTransferLineChecksItBeforeRefusingASecond)
{
    auto w = open(moneyTransferBill());
    w->show();
    line(*w, cash, "500"); // the receiving account missing
    GridView *v = w->grid()->view();
    auto enterOnLastCell = [&] {
        // Walks left past hidden columns so that Enter is pressed on the last visible cell.
        int last = w->grid()->model()->columnCount() - 1;
        while (last > 0 && v->isColumnHidden(last))
            --last;
        v->setCurrentIndex(w->grid()->model()->index(w->lines()->recNo(), last));
        focusOn(v);
        // Cleared so that texts() holds only what this key press showed.
        app->dialogs.asked.clear();
        QTest::keyClick(v, Qt::Key_Return);
    };
    enterOnLastCell();
    EXPECT_EQ(app->dialogs.texts(), QStringList{QStringLiteral("请选择资金帐户。")});
    EXPECT_TRUE(w->lines()->isEditing());

    w->setLineAccount(QStringLiteral("InAccountName"), bank, QStringLiteral("银行"));
    enterOnLastCell();
    EXPECT_EQ(app->dialogs.texts(), QStringList{QStringLiteral("只能输入一条记录。")});
    EXPECT_EQ(w->lines()->recordCount(), 1);
    EXPECT_FALSE(w->lines()->isEditing()); // the good line was kept
}

// Each kind's header labels, buttons and tab order must follow its own layout: itemised bills put
// the partner box last and the delete and add buttons first, and the transfer has no partner,
// warehouse or add button.
TEST_P(MoneyRulesTest, EachBillShowsItsHeaderAndButtonsInItsOwnOrderAndTabsThroughThem)
{
    struct Case {
        const MoneyBillKind &kind;
        QStringList header; // the boxes' labels, left to right, row by row
        QStringList buttons;
    };
    const QStringList settlementButtons{QStringLiteral("保存"), QStringLiteral("关闭"), QStringLiteral("删除"),
                                        QStringLiteral("增加"), QStringLiteral("打印"), QStringLiteral("导出")};
    const QStringList itemisedButtons{QStringLiteral("删除"), QStringLiteral("增加"), QStringLiteral("保存"),
                                      QStringLiteral("关闭"), QStringLiteral("打印"), QStringLiteral("导出")};
    const Case cases[] = {
        {gatheringBill(),
         {QStringLiteral("单据号："), QStringLiteral("付款单位："), QStringLiteral("收款日期："), QStringLiteral("经手人："),
          QStringLiteral("仓库：")},
         settlementButtons},
        {paymentBill(),
         {QStringLiteral("单据号："), QStringLiteral("收款单位："), QStringLiteral("付款日期："), QStringLiteral("经手人："),
          QStringLiteral("仓库：")},
         settlementButtons},
        {otherEarningBill(),
         {QStringLiteral("单据号："), QStringLiteral("经手人："), QStringLiteral("收款日期："), QStringLiteral("付款单位：")},
         itemisedButtons},
        {chargeBill(),
         {QStringLiteral("单据号："), QStringLiteral("经手人："), QStringLiteral("付款日期："), QStringLiteral("收款单位：")},
         itemisedButtons},
        {moneyTransferBill(),
         {QStringLiteral("单据号："), QStringLiteral("经手人："), QStringLiteral("日期：")},
         {QStringLiteral("保存"), QStringLiteral("关闭"), QStringLiteral("删除"), QStringLiteral("打印"),
          QStringLiteral("导出")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.caption.toStdString());
        auto w = open(c.kind);
        w->show();
        QTest::qWait(10);
        // Widgets whose tops differ by more than half of a's height sort by row, and otherwise
        // sort left to right, giving reading order.
        const auto byPlace = [](QWidget *a, QWidget *b) {
            const QPoint pa = a->mapTo(a->window(), QPoint()), pb = b->mapTo(b->window(), QPoint());
            return qAbs(pa.y() - pb.y()) > a->height() / 2 ? pa.y() < pb.y() : pa.x() < pb.x();
        };
        // The labels above the grid, in reading order.
        QList<QWidget *> labels;
        // Only visible labels placed above the grid count as header labels.
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->isVisible() && l->mapTo(w.get(), QPoint()).y() < w->grid()->mapTo(w.get(), QPoint()).y())
                labels << l;
        std::sort(labels.begin(), labels.end(), byPlace);
        QStringList shown;
        for (QWidget *l : labels)
            shown << static_cast<QLabel *>(l)->text();
        EXPECT_EQ(shown, c.header);

        QList<QWidget *> buttons;
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->isVisible() && b != w->SelectButton)
                buttons << b;
        std::sort(buttons.begin(), buttons.end(), byPlace);
        QStringList captions;
        for (QWidget *b : buttons)
            captions << static_cast<QPushButton *>(b)->text();
        EXPECT_EQ(captions, c.buttons);

        // Tab follows the header, then the grid, the summary and the buttons.
        QHash<QWidget *, QString> named;
        named.insert(w->Enumber, QStringLiteral("单据号："));
        named.insert(w->Edit1, c.kind.partnerLabel);
        named.insert(w->DateTimePicker1, c.kind.dateLabel);
        named.insert(w->ComboBox2, QStringLiteral("经手人："));
        // The warehouse box is named for every kind, but the isVisible check below keeps it out
        // where the kind hides it.
        named.insert(w->ComboBox1, QStringLiteral("仓库："));
        named.insert(w->grid()->view(), QStringLiteral("grid"));
        named.insert(w->Edit4, QStringLiteral("摘要"));
        for (QWidget *b : buttons)
            named.insert(b, static_cast<QPushButton *>(b)->text());
        QStringList tabbed;
        QWidget *at = w->Enumber;
        // Follows the focus chain from the number box, recording each named visible widget once.
        // It stops at 200 steps so that a chain that loops without reaching every widget still
        // ends.
        for (int i = 0; i < 200 && tabbed.size() < named.size(); ++i, at = at->nextInFocusChain())
            if (named.contains(at) && at->isVisible() && !tabbed.contains(named.value(at)))
                tabbed << named.value(at);
        QStringList expected = c.header;
        expected << QStringLiteral("grid") << QStringLiteral("摘要") << c.buttons;
        EXPECT_EQ(tabbed, expected);
    }
}

// Posting a line without its item or account throws AbortError with that kind's text and leaves
// the line in edit. An expense line with an item but no account stops on the account.
TEST_P(MoneyRulesTest, ALineCannotBeLeftWithoutItsItemOrAccount)
{
    struct Case {
        const MoneyBillKind &kind;
        bool withItem;
        QString refusal;
    };
    const Case cases[] = {{gatheringBill(), false, QStringLiteral("请选择资金帐户。")},
                          {paymentBill(), false, QStringLiteral("请选择资金帐户。")},
                          {otherEarningBill(), false, QStringLiteral("请选择收入项目。")},
                          {chargeBill(), false, QStringLiteral("请选择支出项目。")},
                          {chargeBill(), true, QStringLiteral("请选择资金帐户。")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind.caption.toStdString() + " " + c.refusal.toStdString());
        auto w = open(c.kind);
        w->lines()->append();
        if (c.withItem)
            w->setLineItem(itemId("房租"), QStringLiteral("房租"));
        w->lines()->setValue(QStringLiteral("Cost"), QStringLiteral("5"));
        EXPECT_THROW(w->lines()->post(), AbortError);
        EXPECT_EQ(app->dialogs.lastText(), c.refusal);
        EXPECT_TRUE(w->lines()->isEditing());
    }
}

// A name typed into the account cell is not kept; the cell still shows the account chosen by
// line().
TEST_P(MoneyRulesTest, AccountCellsTakeNamesOnlyFromThePicker)
{
    auto w = open(gatheringBill());
    line(*w, bank, "5");
    w->lines()->setValue(QStringLiteral("AccountName"), QStringLiteral("随手打的"));
    EXPECT_EQ(w->lines()->text(QStringLiteral("AccountName")), QStringLiteral("银行"));
}

// The item dialog opens on the bill's own kind but lets another kind be chosen, and its search
// covers both kinds.
TEST_P(MoneyRulesTest, TheItemDialogOpensOnTheBillsKindAndSearchesBoth)
{
    for (const MoneyBillKind *kind : {&otherEarningBill(), &chargeBill()}) {
        SCOPED_TRACE(kind->caption.toStdString());
        auto w = open(*kind);
        // 增加: the dialog on the bill's own kind, then another kind's item, used as chosen.
        app->dialogs.onDialog([&](QDialog *d) {
            auto *s = static_cast<TFMoney_select *>(d);
            QStringList shown;
            for (int r = 0; r < s->query->recordCount(); ++r)
                shown << sqlvalue::toString(s->query->valueAt(r, s->query->fieldIndex(QStringLiteral("ItemName"))));
            // Only the items of the bill's kind are listed when the dialog opens.
            EXPECT_EQ(shown, kind->itemType == 0 ? QStringList{QStringLiteral("100%返利")}
                                                 : QStringList({QStringLiteral("房租"), QStringLiteral("水电")}));
            // Top-level item 1 - itemType is the other kind's node. Its last row is 水电 for the
            // income bill and 100%返利 for the expense bill, which the checks below expect.
            s->TreeView1->setCurrentItem(s->TreeView1->topLevelItem(1 - kind->itemType));
            s->query->last();
            QTest::mouseClick(s->OkButton, Qt::LeftButton);
            return -1;
        });
        w->addLine();
        const char *other = kind->itemType == 0 ? "水电" : "100%返利";
        EXPECT_EQ(w->lines()->text(QStringLiteral("ItemName")), QString::fromUtf8(other));
        EXPECT_EQ(w->lines()->text(QStringLiteral("ItemID")), itemId(other));

        // A double click replaces the item; 取消 changes nothing.
        app->dialogs.onDialog([&](QDialog *d) {
            auto *s = static_cast<TFMoney_select *>(d);
            // The search "房" finds 房租 even from the income bill, so the search is not limited to
            // the opened kind.
            s->Edit1->setText(QStringLiteral("房"));
            s->find();
            QTest::mouseClick(s->OkButton, Qt::LeftButton);
            return -1;
        });
        w->replaceItem();
        EXPECT_EQ(w->lines()->text(QStringLiteral("ItemName")), QStringLiteral("房租"));
        app->dialogs.onDialog([](QDialog *d) {
            QTest::mouseClick(static_cast<TFMoney_select *>(d)->CancelButton, Qt::LeftButton);
            return -1;
        });
        // Cancel leaves the item chosen by the previous double click.
        w->replaceItem();
        EXPECT_EQ(w->lines()->text(QStringLiteral("ItemName")), QStringLiteral("房租"));
    }
}

// Search text is matched literally: % finds only the item containing it, while _ and ' find
// nothing and cause no error. An empty search lists every item, and the no-match message appears
// exactly when the list is empty.
TEST_P(MoneyRulesTest, TheItemSearchMatchesWildcardsLiterally)
{
    struct Case {
        const char *typed;
        QStringList found;
    };
    const Case cases[] = {{"%", {QStringLiteral("100%返利")}},
                          {"_", {}},
                          {"'", {}},
                          {"水", {QStringLiteral("水电")}},
                          {"", {QStringLiteral("100%返利"), QStringLiteral("房租"), QStringLiteral("水电")}}};
    // Opened on kind 0, yet the empty search lists the expense items too, so find() searches all
    // kinds.
    TFMoney_select s(app->ctx, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        app->dialogs.asked.clear();
        s.Edit1->setText(QString::fromUtf8(c.typed));
        s.find();
        QStringList shown;
        for (int r = 0; r < s.query->recordCount(); ++r)
            shown << sqlvalue::toString(s.query->valueAt(r, s.query->fieldIndex(QStringLiteral("ItemName"))));
        EXPECT_EQ(shown, c.found);
        EXPECT_EQ(app->dialogs.texts().contains(QStringLiteral("没有符合条件的记录。")), c.found.isEmpty());
    }
}

// The catalog maps each menu caption to a factory whose window has the expected object name, title
// and size, and opens on number 00000001 with no bills saved.
TEST_P(MoneyRulesTest, EachBillOpensUnderItsMenuCaption)
{
    WindowCatalog catalog;
    registerMoneyWindows(catalog);
    const QPair<const char *, const char *> bills[] = {{"收款单", "TFMoney_gathering"},
                                                       {"付款单", "TFMoney_payment"},
                                                       {"其它收入单", "TFMoney_other_earning"},
                                                       {"费用单", "TFMoney_charge"},
                                                       {"提现、存款、转帐单", "TFMoney_transfer"}};
    for (const auto &[caption, name] : bills) {
        SCOPED_TRACE(caption);
        ASSERT_TRUE(catalog.bill(QString::fromUtf8(caption)));
        // The factory is called with no parent, and unique_ptr deletes the window at the end of
        // each round.
        std::unique_ptr<QDialog> w(catalog.bill(QString::fromUtf8(caption))(app->ctx, nullptr));
        EXPECT_EQ(w->objectName(), QString::fromLatin1(name));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(caption));
        EXPECT_EQ(w->size(), QSize(792, 473));
        EXPECT_EQ(static_cast<TFMoneyBill *>(w.get())->Enumber->text(), QStringLiteral("00000001"));
    }
    // Viewer kinds 10 to 14 must all be known, one id for each of the five bills.
    for (int id = 10; id <= 14; ++id)
        EXPECT_NE(billViewerKind(id), nullptr) << id;
}

VELMORA_ON_BOTH_ENGINES(MoneyRulesTest);
