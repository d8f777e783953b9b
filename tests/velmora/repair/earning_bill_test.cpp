// The repair income bill on both engines: tickets closed with the bill and
// only with it, profit and sums, ticket checks, empty amounts, the save's checks.
#include "earning_fixture.h"
#include "money_bill_save.h"

#include <QItemSelectionModel>

namespace {

// Shorthand for putting a QString into gtest failure messages.
std::string str(const QString &s) { return s.toStdString(); }

} // namespace

TEST_P(EarningFixture, SavingClosesTheBillsTicketsIntoTheirAccounts)
{
    TFMaintain_earning w(app->ctx);
    EXPECT_EQ(w.objectName(), QStringLiteral("TFMaintain_earning"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("维修收入单"));
    const QString number = w.Enumber->text();
    // Padding the generated number with spaces shows that the save trims it.
    w.Enumber->setText(QStringLiteral(" ") + number + QStringLiteral(" "));
    w.ChoiceBox->setCurrentText(QStringLiteral("西区网点"));
    ASSERT_TRUE(line(w, "W1", "30", "100", "现金"));
    ASSERT_TRUE(line(w, "W2", "", "50", "银行"));
    // W9 is closed in the fixture; its line still saves, and W9 stays 0.
    ASSERT_TRUE(line(w, "W9", "5", "5")); // closed already
    // Queues OK for the confirmation and the password "1", which is E1's in the fixture.
    answerSave();
    ASSERT_TRUE(w.save()) << str(app->dialogs.lastText());
    // The first question asked is the save confirmation; the last message is the success notice.
    EXPECT_EQ(app->dialogs.asked.first().text, QStringLiteral("是否确定保存？?"));
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("单据保存成功。"));

    // W1 and W2 are on the bill and are closed; W3 is not and stays open.
    EXPECT_EQ(states(), QStringLiteral("W1:0,W2:0,W3:1,W9:0"));
    const RowSet m = db().query(QStringLiteral("SELECT OrderID, fwwd, ClerkID FROM MaintainEarningMaster"));
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m.value(0, 0).toString(), number); // one trimmed number for master and lines
    EXPECT_EQ(m.value(0, 1).toString(), QStringLiteral("西区网点"));
    // No handler was chosen, so the stored clerk is E1, the one the window starts with.
    EXPECT_EQ(m.value(0, 2).toString(), QStringLiteral("E1"));
    const RowSet d = db().query(QStringLiteral("SELECT OrderID, MaintainID, AccountID, AccountName, Gain FROM MaintainEarningDetail "
                                               "ORDER BY RecordID"));
    ASSERT_EQ(d.size(), 3);
    for (int r = 0; r < d.size(); ++r)
        EXPECT_EQ(d.value(r, 0).toString(), number);
    EXPECT_EQ(d.value(0, 2).toLongLong(), account("现金"));
    EXPECT_EQ(d.value(1, 3).toString(), QStringLiteral("银行"));
    // Gain is earning minus cost: 100 - 30 = 70, and W2 with no cost gains its whole 50.
    EXPECT_EQ(Money::fromVariant(d.value(0, 4)), Money::fromUnits(70));
    EXPECT_EQ(Money::fromVariant(d.value(1, 4)), Money::fromUnits(50));
    // A fresh bill follows.
    EXPECT_EQ(w.lines()->recordCount(), 0);
    EXPECT_NE(w.Enumber->text(), number);
}

TEST_P(EarningFixture, AFailedSaveLeavesTheTicketsOpenAndTheLinesOnScreen)
{
    TFMaintain_earning w(app->ctx);
    ASSERT_TRUE(line(w, "W1", "10", "20", "现金"));
    // An account deleted since it was chosen: the lines fail at the database.
    ASSERT_TRUE(line(w, "W2", "10", "20"));
    // Account id 999 has no row in CostAccount, so this line's insert fails when the bill is
    // saved.
    w.setLineAccount(QStringLiteral("AccountName"), QStringLiteral("999"), QStringLiteral("旧帐户"));
    ASSERT_TRUE(w.storeLine());
    answerSave();
    EXPECT_FALSE(w.save());
    // The generic cannot-save message: nothing is written, both tickets stay open and the two
    // lines stay on screen.
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
    EXPECT_EQ(states(), QStringLiteral("W1:1,W2:1,W3:1,W9:0"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM MaintainEarningMaster")), 0);
    EXPECT_EQ(w.lines()->recordCount(), 2);

    // Closing is part of the bill's own transaction: undone with it.
    MoneyBillHeader h;
    h.orderId = QStringLiteral("R9");
    h.date = QDateTime(QDate(2026, 12, 11), QTime(9, 0));
    h.clerkId = QStringLiteral("E1");
    h.choice = QStringLiteral("东区网点");
    w.lines()->moveTo(1);
    w.setLineAccount(QStringLiteral("AccountName"), QString::number(account("银行")), QStringLiteral("银行"));
    w.lines()->post();
    {
        // outer is never committed; leaving the block rolls everything back, as the checks after
        // it show.
        Transaction outer(db());
        const ResolvedMoneyBill bill = resolveMoneyBill(db(), repairIncomeBill(), h, *w.lines());
        postMoneyBill(db(), repairIncomeBill(), bill, *w.lines());
        // Inside the transaction the closing is already visible.
        EXPECT_EQ(states(), QStringLiteral("W1:0,W2:0,W3:1,W9:0"));
    }
    EXPECT_EQ(states(), QStringLiteral("W1:1,W2:1,W3:1,W9:0"));
    // The detail rows went with the rollback too.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM MaintainEarningDetail")), 0);
}

// The cost and earning texts typed into a line, and the Gain text expected from them.
struct ProfitCase {
    const char *cost, *earning;
    const char *gain; // empty: no profit
};

TEST_P(EarningFixture, ProfitAndSumsFollowEveryChange)
{
    // 100 - 30 = 70.00; no cost gives 50.00; no earning gives -20.00; neither leaves Gain empty
    // rather than 0.
    const ProfitCase cases[] = {{"30", "100", "70.00"}, {"", "50", "50.00"}, {"20", "", "-20.00"}, {"", "", ""}};
    TFMaintain_earning w(app->ctx);
    for (const ProfitCase &c : cases) {
        SCOPED_TRACE(std::string(c.cost) + " / " + c.earning);
        // Each case appends a new line; line() stores the one before it first.
        ASSERT_TRUE(line(w, "W1", c.cost, c.earning));
        // An empty Gain becomes an empty QString, which equals the empty expected text.
        EXPECT_EQ(w.lines()->text(QStringLiteral("Gain")).isEmpty() ? QString() : w.lines()->money(QStringLiteral("Gain")).toString(2),
                  QString::fromLatin1(c.gain));
    }
    // Changing a stored line's cost moves its profit and the footer.
    w.lines()->moveTo(0);
    // The first line (cost 30, earning 100) gets cost 60, so its gain becomes 100 - 60 = 40.
    w.lines()->edit();
    w.lines()->setValue(QStringLiteral("Cost"), QStringLiteral("60"));
    ASSERT_TRUE(w.storeLine());
    EXPECT_EQ(w.lines()->money(QStringLiteral("Gain")), Money::fromUnits(40));
    w.grid()->refreshFooter();
    // Footers sum the four lines: cost 60 + 0 + 20 = 80, earning 100 + 50 = 150, gain 40 + 50 - 20
    // = 70; the line with neither amount adds nothing.
    EXPECT_EQ(w.grid()->footerText(QStringLiteral("Cost")), QStringLiteral("80.00"));
    EXPECT_EQ(w.grid()->footerText(QStringLiteral("EarningCost")), QStringLiteral("150.00"));
    EXPECT_EQ(w.grid()->footerText(QStringLiteral("Gain")), QStringLiteral("70.00"));
    EXPECT_EQ(w.total(), Money::fromUnits(150));
}

TEST_P(EarningFixture, TicketsAreCheckedBlanksAreNoneAndEmptyAmountsStayEmpty)
{
    TFMaintain_earning w(app->ctx);
    // An unknown ticket warns and cancels the line, so line() returns false.
    EXPECT_FALSE(line(w, "NOPE", "1", "2"));
    EXPECT_EQ(app->dialogs.asked.last().text, QStringLiteral("没有该维修单号。"));
    EXPECT_EQ(app->dialogs.asked.last().icon, MsgIcon::Warning);
    EXPECT_EQ(w.lines()->recordCount(), 0); // the line is cancelled
    // Spaces around the ticket are trimmed to W3; with no amounts, its three amount columns stay
    // null.
    ASSERT_TRUE(line(w, " W3 "));
    // A ticket of only spaces is stored as no ticket, while its amounts and the model typed next
    // are kept.
    ASSERT_TRUE(line(w, "   ", "10", "25"));
    w.lines()->edit();
    w.lines()->setValue(QStringLiteral("MerchandiseID"), QStringLiteral("N95"));
    ASSERT_TRUE(w.storeLine());
    answerSave();
    ASSERT_TRUE(w.save()) << str(app->dialogs.lastText());
    const RowSet d = db().query(QStringLiteral("SELECT MaintainID, Cost, EarningCost, Gain, MerchandiseID FROM MaintainEarningDetail "
                                               "ORDER BY RecordID"));
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d.value(0, 0).toString(), QStringLiteral("W3"));
    for (int c = 1; c <= 3; ++c)
        EXPECT_TRUE(d.value(0, c).isNull()) << c; // empty, not 0
    EXPECT_TRUE(d.value(1, 0).isNull());           // no ticket
    EXPECT_EQ(d.value(1, 4).toString(), QStringLiteral("N95"));
    // Only W3 is closed by this save; W1 and W2 were never on a stored line with a ticket.
    EXPECT_EQ(states(), QStringLiteral("W1:1,W2:1,W3:0,W9:0"));
}

TEST_P(EarningFixture, AddNeedsANumberAndPicksOpenTicketsIntoLines)
{
    TFMaintain_earning w(app->ctx);
    const QString number = w.Enumber->text();
    // With a blank number addLine only warns; no selection dialog is shown.
    w.Enumber->setText(QStringLiteral("  "));
    w.addLine();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请输入单据号。"));
    EXPECT_TRUE(app->dialogs.dialogsShown.isEmpty());
    w.Enumber->setText(number);
    int offered = 0, tag = 0;
    // Rows 0 and 2 of the open tickets, listed by number, are W1 and W3.
    pickTickets({0, 2}, &offered, &tag);
    w.addLine();
    // W1, W2 and W3 are open and W9 is closed, so three are offered.
    EXPECT_EQ(offered, 3); // the open ones
    EXPECT_NE(tag, 0);
    ASSERT_EQ(w.lines()->recordCount(), 2);
    EXPECT_EQ(lineText(w, 0, "MaintainID"), QStringLiteral("W1"));
    EXPECT_EQ(lineText(w, 0, "MerchandiseID"), QStringLiteral("N95"));
    EXPECT_EQ(lineText(w, 1, "MaintainID"), QStringLiteral("W3"));
    EXPECT_EQ(lineText(w, 1, "MerchandiseID"), QStringLiteral("K1"));
    // Nothing picked: no line left behind.
    app->dialogs.onDialog([](QDialog *) { return int(QDialog::Rejected); });
    w.addLine();
    EXPECT_EQ(w.lines()->recordCount(), 2);
    // A double click on the ticket or the model picks again for that line; elsewhere it does not.
    w.lines()->moveTo(0);
    const qsizetype shown = app->dialogs.dialogsShown.size();
    // Double-clicking the Cost cell opens no dialog.
    emit w.grid()->cellDoubleClicked(QStringLiteral("Cost"));
    EXPECT_EQ(app->dialogs.dialogsShown.size(), shown);
    pickTickets({1});
    emit w.grid()->cellDoubleClicked(QStringLiteral("MerchandiseID"));
    ASSERT_EQ(w.lines()->recordCount(), 2);
    EXPECT_EQ(lineText(w, 0, "MaintainID"), QStringLiteral("W2"));
    EXPECT_EQ(lineText(w, 0, "MerchandiseID"), QStringLiteral("E71"));
}

// One save check: arrange breaks one thing on an otherwise valid bill, message is the only message
// expected, and password says whether the password dialog comes first.
struct CheckCase {
    const char *name;
    std::function<void(EarningFixture &, TFMoneyBill &)> arrange;
    const char *message; // what stops the save
    bool password;       // asked before the check that stops
};

TEST_P(EarningFixture, TheSaveChecksInItsOrder)
{
    // The cases are in the order the save checks. The first breaks everything and expects only the
    // number message, which shows that the number is checked before anything else; each later case
    // breaks only its own item.
    const CheckCase cases[] = {
        {"no number, before anything else",
         [](EarningFixture &, TFMoneyBill &w) {
             w.Enumber->clear();
             w.ChoiceBox->setCurrentIndex(-1);
             w.lines()->cancel();
             w.ComboBox2->setCurrentText(QString());
         },
         "请输入单据号。", false},
        {"no service point", [](EarningFixture &, TFMoneyBill &w) { w.ChoiceBox->setCurrentIndex(-1); }, "请选择客户服务网点。", false},
        {"no lines", [](EarningFixture &, TFMoneyBill &w) { w.lines()->remove(); }, "请输入维修单号。", false},
        {"number used",
         [](EarningFixture &f, TFMoneyBill &w) {
             // A master row already holding the window's number.
             f.db().exec(QStringLiteral("INSERT INTO MaintainEarningMaster(OrderID, GatheringDate) VALUES(:o, '2026-12-01 09:00:00')"),
                         {{QStringLiteral("o"), w.Enumber->text()}});
         },
         "单据号不能相同。", false},
        {"no handler", [](EarningFixture &, TFMoneyBill &w) { w.ComboBox2->setCurrentText(QString()); }, "请选择经手人。", false},
        {"wrong password", [](EarningFixture &, TFMoneyBill &) {}, "密码不正确。", true},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new TestApp and freshly seeded data for each case, so no case sees another's changes.
        SetUp();
        TFMaintain_earning w(app->ctx);
        ASSERT_TRUE(line(w, "W1", "1", "2"));
        c.arrange(*this, w);
        app->dialogs.answer(Answer::Ok);
        if (c.password)
            app->dialogs.onDialog([](QDialog *d) {
                auto *p = static_cast<TFInput_password *>(d);
                p->Edit1->setText(QStringLiteral("9"));
                // A wrong password is told and the dialog stays; Button2 then cancels without
                // another message, which is why the message is counted exactly once below.
                QTest::mouseClick(p->Button1, Qt::LeftButton); // told, the dialog stays
                EXPECT_TRUE(p->isVisible() || p->result() != QDialog::Accepted);
                QTest::mouseClick(p->Button2, Qt::LeftButton); // 取消: no further word
                return int(QDialog::Rejected);
            });
        EXPECT_FALSE(w.save());
        EXPECT_EQ(app->dialogs.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(app->dialogs.texts().count(QString::fromUtf8(c.message)), 1);
        EXPECT_EQ(app->dialogs.dialogsShown.contains(QStringLiteral("TFInput_password")), c.password);
        // Every queued answer must have been used.
        EXPECT_FALSE(app->dialogs.pendingAnswers());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM MaintainEarningDetail")), 0);
        // A refused save leaves every ticket as seeded.
        EXPECT_EQ(states(), QStringLiteral("W1:1,W2:1,W3:1,W9:0"));
    }
}

TEST_P(EarningFixture, ThePasswordIsAskedOnceForOneHandlerAndAgainAfterAChange)
{
    TFMaintain_earning w(app->ctx);
    // Adds a line for the ticket and saves; a null password queues only the confirmation.
    auto saveOne = [&](const char *ticket, const char *password) {
        ASSERT_TRUE(line(w, ticket, "1", "2"));
        answerSave(password);
        ASSERT_TRUE(w.save()) << str(app->dialogs.lastText());
    };
    saveOne("W1", "1");
    // The handler is unchanged, so its password is not asked again; had the dialog come up
    // unanswered, the save would fail.
    saveOne("W2", nullptr); // same handler: not asked again
    // A new handler, E2; resolveClerk takes the change, so the next save asks again and gets E2's
    // "2".
    w.ComboBox2->setCurrentText(QStringLiteral("李四"));
    w.resolveClerk();
    saveOne("W3", "2");
    // Two password dialogs over three saves.
    EXPECT_EQ(app->dialogs.dialogsShown.count(QStringLiteral("TFInput_password")), 2);
    // The highest number is the last bill, saved under E2.
    EXPECT_EQ(sqlvalue::toString(db().scalar(QStringLiteral("SELECT ClerkID FROM MaintainEarningMaster ORDER BY OrderID DESC"))),
              QStringLiteral("E2"));
}

TEST_P(EarningFixture, PrintsTheBillUnderItsOwnNamesWithTheAmountInWords)
{
    TFMaintain_earning w(app->ctx);
    w.ChoiceBox->setCurrentText(QStringLiteral("东区网点"));
    w.Edit4->setText(QStringLiteral("月底结算"));
    ASSERT_TRUE(line(w, "W1", "30", "100", "现金"));
    ASSERT_TRUE(line(w, "W2", "20", "50", "银行"));
    QString printed;
    // The preview dialog's handler keeps the report's text for the checks below.
    app->dialogs.onDialog([&printed](QDialog *d) {
        printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
        return int(QDialog::Accepted);
    });
    w.print();
    // The bill's number, service point, handler, note, each line's earning, the total 150.00 and
    // the amount in words must all be printed.
    for (const QString &text : {w.Enumber->text(), QStringLiteral("东区网点"), QStringLiteral("张三"), QStringLiteral("月底结算"),
                                QStringLiteral("50.00"), QStringLiteral("150.00"), QStringLiteral("100.00"), QStringLiteral("壹佰伍拾")})
        EXPECT_TRUE(printed.contains(text)) << str(text) << "\n" << str(printed);
}

VELMORA_ON_BOTH_ENGINES(EarningFixture);
