/*
 * Maintains the goods catalogue. A level tree of goods categories sits beside a grid of the goods
 * in the chosen category, and picking a category queries the grid again. Adding and editing both
 * run the TFSetup_add_commodity form on the same DataSet, so the form and the grid share one
 * current row. Every post passes through checkGoods, which asks store::recordRefusal and cancels
 * the save with AbortError when it gets a reason back. Deleting can start from the button, the
 * Delete key, the grid or a search box, and each path goes through deleteGoods and its check of
 * the button's enabled state.
 */
#include "commodity.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "helpers.h"
#include "keys.h"
#include "record_rules.h"
#include "report_panel.h"
#include "report_sql.h"
#include "tfdata.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
// ConfigName is selected for display only: it is not among the columns listed in setUpdateTable,
// and the grid makes it read-only further down.
const QString kSelect = QStringLiteral(
    "SELECT MerchandiseID, MerchandiseName, Unit, Spec, ProducingArea, Rank, Magistral, ConfigName, Remark, "
    "MerchandiseConfigID, MerchandiseTypeID FROM MerchandiseInfo");
const QString kOrder = QStringLiteral(" ORDER BY MerchandiseID");
// This message is shown whenever a post fails with a database error, from the grid, from addGoods
// and from the form.
const QString kSaveFailed = QStringLiteral("网络故障或者该信息正被其它表单使用，不能修改。");
} // namespace

TFSetup_commodity::TFSetup_commodity(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFSetup_commodity"), QStringLiteral("商品资料"), parent)
{
    // The goods DataSet is a child of the window, so Qt destroys it with the window.
    ADOMerchandise = new DataSet(&app.data.ADOConnection1, this);
    ADOMerchandise->setObjectName(QStringLiteral("ADOMerchandise"));
    // Rows are written back to MerchandiseInfo and matched by MerchandiseID. Only the listed
    // columns are written.
    ADOMerchandise->setUpdateTable(QStringLiteral("MerchandiseInfo"), {QStringLiteral("MerchandiseID")},
                                   {QStringLiteral("MerchandiseID"), QStringLiteral("MerchandiseTypeID"),
                                    QStringLiteral("MerchandiseName"), QStringLiteral("Unit"), QStringLiteral("Spec"),
                                    QStringLiteral("ProducingArea"), QStringLiteral("Rank"), QStringLiteral("Magistral"),
                                    QStringLiteral("Remark"), QStringLiteral("MerchandiseConfigID")});
    addLineNumbers(*ADOMerchandise);
    // When checkGoods throws AbortError, the post stops and the row stays in edit.
    ADOMerchandise->beforePost = [this](DataSet &ds) { checkGoods(ds); };
    // A new goods row takes the category selected in the tree at that moment. addGoods refuses to
    // add at the top level, where that code is blank.
    ADOMerchandise->onNewRecord = [this](DataSet &ds) {
        ds.setValue(QStringLiteral("MerchandiseTypeID"), tree_->currentCode());
        ds.setValue(QStringLiteral("Magistral"), false);
    };

    tree_ = new LevelTree(app,
                          {QStringLiteral("MerchandiseType"), QStringLiteral("MerchandiseTypeID"),
                           QStringLiteral("MerchandiseTypeName"), QStringLiteral("UpMerchandiseTypeID"), 50,
                           QStringLiteral("商品类别"), QStringLiteral("商品类别"), QStringLiteral("类别名称:"),
                           QStringLiteral("商品类别"), QStringLiteral("商品类别名称:"), QStringLiteral("商品类别名称不能相同。"),
                           QStringLiteral("商品编号和商品名称不能为空。"), QStringLiteral("不能删除商品类别。"),
                           QStringLiteral("不能修改商品类别。"),
                           QStringLiteral("删除该商品类别将会把下一级类别和所包含的商品资料一起删除，是否确定删除？"),
                           QStringLiteral("Merchandise"), QStringLiteral("MerchandiseTypeID"), false, QStringLiteral("MerchandiseName"),
                           QStringLiteral("下级类别“%2”中还有商品“%1”，不能删除。")},
                          this);
    // The tree asks for category names through MyInputBox, with this window as the parent.
    tree_->ask = [this](const QString &caption, const QString &label, const QString &text) {
        return MyInputBox(this->app(), this, caption, label, text);
    };
    // The tree checks this lambda only when called. It reads EditButton, which is created further
    // down, so it must not run before the buttons exist. The right to edit goods also decides
    // whether categories may be edited.
    tree_->canEdit = [this] { return EditButton->isEnabled(); };
    setSide(tree_);
    connect(tree_, &LevelTree::codeChanged, this, &TFSetup_commodity::listCategory);

    // The search panel gets two filters, on goods number and on goods name. The event filter
    // further down relies on them being widgets 0 and 1.
    search_ = addListSearch(*this, {{.key = QStringLiteral("id"), .caption = QStringLiteral("商品编号："), .column = QStringLiteral("MerchandiseID")},
                                    {.key = QStringLiteral("name"), .caption = QStringLiteral("商品名称："), .column = QStringLiteral("MerchandiseName")}});
    connect(search_->runButton, &QPushButton::clicked, this, &TFSetup_commodity::find);

    // Until the tree reports a category, the list holds only rows whose MerchandiseTypeID equals
    // the empty string.
    requery(*ADOMerchandise, kSelect + QStringLiteral(" WHERE MerchandiseTypeID = :t") + kOrder, {{QStringLiteral("t"), QStringLiteral("")}});
    grid_ = addGrid(QStringLiteral("DBGridEh1"), ADOMerchandise);
    showColumns(*ADOMerchandise, grid_,
                {{QStringLiteral("LineID"), QStringLiteral("行号")},
                 {QStringLiteral("MerchandiseID"), QStringLiteral("商品编号")},
                 {QStringLiteral("MerchandiseName"), QStringLiteral("商品名称")},
                 {QStringLiteral("Unit"), QStringLiteral("单位")},
                 {QStringLiteral("Spec"), QStringLiteral("规格")},
                 {QStringLiteral("ProducingArea"), QStringLiteral("产地")},
                 {QStringLiteral("Rank"), QStringLiteral("等级")},
                 {QStringLiteral("Magistral"), QStringLiteral("主推机型")},
                 {QStringLiteral("ConfigName"), QStringLiteral("配置")},
                 {QStringLiteral("Remark"), QStringLiteral("备注")}});
    // Typing in a grid cell cannot change the configuration name, which has no written column.
    ADOMerchandise->field(QStringLiteral("ConfigName")).readOnly = true;
    // A double click means 修改 here, not editing the cell.
    grid_->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Double-click has been removed from the edit triggers, so a double-click opens the form
    // through editGoods instead.
    connect(grid_, &DBGrid::cellDoubleClicked, this, [this] { editGoods(); });
    // A post the grid could not complete is reported with the same text as a failed save in the
    // form.
    connect(grid_, &DBGrid::postRefused, this, [this] { this->app().dialogs.error(this, kSaveFailed); });
    onGridDelete(grid_, [this] { deleteGoods(); });

    DeleteButton = addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), true, [this] { deleteGoods(); });
    AddButton = addButton(QStringLiteral("AddButton"), QStringLiteral("增加"), true, [this] { addGoods(); });
    EditButton = addButton(QStringLiteral("EditButton"), QStringLiteral("修改"), true, [this] { editGoods(); });
    PrintButton = addButton(QStringLiteral("PrintButton"), QStringLiteral("打印"), false, [this] { printList(); });
    ExportButton = addButton(QStringLiteral("ExportButton"), QStringLiteral("导出"), false, [this] { exportList(); });
    // These shortcuts call the methods directly. Each method checks its own button's enabled
    // state, except printList and exportList, which have no such check.
    keys()->bindCtrl(Qt::Key_P, [this] { printList(); });
    keys()->bindCtrl(Qt::Key_N, [this] { addGoods(); });
    keys()->bindCtrl(Qt::Key_D, [this] { editGoods(); });
    keys()->bindCtrl(Qt::Key_F, [this] { find(); });
    keys()->bindCtrl(Qt::Key_E, [this] { exportList(); });
    keys()->bindDelete([this] { deleteGoods(); });
    // Delete presses 删除 in the search boxes too (the shared keys leave it to
    // the text there); the question comes first.
    for (const ReportPanel::FilterWidgets &w : search_->widgets)
        w.edit->installEventFilter(this);

    // The tree is built last, after codeChanged is connected and the buttons that canEdit reads
    // exist.
    tree_->build();
}

// The DataSet and the tree are children, so they are destroyed only after this body has run.
// Clearing the callbacks and cutting the tree's connections keeps them from calling back into a
// window that is already partly destroyed.
TFSetup_commodity::~TFSetup_commodity()
{
    ADOMerchandise->beforePost = nullptr;
    ADOMerchandise->onNewRecord = nullptr;
    disconnect(tree_, nullptr, this, nullptr);
}

bool TFSetup_commodity::eventFilter(QObject *watched, QEvent *e)
{
    // The filter reacts only to key presses in the two search edits. Every other event goes on to
    // ListWindow.
    if (e->type() == QEvent::KeyPress && search_ && (watched == search_->widgets.at(0).edit || watched == search_->widgets.at(1).edit)) {
        const auto *key = static_cast<QKeyEvent *>(e);
        // Without the right to delete the key stays the box's own.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && DeleteButton->isEnabled()) {
            deleteGoods();
            // Returning true consumes the key, so the text in the search box is not changed.
            return true;
        }
    }
    return ListWindow::eventFilter(watched, e);
}

// Runs each time the tree's code changes and replaces the grid with the goods of that category.
void TFSetup_commodity::listCategory(const QString &code)
{
    requery(*ADOMerchandise, kSelect + QStringLiteral(" WHERE MerchandiseTypeID = :t") + kOrder, {{QStringLiteral("t"), code}});
}

// beforePost hook. For a new row the old number is a null QString; for a stored row it is the
// number as first loaded, so the rule sees both the old and the new number when a row's number is
// edited.
void TFSetup_commodity::checkGoods(DataSet &ds)
{
    const QString oldId = ds.state() == DataSet::State::Insert ? QString() : sqlvalue::toString(ds.oldValue(QStringLiteral("MerchandiseID")));
    const QString why = store::recordRefusal(app().data.ADOConnection1, store::goodsRule(), ds.text(QStringLiteral("MerchandiseID")),
                                             ds.text(QStringLiteral("MerchandiseName")), oldId);
    // An empty reason lets the post go on. Otherwise the reason is shown and AbortError cancels
    // the post.
    if (!why.isEmpty()) {
        app().dialogs.say(this, why);
        throw AbortError();
    }
}

void TFSetup_commodity::addGoods()
{
    if (!AddButton->isEnabled())
        return;
    // A blank category code means no category is selected, and a new row would have no category to
    // take in onNewRecord.
    if (tree_->currentCode().trimmed().isEmpty()) {
        app().dialogs.say(this, QStringLiteral("不能在最高级增加商品资料。"));
        return;
    }
    // Any pending change to the current row is posted first. If that post fails, nothing is
    // appended.
    if (!post(*ADOMerchandise, kSaveFailed))
        return;
    // append fires onNewRecord, which fills in the category and Magistral before the form loads
    // the row.
    ADOMerchandise->append();
    showDialog();
}

void TFSetup_commodity::editGoods()
{
    // editInForm gets addGoods and showDialog as its two callbacks, and runs only when editing is
    // allowed.
    if (EditButton->isEnabled())
        editInForm(*ADOMerchandise, kSaveFailed, [this] { addGoods(); }, [this] { showDialog(); });
}

void TFSetup_commodity::showDialog()
{
    {
        // The inner block ends the dialog's life before the goods are refreshed.
        TFSetup_add_commodity dlg(app(), *ADOMerchandise, this);
        runForm(*ADOMerchandise, dlg);
    }
    // Reloads the rows after the form closes, so rows written by the form show in the grid.
    ADOMerchandise->refresh();
}

void TFSetup_commodity::deleteGoods()
{
    if (!DeleteButton->isEnabled())
        return;
    // removeCurrent gets an empty question text. The grid is refreshed only when the removal
    // reports success.
    if (removeCurrent(*ADOMerchandise, QString()))
        ADOMerchandise->refresh();
}

// The search is not limited to the selected category. Its WHERE clause comes only from the two
// search boxes, so matches come from every category.
void TFSetup_commodity::find()
{
    Database &db = *ADOMerchandise->database();
    SqlParams p(db.engine());
    // filterWhere writes its parameters into p, which is built for the connection's engine. The
    // clause and p.params() must go to requery together.
    const QString where = filterWhere(db, search_->defs(), search_->values(), p);
    requery(*ADOMerchandise, kSelect + where + kOrder, p.params(), true);
}

void TFSetup_commodity::printList() { print(QStringLiteral("Setup_commodity"), *ADOMerchandise); }

void TFSetup_commodity::exportList() { ListWindow::exportList(*ADOMerchandise); }

// ---- goods dialog -------------------------------------------------------------------

TFSetup_add_commodity::TFSetup_add_commodity(AppContext &app, DataSet &goods, QWidget *parent)
    : RecordDialog(goods, QStringLiteral("TFSetup_add_commodity"), QStringLiteral("商品资料"), parent)
{
    // The configuration choices are read once, when the form is built. Rows with an empty
    // ConfigName are left out, and the rest are sorted by name; each choice stores ConfigID and
    // shows the name.
    QList<QPair<QVariant, QString>> configs;
    const RowSet rs = app.data.ADOConnection1.query(
        QStringLiteral("SELECT ConfigID, ConfigName FROM Config WHERE ConfigName <> '' ORDER BY ConfigName"));
    for (int i = 0; i < rs.size(); ++i)
        configs.append({rs.value(i, 0), rs.value(i, 1).toString()});
    addText(QStringLiteral("MerchandiseID"), QStringLiteral("商品编号："));
    addText(QStringLiteral("MerchandiseName"), QStringLiteral("商品名称："));
    addText(QStringLiteral("Unit"), QStringLiteral("单位："));
    addText(QStringLiteral("Spec"), QStringLiteral("规格："));
    addText(QStringLiteral("ProducingArea"), QStringLiteral("产地："));
    addText(QStringLiteral("Rank"), QStringLiteral("等级："));
    addRadios(QStringLiteral("Magistral"), QStringLiteral("主打机型："), QString(),
              {{QStringLiteral("是"), true}, {QStringLiteral("否"), false}});
    addLookup(QStringLiteral("MerchandiseConfigID"), QStringLiteral("配置："), configs);
    addMemo(QStringLiteral("Remark"), QStringLiteral("备注："));
    // Validation messages from the form appear as plain notices over the dialog.
    onInvalid = [&app, this](const QString &text) { app.dialogs.say(this, text); };
    // When store() fails, the dialog stays open and the row is not posted.
    onOk = [&app, &goods, this] {
        if (!store())
            return;
        // The row's state is read before post, because after a post the row no longer reports
        // Insert.
        const bool added = goods.state() == DataSet::State::Insert;
        // AbortError means checkGoods has already shown its reason, so the form just stays open. A
        // DbError gets the general save-failed message.
        try {
            goods.post();
        } catch (const AbortError &) {
            return;
        } catch (const DbError &) {
            app.dialogs.error(this, kSaveFailed);
            return;
        }
        // An edited row closes the dialog. A newly inserted row leaves it open for the next goods
        // item.
        if (!added) {
            accept();
            return;
        }
        // Goods are entered one after another in the same category.
        goods.append();
        // After append, onNewRecord gives the new row the same tree category. load shows the blank
        // row, and the cursor goes to the goods number.
        load();
        editor(QStringLiteral("MerchandiseID"))->setFocus();
    };
    finish();
}
