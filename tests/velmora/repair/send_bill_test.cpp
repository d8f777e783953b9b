// The sent-for-repair bill on both engines: lines from tickets, the save's
// checks in their order, modify mode and the fresh bill after every save.
#include "send_fixture.h"

#include "report_preview.h"

#include <QTextDocument>

// Runs 增加 through the selection dialog with three grid rows chosen. Each new line must copy its
// ticket's customer, model, warranty text, state and fault. A save must then write all three lines
// plus the partner and clerk IDs on the master.
TEST_P(SendFixture, ThreeChosenTicketsMakeThreeLinesCopiedFromTheirTickets)
{
    auto w = bill();
    int offered = -1;
    // The hook runs when the selection dialog appears: it records the size of the dialog's query,
    // selects grid rows 0 to 2 as whole rows and accepts the dialog.
    app->dialogs.onDialog([&offered](QDialog *d) {
        auto *s = static_cast<TFMaintain_select_form *>(d);
        offered = s->ADOQuery1->recordCount(); // the open tickets only
        for (int r : {0, 1, 2})
            s->DBGridEh1->view()->selectionModel()->select(s->DBGridEh1->model()->index(r, 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        s->accept();
        return -1;
    });
    w->addLine();
    EXPECT_EQ(offered, 3);
    ASSERT_EQ(w->lines()->recordCount(), 3);
    // Per row the columns are ticket, customer, model, warranty text, return state and fault. The
    // warranty text follows the ticket's SFBX from the fixture: 0, 1 and 2 give the three texts in
    // order.
    const char *expected[][6] = {{"T1", "王五", "N95", "是", "未返回", ""}, {"T2", "赵六", "E71", "否", "未返回", "不开机"},
                                 {"T3", "孙七", "K1", "检测", "未返回", "进水"}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(lineText(*w, r, "MaintainID"), QString::fromUtf8(expected[r][0]));
        EXPECT_EQ(lineText(*w, r, "BuyerID"), QString::fromUtf8(expected[r][1]));
        EXPECT_EQ(lineText(*w, r, "MerchandiseID"), QString::fromUtf8(expected[r][2]));
        EXPECT_EQ(lineText(*w, r, "BXZK"), QString::fromUtf8(expected[r][3]));
        EXPECT_EQ(lineText(*w, r, "ReturnStates"), QString::fromUtf8(expected[r][4]));
        // Row 0 is skipped because its 60-character ticket fault is checked separately below, in
        // its shortened form.
        if (r > 0) {
            EXPECT_EQ(lineText(*w, r, "GZQK"), QString::fromUtf8(expected[r][5]));
        }
    }
    // Copies fit their columns: the fault cut at 48, the phone at 15.
    EXPECT_EQ(lineText(*w, 0, "GZQK"), QString(48, QChar(0x574F)));
    // The bill's phone column is telkh while the ticket's is telxh, so this also checks that the
    // copy maps across the two names from the 50-digit source.
    EXPECT_EQ(lineText(*w, 0, "telkh"), QString(15, QLatin1Char('8')));

    // The number is read before saving because a successful save turns the dialog into a new bill
    // with a different number, as the reopen test shows.
    const QString number = w->Enumber->text();
    // Queues Ok for the save question and clerk E1's password "1".
    answerSave(true);
    ASSERT_TRUE(w->save());
    // count and scalar query the database directly, so these checks see what save wrote, not what
    // the window shows.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainDetail WHERE OrderID='%1'").arg(number)), 3);
    // The stored fault keeps the 48-character cut, so the limit applies to the data, not just the
    // display.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GZQK FROM SendMaintainDetail WHERE MaintainID='T1'")), QString(48, QChar(0x574F)));
    // Edit1 held the partner's name, but the master stores its ID R1; the handler left at its
    // default is stored as E1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT clientid FROM SendMaintainMaster WHERE Orderid=:o"), {{QStringLiteral("o"), number}}),
              QStringLiteral("R1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT clerkid FROM SendMaintainMaster WHERE Orderid=:o"), {{QStringLiteral("o"), number}}),
              QStringLiteral("E1"));
}

// Covers 增加 with an empty number, a ticket typed by hand into a new line, a line with no ticket at
// all, and a cancelled selection.
TEST_P(SendFixture, TicketNumbersTypedOrMissing)
{
    auto w = bill();
    DataSet *l = w->lines();
    // 增加 without a number is refused before any line is started.
    w->Enumber->clear();
    w->addLine();
    // lastText is the text of the most recent message box.
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请输入单据号。"));
    EXPECT_TRUE(l->isEmpty());
    EXPECT_FALSE(l->isEditing());

    // An unknown number cancels the line.
    l->append();
    l->setValue(QStringLiteral("MaintainID"), QStringLiteral("NOPE"));
    // storeLine returns false and drops the appended row, so the count below goes back to zero
    // rather than one.
    EXPECT_FALSE(w->storeLine());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有该维修单号。"));
    EXPECT_EQ(app->dialogs.asked.last().icon, MsgIcon::Warning);
    EXPECT_EQ(l->recordCount(), 0);

    // A typed number fills the line from its ticket and is kept as the ticket
    // is keyed; a line without one is kept.
    l->append();
    // The surrounding spaces are trimmed before the lookup, and the trimmed number is what stays
    // on the line.
    l->setValue(QStringLiteral("MaintainID"), QStringLiteral(" T2 "));
    ASSERT_TRUE(w->storeLine());
    EXPECT_EQ(lineText(*w, 0, "MaintainID"), QStringLiteral("T2"));
    EXPECT_EQ(lineText(*w, 0, "MerchandiseID"), QStringLiteral("E71"));
    EXPECT_EQ(lineText(*w, 0, "BXZK"), QStringLiteral("否"));
    EXPECT_EQ(lineText(*w, 0, "GZQK"), QStringLiteral("不开机"));
    l->append();
    // A line with only a remark and no MaintainID is stored without any ticket lookup, which
    // brings the count to two.
    l->setValue(QStringLiteral("Remark"), QStringLiteral("配件"));
    ASSERT_TRUE(w->storeLine());
    EXPECT_EQ(l->recordCount(), 2);

    // Nothing chosen: the line 增加 started goes again.
    w->Enumber->setText(QStringLiteral("X1"));
    // A number is set first so that the empty-number check passes and the dialog actually opens.
    // Rejecting it must remove the row addLine appended and leave the set out of edit state.
    app->dialogs.onDialog([](QDialog *) { return int(QDialog::Rejected); });
    w->addLine();
    EXPECT_EQ(l->recordCount(), 2);
    EXPECT_FALSE(l->isEditing());
}

// One row of the save-check table: the partner box text, a number to type (empty keeps the
// generated one), the handler, whether a password dialog is expected, and the last message that
// must appear.
struct SaveCase {
    const char *name;
    const char *partner;
    const char *number;
    const char *handler;
    bool password; // asked before the check that stops
    const char *message;
};

// Each case fails at exactly one check, so the message shown tells which check runs first. An
// empty partner or handler stops the save before the password. An empty number, an unknown partner
// and a used number are only checked after it.
TEST_P(SendFixture, SaveChecksInTheirOrder)
{
    // Takes the number D1 so that the "number used" case hits the duplicate check. This row plus
    // the one successful case make up the two masters counted at the end.
    db().exec(QStringLiteral("INSERT INTO SendMaintainMaster(Orderid, gaindate, clientid, clerkid) VALUES('D1','2026-12-01','R1','E1')"));
    const SaveCase cases[] = {
        {"partner empty", "  ", "", "张三", false, "请选择往来单位."},
        {"handler empty", "维修站", "", "", false, "请选择经手人。"},
        {"number empty", "维修站", " ", "张三", true, "请输入单据号。"},
        {"partner unknown", "某某", "", "张三", true, "请选择往来单位."},
        {"number used", "维修站", "D1", "张三", true, "单据号不能相同。"},
        {"no lines, partner by ID", "R1", "", "李四", true, "单据保存成功。"},
    };
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = bill(c.partner);
        // A number made only of blanks is set as an empty text, so the box really is empty. An
        // empty case field leaves the generated number as it is.
        if (*c.number)
            w->Enumber->setText(QString::fromUtf8(c.number).trimmed().isEmpty() ? QString() : QString::fromUtf8(c.number));
        // Resolves the partner text to a client. "R1" resolves as an ID, as the last case shows,
        // while "某某" matches nothing.
        w->resolvePartner();
        w->ComboBox2->setCurrentText(QString::fromUtf8(c.handler));
        const QString number = w->Enumber->text();
        // Ok answers the save question; pendingAnswers below checks that this answer was used in
        // every case.
        app->dialogs.answer(Answer::Ok);
        if (c.password)
            app->dialogs.onDialog([c](QDialog *d) {
                auto *p = static_cast<TFInput_password *>(d);
                // 李四 is E2, whose password is 2; every other handler in the table is taken as E1,
                // whose password is 1.
                p->Edit1->setText(QString::fromUtf8(c.handler) == QStringLiteral("李四") ? QStringLiteral("2") : QStringLiteral("1"));
                QTest::mouseClick(p->Button1, Qt::LeftButton);
                return -1;
            });
        const bool saved = w->save();
        EXPECT_EQ(app->dialogs.lastText(), QString::fromUtf8(c.message));
        EXPECT_FALSE(app->dialogs.pendingAnswers());
        // A case counts as saved only when the success message was the last one shown.
        EXPECT_EQ(saved, QString::fromUtf8(c.message) == QStringLiteral("单据保存成功。"));
        if (saved) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT clientid FROM SendMaintainMaster WHERE Orderid=:o"), {{QStringLiteral("o"), number}}),
                      QStringLiteral("R1"));
        }
    }
    // The two masters are D1 and the one bill saved by the last case.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainMaster")), 2);
}

// Saves an earlier-dated bill of T1 and T2, reopens it in modify mode, marks T1 back and saves
// again. After that the dialog must have turned into a fresh bill that saves as a separate one.
TEST_P(SendFixture, ReopenedBillMarkedBackThenTheNextSaveIsANewBill)
{
    auto w = bill();
    w->DateTimePicker1->setDate(QDate(2026, 12, 5)); // sent before today (2026-12-11)
    saveWith(*w, {0, 1});
    const QString first = scalar(QStringLiteral("SELECT Orderid FROM SendMaintainMaster"));

    // With an empty partner box, the check on Edit1 below shows that openSaved filled it from the
    // stored bill.
    auto again = bill("");
    ASSERT_TRUE(again->openSaved(first));
    EXPECT_TRUE(again->isModifying());
    EXPECT_EQ(again->Enumber->text(), first);
    // In modify mode the number, the partner and the selection button are locked, and both the
    // ticket cell and the return-date cell are read-only.
    EXPECT_FALSE(again->Enumber->isEnabled());
    EXPECT_FALSE(again->Edit1->isEnabled());
    EXPECT_FALSE(again->SelectButton->isEnabled());
    EXPECT_EQ(again->Edit1->text(), QStringLiteral("维修站"));
    EXPECT_EQ(again->ComboBox2->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(again->DateTimePicker1->date(), QDate(2026, 12, 5));
    ASSERT_EQ(again->lines()->recordCount(), 2);
    EXPECT_TRUE(again->grid()->cellReadOnly(0, QStringLiteral("MaintainID")));
    EXPECT_TRUE(again->grid()->cellReadOnly(0, QStringLiteral("ReturnDate")));

    DataSet *l = again->lines();
    l->moveTo(0);
    // Marking the line back fills ReturnDate from the picker's date and opens that cell for
    // editing.
    l->setValue(QStringLiteral("ReturnStates"), kBack);
    EXPECT_EQ(l->dateTime(QStringLiteral("ReturnDate")).date(), QDate(2026, 12, 5));
    EXPECT_FALSE(again->grid()->cellReadOnly(0, QStringLiteral("ReturnDate")));
    // An empty rows list means no 增加 is run before the save.
    saveWith(*again, {}, true); // the handler is confirmed again after reopening

    // Still one master, so the modify save updated the reopened bill rather than adding a new one.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainMaster")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ReturnStates FROM SendMaintainDetail WHERE MaintainID='T1'")), kBack);
    EXPECT_EQ(sqlvalue::toDateTime(db().scalar(QStringLiteral("SELECT ReturnDate FROM SendMaintainDetail WHERE MaintainID='T1'"))).date(),
              QDate(2026, 12, 5));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ReturnStates FROM SendMaintainDetail WHERE MaintainID='T2'")), kNotBack);

    // The dialog now holds a fresh bill: new number, today, no lines, unlocked.
    EXPECT_FALSE(again->isModifying());
    EXPECT_NE(again->Enumber->text(), first);
    EXPECT_TRUE(again->Enumber->isEnabled());
    EXPECT_TRUE(again->Edit1->isEnabled());
    EXPECT_EQ(again->DateTimePicker1->date(), QDate(2026, 12, 11));
    EXPECT_TRUE(again->lines()->isEmpty());
    // This save is answered without a password dialog, unlike the modify save above.
    saveWith(*again, {2}, false);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainMaster")), 2);
    // The first bill keeps both its lines and its earlier dispatch date, and T3 lands on the
    // second bill.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainDetail WHERE OrderID='%1'").arg(first)), 2);
    EXPECT_EQ(sqlvalue::toDateTime(db().scalar(QStringLiteral("SELECT gaindate FROM SendMaintainMaster WHERE Orderid='%1'").arg(first))).date(),
              QDate(2026, 12, 5));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainDetail WHERE MaintainID='T3' AND OrderID<>'%1'").arg(first)), 1);
}

// 已返回 dates the line by the 发机日期 picker with the bill's time of day: the
// saved bill's time while its date stays, otherwise the current time.
TEST_P(SendFixture, MarkedBackTakesTheDispatchDateWithItsTime)
{
    auto sent = bill();
    sent->DateTimePicker1->setDate(QDate(2026, 12, 5));
    saveWith(*sent, {0}); // dispatched 2026-12-05 at 10:30
    const QString number = scalar(QStringLiteral("SELECT Orderid FROM SendMaintainMaster"));
    ASSERT_EQ(sqlvalue::toDateTime(db().scalar(QStringLiteral("SELECT gaindate FROM SendMaintainMaster"))),
              QDateTime(QDate(2026, 12, 5), QTime(10, 30)));
    // From here on the clock reads 15:45, so any time other than 10:30 shows that the current time
    // was used.
    app->clock.current = QDateTime(QDate(2026, 12, 11), QTime(15, 45));
    // Each case says whether the line comes from a reopened bill, which date to set on the picker,
    // and the ReturnDate expected after marking back.
    struct Case {
        const char *name;
        bool reopened;
        QDate picker; // invalid: as the window shows it
        QDateTime expected;
    } cases[] = {
        {"new bill, today", false, {}, QDateTime(QDate(2026, 12, 11), QTime(15, 45))},
        {"new bill, earlier date", false, QDate(2026, 12, 3), QDateTime(QDate(2026, 12, 3), QTime(15, 45))},
        {"saved bill", true, {}, QDateTime(QDate(2026, 12, 5), QTime(10, 30))},
        {"saved bill, date edited", true, QDate(2026, 12, 7), QDateTime(QDate(2026, 12, 7), QTime(15, 45))},
    };
    // Traced: the reopened bill with its picker untouched keeps the stored 10:30. A new bill, or a
    // reopened one whose picker date was moved, takes 15:45 on the picker's date.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new dialog, so marking in one case never carries into the next.
        auto w = bill("");
        if (c.reopened) {
            ASSERT_TRUE(w->openSaved(number));
        } else {
            choose({1});
            w->addLine();
        }
        if (c.picker.isValid())
            w->DateTimePicker1->setDate(c.picker);
        DataSet *l = w->lines();
        l->moveTo(0);
        l->setValue(QStringLiteral("ReturnStates"), kBack);
        EXPECT_EQ(l->dateTime(QStringLiteral("ReturnDate")), c.expected);
    }
    // Stored as shown, time of day included.
    auto w = bill("");
    ASSERT_TRUE(w->openSaved(number));
    w->lines()->moveTo(0);
    w->lines()->setValue(QStringLiteral("ReturnStates"), kBack);
    // The stored ReturnDate keeps the 10:30 time of day, not just the date.
    saveWith(*w, {}, true);
    EXPECT_EQ(sqlvalue::toDateTime(db().scalar(QStringLiteral("SELECT ReturnDate FROM SendMaintainDetail"))),
              QDateTime(QDate(2026, 12, 5), QTime(10, 30)));
}

// Deletes T2's ticket after the bill was saved. storeLine must still accept a change on that
// stored line, so the unknown-number refusal seen on new lines does not stop it.
TEST_P(SendFixture, ALineWhoseTicketWasDeletedSinceIsStillMarkedBack)
{
    auto w = bill();
    saveWith(*w, {0, 1});
    const QString number = scalar(QStringLiteral("SELECT Orderid FROM SendMaintainMaster"));
    db().exec(QStringLiteral("DELETE FROM Maintain WHERE OrderID='T2'"));

    ASSERT_TRUE(w->openSaved(number));
    DataSet *l = w->lines();
    ASSERT_TRUE(l->locate(QStringLiteral("MaintainID"), QStringLiteral("T2")));
    l->setValue(QStringLiteral("ReturnStates"), kBack);
    // If the check fails, the streamed last message shows what refused the line.
    EXPECT_TRUE(w->storeLine()) << app->dialogs.lastText().toStdString();
    saveWith(*w, {}, true);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ReturnStates FROM SendMaintainDetail WHERE MaintainID='T2'")), kBack);
}

// Adds a second clerk with E1's name but password 3, and a stored bill D9 handled by that clerk.
// Reopening and saving must keep E3 and ask for E3's password.
TEST_P(SendFixture, AReopenedBillKeepsItsHandlerAmongNamesakes)
{
    db().exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E3','张三','3','001')"));
    db().exec(QStringLiteral("INSERT INTO SendMaintainMaster(Orderid, gaindate, clientid, clerkid) VALUES('D9','2026-12-01','R1','E3')"));
    db().exec(QStringLiteral("INSERT INTO SendMaintainDetail(OrderID, MaintainID, ReturnStates) VALUES('D9','T1',:s)"),
              {{QStringLiteral("s"), kNotBack}});
    auto w = bill("");
    ASSERT_TRUE(w->openSaved(QStringLiteral("D9")));
    // With the box unchanged, resolveClerk must not switch to E1, the first clerk with that name.
    w->resolveClerk(); // leaving the handler box as it stands
    w->lines()->moveTo(0);
    w->lines()->setValue(QStringLiteral("ReturnStates"), kBack);
    app->dialogs.answer(Answer::Ok);
    app->dialogs.onDialog([](QDialog *d) { // E3's password, not the first 张三's
        auto *p = static_cast<TFInput_password *>(d);
        p->Edit1->setText(QStringLiteral("3"));
        QTest::mouseClick(p->Button1, Qt::LeftButton);
        return -1;
    });
    ASSERT_TRUE(w->save()) << app->dialogs.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT clerkid FROM SendMaintainMaster WHERE Orderid='D9'")), QStringLiteral("E3"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ReturnStates FROM SendMaintainDetail WHERE OrderID='D9'")), kBack);
}

// For each answer to the close question: reopen the bill, mark its line back without saving, click
// close, then check the database. Cancel leaves the line as it was; Ok goes on through the save
// question and the password.
TEST_P(SendFixture, ClosingAReopenedBillWithMarkedReturnsAsksFirst)
{
    auto w = bill();
    saveWith(*w, {0});
    const QString number = scalar(QStringLiteral("SELECT Orderid FROM SendMaintainMaster"));
    struct Case {
        Answer answer; // to 记录已经被修改，是否确定保存？
        const char *stored;
    };
    for (const Case &c : {Case{Answer::Cancel, "未返回"}, Case{Answer::Ok, "已返回"}}) {
        SCOPED_TRACE(c.stored);
        auto again = bill("");
        ASSERT_TRUE(again->openSaved(number));
        // Shown first so that isVisible can confirm that the close button hides the window in both
        // cases.
        again->show();
        again->lines()->moveTo(0);
        again->lines()->setValue(QStringLiteral("ReturnStates"), kBack);
        again->lines()->post(); // stored in the window, not yet saved
        app->dialogs.answer(c.answer);
        // Ok to the close question leads into the normal save, which needs its own confirmation
        // and password.
        if (c.answer == Answer::Ok)
            answerSave(true);
        QTest::mouseClick(again->CloseButton, Qt::LeftButton);
        EXPECT_FALSE(again->isVisible());
        EXPECT_FALSE(app->dialogs.pendingAnswers());
        EXPECT_EQ(scalar(QStringLiteral("SELECT ReturnStates FROM SendMaintainDetail")), QString::fromUtf8(c.stored));
    }
}

// The ReturnStates editor is a combo that cannot be edited, so text outside its items, such as
// "回来了", does not replace the state, which stays kNotBack.
TEST_P(SendFixture, ReturnStateCellTakesOnlyItsTwoStates)
{
    auto w = bill();
    choose({0});
    w->addLine();
    GridView *view = w->grid()->view();
    const QModelIndex cell = w->grid()->model()->index(0, w->grid()->model()->columnOfField(QStringLiteral("ReturnStates")));
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *combo = view->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    combo->setCurrentText(QStringLiteral("回来了"));
    view->setCurrentIndex(w->grid()->model()->index(0, 1)); // leaving the cell commits
    EXPECT_EQ(lineText(*w, 0, "ReturnStates"), kNotBack);
}

// On a reopened bill, deletes T1, changes T2's remark and adds T3. One modify save must then write
// all three changes to that bill's lines.
TEST_P(SendFixture, ModifyWritesAddedChangedAndDeletedLines)
{
    auto w = bill();
    saveWith(*w, {0, 1});
    const QString number = scalar(QStringLiteral("SELECT Orderid FROM SendMaintainMaster"));
    ASSERT_TRUE(w->openSaved(number));
    DataSet *l = w->lines();
    ASSERT_TRUE(l->locate(QStringLiteral("MaintainID"), QStringLiteral("T1")));
    // Queues Ok for the delete question.
    app->dialogs.answer(Answer::Ok);
    w->deleteLine();
    ASSERT_TRUE(l->locate(QStringLiteral("MaintainID"), QStringLiteral("T2")));
    l->setValue(QStringLiteral("Remark"), QStringLiteral("换屏"));
    ASSERT_TRUE(w->storeLine());
    choose({2});
    w->addLine();
    saveWith(*w, {}, true);

    // Ordered by ticket so T2 comes first, and T1's row is gone.
    const RowSet rows = db().query(QStringLiteral("SELECT MaintainID, Remark FROM SendMaintainDetail WHERE OrderID=:o ORDER BY MaintainID"),
                                   {{QStringLiteral("o"), number}});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.value(0, 0).toString(), QStringLiteral("T2"));
    EXPECT_EQ(rows.value(0, 1).toString(), QStringLiteral("换屏"));
    EXPECT_EQ(rows.value(1, 0).toString(), QStringLiteral("T3"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainMaster")), 1);
}

// Builds the selection dialog directly and runs find() with different boxes ticked. The dialog
// opens with three rows, and each case lists the tickets it finds in query order.
TEST_P(SendFixture, SelectionFindsOpenAndClosedTicketsByItsBoxes)
{
    TFMaintain_select_form s(app->ctx, 0);
    EXPECT_EQ(s.ADOQuery1->recordCount(), 3);
    struct Case {
        bool byNumber, byName;
        const char *number, *name;
        const char *found; // ticket numbers joined by ","
    };
    const Case cases[] = {
        {false, false, "", "", "T1,T2,T3,T4"}, // nothing ticked: closed ones too
        {false, true, "", "周", "T4"},
        {true, false, "3", "", "T3"},
        {true, true, "T", "赵", "T2"},
        {true, false, "%", "", ""},
        {false, true, "", "' or 1=1 --", ""},
    };
    // The "%" case and the quoted case match nothing, so both boxes match literal text and not
    // LIKE patterns or SQL.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        s.CheckBox1->setChecked(c.byNumber);
        s.CheckBox2->setChecked(c.byName);
        s.Edit1->setText(QString::fromUtf8(c.number));
        s.Edit2->setText(QString::fromUtf8(c.name));
        const int asked = int(app->dialogs.asked.size());
        s.find();
        QStringList got;
        for (int r = 0; r < s.ADOQuery1->recordCount(); ++r)
            got << sqlvalue::toString(s.ADOQuery1->valueAt(r, s.ADOQuery1->fieldIndex(QStringLiteral("维修单号"))));
        EXPECT_EQ(got.join(u','), QString::fromLatin1(c.found));
        // A message box appears exactly when nothing is found.
        EXPECT_EQ(app->dialogs.asked.size() > asked, !*c.found);
    }
}

// A double click on a ticket column runs the selection again for the current line and replaces its
// ticket in place. On a reopened bill, neither ticket column opens the dialog.
TEST_P(SendFixture, DoubleClickOnTheTicketColumnsPicksAgainExceptOnAReopenedBill)
{
    auto w = bill();
    choose({0});
    w->addLine();
    // The model column picks again for the current line; other columns do not.
    emit w->grid()->cellDoubleClicked(QStringLiteral("Remark"));
    EXPECT_FALSE(app->dialogs.pendingAnswers());
    choose({2});
    // Replaces T1 with T3 on the same line instead of adding one, so the count stays at 1.
    emit w->grid()->cellDoubleClicked(QStringLiteral("MerchandiseID"));
    ASSERT_EQ(w->lines()->recordCount(), 1);
    EXPECT_EQ(lineText(*w, 0, "MaintainID"), QStringLiteral("T3"));
    EXPECT_EQ(lineText(*w, 0, "MerchandiseID"), QStringLiteral("K1"));
    saveWith(*w, {});

    const QString number = scalar(QStringLiteral("SELECT Orderid FROM SendMaintainMaster"));
    ASSERT_TRUE(w->openSaved(number));
    // Counting the dialogs shown proves that no selection dialog opened at all.
    const int shown = int(app->dialogs.dialogsShown.size());
    emit w->grid()->cellDoubleClicked(QStringLiteral("MaintainID"));
    emit w->grid()->cellDoubleClicked(QStringLiteral("MerchandiseID"));
    EXPECT_EQ(app->dialogs.dialogsShown.size(), shown);
    EXPECT_EQ(lineText(*w, 0, "MaintainID"), QStringLiteral("T3"));
}

// print() hands the report to a preview dialog. The hook reads its plain text, which must show the
// header's number, picker date, partner and handler, plus the line's ticket, customer and fault.
TEST_P(SendFixture, PrintsTheBillsHeaderUnderItsOwnNames)
{
    auto w = bill();
    w->DateTimePicker1->setDate(QDate(2026, 12, 5));
    choose({1});
    w->addLine();
    QString printed;
    app->dialogs.onDialog([&printed](QDialog *d) {
        // report()->document() is a QTextDocument, which is why that header is included at the
        // top.
        printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
        return int(QDialog::Accepted);
    });
    w->print();
    for (const QString &text : {w->Enumber->text(), QStringLiteral("2026-12-05"), QStringLiteral("维修站"), QStringLiteral("张三"),
                                QStringLiteral("T2"), QStringLiteral("赵六"), QStringLiteral("不开机")})
        EXPECT_TRUE(printed.contains(text)) << text.toStdString() << "\n" << printed.toStdString();
}

// An IMEI typed on a line with a wrong check digit is marked there, not refused.
TEST_P(SendFixture, ALineWhoseImeiHasAWrongCheckDigitIsMarked)
{
    // The three lines give a wrong check digit, the right one, and no IMEI at all.
    auto w = bill();
    choose({0, 1, 2});
    w->addLine();
    ASSERT_EQ(w->lines()->recordCount(), 3);
    DataSetModel *m = w->grid()->model();
    const int column = m->columnOfField(QStringLiteral("IMEI"));
    ASSERT_GE(column, 0);
    // Row 0 ends in 7 and row 1 in 8. The tooltip names 8 as the check digit, so only row 0 gets a
    // tooltip and a background.
    ASSERT_TRUE(m->setData(m->index(0, column), QStringLiteral("490154203237517"), Qt::EditRole));
    ASSERT_TRUE(m->setData(m->index(1, column), QStringLiteral("490154203237518"), Qt::EditRole));
    EXPECT_EQ(m->index(0, column).data(Qt::ToolTipRole).toString(), QStringLiteral("IMEI号的校验位应为8，请核对。"));
    EXPECT_TRUE(m->index(0, column).data(Qt::BackgroundRole).isValid());
    for (int r : {1, 2}) // right, and none
        EXPECT_FALSE(m->index(r, column).data(Qt::ToolTipRole).isValid()) << r;
    // No message box appears: the mark in the cell is the only response.
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
    saveWith(*w, {});
    // The marked IMEI is saved exactly as typed.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainDetail WHERE IMEI = '490154203237517'")), 1);
}

// Runs every SendFixture test once for each engine.
VELMORA_ON_BOTH_ENGINES(SendFixture);
