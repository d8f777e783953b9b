/*
 * Runs the 维修单 list window, a read-only dataset over wxd_view that the search bar filters and the
 * grid shows. condition() turns the search values into a WHERE clause with bound parameters, and
 * find() requeries with it. add() and modify() open TFMaintain_add_form modally, and runTicket()
 * makes each save in that dialog refresh the list. remove() deletes on the server at once. Each
 * command, button, shortcut and search-box Delete runs through the guard, so a database error is
 * reported and the window stays as it was.
 */
#include "maintain_form.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "guard.h"
#include "keys.h"
#include "maintain_add_form.h"
#include "maintain_history.h"
#include "report_panel.h"
#include "report_sql.h"
#include "select_goods.h"
#include "tfdata.h"
#include "widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <array>

namespace
{
// condition() is appended directly after the view name, so it must carry its own WHERE. Both the
// constructor and find() then add ORDER BY MaintainDate, OrderID.
const QString kListSql = QStringLiteral("SELECT * FROM wxd_view");
}

TFMaintain_form::TFMaintain_form(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFMaintain_form"), QStringLiteral("维修单"), parent),
      ADOQuery2(new DataSet(&app.data.ADOConnection1, this))
{
    ADOQuery2->setObjectName(QStringLiteral("ADOQuery2"));
    ADOQuery2->setReadOnly(true);
    addLineNumbers(*ADOQuery2);
    ADOQuery2->addCalculatedField(QStringLiteral("StatesText"), QStringLiteral("结单状态"), ColumnKind::Text);
    ADOQuery2->addCalculatedField(QStringLiteral("SFBXText"), QStringLiteral("是否保修"), ColumnKind::Text);
    // The field positions are looked up once: the list's columns never change.
    ADOQuery2->onCalcFields = [at = std::array<int, 5>{-1, -1, -1, -1, -1}](DataSet &d, int row) mutable {
        enum { Line, States, StatesText, Sfbx, SfbxText };
        // All indexes start at -1, so the first call resolves them by name. They are resolved
        // again if the cached SFBXText index is past the current field count.
        if (at[Line] < 0 || at[SfbxText] >= int(d.fields().size()))
            for (const auto &[i, name] : {std::pair{int(Line), "LineID"},
                                          {int(States), "States"},
                                          {int(StatesText), "StatesText"},
                                          {int(Sfbx), "SFBX"},
                                          {int(SfbxText), "SFBXText"}})
                at[i] = d.fieldIndex(QString::fromLatin1(name));
        // A stored row shows its position from one, so row 0 shows 1. A row that is not stored
        // shows 1.
        d.setValueAt(row, at[Line], d.isRowStored(row) ? row + 1 : 1);
        const QVariant states = d.valueAt(row, at[States]);
        // A null States gives an empty text. True gives 未结 and false gives 已结, the same mapping
        // the state filter binds as 1 and 0.
        d.setValueAt(row, at[StatesText],
                     states.isNull()            ? QString()
                     : sqlvalue::toBool(states) ? QStringLiteral("未结")
                                                : QStringLiteral("已结"));
        d.setValueAt(row, at[SfbxText], warrantyText(d.valueAt(row, at[Sfbx])));
    };

    using F = ReportFilterDef;
    // Builds a trimmed text condition on one column. Only the key, caption and column differ
    // between uses.
    const auto text = [](const char *key, const char *caption, const char *column) {
        return F{.key = QString::fromLatin1(key), .caption = QString::fromUtf8(caption),
                 .column = QString::fromLatin1(column), .trim = true};
    };
    // The position of each option is the stored SFBX value: 是 is 0, 否 is 1 and 检测 is 2.
    const QStringList warranty{QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("检测")};
    search_ = addListSearch(
        *this,
        {text("number", "维修单号：", "OrderID"),
         {.key = QStringLiteral("dates"), .caption = QStringLiteral("送修日期："), .kind = F::Dates,
          .column = QStringLiteral("MaintainDate")},
         text("imei", "IMEI号：", "IMEI"),
         // 已结 is stored as 0.
         {.key = QStringLiteral("state"), .caption = QStringLiteral("结单状态："), .kind = F::Choice,
          .column = QStringLiteral("States"), .options = {QStringLiteral("未结"), QStringLiteral("已结")},
          .sql = [](Database *, const QString &column, const ReportFilterValue &v, SqlParams &p) {
              // 已结 binds 0; the only other option, 未结, binds 1.
              return column + QStringLiteral(" = ") + p.bind(v.text == QStringLiteral("已结") ? 0 : 1);
          }},
         // A model by its name; a name no goods has, as typed.
         {.key = QStringLiteral("model"), .caption = QStringLiteral("手机型号："), .kind = F::Choice,
          .column = QStringLiteral("MerchandiseID"),
          .fillSql = QStringLiteral("SELECT MerchandiseName FROM Merchandise ORDER BY MerchandiseName"), .trim = true,
          .typed = true,
          .sql = [](Database *db, const QString &column, const ReportFilterValue &v, SqlParams &p) {
              // The typed name is looked up among the goods names. When no goods has that name,
              // the typed text itself is bound, which matches tickets whose model was stored as
              // typed.
              const QString typed = v.text.trimmed();
              const QVariant id = db->scalar(QStringLiteral("SELECT MerchandiseID FROM Merchandise WHERE "
                                                            "MerchandiseName = :n ORDER BY MerchandiseID"),
                                             {{QStringLiteral("n"), typed}});
              return column + QStringLiteral(" = ") + p.bind(id.isValid() ? sqlvalue::toString(id) : typed);
          }},
         text("buyer", "顾客姓名：", "BuyerID"),
         {.key = QStringLiteral("warranty"), .caption = QStringLiteral("是否保修："), .kind = F::Choice,
          .column = QStringLiteral("SFBX"), .options = warranty,
          .sql = [warranty](Database *, const QString &column, const ReportFilterValue &v, SqlParams &p) {
              // indexOf gives the option's stored value. A text outside the list gives -1, which
              // max raises to 0, the value for 是.
              return column + QStringLiteral(" = ") + p.bind(std::max(0, int(warranty.indexOf(v.text))));
          }}},
        {QStringLiteral("model")}); // seven conditions do not fit one line of a common screen
    search_->filter(u"number")->edit->setObjectName(QStringLiteral("Enumber"));
    search_->filter(u"imei")->edit->setObjectName(QStringLiteral("S_storage"));
    QComboBox *model = search_->filter(u"model")->combo;
    model->setObjectName(QStringLiteral("Edit1"));
    search_->filter(u"buyer")->edit->setObjectName(QStringLiteral("Edit2"));
    // The model box starts empty, so the first query is not filtered by model.
    model->setCurrentText(QString());
    // 选择 beside the model box puts the chosen goods' name into it.
    QPushButton *pick = makeButton(search_, QStringLiteral("SelectButton"), QStringLiteral("选择"));
    search_->insertAfter(model, pick);
    // Every command reads the server: a failure is told and the window stays as it was.
    const auto guarded = [this](std::function<void()> work) {
        // Wraps a command so that a failure is shown through the dialog service instead of
        // escaping the slot.
        return guard::slot(this->app().dialogs, this, std::move(work));
    };
    connect(pick, &QPushButton::clicked, this, guarded([this, model] {
                if (PickGoods(this->app(), this))
                    model->setCurrentText(this->app().vars.SelMerchandiseName);
            }));
    // When the user leaves the model box, its text is replaced by the matching goods name before
    // the next search.
    connect(model->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { normaliseModel(); }));
    connect(search_->runButton, &QPushButton::clicked, this, guarded([this] { find(); }));

    // Loads the list once with whatever the search bar holds at construction.
    DBGrid1 = addGrid(QStringLiteral("DBGrid1"), ADOQuery2, false);
    Params params;
    requery(*ADOQuery2, kListSql + condition(params) + QStringLiteral(" ORDER BY MaintainDate, OrderID"),
            params);
    showColumns(*ADOQuery2, DBGrid1,
                {{QStringLiteral("LineID"), QStringLiteral("行号")},
                 {QStringLiteral("OrderID"), QStringLiteral("维修单号")},
                 {QStringLiteral("MaintainDate"), QStringLiteral("送修日期")},
                 {QStringLiteral("ClerkName"), QStringLiteral("接机员")},
                 {QStringLiteral("BuyerID"), QStringLiteral("顾客姓名")},
                 {QStringLiteral("telxh"), QStringLiteral("联系电话")},
                 {QStringLiteral("IMEI"), QStringLiteral("IMEI号")},
                 {QStringLiteral("MerchandiseName"), QStringLiteral("手机型号")},
                 {QStringLiteral("StatesText"), QStringLiteral("结单状态")},
                 {QStringLiteral("SFBXText"), QStringLiteral("是否保修")}});
    // A double-click edits the ticket in the current row, the same as 修改.
    connect(DBGrid1, &DBGrid::cellDoubleClicked, this, guarded([this] { modify(); }));

    EditButton =
        addButton(QStringLiteral("EditButton"), QStringLiteral("修改"), true, guarded([this] { modify(); }));
    AddButton =
        addButton(QStringLiteral("AddButton"), QStringLiteral("增加"), true, guarded([this] { add(); }));
    DeleteButton = addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), true,
                             guarded([this] { remove(); }));
    ExportButton = addButton(QStringLiteral("ExportButton"), QStringLiteral("导出"), false,
                             guarded([this] { exportList(*ADOQuery2); }));
    PrintButton = addButton(QStringLiteral("PrintButton"), QStringLiteral("打印"), false,
                            guarded([this] { print(QStringLiteral("wxd_frf"), *ADOQuery2); }));
    // The Ctrl shortcuts repeat the buttons: P prints, N adds, D modifies, F searches and E
    // exports.
    keys()->bindCtrl(Qt::Key_P, guarded([this] { print(QStringLiteral("wxd_frf"), *ADOQuery2); }));
    keys()->bindCtrl(Qt::Key_N, guarded([this] { add(); }));
    keys()->bindCtrl(Qt::Key_D, guarded([this] { modify(); }));
    keys()->bindCtrl(Qt::Key_F, guarded([this] { find(); }));
    keys()->bindCtrl(Qt::Key_E, guarded([this] { exportList(*ADOQuery2); }));
    keys()->bindDelete(guarded([this] { remove(); }));
    // Delete asks to delete the ticket even while typing in a search box (the
    // shared keys leave it to the text there).
    for (QLineEdit *box : {search_->filter(u"number")->edit, search_->filter(u"imei")->edit,
                           search_->filter(u"buyer")->edit, model->lineEdit()})
        box->installEventFilter(this);
}

// Only a plain Delete in one of the watched search boxes is taken over, and only with full rights.
// The keypad modifier is masked off, so the keypad Delete key also counts. Any other event goes on
// to ListWindow.
bool TFMaintain_form::eventFilter(QObject *watched, QEvent *event)
{
    // Without full rights there is nothing to delete: the key stays the text's.
    if (event->type() == QEvent::KeyPress && fullRights() && qobject_cast<QLineEdit *>(watched)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
        if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
            guard::run(app().dialogs, this, [this] { remove(); });
            // Consuming the key stops the line edit from also deleting text.
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}

TFMaintain_form::~TFMaintain_form()
{
    // Drops the calculation callback before QObject teardown deletes ADOQuery2, which is a child
    // of this window.
    ADOQuery2->onCalcFields = nullptr;
}

// filterWhere binds each value in a SqlParams made for the connection's engine. The bound values
// are copied into params for the caller's requery.
QString TFMaintain_form::condition(Params &params) const
{
    Database &db = app().data.ADOConnection1;
    SqlParams p(db.engine());
    const QString where = filterWhere(db, search_->defs(), search_->values(), p);
    params = p.params();
    return where;
}

// Returns true when at least one ticket matched the current conditions.
bool TFMaintain_form::find()
{
    Params params;
    const QString sql = kListSql + condition(params) + QStringLiteral(" ORDER BY MaintainDate, OrderID");
    requery(*ADOQuery2, sql, params, true);
    return !ADOQuery2->isEmpty();
}

// Either a goods number or a goods name is turned into the goods name. For example, typing a
// number that exists shows that goods' name. When several rows match, ORDER BY MerchandiseID
// decides which name is read. Text that matches no goods clears the box, and empty text is left
// alone.
void TFMaintain_form::normaliseModel()
{
    QComboBox *box = search_->filter(u"model")->combo;
    const QString typed = box->currentText();
    if (typed.isEmpty())
        return;
    const QVariant name = app().data.ADOConnection1.scalar(
        QStringLiteral(
            "SELECT MerchandiseName FROM Merchandise WHERE MerchandiseID = :aa OR MerchandiseName = :bb "
            "ORDER BY MerchandiseID"),
        {{QStringLiteral("aa"), typed}, {QStringLiteral("bb"), typed}});
    box->setCurrentText(name.isValid() ? sqlvalue::toString(name) : QString());
}

// The dialog lives on the caller's stack and runs modally. Each save inside it re-reads the list,
// even if the dialog is cancelled afterwards.
void TFMaintain_form::runTicket(TFMaintain_add_form &form)
{
    form.onSaved = [this] { ADOQuery2->refresh(); };
    app().dialogs.exec(&form);
}

// Without full rights, the command does nothing and shows no message. An empty order id makes the
// dialog start a new ticket.
void TFMaintain_form::add()
{
    if (!fullRights())
        return;
    TFMaintain_add_form form(app(), QString(), this);
    runTicket(form);
}

void TFMaintain_form::modify()
{
    if (!fullRights() || ADOQuery2->isEmpty())
        return;
    // The dialog loads the ticket by the current row's OrderID.
    TFMaintain_add_form form(app(), ADOQuery2->text(QStringLiteral("OrderID")), this);
    // An empty dataset means the ticket no longer exists on the server. In that case the list is
    // re-read and no dialog opens.
    if (form.ADOQuery1->isEmpty()) {
        ADOQuery2->refresh(); // deleted at another workstation meanwhile
        return;
    }
    runTicket(form);
}

// Does nothing without full rights or when the list is empty.
void TFMaintain_form::remove()
{
    if (!fullRights() || ADOQuery2->isEmpty())
        return;
    // OK deletes a stored ticket at once: Enter answers 取消.
    if (app().dialogs.message(this, QStringLiteral("是否确定删除？"), DialogService::caption(), MsgIcon::Warning,
                              MsgButtons::OkCancelDefaultCancel) != Answer::Ok)
        return;
    // The delete goes straight to the server with no cached step. It removes the ticket in the
    // current row.
    try {
        app().data.ADOConnection1.exec(QStringLiteral("DELETE FROM Maintain WHERE OrderID = :aa"),
                                       {{QStringLiteral("aa"), ADOQuery2->text(QStringLiteral("OrderID"))}});
    } catch (const DbError &) {
        // A database error, such as a referencing row or a lost connection, ends in this message
        // and leaves the list unrefreshed.
        app().dialogs.warn(this, QStringLiteral("该信息正被其它表单使用或网络出现故障，不能删除。"));
        return;
    }
    // Re-reads the list so the deleted ticket disappears from it.
    ADOQuery2->refresh();
}
