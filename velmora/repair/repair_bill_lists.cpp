/*
 * Builds a searchable list window of bill lines from a RepairListDef, and provides the three
 * definitions for parts consumption, parts returns and repair income. The constructor loads the
 * list once, silently, then builds the grid, the buttons and the Ctrl shortcuts from the
 * definition. Every action routes through guard::slot with the dialog service. Adding or showing a
 * bill runs a modal BillFrame made by the definition's newBill, then re-reads the list. Deleting
 * is offered only where deletesLines is set, and it always deletes from the repair income detail
 * table, which is why only the income list sets that flag.
 */
#include "repair_bill_lists.h"

#include "app_context.h"
#include "bill_kinds.h"
#include "bill_frame.h"
#include "dataset.h"
#include "date_range.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "earning_bill.h"
#include "guard.h"
#include "helpers.h"
#include "keys.h"
#include "money.h"
#include "parts_bills.h"
#include "report_panel.h"
#include "report_preview.h"
#include "report_sql.h"
#include "tfdata.h"

#include <QComboBox>
#include <QPushButton>
#include <memory>


TFRepairBillList::TFRepairBillList(AppContext &app, RepairListDef def, QWidget *parent)
    : ListWindow(app, def.objectName, def.caption, parent), def_(std::move(def))
{
    // Read-only because the list only shows view rows; edits happen in the bill windows.
    ADOQuery1 = new DataSet(&app.data.ADOConnection1, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setReadOnly(true);
    addLineNumbers(*ADOQuery1);

    // The panel is filled before query() reads its values, so the first load already uses the
    // filters' starting values.
    Panel = new ReportPanel(app, def_.filters, QStringLiteral("查找"), this);
    addSearchPanel(Panel);
    Panel->fill();
    DialogService &d = app.dialogs;
    using guard::slot;
    // Every button, key and grid action is wrapped by guard::slot with the dialog service; the
    // delete wrappers also pass guard::Failure::Delete.
    connect(Panel->runButton, &QPushButton::clicked, this, slot(d, this, [this] { find(); }));

    // The first load passes false, so an empty result when the window opens shows no message; only
    // 查找 reports it.
    query(false);
    DBGridEh1 = addGrid(QStringLiteral("DBGridEh1"), ADOQuery1, false);
    DBGridEh1->setSumFields(def_.sums);
    // The grid is created after the first query and given its columns once. query() reapplies
    // money formatting on every re-read.
    showColumns(*ADOQuery1, DBGridEh1, def_.columns);
    showAsMoney(*ADOQuery1, def_.moneyColumns);

    // Only the consumption list sets printNeedsRights, so its 打印 gets the same flag that 增加, 单据资料
    // and 删除 always pass.
    PrintButton = addButton(QStringLiteral("PrintButton"), QStringLiteral("打印"), def_.printNeedsRights,
                            slot(d, this, [this] { printList(); }));
    // Without deletesLines, DeleteButton stays null and no delete key is bound; deleteLine checks
    // for that.
    if (def_.deletesLines)
        DeleteButton = addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), true,
                                 slot(
                                     d, this, [this] { deleteLine(); }, guard::Failure::Delete));
    AddButton = addButton(QStringLiteral("AddButton"), QStringLiteral("增加"), true, slot(d, this, [this] { addBill(); }));
    InfoButton = addButton(QStringLiteral("InfoButton"), QStringLiteral("单据资料"), true,
                           slot(d, this, [this] { showBill(false); }));
    ExportButton = addButton(QStringLiteral("ExportButton"), QStringLiteral("导出"), false,
                             slot(d, this, [this] { exportList(*ADOQuery1); }));
    // A double click passes true and opens the bill even when 单据资料 is disabled.
    connect(DBGridEh1, &DBGrid::cellDoubleClicked, this, slot(d, this, [this] { showBill(true); }));
    if (def_.deletesLines)
        onGridDelete(DBGridEh1, slot(
                                    d, this, [this] { deleteLine(); }, guard::Failure::Delete));
    keys()->bindCtrl(Qt::Key_F, slot(d, this, [this] { find(); }));
    keys()->bindCtrl(Qt::Key_N, slot(d, this, [this] { addBill(); }));
    // Ctrl+D passes false, so it respects the 单据资料 button the way a click would.
    keys()->bindCtrl(Qt::Key_D, slot(d, this, [this] { showBill(false); }));
    keys()->bindCtrl(Qt::Key_P, slot(d, this, [this] { printList(); }));
    keys()->bindCtrl(Qt::Key_E, slot(d, this, [this] { exportList(*ADOQuery1); }));
}

void TFRepairBillList::query(bool reportEmpty)
{
    Database &db = app().data.ADOConnection1;
    SqlParams p(db.engine());
    // filterWhere turns the panel's values into a condition string and adds the bound values to p
    // for the same engine.
    const QString where = filterWhere(db, def_.filters, Panel->values(), p);
    // The condition is appended directly after the view name. For consumption this reads "select *
    // from wxljxh_view<where> Order BY ExpendDate, OrderID, RecordID", so rows come by date, then
    // bill, then line.
    requery(*ADOQuery1,
            QStringLiteral("select * from %1%2 Order BY %3, OrderID, RecordID").arg(def_.view, where, def_.dateColumn),
            p.params(), reportEmpty);
    // Reapplied after every re-read so money columns keep their format.
    showAsMoney(*ADOQuery1, def_.moneyColumns);
}

void TFRepairBillList::find()
{
    query(true);
}

void TFRepairBillList::addBill()
{
    // The Ctrl+N shortcut reaches here without the button, so the button's state is checked again.
    if (!AddButton->isEnabled())
        return;
    // The window is owned here and destroyed when this method returns, after the modal run.
    const std::unique_ptr<BillFrame> bill(def_.newBill(app(), this));
    app().dialogs.exec(bill.get());
    // Re-read whatever the dialog's outcome, so a saved bill appears in the list.
    ADOQuery1->refresh();
}

void TFRepairBillList::showBill(bool anyRights)
{
    // An empty list never opens a bill. Without anyRights, a disabled 单据资料 blocks the action as
    // well.
    if ((!anyRights && !InfoButton->isEnabled()) || ADOQuery1->isEmpty())
        return;
    const std::unique_ptr<BillFrame> bill(def_.newBill(app(), this));
    // Opens the bill numbered by the current row's OrderID; if opening fails, nothing is shown.
    if (!bill->openReadOnly(ADOQuery1->text(QStringLiteral("OrderID"))))
        return;
    app().dialogs.exec(bill.get());
    // Only the income list re-reads here.
    if (def_.requeryAfterShow)
        ADOQuery1->refresh();
}

void TFRepairBillList::deleteLine()
{
    // DeleteButton is null on lists without deletesLines, so the Delete key and the button stop
    // here on those lists.
    if (!DeleteButton || !DeleteButton->isEnabled())
        return;
    if (ADOQuery1->isEmpty()) {
        app().dialogs.warn(this, QStringLiteral("没有记录可以删除。"));
        return;
    }
    if (!app().dialogs.confirm(this, QStringLiteral("是否确定删除？"), MsgIcon::Warning))
        return;
    // The line by its own key: the bill keeps its number and its tickets stay closed.
    const BillKindTables *kind = billKindByKey(QStringLiteral("repairIncome"));
    try {
        // Deletes one detail line by its RecordID taken from the current row; the master row is
        // left alone.
        app().data.ADOConnection1.exec(QStringLiteral("delete from %1 where RecordID=:r").arg(kind->detail),
                                       {{QStringLiteral("r"), ADOQuery1->value(QStringLiteral("RecordID"))}});
    } catch (const DbError &) {
        // Any DbError ends here without re-reading, so the line stays in the list.
        app().dialogs.error(this, QStringLiteral("该信息正被其它表单使用或网络出现故障，不能删除。"));
        return;
    }
    ADOQuery1->refresh();
}

void TFRepairBillList::printList()
{
    if (!PrintButton->isEnabled())
        return;
    ReportData data;
    for (const auto &[variable, field] : def_.printSums) {
        // A sum field the view lacks gives -1, which skips the loop and prints a zero.
        const int f = ADOQuery1->fieldIndex(field);
        Money sum;
        // Null cells are skipped rather than added.
        for (int row = 0; f >= 0 && row < ADOQuery1->recordCount(); ++row)
            if (!ADOQuery1->valueAt(row, f).isNull())
                sum += Money::fromVariant(ADOQuery1->valueAt(row, f));
        // Quantities print whole, amounts with two decimals.
        data.set(variable, sum.toString(field == QLatin1String("Amount") ? 0 : 2));
    }
    // Prints the loaded rows with the definition's report, plus these sum variables.
    PrintList(app(), this, def_.report, *ADOQuery1, data);
}

namespace {

// Turns field/caption pairs into QStrings: Latin-1 for field names, UTF-8 for the Chinese
// captions.
QList<QPair<QString, QString>> labels(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    QList<QPair<QString, QString>> out;
    for (const auto &[field, caption] : pairs)
        out.append({QString::fromLatin1(field), QString::fromUtf8(caption)});
    return out;
}

using F = ReportFilterDef;

// A trimmed text filter on one column; the match mode is left at its default.
ReportFilterDef text(const char *key, const char *caption, const char *column)
{
    return {.key = QString::fromLatin1(key), .caption = QString::fromUtf8(caption), .kind = F::Text,
            .column = QString::fromLatin1(column), .trim = true};
}

// Every date filter uses the key "dates"; each list has only one.
ReportFilterDef dates(const char *caption, const char *column)
{
    return {.key = QStringLiteral("dates"), .caption = QString::fromUtf8(caption), .kind = F::Dates,
            .column = QString::fromLatin1(column)};
}

// A drop-down of the names a table lists, matched as typed text is.
ReportFilterDef names(const char *key, const char *caption, const char *column, const char *fillSql)
{
    // A choice filled by fillSql, matched with Contains like typed text.
    return {.key = QString::fromLatin1(key), .caption = QString::fromUtf8(caption), .kind = F::Choice,
            .column = QString::fromLatin1(column), .match = F::Contains, .fillSql = QString::fromLatin1(fillSql)};
}

// Storehouse names in storehouse id order, shared by both parts lists.
const char *const kStorehouses = "select StorehouseName from Storehouse order by StorehouseID";

template <class Bill>
BillFrame *newBillOf(AppContext &app, QWidget *parent)
{
    // Bill must be constructible from (AppContext&, QWidget*) and convert to BillFrame*.
    return new Bill(app, parent);
}

} // namespace

RepairListDef partsConsumptionList()
{
    // Consumption lines filtered by number, consumption date, warehouse and handler; both 数量 and
    // 总金额 are summed in the footer and in print.
    return {.objectName = QStringLiteral("TFMaintain_stat_consume"),
            .caption = QStringLiteral("零件消耗"),
            .view = QStringLiteral("wxljxh_view"),
            .dateColumn = QStringLiteral("ExpendDate"),
            .filters = {text("number", "单据号：", "OrderID"), dates("消耗日期：", "ExpendDate"),
                        names("store", "消耗仓库：", "StorehouseName", kStorehouses), text("clerk", "经手人：", "ClerkName")},
            .columns = labels({{"LineID", "行号"},
                               {"OrderID", "单据号"},
                               {"ExpendDate", "消耗日期"},
                               {"MerchandiseID", "商品编号"},
                               {"MerchandiseName", "商品名称"},
                               {"Unit", "单位"},
                               {"Spec", "规格"},
                               {"Amount", "数量"},
                               {"Cost", "单价"},
                               {"TotalCost", "总金额"},
                               {"Remark", "备注"}}),
            .moneyColumns = {QStringLiteral("Cost"), QStringLiteral("TotalCost")},
            .sums = {QStringLiteral("Amount"), QStringLiteral("TotalCost")},
            .report = QStringLiteral("ljxh_frf"),
            .printSums = {{QStringLiteral("SumAmount"), QStringLiteral("Amount")},
                          {QStringLiteral("SumMoney"), QStringLiteral("TotalCost")}},
            .printNeedsRights = true,
            .newBill = newBillOf<TFMaintain_consume>};
}

RepairListDef partsReturnList()
{
    // Return lines add supplier, warehouse, 站码 and ticket columns; printing is not flagged with
    // printNeedsRights, unlike consumption.
    return {.objectName = QStringLiteral("TFMaintain_stat_accessory"),
            .caption = QStringLiteral("零件退件"),
            .view = QStringLiteral("wxljtj_view"),
            .dateColumn = QStringLiteral("ReturnDate"),
            .filters = {text("number", "单据号：", "OrderID"), dates("退件日期：", "ReturnDate"),
                        names("store", "出货仓库：", "StorehouseName", kStorehouses), text("station", "站码：", "Number"),
                        text("supplier", "供应商：", "ClientName"), text("clerk", "经手人：", "ClerkName")},
            .columns = labels({{"LineID", "行号"},
                               {"OrderID", "单据号"},
                               {"ReturnDate", "退件日期"},
                               {"ClientName", "供应商"},
                               {"StorehouseName", "出货仓库"},
                               {"Number", "站码"},
                               {"MerchandiseID", "商品编号"},
                               {"MerchandiseName", "商品名称"},
                               {"Unit", "单位"},
                               {"Spec", "规格"},
                               {"Amount", "数量"},
                               {"Cost", "单价"},
                               {"TotalCost", "金额"},
                               {"MaintainID", "维修单号"},
                               {"Remark", "备注"}}),
            .moneyColumns = {QStringLiteral("Cost"), QStringLiteral("TotalCost")},
            .sums = {QStringLiteral("Amount"), QStringLiteral("TotalCost")},
            .report = QStringLiteral("ljtj_frf"),
            .printSums = {{QStringLiteral("SumAmount"), QStringLiteral("Amount")},
                          {QStringLiteral("SumMoney"), QStringLiteral("TotalCost")}},
            .newBill = newBillOf<TFMaintain_accessory>};
}

// Income lines with cost, income and profit summed. It is the only list that deletes lines and
// re-reads after showing a bill.
RepairListDef repairIncomeList()
{
    return {.objectName = QStringLiteral("TFMaintain_stat_earning"),
            .caption = QStringLiteral("维修收入"),
            .view = QStringLiteral("wxsr_view"),
            .dateColumn = QStringLiteral("GatheringDate"),
            .filters = {text("number", "单据号：", "OrderID"), dates("收款日期：", "GatheringDate"),
                        text("model", "手机型号：", "MerchandiseID"), text("clerk", "经手人：", "ClerkName"),
                        names("point", "客户服务网点：", "fwwd", "select KHFWWD from KHFWWD order by KHFWWD")},
            .columns = labels({{"LineID", "行号"},
                               {"OrderID", "单据号"},
                               {"GatheringDate", "收款日期"},
                               {"MaintainID", "维修单号"},
                               {"MerchandiseID", "手机型号"},
                               {"Cost", "成本"},
                               {"EarningCost", "收入金额"},
                               {"Gain", "利润"},
                               {"AccountName", "资金帐户"},
                               {"Remark", "备注"}}),
            .moneyColumns = {QStringLiteral("Cost"), QStringLiteral("EarningCost"), QStringLiteral("Gain")},
            .sums = {QStringLiteral("Cost"), QStringLiteral("EarningCost"), QStringLiteral("Gain")},
            .report = QStringLiteral("wxsr_frf"),
            .printSums = {{QStringLiteral("xfdb"), QStringLiteral("Cost")},
                          {QStringLiteral("xstj"), QStringLiteral("EarningCost")},
                          {QStringLiteral("yjph"), QStringLiteral("Gain")}},
            .deletesLines = true,
            .requeryAfterShow = true,
            .newBill = newBillOf<TFMaintain_earning>};
}
