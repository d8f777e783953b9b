/*
 * Lets the NumberType table be edited directly in a grid and fills combo boxes with its values.
 * The grid's DataSet writes to NumberType keyed on its NumberType column. Adding, saving and
 * closing go through postType, and a post the grid reports as refused goes through postRefused;
 * both end in abandonRefused when the server refuses. beforePost drops a row whose two columns are
 * both blank by cancelling it and throwing AbortError, which postType counts as done. Deleting
 * asks first and reads the list again when the server refuses.
 */
#include "number_type.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "keys.h"
#include "tfdata.h"

#include <QComboBox>

namespace {
const QString kTypeUsed = QStringLiteral("该类型已经输入有单据，不能修改、删除。");
}

void FillNumberTypeList(TFData &data, QComboBox *box)
{
    const RowSet rs = data.ADOConnection1.query(QStringLiteral("Select NumberType From NumberType order by NumberType"));
    // The box is cleared first, so calling this again replaces the list instead of adding to it.
    box->clear();
    for (const QVariantList &row : rs.rows)
        box->addItem(sqlvalue::toString(row.at(0)));
}

TFNumber_type::TFNumber_type(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFNumber_type"), QStringLiteral("设置号码类型"), parent),
      NumberType(new DataSet(&app.data.ADOConnection1, this))
{
    NumberType->setObjectName(QStringLiteral("NumberType"));
    NumberType->setUpdateTable(QStringLiteral("NumberType"), {QStringLiteral("NumberType")});
    requery(*NumberType, QStringLiteral("select * from NumberType order by NumberType"), {});
    grid_ = addGrid(QStringLiteral("DBGridEh1"), NumberType);
    showColumns(*NumberType, grid_, {{QStringLiteral("NumberType"), QStringLiteral("类型")}, {QStringLiteral("Remark"), QStringLiteral("备注")}});
    // Every way a row is written (leaving it, 增加, 保存, closing) abandons
    // a change the server refuses, after saying so.
    onGridAppend(grid_, [this] { appendType(); });
    onGridDelete(grid_, [this] { deleteType(); });
    connect(grid_, &DBGrid::postRefused, this, [this] { abandonRefused(); });
    // The callback's result decides whether the window may close; postType's own result is not
    // used here.
    askOnClose(NumberType, [this] {
        postType();
        return !NumberType->isEditing(); // an abandoned change lets the window close
    });
    DeleteButton = addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), true, [this] { deleteType(); });
    AddButton = addButton(QStringLiteral("AddButton"), QStringLiteral("增加"), true, [this] { appendType(); });
    SaveButton = addButton(QStringLiteral("SaveButton"), QStringLiteral("保存"), true, [this] { saveType(); });
    keys()->bindCtrl(Qt::Key_S, [this] { saveType(); });
    keys()->bindCtrl(Qt::Key_N, [this] { appendType(); });
    keys()->bindDelete([this] { deleteType(); });
    // Blank means empty after trimming; a row with either column filled is posted as typed.
    NumberType->beforePost = [](DataSet &ds) {
        if (ds.text(QStringLiteral("NumberType")).trimmed().isEmpty() && ds.text(QStringLiteral("Remark")).trimmed().isEmpty()) {
            ds.cancel();
            throw AbortError();
        }
    };
}

TFNumber_type::~TFNumber_type() { NumberType->beforePost = nullptr; }

void TFNumber_type::abandonRefused()
{
    // A used or doubled type: the change is abandoned.
    app().dialogs.say(this, kTypeUsed);
    if (NumberType->isEditing())
        NumberType->cancel();
}

bool TFNumber_type::postType()
{
    // Pending grid editor text is committed first, so the post sees what was typed.
    commitEditors();
    if (!NumberType->isEditing())
        return true;
    try {
        NumberType->post(); // a row with both columns empty is dropped by beforePost
        return true;
    } catch (const AbortError &) {
        // Reached through beforePost: the row was cancelled, so editing has ended and the caller
        // may go on.
        return !NumberType->isEditing();
    } catch (const DbError &) {
        abandonRefused();
        return false;
    }
}

void TFNumber_type::appendType()
{
    // A failed post stops here, so a refusal is reported and abandoned before any new row opens.
    if (!fullRights() || !postType())
        return;
    NumberType->append();
    grid_->focusField(QStringLiteral("NumberType"));
}

bool TFNumber_type::saveType()
{
    if (!requireRights())
        return false;
    if (!postType())
        return false;
    app().dialogs.inform(this, QStringLiteral("保存成功。"));
    return true;
}

void TFNumber_type::deleteType()
{
    if (!requireRights())
        return;
    if (NumberType->isEmpty())
        return;
    if (!app().dialogs.confirm(this, QStringLiteral("是否确定删除？"), MsgIcon::Warning))
        return;
    try {
        NumberType->remove();
    } catch (const DbError &) {
        app().dialogs.say(this, kTypeUsed);
        // After a refused delete the list is read again from the table, so the grid matches what
        // the table holds.
        requery(*NumberType, QStringLiteral("select * from NumberType order by NumberType"), {});
    }
}
