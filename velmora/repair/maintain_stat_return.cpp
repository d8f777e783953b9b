/*
 * Lists the detail lines of 送修单 bills in a ListWindow with a nine-condition search panel and opens
 * the send-for-repair bill to add or change one. The constructor defines the filters and names the
 * widgets of the return-state filter. It loads every line ordered by send date, bill and record,
 * and wires buttons, a grid double-click and Ctrl keys through guard::slot. find() rebuilds the
 * WHERE clause from the panel. runBill opens TFMaintain_return and refreshes the list afterwards.
 * deleteLine removes one detail line by its RecordID. Each command does nothing while its button
 * is disabled.
 */
#include "maintain_stat_return.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "guard.h"
#include "keys.h"
#include "report_panel.h"
#include "report_sql.h"
#include "send_bill.h"
#include "tfdata.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace
{
const QString kSelect = QStringLiteral("select * from wxsx1_view");
const QString kOrder = QStringLiteral(" Order BY GainDate, OrderID, RecordID");
} // namespace

TFMaintain_stat_return::TFMaintain_stat_return(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFMaintain_stat_return"), QStringLiteral("送修单"), parent)
{
    ADOQuery1 = new DataSet(&app.data.ADOConnection1, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setReadOnly(true);
    addLineNumbers(*ADOQuery1);

    using F = ReportFilterDef;
    // A text filter is a trimmed match on one column of the view.
    const auto text = [](const char *key, const char *caption, const char *column) {
        return F{.key = QString::fromLatin1(key), .caption = QString::fromUtf8(caption),
                 .column = QString::fromLatin1(column), .trim = true};
    };
    const auto dates = [](const char *key, const char *caption, const char *column, F::Tick tick) {
        return F{.key = QString::fromLatin1(key), .caption = QString::fromUtf8(caption), .kind = F::Dates,
                 .column = QString::fromLatin1(column), .tick = tick};
    };
    // The order of this list sets the radio order: index 0 is kNotBack and index 1 is kBack.
    const QStringList states{kNotBack, kBack};
    search = addListSearch(
        *this,
        {text("number", "单据号：", "OrderID"), dates("gainDates", "发机日期：", "GainDate", F::TickByKind),
         text("clerk", "经手人：", "ClerkName"), dates("returnDates", "返回日期：", "ReturnDate", F::Unticked),
         text("model", "手机型号：", "MerchandiseID"),
         {.key = QStringLiteral("warranty"), .caption = QStringLiteral("保修状态："), .kind = F::Choice,
          .column = QStringLiteral("BXZK"), .match = F::Contains,
          .options = {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("检测")}, .trim = true},
         text("partner", "往来单位：", "ClientName"),
         // No button chosen while the box is unticked.
         {.key = QStringLiteral("returned"), .caption = QStringLiteral("返回状态："), .kind = F::Radio,
          .column = QStringLiteral("ReturnStates"), .options = states, .clearOnUntick = true,
          .sql = [states](Database *, const QString &column, const ReportFilterValue &v, SqlParams &p) {
              // With no radio chosen (choice below 0), no condition is added. Otherwise the state
              // text is bound; for example, choice 1 gives ReturnStates equal to a bound kBack.
              return v.choice < 0 ? QString() : column + QStringLiteral("=") + p.bind(states.at(v.choice));
          }},
         text("imei", "送修机IMEI号：", "IMEI")},
        // nine conditions: three lines keep every box wide enough to type in
        {QStringLiteral("returnDates"), QStringLiteral("warranty")});
    // The radios come in the order of states, which is why index 0 is named NotBackRadio.
    ReportPanel::FilterWidgets *returned = search->filter(u"returned");
    ReturnCheck = returned->check;
    ReturnCheck->setObjectName(QStringLiteral("ReturnCheck"));
    NotBackRadio = returned->radios.at(0);
    NotBackRadio->setObjectName(QStringLiteral("NotBackRadio"));
    BackRadio = returned->radios.at(1);
    BackRadio->setObjectName(QStringLiteral("BackRadio"));
    connect(search->runButton, &QPushButton::clicked, this, guard::slot(app.dialogs, this, [this] { find(); }));

    // The first load has no WHERE clause and lists every line.
    requery(*ADOQuery1, kSelect + kOrder, {});
    DBGridEh1 = addGrid(QStringLiteral("DBGridEh1"), ADOQuery1, false);
    showColumns(*ADOQuery1, DBGridEh1,
                {{QStringLiteral("LineID"), QStringLiteral("行号")},
                 {QStringLiteral("OrderID"), QStringLiteral("单据号")},
                 {QStringLiteral("GainDate"), QStringLiteral("发机日期")},
                 {QStringLiteral("MaintainID"), QStringLiteral("维修单号")},
                 {QStringLiteral("BuyerName"), QStringLiteral("顾客姓名")},
                 {QStringLiteral("Phone"), QStringLiteral("联系电话")},
                 {QStringLiteral("MerchandiseID"), QStringLiteral("手机型号")},
                 {QStringLiteral("SN"), QStringLiteral("主板/手机")},
                 {QStringLiteral("IMEI"), QStringLiteral("IMEI号/机械序号")},
                 {QStringLiteral("BXZK"), QStringLiteral("保修状态")},
                 {QStringLiteral("MaintainAmount"), QStringLiteral("返回次数")},
                 {QStringLiteral("ReturnStates"), QStringLiteral("返修状态")},
                 {QStringLiteral("GZQK"), QStringLiteral("故障现象")},
                 {QStringLiteral("ReturnDate"), QStringLiteral("返回日期")},
                 {QStringLiteral("Remark"), QStringLiteral("备注")}});

    DialogService &d = app.dialogs;
    using guard::slot;
    PrintButton = addButton(QStringLiteral("PrintButton"), QStringLiteral("打印"), false,
                            slot(d, this, [this] { printList(); }));
    ModifyButton = addButton(QStringLiteral("ModifyButton"), QStringLiteral("修改"), true,
                             slot(d, this, [this] { modifyBill(); }));
    AddButton = addButton(QStringLiteral("AddButton"), QStringLiteral("增加"), true,
                          slot(d, this, [this] { addBill(); }));
    DeleteButton = addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), true,
                             slot(
                                 d, this, [this] { deleteLine(); }, guard::Failure::Delete));
    ExportButton = addButton(QStringLiteral("ExportButton"), QStringLiteral("导出"), false,
                             slot(d, this, [this] { exportList(*ADOQuery1); }));
    // A double-click opens the current line's bill, as 修改 does.
    connect(DBGridEh1, &DBGrid::cellDoubleClicked, this, slot(d, this, [this] { modifyBill(); }));
    onGridDelete(DBGridEh1, slot(
                                d, this, [this] { deleteLine(); }, guard::Failure::Delete));
    keys()->bindCtrl(Qt::Key_F, slot(d, this, [this] { find(); }));
    keys()->bindCtrl(Qt::Key_N, slot(d, this, [this] { addBill(); }));
    keys()->bindCtrl(Qt::Key_D, slot(d, this, [this] { modifyBill(); }));
    keys()->bindCtrl(Qt::Key_P, slot(d, this, [this] { printList(); }));
    keys()->bindCtrl(Qt::Key_E, slot(d, this, [this] { exportList(*ADOQuery1); }));
}

void TFMaintain_stat_return::find()
{
    Database &db = app().data.ADOConnection1;
    SqlParams p(db.engine());
    // filterWhere returns the clause for the panel's current values and binds its values into p,
    // which the requery then passes on.
    const QString where = filterWhere(db, search->defs(), search->values(), p);
    requery(*ADOQuery1, kSelect + where + kOrder, p.params(), true);
}

void TFMaintain_stat_return::runBill(bool modify)
{
    TFMaintain_return bill(app(), this);
    // The bill is opened by the current line's OrderID. If openSaved refuses, no dialog is shown
    // and the list is not refreshed.
    if (modify && !bill.openSaved(ADOQuery1->text(QStringLiteral("OrderID"))))
        return;
    app().dialogs.exec(&bill);
    // The list is refreshed however the bill closed, so added or changed lines show up.
    ADOQuery1->refresh();
}

void TFMaintain_stat_return::addBill()
{
    // Keys call this method directly, so checking the button's enabled state also gates Ctrl+N.
    if (AddButton->isEnabled())
        runBill(false);
}

void TFMaintain_stat_return::modifyBill()
{
    // With no lines there is no bill to open.
    if (ModifyButton->isEnabled() && !ADOQuery1->isEmpty())
        runBill(true);
}

void TFMaintain_stat_return::deleteLine()
{
    if (!DeleteButton->isEnabled())
        return;
    // An empty list gets a warning rather than a confirmation question.
    if (ADOQuery1->isEmpty()) {
        app().dialogs.warn(this, QStringLiteral("没有记录可以删除。"));
        return;
    }
    if (!app().dialogs.confirm(this, QStringLiteral("是否确定删除？"), MsgIcon::Warning))
        return;
    // The line by its own key: the bill and its number stay even without lines.
    try {
        // Only the current line's detail row is deleted, through the current row's RecordID.
        app().data.ADOConnection1.exec(QStringLiteral("delete from SendMaintainDetail where RecordID=:r"),
                                       {{QStringLiteral("r"), ADOQuery1->value(QStringLiteral("RecordID"))}});
    } catch (const DbError &) {
        // When the delete fails, the list is not refreshed.
        app().dialogs.error(this, QStringLiteral("网络故障或者该信息正被其它表单使用，不能删除。"));
        return;
    }
    ADOQuery1->refresh();
}

void TFMaintain_stat_return::printList()
{
    // The list is printed with the sxd_frf report.
    print(QStringLiteral("sxd_frf"), *ADOQuery1);
}
