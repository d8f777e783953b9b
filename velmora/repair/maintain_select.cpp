/*
 * Lets the user pick one or more open repair tickets and copies each one into a bill line. The
 * dialog first lists the tickets with States=1. find() replaces that query with contains-matches
 * on the ticked number and name boxes, without any States condition. accept() gathers the selected
 * grid rows into chosen_ and closes only when at least one was taken. pickTicketLines runs the
 * dialog over a BillFrame and hands each chosen ticket to the caller's fill function, storing the
 * current line before each further ticket gets a new line.
 */
#include "maintain_select.h"

#include "bill_frame.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "guard.h"
#include "keys.h"
#include "list_window.h"
#include "report_sql.h"
#include "tfdata.h"
#include "widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSelect = QStringLiteral("select * from wxsxd_view");
const QString kOrder = QStringLiteral(" order by 维修单号");
} // namespace

// Only 0 and 1 have their own text; every other value, not just 2, gives 检测.
QString warrantyText(int sfbx)
{
    switch (sfbx) {
    case 0:
        return QStringLiteral("是");
    case 1:
        return QStringLiteral("否");
    default:
        return QStringLiteral("检测");
    }
}

TFMaintain_select_form::TFMaintain_select_form(AppContext &app, int tag, QWidget *parent)
    : QDialog(parent), app_(app), tag_(tag)
{
    setObjectName(QStringLiteral("TFMaintain_select_form"));
    setWindowTitle(QStringLiteral("选择维修单"));
    CheckBox1 = new QCheckBox(QStringLiteral("维修单号："), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    CheckBox2 = new QCheckBox(QStringLiteral("客户姓名："), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    FindButton = makeButton(this, QStringLiteral("FindButton"), QStringLiteral("查找"));
    OkButton = makeButton(this, QStringLiteral("OkButton"), QStringLiteral("确定"));
    CancelButton = makeButton(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));

    ADOQuery1 = new DataSet(&app.data.ADOConnection1, this);
    ADOQuery1->setReadOnly(true);
    ListWindow::addLineNumbers(*ADOQuery1);
    // Before the first search, only tickets whose States is 1 are listed.
    ADOQuery1->setSql(kSelect + QStringLiteral(" where States=1") + kOrder);
    ADOQuery1->open();
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(ADOQuery1);
    DBGridEh1->setReadOnly(true);
    // Multi-select lets a single 确定 take several tickets.
    DBGridEh1->setMultiSelect(true);
    ListWindow::showColumns(*ADOQuery1, DBGridEh1,
                            {{QStringLiteral("维修单号"), QStringLiteral("维修单号")},
                             {QStringLiteral("客户姓名"), QStringLiteral("客户姓名")},
                             {QStringLiteral("联系电话"), QStringLiteral("联系电话")},
                             {QStringLiteral("手机类型"), QStringLiteral("手机类型")}});

    auto *search = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox1, Edit1, CheckBox2, Edit2, FindButton})
        search->addWidget(w);
    QHBoxLayout *buttons = buttonRow(OkButton, CancelButton);
    auto *l = new QVBoxLayout(this);
    l->addLayout(search);
    l->addWidget(DBGridEh1, 1);
    l->addLayout(buttons);
    resize(560, 400);

    DialogService &d = app.dialogs;
    connect(FindButton, &QPushButton::clicked, this, guard::slot(d, this, [this] { find(); }));
    connect(OkButton, &QPushButton::clicked, this, guard::slot(d, this, [this] { accept(); }));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // A double click takes the chosen tickets as 确定 does.
    connect(DBGridEh1, &DBGrid::cellDoubleClicked, this, guard::slot(d, this, [this] { accept(); }));
    FormKeys *keys = FormKeys::install(this, FormKeys::Defaults);
    keys->bindCtrl(Qt::Key_F, guard::slot(d, this, [this] { find(); }));
    // Enter in the grid takes the chosen tickets as 确定 does.
    keys->bindEnter(DBGridEh1->view(), guard::slot(d, this, [this] { accept(); }));
}

void TFMaintain_select_form::find()
{
    SqlParams p(app_.data.ADOConnection1.engine());
    QStringList conds;
    if (CheckBox1->isChecked())
        conds << containsSql(QStringLiteral("维修单号"), Edit1->text().trimmed(), p);
    if (CheckBox2->isChecked())
        conds << containsSql(QStringLiteral("客户姓名"), Edit2->text().trimmed(), p);
    QString sql = kSelect;
    if (!conds.isEmpty())
        sql += QStringLiteral(" where ") + conds.join(QStringLiteral(" and "));
    // The query is closed before its SQL changes. The old parameters are cleared so a value bound
    // by an earlier search is not left behind.
    ADOQuery1->close();
    ADOQuery1->setSql(sql + kOrder);
    ADOQuery1->clearParams();
    for (const Param &param : p.params())
        ADOQuery1->setParam(param.name, param.value);
    ADOQuery1->open();
    // An empty result is only reported; the grid stays empty and the dialog stays open.
    if (ADOQuery1->isEmpty())
        app_.dialogs.inform(this, QStringLiteral("没有符合条件的记录。"));
}

void TFMaintain_select_form::accept()
{
    // chosen_ is cleared first, so a refused accept leaves chosen() empty.
    chosen_.clear();
    if (ADOQuery1->isEmpty())
        return;
    auto at = [this](int row, int column) { return ADOQuery1->valueAt(row, column); };
    const int id = ADOQuery1->fieldIndex(QStringLiteral("维修单号"));
    const int model = ADOQuery1->fieldIndex(QStringLiteral("手机类型"));
    const int customer = ADOQuery1->fieldIndex(QStringLiteral("客户姓名"));
    const int phone = ADOQuery1->fieldIndex(QStringLiteral("联系电话"));
    const int sfbx = ADOQuery1->fieldIndex(QStringLiteral("SFBX"));
    // Rows come in the grid's selection order. Indexes outside the loaded records are skipped.
    for (int row : DBGridEh1->selectedRows()) {
        if (row < 0 || row >= ADOQuery1->recordCount())
            continue;
        chosen_.append({sqlvalue::toString(at(row, id)), sqlvalue::toString(at(row, model)),
                        sqlvalue::toString(at(row, customer)), sqlvalue::toString(at(row, phone)),
                        int(sqlvalue::toInt(at(row, sfbx)))});
    }
    // With nothing taken, the dialog stays open.
    if (!chosen_.isEmpty())
        QDialog::accept();
}

bool pickTicketLines(AppContext &app, BillFrame &bill, int tag,
                     const std::function<void(DataSet &, const ChosenTicket &)> &fill)
{
    TFMaintain_select_form dlg(app, tag, &bill);
    // A cancel, or an accept with nothing chosen, returns false and leaves the bill untouched.
    if (app.dialogs.exec(&dlg) != QDialog::Accepted || dlg.chosen().isEmpty())
        return false;
    DataSet &ds = *bill.lines();
    bool first = true;
    for (const ChosenTicket &t : dlg.chosen()) {
        // Each ticket after the first first stores the line already filled and then appends a new
        // one. If storing is refused, the loop stops and still returns true: with three tickets
        // and the second line refused, two lines were filled and the second stays in editing.
        if (!first) {
            if (!bill.storeLine())
                return true;
            ds.append();
        }
        first = false;
        // The current line is put into editing only when it is not already in editing.
        if (!ds.isEditing())
            ds.edit();
        fill(ds, t);
    }
    // The last line is left in editing and not stored.
    return true;
}
