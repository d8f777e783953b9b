// 提成工资 as a user drives it, on both engines: a month computed by quantity
// or by rate (an archived month only after the question), items chosen per
// clerk by their formulas (a failing one refused without a word), the filter
// panel's bounds, deleting and saving through the cache, the close question,
// query rights and the print variables.
#include "commission.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "mainwindow.h"
#include "pay_bonus_dialogs.h"
#include "numeric_edit.h"
#include "pay_bonus_window.h"
#include "report_panel.h"
#include "report_preview.h"
#include "select_dropdown.h"
#include "testapp.h"
#include "wage_windows.h"
#include "window_catalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Field names of the quantity view's item code and its computed commission, used by typeItem and
// by the checks below.
const QString Item = QStringLiteral("ItemID");
const QString Wage = QStringLiteral("PutCostWage");

// The cell editor of a grid cell: a line edit, alone or beside its ellipsis button.
QWidget *openEditor(DBGrid *grid, int row, const QString &field)
{
    // The view must be current on the cell before edit() so the editor opens there; callers treat
    // a null result as no editor having opened and assert against it.
    GridView *view = grid->view();
    const QModelIndex cell = grid->model()->index(row, grid->model()->columnOfField(field));
    view->setCurrentIndex(cell);
    view->edit(cell);
    return view->indexWidget(cell);
}

} // namespace

// Each test runs once per database engine through VELMORA_ON_BOTH_ENGINES, and SetUp gives each
// run its own TestApp with the same departments, clerks and sales.
class PayBonusTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // A fresh application on the parameter's engine, so rows one test writes never reach
        // another.
        app = std::make_unique<TestApp>(GetParam());
        // Two departments so the department filter can single out E3, the only clerk in the second
        // one.
        exec("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部'),('002','维修部')");
        exec("INSERT INTO Clerk(ClerkID, ClerkName, DepartID) VALUES('E1','张三','001'),('E2','李四','001'),"
             "('E3','王五','002')");
        // Magistral marks MAIN as the main model for the main-model counts. The StockMaster Rate
        // values feed the by-rate computation: 5 for MAIN and 10 for PLAIN, taken as percent, as
        // E1's 150 shows.
        exec("INSERT INTO Merchandise(MerchandiseID, MerchandiseName, Unit, Magistral) VALUES"
             "('MAIN','主推机','台',1),('PLAIN','普通机','台',0)");
        exec("INSERT INTO StockMaster(MerchandiseID, StorehouseID, StockAmount, Rate) VALUES"
             "('MAIN',1,0,5),('PLAIN',1,0,10)");
        exec("INSERT INTO NumberType(NumberType, Remark) VALUES('神州行','')");
        // Formulas for the three items the tests pick. A1 gives E1 2 × 3 = 6. A2 divides by the
        // main-model count and so fails for E2 and E3, whose count is 0. A3 gives 1 × 10 = 10 to
        // each clerk with one number sold.
        exec("UPDATE PutCostItem SET ItemDetail = '主推机型总销量 *3' WHERE ItemID = 'A1'");
        exec("UPDATE PutCostItem SET ItemDetail = '普通机型总销量/主推机型总销量' WHERE ItemID = 'A2'");
        exec("UPDATE PutCostItem SET ItemDetail = '号码总销量 *10' WHERE ItemID = 'A3'");
        // E1: two main-model handsets, one ordinary, one number; E2: one
        // ordinary and one number; E3 sold nothing. The last evening counts.
        sell("2026-11-02T10:00:00", "E1", "MAIN", "860000000000001", 1000, 800);
        sell("2026-11-30T18:00:00", "E1", "MAIN", "860000000000002", 1000, 800);
        sell("2026-11-03T10:00:00", "E1", "PLAIN", "860000000000003", 500, 400);
        sell("2026-11-04T10:00:00", "E2", "PLAIN", "860000000000004", 500, 400);
        sellNumber("2026-11-05T10:00:00", "E1", "13800000001");
        sellNumber("2026-11-30T20:00:00", "E2", "13800000002");
    }
    void TearDown() override
    {
        // The window goes before the TestApp whose context it holds. An answer still queued means
        // a question the test expected was never asked.
        window.reset();
        EXPECT_FALSE(app->dialogs.pendingAnswers()) << "answers left over";
    }

    void exec(const char *sql) { app->db().exec(QString::fromUtf8(sql)); }
    void sell(const char *when, const char *clerk, const char *goods, const char *imei, int price, int inCost)
    {
        // One counter serves both kinds of sale, so handset and number orders never share a
        // number: XS1 to XS4, then HM5 and HM6.
        const QString order = QStringLiteral("XS%1").arg(++orders);
        app->db().exec(QStringLiteral("INSERT INTO SellMaster(OrderID, SellDate, StorehouseID, ClerkID) "
                                      "VALUES(:o, :d, 1, 'E1')"),
                       {{QStringLiteral("o"), order},
                        {QStringLiteral("d"), QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate)}});
        // One handset per detail row, with Amount 1 and TotalCost equal to the price. InCost is
        // the purchase cost the rate view's profit subtracts: 1000 − 800 = 200 per main handset
        // and 500 − 400 = 100 per ordinary one.
        app->db().exec(QStringLiteral("INSERT INTO SellDetail(OrderID, MerchandiseID, IMEI, Amount, Cost, TotalCost, "
                                      "InCost, ClerkID) VALUES(:o, :g, :i, 1, :c, :c, :n, :k)"),
                       {{QStringLiteral("o"), order},
                        {QStringLiteral("g"), QString::fromLatin1(goods)},
                        {QStringLiteral("i"), QString::fromLatin1(imei)},
                        {QStringLiteral("c"), price},
                        {QStringLiteral("n"), inCost},
                        {QStringLiteral("k"), QString::fromLatin1(clerk)}});
    }
    void sellNumber(const char *when, const char *clerk, const char *number)
    {
        const QString order = QStringLiteral("HM%1").arg(++orders);
        app->db().exec(QStringLiteral("INSERT INTO NumberSellMaster(OrderID, BuyDate, StorehouseID) VALUES(:o, :d, 1)"),
                       {{QStringLiteral("o"), order},
                        {QStringLiteral("d"), QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate)}});
        // Each number sells for 50 under the one NumberType SetUp inserts.
        app->db().exec(QStringLiteral("INSERT INTO NumberSellDetail(OrderID, Number, NumberType, ClerkID, Cost, "
                                      "TotalCost) VALUES(:o, :n, '神州行', :k, 50, 50)"),
                       {{QStringLiteral("o"), order},
                        {QStringLiteral("n"), QString::fromLatin1(number)},
                        {QStringLiteral("k"), QString::fromLatin1(clerk)}});
    }

    // With full set to false the window gets query rights only. Replacing the pointer destroys any
    // earlier window first.
    TFPay_bonus &open(bool full = true)
    {
        window = std::make_unique<TFPay_bonus>(app->ctx);
        window->setFullRights(full);
        window->show();
        return *window;
    }
    // These accessors read the window's current data set by field name and convert the variant to
    // text or Money for the comparisons.
    DataSet &rows() { return *window->rows(); }
    QVariant cell(int row, const QString &field) { return rows().valueAt(row, rows().fieldIndex(field)); }
    QString text(int row, const QString &field) { return sqlvalue::toString(cell(row, field)); }
    Money money(int row, const QString &field) { return Money::fromVariant(cell(row, field)); }
    // Clerk codes in row order: the main way the tests see which rows a computation, filter or
    // delete left.
    QStringList clerks()
    {
        QStringList out;
        for (int r = 0; r < rows().recordCount(); ++r)
            out << text(r, QStringLiteral("ClerkID"));
        return out;
    }
    // Reads one clerk's archived PutCost value for the month the fixture fills. The column name is
    // pasted into the SQL and the clerk is bound.
    QVariant stored(const char *clerk, const char *column)
    {
        return app->db().scalar(QStringLiteral("SELECT %1 FROM PutCost WHERE PutCostYear = 2026 AND "
                                               "PutCostMonth = 11 AND ClerkID = :c")
                                    .arg(QLatin1String(column)),
                                {{QStringLiteral("c"), QString::fromLatin1(clerk)}});
    }
    // Computes the month straight into PutCost without the window, then gives E1 item A1 with wage
    // 6. A kept archive shows A1 and 6, while a recomputed one shows no item.
    void archiveNovember()
    {
        wages::ComputeCommissionByQuantity(app->db(), {2026, 11, QDate(2026, 11, 1), QDate(2026, 11, 30)});
        exec("UPDATE PutCost SET ItemID = 'A1', ItemName = '提成1', PutCostWage = 6 WHERE ClerkID = 'E1'");
    }

    // The next period dialog answers November 2026, its sales from the 1st
    // to the 30th, and the second radio button when asked.
    void answerNovember(bool second = false)
    {
        // Fills whichever period dialog appears next. MonthBox index 10 is the eleventh entry.
        // Only the computing dialogs have date pickers, so the opening dialog gets just its month
        // and, when asked, the second radio button.
        app->dialogs.onDialog([second](QDialog *d) {
            auto *p = static_cast<TFPay_period *>(d);
            p->MonthBox->setCurrentIndex(10);
            if (p->DateTimePicker1) {
                p->DateTimePicker1->setDate(QDate(2026, 11, 1));
                p->DateTimePicker2->setDate(QDate(2026, 11, 30));
            }
            if (second)
                p->RadioButton2->setChecked(true);
            QTest::mouseClick(p->Button1, Qt::LeftButton);
            return -1;
        });
    }
    // Types an item into the quantity view's 提成项目编号 cell of the row.
    void typeItem(int row, const QString &id)
    {
        // Some item editors are a bare line edit, others a container holding the line edit and the
        // ellipsis button, hence the findChild fallback. selectAll makes the typed code replace
        // the old one, and commitEditor hands it to the window's check of the item's formula.
        QWidget *editor = openEditor(window->quantityGrid(), row, Item);
        ASSERT_NE(editor, nullptr);
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            line = editor->findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, id);
        window->quantityGrid()->view()->commitEditor();
    }

    std::unique_ptr<TestApp> app;
    std::unique_ptr<TFPay_bonus> window;
    int orders = 0;
};

// A quantity computation shows three clerks with their counts, and no commission until an item is
// chosen per row. A refused item puts the row back, and no message is shown.
TEST_P(PayBonusTest, ByQuantityThenItemsGiveTheirFormulasAndAFailingOneIsRefusedSilently)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("提成工资"));
    EXPECT_TRUE(rows().isEmpty()) << "it starts empty";

    // AmountButton shows only the TFPay_amount dialog, filled by the queued handler, and then one
    // information message.
    answerNovember();
    window->AmountButton->click();
    EXPECT_EQ(app->dialogs.dialogsShown, QStringList{QStringLiteral("TFPay_amount")});
    ASSERT_EQ(app->dialogs.asked.size(), 1);
    EXPECT_EQ(app->dialogs.asked[0].text, QStringLiteral("计算完成。"));
    EXPECT_EQ(app->dialogs.asked[0].icon, MsgIcon::Information);
    EXPECT_FALSE(window->rateShown());
    // Rows come in clerk code order and include E3, who sold nothing. E1 counts 2 main-model
    // handsets and 3 handsets in all.
    ASSERT_EQ(clerks(), (QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}));
    EXPECT_EQ(text(0, QStringLiteral("DepartName")), QStringLiteral("门市部"));
    EXPECT_EQ(text(0, QStringLiteral("MasterSell")), QStringLiteral("2"));
    EXPECT_EQ(text(0, QStringLiteral("HandsetSell")), QStringLiteral("3"));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(money(r, Wage), Money()) << "no item chosen yet";
    app->dialogs.asked.clear();

    // 主推机型总销量 *3 on two main-model handsets.
    typeItem(0, QStringLiteral("A1"));
    EXPECT_EQ(text(0, Item), QStringLiteral("A1"));
    EXPECT_EQ(text(0, QStringLiteral("ItemName")), QStringLiteral("提成1"));
    // 6 is E1's two main-model handsets times 3.
    EXPECT_EQ(money(0, Wage), Money::fromUnits(6));

    typeItem(1, QStringLiteral("A3"));
    // A3 for E2 gives one number times 10.
    EXPECT_EQ(money(1, Wage), Money::fromUnits(10));
    // 普通机型总销量/主推机型总销量 divides by E2's 0: refused, A3 stays.
    typeItem(1, QStringLiteral("A2"));
    EXPECT_EQ(text(1, Item), QStringLiteral("A3"));
    // The item name comes back with the code, so the whole row is restored, not just the typed
    // cell.
    EXPECT_EQ(text(1, QStringLiteral("ItemName")), QStringLiteral("提成3"));
    EXPECT_EQ(money(1, Wage), Money::fromUnits(10));
    // On a row with nothing else changed, nothing is left changed either; an unknown item alike.
    for (const QString &refused : {QStringLiteral("A2"), QStringLiteral("ZZ")}) {
        // E3 has nothing else changed, so a refused or unknown code leaves the row out of editing
        // altogether rather than holding an empty edit until a save.
        typeItem(2, refused);
        EXPECT_EQ(text(2, Item), QString());
        EXPECT_FALSE(rows().isEditing()) << refused.toStdString();
    }
    // None of the refusals above showed a message.
    EXPECT_TRUE(app->dialogs.asked.isEmpty());

    // The picker beside the cell: A3 for E1, whose one number gives 10.
    QWidget *editor = openEditor(window->quantityGrid(), 0, Item);
    ASSERT_NE(editor, nullptr);
    auto *button = editor->findChild<QToolButton *>(QStringLiteral("ellipsis"));
    ASSERT_NE(button, nullptr);
    // The picker lists A1, A2 and A3 and starts on the row's A1. Two Down keys reach A3 and Return
    // picks it, which runs the same formula check as typing.
    app->dialogs.onDialog([](QDialog *d) {
        auto *picker = static_cast<DropDownPick *>(d);
        EXPECT_EQ(picker->grid->view()->currentIndex().data().toString(), QStringLiteral("A1")) << "starts on the row's item";
        QTest::keyClick(picker->grid->view(), Qt::Key_Down);
        QTest::keyClick(picker->grid->view(), Qt::Key_Down);
        QTest::keyClick(picker->grid->view(), Qt::Key_Return);
        return -1;
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(text(0, Item), QStringLiteral("A3"));
    EXPECT_EQ(money(0, Wage), Money::fromUnits(10));
    // Choosing items edits only the cached rows. PutCost still holds the month as computed, with
    // no item for E1.
    EXPECT_EQ(sqlvalue::toString(stored("E1", "ItemID")), QString()) << "nothing reaches the table before 保存";

    // Ctrl+S in the grid saves the cache. E1's picked A3 and E2's typed A3 reach PutCost, and E3
    // stays without an item.
    QTest::keyClick(window->quantityGrid()->view(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("保存成功。"));
    EXPECT_EQ(sqlvalue::toString(stored("E1", "ItemID")), QStringLiteral("A3"));
    EXPECT_EQ(sqlvalue::toString(stored("E1", "ItemName")), QStringLiteral("提成3"));
    EXPECT_EQ(Money::fromVariant(stored("E2", "PutCostWage")), Money::fromUnits(10));
    EXPECT_EQ(sqlvalue::toString(stored("E3", "ItemID")), QString());
    app->dialogs.asked.clear();
    // After the save nothing is pending, so close() asks nothing and succeeds.
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(app->dialogs.asked.isEmpty()) << "saved: nothing to ask";
}

TEST_P(PayBonusTest, AnArchivedMonthIsComputedAgainOnlyAfterTheQuestion)
{
    // Each case archives the month again and opens a fresh window. Cancel answers No to the
    // overwrite question and Ok answers Yes. The by-rate completion text has no full stop, unlike
    // the quantity one.
    const struct {
        const char *name;
        bool byRate;
        Answer answer;
        const char *done; // nullptr: nothing computed
    } cases[] = {
        {"by quantity, No", false, Answer::Cancel, nullptr},
        {"by rate, No", true, Answer::Cancel, nullptr},
        {"by quantity, Yes", false, Answer::Ok, "计算完成。"},
        {"by rate, Yes", true, Answer::Ok, "计算完成"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        archiveNovember();
        open();
        app->dialogs.asked.clear();
        answerNovember();
        app->dialogs.answer(c.answer);
        (c.byRate ? window->RateButton : window->AmountButton)->click();
        // Both buttons ask the same YesNo question before recomputing anything.
        ASSERT_GE(app->dialogs.asked.size(), 1);
        EXPECT_EQ(app->dialogs.asked[0].text, QStringLiteral("本月已经有数据，是否确定覆盖？"));
        EXPECT_EQ(app->dialogs.asked[0].icon, MsgIcon::Error);
        EXPECT_EQ(app->dialogs.asked[0].buttons, MsgButtons::YesNo);
        // The view switches to the button's kind even when the answer is No.
        EXPECT_EQ(window->rateShown(), c.byRate);
        // On No the archived row keeps A1 and 6, no completion message follows and the window
        // lists nothing.
        if (!c.done) {
            EXPECT_EQ(app->dialogs.asked.size(), 1);
            EXPECT_EQ(sqlvalue::toString(stored("E1", "ItemID")), QStringLiteral("A1")) << "the month is kept";
            EXPECT_EQ(Money::fromVariant(stored("E1", "PutCostWage")), Money::fromUnits(6));
            EXPECT_TRUE(rows().isEmpty());
        } else {
            // On Yes the month is recomputed in PutCost, dropping E1's item, and shown. By
            // quantity the commission stays empty until an item is chosen.
            ASSERT_EQ(app->dialogs.asked.size(), 2);
            EXPECT_EQ(app->dialogs.asked[1].text, QString::fromUtf8(c.done));
            EXPECT_EQ(app->dialogs.asked[1].icon, MsgIcon::Information);
            EXPECT_EQ(sqlvalue::toString(stored("E1", "ItemID")), QString());
            EXPECT_EQ(clerks().size(), 3) << "the month is shown";
            // By rate: 5 % of two 1 000 handsets and 10 % of a 500 one.
            EXPECT_EQ(money(0, Wage), c.byRate ? Money::fromUnits(150) : Money());
        }
        // The window is destroyed before the next case archives the month again.
        window.reset();
    }
}

// The filter panel's bounds work on the window's own figures. A bound that does not parse ends the
// search with a message and an empty list, while valid filters that match nothing stay silent.
TEST_P(PayBonusTest, TheFilterBoundsItsOwnFiguresAndABoundThatIsNoNumberListsNothing)
{
    archiveNovember();
    open();
    ReportPanel *bar = window->searchBar();
    EXPECT_EQ(bar->filter(u"master")->low->text(), QStringLiteral("0"));
    EXPECT_EQ(bar->filter(u"master")->high->text(), QStringLiteral("0"));
    // The item filter lists the three items that carry a formula.
    EXPECT_EQ(bar->filter(u"itemId")->combo->count(), 3) << "the items with a formula";

    // found is the expected clerk list. message marks the cases that must show the no-records
    // message, which here are only the unparsable bounds.
    const struct {
        const char *name;
        const char *key;
        const char *low, *high; // high only for the bound filters
        QStringList found;
        bool message;
    } cases[] = {
        // E1 sold three handsets, one ordinary; E2 one ordinary: the filter is on all handsets.
        {"手机总销量 1 to 1", "handset", "1", "1", {QStringLiteral("E2")}, false},
        {"手机总销量 from 2", "handset", "2", "", {QStringLiteral("E1")}, false},
        {"主推机总销量 0 to 0", "master", "0", "0", {QStringLiteral("E2"), QStringLiteral("E3")}, false},
        {"主推机总销量 from 0.5", "master", "0.5", "", {QStringLiteral("E1")}, false},
        {"号码总销量 1 to 1", "numbers", "1", "1", {QStringLiteral("E1"), QStringLiteral("E2")}, false},
        {"a bound that is no number", "handset", "abc", "9", {}, true},
        {"an upper bound that is no number", "numbers", "0", "1-", {}, true},
        {"员工代号 in other case", "clerkId", "e1", nullptr, {QStringLiteral("E1")}, false},
        {"员工姓名 part", "clerkName", "四", nullptr, {QStringLiteral("E2")}, false},
        {"a wildcard is itself", "clerkName", "%", nullptr, {}, false},
        {"部门", "depart", "维修部", nullptr, {QStringLiteral("E3")}, false},
        {"提成编号", "itemId", "A1", nullptr, {QStringLiteral("E1")}, false},
        {"提成项目", "itemName", "提成1", nullptr, {QStringLiteral("E1")}, false},
    };
    // The clerk code edit takes focus so Ctrl+F reaches the panel from an ordinary edit field.
    QLineEdit *clerkId = bar->filter(u"clerkId")->edit;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Something listed first: a search that cannot run clears it.
        for (const ReportPanel::FilterWidgets &f : bar->widgets)
            f.check->setChecked(false);
        // With every filter unticked, the run lists all three clerks. A search that cannot run
        // therefore has a non-empty list to clear.
        bar->runButton->click();
        ASSERT_EQ(clerks().size(), 3);
        app->dialogs.asked.clear();
        // Combo filters take the text as their choice, bound filters take it as the low bound, and
        // plain text filters take it in their single edit. The high bound is set only when a case
        // gives one.
        ReportPanel::FilterWidgets *f = bar->filter(QString::fromLatin1(c.key));
        f->check->setChecked(true);
        if (f->combo)
            f->combo->setCurrentText(QString::fromUtf8(c.low));
        else
            (f->low ? static_cast<QLineEdit *>(f->low) : f->edit)->setText(QString::fromUtf8(c.low));
        if (c.high)
            f->high->setText(QString::fromUtf8(c.high));
        focusOn(clerkId);
        QTest::keyClick(clerkId, Qt::Key_F, Qt::ControlModifier);
        // Worked cases: handsets 1 to 1 finds only E2, since E1 sold 3 and E3 none. A master bound
        // of 0.5 parses and lets only E1, with 2, through. The code filter ignores case. A %
        // matches no name, so it is taken literally.
        EXPECT_EQ(clerks(), c.found);
        if (c.message) {
            ASSERT_EQ(app->dialogs.asked.size(), 1);
            EXPECT_EQ(app->dialogs.asked[0].text, QStringLiteral("没有符合条件的记录。"));
        } else {
            EXPECT_TRUE(app->dialogs.asked.isEmpty()) << "an empty result says nothing";
        }
    }
}

// Deleting removes the row from the cache only. close() then asks whether to save. A save that
// fails reads the month again and keeps the window open.
TEST_P(PayBonusTest, DeletingWaitsForSaveAndClosingWithChangesAsks)
{
    const struct {
        const char *name;
        Answer deleteAnswer;
        Answer closeAnswer; // asked only when something changed
        // E1 given an item, and its row deleted meanwhile on another
        // workstation: the save fails, the month is read again, the window stays.
        bool saveFails;
        QStringList stored;
    } cases[] = {
        {"delete cancelled", Answer::Cancel, Answer::Ok, false, {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}},
        {"deleted, not saved", Answer::Ok, Answer::Cancel, false, {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}},
        {"deleted, saved on closing", Answer::Ok, Answer::Ok, false, {QStringLiteral("E1"), QStringLiteral("E3")}},
        {"deleted, saving fails", Answer::Ok, Answer::Ok, true, {QStringLiteral("E2"), QStringLiteral("E3")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        archiveNovember();
        open();
        answerNovember();
        window->OpenButton->click();
        ASSERT_EQ(clerks().size(), 3);
        // In the failing case E1 gets an item, so the save carries an update for a row that is
        // then deleted from PutCost behind the window.
        if (c.saveFails)
            typeItem(0, QStringLiteral("A3"));
        app->dialogs.asked.clear();
        app->dialogs.answer(c.deleteAnswer);
        GridView *view = window->quantityGrid()->view();
        focusOn(view);
        // Row 1 is E2, the row every case deletes.
        view->setCurrentIndex(view->model()->index(1, 1));
        QTest::keyClick(view, Qt::Key_Delete);
        ASSERT_EQ(app->dialogs.asked.size(), 1);
        EXPECT_EQ(app->dialogs.asked[0].text, QStringLiteral("是否确定删除？"));
        EXPECT_EQ(app->dialogs.asked[0].buttons, MsgButtons::OkCancel);
        const bool deleted = c.deleteAnswer == Answer::Ok;
        // Ok drops E2 from the list while PutCost still holds it. Cancel keeps the row.
        EXPECT_EQ(clerks().size(), deleted ? 2 : 3);
        EXPECT_EQ(sqlvalue::toString(stored("E2", "ClerkID")), QStringLiteral("E2")) << "the table waits for 保存";
        if (c.saveFails)
            exec("DELETE FROM PutCost WHERE ClerkID = 'E1'");

        app->dialogs.asked.clear();
        // An answer is queued only when a question will come, which is only after a delete. An
        // answer nobody consumes would fail TearDown.
        if (deleted)
            app->dialogs.answer(c.closeAnswer);
        const bool closed = window->close();
        if (!deleted) {
            EXPECT_TRUE(closed);
            EXPECT_TRUE(app->dialogs.asked.isEmpty());
        } else {
            ASSERT_GE(app->dialogs.asked.size(), 1);
            // Ok saves and closes. Cancel closes without saving, which is why E2 stays stored in
            // that case.
            EXPECT_EQ(app->dialogs.asked[0].text, QStringLiteral("记录已经被修改，是否确定保存？"));
            EXPECT_EQ(app->dialogs.asked[0].buttons, MsgButtons::OkCancel);
            EXPECT_EQ(closed, !c.saveFails);
        }
        // After the failed save nothing is pending. E2 is listed again, and E1, deleted elsewhere,
        // is gone from both the list and the table.
        if (c.saveFails) {
            EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("保存失败。"));
            EXPECT_FALSE(rows().hasPendingUpdates());
            EXPECT_EQ(clerks(), c.stored) << "the month read again";
        }
        QStringList left;
        // PutCost holds only the fixture month here, so these are that month's remaining clerks.
        const RowSet rs = app->db().query(QStringLiteral("SELECT ClerkID FROM PutCost ORDER BY ClerkID"));
        for (int r = 0; r < rs.size(); ++r)
            left << sqlvalue::toString(rs.value(r, 0));
        EXPECT_EQ(left, c.stored);
        window.reset();
    }
}

// Without full rights the editing buttons are disabled and the grid is read-only. The Delete and
// Ctrl+S keys, and direct calls of pickItem, computeByQuantity and openMonth, change nothing and
// show nothing.
TEST_P(PayBonusTest, QueryRightsOnlyReadFindPrintAndExport)
{
    archiveNovember();
    open(false);
    for (QPushButton *b : {window->SaveButton, window->AmountButton, window->RateButton, window->OpenButton,
                           window->DeleteButton})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    for (QPushButton *b : {window->PrintButton, window->ExportButton, window->searchBar()->runButton})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    // The search still runs and lists the archived month.
    window->searchBar()->runButton->click();
    ASSERT_EQ(clerks().size(), 3);
    DBGrid *grid = window->quantityGrid();
    EXPECT_TRUE(grid->isReadOnly());
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, c)) & Qt::ItemIsEditable);
    GridView *view = grid->view();
    focusOn(view);
    view->setCurrentIndex(view->model()->index(0, 1));
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    window->pickItem();
    window->computeByQuantity();
    window->openMonth();
    EXPECT_EQ(clerks().size(), 3);
    EXPECT_FALSE(rows().hasPendingUpdates());
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
    EXPECT_TRUE(app->dialogs.dialogsShown.isEmpty());
    EXPECT_TRUE(window->close());
}

TEST_P(PayBonusTest, PrintHandsTheSumsToTheTemplateOfTheViewShown)
{
    // Printing reads its templates from the report folder of the app directory, so both are copied
    // there first.
    QDir(app->dir.path()).mkpath(QStringLiteral("report"));
    for (const char *name : {"Pay_bonus1.html", "Pay_bonus2.html"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_REPORT_DIR "/") + QLatin1String(name),
                                app->dir.filePath(QStringLiteral("report/")) + QLatin1String(name)));
    open();
    const struct {
        const char *name;
        bool byRate;
        QStringList printed;
    } cases[] = {
        // Handsets 2 500 + 500, profit 500 + 100, commission 150 + 50.
        {"rate view", true, {QStringLiteral("手机销售额"), QStringLiteral("3000.00"), QStringLiteral("600.00"), QStringLiteral("200.00")}},
        {"quantity view", false, {QStringLiteral("提成项目编号"), QStringLiteral("提成1"), QStringLiteral("6.00")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.byRate) {
            answerNovember();
            window->RateButton->click();
        } else {
            // The quantity case archives the month and opens it by quantity, so E1's A1 item, name
            // and wage of 6 are printed with two decimals.
            archiveNovember();
            answerNovember();
            window->OpenButton->click();
        }
        ASSERT_EQ(window->rateShown(), c.byRate);
        QString printed, shown;
        // The preview is captured and rejected, so nothing goes to a printer. Its plain text is
        // the filled template.
        app->dialogs.onDialog([&](QDialog *d) {
            shown = d->objectName();
            printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
            return int(QDialog::Rejected);
        });
        // Ctrl+P is sent to the grid of the view being shown.
        GridView *view = (c.byRate ? window->rateGrid() : window->quantityGrid())->view();
        focusOn(view);
        QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(shown, QStringLiteral("TFfrPrview"));
        for (const QString &s : c.printed)
            EXPECT_TRUE(printed.contains(s)) << s.toStdString() << " in " << printed.toStdString();
        // Only the rate template carries the non-handset sales heading, which tells the two
        // templates apart.
        EXPECT_EQ(printed.contains(QStringLiteral("非手机类销售额")), c.byRate);
    }
}

// Escape cancels each period dialog, and nothing is computed or opened. Afterwards, 打开 with the
// second radio button opens the archived month in the rate view.
TEST_P(PayBonusTest, ThePeriodDialogsStartOnThisMonthAndEscapeCancels)
{
    open();
    struct Seen {
        QStringList years;
        QString year, month, title, first;
        QDate from, to;
        bool firstChecked = false;
    };
    // Only the two computing dialogs have date pickers. The quantity dialog has no radio buttons,
    // and the other two start with their first one ticked.
    const struct {
        QPushButton *button;
        const char *title;
        const char *first; // the default radio button; nullptr: none
        bool dates;
    } cases[] = {
        {window->AmountButton, "按数量计算", nullptr, true},
        {window->RateButton, "按提成率计算", "按销售额计算", true},
        {window->OpenButton, "打开提成工资表", "按数量方式打开", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        Seen seen;
        app->dialogs.onDialog([&seen](QDialog *d) {
            auto *p = static_cast<TFPay_period *>(d);
            seen.title = d->windowTitle();
            for (int i = 0; i < p->YearBox->count(); ++i)
                seen.years << p->YearBox->itemText(i);
            seen.year = p->YearBox->currentText();
            seen.month = p->MonthBox->currentText();
            if (p->DateTimePicker1) {
                seen.from = p->DateTimePicker1->date();
                seen.to = p->DateTimePicker2->date();
            }
            if (p->RadioButton1) {
                seen.first = p->RadioButton1->text();
                seen.firstChecked = p->RadioButton1->isChecked();
            }
            QTest::keyClick(p->YearBox, Qt::Key_Escape);
            return -1;
        });
        c.button->click();
        EXPECT_EQ(seen.title, QString::fromUtf8(c.title));
        // The year list is the five years centred on the clock's year. The month and the date
        // range also start from the clock, with the range one month long.
        EXPECT_EQ(seen.years, (QStringList{QStringLiteral("2024"), QStringLiteral("2025"), QStringLiteral("2026"),
                                           QStringLiteral("2027"), QStringLiteral("2028")}));
        EXPECT_EQ(seen.year, QStringLiteral("2026"));
        EXPECT_EQ(seen.month, QStringLiteral("12"));
        EXPECT_EQ(seen.from, c.dates ? QDate(2026, 11, 11) : QDate());
        EXPECT_EQ(seen.to, c.dates ? QDate(2026, 12, 11) : QDate());
        EXPECT_EQ(seen.first, c.first ? QString::fromUtf8(c.first) : QString());
        EXPECT_EQ(seen.firstChecked, c.first != nullptr);
    }
    EXPECT_TRUE(app->dialogs.asked.isEmpty()) << "cancelled: nothing computed";
    // The three cancelled dialogs wrote nothing to PutCost.
    EXPECT_EQ(app->db().scalar(QStringLiteral("SELECT COUNT(*) FROM PutCost")).toInt(), 0);

    // 打开 by rate shows the month in the rate view.
    archiveNovember();
    // Ticking RadioButton2 in the opening dialog opens the month by rate.
    answerNovember(true);
    window->OpenButton->click();
    EXPECT_TRUE(window->rateShown());
    EXPECT_EQ(clerks().size(), 3);
    QStringList headings;
    for (int c = 0; c < window->rateGrid()->model()->columnCount(); ++c)
        headings << window->rateGrid()->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // The rate view's columns, from the row number to the commission, with sales, non-handset
    // sales and profit between.
    EXPECT_EQ(headings, (QStringList{QStringLiteral("行号"), QStringLiteral("员工代号"), QStringLiteral("员工姓名"),
                                     QStringLiteral("部门"), QStringLiteral("主推机总销量"), QStringLiteral("普通机总销量"),
                                     QStringLiteral("手机总销量"), QStringLiteral("手机销售额"),
                                     QStringLiteral("非手机类销售额"), QStringLiteral("利润额"), QStringLiteral("提成工资")}));
}

TEST_P(PayBonusTest, TheMenuOpensTheWindow)
{
    // The wages windows register under their menu captions. The main window enables the command,
    // and the catalog's factory builds a TFPay_bonus.
    WindowCatalog catalog;
    registerWagesWindows(catalog);
    TFmain main(app->ctx, catalog);
    EXPECT_TRUE(main.command(QStringLiteral("提成工资"))->isEnabled());
    std::unique_ptr<QWidget> opened(catalog.window(QStringLiteral("提成工资"))(app->ctx, nullptr));
    EXPECT_EQ(opened->objectName(), QStringLiteral("TFPay_bonus"));
}

// Runs every PayBonusTest test once per database engine.
VELMORA_ON_BOTH_ENGINES(PayBonusTest);
