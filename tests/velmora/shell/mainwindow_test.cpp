/*
 * Tests TFmain, the main window. A command is enabled only when the catalog registers it. Rights
 * come from the purview table. Function windows open in a single MDI slot, and bills open as modal
 * dialogs. The tests also cover exit and relogin questions, panels that remember their state,
 * status-bar hints, failing commands and help topics. SetUp builds an SQLite app with a clerk role
 * that holds no rights for any module. It registers two fake windows and two bills, then logs in
 * as the clerk. Each test calls grant to change that role's rights before running a command by its
 * menu text. FakeWindow logs every construction and rights call in file-level lists that SetUp
 * empties.
 */
#include "function_window.h"
#include "login.h"
#include "mainwindow.h"
#include "small_dialogs.h"
#include "testapp.h"
#include "window_catalog.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFile>
#include <QTest>
#include <QUrl>

namespace {
// Object names of every FakeWindow built, in order; an empty list proves no window was
// constructed.
QStringList opened;
// Each argument passed to setFullRights, in call order.
QList<bool> rights;

// Implementing FunctionWindow lets the main window hand the fake its rights once it is created.
class FakeWindow : public QWidget, public FunctionWindow {
public:
    explicit FakeWindow(const QString &name) { setObjectName(name); opened << name; }
    void setFullRights(bool full) override { rights << full; }
};
} // namespace

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        opened.clear();
        rights.clear();
        app = std::make_unique<TestApp>(Engine::SQLite);
        Database &db = app->db();
        // Copies every module in p_module into purview for the clerk with p_query and p_all at 0,
        // so nothing is allowed until grant changes a row.
        db.exec(QStringLiteral("INSERT INTO purename(purview_name) VALUES('店员')"));
        db.exec(QStringLiteral("Insert into purview(p_module,p_class,purview_name,p_query,p_all) "
                               "select module_name,p_class,'店员',0,0 From p_module"));
        // Only these two windows are registered; every other window command stays disabled.
        for (const char *w : {"查找中心", "库存状况"})
            catalog.addWindow(QString::fromUtf8(w), [w](AppContext &, QWidget *) -> QWidget * { return new FakeWindow(QString::fromUtf8(w)); });
        catalog.addBill(QStringLiteral("进货单"), [](AppContext &, QWidget *p) {
            auto *d = new QDialog(p);
            // The object name is what dialogsShown records when this dialog is shown.
            d->setObjectName(QStringLiteral("TFGoods_stock_form"));
            return d;
        });
        // A bill under the caption of a list window still to come.
        catalog.addBill(QStringLiteral("零件消耗单"), [](AppContext &, QWidget *p) { return new QDialog(p); });
        // The login comes before TFmain is built, so the window starts with the clerk's session.
        app->loginAs(QStringLiteral("店员"));
        main = std::make_unique<TFmain>(app->ctx, catalog);
        main->show();
    }
    // Updates the clerk's row for one module. The tests use three pairs: (query, not all) for
    // query only, (false, false) for no rights, and (false, true) for full rights.
    void grant(const char *module, bool query, bool all)
    {
        app->db().exec(QStringLiteral("update purview set p_query=:q, p_all=:a where purview_name='店员' and p_module=:m"),
                       {{QStringLiteral("q"), query}, {QStringLiteral("a"), all}, {QStringLiteral("m"), QString::fromUtf8(module)}});
    }
    void TearDown() override
    {
        app->dialogs.onDialog([](QDialog *) { return int(QDialog::Accepted); }); // the exit question
        main->close();
        main.reset();
    }
    std::unique_ptr<TestApp> app;
    WindowCatalog catalog;
    std::unique_ptr<TFmain> main;
};

TEST_F(MainWindowTest, CommandsWithoutTheirWindowAreDisabled)
{
    // 进货单 is enabled because its bill is registered, and 销售单 is not. 修改密码 and 关于 do not depend on
    // the catalog.
    EXPECT_TRUE(main->command(QStringLiteral("进货单"))->isEnabled());
    EXPECT_FALSE(main->command(QStringLiteral("销售单"))->isEnabled());
    EXPECT_FALSE(main->command(QStringLiteral("颜色/配置"))->isEnabled());
    EXPECT_TRUE(main->command(QStringLiteral("修改密码"))->isEnabled());
    EXPECT_TRUE(main->command(QStringLiteral("关于"))->isEnabled());
    // Running a disabled command does nothing and shows no message.
    main->run(QStringLiteral("销售单"));
    // A window command does not open a bill of its name.
    EXPECT_FALSE(main->command(QStringLiteral("零件消耗单"))->isEnabled());
    main->run(QStringLiteral("零件消耗单"));
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
}

TEST_F(MainWindowTest, ABillOpensOnlyWithFullRights)
{
    grant("进货单", true, false);
    // With query rights only, the command opens nothing and says nothing.
    main->run(QStringLiteral("进货单")); // query only: nothing, silently
    EXPECT_TRUE(app->dialogs.dialogsShown.isEmpty());
    EXPECT_TRUE(app->dialogs.asked.isEmpty());

    grant("进货单", false, false);
    main->run(QStringLiteral("进货单"));
    // With no rights at all, the command gives this refusal.
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("对不起，你无权使用该功能。"));
    EXPECT_TRUE(app->dialogs.dialogsShown.isEmpty());

    grant("进货单", false, true);
    // Rejecting the bill dialog lets run return.
    app->dialogs.onDialog([](QDialog *) { return int(QDialog::Rejected); });
    main->run(QStringLiteral("进货单"));
    EXPECT_EQ(app->dialogs.dialogsShown, QStringList{QStringLiteral("TFGoods_stock_form")});
}

TEST_F(MainWindowTest, AFunctionWindowClosesTheOthersAndGetsItsRights)
{
    grant("查找中心", false, true);
    grant("库存状况", true, false);
    main->run(QStringLiteral("查找中心"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    main->run(QStringLiteral("库存状况"));
    // A closed subwindow leaves the list only after pending events run.
    QApplication::processEvents();
    const auto subs = main->mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    EXPECT_EQ(subs[0]->widget()->objectName(), QStringLiteral("库存状况"));
    EXPECT_TRUE(subs[0]->isMaximized());
    // 查找中心 was granted full rights and 库存状况 query only, so the windows received true and then
    // false.
    EXPECT_EQ(rights, (QList<bool>{true, false}));

    main->run(QStringLiteral("查找中心"));
    QApplication::processEvents();
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    grant("查找中心", false, false);
    main->run(QStringLiteral("库存状况"));
    // The refusal comes before anything is closed, so 库存状况 stays the single open window.
    main->run(QStringLiteral("查找中心")); // refused: the open window stays
    QApplication::processEvents();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
}

TEST_F(MainWindowTest, ExitAsksAndCancelKeepsAnEmptyMainWindow)
{
    grant("查找中心", false, true);
    main->run(QStringLiteral("查找中心"));
    app->dialogs.onDialog([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("退出系统"));
        return int(QDialog::Rejected);
    });
    main->run(QStringLiteral("退出系统"));
    QApplication::processEvents();
    EXPECT_TRUE(main->isVisible());
    // The function window is closed before the exit question, so cancelling leaves an empty main
    // window.
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, ReloginCancelKeepsTheUser)
{
    app->dialogs.onDialog([](QDialog *) { return int(QDialog::Rejected); });
    main->run(QStringLiteral("重新登录"));
    // Rejecting relogin leaves the clerk's role in the settings.
    EXPECT_EQ(app->settings.read(QStringLiteral("SystemName")), QStringLiteral("店员"));
    app->dialogs.onDialog([](QDialog *d) {
        auto *e = static_cast<TFSystem_enter *>(d);
        e->ComboBox1->setEditText(QStringLiteral("系统管理员"));
        e->Edit1->setText(QStringLiteral("123"));
        QTest::mouseClick(e->Button1, Qt::LeftButton);
        // The click does the login, as in the start-up tests.
        return -1;
    });
    main->run(QStringLiteral("重新登录"));
    EXPECT_EQ(app->settings.read(QStringLiteral("SystemName")), QStringLiteral("超级用户"));
    EXPECT_EQ(app->ctx.session.purviewName, QStringLiteral("超级用户"));
}

TEST_F(MainWindowTest, PanelsRememberTheirStateAndShareOneGeometrySlot)
{
    RegSetting &s = app->settings;
    // "1" marks a panel as open; restorePanels opens every panel whose setting is "1".
    s.write(QStringLiteral("GoodsBotton"), QStringLiteral("1"));
    main->restorePanels();
    ASSERT_NE(main->panel(QStringLiteral("GoodsBotton")), nullptr);
    EXPECT_TRUE(main->panelToggle(QStringLiteral("GoodsBotton"))->isChecked());
    EXPECT_EQ(main->panel(QStringLiteral("SysBotton")), nullptr); // absent counts as closed

    // The close box keeps "1"; the next toggle writes "0" and shows nothing; the one after shows it.
    main->panel(QStringLiteral("GoodsBotton"))->setGeometry(120, 130, 300, 90);
    // Kept to show that the geometry outlives this panel.
    const QRect closedAt = main->panel(QStringLiteral("GoodsBotton"))->geometry();
    main->panel(QStringLiteral("GoodsBotton"))->close();
    QApplication::processEvents();
    EXPECT_EQ(main->panel(QStringLiteral("GoodsBotton")), nullptr);
    EXPECT_EQ(s.read(QStringLiteral("GoodsBotton")), QStringLiteral("1"));
    EXPECT_FALSE(main->panelToggle(QStringLiteral("GoodsBotton"))->isChecked());
    // The toggle flips the stored value, and a panel shows only when the value becomes "1".
    // Closing left "1", so this click writes "0".
    main->panelToggle(QStringLiteral("GoodsBotton"))->trigger();
    EXPECT_EQ(s.read(QStringLiteral("GoodsBotton")), QStringLiteral("0"));
    EXPECT_EQ(main->panel(QStringLiteral("GoodsBotton")), nullptr);

    // Another panel opened now takes the size and place of the one closed last.
    main->panelToggle(QStringLiteral("StatBotton"))->trigger();
    EXPECT_EQ(s.read(QStringLiteral("StatBotton")), QStringLiteral("0")); // absent: first click closes
    // The second click writes "1" and shows the panel.
    main->panelToggle(QStringLiteral("StatBotton"))->trigger();
    ASSERT_NE(main->panel(QStringLiteral("StatBotton")), nullptr);
    EXPECT_EQ(s.read(QStringLiteral("StatBotton")), QStringLiteral("1"));
    // StatBotton takes GoodsBotton's size: all panels share one geometry setting.
    EXPECT_EQ(main->panel(QStringLiteral("StatBotton"))->size(), closedAt.size());
}

TEST_F(MainWindowTest, ToolHintsShowTheirLongPartInTheStatusBar)
{
    // Tool-bar actions are named "tool:" followed by the command text.
    QAction *tool = main->findChild<QAction *>(QStringLiteral("tool:进货单"));
    ASSERT_NE(tool, nullptr);
    // The tooltip is the short part; hovering writes the long part to the hint panel.
    EXPECT_EQ(tool->toolTip(), QStringLiteral("进货单"));
    tool->hover();
    EXPECT_EQ(main->hintPanel()->text(), QStringLiteral("商品进货入库时填单。"));
}

namespace {
// A child with an unsaved record whose owner answers "keep it open".
class KeptWindow : public QWidget {
public:
    bool keep = true;

protected:
    // Ignoring the close event is how a child refuses to close.
    void closeEvent(QCloseEvent *e) override { keep ? e->ignore() : e->accept(); }
};
} // namespace

TEST_F(MainWindowTest, ClosingAsksEveryChildAndStopsWhenOneRefuses)
{
    auto *kept = new KeptWindow;
    main->mdiArea()->addSubWindow(kept)->show();
    // Both the title bar and the 退出系统 command must ask the children before anything else.
    for (const char *how : {"title bar", "退出系统"}) {
        SCOPED_TRACE(how);
        if (QString::fromUtf8(how) == QStringLiteral("退出系统"))
            main->run(QStringLiteral("退出系统"));
        else
            EXPECT_FALSE(main->close());
        EXPECT_TRUE(main->isVisible());
        // A child refused, so the exit question was never shown.
        EXPECT_FALSE(app->dialogs.dialogsShown.contains(QStringLiteral("TFSystem_exit"))); // nobody asked to exit
        EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    }
    kept->keep = false;
    app->dialogs.onDialog([](QDialog *) { return int(QDialog::Rejected); });
    // The child now closes, but the exit question is rejected, so the main window still stays.
    EXPECT_FALSE(main->close());
    // The child either leaves the list or stays hidden.
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty() || !main->mdiArea()->subWindowList().first()->isVisible());
}

TEST_F(MainWindowTest, TheToolBarSubmenuStandsBetweenReloginAndExit)
{
    // The system menu is the first menu in the bar.
    QMenu *system = main->menuBar()->actions().first()->menu();
    ASSERT_NE(system, nullptr);
    const QList<QAction *> items = system->actions();
    QStringList order;
    for (QAction *a : items)
        if (!a->isSeparator())
            order << (a->menu() ? a->menu()->title() : a->text());
    EXPECT_EQ(order, (QStringList{QStringLiteral("修改密码"), QStringLiteral("权限设置"), QStringLiteral("数据导入"),
                                  QStringLiteral("重新登录"), QStringLiteral("工具栏"), QStringLiteral("退出系统")}));
}

TEST_F(MainWindowTest, APanelReopensWhereItWasClosed)
{
    // StatBotton has no setting, so the first click writes "0" and the second opens the panel.
    main->panelToggle(QStringLiteral("StatBotton"))->trigger();
    main->panelToggle(QStringLiteral("StatBotton"))->trigger();
    QWidget *p = main->panel(QStringLiteral("StatBotton"));
    ASSERT_NE(p, nullptr);
    p->move(140, 150);
    // The position is read back after the move, so the expected value is the one the window
    // actually took.
    const QPoint frameAt = p->pos();
    p->close();
    QApplication::processEvents();
    // Closing left "1", so again two clicks are needed to reopen the panel.
    main->panelToggle(QStringLiteral("StatBotton"))->trigger();
    main->panelToggle(QStringLiteral("StatBotton"))->trigger();
    ASSERT_NE(main->panel(QStringLiteral("StatBotton")), nullptr);
    EXPECT_EQ(main->panel(QStringLiteral("StatBotton"))->pos(), frameAt);
}

TEST_F(MainWindowTest, TheHintClearsWhenThePointerLeavesAToolButton)
{
    QAction *tool = main->findChild<QAction *>(QStringLiteral("tool:进货单"));
    ASSERT_NE(tool, nullptr);
    tool->hover();
    ASSERT_FALSE(main->hintPanel()->text().isEmpty());
    // The tool button is the widget the tool bar created for the action; the Leave event has to
    // reach that widget.
    QWidget *button = nullptr;
    for (QToolBar *bar : main->findChildren<QToolBar *>())
        if (QWidget *w = bar->widgetForAction(tool))
            button = w;
    ASSERT_NE(button, nullptr);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_TRUE(main->hintPanel()->text().isEmpty());
}

TEST_F(MainWindowTest, ACommandThatFailsIsToldAndTheMainWindowStays)
{
    // Each case renames a table the command reads, runs the command, then renames the table back.
    struct Case {
        const char *command, *breakIt, *mendIt;
    } cases[] = {
        {"查找中心", "ALTER TABLE purview RENAME TO purview_gone", "ALTER TABLE purview_gone RENAME TO purview"},
        {"进货单", "ALTER TABLE purview RENAME TO purview_gone", "ALTER TABLE purview_gone RENAME TO purview"},
        {"修改密码", "ALTER TABLE user_info RENAME TO user_info_gone", "ALTER TABLE user_info_gone RENAME TO user_info"},
    };
    grant("查找中心", false, true);
    grant("进货单", false, true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        app->db().exec(QString::fromLatin1(c.breakIt));
        app->dialogs.asked.clear();
        main->run(QString::fromUtf8(c.command));
        // Exactly one message: the failure is reported once, not once per layer.
        ASSERT_EQ(app->dialogs.asked.size(), 1);
        EXPECT_TRUE(app->dialogs.lastText().contains(QStringLiteral("错误信息："))) << app->dialogs.lastText().toStdString();
        EXPECT_TRUE(main->isVisible());
        // The query fails before any FakeWindow is built.
        EXPECT_TRUE(opened.isEmpty());
        // Restoring the table before the next case keeps each case independent.
        app->db().exec(QString::fromLatin1(c.mendIt));
    }
    main->run(QStringLiteral("查找中心")); // works again once the data is back
    EXPECT_EQ(opened, QStringList{QStringLiteral("查找中心")});
}

// The manual has a section for every menu command, and F1 in a window or a
// bill opens the manual at that command's section.
TEST_F(MainWindowTest, EveryCommandHasItsHelpSectionAndF1OpensIt)
{
    // VELMORA_HELP_FILE gives the path of the manual's HTML.
    QFile help(QStringLiteral(VELMORA_HELP_FILE));
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(help.readAll());
    QStringList missing;
    // Every leaf item of each top-level menu needs an element whose id is its text; submenus such
    // as 工具栏 are skipped.
    for (QAction *menu : main->menuBar()->actions())
        for (QAction *a : menu->menu()->actions())
            if (!a->isSeparator() && !a->menu() && !html.contains(QStringLiteral("id=\"%1\"").arg(a->text())))
                missing << a->text();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();

    // The section is the URL fragment of the last link opened, or empty if no link was opened.
    auto lastTopic = [&] {
        return app->dialogs.openedUrls.isEmpty() ? QString() : QUrl(app->dialogs.openedUrls.last()).fragment();
    };
    grant("查找中心", false, true);
    main->run(QStringLiteral("查找中心"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    QWidget *w = main->mdiArea()->subWindowList().first()->widget();
    main->activateWindow();
    // F1 reaches the child only when the main window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    w->setFocus();
    QTest::keyClick(w, Qt::Key_F1);
    EXPECT_EQ(lastTopic(), QStringLiteral("查找中心"));
    EXPECT_TRUE(app->dialogs.openedUrls.last().startsWith(QLatin1String("file://")));

    grant("进货单", false, true);
    // The bill is a modal dialog, so F1 is pressed from inside its handler while it is shown.
    app->dialogs.onDialog([](QDialog *d) {
        d->show();
        d->activateWindow();
        if (QTest::qWaitForWindowActive(d))
            QTest::keyClick(d, Qt::Key_F1);
        return int(QDialog::Rejected);
    });
    main->run(QStringLiteral("进货单"));
    EXPECT_EQ(lastTopic(), QStringLiteral("进货单"));
}

TEST_F(MainWindowTest, TheStatisticsPanelsButtonsCarryTheirHints)
{
    main->panelToggle(QStringLiteral("StatBotton"))->trigger();
    main->panelToggle(QStringLiteral("StatBotton"))->trigger();
    QWidget *p = main->panel(QStringLiteral("StatBotton"));
    ASSERT_NE(p, nullptr);
    // These are all twelve commands on the statistics panel; each action is named after its
    // command.
    for (const char *command : {"顾客资料查找", "进货统计", "销售统计", "其它收入统计", "费用统计", "资金帐户", "库存盘点",
                                "经理价格表", "批发价格表", "零售价格表", "手机补差表", "调价统计"}) {
        SCOPED_TRACE(command);
        QAction *a = p->findChild<QAction *>(QString::fromUtf8(command));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(command));
        // Clearing first means a hint that is not empty proves this hover wrote it.
        main->hintPanel()->clear();
        a->hover();
        EXPECT_FALSE(main->hintPanel()->text().isEmpty());
    }
    p->findChild<QAction *>(QStringLiteral("进货统计"))->hover();
    EXPECT_EQ(main->hintPanel()->text(), QStringLiteral("对任意时间段内、每个仓库、每种商品的进货情况进行统计。"));
}
