#include "wage_setup_windows.h"

#include "app_context.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "formula_editors.h"
#include "helpers.h"
#include "keys.h"
#include "tfdata.h"

#include <QCloseEvent>
#include <QPushButton>

namespace {

const QString kFormula = QStringLiteral("ItemDetail");

struct Column {
    QString field, caption;
    int width = 0; // 0: as the grid makes it
};

// An item table whose changes wait for 保存; only the item's own columns are written.
DataSet *itemTable(ListWindow *w, const QString &table, const QStringList &written)
{
    auto *ds = new DataSet(&w->app().data.ADOConnection1, w);
    ds->setObjectName(table);
    ds->setUpdateTable(table, {QStringLiteral("ItemID")}, written);
    ds->setBatchMode(true);
    ListWindow::addLineNumbers(*ds);
    w->requery(*ds, QStringLiteral("SELECT * FROM %1 ORDER BY ItemID").arg(table), {});
    return ds;
}

// The grid both windows share: the formula is read-only text beside the button
// of its editor; Enter moves across the row and on to the next one.
DBGrid *itemGrid(ListWindow *w, DataSet *ds, const QList<Column> &columns, const std::function<void()> &editFormula)
{
    DBGrid *grid = w->addGrid(QStringLiteral("DBGridEh1"), ds);
    QList<QPair<QString, QString>> labels;
    for (const Column &c : columns)
        labels.append({c.field, c.caption});
    ListWindow::showColumns(*ds, grid, labels);
    grid->setEllipsisOnly(kFormula);
    grid->model()->setBoolsAsChecks(true);
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0)
            grid->setColumnWidth(i, columns[i].width);
    QObject::connect(grid, &DBGrid::ellipsisClicked, w, [editFormula](const QString &field) {
        if (field.compare(kFormula, Qt::CaseInsensitive) == 0)
            editFormula();
    });
    return grid;
}

// 保存, Ctrl+S too: the button's click does nothing while it is disabled.
QPushButton *saveButton(ListWindow *w, const std::function<void()> &save)
{
    QPushButton *b = w->addButton(QStringLiteral("SaveButton"), QStringLiteral("保存"), true, save);
    w->keys()->bindCtrl(Qt::Key_S, [b] { b->click(); });
    return b;
}

// What the formula editor decided, put into the current row's cache.
void takeFormula(ListWindow &w, DataSet &ds, const wages::FormulaEditResult &r)
{
    using Outcome = wages::FormulaEditResult::Outcome;
    if (r.outcome == Outcome::Unchanged)
        return;
    ds.setValue(kFormula, r.outcome == Outcome::Stored ? r.text : QStringLiteral(""));
    w.post(ds, QStringLiteral("保存失败。"));
}

// Writes the cached rows: "保存成功。", or "保存失败。" with the cache dropped and the table read again.
bool saveItems(ListWindow &w, DataSet &ds)
{
    if (!w.fullRights())
        return false;
    w.commitEditors();
    return SaveBatch(w.app(), &w, ds);
}

} // namespace

// ---- commission items ----------------------------------------------------------------

TFPay_bonus_setup::TFPay_bonus_setup(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFPay_bonus_setup"), QStringLiteral("提成项目设置"), parent),
      PutCostItem(itemTable(this, QStringLiteral("PutCostItem"),
                            {QStringLiteral("ItemName"), kFormula, QStringLiteral("Remark")}))
{
    // The items come with the database: no row is started here, and nothing says so.
    grid_ = itemGrid(this, PutCostItem,
                     {{QStringLiteral("LineID"), QStringLiteral("行号"), 30},
                      {QStringLiteral("ItemName"), QStringLiteral("提成项目"), 110},
                      {kFormula, QStringLiteral("计算公式"), 450},
                      {QStringLiteral("Remark"), QStringLiteral("备注"), 120}},
                     [this] { editFormula(); });
    SaveButton = saveButton(this, [this] { save(); });
}

void TFPay_bonus_setup::editFormula()
{
    if (!fullRights() || PutCostItem->recNo() < 0)
        return;
    grid_->view()->commitEditor();
    takeFormula(*this, *PutCostItem, wages::EditBonusFormula(app().dialogs, this, PutCostItem->text(kFormula)));
}

bool TFPay_bonus_setup::save() { return saveItems(*this, *PutCostItem); }

// A change kept in the cache is as unsaved as a row still being edited:
// closing asks; OK saves (a failed save keeps the window), Cancel drops it.
// False: the window stays.
static bool mayClose(ListWindow &w, DataSet &items, const std::function<bool()> &save)
{
    w.commitEditors();
    if (!w.fullRights() || !items.isActive() || (!items.isEditing() && !items.hasPendingUpdates()))
        return true;
    if (!w.app().dialogs.confirm(&w, QStringLiteral("记录已经被修改，是否确定保存？"))) {
        items.cancelUpdates();
        return true;
    }
    return save(); // on failure the table as stored is shown again
}

void TFPay_bonus_setup::closeEvent(QCloseEvent *e)
{
    if (!mayClose(*this, *PutCostItem, [this] { return save(); })) {
        e->ignore();
        return;
    }
    ListWindow::closeEvent(e);
}

// ---- wage items ------------------------------------------------------------------------

TFPay_item_setup::TFPay_item_setup(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFPay_item_setup"), QStringLiteral("工资项目设置"), parent),
      WageItem(itemTable(this, QStringLiteral("WageItem"),
                         {QStringLiteral("ItemName"), kFormula, QStringLiteral("States"), QStringLiteral("Remark")}))
{
    grid_ = itemGrid(this, WageItem,
                     {{QStringLiteral("LineID"), QStringLiteral("行号"), 30},
                      {QStringLiteral("ItemName"), QStringLiteral("工资项目"), 110},
                      {kFormula, QStringLiteral("计算公式"), 450},
                      {QStringLiteral("States"), QStringLiteral("显示"), 30},
                      {QStringLiteral("Remark"), QStringLiteral("备注"), 120}},
                     [this] { editFormula(); });
    // Twenty items, always: starting a row is refused; none is deleted.
    onGridAppend(grid_, [this] {
        if (fullRights())
            this->app().dialogs.warn(this, QStringLiteral("不能增加工资项目。"));
    });
    SaveButton = saveButton(this, [this] { save(); });
    // Esc closes; typed changes are not dropped unasked.
    FormKeys::install(this, FormKeys::EscCloses);
}

void TFPay_item_setup::closeEvent(QCloseEvent *e)
{
    if (!mayClose(*this, *WageItem, [this] { return save(); })) {
        e->ignore();
        return;
    }
    ListWindow::closeEvent(e);
}

void TFPay_item_setup::editFormula()
{
    if (!fullRights() || WageItem->recNo() < 0)
        return;
    grid_->view()->commitEditor();
    // The editor lists the items as this window shows them, unsaved ticks included.
    QList<wages::WageItemRef> items;
    const int id = WageItem->fieldIndex(QStringLiteral("ItemID"));
    const int name = WageItem->fieldIndex(QStringLiteral("ItemName"));
    const int shown = WageItem->fieldIndex(QStringLiteral("States"));
    for (int r = 0; r < WageItem->recordCount(); ++r)
        items.append({sqlvalue::toString(WageItem->valueAt(r, id)).trimmed(),
                      sqlvalue::toString(WageItem->valueAt(r, name)), sqlvalue::toBool(WageItem->valueAt(r, shown))});
    takeFormula(*this, *WageItem, wages::EditWageFormula(app().dialogs, this, WageItem->text(kFormula), items));
}

bool TFPay_item_setup::save() { return saveItems(*this, *WageItem); }
