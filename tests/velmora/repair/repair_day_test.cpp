// A repair day through the real windows on both engines: phrases set up,
// two handsets taken in with them, one sent out to a repairer, marked back
// later, and its ticket closed.
#include "dataset_model.h"
#include "maintain_select.h"
#include "maintain_stat_return.h"
#include "report_panel.h"
#include "send_bill.h"
#include "small_dialogs.h"
#include "ticket_fixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QItemSelectionModel>

class RepairDayTest : public RepairWindowTest<TFMaintain_form> {
protected:
    void SetUp() override
    {
        // Adds a department, gives every clerk password '1' and that department, and adds the
        // repairer 维修站 for the send-out bill.
        RepairWindowTest::SetUp();
        db().exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
        db().exec(QStringLiteral("UPDATE Clerk SET Pass = '1', DepartID = '001'"));
        db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) "
                                 "VALUES('R1','01','维修站',0,0,0)"));
    }
    // A field of every record of the data set, as text.
    QStringList column(DataSet *ds, const char *field)
    {
        QStringList out;
        for (int r = 0; r < ds->recordCount(); ++r)
            out << sqlvalue::toString(ds->valueAt(r, ds->fieldIndex(QString::fromUtf8(field))));
        return out;
    }
    // Ctrl+F on the ticket grid runs the search.
    void findByKeys() { QTest::keyClick(window->DBGrid1->view(), Qt::Key_F, Qt::ControlModifier); }
    // Picks a phrase in a quick-fill box as a user does: enter the box, choose the entry.
    void pick(QComboBox *box, const QString &phrase)
    {
        focusOn(box);
        const int at = box->findText(phrase);
        ASSERT_GE(at, 0) << phrase.toStdString();
        box->setCurrentIndex(at);
        // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so
        // it is emitted by hand.
        emit box->activated(at);
    }
    // 是否确定保存？ then the handler's password.
    void answerBillSave()
    {
        app->dialogs.answer(Answer::Ok);
        app->dialogs.onDialog([](QDialog *d) {
            // The cast checks that the password dialog is the one shown, and any other dialog is
            // rejected.
            auto *p = qobject_cast<TFInput_password *>(d);
            EXPECT_NE(p, nullptr);
            if (!p)
                return int(QDialog::Rejected);
            p->Edit1->setText(QStringLiteral("1"));
            QTest::mouseClick(p->Button1, Qt::LeftButton);
            return -1;
        });
    }
};

TEST_P(RepairDayTest, PhrasesTicketsSentOutMarkedBackAndClosed)
{
    // Phrases set up in 维修单参数设置.
    {
        TFMaintain_parameter phrases(app->ctx);
        phrases.setFullRights(true);
        phrases.show();
        const struct {
            int list;
            const char *column, *phrase;
        } typed[] = {{0, "WGSM", "划痕"}, {0, "WGSM", "掉漆"}, {2, "GZXX", "不开机"}};
        for (const auto &t : typed) {
            focusOn(phrases.grid(t.list)->view());
            phrases.AddButton->click();
            phrases.list(t.list)->setValue(QString::fromLatin1(t.column), QString::fromUtf8(t.phrase));
        }
        // A single Ctrl+S on the first grid saves all the typed phrases.
        QTest::keyClick(phrases.grid(0)->view(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(last(), QStringLiteral("保存成功。"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM WGSM")), 2);

    // Two handsets taken in without closing the dialog; the customer copy printed first.
    installReports();
    open();
    QString preview;
    // Everything below runs while the add dialog is open, and it stays open between the two saves.
    app->dialogs.onDialog([&](QDialog *d) {
        auto *f = qobject_cast<TFMaintain_add_form *>(d);
        EXPECT_NE(f, nullptr);
        if (!f)
            return int(QDialog::Rejected);
        EXPECT_EQ(f->box(QStringLiteral("OrderID"))->text(), QStringLiteral("00000001"));
        fillTicket(*f, QStringLiteral("351000000000011"));
        f->DBComboBox4->setEditText(QStringLiteral("李四"));
        f->box(QStringLiteral("BuyerID"))->setText(QStringLiteral("王五"));
        pick(f->ComboBox6, QStringLiteral("划痕"));
        pick(f->ComboBox6, QStringLiteral("掉漆"));
        pick(f->ComboBox7, QStringLiteral("不开机"));
        // Each picked phrase is appended after a space.
        EXPECT_EQ(f->box(QStringLiteral("WGSM"))->text(), QStringLiteral(" 划痕 掉漆"));
        capturePreview(&preview);
        f->PrintCustomerButton->click();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain")), 0); // printing saves nothing
        app->dialogs.answer(Answer::Ok);
        f->OkButton->click();
        EXPECT_EQ(last(), QStringLiteral("单据保存成功。"));

        // After a save the dialog stays open with the next number.
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->box(QStringLiteral("OrderID"))->text(), QStringLiteral("00000002"));
        fillTicket(*f, QStringLiteral("351000000000022"), QStringLiteral("星河 S2"));
        f->DBComboBox4->setEditText(QStringLiteral("张三"));
        pick(f->ComboBox7, QStringLiteral("不开机"));
        app->dialogs.answer(Answer::Ok);
        f->OkButton->click();
        EXPECT_EQ(last(), QStringLiteral("单据保存成功。"));
        f->CancelButton->click();
        return -1;
    });
    window->AddButton->click();
    for (const char *shown : {"划痕", "掉漆", "不开机", "王五", "351000000000011", "星河 S1"})
        EXPECT_TRUE(preview.contains(QString::fromUtf8(shown))) << shown;
    EXPECT_EQ(value(QStringLiteral("SELECT GZXX FROM Maintain WHERE OrderID = '00000001'")), QStringLiteral(" 不开机"));
    // The second ticket's handler typed as 张三 is stored by its ID.
    EXPECT_EQ(value(QStringLiteral("SELECT ClerkID FROM Maintain WHERE OrderID = '00000002'")), QStringLiteral("01"));

    // Both found by the default search (today) and by IMEI.
    findByKeys();
    // The default search covers today, so both tickets are found.
    EXPECT_EQ(column(window->ADOQuery2, "OrderID"), (QStringList{QStringLiteral("00000001"), QStringLiteral("00000002")}));
    ReportPanel *bar = window->search();
    bar->filter(u"dates")->check->setChecked(false);
    bar->filter(u"imei")->check->setChecked(true);
    // A leading part of the IMEI finds both tickets and a trailing part only the second.
    for (const auto &[imei, found] : {std::pair{"3510000000000", QStringList{"00000001", "00000002"}},
                                      {"0022", QStringList{"00000002"}}}) {
        bar->filter(u"imei")->edit->setText(QString::fromLatin1(imei));
        findByKeys();
        EXPECT_EQ(column(window->ADOQuery2, "OrderID"), found) << imei;
    }

    // The first handset sent out yesterday, picked from the open tickets.
    const QDate sent = app->clock.current.date().addDays(-1);
    TFMaintain_stat_return sendList(app->ctx);
    sendList.setFullRights(true);
    QString billNumber;
    app->dialogs.onDialog([&](QDialog *d) {
        auto *b = qobject_cast<TFMaintain_return *>(d);
        EXPECT_NE(b, nullptr);
        if (!b)
            return int(QDialog::Rejected);
        billNumber = b->Enumber->text();
        b->Edit1->setText(QStringLiteral("维修站"));
        b->DateTimePicker1->setDate(sent);
        // Queued before addLine, which opens the ticket picker while the bill is still showing.
        app->dialogs.onDialog([this](QDialog *s) {
            auto *sel = qobject_cast<TFMaintain_select_form *>(s);
            EXPECT_NE(sel, nullptr);
            if (!sel)
                return int(QDialog::Rejected);
            const QStringList offered = column(sel->ADOQuery1, "维修单号");
            EXPECT_EQ(offered, (QStringList{QStringLiteral("00000001"), QStringLiteral("00000002")}));
            const int row = int(offered.indexOf(QStringLiteral("00000001")));
            sel->DBGridEh1->view()->selectionModel()->select(sel->DBGridEh1->model()->index(row, 0),
                                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            QTest::mouseClick(sel->OkButton, Qt::LeftButton);
            return -1;
        });
        b->addLine();
        EXPECT_EQ(column(b->lines(), "MaintainID"), QStringList{QStringLiteral("00000001")});
        answerBillSave();
        EXPECT_TRUE(b->save()) << last().toStdString();
        // The save has happened, so rejecting only closes the bill.
        return int(QDialog::Rejected);
    });
    sendList.AddButton->click();
    EXPECT_EQ(column(sendList.ADOQuery1, "MaintainID"), QStringList{QStringLiteral("00000001")});
    // A newly sent line is not back and has no return date.
    EXPECT_EQ(column(sendList.ADOQuery1, "ReturnStates"), QStringList{kNotBack});
    EXPECT_EQ(column(sendList.ADOQuery1, "ReturnDate"), QStringList{QString()});

    // Two days later it is back: the bill reopened from the list and the line marked.
    app->clock.current = app->clock.current.addDays(2);
    app->dialogs.onDialog([&](QDialog *d) {
        auto *b = qobject_cast<TFMaintain_return *>(d);
        EXPECT_NE(b, nullptr);
        if (!b)
            return int(QDialog::Rejected);
        // ModifyButton opens the saved bill for change, under the same number.
        EXPECT_TRUE(b->isModifying());
        EXPECT_EQ(b->Enumber->text(), billNumber);
        b->lines()->moveTo(0);
        b->lines()->setValue(QStringLiteral("ReturnStates"), kBack);
        answerBillSave();
        EXPECT_TRUE(b->save()) << last().toStdString();
        return int(QDialog::Rejected);
    });
    sendList.ModifyButton->click();
    EXPECT_EQ(column(sendList.ADOQuery1, "ReturnStates"), QStringList{kBack});
    ASSERT_EQ(sendList.ADOQuery1->recordCount(), 1);
    // The return date shown is the bill's date, not the moved clock.
    EXPECT_EQ(sendList.ADOQuery1->dateTime(QStringLiteral("ReturnDate")).date(), sent);
    // The change updated the bill; no second bill was stored.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainMaster")), 1);

    // The ticket closed as 已结 through 修改; 选择维修单 no longer offers it.
    bar->filter(u"imei")->edit->setText(QStringLiteral("351"));
    findByKeys();
    ASSERT_TRUE(window->ADOQuery2->locate(QStringLiteral("OrderID"), QStringLiteral("00000001")));
    app->dialogs.onDialog([this](QDialog *d) {
        auto *f = qobject_cast<TFMaintain_add_form *>(d);
        EXPECT_NE(f, nullptr);
        if (!f)
            return int(QDialog::Rejected);
        EXPECT_EQ(f->box(QStringLiteral("WGSM"))->text(), QStringLiteral(" 划痕 掉漆"));
        // Button 0 of States stores 0, shown as 已结.
        f->radios(QStringLiteral("States"))->button(0)->setChecked(true);
        app->dialogs.answer(Answer::Ok);
        f->OkButton->click();
        return -1;
    });
    window->EditButton->click();
    EXPECT_EQ(count(QStringLiteral("SELECT States FROM Maintain WHERE OrderID = '00000001'")), 0);
    // Closing the ticket keeps the phrases taken in with it.
    EXPECT_EQ(value(QStringLiteral("SELECT WGSM FROM Maintain WHERE OrderID = '00000001'")), QStringLiteral(" 划痕 掉漆"));
    EXPECT_EQ(column(window->ADOQuery2, "StatesText"), (QStringList{QStringLiteral("已结"), QStringLiteral("未结")}));
    // With the first ticket closed, the picker offers only the open one.
    TFMaintain_select_form select(app->ctx, 0);
    EXPECT_EQ(column(select.ADOQuery1, "维修单号"), QStringList{QStringLiteral("00000002")});
}

VELMORA_ON_BOTH_ENGINES(RepairDayTest);
