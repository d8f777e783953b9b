/*
 * Implements the server login dialog, the user login dialog and ShowHelp. TFLogin_server reads its
 * defaults from RegSetting (on construction and on each show) and writes them back on 确定;
 * connectionString() then builds the connection from the three fields. TFSystem_enter fills itself
 * from the database on its first show. While it is open, an application-wide focus watch turns a
 * typed user number into a name. Its confirm checks the name and password against user_info, may
 * move the system clock to the picked date, and records the session in AppContext.
 */
#include "login.h"

#include "app_context.h"
#include "numeric_edit.h"
#include "connection_string.h"
#include "dialogs.h"
#include "guard.h"
#include "keys.h"
#include "tfdata.h"

#include "widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QUrl>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Without a topic, the manual file is opened by its plain path.
void ShowHelp(DialogService &dialogs, const QString &programFolder, const QString &topic)
{
    const QString file = QDir(programFolder).filePath(QStringLiteral("help/index.html"));
    if (topic.isEmpty()) {
        dialogs.openUrl(file);
        return;
    }
    // With a topic, a file URL is built and the topic becomes its fragment. FullyEncoded
    // percent-encodes non-ASCII captions so the browser can jump to the section.
    QUrl url = QUrl::fromLocalFile(file);
    url.setFragment(topic);
    dialogs.openUrl(url.toString(QUrl::FullyEncoded));
}

// ---- server login -----------------------------------------------------------

TFLogin_server::TFLogin_server(RegSetting &settings, DialogService &dialogs, const QString &programFolder, QWidget *parent)
    : QDialog(parent), settings_(settings)
{
    setObjectName(QStringLiteral("TFLogin_server"));
    setWindowTitle(QStringLiteral("登录"));
    ServerIP = new QLineEdit(this);
    ServerIP->setObjectName(QStringLiteral("ServerIP"));
    Button1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("确定"));
    Button2 = makeButton(this, QStringLiteral("Button2"), QStringLiteral("取消"));
    CheckBox2 = new QCheckBox(QStringLiteral("保存用户名和密码"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    EditUser = new QLineEdit(this);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    EditPass = new QLineEdit(this);
    EditPass->setObjectName(QStringLiteral("EditPass"));
    EditPass->setEchoMode(QLineEdit::Password);
    Button3 = makeButton(this, QStringLiteral("Button3"), QStringLiteral("帮助"));
    Button3->setStyleSheet(QStringLiteral("color: blue"));

    // Visual order: the two hint labels, the server box, the user and password form, the save
    // check box, then 帮助 on the left and 确定/取消 on the right.
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("“远程客户端”请输入IP地址、"), this));
    l->addWidget(new QLabel(QStringLiteral("“单机、局域网客户端”请输入服务器名或服务器IP："), this));
    l->addWidget(ServerIP);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), EditUser);
    form->addRow(QStringLiteral("密码："), EditPass);
    l->addLayout(form);
    l->addWidget(CheckBox2);
    auto *row = new QHBoxLayout;
    row->addWidget(Button3);
    row->addStretch();
    row->addWidget(Button1);
    row->addWidget(Button2);
    l->addLayout(row);
    // The tab order differs from the layout: from the server box, Tab reaches 确定 and 取消 before the
    // user fields.
    setTabOrder(ServerIP, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, CheckBox2);
    setTabOrder(CheckBox2, EditUser);
    setTabOrder(EditUser, EditPass);
    setTabOrder(EditPass, Button3);

    connect(Button1, &QPushButton::clicked, this, &TFLogin_server::confirm);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // dialogs is captured by reference, so the DialogService must outlive this dialog.
    // programFolder is captured by value.
    connect(Button3, &QPushButton::clicked, this, [&dialogs, programFolder] { ShowHelp(dialogs, programFolder); });
    // Enter on a button or the check box moves on like everywhere in this dialog.
    auto *keys = FormKeys::install(this, FormKeys::Defaults | FormKeys::ArrowsMove | FormKeys::EnterPassesButtons);
    // Enter in the password box confirms directly instead of moving focus on.
    keys->bindEnter(EditPass, [this] { confirm(); });
    // The last server used, so Enter reaches it again.
    ServerIP->setText(settings_.read(QStringLiteral("ServerAddress")));
}

void TFLogin_server::showEvent(QShowEvent *event)
{
    // The saved user name and password are filled in only when AutoUser is "1". Otherwise the
    // fields keep whatever they already held.
    if (settings_.read(QStringLiteral("AutoUser")) == QLatin1String("1")) {
        EditUser->setText(settings_.read(QStringLiteral("AutoUserName")));
        EditPass->setText(settings_.read(QStringLiteral("AutoUserPass")));
        CheckBox2->setChecked(true);
    }
    QDialog::showEvent(event);
}

void TFLogin_server::confirm()
{
    settings_.write(QStringLiteral("ServerAddress"), ServerIP->text());
    // ServerRadio is written as "1" on every confirm.
    settings_.write(QStringLiteral("ServerRadio"), QStringLiteral("1"));
    // The user name is saved even with the check box off; it is only read back when AutoUser is
    // "1".
    settings_.write(QStringLiteral("AutoUserName"), EditUser->text());
    // The password stays on disk only when the user asked for it.
    settings_.write(QStringLiteral("AutoUserPass"), CheckBox2->isChecked() ? EditPass->text() : QString());
    settings_.write(QStringLiteral("AutoUser"), CheckBox2->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    accept();
}

// Built from the fields as they stand, not from the settings, so it can be called after the dialog
// was accepted.
QString TFLogin_server::connectionString() const
{
    return ConnectionString::fromLogin(ServerIP->text(), EditUser->text(), EditPass->text()).toString();
}

// ---- user login -----------------------------------------------------------------

TFSystem_enter::TFSystem_enter(AppContext &app, QWidget *parent) : QDialog(parent), app_(app)
{
    setObjectName(QStringLiteral("TFSystem_enter"));
    setWindowTitle(QStringLiteral("用户登录"));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // With an editable combo and NoInsert, typed text, such as a user number, is not added to the
    // list, and resolveUserNumber can replace it with a name.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    holdTextWidth(Edit1, 8);
    Button1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("确定"));
    Button2 = makeButton(this, QStringLiteral("Button2"), QStringLiteral("取消"));

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto *form = new QFormLayout(panel);
    form->addRow(QStringLiteral("当前日期："), DateTimePicker1);
    form->addRow(QStringLiteral("用户名称："), ComboBox1);
    form->addRow(QStringLiteral("用户密码："), Edit1);
    auto *l = new QVBoxLayout(this);
    l->addWidget(panel);
    l->addLayout(buttonRow(Button1, Button2));

    // confirm runs through guard with the dialog service, like the focus handler below.
    connect(Button1, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this] { confirm(); }));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // focusChanged is application-wide and reports every focus move. The handler reacts only when
    // the name combo or its line edit loses focus. The connection is kept so the destructor can
    // break it.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *) {
        if (old && (old == ComboBox1 || old == ComboBox1->lineEdit()))
            guard::run(app_.dialogs, this, [this] { resolveUserNumber(); });
    });
    FormKeys::install(this, FormKeys::Defaults);
}

// Focus moves while the window's children are destroyed: stop listening first.
TFSystem_enter::~TFSystem_enter() { disconnect(focusWatch_); }

void TFSystem_enter::showEvent(QShowEvent *event)
{
    // prepare runs once, so showing the dialog again does not reset a typed name or a changed
    // date.
    if (!prepared_)
        prepare();
    QDialog::showEvent(event);
}

void TFSystem_enter::prepare()
{
    prepared_ = true;
    // The date comes from the app clock, not from QDate directly.
    DateTimePicker1->setDate(app_.clock.now().date());
    ComboBox1->clear();
    const RowSet rs = app_.data.ADOConnection1.query(QStringLiteral("Select user_name From user_info ORDER BY user_number"));
    for (int i = 0; i < rs.size(); ++i)
        ComboBox1->addItem(rs.value(i, 0).toString());
    // The last logged-in user is preselected by text; that name need not be one of the listed
    // items.
    ComboBox1->setEditText(app_.settings.read(QStringLiteral("DL_User")));
}

void TFSystem_enter::resolveUserNumber()
{
    // When the text matches a user_number, the box shows that user's name. Any other text is left
    // as typed.
    const RowSet rs = app_.data.ADOConnection1.query(QStringLiteral("Select user_name From user_info where user_number=:n"),
                                                     {{QStringLiteral("n"), ComboBox1->currentText()}});
    if (!rs.isEmpty())
        ComboBox1->setEditText(rs.value(0, 0).toString());
}

void TFSystem_enter::confirm()
{
    const QString name = ComboBox1->currentText();
    // The password column is compared as text with the password box; the purview name goes into
    // the session.
    const RowSet rs = app_.data.ADOConnection1.query(QStringLiteral("Select user_pass, purview_name From user_info where user_name=:n"),
                                                     {{QStringLiteral("n"), name}});
    // An unknown name and a wrong password each keep the dialog open with focus on the field to
    // retry.
    if (rs.isEmpty()) {
        app_.dialogs.say(this, QStringLiteral("该用户不存在。"));
        ComboBox1->setFocus();
        return;
    }
    if (rs.value(0, 0).toString() != Edit1->text()) {
        app_.dialogs.say(this, QStringLiteral("密码不正确。"));
        Edit1->setFocus();
        return;
    }
    const QDateTime now = app_.clock.now();
    // When the picked date differs from today, the clock is set to that date with the current time
    // of day.
    if (DateTimePicker1->date() != now.date())
        app_.clock.setLocalTime(QDateTime(DateTimePicker1->date(), now.time())); // a refusal is ignored
    // DL_User is what prepare preselects next time.
    app_.settings.write(QStringLiteral("DL_User"), name);
    app_.settings.write(QStringLiteral("SystemName"), rs.value(0, 1).toString());
    // The session holds the user name and the purview name, the same value stored as SystemName.
    app_.session = {name, rs.value(0, 1).toString()};
    accept();
}
