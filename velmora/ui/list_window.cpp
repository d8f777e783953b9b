/*
 * Builds the list window: a side tree on the left and, on the right, a search panel, grids side by
 * side and a row of buttons, with the rights switch enabling editing buttons and making editable
 * grids writable. An event filter on each grid view made by addGrid records the grid last focused,
 * which the shared buttons and Ctrl keys act on, and turns Insert, Down on the last row and Delete
 * into that grid's bound actions. editInGrid ties those actions to appendRow, deleteRow and
 * saveRow, which go through post and removeCurrent, and registers the grid's data set for the
 * question closeEvent asks.
 */
#include "list_window.h"
#include "list_parts.h"

#include "numeric_edit.h"
#include "schema/schema.h"

#include "app_context.h"
#include "dataset.h"
#include "dataset_model.h"
#include "date_range.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "excel_export.h"
#include "keys.h"
#include "report_preview.h"
#include "tfdata.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <climits>

namespace listparts
{
QPushButton *plainButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QString failedDelete()
{
    return QStringLiteral("网络故障或者该信息正被其它表单使用，不能删除。");
}
} // namespace listparts

// ---- list window -----------------------------------------------------------------------

ListWindow::ListWindow(AppContext &app, const QString &objectName, const QString &caption, QWidget *parent)
    : QWidget(parent), app_(app), body_(new QHBoxLayout(this)), right_(new QVBoxLayout),
      grids_(new QHBoxLayout), buttons_(new QHBoxLayout)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(800, 600);
    body_->addLayout(right_, 1);
    right_->addLayout(grids_, 1);
    right_->addLayout(buttons_);
    buttons_->addStretch();
    // Only EnterMoves is passed, so Esc does not close a list window.
    keys_ = FormKeys::install(this, FormKeys::EnterMoves);
}

ListWindow::~ListWindow() = default;

void ListWindow::setFullRights(bool full)
{
    // Applies to the buttons and grids registered so far; later ones read full_ when added.
    full_ = full;
    for (QPushButton *b : editing_)
        b->setEnabled(full);
    for (DBGrid *g : editableGrids_)
        g->setReadOnly(!full);
}

void ListWindow::setSide(QWidget *side)
{
    side->setParent(this);
    side->setMaximumWidth(260);
    // Keyboard focus would choose the first node by itself; the list shown
    // before the user picks one stays until then.
    side->setFocusPolicy(Qt::ClickFocus);
    // Index 0 puts the side to the left of the right-hand column.
    body_->insertWidget(0, side);
}

void ListWindow::addSearchPanel(QWidget *panel)
{
    panel->setParent(this);
    // The panel goes above the grids and the buttons.
    right_->insertWidget(0, panel);
}

DBGrid *ListWindow::addGrid(const QString &objectName, DataSet *ds, bool editable)
{
    auto *g = new DBGrid(this);
    g->setObjectName(objectName);
    g->setDataSet(ds);
    grids_->addWidget(g);
    if (editable)
        editableGrids_ << g;
    // A grid is writable only when it is editable and full rights are on.
    g->setReadOnly(!editable || !full_);
    // The window filters the view's events to track focus and grid keys.
    g->view()->installEventFilter(this);
    // The first grid added is current until another gets the focus.
    if (!current_)
        current_ = g;
    return g;
}

QPushButton *ListWindow::addButton(const QString &objectName, const QString &text, bool editing,
                                   std::function<void()> action)
{
    QPushButton *b = listparts::plainButton(this, objectName, text);
    // The stretch added in the constructor stays last, so buttons line up on the left in the order
    // added: with [stretch], count()-1 is 0 and gives [b1, stretch]; the next goes to 1, giving
    // [b1, b2, stretch].
    buttons_->insertWidget(buttons_->count() - 1, b);
    if (editing) {
        editing_ << b;
        b->setEnabled(full_);
    }
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return b;
}

void ListWindow::onGridAppend(DBGrid *grid, std::function<void()> action)
{
    gridKeys_[grid->view()].append = action;
    // Reaching the end of the view runs the action only with full rights on a writable grid; the
    // key path in eventFilter leaves that check to the action.
    connect(grid->view(), &GridView::endReached, this, [this, grid, action] {
        if (full_ && !grid->isReadOnly())
            action();
    });
}

void ListWindow::onGridDelete(DBGrid *grid, std::function<void()> action)
{
    gridKeys_[grid->view()].remove = std::move(action);
}

bool ListWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::FocusIn) {
        // Focus entering any grid view makes that grid current.
        for (DBGrid *g : findChildren<DBGrid *>())
            if (g->view() == watched)
                current_ = g;
    } else if (e->type() == QEvent::KeyPress && gridKeys_.contains(watched)) {
        const GridKeys &k = gridKeys_[watched];
        auto *view = static_cast<GridView *>(watched);
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Down appends only on the last row; with no model or no rows it always does. Example: 5
        // rows and current row 4 give 4 >= 4; an empty model gives -1 >= -1.
        const bool last = !view->model() || view->currentIndex().row() >= view->model()->rowCount() - 1;
        if (k.append && (key == Qt::Key_Insert || (key == Qt::Key_Down && last))) {
            k.append();
            // Handled keys are consumed so the view does not also act on them.
            return true;
        }
        if (k.remove && key == Qt::Key_Delete) {
            k.remove();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void ListWindow::editInGrid(DBGrid *grid, GridEditing editing)
{
    // The settings are looked up with value() on each call, so editing the same grid again
    // replaces them.
    editings_.insert(grid, editing);
    onGridAppend(grid, [this, grid] { appendRow(grid); });
    onGridDelete(grid, [this, grid] { deleteRow(grid); });
    connect(grid, &DBGrid::postRefused, this, [this, grid] {
        const GridEditing e = editings_.value(grid);
        app_.dialogs.message(this, e.saveFailed, DialogService::caption(),
                             e.refusalInforms ? MsgIcon::Information : MsgIcon::Error, MsgButtons::Ok);
    });
    // A row left unsaved in this grid's data set is asked about on close and saved through
    // saveRow.
    askOnClose(grid->dataSet(), [this, grid] { return saveRow(grid); });
}

void ListWindow::appendRow(DBGrid *grid)
{
    if (!full_ || !grid)
        return;
    const GridEditing e = editings_.value(grid);
    DataSet &ds = *grid->dataSet();
    // A row still in edit is posted first; if that fails, no new row starts.
    if (ds.isEditing() && !post(ds, e.saveFailed, e.refusalInforms))
        return;
    if (e.mayAppend && !e.mayAppend())
        return;
    try {
        ds.append();
    } catch (const AbortError &) {
        return;
    } catch (const DbError &) {
        app_.dialogs.error(this, e.saveFailed);
        return;
    }
    grid->focusField(e.firstField);
}

bool ListWindow::saveRow(DBGrid *grid)
{
    // A null grid counts as saved.
    return !grid || post(*grid->dataSet(), editings_.value(grid).saveFailed, editings_.value(grid).refusalInforms);
}

void ListWindow::deleteRow(DBGrid *grid)
{
    if (!full_ || !grid)
        return;
    const GridEditing e = editings_.value(grid);
    DataSet &ds = *grid->dataSet();
    // mayDelete is skipped for an unsaved new row and for an empty list, which removeCurrent
    // handles without asking.
    if (ds.state() != DataSet::State::Insert && !ds.isEmpty() && e.mayDelete && !e.mayDelete())
        return;
    removeCurrent(ds, e.deleteFailed);
}

void ListWindow::addDeleteAddSaveButtons()
{
    DeleteButton = addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), true,
                             [this] { deleteRow(current_); });
    AddButton =
        addButton(QStringLiteral("AddButton"), QStringLiteral("增加"), true, [this] { appendRow(current_); });
    SaveButton =
        addButton(QStringLiteral("SaveButton"), QStringLiteral("保存"), true, [this] { saveRow(current_); });
    keys_->bindCtrl(Qt::Key_S, [this] { saveRow(current_); });
    keys_->bindCtrl(Qt::Key_N, [this] { appendRow(current_); });
    keys_->bindDelete([this] { deleteRow(current_); });
}

void ListWindow::addLineNumbers(DataSet &ds)
{
    ds.addCalculatedField(QStringLiteral("LineID"), QStringLiteral("行号"));
    ds.onCalcFields = [](DataSet &d, int row) {
        // Example: a stored row at index 2 shows 3, and a row not yet stored shows 1.
        d.setValueAt(row, d.fieldIndex(QStringLiteral("LineID")), d.isRowStored(row) ? row + 1 : 1);
    };
}

void ListWindow::showColumns(DataSet &ds, DBGrid *grid, const QList<QPair<QString, QString>> &labels)
{
    QStringList order;
    // Every field is hidden first, so fields not named in labels stay hidden; the grid's column
    // order follows labels.
    for (const Field &f : ds.fields())
        ds.field(f.name).visible = false;
    for (const auto &[name, label] : labels) {
        Field &f = ds.field(name);
        f.visible = true;
        f.displayLabel = label;
        order << name;
    }
    grid->model()->setColumnOrder(order);
}

void ListWindow::commitEditors()
{
    for (DBGrid *g : findChildren<DBGrid *>())
        g->view()->commitEditor();
}

bool ListWindow::requireRights()
{
    if (!full_)
        app_.dialogs.say(this, QStringLiteral("对不起，你只有查询权。"));
    return full_;
}

void ListWindow::editInForm(DataSet &ds, const QString &failMessage, const std::function<void()> &add,
                            const std::function<void()> &showForm)
{
    // An empty list has no row to edit, so the add action runs instead.
    if (ds.isEmpty()) {
        add();
        return;
    }
    // A pending edit is posted before edit() starts, and a refused post returns without showing
    // the form.
    if (!post(ds, failMessage))
        return;
    ds.edit();
    showForm();
}

void ListWindow::runForm(DataSet &ds, QDialog &form)
{
    app_.dialogs.exec(&form);
    // Whatever the form returns, an edit it left open is cancelled, so the row never stays in edit
    // state.
    if (ds.isEditing())
        ds.cancel();
}

bool ListWindow::post(DataSet &ds, const QString &failMessage, bool informs)
{
    // Open cell editors are committed first so typed text is part of what is posted; a data set
    // not in edit posts nothing and succeeds.
    commitEditors();
    if (!ds.isEditing())
        return true;
    try {
        ds.post();
        return true;
    } catch (const AbortError &) {
        return !ds.isEditing(); // a check may drop the row instead of keeping it
    } catch (const DbError &) {
        app_.dialogs.message(this, failMessage, DialogService::caption(), informs ? MsgIcon::Information : MsgIcon::Error,
                             MsgButtons::Ok);
        return false;
    }
}

bool ListWindow::removeCurrent(DataSet &ds, const QString &failMessage)
{
    commitEditors();
    // A new unsaved row is dropped without the question.
    if (ds.state() == DataSet::State::Insert) {
        ds.cancel(); // an unsaved new row just goes
        return true;
    }
    if (ds.isEmpty()) {
        app_.dialogs.warn(this, QStringLiteral("没有记录可以删除。"));
        return false;
    }
    if (!app_.dialogs.confirm(this, QStringLiteral("是否确定删除？")))
        return false;
    try {
        ds.remove();
        return true;
    } catch (const AbortError &) {
        return false;
    } catch (const DbError &) {
        // An empty failMessage falls back to the fixed text.
        app_.dialogs.error(this, failMessage.isEmpty() ? listparts::failedDelete() : failMessage);
        return false;
    }
}

bool ListWindow::requery(DataSet &ds, const QString &sql, const Params &params, bool reportEmpty)
{
    // A pending edit is cancelled, not posted, before the statement is replaced, and old
    // parameters are cleared so none carry over.
    if (ds.isEditing())
        ds.cancel();
    ds.close();
    ds.setSql(sql);
    ds.clearParams();
    for (const Param &p : params)
        ds.setParam(p.name, p.value);
    try {
        ds.open();
    } catch (const DbError &e) {
        // A window whose list never opened cannot be built: the command that
        // opens it tells the error once.
        if (ds.fields().isEmpty())
            throw;
        app_.dialogs.error(this, e.message());
        return false;
    }
    // The empty notice comes only after a successful open.
    if (reportEmpty && ds.isEmpty())
        app_.dialogs.say(this, QStringLiteral("没有符合条件的记录。"));
    return true;
}

void ListWindow::print(const QString &report, const DataSet &ds)
{
    PrintList(app_, this, report, ds);
}

void ListWindow::exportList(const DataSet &ds)
{
    ExportToExcel(app_, this, ds, INT_MAX);
}

void ListWindow::askOnClose(DataSet *ds, std::function<bool()> save)
{
    closeChecks_.append({ds, std::move(save)});
}

void ListWindow::closeEvent(QCloseEvent *e)
{
    commitEditors();
    // Data sets are asked about in registration order; inactive ones and those not in edit are
    // skipped.
    for (const auto &[ds, save] : closeChecks_) {
        if (!ds->isActive() || !ds->isEditing())
            continue;
        if (app_.dialogs.confirm(this, QStringLiteral("记录已经被修改，是否确定保存？"))) {
            // A failed save stops the loop, leaving later data sets unasked.
            if (!save()) {
                e->ignore(); // the user keeps the row to correct it
                return;
            }
        } else {
            // Declining the save drops the row's edit and moves on.
            ds->cancel();
        }
    }
    e->accept();
}
