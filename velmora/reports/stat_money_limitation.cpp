/*
 * A dialog that sets a partner's upper amount limit, and the call that opens it. EditClientLimit
 * turns away system partners, reads the stored limit and opens TFStat_limitation with the id, name
 * and upper amount read back. It returns true only when the dialog is accepted. In the dialog the
 * name is read-only; OK, or Enter in the amount box, calls save. save parses the amount, writes it
 * with SetClientLimit and accepts only after the write succeeds.
 */
#include "stat_money_limitation.h"

#include "app_context.h"
#include "client_balance.h"
#include "client_limit.h"
#include "dialogs.h"
#include "keys.h"
#include "numeric_edit.h"
#include "tfdata.h"
#include "widgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFStat_limitation::TFStat_limitation(AppContext &app, const QString &clientId, const QString &clientName,
                                     const Money &upper, QWidget *parent)
    : QDialog(parent), app_(app), clientId_(clientId)
{
    setObjectName(QStringLiteral("TFStat_limitation"));
    setWindowTitle(QStringLiteral("往来限额"));
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    NameEdit = new QLineEdit(clientName, this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setReadOnly(true);
    UpperEdit = new NumericEdit(NumberFormat::money(), this);
    UpperEdit->setObjectName(QStringLiteral("UpperEdit"));
    UpperEdit->setText(upper.toString(2));
    form->addRow(QStringLiteral("单位名称："), NameEdit);
    form->addRow(QStringLiteral("金额上限："), UpperEdit);
    v->addLayout(form);
    auto *row = new QHBoxLayout;
    row->addStretch();
    OkButton = makeButton(this, QStringLiteral("OkButton"), QStringLiteral("确定"));
    CancelButton = makeButton(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));
    row->addWidget(OkButton);
    row->addWidget(CancelButton);
    v->addLayout(row);
    connect(OkButton, &QPushButton::clicked, this, &TFStat_limitation::save);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the amount box saves like OK.
    FormKeys::install(this)->bindEnter(UpperEdit, [this] { save(); });
    UpperEdit->setFocus();
    // Selecting the shown amount lets typing replace it.
    UpperEdit->selectAll();
}

void TFStat_limitation::save()
{
    bool ok = true;
    // An empty box is no limit, as 0 is.
    const Money upper = UpperEdit->text().trimmed().isEmpty() ? Money() : UpperEdit->value(&ok);
    if (!ok) {
        app_.dialogs.say(this, QStringLiteral("请输入正确的数字。"));
        UpperEdit->setFocus();
        return;
    }
    try {
        store::SetClientLimit(app_.data.ADOConnection1, clientId_, upper);
    } catch (const DbError &) {
        app_.dialogs.error(this, QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
        UpperEdit->setFocus();
        return;
    }
    accept();
}

bool EditClientLimit(AppContext &app, QWidget *parent, const QString &clientId)
{
    if (store::isSystemPartner(clientId)) {
        app.dialogs.say(parent, QStringLiteral("系统默认的单位不能进行往来限额。"));
        return false;
    }
    std::optional<store::ClientLimit> limit;
    try {
        limit = store::ReadClientLimit(app.data.ADOConnection1, clientId);
    } catch (const DbError &e) {
        app.dialogs.error(parent, e.message());
        return false;
    }
    if (!limit)
        return false; // gone meanwhile: the list read again leaves it out
    // Opens the dialog with the values read back from the database, not the caller's.
    TFStat_limitation dlg(app, limit->clientId, limit->clientName, limit->upper, parent);
    return app.dialogs.exec(&dlg) == QDialog::Accepted;
}
