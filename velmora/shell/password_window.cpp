/*
 * Builds the 修改密码 dialog with two tabs, one for login users and one for clerks, each with a name
 * box, old, new and confirm fields and OK and Cancel buttons. The constructor fills the user box
 * from User_info and the clerk box through FillClerkCombo, then wires the buttons through
 * guard::slot. An application-wide focus listener calls resolveLeft when focus leaves either name
 * box, so a typed number becomes a name before a change is attempted. changeUserPassword and
 * changeClerkPassword check the stored password, check that the new one was typed twice alike,
 * then write it.
 */
#include "password_window.h"

#include "app_context.h"
#include "numeric_edit.h"
#include "dialogs.h"
#include "guard.h"
#include "helpers.h"
#include "keys.h"
#include "tfdata.h"

#include "widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Creates a line edit with an object name; masked edits echo as password dots, unmasked ones show
// the text.
QLineEdit *edit(QWidget *parent, const QString &name, bool masked)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}
} // namespace

// Builds both pages and loads their name lists once; later renames in User_info or Clerk are not
// picked up while the dialog is open.
TFSystem_password::TFSystem_password(AppContext &app, QWidget *parent) : QDialog(parent), app_(app)
{
    setObjectName(QStringLiteral("TFSystem_password"));
    setWindowTitle(QStringLiteral("修改密码"));
    PageControl1 = new QTabWidget(this);

    auto *userPage = new QWidget(PageControl1);
    ComboBox2 = new QComboBox(userPage);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // Editable so a number can be typed; NoInsert keeps typed text from being added to the list.
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    // The old password is shown unmasked, while the new and confirm fields are masked.
    UserOld = edit(userPage, QStringLiteral("UserOld"), false); // shown in clear
    UserNew = edit(userPage, QStringLiteral("UserNew"), true);
    UserConfirm = edit(userPage, QStringLiteral("UserConfirm"), true);
    UserOk = makeButton(userPage, QStringLiteral("UserOk"), QStringLiteral("确定"));
    UserCancel = makeButton(userPage, QStringLiteral("UserCancel"), QStringLiteral("取消"));
    auto *uf = new QFormLayout(userPage);
    uf->addRow(QStringLiteral("用户名称："), ComboBox2);
    uf->addRow(QStringLiteral("旧密码："), UserOld);
    uf->addRow(QStringLiteral("新密码："), UserNew);
    uf->addRow(QStringLiteral("新密码确认："), UserConfirm);
    auto *ur = new QHBoxLayout;
    ur->addStretch();
    ur->addWidget(UserOk);
    ur->addWidget(UserCancel);
    uf->addRow(ur);
    // A user's password is at most 8 characters, as at login; a clerk's fits its column.
    for (QLineEdit *e : {UserOld, UserNew, UserConfirm})
        holdTextWidth(e, 8);
    PageControl1->addTab(userPage, QStringLiteral("用户密码"));

    auto *clerkPage = new QWidget(PageControl1);
    ComboBox1 = new QComboBox(clerkPage);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ClerkOld = edit(clerkPage, QStringLiteral("ClerkOld"), false);
    ClerkNew = edit(clerkPage, QStringLiteral("ClerkNew"), true);
    ClerkConfirm = edit(clerkPage, QStringLiteral("ClerkConfirm"), true);
    ClerkOk = makeButton(clerkPage, QStringLiteral("ClerkOk"), QStringLiteral("确定"));
    ClerkCancel = makeButton(clerkPage, QStringLiteral("ClerkCancel"), QStringLiteral("取消"));
    auto *cf = new QFormLayout(clerkPage);
    cf->addRow(QStringLiteral("经手人："), ComboBox1);
    cf->addRow(QStringLiteral("旧密码："), ClerkOld);
    cf->addRow(QStringLiteral("新密码："), ClerkNew);
    cf->addRow(QStringLiteral("新密码确认："), ClerkConfirm);
    auto *cr = new QHBoxLayout;
    cr->addStretch();
    cr->addWidget(ClerkOk);
    cr->addWidget(ClerkCancel);
    cf->addRow(cr);
    for (QLineEdit *e : {ClerkOld, ClerkNew, ClerkConfirm})
        holdTextWidth(e, 10);
    PageControl1->addTab(clerkPage, QStringLiteral("经手人密码"));

    auto *l = new QVBoxLayout(this);
    l->addWidget(PageControl1);

    // Names appear in user_number order, the same key that resolveLeft uses to turn a typed number
    // into a name.
    const RowSet users = app_.data.ADOConnection1.query(QStringLiteral("Select user_name From User_info ORDER BY user_number"));
    for (int i = 0; i < users.size(); ++i)
        ComboBox2->addItem(users.value(i, 0).toString());
    FillClerkCombo(app_.data, ComboBox1, app_.vars.CurClerkID);

    // focusChanged fires for every widget in the application, so resolveLeft has to filter for the
    // two name boxes; the connection is kept so the destructor can break it.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *) {
        if (old)
            guard::run(app_.dialogs, this, [this, old] { resolveLeft(old); });
    });
    // Picking a clerk from the list runs the same FindClerk lookup as leaving the box, with
    // app_.vars.CurClerkID passed in.
    connect(ComboBox1, &QComboBox::activated, this, guard::slot(app_.dialogs, this, [this] {
        QString name;
        FindClerk(app_.data, ComboBox1->currentText(), app_.vars.CurClerkID, name);
    }));
    using guard::Failure;
    // Both OK handlers run under guard::slot with Failure::Save, so any failure is reported
    // through the dialog service as a save failure.
    connect(UserOk, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this] { changeUserPassword(); }, Failure::Save));
    connect(ClerkOk, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this] { changeClerkPassword(); }, Failure::Save));
    connect(UserCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ClerkCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormKeys::install(this, FormKeys::Defaults | FormKeys::ArrowsMove);
}

// Focus moves while the window's children are destroyed: stop listening first.
TFSystem_password::~TFSystem_password() { disconnect(focusWatch_); }

// Leaving a user or clerk box turns a typed number into the name.
void TFSystem_password::resolveLeft(QWidget *old)
{
    // An editable combo passes focus to its inner line edit, so both the combo and its line edit
    // count as leaving the box.
    if (old == ComboBox2 || old == ComboBox2->lineEdit()) {
        // The text is treated as a user_number; if no row matches, the typed text stays as it is.
        const RowSet rs = app_.data.ADOConnection1.query(QStringLiteral("Select user_name From User_info Where user_number=:n"),
                                                         {{QStringLiteral("n"), ComboBox2->currentText()}});
        if (!rs.isEmpty())
            ComboBox2->setEditText(rs.value(0, 0).toString());
    } else if (old == ComboBox1 || old == ComboBox1->lineEdit()) {
        QString name;
        FindClerk(app_.data, ComboBox1->currentText(), app_.vars.CurClerkID, name);
    }
}

// Finds the user by the name shown in the combo; an unknown name returns without any message.
void TFSystem_password::changeUserPassword()
{
    Database &db = app_.data.ADOConnection1;
    const QString name = ComboBox2->currentText();
    const RowSet rs = db.query(QStringLiteral("Select user_pass From User_info Where user_name=:n"), {{QStringLiteral("n"), name}});
    if (rs.isEmpty())
        return;
    // The message has OK and Cancel buttons, but the answer is ignored; each check below ends the
    // method after its message.
    auto tell = [this](const QString &t) {
        app_.dialogs.message(this, t, DialogService::caption(), MsgIcon::Information, MsgButtons::OkCancel);
    };
    // For example, if the stored password is "abc" and the old field holds "abd", the method stops
    // here and nothing is written.
    if (rs.value(0, 0).toString() != UserOld->text())
        return tell(QStringLiteral("用户密码不正确。"));
    if (UserNew->text() != UserConfirm->text())
        return tell(QStringLiteral("两次输入的密码不一致。"));
    // Rows are matched on user_name, so every row with that name gets the new password.
    db.exec(QStringLiteral("Update User_info Set user_pass=:p Where user_name=:n"),
            {{QStringLiteral("p"), UserNew->text()}, {QStringLiteral("n"), name}});
    tell(QStringLiteral("用户密码更改成功。"));
    // Closes the dialog only after a successful change; a failed check leaves it open to try
    // again.
    accept();
}

// Acts on app_.vars.CurClerkID, the id that the combo handlers pass to FindClerk, and not on the
// combo text directly.
void TFSystem_password::changeClerkPassword()
{
    Database &db = app_.data.ADOConnection1;
    const QString id = app_.vars.CurClerkID;
    const RowSet rs = db.query(QStringLiteral("Select Pass From Clerk Where ClerkID=:id"), {{QStringLiteral("id"), id}});
    // When no clerk has that id, it returns without any message.
    if (rs.isEmpty())
        return;
    auto tell = [this](const QString &t) {
        app_.dialogs.message(this, t, DialogService::caption(), MsgIcon::Information, MsgButtons::OkCancel);
    };
    if (rs.value(0, 0).toString() != ClerkOld->text())
        return tell(QStringLiteral("经手人密码不正确。"));
    if (ClerkNew->text() != ClerkConfirm->text())
        return tell(QStringLiteral("两次输入的密码不一致。"));
    db.exec(QStringLiteral("Update Clerk Set Pass=:p Where ClerkID=:id"), {{QStringLiteral("p"), ClerkNew->text()}, {QStringLiteral("id"), id}});
    // Unlike the user page, a successful clerk change leaves the dialog open.
    tell(QStringLiteral("经手人密码更改成功。"));
}
