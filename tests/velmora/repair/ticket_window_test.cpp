/*
 * These tests drive the ticket list window and its entry dialog on each engine, through adding,
 * searching, checks on save, phrase quick-fill, modifying, deleting under rights, IMEI lookups,
 * printing, server failures and the command catalogue. A ticket is either written straight into
 * Maintain by ticket() or entered through the dialog and stored by save(), which queues the Ok
 * answer before confirm() asks. A dialog that a window command opens is handled by an onDialog
 * handler queued before the click; the handler inspects and fills the dialog. Dates come from the
 * app's clock: tickets stamped with today() fall inside the list's default date filter, which a
 * fresh list has ticked.
 */
#include "maintain_history.h"
#include "repair_windows.h"
#include "report_panel.h"
#include "ticket_fixture.h"
#include "window_catalog.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>

class TicketTest : public RepairWindowTest<TFMaintain_form> {
protected:
    // A ticket written straight into the table.
    void ticket(const QString &id, const QString &imei, const QString &buyer, const QDateTime &date, int states, int sfbx,
                const QString &model)
    {
        // Every ticket inserted this way has SFTGBJ 1 and receiving clerk 02 李四; tests change
        // other columns afterwards with UPDATE.
        db().exec(QStringLiteral("INSERT INTO Maintain(OrderID, IMEI, BuyerID, MaintainDate, States, SFBX, MerchandiseID, "
                                 "SFTGBJ, ClerkID, ClerkName) VALUES(:o, :i, :b, :d, :s, :w, :m, 1, '02', '李四')"),
                  {{QStringLiteral("o"), id}, {QStringLiteral("i"), imei}, {QStringLiteral("b"), buyer},
                   {QStringLiteral("d"), date}, {QStringLiteral("s"), states}, {QStringLiteral("w"), sfbx},
                   {QStringLiteral("m"), model}});
    }
    bool save(TFMaintain_add_form &f)
    {
        // confirm() asks a question before it saves; the Ok must already be queued, or the
        // unexpected-dialog hook fails the test.
        app->dialogs.answer(Answer::Ok);
        return f.confirm();
    }
    QStringList listed()
    {
        QStringList ids;
        // ADOQuery2 is the list's dataset; the OrderIDs come back in the list's row order.
        DataSet *ds = window->ADOQuery2;
        for (int r = 0; r < ds->recordCount(); ++r)
            ids << sqlvalue::toString(ds->valueAt(r, ds->fieldIndex(QStringLiteral("OrderID"))));
        return ids;
    }
    // Joins the clock's date to a given time, so a ticket stamped this way passes the default
    // today filter.
    QDateTime today(int h, int m) const { return QDateTime(app->clock.current.date(), QTime(h, m)); }
};

TEST_P(TicketTest, NewTicketsContinueInTheDialogAndCancelDropsOnlyTheUnsaved)
{
    open();
    EXPECT_TRUE(window->search()->values()[u"dates"].ticked);
    app->dialogs.onDialog([this](QDialog *d) {
        auto *f = qobject_cast<TFMaintain_add_form *>(d);
        EXPECT_NE(f, nullptr);
        if (!f)
            return int(QDialog::Rejected);
        EXPECT_EQ(f->box(QStringLiteral("OrderID"))->text(), QStringLiteral("00000001"));
        // A fresh dialog shows only the date, while the ticket that follows a save carries the
        // clock's full time (checked after the save).
        EXPECT_EQ(f->box(QStringLiteral("MaintainDate"))->text(), QStringLiteral("2026-12-11")); // no time
        // 否 for warranty and loan phone, 是 for seal and attitude, 未结.
        for (const auto &[field, id] : {std::pair{"SFBX", 1}, {"SFTGBJ", 1}, {"FTWZ", 0}, {"FWTD", 0}, {"States", 1}})
            EXPECT_EQ(f->radios(QString::fromLatin1(field))->checkedId(), id) << field;
        fillTicket(*f, QStringLiteral("351000000000001"));
        f->DBComboBox4->setEditText(QStringLiteral("李四"));
        EXPECT_TRUE(save(*f));
        // A successful save keeps the dialog open on the next number, with IMEI cleared for the
        // next ticket.
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->box(QStringLiteral("OrderID"))->text(), QStringLiteral("00000002"));
        EXPECT_EQ(f->box(QStringLiteral("MaintainDate"))->text(), QStringLiteral("2026-12-11 10:30:00"));
        EXPECT_TRUE(f->box(QStringLiteral("IMEI"))->text().isEmpty());
        fillTicket(*f, QStringLiteral("352"));
        // Cancel drops only this second, unsaved ticket; the first one is already in the table, so
        // the count below is 1.
        f->CancelButton->click();
        return -1;
    });
    window->AddButton->click();
    EXPECT_TRUE(app->dialogs.texts().contains(QStringLiteral("单据保存成功。")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain")), 1);
    // DC, CDQ and CXPL are never touched here, yet they are stored as 1, which shows these
    // defaults are written on insert.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain WHERE OrderID = '00000001' AND ClerkID = '02' AND "
                                   "ClerkName = '李四' AND MerchandiseID = 'M1' AND DC = 1 AND CDQ = 1 AND CXPL = 1 AND "
                                   "States = 1 AND SFBX = 1 AND SFTGBJ = 1 AND FTWZ = 0 AND FWTD = 0")),
              1);
    // The list read itself again and shows today's ticket.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("00000001")});
}

TEST_P(TicketTest, TheFirstRadioAnswerIsStoredAsZeroShownAndFoundThatWay)
{
    // In each case one radio answer is saved, its stored integer is compared with the button id,
    // and the ticket is reopened to see the same button checked. Fields with a list column are
    // then searched: for example, States answer 0 is stored as 0, listed as 已结, found with state
    // index 1 and missed with index 0.
    struct Case {
        const char *field;
        int answer, stored;
        const char *listText; // in the list column of the field, if it has one
        const char *box; // the filter searched
        int searchIndex;
    } cases[] = {
        {"FTWZ", 0, 0, nullptr, "state", -1},
        {"FTWZ", 1, 1, nullptr, "state", -1},
        {"FWTD", 0, 0, nullptr, "state", -1},
        {"FWTD", 1, 1, nullptr, "state", -1},
        {"States", 0, 0, "已结", "state", 1},
        {"States", 1, 1, "未结", "state", 0},
        {"SFBX", 0, 0, "是", "warranty", 0},
        {"SFBX", 2, 2, "检测", "warranty", 2},
        {"SFTGBJ", 0, 0, nullptr, "state", -1},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.answer));
        // The table is emptied so the new ticket gets 00000001 again and SELECT of the field
        // returns one row.
        db().exec(QStringLiteral("DELETE FROM Maintain"));
        {
            TFMaintain_add_form f(app->ctx, QString());
            fillTicket(f, QStringLiteral("351"));
            f.radios(QString::fromLatin1(c.field))->button(c.answer)->setChecked(true);
            ASSERT_TRUE(save(f));
        }
        // count() reads the single stored value here, not a row count.
        EXPECT_EQ(count(QStringLiteral("SELECT %1 FROM Maintain").arg(QLatin1String(c.field))), c.stored);
        {
            TFMaintain_add_form again(app->ctx, QStringLiteral("00000001"));
            EXPECT_EQ(again.radios(QString::fromLatin1(c.field))->checkedId(), c.answer);
        }
        if (!c.listText)
            continue;
        // Only the filter under test stays ticked, so the default dates filter cannot hide the
        // ticket.
        for (const ReportPanel::FilterWidgets &w : window->search()->widgets)
            w.check->setChecked(w.key == QLatin1String(c.box));
        QComboBox *choice = window->search()->filter(QString::fromLatin1(c.box))->combo;
        choice->setCurrentIndex(c.searchIndex);
        ASSERT_TRUE(window->find());
        // The state filter pairs with the StatesText column and the warranty filter with SFBXText.
        EXPECT_EQ(window->ADOQuery2->text(QLatin1String(c.box) == QLatin1String("state") ? QStringLiteral("StatesText")
                                                                               : QStringLiteral("SFBXText")),
                  QString::fromUtf8(c.listText));
        // The other answer does not find it.
        choice->setCurrentIndex(c.searchIndex == 0 ? 1 : 0);
        EXPECT_FALSE(window->find());
        EXPECT_EQ(last(), QStringLiteral("没有符合条件的记录。"));
    }
}

TEST_P(TicketTest, EachSearchBoxMatchesItsColumnAndTypedTextLiterally)
{
    const QDate day = app->clock.current.date();
    // The values hold LIKE wildcards and quotes, so every search must treat typed text literally.
    // The dates are yesterday, today at 23:59 and tomorrow at 00:00, which gives the unfiltered
    // order AX1, A%1, B_2.
    ticket(QStringLiteral("A%1"), QStringLiteral("35%01"), QStringLiteral("O'Brien"), QDateTime(day, QTime(23, 59)), 1, 1, QStringLiteral("M1"));
    ticket(QStringLiteral("AX1"), QStringLiteral("35X01"), QStringLiteral("Obrien"), QDateTime(day.addDays(-1), QTime(10, 0)), 0, 0, QStringLiteral("M2"));
    ticket(QStringLiteral("B_2"), QStringLiteral("36_02"), QStringLiteral("' or 1=1 --"), QDateTime(day.addDays(1), QTime(0, 0)), 1, 2, QStringLiteral("旧款X"));
    open();
    struct Case {
        const char *name;
        QList<QPair<QString, QString>> boxes; // ticked filters: text, or the choice's index
        QStringList found;
    } cases[] = {
        {"nothing ticked lists all by date", {}, {"AX1", "A%1", "B_2"}},
        {"number %", {{"number", "%"}}, {"A%1"}},
        {"number _", {{"number", "_"}}, {"B_2"}},
        {"today until 23:59", {{"dates", ""}}, {"A%1"}},
        {"IMEI fragment", {{"imei", "%0"}}, {"A%1"}},
        {"closed", {{"state", "1"}}, {"AX1"}},
        {"open", {{"state", "0"}}, {"A%1", "B_2"}},
        {"model by name", {{"model", "星河 S2"}}, {"AX1"}},
        {"unknown model as typed", {{"model", "旧款X"}}, {"B_2"}},
        {"quote", {{"buyer", "'"}}, {"A%1", "B_2"}},
        {"injection", {{"buyer", "' or 1=1 --"}}, {"B_2"}},
        {"warranty 检测", {{"warranty", "2"}}, {"B_2"}},
        {"all together",
         {{"number", " A "}, {"dates", ""}, {"imei", "35"}, {"state", "0"}, {"model", "星河 S1"},
          {"buyer", "O'"}, {"warranty", "1"}},
         {"A%1"}},
    };
    ReportPanel *bar = window->search();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const ReportPanel::FilterWidgets &w : bar->widgets)
            w.check->setChecked(false);
        for (const auto &[box, text] : c.boxes) {
            ReportPanel::FilterWidgets *f = bar->filter(box);
            f->check->setChecked(true);
            if (box == QLatin1String("state") || box == QLatin1String("warranty"))
                f->combo->setCurrentIndex(text.toInt());
            else if (box == QLatin1String("model"))
                f->combo->setCurrentText(text);
            else if (box != QLatin1String("dates"))
                f->edit->setText(text);
        }
        window->find();
        EXPECT_EQ(listed(), c.found);
    }
    // Searching must not change the table: all three inserted tickets are still there.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain")), 3);
}

TEST_P(TicketTest, SaveChecksInOrderAndOnlyATakenNumberBlamesTheNumber)
{
    ticket(QStringLiteral("00000001"), QStringLiteral("350"), QString(), today(9, 0), 1, 1, QStringLiteral("M1"));
    TFMaintain_add_form f(app->ctx, QString());
    EXPECT_EQ(f.box(QStringLiteral("OrderID"))->text(), QStringLiteral("00000002"));
    // Each step fixes only the problem the previous save reported, so the messages show the order
    // of checks: number, clerk, IMEI, model, then the duplicate number.
    struct Step {
        std::function<void()> change;
        const char *message;
    } steps[] = {
        {[&] { f.box(QStringLiteral("OrderID"))->setText(QStringLiteral("  ")); }, "请输入维修单号。"},
        {[&] {
             // The number is set to the taken 00000001 early on, yet it is blamed only once every
             // other box is valid.
             f.box(QStringLiteral("OrderID"))->setText(QStringLiteral("00000001"));
             f.DBComboBox4->setEditText(QStringLiteral("无此人"));
         },
         "请选择接机员。"},
        {[&] { f.DBComboBox4->setEditText(QStringLiteral("01")); }, "请输入IMEI号。"},
        {[&] { f.box(QStringLiteral("IMEI"))->setText(QStringLiteral("351")); }, "请输入手机型号。"},
        {[&] { f.DBEdit20->setEditText(QStringLiteral("星河 S2")); }, "维修单号不能相同。"},
    };
    for (const Step &s : steps) {
        s.change();
        EXPECT_FALSE(save(f));
        EXPECT_EQ(last(), QString::fromUtf8(s.message));
    }
    // Any other refusal is not blamed on the number.
    f.box(QStringLiteral("OrderID"))->setText(QStringLiteral("00000005"));
    // 00000005 is free, so the trigger's refusal gets the general message, not the one for a taken
    // number.
    refuse(QStringLiteral("Maintain"), QStringLiteral("INSERT"));
    EXPECT_FALSE(save(f));
    EXPECT_EQ(last(), QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
    allow(QStringLiteral("Maintain"));
    // The refused values are all still there; a free number saves them.
    EXPECT_EQ(f.DBComboBox4->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(f.box(QStringLiteral("IMEI"))->text(), QStringLiteral("351"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain")), 1);
    f.box(QStringLiteral("OrderID"))->setText(QStringLiteral("00000005"));
    EXPECT_TRUE(save(f));
    // The model typed by name, 星河 S2, is stored as its goods number M2.
    EXPECT_EQ(value(QStringLiteral("SELECT MerchandiseID FROM Maintain WHERE OrderID='00000005' AND IMEI='351' AND ClerkID='01'")),
              QStringLiteral("M2"));
    // Declining the question does nothing.
    app->dialogs.answer(Answer::Cancel);
    EXPECT_FALSE(f.confirm());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain")), 2);
}

TEST_P(TicketTest, QuickFillAppendsPhrasesAfterASpaceWhileTheyFit)
{
    db().exec(QStringLiteral("INSERT INTO WGSM(WGSM) VALUES('a'), ('b')"));
    // One 250-character phrase; a single quick-fill gives 251 characters, because a space comes
    // before it.
    db().exec(QStringLiteral("INSERT INTO gzxx(GZXX) VALUES(:p)"), {{QStringLiteral("p"), QString(250, QLatin1Char('x'))}});
    TFMaintain_add_form f(app->ctx, QString());
    for (const char *p : {"a", "b"}) {
        f.ComboBox6->setCurrentIndex(f.ComboBox6->findText(QString::fromLatin1(p)));
        f.quickFill(f.ComboBox6);
    }
    EXPECT_EQ(f.box(QStringLiteral("WGSM"))->text(), QStringLiteral(" a b"));
    f.ComboBox7->setCurrentIndex(0);
    f.quickFill(f.ComboBox7);
    EXPECT_EQ(f.box(QStringLiteral("GZXX"))->text().size(), 251);
    // A second append would exceed the field's width, so the text is left as it was.
    f.quickFill(f.ComboBox7); // 503 characters would not fit the field
    EXPECT_EQ(f.box(QStringLiteral("GZXX"))->text().size(), 251);
    // A phrase set up while the dialog is open is offered on entering the box.
    db().exec(QStringLiteral("INSERT INTO WGSM(WGSM) VALUES('c')"));
    // A FocusIn sent directly is enough to make the combo read the phrase table again.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(f.ComboBox6, &in);
    EXPECT_GE(f.ComboBox6->findText(QStringLiteral("c")), 0);
    fillTicket(f, QStringLiteral("351"));
    EXPECT_TRUE(save(f));
    EXPECT_EQ(value(QStringLiteral("SELECT WGSM FROM Maintain")), QStringLiteral(" a b"));
}

TEST_P(TicketTest, ModifyShowsNamesByTheirIdsAndKeepsAnUnknownModelAsTyped)
{
    // count() reads the integer ColorID of 白 here.
    const int white = count(QStringLiteral("SELECT ColorID FROM Color WHERE ColorName='白'"));
    ticket(QStringLiteral("00000001"), QStringLiteral("351"), QStringLiteral("王"), today(9, 0), 1, 1, QStringLiteral("M2"));
    db().exec(QStringLiteral("UPDATE Maintain SET MaintainClerkID='01', ColorID=:c"), {{QStringLiteral("c"), white}});
    open();
    ASSERT_EQ(listed(), QStringList{QStringLiteral("00000001")});
    struct Case {
        const char *typedModel, *stored, *listed;
    } cases[] = {{"M1", "M1", "星河 S1"}, {"星河 S2", "M2", "星河 S2"}, {"旧款X", "旧款X", "旧款X"}};
    for (const Case &c : cases) {
        // The handler captures c by reference and is queued again before each EditButton click.
        app->dialogs.onDialog([&](QDialog *d) {
            auto *f = static_cast<TFMaintain_add_form *>(d);
            EXPECT_FALSE(f->isNew());
            EXPECT_EQ(f->DBComboBox4->currentText(), QStringLiteral("李四"));
            EXPECT_EQ(f->receivingClerkId(), QStringLiteral("02"));
            EXPECT_EQ(f->DBComboBox2->currentText(), QStringLiteral("张三"));
            EXPECT_EQ(f->DBComboBox5->currentText(), QStringLiteral("白"));
            f->DBEdit20->setEditText(QString::fromUtf8(c.typedModel));
            EXPECT_TRUE(save(*f));
            return -1;
        });
        window->EditButton->click();
        EXPECT_EQ(value(QStringLiteral("SELECT MerchandiseID FROM Maintain")), QString::fromUtf8(c.stored));
        EXPECT_EQ(window->ADOQuery2->text(QStringLiteral("MerchandiseName")), QString::fromUtf8(c.listed));
    }
    // An engineer typed as an ID shows as a name; the colour can be taken off.
    app->dialogs.onDialog([&](QDialog *d) {
        auto *f = static_cast<TFMaintain_add_form *>(d);
        f->DBComboBox2->setEditText(QStringLiteral("02"));
        // leaveClerks turns the typed ID 02 into its name.
        f->leaveClerks();
        EXPECT_EQ(f->DBComboBox2->currentText(), QStringLiteral("李四"));
        // Index 0 is the no-colour entry, which stores NULL.
        f->DBComboBox5->setCurrentIndex(0);
        EXPECT_TRUE(save(*f));
        return -1;
    });
    window->EditButton->click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain WHERE MaintainClerkID='02' AND ColorID IS NULL")), 1);
    // A ticket deleted at another workstation opens no dialog; the list catches up.
    db().exec(QStringLiteral("DELETE FROM Maintain"));
    window->EditButton->click();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(app->dialogs.dialogsShown.size(), 4);
}

TEST_P(TicketTest, DeleteAsksWithAWarningAndRightsGateTheCommands)
{
    ticket(QStringLiteral("00000001"), QStringLiteral("351"), QString(), today(9, 0), 1, 1, QStringLiteral("M1"));
    open();
    app->dialogs.answer(Answer::Cancel);
    window->DeleteButton->click();
    EXPECT_EQ(app->dialogs.asked.last().icon, MsgIcon::Warning);
    // OkCancelDefaultCancel means Enter answers Cancel.
    EXPECT_EQ(app->dialogs.asked.last().buttons, MsgButtons::OkCancelDefaultCancel); // Enter does not delete
    EXPECT_EQ(last(), QStringLiteral("是否确定删除？"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain")), 1);
    refuse(QStringLiteral("Maintain"), QStringLiteral("DELETE"));
    app->dialogs.answer(Answer::Ok);
    window->DeleteButton->click();
    EXPECT_EQ(last(), QStringLiteral("该信息正被其它表单使用或网络出现故障，不能删除。"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("00000001")});
    allow(QStringLiteral("Maintain"));
    // Delete asks wherever the focus is, typing in a search box too; 取消 leaves the typed text.
    ReportPanel *bar = window->search();
    for (QLineEdit *e : {bar->filter(u"number")->edit, bar->filter(u"imei")->edit, bar->filter(u"buyer")->edit}) {
        // The cursor at 0 means a Delete key that only edited text would remove the 3, so the
        // unchanged "35" shows that the key asked to delete instead.
        e->setText(QStringLiteral("35"));
        e->setCursorPosition(0);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{bar->filter(u"number")->edit, bar->filter(u"imei")->edit,
                                                        bar->filter(u"buyer")->edit, bar->filter(u"model")->combo,
                                                        bar->filter(u"imei")->check, window->DBGrid1->view()}) {
        SCOPED_TRACE(w->objectName().toStdString());
        // Clearing first leaves texts() holding only the question from this key press.
        app->dialogs.asked.clear();
        app->dialogs.answer(Answer::Cancel);
        focusOn(w);
        QTest::keyClick(w, Qt::Key_Delete);
        EXPECT_EQ(app->dialogs.texts(), QStringList{QStringLiteral("是否确定删除？")});
    }
    for (QLineEdit *e : {bar->filter(u"number")->edit, bar->filter(u"imei")->edit, bar->filter(u"buyer")->edit})
        EXPECT_EQ(e->text(), QStringLiteral("35"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain")), 1);
    app->dialogs.answer(Answer::Ok);
    focusOn(bar->filter(u"buyer")->edit);
    QTest::keyClick(bar->filter(u"buyer")->edit, Qt::Key_Delete);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain")), 0);
    EXPECT_TRUE(listed().isEmpty());

    ticket(QStringLiteral("00000002"), QStringLiteral("352"), QString(), today(9, 0), 1, 1, QStringLiteral("M1"));
    // The ticket deleted above is replaced, and open(false) rebuilds the window as a query-only
    // user, destroying the old one.
    open(false);
    for (QPushButton *b : {window->AddButton, window->EditButton, window->DeleteButton})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(window->PrintButton->isEnabled());
    const int asked = int(app->dialogs.asked.size());
    focusOn(window->DBGrid1->view());
    // Ctrl+N, Ctrl+D and Delete on the grid must ask nothing; the count taken just before proves
    // it.
    QTest::keyClick(window->DBGrid1->view(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(window->DBGrid1->view(), Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(window->DBGrid1->view(), Qt::Key_Delete);
    // Nothing to delete for a query-only user: Delete in a search box edits its text.
    QLineEdit *order = window->search()->filter(u"number")->edit;
    order->setText(QStringLiteral("35"));
    order->setCursorPosition(0);
    focusOn(order);
    QTest::keyClick(order, Qt::Key_Delete);
    // For this user Delete edits the text: "35" with the cursor at 0 becomes "5".
    EXPECT_EQ(order->text(), QStringLiteral("5"));
    EXPECT_EQ(int(app->dialogs.asked.size()), asked);
    EXPECT_TRUE(app->dialogs.dialogsShown.isEmpty());
}

TEST_P(TicketTest, ImeiFillsTheSerialAndHistoryShowsEarlierTicketsAndThePurchase)
{
    db().exec(QStringLiteral("INSERT INTO NumberBuyMaster(OrderID) VALUES('H1')"));
    // The purchase detail links IMEI 351 to serial SN-9, which leaveImei copies into the SN box.
    db().exec(QStringLiteral("INSERT INTO NumberBuyDetail(OrderID, Number, SN) VALUES('H1', '351', 'SN-9')"));
    ticket(QStringLiteral("00000001"), QStringLiteral("351"), QStringLiteral("王"), today(9, 0), 0, 2, QStringLiteral("M1"));
    db().exec(QStringLiteral("UPDATE Maintain SET SFTGBJ = 2"));
    const int black = count(QStringLiteral("SELECT ColorID FROM Color WHERE ColorName='黑'"));
    db().exec(QStringLiteral("INSERT INTO BuyMaster(OrderID, StorehouseID, ClientID, ClerkID) SELECT 'JH1', MIN(StorehouseID), '2000', '01' FROM Storehouse"));
    db().exec(QStringLiteral("INSERT INTO BuyDetail(OrderID, MerchandiseID, MerchandiseName, IMEI, SN, MerchandiseColorID, Amount) "
                             "VALUES('JH1', 'M1', '星河 S1', '351', 'SN-9', :c, 1)"),
              {{QStringLiteral("c"), black}});

    TFMaintain_add_form f(app->ctx, QString());
    f.box(QStringLiteral("IMEI"))->setText(QStringLiteral("351"));
    f.leaveImei();
    EXPECT_EQ(f.box(QStringLiteral("SN"))->text(), QStringLiteral("SN-9"));
    // The padded IMEI still finds the history below, so the lookup drops surrounding spaces.
    f.box(QStringLiteral("IMEI"))->setText(QStringLiteral(" 351 "));

    app->dialogs.onDialog([](QDialog *d) {
        auto *h = qobject_cast<TwxjlList_Form *>(d);
        EXPECT_NE(h, nullptr);
        if (h) {
            EXPECT_EQ(h->windowTitle(), QStringLiteral("维修记录"));
            EXPECT_EQ(h->query()->recordCount(), 1);
            // SFBX 2 shows as 检测 and SFTGBJ 2 as 等待.
            EXPECT_EQ(h->query()->text(QStringLiteral("WarrantyText")), QStringLiteral("检测"));
            EXPECT_EQ(h->query()->text(QStringLiteral("LoanText")), QStringLiteral("等待"));
        }
        return int(QDialog::Accepted);
    });
    f.HistoryButton->click();
    app->dialogs.onDialog([](QDialog *d) {
        auto *h = qobject_cast<TjhList_Form *>(d);
        EXPECT_NE(h, nullptr);
        if (h) {
            EXPECT_EQ(h->shown(QStringLiteral("进货单据号")), QStringLiteral("JH1"));
            EXPECT_EQ(h->shown(QStringLiteral("供应商")), QStringLiteral("临时供应商"));
            EXPECT_EQ(h->shown(QStringLiteral("经手人")), QStringLiteral("张三"));
            EXPECT_EQ(h->shown(QStringLiteral("颜色")), QStringLiteral("黑"));
        }
        return int(QDialog::Accepted);
    });
    f.BuyButton->click();
    // The sale window is accepted only when it has an object name; the three dialogs shown are
    // history, purchase and sale.
    app->dialogs.onDialog([](QDialog *d) { return d->objectName().isEmpty() ? -1 : int(QDialog::Accepted); });
    f.SaleButton->click();
    EXPECT_EQ(app->dialogs.dialogsShown.size(), 3);
}

TEST_P(TicketTest, PrintingPostsToTheDialogOnlyAndCancelLeavesNothing)
{
    installReports();
    TFMaintain_add_form f(app->ctx, QString());
    fillTicket(f, QStringLiteral("351"));
    // The clerk is typed with padding, and the preview prints 接机员：李四 with the padding gone.
    f.DBComboBox4->setEditText(QStringLiteral("  李四 "));
    f.DBComboBox2->setEditText(QStringLiteral("张三"));
    f.box(QStringLiteral("GZXX"))->setText(QStringLiteral("不开机"));
    QString text;
    capturePreview(&text);
    f.PrintCustomerButton->click();
    EXPECT_TRUE(text.contains(QStringLiteral("不开机")));
    EXPECT_TRUE(text.contains(QStringLiteral("接机员：李四")));
    EXPECT_TRUE(text.contains(QStringLiteral("星河 S1")));
    // Printing posts only to the dialog; the table stays empty.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain")), 0);
    // No colour prints an empty colour; a chosen one prints its name.
    ReportData data = f.reportData();
    EXPECT_EQ(data.variables.value(QStringLiteral("colorname_")), QString());
    EXPECT_EQ(data.variables.value(QStringLiteral("acceptname_")), QStringLiteral("张三"));
    f.DBComboBox5->setCurrentIndex(f.DBComboBox5->findText(QStringLiteral("白")));
    // Once 白 is chosen, both the receipt copy and the repair copy print it.
    for (QPushButton *b : {f.PrintReceiptButton, f.PrintRepairButton}) {
        capturePreview(&text);
        b->click();
        EXPECT_TRUE(text.contains(QStringLiteral("白"))) << b->objectName().toStdString();
    }
    f.reject();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain")), 0);
}

TEST_P(TicketTest, RepairPageCopiesTheCustomerAndTheWarranty)
{
    TFMaintain_add_form f(app->ctx, QString());
    f.box(QStringLiteral("BuyerID"))->setText(QStringLiteral(" 王五 "));
    f.box(QStringLiteral("telxh"))->setText(QStringLiteral("138"));
    f.radios(QStringLiteral("SFBX"))->button(2)->setChecked(true);
    // Switching to page 1 copies the buyer with its padding removed, the phone, and the warranty
    // text; button 2 reads 检测.
    f.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(f.NameLabel->text(), QStringLiteral("王五"));
    EXPECT_EQ(f.PhoneLabel->text(), QStringLiteral("138"));
    EXPECT_EQ(f.WarrantyLabel->text(), QStringLiteral("检测"));
    // A date that is not one is refused at its box, nothing stored.
    fillTicket(f, QStringLiteral("351"));
    // Month 13 makes the date invalid, so save stops with the date message and stores nothing.
    f.box(QStringLiteral("BuyDate"))->setText(QStringLiteral("2026-13-40"));
    EXPECT_FALSE(save(f));
    EXPECT_EQ(last(), QStringLiteral("请输入正确的日期（年-月-日）。"));
    f.box(QStringLiteral("BuyDate"))->setText(QStringLiteral("2026-01-31"));
    EXPECT_TRUE(save(f));
    EXPECT_EQ(sqlvalue::toDateTime(db().scalar(QStringLiteral("SELECT BuyDate FROM Maintain"))).date(), QDate(2026, 1, 31));
}

TEST_P(TicketTest, AServerFailureIsToldAndTheWindowsKeepWhatWasTyped)
{
    ticket(QStringLiteral("00000001"), QStringLiteral("351"), QStringLiteral("王"), today(9, 0), 1, 1, QStringLiteral("M1"));
    open();
    // Renaming a table makes every query on it fail on both engines, and renaming it back restores
    // it.
    const auto gone = [this](const char *table, bool away) {
        const QString name = QString::fromLatin1(table);
        db().execRaw(away ? QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(name)
                          : QStringLiteral("ALTER TABLE %1_gone RENAME TO %1").arg(name));
    };
    const auto told = [this] { return last().startsWith(QStringLiteral("操作没有完成")); };
    // The list's commands open nothing when the dialog cannot read its lists.
    gone("Color", true);
    for (const auto &[name, command] : {std::pair<const char *, std::function<void()>>{"增加", [this] { window->AddButton->click(); }},
                                        {"修改", [this] { QTest::keyClick(window->DBGrid1->view(), Qt::Key_D, Qt::ControlModifier); }}}) {
        SCOPED_TRACE(name);
        app->dialogs.asked.clear();
        command();
        EXPECT_TRUE(told()) << last().toStdString();
    }
    gone("Color", false);
    // In the dialog a failed lookup leaves the typed IMEI and the phrases offered before.
    db().exec(QStringLiteral("INSERT INTO WGSM(WGSM) VALUES('划痕')"));
    TFMaintain_add_form f(app->ctx, QString());
    f.show();
    fillTicket(f, QStringLiteral("352"));
    for (const char *table : {"NumberBuyDetail", "WGSM"})
        gone(table, true);
    // The lookup fails on the missing NumberBuyDetail, is reported, and leaves the typed IMEI in
    // place.
    emit f.box(QStringLiteral("IMEI"))->editingFinished();
    EXPECT_TRUE(told());
    EXPECT_EQ(f.box(QStringLiteral("IMEI"))->text(), QStringLiteral("352"));
    app->dialogs.asked.clear();
    focusOn(f.ComboBox6);
    EXPECT_TRUE(told());
    // The phrase reload fails, and the 划痕 loaded when the dialog was built is still offered.
    EXPECT_EQ(f.ComboBox6->itemText(0), QStringLiteral("划痕"));
    for (const char *table : {"NumberBuyDetail", "WGSM"})
        gone(table, false);
    // Once the tables are back, the same dialog saves normally.
    EXPECT_TRUE(save(f));
}

TEST_P(TicketTest, TheCommandsOpenTheirWindowsAndTheListPrintsItsRows)
{
    WindowCatalog catalog;
    registerRepairWindows(catalog);
    // Each catalog command creates a window whose object name and title are checked.
    for (const auto &[command, name] : {std::pair{"维修单参数设置", "TFMaintain_parameter"}, {"维修单", "TFMaintain_form"}}) {
        ASSERT_TRUE(catalog.window(QString::fromUtf8(command))) << command;
        std::unique_ptr<QWidget> w(catalog.window(QString::fromUtf8(command))(app->ctx, nullptr));
        EXPECT_EQ(w->objectName(), QString::fromLatin1(name));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(command));
    }
    ticket(QStringLiteral("00000007"), QStringLiteral("351"), QStringLiteral("王"), today(9, 0), 1, 2, QStringLiteral("M1"));
    open(false);
    installReports();
    QString text;
    capturePreview(&text);
    // A query-only user can still print: Ctrl+P previews the list, with States 1 as 未结, SFBX 2 as
    // 检测, and ticket()'s clerk 李四.
    QTest::keyClick(window->DBGrid1->view(), Qt::Key_P, Qt::ControlModifier);
    for (const char *shown : {"00000007", "星河 S1", "未结", "检测", "李四"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
}

VELMORA_ON_BOTH_ENGINES(TicketTest);
