// The server drops the program's connection under an open main window: the
// command that meets it is told and the program lives; the command after it
// works again. Every enabled menu command, with the real windows.
#include "basedata_windows.h"
#include "goods_bill_window.h"
#include "mainwindow.h"
#include "testapp.h"
#include "window_catalog.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QThread>

namespace {

bool failureText(const QString &text)
{
    return text.contains(QStringLiteral("错误信息")) || text.contains(QStringLiteral("administrator command"))
           || text.contains(QStringLiteral("not open")) || text.contains(QStringLiteral("网络"));
}

void leafActions(const QList<QAction *> &actions, QList<QAction *> &out)
{
    for (QAction *a : actions) {
        if (a->menu())
            leafActions(a->menu()->actions(), out);
        else if (!a->isSeparator())
            out << a;
    }
}

} // namespace

class LostConnectionWindowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(Engine::PostgreSQL);
        admin = app->scratch.connectAgain();
        registerShellWindows(catalog);
        registerBasedataWindows(catalog);
        registerGoodsWindows(catalog);
        app->loginAs(QStringLiteral("超级用户"));
        app->dialogs.onUnexpected = [](const QString &) {}; // questions are cancelled, dialogs closed
        main = std::make_unique<TFmain>(app->ctx, catalog);
        main->show();
    }
    void TearDown() override
    {
        app->dialogs.answer(Answer::Ok); // the exit question
        main->close();
        main.reset();
    }
    void dropConnection()
    {
        // A command that never read the database left the last drop unnoticed.
        try {
            app->db().scalar(QStringLiteral("SELECT 1"));
        } catch (const DbError &) {
        }
        const int pid = app->db().scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        admin->scalar(QStringLiteral("SELECT pg_terminate_backend(:p)"), {{QStringLiteral("p"), pid}});
        // Not a timing assertion: the backend leaves asynchronously.
        for (int i = 0; i < 500; ++i) {
            if (admin->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = :p"), {{QStringLiteral("p"), pid}}).toInt() == 0)
                return;
            QThread::msleep(10);
        }
    }
    QStringList press(const QString &item)
    {
        app->dialogs.asked.clear();
        try {
            main->run(item);
            main->closeAllChildren();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "escaped: " << e.what();
        }
        return app->dialogs.texts();
    }
    std::unique_ptr<TestApp> app;
    std::unique_ptr<Database> admin;
    WindowCatalog catalog;
    std::unique_ptr<TFmain> main;
};

TEST_F(LostConnectionWindowsTest, EveryCommandIsToldOnceThenWorksAgain)
{
    QList<QAction *> actions;
    leafActions(main->menuBar()->actions(), actions);
    QStringList told;
    for (QAction *a : actions) {
        const QString item = a->text();
        if (!a->isEnabled() || main->command(item) != a)
            continue;
        SCOPED_TRACE(item.toStdString());
        dropConnection();
        const QStringList first = press(item);
        EXPECT_TRUE(main->isVisible());
        int failures = 0;
        for (const QString &t : first)
            failures += failureText(t) ? 1 : 0;
        EXPECT_LE(failures, 1) << first.join(u'\n').toStdString();
        if (failures > 0)
            told << item;
        const QStringList second = press(item);
        for (const QString &t : second)
            EXPECT_FALSE(failureText(t)) << "still failing: " << t.toStdString();
        if (failures > 0) {
            EXPECT_EQ(app->db().scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        }
    }
    // Commands that read the database meet the dropped connection.
    for (const char *item : {"进货单", "销售单"})
        EXPECT_TRUE(told.contains(QString::fromUtf8(item))) << item << " did not meet the dropped connection";
}
