// The commission and wage item windows as a user drives them, on both engines:
// the items are never added (silently or with a warning) or removed, a formula
// changes only through its editor, changes wait in the cache until 保存, a
// failed save reads the table again, and query rights only read.
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "formula_editors.h"
#include "mainwindow.h"
#include "testapp.h"
#include "wage_setup_windows.h"
#include "wage_windows.h"
#include "window_catalog.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The formula column's field name. It is used both to read the cached value and to find the grid
// column.
const QString Formula = QStringLiteral("ItemDetail");

// Presses the first push button whose text matches the caption exactly. A missing button records a
// non-fatal failure, so the rest of the test still runs.
void click(QDialog *dialog, const QString &caption)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == caption) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

// Looks up the editor's text area by object name. Callers use the result without a null check.
QPlainTextEdit *memo(QDialog *dialog) { return dialog->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")); }

// Returns the column captions in model order, including the row-number column, so each window's
// full list can be compared.
QStringList headings(DBGrid *grid)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// Clicks the ellipsis of the formula cell in the row, as a user does: the cell's
// editor opens, then its button. False when the cell gives no editor.
bool clickEllipsis(DBGrid *grid, int row)
{
    GridView *view = grid->view();
    // The column is found from the field name, so the helper holds wherever the formula column
    // sits.
    const QModelIndex cell = grid->model()->index(row, grid->model()->columnOfField(Formula));
    view->setCurrentIndex(cell);
    view->edit(cell);
    // No editor widget means edit() opened nothing, as the query-rights test expects. The helper
    // then reports false without clicking.
    QWidget *editor = view->indexWidget(cell);
    if (!editor)
        return false;
    auto *button = editor->findChild<QToolButton *>(QStringLiteral("ellipsis"));
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

} // namespace

// Fixture shared by both setup windows and run once per engine. It holds one application and at
// most one open window.
template <class W>
class SetupWindowTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override { app = std::make_unique<TestApp>(GetParam()); }
    // The window is destroyed first, so anything its teardown asks happens before the check. An
    // answer that was queued but never used fails the test.
    void TearDown() override
    {
        window.reset();
        EXPECT_FALSE(app->dialogs.pendingAnswers()) << "answers left over";
    }
    W &open(bool full = true)
    {
        // Each call replaces any earlier window, which lets a loop reopen with a freshly read
        // dataset. Rights are set before the window is shown.
        window = std::make_unique<W>(app->ctx);
        window->setFullRights(full);
        window->show();
        return *window;
    }
    Database &db() { return app->db(); }
    // Reads a column straight from the table rather than the window's cache, so tests can tell
    // cached from stored. The table and column names go into the SQL text, and only the id is
    // bound.
    QString stored(const char *table, const char *id, const char *column)
    {
        return sqlvalue::toString(db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ItemID = :i")
                                                  .arg(QLatin1String(column), QLatin1String(table)),
                                              {{QStringLiteral("i"), QString::fromLatin1(id)}}));
    }
    DataSet &items() { return *window->items(); }
    // Returns to the first record before locating, so the search does not depend on the current
    // row. A missing id aborts this helper with a fatal failure.
    void go(const char *id)
    {
        items().first();
        ASSERT_TRUE(items().locate(QStringLiteral("ItemID"), QString::fromLatin1(id)));
    }
    // The editor gets these steps, then 确定 or 取消.
    void onEditor(std::function<void(QDialog *)> steps, const QString &closeWith)
    {
        // The handler must be registered before the ellipsis is clicked. When the editor is shown
        // it runs the steps and then presses the closing button.
        app->dialogs.onDialog([steps = std::move(steps), closeWith](QDialog *d) {
            steps(d);
            click(d, closeWith);
            return -1;
        });
    }

    std::unique_ptr<TestApp> app;
    std::unique_ptr<W> window;
};

// ---- commission items ------------------------------------------------------------------

using BonusSetupTest = SetupWindowTest<TFPay_bonus_setup>;

TEST_P(BonusSetupTest, ShowsTheItemsAndStartsNoRowWithoutAWord)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("提成项目设置"));
    EXPECT_EQ(headings(window->grid()),
              (QStringList{QStringLiteral("行号"), QStringLiteral("提成项目"), QStringLiteral("计算公式"), QStringLiteral("备注")}));
    // Three commission items are seeded, and the first one is 提成1.
    ASSERT_EQ(items().recordCount(), 3);
    EXPECT_EQ(items().text(QStringLiteral("ItemName")), QStringLiteral("提成1"));

    GridView *view = window->grid()->view();
    focusOn(view);
    // Row 2, column 3 is the remark cell of the last of the three rows. Each of the keys that
    // follow is pressed there.
    view->setCurrentIndex(view->model()->index(2, 3));
    QTest::keyClick(view, Qt::Key_Insert);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return); // past the last cell
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    // None of Insert, Down, Return past the end or Ctrl+N adds a row, leaves a record in insert
    // state, or shows a message.
    EXPECT_EQ(items().recordCount(), 3);
    EXPECT_NE(items().state(), DataSet::State::Insert);
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
}

TEST_P(BonusSetupTest, TheEllipsisEditsTheFormulaInTheCacheAndSaveStoresIt)
{
    open();
    go("A2");
    items().setValue(Formula, QStringLiteral("号码总销量"));
    // Posting puts the starting formula in the cache, so the editor opens on cached text rather
    // than an open edit.
    items().post();
    const int row = items().recNo();

    // Built by the buttons and stored as entered, spaces and all.
    onEditor(
        [](QDialog *d) {
            EXPECT_EQ(memo(d)->toPlainText(), QStringLiteral("号码总销量"));
            click(d, QStringLiteral("清空"));
            click(d, QStringLiteral("号码总销量"));
            click(d, QStringLiteral("*"));
            memo(d)->insertPlainText(QStringLiteral("2 "));
            click(d, QStringLiteral("+"));
            click(d, QStringLiteral("主推机型总销量"));
        },
        QStringLiteral("确定"));
    // The editor steps run inside this click. After 确定 the new text is in the cache and the record
    // is no longer in edit state.
    ASSERT_TRUE(clickEllipsis(window->grid(), row));
    // The expected text shows that a variable button appends its name plus a space and an operator
    // button appends just its sign. The typed "2 " lands between them, giving "号码总销量 *2 +主推机型总销量
    // ".
    const QString built = QStringLiteral("号码总销量 *2 +主推机型总销量 ");
    EXPECT_EQ(items().text(Formula), built);
    EXPECT_FALSE(items().isEditing());
    EXPECT_EQ(stored("PutCostItem", "A2", "ItemDetail"), QString()) << "nothing reaches the table before 保存";

    // The cell itself takes no typing, and leaving it keeps the text as it is.
    GridView *view = window->grid()->view();
    // The test opens the same cell's editor again, this time to type into its line edit rather
    // than click the ellipsis.
    const QModelIndex cell = window->grid()->model()->index(row, window->grid()->model()->columnOfField(Formula));
    view->setCurrentIndex(cell);
    view->edit(cell);
    ASSERT_NE(view->indexWidget(cell), nullptr);
    auto *text = view->indexWidget(cell)->findChild<QLineEdit *>();
    ASSERT_NE(text, nullptr);
    QTest::keyClicks(text, QStringLiteral("9"));
    // commitEditor writes back whatever the editor holds. The cache still holding the built text
    // shows the typed 9 never got in.
    view->commitEditor();
    EXPECT_EQ(items().text(Formula), built);

    // Saving writes the cached change to the table, reports success, and leaves no pending
    // updates.
    window->SaveButton->click();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("保存成功。"));
    EXPECT_EQ(stored("PutCostItem", "A2", "ItemDetail"), built);
    EXPECT_FALSE(items().hasPendingUpdates());
}

TEST_P(BonusSetupTest, AFormulaIsStoredOnlyWhenItChecksAndABlankOneClears)
{
    // Each case starts from 主推机型总销量 in the cache. A rejected formula keeps that text and brings
    // exactly one warning. 取消 after typing text keeps it. A cleared memo leaves the field empty
    // whether closed with 取消 or 确定.
    const struct {
        const char *name;
        const char *typed; // after 清空; nullptr leaves the memo as it was
        const char *closeWith;
        const char *expected;
        const char *message;
    } cases[] = {
        {"no variable", "手机总销量 *2", "确定", "主推机型总销量", "无效的计算公式。"},
        {"unbalanced", "(主推机型总销量", "确定", "主推机型总销量", "无效的计算公式。"},
        {"cancel keeps", "号码总销量", "取消", "主推机型总销量", nullptr},
        {"cleared and cancelled", "", "取消", "", nullptr},
        {"blank", "   ", "确定", "", nullptr},
        {"variable inside a word", "主推机型总销量2", "确定", "主推机型总销量2", nullptr},
    };
    open();
    go("A1");
    const int row = items().recNo();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round re-sets and posts the field and drops earlier messages, so each case is
        // judged on its own.
        items().setValue(Formula, QStringLiteral("主推机型总销量"));
        items().post();
        app->dialogs.asked.clear();
        const QString typed = QString::fromUtf8(c.typed);
        onEditor(
            [typed](QDialog *d) {
                click(d, QStringLiteral("清空"));
                memo(d)->insertPlainText(typed);
            },
            QString::fromUtf8(c.closeWith));
        ASSERT_TRUE(clickEllipsis(window->grid(), row));
        EXPECT_EQ(items().text(Formula), QString::fromUtf8(c.expected));
        if (c.message) {
            ASSERT_EQ(app->dialogs.asked.size(), 1);
            EXPECT_EQ(app->dialogs.asked[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(app->dialogs.asked[0].icon, MsgIcon::Warning);
        } else {
            EXPECT_TRUE(app->dialogs.asked.isEmpty());
        }
    }
}

TEST_P(BonusSetupTest, ClosingWithAChangeAsksAndOKSaves)
{
    // Each case is tried once with the change still being edited and once with it posted into the
    // cache. Closing must ask in both situations.
    const struct {
        const char *name;
        bool posted; // moved off the row: in the cache, no longer being edited
        Answer answer;
        bool saved;
    } cases[] = {
        {"edited, OK", false, Answer::Ok, true},
        {"edited, Cancel", false, Answer::Cancel, false},
        {"cached, OK", true, Answer::Ok, true},
        {"cached, Cancel", true, Answer::Cancel, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the stored name, because an earlier Ok case saved 主推提成. Each round then opens a
        // fresh window.
        db().exec(QStringLiteral("UPDATE PutCostItem SET ItemName = '提成1' WHERE ItemID = 'A1'"));
        open();
        go("A1");
        items().setValue(QStringLiteral("ItemName"), QStringLiteral("主推提成"));
        if (c.posted)
            items().post();
        app->dialogs.asked.clear();
        app->dialogs.answer(c.answer);
        // close() succeeds under either answer. Cancel discards the change, which the stored name
        // then shows.
        EXPECT_TRUE(window->close());
        // At least one message is expected, since an Ok save may add its success message after the
        // question.
        ASSERT_GE(app->dialogs.asked.size(), 1);
        EXPECT_EQ(app->dialogs.asked[0].text, QStringLiteral("记录已经被修改，是否确定保存？"));
        EXPECT_EQ(app->dialogs.asked[0].buttons, MsgButtons::OkCancel);
        EXPECT_EQ(stored("PutCostItem", "A1", "ItemName"), c.saved ? QStringLiteral("主推提成") : QStringLiteral("提成1"));
    }
    // Nothing changed: nothing asked.
    open();
    app->dialogs.asked.clear();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
}

TEST_P(BonusSetupTest, AFailedSaveDropsTheCacheAndReadsTheTableAgain)
{
    open();
    go("A1");
    items().setValue(QStringLiteral("Remark"), QStringLiteral("门市"));
    items().post();
    go("A2");
    items().setValue(QStringLiteral("ItemName"), QStringLiteral("号码提成"));
    items().post();
    // Another workstation removed the second item meanwhile.
    db().exec(QStringLiteral("DELETE FROM PutCostItem WHERE ItemID = 'A2'"));
    db().exec(QStringLiteral("UPDATE PutCostItem SET ItemName = '三号' WHERE ItemID = 'A3'"));

    // A2 no longer exists in the table, so applying its cached change fails. The checks below show
    // nothing was written, the cache was dropped, and the dataset was read again. It now has two
    // rows, with A3's outside rename visible and A1's remark empty.
    window->SaveButton->click();
    ASSERT_FALSE(app->dialogs.asked.isEmpty());
    EXPECT_EQ(app->dialogs.asked.last().text, QStringLiteral("保存失败。"));
    EXPECT_EQ(stored("PutCostItem", "A1", "Remark"), QString()) << "all or nothing";
    EXPECT_FALSE(items().hasPendingUpdates());
    ASSERT_EQ(items().recordCount(), 2);
    go("A3");
    EXPECT_EQ(items().text(QStringLiteral("ItemName")), QStringLiteral("三号"));
    go("A1");
    EXPECT_EQ(items().text(QStringLiteral("Remark")), QString());
    // The window closes without a question: nothing is left unsaved.
    app->dialogs.asked.clear();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
}

VELMORA_ON_BOTH_ENGINES(BonusSetupTest);

// ---- wage items ---------------------------------------------------------------------------

using ItemSetupTest = SetupWindowTest<TFPay_item_setup>;

TEST_P(ItemSetupTest, AddingIsRefusedWithAWarningAndNothingIsDeleted)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("工资项目设置"));
    EXPECT_EQ(headings(window->grid()), (QStringList{QStringLiteral("行号"), QStringLiteral("工资项目"), QStringLiteral("计算公式"),
                                                     QStringLiteral("显示"), QStringLiteral("备注")}));
    // Twenty wage items are seeded.
    ASSERT_EQ(items().recordCount(), 20);
    GridView *view = window->grid()->view();
    focusOn(view);
    // Row 19 is the last row. Insert and Down are each expected to bring exactly one warning and
    // no new row.
    view->setCurrentIndex(view->model()->index(19, 1));
    for (int key : {int(Qt::Key_Insert), int(Qt::Key_Down)}) {
        app->dialogs.asked.clear();
        QTest::keyClick(view, Qt::Key(key));
        ASSERT_EQ(app->dialogs.asked.size(), 1);
        EXPECT_EQ(app->dialogs.asked[0].text, QStringLiteral("不能增加工资项目。"));
        EXPECT_EQ(app->dialogs.asked[0].icon, MsgIcon::Warning);
    }
    app->dialogs.asked.clear();
    // Delete brings no prompt and removes nothing. This is checked both in the dataset and by
    // counting the table.
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(items().recordCount(), 20);
    EXPECT_NE(items().state(), DataSet::State::Insert);
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
    EXPECT_EQ(sqlvalue::toInt(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WageItem"))), 20);
}

TEST_P(ItemSetupTest, EnterMovesAcrossTheRowThenToTheNextOne)
{
    open();
    GridView *view = window->grid()->view();
    focusOn(view);
    view->setCurrentIndex(view->model()->index(0, 0));
    // Starting at column 0 of row 0, each Return moves one column right within the row. Return on
    // the last column wraps to column 0 of row 1, with no message along the way.
    for (int column = 1; column < view->model()->columnCount(); ++column) {
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_EQ(view->currentIndex().row(), 0);
        EXPECT_EQ(view->currentIndex().column(), column);
    }
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_EQ(view->currentIndex().column(), 0);
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
}

TEST_P(ItemSetupTest, TheEditorOffersTheShownItemsAndTheFormulaIsSaved)
{
    open();
    // 显示 unticked for 岗位工资, not saved yet: the editor already leaves it out.
    go("Wage02");
    items().setValue(QStringLiteral("States"), false);
    items().post();
    go("Wage19");
    const int row = items().recNo();
    QStringList offered;
    // Collects the names listed in the editor's item list, then builds a formula. The result shows
    // that double-clicks insert item ids, not the shown names.
    onEditor(
        [&offered](QDialog *d) {
            auto *list = d->findChild<QTableWidget *>(QStringLiteral("ItemList"));
            ASSERT_NE(list, nullptr);
            for (int r = 0; r < list->rowCount(); ++r)
                offered << list->item(r, 0)->text();
            click(d, QStringLiteral("清空"));
            emit list->cellDoubleClicked(0, 0); // 基本工资
            click(d, QStringLiteral("+"));
            // Because Wage02 is not shown, list row 1 inserts Wage03. With the typed Wage02 the
            // text becomes Wage01+Wage03+Wage02.
            emit list->cellDoubleClicked(1, 0); // the next shown item, 提成工资
            click(d, QStringLiteral("+"));
            memo(d)->insertPlainText(QStringLiteral("Wage02"));
        },
        QStringLiteral("确定"));
    ASSERT_TRUE(clickEllipsis(window->grid(), row));
    EXPECT_EQ(offered.first(), QStringLiteral("基本工资"));
    EXPECT_FALSE(offered.contains(QStringLiteral("岗位工资")));
    EXPECT_FALSE(offered.contains(QStringLiteral("备用项目1")));
    // A hidden item is still a wage item to the check.
    EXPECT_EQ(items().text(Formula), QStringLiteral("Wage01+Wage03+Wage02"));

    // A division by zero with every item as 1 is refused.
    onEditor([](QDialog *d) { memo(d)->setPlainText(QStringLiteral("Wage01/(Wage02/2)")); }, QStringLiteral("确定"));
    // With every item taken as 1, the divisor Wage02/2 is 1/2. The expected warning shows the
    // check counts this as division by zero, and the formula already in the cache stays.
    ASSERT_TRUE(clickEllipsis(window->grid(), row));
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("无效的计算公式。"));
    EXPECT_EQ(items().text(Formula), QStringLiteral("Wage01+Wage03+Wage02"));

    focusOn(window->grid()->view());
    // Ctrl+S saves the formula and also the 显示 flag that was changed on Wage02 only in the cache.
    QTest::keyClick(window->grid()->view(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("保存成功。"));
    EXPECT_EQ(stored("WageItem", "Wage19", "ItemDetail"), QStringLiteral("Wage01+Wage03+Wage02"));
    EXPECT_FALSE(sqlvalue::toBool(db().scalar(QStringLiteral("SELECT States FROM WageItem WHERE ItemID = 'Wage02'"))));
}

TEST_P(ItemSetupTest, EscClosesAndAsksBeforeDroppingWhatWasNotSaved)
{
    const struct {
        Answer answer;
        const char *name, *remark; // as stored afterwards
    } cases[] = {{Answer::Cancel, "基本工资", ""}, {Answer::Ok, "底薪", "按岗位"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        open();
        go("Wage01");
        // Wage01's new name is posted into the cache, while Wage02's remark stays an open edit.
        // One Esc has to cover both.
        items().setValue(QStringLiteral("ItemName"), QStringLiteral("底薪"));
        items().post();
        go("Wage02");
        items().setValue(QStringLiteral("Remark"), QStringLiteral("按岗位"));
        GridView *view = window->grid()->view();
        focusOn(view);
        app->dialogs.asked.clear();
        app->dialogs.answer(c.answer);
        // Esc closes the window after one question. Cancel drops both changes, and Ok saves both.
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
        ASSERT_EQ(app->dialogs.asked.size(), c.answer == Answer::Ok ? 2 : 1); // and "保存成功。"
        EXPECT_EQ(app->dialogs.asked[0].text, QStringLiteral("记录已经被修改，是否确定保存？"));
        EXPECT_EQ(stored("WageItem", "Wage01", "ItemName"), QString::fromUtf8(c.name));
        EXPECT_EQ(stored("WageItem", "Wage02", "Remark"), QString::fromUtf8(c.remark));
    }
}

VELMORA_ON_BOTH_ENGINES(ItemSetupTest);

// ---- both: query rights and the menu -------------------------------------------------------

class SetupRightsTest : public testing::TestWithParam<Engine> {};

// Opens a window with query rights and tries each way of changing data: editable or checkable
// flags, the ellipsis, editFormula called directly, Insert, Down, Delete and Ctrl+S. None may
// leave pending updates, ask a question, or show a dialog.
template <class W>
void expectOnlyReading(TestApp &app)
{
    W window(app.ctx);
    window.setFullRights(false);
    window.show();
    DBGrid *grid = window.grid();
    EXPECT_FALSE(window.SaveButton->isEnabled());
    EXPECT_TRUE(grid->isReadOnly());
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, c)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    EXPECT_FALSE(clickEllipsis(grid, 0));
    // Called directly, bypassing the grid, editFormula must still show no dialog, which
    // dialogsShown confirms below.
    window.editFormula();
    GridView *view = grid->view();
    focusOn(view);
    for (int key : {int(Qt::Key_Insert), int(Qt::Key_Down), int(Qt::Key_Delete)})
        QTest::keyClick(view, Qt::Key(key));
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(window.items()->hasPendingUpdates());
    EXPECT_TRUE(app.dialogs.asked.isEmpty());
    EXPECT_TRUE(app.dialogs.dialogsShown.isEmpty());
    // With nothing pending, the window closes without a question.
    EXPECT_TRUE(window.close());
}

TEST_P(SetupRightsTest, QueryRightsOnlyRead)
{
    // Both windows run one after the other on the same application and database.
    TestApp app(GetParam());
    {
        SCOPED_TRACE("提成项目设置");
        expectOnlyReading<TFPay_bonus_setup>(app);
    }
    {
        SCOPED_TRACE("工资项目设置");
        expectOnlyReading<TFPay_item_setup>(app);
    }
}

TEST_P(SetupRightsTest, TheMenuOpensBothWindowsTheOtherWageCommandsWait)
{
    TestApp app(GetParam());
    WindowCatalog catalog;
    registerWagesWindows(catalog);
    TFmain main(app.ctx, catalog);
    // Each command must be enabled and open a window whose object name and title match.
    const struct {
        const char *command;
        const char *objectName;
    } windows[] = {{"提成项目设置", "TFPay_bonus_setup"}, {"工资项目设置", "TFPay_item_setup"}, {"工资表", "TFPay_list"}};
    for (const auto &w : windows) {
        const QString command = QString::fromUtf8(w.command);
        EXPECT_TRUE(main.command(command)->isEnabled()) << w.command;
        // The catalog returns a factory taking the context and a null parent. The widget it builds
        // is owned here and deleted at the end of each iteration.
        std::unique_ptr<QWidget> opened(catalog.window(command)(app.ctx, nullptr));
        EXPECT_EQ(opened->objectName(), QString::fromLatin1(w.objectName));
        EXPECT_EQ(opened->windowTitle(), command);
    }
    // Every wage command has its window now: none waits disabled.
    for (const char *command : {"提成工资", "提成统计", "工资统计"})
        EXPECT_TRUE(main.command(QString::fromUtf8(command))->isEnabled()) << command;
}

VELMORA_ON_BOTH_ENGINES(SetupRightsTest);
