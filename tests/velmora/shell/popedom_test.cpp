/*
 * Drives the rights-administration window TFSystem_popedom through its own methods and buttons and
 * checks the outcome in two places: the window's data sets, and counts of rows in the purview,
 * p_module, purename and user_info tables. Each test starts from SetUp with a fresh TestApp for
 * the engine parameter and a shown window with full rights. Most tests first call addSet, so later
 * steps rely on the named set and its rights rows already existing. Messages are read back through
 * app->dialogs. Its scripted answers also decide the confirmations.
 */
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "popedom.h"
#include "purview.h"
#include "testapp.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QRadioButton>
#include <QTabWidget>

class PopedomTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        window = std::make_unique<TFSystem_popedom>(app->ctx);
        // Grants the window editing rights before it is shown; QueryOnlyDisablesEditing takes them
        // away again to check that the controls go inert.
        window->setFullRights(true);
        window->show();
    }
    // Runs a single-value query and reads it as an int; every caller passes a count(*) query.
    int count(const QString &sql) { return app->db().scalar(sql).toInt(); }
    // Creates a set the way a user would: add a row, type the name into purview_name, then save.
    // The first test shows that a saved set gets one purview row for each p_module row.
    void addSet(const QString &name)
    {
        window->addSet();
        window->sets()->setValue(QStringLiteral("purview_name"), name);
        window->saveSet();
    }
    std::unique_ptr<TestApp> app;
    std::unique_ptr<TFSystem_popedom> window;
};

TEST_P(PopedomTest, ANewSetGetsEveryRightSwitchedOff)
{
    addSet(QStringLiteral("店员"));
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("权限名称保存成功。"));
    // Equal counts mean the new set has exactly one rights row for each module.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM purview WHERE purview_name='店员'")),
              count(QStringLiteral("SELECT count(*) FROM p_module")));
    // The query covers the whole purview table, not only the new set: no row has query or full
    // rights switched on.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM purview WHERE p_query=1 OR p_all=1")), 0);
    // rights(1) is the page of group 1, the group that allRadio[1] switches in the next test.
    EXPECT_GT(window->rights(1)->recordCount(), 0);
    EXPECT_EQ(window->sets()->recordCount(), 1); // 超级用户 is never listed
}

TEST_P(PopedomTest, ADuplicateNameIsRefusedAndCreatesNothing)
{
    addSet(QStringLiteral("店员"));
    const int rights = count(QStringLiteral("SELECT count(*) FROM purview"));
    // Two names are refused: a name already saved, and the super-user name, which the list never
    // shows but which is still taken.
    for (const char *name : {"店员", "超级用户"}) {
        window->addSet();
        window->sets()->setValue(QStringLiteral("purview_name"), QString::fromUtf8(name));
        window->saveSet();
        EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("权限名称不能相同。"));
        // The refused row stays in Insert state, so it must be cancelled before the next addSet.
        EXPECT_EQ(window->sets()->state(), DataSet::State::Insert); // kept for correction
        window->sets()->cancel();
    }
    // No purview rows were added by either refused save.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM purview")), rights);
    // A blank name just cancels.
    window->addSet();
    // Saving with no name typed leaves only the one set saved earlier.
    window->saveSet();
    EXPECT_EQ(window->sets()->recordCount(), 1);
}

TEST_P(PopedomTest, GroupRightsAndTheQueryFullExclusivity)
{
    addSet(QStringLiteral("店员"));
    // Logging in as the new set makes PurviewLevel read its rights: 2 for full, 1 for query only
    // and 0 for none.
    app->loginAs(QStringLiteral("店员"));
    window->allRadio[1]->click(); // 物流: 所有全权
    // Modules of group 1 get level 2; modules of other groups stay at 0.
    EXPECT_EQ(PurviewLevel(app->ctx, QStringLiteral("进货单")), 2);
    EXPECT_EQ(PurviewLevel(app->ctx, QStringLiteral("号码入库单")), 2);
    EXPECT_EQ(PurviewLevel(app->ctx, QStringLiteral("收款单")), 0);
    EXPECT_EQ(PurviewLevel(app->ctx, QStringLiteral("商品资料")), 0);

    DataSet *logistics = window->rights(1);
    // locate makes 销售单 the current row, so recNo gives its row in the grid model.
    ASSERT_TRUE(logistics->locate(QStringLiteral("p_module"), QStringLiteral("销售单")));
    DataSetModel *model = window->rightsGrid(1)->model();
    const int queryColumn = model->columnOfField(QStringLiteral("p_query"));
    ASSERT_GE(queryColumn, 0);
    // Ticks p_query through the model's check-state role, just as a click on the box would.
    EXPECT_TRUE(model->setData(model->index(logistics->recNo(), queryColumn), Qt::Checked, Qt::CheckStateRole));
    // Query and full rights exclude each other, so ticking query clears p_all on the same row.
    EXPECT_FALSE(logistics->boolean(QStringLiteral("p_all")));
    EXPECT_EQ(PurviewLevel(app->ctx, QStringLiteral("销售单")), 1); // stored at once

    // The none button resets the whole group, including the query right set by hand just before.
    window->noneRadio[1]->click();
    EXPECT_EQ(PurviewLevel(app->ctx, QStringLiteral("销售单")), 0);
}

TEST_P(PopedomTest, RenamingKeepsUsersAndRightsAttached)
{
    addSet(QStringLiteral("店员"));
    window->allRadio[0]->click();
    // A user tied to the set by name alone, inserted straight into the table.
    app->db().exec(QStringLiteral("INSERT INTO user_info(user_number, user_name, purview_name) VALUES('9','小王','店员')"));
    window->sets()->setValue(QStringLiteral("purview_name"), QStringLiteral("营业员"));
    window->saveSet();
    // After the rename, the rights rows and the user are under the new name and none are left
    // under the old one.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM purview WHERE purview_name='营业员' AND p_all=1")),
              count(QStringLiteral("SELECT count(*) FROM p_module WHERE p_class='设置'")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM purview WHERE purview_name='店员'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM user_info WHERE purview_name='营业员'")), 1);
}

TEST_P(PopedomTest, DeletingASetDeletesItsUsers)
{
    addSet(QStringLiteral("店员"));
    app->db().exec(QStringLiteral("INSERT INTO user_info(user_number, user_name, purview_name) VALUES('9','小王','店员')"));
    // With the confirmation answered Cancel, the delete does nothing, so the purename row remains.
    app->dialogs.answer(Answer::Cancel);
    window->deleteSet();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM purename WHERE purview_name='店员'")), 1);
    // With Ok, the set's purename row, its rights and its users all go.
    app->dialogs.answer(Answer::Ok);
    window->deleteSet();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM purename WHERE purview_name='店员'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM purview WHERE purview_name='店员'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM user_info WHERE purview_name='店员'")), 0);
    // With no set left, a further delete only shows the nothing-to-delete message.
    window->deleteSet();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有记录可以删除。"));
}

TEST_P(PopedomTest, UsersNeedANameAndAFreeNumber)
{
    addSet(QStringLiteral("店员"));
    window->addUser();
    // The number is typed first, but the empty name is reported before the duplicate number.
    window->users()->setValue(QStringLiteral("user_number"), QStringLiteral("001")); // the first user's number
    window->saveUser();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("用户名称不能为空。"));
    window->users()->setValue(QStringLiteral("user_name"), QStringLiteral("小李"));
    window->saveUser();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("用户编号不能相同。"));
    window->users()->setValue(QStringLiteral("user_number"), QStringLiteral("002"));
    window->users()->setValue(QStringLiteral("purview_name"), QStringLiteral("店员"));
    window->saveUser();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("保存成功。"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM user_info WHERE user_number='002' AND user_name='小李'")), 1);
    // The pick list of set names offers only the listed set; the super user is not in it.
    EXPECT_EQ(window->userGrid()->pickList(QStringLiteral("purview_name")), QStringList{QStringLiteral("店员")});

    // Both blank: the new row is dropped, and saving still says so.
    window->addUser();
    // A new row with no number and no name is discarded, yet the save still reports success.
    window->saveUser();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("保存成功。"));
    EXPECT_EQ(window->users()->recordCount(), 1);
}

TEST_P(PopedomTest, QueryOnlyDisablesEditing)
{
    window->setFullRights(false);
    for (QPushButton *b : {window->SaveButton, window->AddButton, window->DeleteButton, window->AddUserButton,
                           window->DeleteUserButton, window->SaveUserButton})
        EXPECT_FALSE(b->isEnabled());
    // Tab 0 is disabled as a whole rather than control by control.
    EXPECT_FALSE(window->tabs()->widget(0)->isEnabled());
    EXPECT_TRUE(window->setGrid()->isReadOnly());
    EXPECT_TRUE(window->userGrid()->isReadOnly());
}

TEST_P(PopedomTest, ARightsButtonThatCannotWriteIsToldAndTheWindowStays)
{
    addSet(QStringLiteral("店员"));
    // Renaming the table makes the next rights write fail. The table is renamed back at the end so
    // the rest of the test runs on an intact schema.
    app->db().exec(QStringLiteral("ALTER TABLE purview RENAME TO purview_gone"));
    window->allRadio[1]->click();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
    EXPECT_TRUE(window->isVisible());
    app->db().exec(QStringLiteral("ALTER TABLE purview_gone RENAME TO purview"));
}

TEST_P(PopedomTest, AUsersPasswordTakesAtMostEightCharactersAsAtLogin)
{
    addSet(QStringLiteral("店员"));
    window->addUser();
    DBGrid *grid = window->userGrid();
    ASSERT_FALSE(window->users()->isEmpty());
    // Row 0 of the user grid is the row just added; the assertion above guarantees that a row
    // exists.
    const QModelIndex cell = grid->model()->index(0, grid->model()->columnOfField(QStringLiteral("user_pass")));
    grid->view()->setCurrentIndex(cell);
    grid->view()->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(grid->view()->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->clear();
    // Ten characters are typed; the editor keeps only the first eight.
    QTest::keyClicks(editor, QStringLiteral("1234567890"));
    EXPECT_EQ(editor->text(), QStringLiteral("12345678"));
}

TEST_P(PopedomTest, EscClosesTheWindow)
{
    // Escape is sent to a focused button, not to the window, and it still closes the window.
    focusOn(window->SaveButton);
    QTest::keyClick(window->SaveButton, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

VELMORA_ON_BOTH_ENGINES(PopedomTest);
