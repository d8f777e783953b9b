/*
 * Sets each partner's opening receivable or payable. The window lists Client rows in a read-only
 * grid and searches them by id or name. Its 期初 action opens a dialog on the current row, which
 * edits CostType, Cost and Remark and resets FactCost to Cost on save. The action is refused for
 * system partners and for any partner that already appears in one of the listed bill kinds.
 */
#include "receivables.h"

#include "app_context.h"
#include "bill_kinds.h"
#include "corporation.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "keys.h"
#include "report_panel.h"
#include "report_sql.h"
#include "tfdata.h"

#include <QPushButton>

namespace {
// There is no WHERE here; find puts its clause between this and kOrder.
const QString kSelect = QStringLiteral("SELECT * FROM Client");
const QString kOrder = QStringLiteral(" ORDER BY ClientID");
} // namespace

TFSetup_receivables_deal::TFSetup_receivables_deal(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFSetup_receivables_deal"), QStringLiteral("应收应付期初"), parent)
{
    Client = new DataSet(&app.data.ADOConnection1, this);
    Client->setObjectName(QStringLiteral("Client"));
    Client->setUpdateTable(QStringLiteral("Client"), {QStringLiteral("ClientID")});
    addLineNumbers(*Client);

    search_ = addListSearch(*this, {{.key = QStringLiteral("id"), .caption = QStringLiteral("单位编号："), .column = QStringLiteral("ClientID")},
                                    {.key = QStringLiteral("name"), .caption = QStringLiteral("单位名称："), .column = QStringLiteral("ClientName")}});
    connect(search_->runButton, &QPushButton::clicked, this, &TFSetup_receivables_deal::find);

    requery(*Client, kSelect + kOrder, {});
    // Balances change only through 期初, which checks the bills first.
    grid_ = addGrid(QStringLiteral("DBGridEh1"), Client, false);
    showColumns(*Client, grid_,
                {{QStringLiteral("LineID"), QStringLiteral("行号")},
                 {QStringLiteral("ClientID"), QStringLiteral("单位编号")},
                 {QStringLiteral("ClientName"), QStringLiteral("单位名称")},
                 {QStringLiteral("CostType"), QStringLiteral("金额类别")},
                 {QStringLiteral("Cost"), QStringLiteral("期初金额")},
                 {QStringLiteral("Remark"), QStringLiteral("备注")}});
    // The flag is shown as 应收 or 应付; in the dialog, true stands for 应收款 and false for 应付款.
    Client->field(QStringLiteral("CostType")).displayFormat = QStringLiteral("应收;应付");
    // Partners are created and removed only in the partner window, so append and delete in this
    // grid only tell the user where to go.
    onGridAppend(grid_, [this] { this->app().dialogs.say(this, QStringLiteral("请到往来单位中增加单位。")); });
    onGridDelete(grid_, [this] { this->app().dialogs.say(this, QStringLiteral("请到往来单位中删除单位")); });
    connect(grid_, &DBGrid::cellDoubleClicked, this, [this] { opening(); });

    OpeningButton = addButton(QStringLiteral("OpeningButton"), QStringLiteral("期初"), true, [this] { opening(); });
    keys()->bindCtrl(Qt::Key_D, [this] { opening(); });
    keys()->bindCtrl(Qt::Key_F, [this] { find(); });
}

bool TFSetup_receivables_deal::isUsed(const QString &clientId) const
{
    QStringList parts;
    using enum BillKindId;
    // The check covers eight bill kinds. Each kind adds one SELECT on its master table, and all of
    // them share the :id parameter.
    for (BillKindId kind : {Purchase, PurchaseReturn, Sale, SaleReturn, GiftReceived, GiftGiven, Receipt, Payment})
        parts << QStringLiteral("SELECT ClientID FROM %1 WHERE ClientID = :id").arg(billKind(kind).master);
    // With eight kinds this is eight SELECTs joined by seven UNIONs. Any row returned means the
    // partner has bills, and the answer is true.
    return !app().data.ADOConnection1.query(parts.join(QStringLiteral(" UNION ")), {{QStringLiteral("id"), clientId}}).isEmpty();
}

void TFSetup_receivables_deal::opening()
{
    if (!OpeningButton->isEnabled())
        return;
    // recNo below zero means there is no current row, for example when the list is empty.
    if (Client->recNo() < 0) {
        app().dialogs.say(this, QStringLiteral("请选择单位名称。"));
        return;
    }
    const QString id = Client->text(QStringLiteral("ClientID"));
    if (TFSetup_corporation::isSystemPartner(id)) {
        app().dialogs.say(this, QStringLiteral("系统默认的单位不能进行期初。"));
        return;
    }
    if (isUsed(id)) {
        app().dialogs.say(this, QStringLiteral("系统已经有单据过帐，不能再修改期初数据。"));
        return;
    }
    // The row is put in edit mode before the dialog opens, because the dialog's onOk posts it.
    Client->edit();
    {
        TFSetup_add_receivables_deal dlg(app(), *Client, this);
        app().dialogs.exec(&dlg);
    }
    // The row is still in edit mode if the dialog was closed without a successful post, so its
    // changes are dropped here.
    if (Client->isEditing())
        Client->cancel();
    Client->refresh();
}

void TFSetup_receivables_deal::find()
{
    // The filter runs on the same connection as the Client data set.
    Database &db = *Client->database();
    SqlParams p(db.engine());
    const QString where = filterWhere(db, search_->defs(), search_->values(), p);
    requery(*Client, kSelect + where + kOrder, p.params(), true);
}

// ---- opening balance dialog ----------------------------------------------------------------

TFSetup_add_receivables_deal::TFSetup_add_receivables_deal(AppContext &app, DataSet &clients, QWidget *parent)
    : RecordDialog(clients, QStringLiteral("TFSetup_add_receivables_deal"), QStringLiteral("应收应付期初"), parent)
{
    addText(QStringLiteral("ClientName"), QStringLiteral("单位名称："));
    // The name is shown for reference; it changes only in the partner window.
    setReadOnly(QStringLiteral("ClientName"), true);
    addRadios(QStringLiteral("CostType"), QString(), QStringLiteral("期初设置"),
              {{QStringLiteral("应收款"), true}, {QStringLiteral("应付款"), false}});
    addText(QStringLiteral("Cost"), QStringLiteral("期初金额："));
    addMemo(QStringLiteral("Remark"), QStringLiteral("备注："));
    onInvalid = [&app, this](const QString &text) { app.dialogs.say(this, text); };
    onOk = [&app, &clients, this] {
        if (!store())
            return;
        // The current balance starts again from the opening amount.
        clients.setValue(QStringLiteral("FactCost"), QVariant::fromValue(clients.money(QStringLiteral("Cost"))));
        try {
            // A DbError shows a message and an AbortError just returns; in both cases the dialog
            // stays open, and opening() then cancels the edit.
            clients.post();
        } catch (const AbortError &) {
            return;
        } catch (const DbError &) {
            app.dialogs.error(this, QStringLiteral("保存失败，请检查。"));
            return;
        }
        accept();
    };
    finish();
}
