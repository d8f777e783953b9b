/*
 * Tests the server-connection dialog (TFLogin_server), the user login dialog (TFSystem_enter) and
 * RunStartup, which chains the two before building the main window. Each test runs once per
 * database engine: GetParam picks the engine for the TestApp built in SetUp. The tests set widget
 * values directly or through QTest clicks and keys. They then read back what the code left in
 * RegSetting, the fake clock, the session in app->ctx and the dialog recorder. The recorder's
 * onDialog handlers stand in for the user at each modal dialog.
 */
#include "login.h"
#include "mainwindow.h"
#include "startup.h"
#include "testapp.h"
#include "window_catalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTest>

class LoginTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        // The role row goes in first, so both users added next name a role that exists.
        app->db().exec(QStringLiteral("INSERT INTO purename(purview_name) VALUES('店员')"));
        // The first user has a mixed-case password for the exact-match test. The second has an
        // empty password, so other tests log in as them without typing one. Together with the user
        // the new database already holds, the login combo lists three names.
        app->db().exec(QStringLiteral("INSERT INTO user_info(user_number, user_name, purview_name, user_pass) VALUES"
                                      "('007','李四','店员','Abc'),('李四号','王五','店员','')"));
    }
    std::unique_ptr<TestApp> app;
};

TEST_P(LoginTest, TheServerDialogRemembersWhatItWasToldTo)
{
    // Values written here stand for what an earlier run left behind; every dialog in this test
    // reads and writes the same RegSetting.
    RegSetting &s = app->settings;
    // AutoUser "0" means the box was not ticked last time, so the stored name and password must
    // not show up in the fields.
    s.write(QStringLiteral("AutoUser"), QStringLiteral("0"));
    s.write(QStringLiteral("AutoUserName"), QStringLiteral("sa"));
    s.write(QStringLiteral("AutoUserPass"), QStringLiteral("secret"));
    {
        // The scope destroys the dialog before the settings are read back, so all it writes while
        // accepting is already in place.
        TFLogin_server dlg(s, app->dialogs, app->dir.path());
        dlg.show();
        EXPECT_TRUE(dlg.EditUser->text().isEmpty()); // stored, but not to be filled in
        EXPECT_TRUE(dlg.EditPass->text().isEmpty());
        dlg.ServerIP->setText(QStringLiteral("db:5433"));
        dlg.EditUser->setText(QStringLiteral("u"));
        // The password holds ';' and '=', and the expected connection string shows it copied in as
        // typed.
        dlg.EditPass->setText(QStringLiteral("p;w=1"));
        focusOn(dlg.EditPass);
        QTest::keyClick(dlg.EditPass, Qt::Key_Return); // Enter in the password presses 确定
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // Traced: the password p;w=1, the user u and the address db:5433 land in the Password,
        // User ID and Data Source fields; Initial Catalog stays handset.
        EXPECT_EQ(dlg.connectionString(), QStringLiteral("Provider=SQLOLEDB.1;Password=p;w=1;Persist Security Info=False;"
                                                         "User ID=u;Initial Catalog=handset;Data Source=db:5433"));
    }
    EXPECT_EQ(s.read(QStringLiteral("ServerAddress")), QStringLiteral("db:5433"));
    EXPECT_EQ(s.read(QStringLiteral("ServerRadio")), QStringLiteral("1"));
    EXPECT_EQ(s.read(QStringLiteral("AutoUserName")), QStringLiteral("u")); // written though not ticked
    // With the box unticked, accepting clears the stored password rather than leaving the old
    // "secret".
    EXPECT_EQ(s.read(QStringLiteral("AutoUserPass")), QString()) << "password kept against the user's choice";
    EXPECT_EQ(s.read(QStringLiteral("AutoUser")), QStringLiteral("0"));

    // Ticked: the password is kept and filled in next time.
    {
        TFLogin_server dlg(s, app->dialogs, app->dir.path());
        dlg.show();
        dlg.EditUser->setText(QStringLiteral("u"));
        dlg.EditPass->setText(QStringLiteral("p;w=1"));
        // Ticking CheckBox2 before pressing 確定 (Button1) is what makes the dialog keep the
        // password and set AutoUser to "1".
        dlg.CheckBox2->setChecked(true);
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    }
    EXPECT_EQ(s.read(QStringLiteral("AutoUserPass")), QStringLiteral("p;w=1"));
    EXPECT_EQ(s.read(QStringLiteral("AutoUser")), QStringLiteral("1"));
    // A third dialog, left unscoped, shows what the second one stored.
    TFLogin_server again(s, app->dialogs, app->dir.path());
    again.show();
    EXPECT_EQ(again.EditUser->text(), QStringLiteral("u"));
    EXPECT_EQ(again.EditPass->text(), QStringLiteral("p;w=1"));
    EXPECT_TRUE(again.CheckBox2->isChecked());
    // Button3 is the help button; the recorder only collects the URL, so exactly one must arrive,
    // ending in help/index.html.
    QTest::mouseClick(again.Button3, Qt::LeftButton);
    ASSERT_EQ(app->dialogs.openedUrls.size(), 1);
    EXPECT_TRUE(app->dialogs.openedUrls[0].endsWith(QLatin1String("help/index.html")));
}

TEST_P(LoginTest, TheServerDialogStartsAtTheLastServerAndEnterMovesPastItsButtons)
{
    app->settings.write(QStringLiteral("ServerAddress"), QStringLiteral("shop-server:5432"));
    TFLogin_server dlg(app->settings, app->dialogs, app->dir.path());
    dlg.show();
    EXPECT_EQ(dlg.ServerIP->text(), QStringLiteral("shop-server:5432"));
    // Enter on 确定, 取消 and the check box moves on; it neither presses nor ticks.
    for (QWidget *w : {static_cast<QWidget *>(dlg.Button1), static_cast<QWidget *>(dlg.Button2), static_cast<QWidget *>(dlg.CheckBox2)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        focusOn(w);
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        // A result of 0 means the dialog was neither accepted nor given any other result.
        EXPECT_EQ(dlg.result(), 0);
        // Focus has to leave the widget, which is how Enter moves past it.
        EXPECT_NE(QApplication::focusWidget(), w);
    }
    EXPECT_FALSE(dlg.CheckBox2->isChecked());
}

TEST_P(LoginTest, UserLoginChecksNameAndPasswordExactly)
{
    TFSystem_enter dlg(app->ctx);
    dlg.show();
    // Two seeded users plus the one already in the database.
    EXPECT_EQ(dlg.ComboBox1->count(), 3);
    // The date picker starts at the fake clock's date, not the machine's.
    EXPECT_EQ(dlg.DateTimePicker1->date(), app->clock.current.date());

    dlg.ComboBox1->setEditText(QStringLiteral("nobody"));
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("该用户不存在。"));
    EXPECT_TRUE(dlg.isVisible());

    dlg.ComboBox1->setEditText(QStringLiteral("李四"));
    // Lower-case "abc" against the stored "Abc" must fail: the password comparison is
    // case-sensitive.
    dlg.Edit1->setText(QStringLiteral("abc"));
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("密码不正确。"));
    EXPECT_TRUE(dlg.isVisible());

    dlg.Edit1->setText(QStringLiteral("Abc"));
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // A login that is accepted stores the user name as DL_User and the role as SystemName, and
    // puts the role into the session.
    EXPECT_EQ(app->settings.read(QStringLiteral("DL_User")), QStringLiteral("李四"));
    EXPECT_EQ(app->settings.read(QStringLiteral("SystemName")), QStringLiteral("店员"));
    EXPECT_EQ(app->ctx.session.purviewName, QStringLiteral("店员"));
    EXPECT_TRUE(app->clock.setTo.isEmpty()); // today's date: the clock is left alone
}

TEST_P(LoginTest, AUserNumberTurnsIntoTheName)
{
    TFSystem_enter dlg(app->ctx);
    dlg.show();
    dlg.ComboBox1->setEditText(QStringLiteral("007"));
    // Called directly here; the number "007" is looked up and the combo text is replaced by that
    // user's name.
    dlg.resolveUserNumber();
    EXPECT_EQ(dlg.ComboBox1->currentText(), QStringLiteral("李四"));
    dlg.ComboBox1->setEditText(QStringLiteral("王五")); // a name that is nobody's number stays
    dlg.resolveUserNumber();
    EXPECT_EQ(dlg.ComboBox1->currentText(), QStringLiteral("王五"));
}

TEST_P(LoginTest, AnotherDateMovesTheClockKeepingTheTimeOfDay)
{
    // The first pass has the clock accept the change and the second has it refuse; the login is
    // accepted either way.
    for (bool refuse : {false, true}) {
        app->clock.refuse = refuse;
        // The same fake clock serves both passes, so earlier attempts are cleared.
        app->clock.setTo.clear();
        TFSystem_enter dlg(app->ctx);
        dlg.show();
        // The time of day is taken before the click, because the expected new clock value is the
        // chosen date at that time.
        const QTime time = app->clock.current.time();
        const QDate other = app->clock.current.date().addDays(-3);
        dlg.DateTimePicker1->setDate(other);
        // This user has an empty password, so the empty password field is enough.
        dlg.ComboBox1->setEditText(QStringLiteral("王五"));
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << refuse; // a refused change is ignored
        // One attempt is recorded even when the clock refuses it.
        ASSERT_EQ(app->clock.setTo.size(), 1);
        EXPECT_EQ(app->clock.setTo[0], QDateTime(other, time));
    }
}

TEST_P(LoginTest, StartUpEndsQuietlyOnCancelAndLoudlyOnFailure)
{
    // An empty catalog: start-up is expected to end before any window could be needed.
    WindowCatalog catalog;
    StartupOptions fast{0};
    // Rejecting the server dialog ends start-up with no main window and no message.
    app->dialogs.onDialog([](QDialog *) { return int(QDialog::Rejected); }); // server dialog
    EXPECT_EQ(RunStartup(app->ctx, catalog, fast), nullptr);
    EXPECT_TRUE(app->dialogs.asked.isEmpty());

    // The connection is closed, so start-up has to open one at the address the handler types in.
    app->data.ADOConnection1.close();
    app->dialogs.onDialog([](QDialog *d) {
        auto *s = static_cast<TFLogin_server *>(d);
        // Nothing is expected to answer at port 1 on the local machine, so opening the database
        // fails.
        s->ServerIP->setText(QStringLiteral("127.0.0.1:1"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(RunStartup(app->ctx, catalog, fast), nullptr);
    ASSERT_EQ(app->dialogs.asked.size(), 1);
    EXPECT_TRUE(app->dialogs.lastText().startsWith(
        QStringLiteral("不能打开数据库，请确认网络联接是否正常、或服务器名、用户名、密码是否正确。\r\n\r\n错误信息：")));
    EXPECT_GT(app->dialogs.lastText().size(), 60); // the error's own text follows
    EXPECT_EQ(app->dialogs.asked[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(app->dialogs.asked[0].icon, MsgIcon::Error);
}

TEST_P(LoginTest, StartUpOnTheEmbeddedDatabaseReachesTheMainWindow)
{
    // Only the embedded engine can take a file path as the server address.
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the embedded start-up needs no server";
    WindowCatalog catalog;
    // The file lies in the test's directory and does not exist yet, so start-up creates a new
    // database there.
    const QString file = app->dir.filePath(QStringLiteral("fresh.db"));
    app->data.ADOConnection1.close();
    app->dialogs.onDialog([file](QDialog *d) {
        static_cast<TFLogin_server *>(d)->ServerIP->setText(file);
        return int(QDialog::Accepted);
    });
    // The second handler answers the login dialog that follows the server dialog.
    app->dialogs.onDialog([](QDialog *d) {
        auto *e = static_cast<TFSystem_enter *>(d);
        EXPECT_EQ(e->ComboBox1->count(), 1); // a new database holds the first user
        // "001" is the first user's number; resolveUserNumber turns it into the name, and "123" is
        // that user's password.
        e->ComboBox1->setEditText(QStringLiteral("001"));
        e->resolveUserNumber();
        e->Edit1->setText(QStringLiteral("123"));
        QTest::mouseClick(e->Button1, Qt::LeftButton);
        // The click has already done the login; -1 is not one of the QDialog result codes the
        // other handlers return.
        return -1;
    });
    std::unique_ptr<TFmain> main = RunStartup(app->ctx, catalog, StartupOptions{0});
    ASSERT_NE(main, nullptr);
    // After start-up, SystemName holds the first user's role and DL_User holds their name.
    EXPECT_EQ(app->settings.read(QStringLiteral("SystemName")), QStringLiteral("超级用户"));
    EXPECT_EQ(app->settings.read(QStringLiteral("DL_User")), QStringLiteral("系统管理员"));
}

VELMORA_ON_BOTH_ENGINES(LoginTest);
