/*
 * Maintains the business partners: suppliers, customers and other units. A fixed tree of three
 * kinds filters the grid by ClientTypeID, and the chosen kind becomes the type of each new
 * partner. Rows can be edited in the grid or in the TFSetup_add_corporation form, both on the same
 * DataSet. Every post is checked by checkClient. The three system partners are guarded in three
 * places: the onFieldChanged hook, the grid's delete veto and the form's read-only fields.
 */
#include "corporation.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "keys.h"
#include "report_panel.h"
#include "report_sql.h"
#include "record_rules.h"
#include "tfdata.h"

#include <QPushButton>

namespace {
// SELECT * keeps every Client column in the DataSet, so the form can edit fields the grid never
// shows.
const QString kSelect = QStringLiteral("SELECT * FROM Client");
const QString kOrder = QStringLiteral(" ORDER BY ClientID");
const QString kSaveFailed = QStringLiteral("保存失败，请检查。");
// The codes are indexed by the position of the top-level tree item: supplier, customer, other.
const QString kKinds[] = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")};
} // namespace

// An exact string match on the three numbers. Any other ID, including the empty string, is an
// ordinary partner.
bool TFSetup_corporation::isSystemPartner(const QString &clientId)
{
    return clientId == QLatin1String("1000") || clientId == QLatin1String("2000") || clientId == QLatin1String("3000");
}

// kind_ starts empty, so a partner added before any kind is picked gets an empty ClientTypeID.
TFSetup_corporation::TFSetup_corporation(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFSetup_corporation"), QStringLiteral("往来单位"), parent), kind_(QStringLiteral(""))
{
    Client = new DataSet(&app.data.ADOConnection1, this);
    Client->setObjectName(QStringLiteral("Client"));
    // Rows are written back to Client and matched by ClientID. No column list is given here.
    Client->setUpdateTable(QStringLiteral("Client"), {QStringLiteral("ClientID")});
    addLineNumbers(*Client);
    Client->beforePost = [this](DataSet &ds) { checkClient(ds); };
    Client->onNewRecord = [this](DataSet &ds) {
        ds.setValue(QStringLiteral("ClientTypeID"), kind_);
        // A new partner starts with no balance: payable for a supplier, receivable otherwise.
        ds.setValue(QStringLiteral("CostType"), kind_ != QLatin1String("01"));
        // The three money fields start at a default Money instead of being left unset.
        for (const char *f : {"Cost", "FactCost", "ClientUpper"})
            ds.setValue(QString::fromLatin1(f), QVariant::fromValue(Money()));
    };
    // Number and name of a system partner stay as they are.
    Client->onFieldChanged = [this](DataSet &ds, const QString &field) {
        // Only stored rows are guarded, and the check uses the stored ClientID. Changing the
        // number of partner 1000 is undone, and so is renaming it. A new row that happens to be
        // given number 1000 is not affected.
        if ((field == QLatin1String("ClientID") || field == QLatin1String("ClientName")) && ds.isRowStored(ds.recNo()) &&
            isSystemPartner(sqlvalue::toString(ds.oldValue(QStringLiteral("ClientID"))))) {
            ds.setValue(field, ds.oldValue(field));
            this->app().dialogs.say(this, QStringLiteral("系统默认的单位不能修改单位编号和单位名称。"));
        }
    };

    // The tree has three fixed top-level items, one for each kind. It has no database behind it.
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeView1"));
    tree_->setHeaderHidden(true);
    for (const QString &name : {QStringLiteral("供应商"), QStringLiteral("客户"), QStringLiteral("其它单位")})
        new QTreeWidgetItem(tree_, {name});
    setSide(tree_);
    // Clearing the current item passes -1, which selectKind ignores.
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *cur) { selectKind(cur ? tree_->indexOfTopLevelItem(cur) : -1); });

    search_ = addListSearch(*this, {{.key = QStringLiteral("id"), .caption = QStringLiteral("单位编号："), .column = QStringLiteral("ClientID")},
                                    {.key = QStringLiteral("name"), .caption = QStringLiteral("单位名称："), .column = QStringLiteral("ClientName")}});
    connect(search_->runButton, &QPushButton::clicked, this, &TFSetup_corporation::find);

    // Before any kind is picked, the grid lists every partner.
    requery(*Client, kSelect + kOrder, {});
    grid_ = addGrid(QStringLiteral("DBGridEh1"), Client);
    showColumns(*Client, grid_,
                {{QStringLiteral("LineID"), QStringLiteral("行号")},
                 {QStringLiteral("ClientID"), QStringLiteral("单位编号")},
                 {QStringLiteral("ClientName"), QStringLiteral("单位名称")},
                 {QStringLiteral("Phone"), QStringLiteral("电话")},
                 {QStringLiteral("Fax"), QStringLiteral("传真")},
                 {QStringLiteral("LinkMan"), QStringLiteral("联系人")},
                 {QStringLiteral("LinkPhone"), QStringLiteral("联系人电话")}});
    // The lambda is the grid's delete check. It lets any ordinary partner through and refuses a
    // system partner with a message.
    editInGrid(grid_, {QStringLiteral("ClientID"), kSaveFailed, QString(),
                       [this] {
                           if (!isSystemPartner(Client->text(QStringLiteral("ClientID"))))
                               return true;
                           this->app().dialogs.say(this, QStringLiteral("该单位不能删除。"));
                           return false;
                       },
                       {}});
    // Double-click is taken off the edit triggers so that it opens the form.
    grid_->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(grid_, &DBGrid::cellDoubleClicked, this, [this] { editClient(); });

    DeleteButton = addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), true, [this] { deleteClient(); });
    EditButton = addButton(QStringLiteral("EditButton"), QStringLiteral("修改"), true, [this] { editClient(); });
    AddButton = addButton(QStringLiteral("AddButton"), QStringLiteral("增加"), true, [this] { addClient(); });
    PrintButton = addButton(QStringLiteral("PrintButton"), QStringLiteral("打印"), false,
                            [this] { print(QStringLiteral("Setup_corporation"), *Client); });
    ExportButton = addButton(QStringLiteral("ExportButton"), QStringLiteral("导出"), false, [this] { exportList(*Client); });
    // click() does nothing on a disabled button, so Ctrl+P and Ctrl+E follow the rights shown on
    // the buttons.
    keys()->bindCtrl(Qt::Key_P, [this] { PrintButton->click(); });
    keys()->bindCtrl(Qt::Key_D, [this] { editClient(); });
    keys()->bindCtrl(Qt::Key_F, [this] { find(); });
    keys()->bindCtrl(Qt::Key_E, [this] { ExportButton->click(); });
    keys()->bindCtrl(Qt::Key_N, [this] { addClient(); });
    keys()->bindDelete([this] { deleteClient(); });
}

TFSetup_corporation::~TFSetup_corporation()
{
    Client->beforePost = nullptr;
    Client->onNewRecord = nullptr;
    Client->onFieldChanged = nullptr;
    disconnect(tree_, nullptr, this, nullptr);
}

// node is the index of a top-level tree item. -1 means there is no item.
void TFSetup_corporation::selectKind(int node)
{
    if (node < 0)
        return;
    // Any index above 2 is clamped to the last kind, so kKinds is never read past its end.
    kind_ = kKinds[std::min(node, 2)];
    requery(*Client, kSelect + QStringLiteral(" WHERE ClientTypeID = :k") + kOrder, {{QStringLiteral("k"), kind_}});
}

void TFSetup_corporation::checkClient(DataSet &ds)
{
    // Same pattern as the goods check: a null old number for an insert, the stored number
    // otherwise, and AbortError when a reason comes back.
    const QString oldId = ds.state() == DataSet::State::Insert ? QString() : sqlvalue::toString(ds.oldValue(QStringLiteral("ClientID")));
    const QString why = store::recordRefusal(app().data.ADOConnection1, store::partnerRule(), ds.text(QStringLiteral("ClientID")),
                                             ds.text(QStringLiteral("ClientName")), oldId);
    if (!why.isEmpty()) {
        app().dialogs.say(this, why);
        throw AbortError();
    }
}

void TFSetup_corporation::addClient()
{
    // Pending grid edits are posted before a new row is appended. A failed post leaves the list as
    // it was.
    if (!AddButton->isEnabled() || !post(*Client, kSaveFailed))
        return;
    Client->append();
    showDialog();
}

void TFSetup_corporation::editClient()
{
    if (EditButton->isEnabled())
        editInForm(*Client, kSaveFailed, [this] { addClient(); }, [this] { showDialog(); });
}

// The dialog is closed and destroyed when this method returns. No refresh follows it here.
void TFSetup_corporation::showDialog()
{
    TFSetup_add_corporation dlg(app(), *Client, this);
    runForm(*Client, dlg);
}

void TFSetup_corporation::deleteClient()
{
    // Deleting goes through the grid's delete path, where the veto lambda given to editInGrid
    // lives.
    if (DeleteButton->isEnabled())
        deleteRow(grid_);
}

// The search ignores the selected kind and looks in all partners. kind_ keeps its value, so a
// partner added afterwards still gets the last kind picked.
void TFSetup_corporation::find()
{
    Database &db = *Client->database();
    SqlParams p(db.engine());
    const QString where = filterWhere(db, search_->defs(), search_->values(), p);
    requery(*Client, kSelect + where + kOrder, p.params(), true);
}

// ---- partner dialog -------------------------------------------------------------------

TFSetup_add_corporation::TFSetup_add_corporation(AppContext &app, DataSet &clients, QWidget *parent)
    : RecordDialog(clients, QStringLiteral("TFSetup_add_corporation"), QStringLiteral("往来单位"), parent)
{
    // The labels are UTF-8 literals, which is why they are read with fromUtf8 and the field names
    // with fromLatin1.
    const struct {
        const char *field, *label;
    } fields[] = {{"ClientID", "单位编号："}, {"ClientName", "单位名称："}, {"Address", "地址："},
                  {"Phone", "电话："},       {"Fax", "传真："},           {"LinkMan", "联系人："},
                  {"LinkPhone", "联系人电话："}, {"Http", "网址："},        {"Email", "Email："},
                  {"TaxAccount", "税号："},  {"BankAccount", "开户帐号："}, {"Bank", "开户银行："}};
    for (const auto &f : fields)
        addText(QString::fromLatin1(f.field), QString::fromUtf8(f.label));
    addMemo(QStringLiteral("Remark"), QStringLiteral("备注："));
    // A system partner is recognised by its stored number, so a new row is never locked. This
    // matches the guard in onFieldChanged.
    const bool system = clients.isRowStored(clients.recNo()) &&
                        TFSetup_corporation::isSystemPartner(sqlvalue::toString(clients.oldValue(QStringLiteral("ClientID"))));
    setReadOnly(QStringLiteral("ClientID"), system);
    setReadOnly(QStringLiteral("ClientName"), system);
    onInvalid = [&app, this](const QString &text) { app.dialogs.say(this, text); };
    // Unlike the goods form, a successful save always closes the dialog, whether the row was new
    // or edited.
    onOk = [&app, &clients, this] {
        if (!store())
            return;
        try {
            clients.post();
        } catch (const AbortError &) {
            return;
        } catch (const DbError &) {
            app.dialogs.error(this, kSaveFailed);
            return;
        }
        accept();
    };
    finish();
}
