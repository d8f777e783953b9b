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
    // Leaving a row posts it the same way as 保存 does.
    editInGrid(grid_, {QStringLiteral("NumberType"), kTypeUsed, kTypeUsed, {}, {}});
    DeleteButton = addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), true, [this] { deleteType(); });
    AddButton = addButton(QStringLiteral("AddButton"), QStringLiteral("增加"), true, [this] { appendRow(grid_); });
    SaveButton = addButton(QStringLiteral("SaveButton"), QStringLiteral("保存"), true, [this] { saveType(); });
    keys()->bindCtrl(Qt::Key_S, [this] { saveType(); });
    keys()->bindCtrl(Qt::Key_N, [this] { appendRow(grid_); });
    keys()->bindDelete([this] { deleteType(); });
    NumberType->beforePost = [](DataSet &ds) {
        if (ds.text(QStringLiteral("NumberType")).trimmed().isEmpty() && ds.text(QStringLiteral("Remark")).trimmed().isEmpty()) {
            ds.cancel();
            throw AbortError();
        }
    };
}

TFNumber_type::~TFNumber_type() { NumberType->beforePost = nullptr; }

bool TFNumber_type::saveType()
{
    if (!requireRights())
        return false;
    commitEditors();
    if (NumberType->isEditing()) {
        const bool bothEmpty = NumberType->text(QStringLiteral("NumberType")).trimmed().isEmpty() &&
                               NumberType->text(QStringLiteral("Remark")).trimmed().isEmpty();
        if (bothEmpty) {
            NumberType->cancel();
        } else {
            try {
                NumberType->post();
            } catch (const AbortError &) {
            } catch (const DbError &) {
                // A used or doubled type: the change is abandoned.
                app().dialogs.say(this, kTypeUsed);
                NumberType->cancel();
                return false;
            }
        }
    }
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
        requery(*NumberType, QStringLiteral("select * from NumberType order by NumberType"), {});
    }
}
