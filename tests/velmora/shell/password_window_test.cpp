/*
 * Tests TFSystem_password, a window with two pages. The first page changes a login user's password
 * in user_info; the second changes a clerk's bill password in Clerk. SetUp adds a department and
 * one clerk, E1, for every engine the fixture runs on. The database already holds user "001" with
 * the password "123". The tests fill the fields, queue an Ok answer for the message box, click the
 * page's button and compare the message and the stored value.
 */
#include "password_window.h"
#include "testapp.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class PasswordWindowTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        // The department goes first because the clerk refers to it by DepartID.
        app->db().exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
        app->db().exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','old','001')"));
    }
    // Reads one value from the database as a string.
    QString stored(const QString &sql) { return app->db().scalar(sql).toString(); }
    std::unique_ptr<TestApp> app;
};

TEST_P(PasswordWindowTest, AUserChangesTheLoginPassword)
{
    // The cases run in order, and only the last one changes anything, so user_pass ends up "n1".
    struct Case {
        const char *old, *fresh, *again, *message;
    } cases[] = {
        {"wrong", "n1", "n1", "用户密码不正确。"},
        {"123", "n1", "n2", "两次输入的密码不一致。"},
        {"123", "n1", "n1", "用户密码更改成功。"},
    };
    for (const Case &c : cases) {
        // A new window for each case, so no field keeps text from the case before.
        TFSystem_password w(app->ctx);
        w.show();
        w.ComboBox2->setEditText(QStringLiteral("001")); // a number turns into the name on leaving
        focusOn(w.ComboBox2);
        // Moving focus from the combo is what turns the number into the name.
        focusOn(w.UserOld);
        EXPECT_EQ(w.ComboBox2->currentText(), QStringLiteral("系统管理员"));
        w.UserOld->setText(QString::fromLatin1(c.old));
        w.UserNew->setText(QString::fromLatin1(c.fresh));
        w.UserConfirm->setText(QString::fromLatin1(c.again));
        // The queued Ok dismisses the message box that the click brings up.
        app->dialogs.answer(Answer::Ok);
        QTest::mouseClick(w.UserOk, Qt::LeftButton);
        EXPECT_EQ(app->dialogs.lastText().toStdString(), c.message);
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT user_pass FROM user_info WHERE user_number='001'")), QStringLiteral("n1"));
}

TEST_P(PasswordWindowTest, AClerkChangesTheBillPassword)
{
    TFSystem_password w(app->ctx);
    w.show();
    // Index 1 is the clerk page; its combo holds the single clerk and sets CurClerkID.
    w.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(app->ctx.vars.CurClerkID, QStringLiteral("E1"));
    // "OLD" against the stored "old" must fail: the check is case-sensitive.
    w.ClerkOld->setText(QStringLiteral("OLD"));
    app->dialogs.answer(Answer::Ok);
    QTest::mouseClick(w.ClerkOk, Qt::LeftButton);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("经手人密码不正确。"));
    w.ClerkOld->setText(QStringLiteral("old"));
    w.ClerkNew->setText(QStringLiteral("p2"));
    w.ClerkConfirm->setText(QStringLiteral("p2"));
    app->dialogs.answer(Answer::Ok);
    QTest::mouseClick(w.ClerkOk, Qt::LeftButton);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("经手人密码更改成功。"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Pass FROM Clerk WHERE ClerkID='E1'")), QStringLiteral("p2"));
}

TEST_P(PasswordWindowTest, PasswordsFitWhereTheyAreChecked)
{
    TFSystem_password w(app->ctx);
    struct Case {
        QLineEdit *box;
        int most;
    } cases[] = {{w.UserOld, 8}, {w.UserNew, 8}, {w.UserConfirm, 8}, {w.ClerkOld, 10}, {w.ClerkNew, 10}, {w.ClerkConfirm, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        c.box->clear();
        // Twelve characters are typed, more than either limit.
        QTest::keyClicks(c.box, QStringLiteral("123456789012"));
        EXPECT_EQ(c.box->text().size(), c.most); // a longer one could never be typed at login
    }
}

TEST_P(PasswordWindowTest, AFailingDatabaseIsToldAndTheWindowStays)
{
    TFSystem_password w(app->ctx);
    w.show();
    // The renamed table makes the save fail.
    app->db().exec(QStringLiteral("ALTER TABLE user_info RENAME TO user_info_gone"));
    w.ComboBox2->setEditText(QStringLiteral("系统管理员"));
    w.UserOld->setText(QStringLiteral("123"));
    QTest::mouseClick(w.UserOk, Qt::LeftButton);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
    EXPECT_TRUE(w.isVisible());
    // The old password the user typed is kept after the error.
    EXPECT_EQ(w.UserOld->text(), QStringLiteral("123"));
    // The table is restored for the next test.
    app->db().exec(QStringLiteral("ALTER TABLE user_info_gone RENAME TO user_info"));
}

VELMORA_ON_BOTH_ENGINES(PasswordWindowTest);
