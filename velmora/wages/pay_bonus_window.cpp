/*
 * The commission wage window: one PutCost dataset in batch mode is shown through two grids, a
 * quantity view and a rate view, with search, compute, open, save, delete, print and export.
 * Compute and open first call settleChanges, which saves or drops cached edits, then ask for the
 * period, run the commission routine and list the month. ItemID is the only editable field.
 * Changing it, by typing or through the ellipsis picker, runs chooseItem. chooseItem asks
 * CommissionForItem for the commission and then either fills the name and wage or puts back the
 * item held in ShownItem. Item changes and deletions stay in the dataset's cache until 保存, and
 * closing asks about them.
 */
#include "pay_bonus_window.h"

#include "app_context.h"
#include "commission.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "guard.h"
#include "helpers.h"
#include "keys.h"
#include "pay_bonus_dialogs.h"
#include "report_panel.h"
#include "report_preview.h"
#include "report_sql.h"
#include "select_dropdown.h"
#include "tfdata.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kItem = QStringLiteral("ItemID");
// The item the row had before the one being set: a refused item goes back to it.
const QString kShownItem = QStringLiteral("ShownItem");
const QString kWage = QStringLiteral("PutCostWage");

// ShownItem is selected as a copy of ItemID, so each loaded row starts with its stored item as the
// one to fall back to.
const QString kSelect = QStringLiteral("SELECT P.*, CC.DepartName, P.ItemID AS ShownItem FROM PutCost P "
                                       "LEFT JOIN CompanyConstruction CC ON CC.DepartID = P.DepartID");
const QString kOrder = QStringLiteral(" ORDER BY P.PutCostYear, P.PutCostMonth, P.ClerkID");

using Labels = QList<QPair<QString, QString>>;

// The quantity view's columns with their captions, in display order; showColumns applies them to
// the shared fields.
const Labels &quantityColumns()
{
    static const Labels columns{{QStringLiteral("LineID"), QStringLiteral("行号")},
                                {QStringLiteral("ClerkID"), QStringLiteral("员工代号")},
                                {QStringLiteral("ClerkName"), QStringLiteral("员工姓名")},
                                {QStringLiteral("DepartName"), QStringLiteral("部门")},
                                {QStringLiteral("MasterSell"), QStringLiteral("主推机总销量")},
                                {QStringLiteral("GeneralSell"), QStringLiteral("普通机总销量")},
                                {QStringLiteral("HandsetSell"), QStringLiteral("手机总销量")},
                                {kItem, QStringLiteral("提成项目编号")},
                                {QStringLiteral("ItemName"), QStringLiteral("提成项目")},
                                {kWage, QStringLiteral("提成工资")}};
    return columns;
}

// The rate view drops the item columns and adds sales money, non-phone sales and profit.
const Labels &rateColumns()
{
    static const Labels columns{{QStringLiteral("LineID"), QStringLiteral("行号")},
                                {QStringLiteral("ClerkID"), QStringLiteral("员工代号")},
                                {QStringLiteral("ClerkName"), QStringLiteral("员工姓名")},
                                {QStringLiteral("DepartName"), QStringLiteral("部门")},
                                {QStringLiteral("MasterSell"), QStringLiteral("主推机总销量")},
                                {QStringLiteral("GeneralSell"), QStringLiteral("普通机总销量")},
                                {QStringLiteral("HandsetSell"), QStringLiteral("手机总销量")},
                                {QStringLiteral("SaleMoney"), QStringLiteral("手机销售额")},
                                {QStringLiteral("NumberSell"), QStringLiteral("非手机类销售额")},
                                {QStringLiteral("profitMoney"), QStringLiteral("利润额")},
                                {kWage, QStringLiteral("提成工资")}};
    return columns;
}

// Sums a field over every loaded record. A field that does not exist gives zero, because f < 0
// ends the loop at once.
Money sum(const DataSet &ds, const QString &field)
{
    Money total;
    const int f = ds.fieldIndex(field);
    for (int r = 0; f >= 0 && r < ds.recordCount(); ++r)
        total += Money::fromVariant(ds.valueAt(r, f));
    return total;
}

// A sales bound: each side a number, compared as one on both engines whatever the column's type.
ReportFilterDef bounds(const char *key, const char *caption, const char *column)
{
    // Each side that holds a value adds a comparison against its bound cast to NUMERIC(19,4), and
    // a side without one is left out. With only a low bound of 5, the clause is the column >= the
    // cast bound with no AND. With neither side set, the clause is empty.
    return {.key = QString::fromLatin1(key), .caption = QString::fromUtf8(caption), .kind = ReportFilterDef::Numbers,
            .column = QString::fromLatin1(column),
            .sql = [](Database *, const QString &on, const ReportFilterValue &v, SqlParams &p) {
                QStringList sides;
                for (const auto &[op, bound] : {std::pair{">=", &v.low}, std::pair{"<=", &v.high}})
                    if (*bound)
                        sides << QStringLiteral("%1 %2 CAST(%3 AS NUMERIC(19,4))")
                                     .arg(on, QLatin1String(op), p.bind(QVariant::fromValue(**bound)));
                return sides.join(QStringLiteral(" AND "));
            }};
}

// Only items with a formula give a commission.
const QString kItems = QStringLiteral("FROM PutCostItem WHERE ItemDetail IS NOT NULL AND ItemDetail <> '' ORDER BY ItemID");

} // namespace

TFPay_bonus::TFPay_bonus(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFPay_bonus"), QStringLiteral("提成工资"), parent)
{
    Database &db = app.data.ADOConnection1;
    PutCost = new DataSet(&db, this);
    PutCost->setObjectName(QStringLiteral("PutCost"));
    // Only the item and its commission are ever changed here; rows are deleted by key.
    PutCost->setUpdateTable(QStringLiteral("PutCost"), {QStringLiteral("RecordID")},
                            {kItem, QStringLiteral("ItemName"), kWage});
    // In batch mode, item changes and removals wait in the cache until SaveBatch writes them.
    PutCost->setBatchMode(true);
    addLineNumbers(*PutCost);
    // Only an ItemID change runs chooseItem; the destructor clears this hook.
    PutCost->onFieldChanged = [this](DataSet &ds, const QString &field) {
        if (field.compare(kItem, Qt::CaseInsensitive) == 0)
            chooseItem(ds);
    };
    // WHERE 1 = 2 opens the dataset with its fields and no rows, so the read-only loop below and
    // both grids have columns before any search.
    requery(*PutCost, kSelect + QStringLiteral(" WHERE 1 = 2") + kOrder, {});
    // Every field except ItemID is read-only, matching the three fields the update table writes.
    for (const Field &f : PutCost->fields())
        PutCost->field(f.name).readOnly = f.name.compare(kItem, Qt::CaseInsensitive) != 0;

    using F = ReportFilterDef;
    search_ = addListSearch(
        *this,
        {{.key = QStringLiteral("clerkId"), .caption = QStringLiteral("员工代号："), .column = QStringLiteral("P.ClerkID")},
         {.key = QStringLiteral("clerkName"), .caption = QStringLiteral("员工姓名："), .column = QStringLiteral("P.ClerkName")},
         {.key = QStringLiteral("depart"), .caption = QStringLiteral("部门："), .kind = F::Choice,
          .column = QStringLiteral("P.DepartID"), .match = F::Key,
          .fillSql = QStringLiteral("SELECT DepartName, DepartID FROM CompanyConstruction ORDER BY DepartID")},
         bounds("master", "主推机总销量：", "P.MasterSell"), bounds("handset", "手机总销量：", "P.HandsetSell"),
         bounds("numbers", "号码总销量：", "P.NumberSell"),
         {.key = QStringLiteral("itemId"), .caption = QStringLiteral("提成编号："), .kind = F::Choice,
          .column = QStringLiteral("P.ItemID"), .fillSql = QStringLiteral("SELECT ItemID ") + kItems},
         {.key = QStringLiteral("itemName"), .caption = QStringLiteral("提成项目："), .kind = F::Choice,
          .column = QStringLiteral("P.ItemName"), .fillSql = QStringLiteral("SELECT ItemName ") + kItems}},
        {QStringLiteral("master"), QStringLiteral("itemId")});
    // A search with this filter ticked and these values left as they are matches only rows whose
    // MasterSell is exactly 0.
    search_->filter(u"master")->low->setText(QStringLiteral("0"));
    search_->filter(u"master")->high->setText(QStringLiteral("0"));

    amountGrid_ = addGrid(QStringLiteral("DBGridEh1"), PutCost);
    rateGrid_ = addGrid(QStringLiteral("DBGridEh2"), PutCost, false);
    // Only the quantity grid has the ellipsis, so items are picked only in that view; pickItem
    // also refuses when that grid is read-only.
    amountGrid_->setEllipsis(kItem);
    connect(amountGrid_, &DBGrid::ellipsisClicked, this, [this](const QString &field) {
        if (field.compare(kItem, Qt::CaseInsensitive) == 0)
            guard::run(this->app().dialogs, this, [this] { pickItem(); });
    });
    amountGrid_->setFooterVisible(true);
    amountGrid_->setSumFields({QStringLiteral("MasterSell"), QStringLiteral("GeneralSell"), QStringLiteral("HandsetSell"), kWage});
    rateGrid_->setFooterVisible(true);
    rateGrid_->setSumFields({QStringLiteral("MasterSell"), QStringLiteral("GeneralSell"), QStringLiteral("HandsetSell"),
                             QStringLiteral("SaleMoney"), QStringLiteral("NumberSell"), QStringLiteral("profitMoney"), kWage});
    rateGrid_->setRowSelect(true);
    showView(false);

    // Wraps a member action so that it runs through guard::run with the dialog service. Save and
    // delete are bound without this wrapper.
    auto guarded = [this](void (TFPay_bonus::*action)()) {
        return [this, action] { guard::run(this->app().dialogs, this, [this, action] { (this->*action)(); }); };
    };
    connect(search_->runButton, &QPushButton::clicked, this, guarded(&TFPay_bonus::find));
    PrintButton = addButton(QStringLiteral("PrintButton"), QStringLiteral("打印"), false, guarded(&TFPay_bonus::printList));
    SaveButton = addButton(QStringLiteral("SaveButton"), QStringLiteral("保存"), true, [this] { save(); });
    AmountButton = addButton(QStringLiteral("AmountButton"), QStringLiteral("按数量计算"), true,
                             guarded(&TFPay_bonus::computeByQuantity));
    RateButton = addButton(QStringLiteral("RateButton"), QStringLiteral("按提成率计算"), true,
                           guarded(&TFPay_bonus::computeByRate));
    OpenButton = addButton(QStringLiteral("OpenButton"), QStringLiteral("打开"), true, guarded(&TFPay_bonus::openMonth));
    DeleteButton = addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), true, [this] { deleteCurrent(); });
    ExportButton = addButton(QStringLiteral("ExportButton"), QStringLiteral("导出"), false, [this] { exportList(*PutCost); });
    keys()->bindCtrl(Qt::Key_P, [this] { PrintButton->click(); });
    keys()->bindCtrl(Qt::Key_S, [this] { SaveButton->click(); });
    keys()->bindCtrl(Qt::Key_E, [this] { ExportButton->click(); });
    keys()->bindCtrl(Qt::Key_F, guarded(&TFPay_bonus::find));
    keys()->bindDelete([this] { DeleteButton->click(); });
}

// The dataset is a child destroyed after this body has run, so the hook is cleared first to keep a
// late field change from calling chooseItem on a window being destroyed.
TFPay_bonus::~TFPay_bonus() { PutCost->onFieldChanged = nullptr; }

// isVisibleTo(this) answers from the grid's own state, so the view is known even before the window
// is shown.
bool TFPay_bonus::rateShown() const { return rateGrid_->isVisibleTo(this); }


void TFPay_bonus::showView(bool rate)
{
    // The fields are shared: those of the view shown are the ones printed and exported.
    DBGrid *shown = rate ? rateGrid_ : amountGrid_;
    // Both grids share the dataset's fields, so the columns are reset for the grid being shown.
    showColumns(*PutCost, shown, rate ? rateColumns() : quantityColumns());
    amountGrid_->setVisible(!rate);
    rateGrid_->setVisible(rate);
    shown->refreshFooter();
}

void TFPay_bonus::list(const QString &where, const Params &params)
{
    // Both footers are refreshed because both grids sum the same dataset, whichever one is
    // visible.
    requery(*PutCost, kSelect + where + kOrder, params);
    amountGrid_->refreshFooter();
    rateGrid_->refreshFooter();
}

void TFPay_bonus::listMonth(int year, int month)
{
    list(QStringLiteral(" WHERE P.PutCostYear = :y AND P.PutCostMonth = :m"),
         {{QStringLiteral("y"), year}, {QStringLiteral("m"), month}});
}

// Returns false only when a save is attempted and fails. Without full rights, or when the user
// declines, the pending changes are dropped and the caller goes on.
bool TFPay_bonus::settleChanges()
{
    commitEditors();
    if (!PutCost->isActive() || !PutCost->hasPendingUpdates())
        return true;
    if (fullRights() && app().dialogs.confirm(this, QStringLiteral("记录已经被修改，是否确定保存？")))
        return save();
    PutCost->cancelUpdates();
    return true;
}

void TFPay_bonus::computeByQuantity() { compute(false); }

void TFPay_bonus::computeByRate() { compute(true); }

void TFPay_bonus::compute(bool byRate)
{
    // Computing needs full rights and no unsettled changes, in that order, so no question is asked
    // without rights.
    if (!fullRights() || !settleChanges())
        return;
    const auto choice = AskCommissionPeriod(app(), this, byRate ? TFPay_period::Kind::Rate : TFPay_period::Kind::Amount);
    if (!choice)
        return;
    // The view switches as soon as the period is chosen, before the overwrite question, and stays
    // switched if the user declines.
    showView(byRate);
    const wages::CommissionPeriod &p = choice->period;
    Database &db = app().data.ADOConnection1;
    // The computation goes ahead only on Answer::Ok; any other answer leaves the stored month as
    // it is.
    if (wages::MonthHasCommission(db, p.year, p.month) &&
        app().dialogs.message(this, QStringLiteral("本月已经有数据，是否确定覆盖？"), DialogService::caption(),
                              MsgIcon::Error, MsgButtons::YesNo) != Answer::Ok)
        return;
    // Each way has its own words and tells them at its own moment.
    if (byRate) {
        wages::ComputeCommissionByRate(db, p, choice->base);
        app().dialogs.inform(this, QStringLiteral("计算完成"));
        listMonth(p.year, p.month);
    } else {
        wages::ComputeCommissionByQuantity(db, p);
        listMonth(p.year, p.month);
        app().dialogs.inform(this, QStringLiteral("计算完成。"));
    }
}

void TFPay_bonus::openMonth()
{
    if (!fullRights() || !settleChanges())
        return;
    const auto choice = AskCommissionPeriod(app(), this, TFPay_period::Kind::Open);
    if (!choice)
        return;
    showView(choice->rateView);
    listMonth(choice->period.year, choice->period.month);
}

void TFPay_bonus::find()
{
    if (!settleChanges())
        return;
    Database &db = app().data.ADOConnection1;
    const ReportFilters values = search_->values();
    // A blank bound leaves its side open; anything else must be a number.
    for (const QString &key : values.keys())
        if (values[key].ticked && !values[key].valid) {
            // One ticked filter that is not valid empties the list, rather than leaving the last
            // result on show, and the search stops.
            list(QStringLiteral(" WHERE 1 = 2"), {});
            app().dialogs.say(this, QStringLiteral("没有符合条件的记录。"));
            return;
        }
    // Parameters are bound for this connection's engine, and filterWhere fills them as it builds
    // the clause.
    SqlParams p(db.engine());
    const QString where = filterWhere(db, search_->defs(), values, p);
    list(where, p.params());
}

bool TFPay_bonus::save()
{
    if (!fullRights())
        return false;
    commitEditors();
    // Both footers are refreshed whether or not the save succeeded, since a failed save may have
    // changed the cache.
    const bool saved = SaveBatch(app(), this, *PutCost);
    amountGrid_->refreshFooter();
    rateGrid_->refreshFooter();
    return saved;
}

void TFPay_bonus::deleteCurrent()
{
    // With no rights or no rows there is nothing to delete, and no question is asked.
    if (!fullRights() || PutCost->isEmpty())
        return;
    commitEditors();
    if (!app().dialogs.confirm(this, QStringLiteral("是否确定删除？")))
        return;
    PutCost->remove(); // in the cache: 保存 makes it final
    amountGrid_->refreshFooter();
    rateGrid_->refreshFooter();
}

void TFPay_bonus::printList()
{
    commitEditors();
    ReportData data;
    // The report keys differ from the field names: SumHandset is the sum of SaleMoney and SumCost
    // the sum of profitMoney. All three sums are taken over the loaded rows in either view.
    data.set(QStringLiteral("SumHandset"), sum(*PutCost, QStringLiteral("SaleMoney")).toString(2));
    data.set(QStringLiteral("SumCost"), sum(*PutCost, QStringLiteral("profitMoney")).toString(2));
    data.set(QStringLiteral("SumWage"), sum(*PutCost, kWage).toString(2));
    // The report follows the visible view: Pay_bonus1 for the rate view, Pay_bonus2 for the
    // quantity view.
    PrintList(app(), this, rateShown() ? QStringLiteral("Pay_bonus1") : QStringLiteral("Pay_bonus2"), *PutCost, data);
}

void TFPay_bonus::pickItem()
{
    // recNo below zero means there is no current row to pick an item for.
    if (!fullRights() || PutCost->recNo() < 0 || amountGrid_->isReadOnly())
        return;
    // The grid's editor is committed first, so the id typed but not yet committed is the one the
    // picker starts from.
    amountGrid_->view()->commitEditor();
    // The picker is anchored to the focused widget inside the grid, or else to the grid's
    // viewport.
    QWidget *anchor = QApplication::focusWidget();
    if (!anchor || !amountGrid_->isAncestorOf(anchor))
        anchor = amountGrid_->view()->viewport();
    QString id = PutCost->text(kItem).trimmed();
    // setValue raises onFieldChanged, so the picked id goes through chooseItem like a typed one.
    if (PickPutCost(app(), anchor, id))
        PutCost->setValue(kItem, id);
}

void TFPay_bonus::chooseItem(DataSet &ds)
{
    const QString id = ds.text(kItem).trimmed();
    // A blank id clears the item, its name, the wage and ShownItem together.
    if (id.isEmpty()) {
        // No item: the row as a computation left it.
        ds.setValue(kItem, QVariant());
        ds.setValue(QStringLiteral("ItemName"), QString());
        ds.setValue(kWage, QVariant::fromValue(Money()));
        ds.setValue(kShownItem, QVariant());
        return;
    }
    wages::CommissionItemResult r;
    try {
        // The commission comes from the row's master, general and number sales, passed in that
        // order.
        r = wages::CommissionForItem(*ds.database(), id,
                                     {ds.money(QStringLiteral("MasterSell")), ds.money(QStringLiteral("GeneralSell")),
                                      ds.money(QStringLiteral("NumberSell"))});
    } catch (const DbError &) {
        ds.setValue(kItem, ds.value(kShownItem)); // the item could not be read: the old one stays, the error is told
        throw;
    }
    if (!r.ok) {
        // Refused without a word: the row keeps its item, and a row changed
        // in nothing else is left unedited.
        ds.setValue(kItem, ds.value(kShownItem));
        // If any stored field still differs from its old value, the row keeps its edit. Otherwise
        // cancel drops the edit, so a refused item leaves no pending update behind.
        for (const Field &f : ds.fields())
            if (!f.calculated && ds.value(f.name) != ds.oldValue(f.name))
                return;
        ds.cancel();
        return;
    }
    // On success ShownItem moves to the new id, so the next refused item falls back to this one.
    ds.setValue(kItem, id);
    ds.setValue(QStringLiteral("ItemName"), r.itemName);
    ds.setValue(kWage, QVariant::fromValue(r.wage.value));
    ds.setValue(kShownItem, id);
}

void TFPay_bonus::closeEvent(QCloseEvent *e)
{
    // Editors are committed first, so text still being typed in a grid counts as a pending change.
    commitEditors();
    // A change kept in the cache is as unsaved as a row still being edited.
    if (fullRights() && PutCost->isActive() && PutCost->hasPendingUpdates()) {
        // Declining drops the cached changes; the window closes either way unless a save fails.
        if (app().dialogs.confirm(this, QStringLiteral("记录已经被修改，是否确定保存？"))) {
            if (!save()) {
                e->ignore(); // the month as stored is shown again; the window stays
                return;
            }
        } else {
            PutCost->cancelUpdates();
        }
    }
    // The base class finishes the close only after pending changes are saved or dropped.
    ListWindow::closeEvent(e);
}
