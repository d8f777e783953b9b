// The lists of the parts and income bills on both engines: each bill reopened
// read-only in its own window, rights, search, print and 删除 of one income line.
#include "earning_fixture.h"

#include "bill_frame.h"
#include "parts_bills.h"
#include "repair_bill_lists.h"
#include "repair_windows.h"
#include "report_panel.h"
#include "stock_ledger.h"
#include "window_catalog.h"

#include <QCheckBox>
#include <QDateEdit>

namespace {

// Turns a QString into std::string for gtest failure messages.
std::string str(const QString &s) { return s.toStdString(); }

QString shownText(QWidget *w)
{
    // Line edits give their text and combo boxes their current text; any other widget gives "?",
    // so a wrong box type fails the comparison.
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(w))
        return box->currentText();
    return QStringLiteral("?");
}

} // namespace

// Adds what the parts bills need on top of the income fixture: supplier S1, goods CABLE, and 9
// CABLE received into store 1 at cost 10 before any bill takes parts from it.
class RepairListsTest : public EarningFixture {
protected:
    void SetUp() override
    {
        // Tests call SetUp again at the top of each case loop, which reruns the base setup and
        // this seeding.
        EarningFixture::SetUp();
        db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES"
                                 "('S1','01','供应商甲',0,0,0)"));
        db().exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','配件')"));
        db().exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName, Unit, Spec) VALUES"
                                 "('CABLE','001','数据线','根','USB')"));
        store::StockInLine in;
        in.merchandiseId = QStringLiteral("CABLE");
        in.storehouseId = 1; // 门市
        in.amount = 9;
        in.inCost = Money::fromUnits(10);
        store::PostStockIn(db(), in);
    }
    // Saves a bill of each kind through its window; returns its number.
    QString saveBill(int kind)
    {
        std::unique_ptr<BillFrame> w;
        if (kind == 2) {
            auto income = std::make_unique<TFMaintain_earning>(app->ctx);
            income->ChoiceBox->setCurrentText(QStringLiteral("西区网点"));
            // Two lines of ticket W1: cost 30 and earning 100 in cash, then 10 and 50 by bank,
            // giving the sums 40, 150 and 110 that the income list test expects.
            EXPECT_TRUE(line(*income, "W1", "30", "100", "现金"));
            EXPECT_TRUE(line(*income, "W1", "10", "50", "银行"));
            w = std::move(income);
        } else {
            std::unique_ptr<TFGoodsBill> parts;
            if (kind == 0) {
                parts = std::make_unique<TFMaintain_consume>(app->ctx);
            } else {
                auto back = std::make_unique<TFMaintain_accessory>(app->ctx);
                back->Edit1->setText(QStringLiteral("供应商甲"));
                back->Edit2->setText(QStringLiteral("Z7"));
                parts = std::move(back);
            }
            // Both parts windows take one CABLE line of amount 2; only the return's line also
            // names ticket W2.
            parts->appendLine(QStringLiteral("CABLE"));
            parts->lines()->setValue(QStringLiteral("Amount"), 2);
            if (kind == 1)
                parts->lines()->setValue(QStringLiteral("MaintainID"), QStringLiteral("W2"));
            // The line is posted before saving so its edits reach the bill.
            parts->lines()->post();
            w = std::move(parts);
        }
        // The remark 月底 must come back read-only in the reopened bill and in its print.
        w->Edit4->setText(QStringLiteral("月底"));
        // Read before saving; the reopened bill must show this same number.
        const QString number = w->Enumber->text();
        answerSave();
        // On failure, the last dialog text explains why the save was refused.
        EXPECT_TRUE(w->save()) << str(app->dialogs.lastText());
        return number;
    }
};

// header pairs a child widget's object name with the text it must show; printed lists texts the
// print must hold, besides the bill number.
struct ReopenCase {
    const char *window, *caption;
    RepairListDef (*list)();
    QList<std::pair<const char *, const char *>> header; // box → text shown
    int lines;
    QStringList printed;
};

TEST_P(RepairListsTest, EachBillReopensReadOnlyInItsOwnWindow)
{
    const ReopenCase cases[] = {
        {"TFMaintain_consume", "零件消耗单", partsConsumptionList, {{"ComboBox1", "门市"}, {"ComboBox2", "张三"}}, 1,
         {QStringLiteral("门市"), QStringLiteral("张三"), QStringLiteral("月底")}},
        {"TFMaintain_accessory", "零件退件单", partsReturnList,
         {{"ComboBox1", "门市"}, {"ComboBox2", "张三"}, {"Edit1", "供应商甲"}, {"Edit2", "Z7"}}, 1,
         {QStringLiteral("供应商甲"), QStringLiteral("Z7"), QStringLiteral("现金"), QStringLiteral("W2")}},
        {"TFMaintain_earning", "维修收入单", repairIncomeList, {{"ChoiceBox", "西区网点"}, {"ComboBox2", "张三"}}, 2,
         {QStringLiteral("西区网点"), QStringLiteral("张三"), QStringLiteral("150.00"), QStringLiteral("壹佰伍拾")}},
    };
    for (int kind = 0; kind < 3; ++kind) {
        const ReopenCase &c = cases[kind];
        SCOPED_TRACE(c.caption);
        SetUp();
        const QString number = saveBill(kind);
        TFRepairBillList list(app->ctx, c.list());
        ASSERT_FALSE(list.ADOQuery1->isEmpty());
        QString printed;
        // Export must open exactly one more URL than before this case.
        const qsizetype exported = app->dialogs.openedUrls.size();
        // Handles the reopened bill: checks every box is read-only or disabled, then tries save
        // and deleteLine, which must change nothing, and clicks print and export.
        app->dialogs.onDialog([&](QDialog *d) {
            auto *b = qobject_cast<BillFrame *>(d);
            EXPECT_NE(b, nullptr);
            if (!b)
                return int(QDialog::Rejected);
            EXPECT_EQ(b->objectName(), QString::fromLatin1(c.window));
            EXPECT_EQ(b->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_TRUE(b->isReadOnly());
            EXPECT_EQ(b->Enumber->text(), number);
            EXPECT_EQ(b->Edit4->text(), QStringLiteral("月底"));
            EXPECT_TRUE(b->Edit4->isReadOnly());
            for (QWidget *box : {static_cast<QWidget *>(b->Enumber), static_cast<QWidget *>(b->DateTimePicker1)})
                EXPECT_FALSE(box->isEnabled());
            for (const auto &[name, text] : c.header) {
                auto *box = b->findChild<QWidget *>(QString::fromLatin1(name));
                EXPECT_NE(box, nullptr) << name;
                if (!box)
                    continue;
                EXPECT_EQ(shownText(box), QString::fromUtf8(text)) << name;
                EXPECT_FALSE(box->isEnabled()) << name;
            }
            EXPECT_EQ(b->lines()->recordCount(), c.lines);
            EXPECT_TRUE(b->grid()->isReadOnly());
            for (QPushButton *hidden : {b->SaveButton, b->AddButton, b->DeleteButton})
                EXPECT_TRUE(hidden->isHidden()) << str(hidden->text());
            EXPECT_FALSE(b->save());
            b->deleteLine();
            EXPECT_EQ(b->lines()->recordCount(), c.lines);
            QTest::mouseClick(b->PrintButton, Qt::LeftButton);
            QTest::mouseClick(b->ExportButton, Qt::LeftButton);
            // Deleting the income lines inside the dialog lets the final check see that only the
            // income list reads its rows again once the bill closes.
            if (kind == 2) // the income list reads its rows again afterwards
                db().exec(QStringLiteral("DELETE FROM MaintainEarningDetail"));
            return int(QDialog::Rejected);
        });
        // The preview opened by the bill's print button.
        app->dialogs.onDialog([&printed](QDialog *d) {
            printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
            return int(QDialog::Accepted);
        });
        // false is the 单据资料 button path; true is a double click.
        list.showBill(false);
        EXPECT_FALSE(app->dialogs.pendingAnswers());
        EXPECT_EQ(app->dialogs.openedUrls.size(), exported + 1);
        for (const QString &text : c.printed + QStringList{number})
            EXPECT_TRUE(printed.contains(text)) << str(text) << "\n" << str(printed);
        // Only the income list, whose lines were deleted meanwhile, comes back empty.
        EXPECT_EQ(list.ADOQuery1->isEmpty(), kind == 2);
    }
}

TEST_P(RepairListsTest, RightsGuardTheButtonsButADoubleClickOpensTheBill)
{
    struct Case {
        RepairListDef (*list)();
        bool printNeedsRights;
    };
    // Only the consumption list disables printing without full rights.
    for (const Case &c : {Case{partsConsumptionList, true}, Case{partsReturnList, false}, Case{repairIncomeList, false}}) {
        SetUp();
        const RepairListDef def = c.list();
        SCOPED_TRACE(str(def.caption));
        // The kind to save is chosen from the list's view: wxljxh_view is consumption, wxljtj_view
        // the return, anything else income.
        saveBill(def.view == QLatin1String("wxljxh_view") ? 0 : def.view == QLatin1String("wxljtj_view") ? 1 : 2);
        TFRepairBillList list(app->ctx, def);
        EXPECT_EQ(list.objectName(), def.objectName);
        list.setFullRights(false);
        EXPECT_FALSE(list.AddButton->isEnabled());
        EXPECT_FALSE(list.InfoButton->isEnabled());
        EXPECT_EQ(list.PrintButton->isEnabled(), !c.printNeedsRights);
        EXPECT_TRUE(list.ExportButton->isEnabled());
        // A list may have no delete button, so it is checked only when present.
        if (list.DeleteButton) {
            EXPECT_FALSE(list.DeleteButton->isEnabled());
        }
        // Without full rights neither 单据资料 nor adding opens any TFMaintain window.
        list.showBill(false); // 单据资料 with query rights: nothing
        list.addBill();
        EXPECT_TRUE(app->dialogs.dialogsShown.filter(QStringLiteral("TFMaintain")).isEmpty());
        int opened = 0;
        app->dialogs.onDialog([&opened](QDialog *) {
            ++opened;
            return int(QDialog::Rejected);
        });
        // A double click opens the bill despite the missing rights, exactly once.
        list.showBill(true); // a double click
        EXPECT_EQ(opened, 1);
    }
}

TEST_P(RepairListsTest, IncomeListSearchesPrintsItsSumsAndDeletesOneLineByItsKey)
{
    const QString number = saveBill(2);
    TFRepairBillList list(app->ctx, repairIncomeList());
    // Each of the two income lines is its own row; the EarningCost footer adds 100 and 50 to
    // 150.00.
    ASSERT_EQ(list.ADOQuery1->recordCount(), 2);
    EXPECT_EQ(list.DBGridEh1->footerText(QStringLiteral("EarningCost")), QStringLiteral("150.00"));

    // 客户服务网点 and 手机型号 each filter their own column.
    ReportPanel::FilterWidgets *point = list.Panel->filter(u"point");
    ASSERT_NE(point, nullptr);
    point->check->setChecked(true);
    // The bill was saved under 西区网点, so 东区网点 finds nothing and the user is told.
    point->combo->setCurrentText(QStringLiteral("东区网点"));
    list.find();
    EXPECT_TRUE(list.ADOQuery1->isEmpty());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的记录。"));
    point->combo->setCurrentText(QStringLiteral("西区网点"));
    list.find();
    EXPECT_EQ(list.ADOQuery1->recordCount(), 2);

    QString printed;
    app->dialogs.onDialog([&printed](QDialog *d) {
        printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
        return int(QDialog::Accepted);
    });
    list.printList();
    // 40.00 is the costs 30 + 10, 150.00 the earnings and 110.00 their difference.
    for (const char *sum : {"40.00", "150.00", "110.00"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(sum))) << sum << "\n" << str(printed);

    // Two lines of one ticket: 删除 takes only the chosen one.
    list.ADOQuery1->moveTo(1);
    const QVariant kept = list.ADOQuery1->valueAt(0, list.ADOQuery1->fieldIndex(QStringLiteral("RecordID")));
    app->dialogs.answer(Answer::Ok);
    list.deleteLine();
    const RowSet left = db().query(QStringLiteral("SELECT RecordID FROM MaintainEarningDetail"));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(sqlvalue::toInt(left.value(0, 0)), sqlvalue::toInt(kept));
    EXPECT_EQ(list.ADOQuery1->recordCount(), 1);
    // Deleting a line leaves the bill's master row in place.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM MaintainEarningMaster")), 1);
    EXPECT_EQ(states(), QStringLiteral("W1:0,W2:1,W3:1,W9:0"));

    // A refused delete is told and the row stays.
    db().execRaw(GetParam() == Engine::PostgreSQL ? QStringLiteral("DROP TABLE MaintainEarningDetail CASCADE")
                                                  : QStringLiteral("DROP TABLE MaintainEarningDetail"));
    app->dialogs.answer(Answer::Ok);
    list.deleteLine();
    // The failure is reported and the list keeps its one row.
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("该信息正被其它表单使用或网络出现故障，不能删除。"));
    EXPECT_EQ(list.ADOQuery1->recordCount(), 1);
    (void)number;
}

TEST_P(RepairListsTest, TheMenuCommandsOpenTheListsAndTheIncomeBill)
{
    WindowCatalog catalog;
    registerRepairWindows(catalog);
    // Each menu command and the object name of the list window it must open.
    const std::pair<const char *, const char *> lists[] = {
        {"零件消耗单", "TFMaintain_stat_consume"}, {"零件退件单", "TFMaintain_stat_accessory"}, {"维修收入单", "TFMaintain_stat_earning"}};
    for (const auto &[command, object] : lists) {
        ASSERT_TRUE(catalog.window(QString::fromUtf8(command))) << command;
        const std::unique_ptr<QWidget> w(catalog.window(QString::fromUtf8(command))(app->ctx, nullptr));
        EXPECT_EQ(w->objectName(), QString::fromLatin1(object));
    }
    // The income command is also registered as a bill, opening the income bill window itself.
    ASSERT_TRUE(catalog.bill(QStringLiteral("维修收入单")));
    const std::unique_ptr<QDialog> bill(catalog.bill(QStringLiteral("维修收入单"))(app->ctx, nullptr));
    EXPECT_EQ(bill->objectName(), QStringLiteral("TFMaintain_earning"));
}

VELMORA_ON_BOTH_ENGINES(RepairListsTest);
