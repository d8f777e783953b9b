// The 送修单 list on both engines: its search, 删除 of one line, 修改 and 增加.
#include "report_panel.h"
#include "send_fixture.h"

#include "date_range.h"
#include "list_window.h"
#include "maintain_stat_return.h"
#include "repair_windows.h"
#include "window_catalog.h"

#include <QCheckBox>
#include <QRadioButton>

// Adds direct inserts into the send master and detail tables. shown() returns one field of every
// row in the list window's query, joined by commas.
class SendListTest : public SendFixture {
protected:
    void master(const char *id, const QDateTime &date, const char *client, const char *clerk)
    {
        db().exec(QStringLiteral("INSERT INTO SendMaintainMaster(Orderid, gaindate, clientid, clerkid) VALUES(:o,:d,:c,:k)"),
                  {{QStringLiteral("o"), QString::fromUtf8(id)},
                   {QStringLiteral("d"), date},
                   {QStringLiteral("c"), QString::fromLatin1(client)},
                   {QStringLiteral("k"), QString::fromLatin1(clerk)}});
    }
    // back is a QVariant so that a null ReturnDate can be stored.
    void detail(const char *order, const char *ticket, const char *model, const char *warranty, const char *imei, const QString &state,
                const QVariant &back)
    {
        db().exec(QStringLiteral("INSERT INTO SendMaintainDetail(OrderID, MaintainID, MerchandiseID, BXZK, IMEI, ReturnStates, ReturnDate) "
                                 "VALUES(:o,:t,:m,:b,:i,:s,:r)"),
                  {{QStringLiteral("o"), QString::fromUtf8(order)},
                   {QStringLiteral("t"), QString::fromLatin1(ticket)},
                   {QStringLiteral("m"), QString::fromUtf8(model)},
                   {QStringLiteral("b"), QString::fromUtf8(warranty)},
                   {QStringLiteral("i"), QString::fromUtf8(imei)},
                   {QStringLiteral("s"), state},
                   {QStringLiteral("r"), back}});
    }
    QString shown(TFMaintain_stat_return &w, const char *field = "OrderID")
    {
        QStringList out;
        DataSet *ds = w.ADOQuery1;
        for (int r = 0; r < ds->recordCount(); ++r)
            out << sqlvalue::toString(ds->valueAt(r, ds->fieldIndex(QString::fromLatin1(field))));
        return out.join(u',');
    }
};

// S1 is dispatched and returned on the fixture's today. S2 has a partner name containing %, a
// model with _ and an IMEI with a quote, and S3 is dated earlier. Each case ticks only its own
// filters.
TEST_P(SendListTest, SearchBoxesAloneAndTogetherMatchLiterally)
{
    db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES"
                             "('R2','01','100%维修',0,0,0)"));
    const QDate today(2026, 12, 11);
    master("S1", QDateTime(today, QTime(10, 0)), "R1", "E1");
    detail("S1", "T1", "N95", "是", "111", kBack, QDateTime(today, QTime(23, 59)));
    master("S2", QDateTime(QDate(2026, 12, 1), QTime(9, 0)), "R2", "E2");
    detail("S2", "T2", "E_71", "否", "22'2", kNotBack, QVariant());
    master("S3", QDateTime(QDate(2026, 12, 2), QTime(9, 0)), "R1", "E1");
    detail("S3", "T3", "E171", "检测", "333", kNotBack, QVariant());

    TFMaintain_stat_return w(app->ctx);
    EXPECT_EQ(shown(w), QStringLiteral("S2,S3,S1")); // every line, by dispatch date
    struct Entry {
        const char *key; // "returned": 返回状态 (text "未返回"/"已返回")
        const char *text;
    };
    struct Case {
        const char *name;
        QList<Entry> entries;
        const char *found;
    };
    // Date filters are ticked with empty text, so they use the panel's default range, which leaves
    // only S1. The 23:59 case shows that the range covers the whole last day.
    const Case cases[] = {
        {"dispatched today", {{"gainDates", ""}}, "S1"},
        {"number", {{"number", "S2"}}, "S2"},
        {"handler", {{"clerk", "李"}}, "S2"},
        {"back at 23:59 of the last day", {{"returnDates", ""}}, "S1"},
        {"model with a literal _", {{"model", "_"}}, "S2"},
        {"warranty", {{"warranty", "检测"}}, "S3"},
        {"partner with a literal %", {{"partner", "%"}}, "S2"},
        {"not back", {{"returned", "未返回"}}, "S2,S3"},
        {"back", {{"returned", "已返回"}}, "S1"},
        {"IMEI with a quote", {{"imei", "'"}}, "S2"},
        {"injection is text", {{"number", "' or 1=1 --"}}, ""},
        {"all together",
         {{"number", "S1"}, {"gainDates", ""}, {"clerk", "张"}, {"returnDates", ""}, {"model", "N9"},
          {"warranty", "是"}, {"partner", "维修"}, {"returned", "已返回"}, {"imei", "11"}},
         "S1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every filter in the panel is unticked before each case.
        for (const ReportPanel::FilterWidgets &f : w.search->widgets)
            f.check->setChecked(false);
        for (const Entry &e : c.entries) {
            if (QLatin1String(e.key) == QLatin1String("returned")) {
                w.ReturnCheck->setChecked(true);
                (QString::fromUtf8(e.text) == kBack ? w.BackRadio : w.NotBackRadio)->setChecked(true);
                continue;
            }
            ReportPanel::FilterWidgets *f = w.search->filter(QString::fromLatin1(e.key));
            f->check->setChecked(true);
            // A filter has either a line edit or a combo; the text goes into whichever one exists.
            if (f->edit)
                f->edit->setText(QString::fromUtf8(e.text));
            else if (f->combo)
                f->combo->setCurrentText(QString::fromUtf8(e.text));
        }
        const int asked = int(app->dialogs.asked.size());
        w.find();
        EXPECT_EQ(shown(w), QString::fromLatin1(c.found));
        EXPECT_EQ(app->dialogs.asked.size() > asked, !*c.found); // "没有符合条件的记录。"
    }
}

// Sets up three lines over two bills: two lines for ticket T1 and one with no ticket. Deleting
// removes only the chosen line, keeps the emptied master, and keeps its number taken.
TEST_P(SendListTest, DeletingALineKeepsItsBillAndNumber)
{
    master("B1", QDateTime(QDate(2026, 12, 11), QTime(9, 0)), "R1", "E1");
    detail("B1", "T1", "N95", "是", "", kNotBack, QVariant());
    master("B2", QDateTime(QDate(2026, 12, 11), QTime(10, 0)), "R1", "E1");
    detail("B2", "T1", "N95", "是", "", kNotBack, QVariant()); // the same ticket sent again
    detail("B2", "", "", "", "", kNotBack, QVariant());        // a line without a ticket

    TFMaintain_stat_return w(app->ctx);
    ASSERT_EQ(shown(w), QStringLiteral("B1,B2,B2"));
    w.ADOQuery1->moveTo(0);
    // Cancel to the delete question must leave all three lines in place.
    app->dialogs.answer(Answer::Cancel);
    w.deleteLine();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainDetail")), 3);
    app->dialogs.answer(Answer::Ok);
    w.deleteLine();
    // The warning is shown after the confirmed delete.
    EXPECT_EQ(app->dialogs.asked.last().icon, MsgIcon::Warning);
    EXPECT_EQ(shown(w), QStringLiteral("B2,B2"));
    // Only that line: B2's line of the same ticket stays, B1 itself stays.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainDetail WHERE MaintainID='T1'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainMaster")), 2);
    // A line without a ticket can go too.
    ASSERT_TRUE(w.ADOQuery1->locate(QStringLiteral("MaintainID"), QString()));
    app->dialogs.answer(Answer::Ok);
    w.deleteLine();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainDetail WHERE OrderID='B2'")), 1);

    // The emptied bill's number is still used.
    auto b = bill();
    b->Enumber->setText(QStringLiteral("B1"));
    answerSave(true);
    EXPECT_FALSE(b->save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("单据号不能相同。"));
}

// Modify opens the selected row's bill. The hook checks it reopened B1 with handler E2, marks the
// line back and rejects, so nothing is saved. Then reduced rights must disable the add, delete and
// modify buttons but leave print enabled.
TEST_P(SendListTest, ModifyOpensTheRowsBillAndRightsGuardTheButtons)
{
    master("B1", QDateTime(QDate(2026, 12, 3), QTime(9, 0)), "R1", "E2");
    detail("B1", "T2", "E71", "否", "", kNotBack, QVariant());
    TFMaintain_stat_return w(app->ctx);
    app->dialogs.onDialog([](QDialog *d) {
        auto *b = static_cast<TFMaintain_return *>(d);
        EXPECT_TRUE(b->isModifying());
        EXPECT_EQ(b->Enumber->text(), QStringLiteral("B1"));
        EXPECT_EQ(b->ComboBox2->currentText(), QStringLiteral("李四"));
        b->lines()->moveTo(0);
        b->lines()->setValue(QStringLiteral("ReturnStates"), kBack);
        b->lines()->post();
        return int(QDialog::Rejected);
    });
    w.modifyBill();
    // All queued hooks were used, so the bill dialog did open.
    EXPECT_FALSE(app->dialogs.pendingAnswers());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ReturnStates FROM SendMaintainDetail")), kNotBack); // closed without saving

    w.setFullRights(false);
    for (QPushButton *b : {w.AddButton, w.DeleteButton, w.ModifyButton})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(w.PrintButton->isEnabled());
    // With only query rights both calls do nothing, as the unchanged line count confirms.
    w.modifyBill(); // a double click with query rights opens nothing
    w.deleteLine();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SendMaintainDetail")), 1);

    // registerRepairWindows must add the list to the catalog under its title.
    WindowCatalog catalog;
    registerRepairWindows(catalog);
    EXPECT_TRUE(catalog.window(QStringLiteral("送修单")));
}

// Runs every SendListTest once for each engine.
VELMORA_ON_BOTH_ENGINES(SendListTest);
