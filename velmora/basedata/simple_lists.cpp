/*
 * Builds four list windows whose rows are edited right in their grids: warehouses, colours with
 * configurations, fund accounts with opening amounts, and income and expense items. Each
 * constructor makes its DataSets through table(), hangs beforePost or onNewRecord hooks on them to
 * check or fill a row before it is saved, loads the rows, and then adds the grid, its visible
 * columns, in-grid editing and the delete, add and save buttons. The fund-account window refuses
 * to edit or delete an account once a purchase, purchase-return, sale or sale-return bill names
 * it. The hooks that capture the window are cleared in the destructors.
 */
#include "simple_lists.h"

#include "app_context.h"
#include "bill_kinds.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "keys.h"
#include "report_panel.h"
#include "report_sql.h"
#include "tfdata.h"

#include <QPushButton>

namespace {
// Save-failure text shared by every grid here except the colour grid, which passes its own.
const QString kSaveFailed = QStringLiteral("保存失败，请检查。");

// Makes a DataSet on the application's main connection, with the window w as its parent, named
// after the table and set to write its edits back to that same table.
DataSet *table(ListWindow *w, const QString &name)
{
    auto *ds = new DataSet(&w->app().data.ADOConnection1, w);
    ds->setObjectName(name);
    ds->setUpdateTable(name, {});
    return ds;
}
} // namespace

// ---- warehouses -----------------------------------------------------------------------

TFStorehouse::TFStorehouse(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFStorehouse"), QStringLiteral("仓库资料"), parent), Storehouse(table(this, QStringLiteral("Storehouse")))
{
    // A row without a name is dropped, not saved and not complained about.
    Storehouse->beforePost = [](DataSet &ds) {
        // A name of only spaces counts as empty. cancel() drops the pending row before AbortError
        // stops the post.
        if (ds.text(QStringLiteral("StorehouseName")).trimmed().isEmpty()) {
            ds.cancel();
            throw AbortError();
        }
    };
    requery(*Storehouse, QStringLiteral("SELECT * FROM Storehouse ORDER BY StorehouseID"), {});
    grid_ = addGrid(QStringLiteral("DBGridEh1"), Storehouse);
    showColumns(*Storehouse, grid_, {{QStringLiteral("StorehouseName"), QStringLiteral("仓库名称")}});
    editInGrid(grid_, {QStringLiteral("StorehouseName"), kSaveFailed, QString(), {}, {}});
    addDeleteAddSaveButtons();
}

// ---- colours and configurations ---------------------------------------------------------

TFColor_Config::TFColor_Config(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFColor_Config"), QStringLiteral("颜色/设置"), parent), Color(table(this, QStringLiteral("Color"))),
      Config(table(this, QStringLiteral("Config")))
{
    // A NULL name fails "<> ''" as well, so rows with an empty or NULL name stay out of both lists
    // even though they remain in the tables.
    requery(*Color, QStringLiteral("SELECT * FROM Color WHERE ColorName <> '' ORDER BY ColorID"), {});
    requery(*Config, QStringLiteral("SELECT * FROM Config WHERE ConfigName <> '' ORDER BY ConfigID"), {});
    colorGrid_ = addGrid(QStringLiteral("DBGridEh1"), Color);
    configGrid_ = addGrid(QStringLiteral("DBGridEh2"), Config);
    showColumns(*Color, colorGrid_, {{QStringLiteral("ColorName"), QStringLiteral("颜色")}});
    showColumns(*Config, configGrid_, {{QStringLiteral("ConfigName"), QStringLiteral("配置")}});
    editInGrid(colorGrid_,
               {QStringLiteral("ColorName"), QStringLiteral("网络故障或者该信息正被其它表单使用，不能保存。"), QString(), {}, {}});
    editInGrid(configGrid_, {QStringLiteral("ConfigName"), kSaveFailed, QString(), {}, {}});
    addDeleteAddSaveButtons();
}

// ---- fund accounts ------------------------------------------------------------------------

TFSetup_cash_bank::TFSetup_cash_bank(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFSetup_cash_bank"), QStringLiteral("资金帐户期初"), parent),
      CostAccount(table(this, QStringLiteral("CostAccount")))
{
    // A missing name and an edit to an account already used by a bill are both refused, each with
    // its own message; only a row that passes both gets its FactCost filled.
    CostAccount->beforePost = [this](DataSet &ds) {
        if (ds.text(QStringLiteral("AccountName")).trimmed().isEmpty()) {
            this->app().dialogs.say(this, QStringLiteral("请输入资金帐户。"));
            throw AbortError();
        }
        // Only Edit rows are checked, since a row being inserted cannot be named by a bill yet.
        // oldValue gives the AccountID stored before this edit, so changing the ID in the grid
        // does not get past the check.
        if (ds.state() == DataSet::State::Edit && isUsed(ds.oldValue(QStringLiteral("AccountID")))) {
            this->app().dialogs.say(this, QStringLiteral("系统已经有单据过帐，不能再修改资金帐户数据。"));
            throw AbortError();
        }
        // Runs on every post, new or edited, so typing Cost 1200 saves FactCost 1200 and
        // overwrites whatever FactCost held before.
        ds.setValue(QStringLiteral("FactCost"), QVariant::fromValue(ds.money(QStringLiteral("Cost"))));
    };
    requery(*CostAccount, QStringLiteral("SELECT * FROM CostAccount ORDER BY AccountID"), {});
    grid_ = addGrid(QStringLiteral("DBGridEh1"), CostAccount);
    showColumns(*CostAccount, grid_,
                {{QStringLiteral("AccountName"), QStringLiteral("资金帐户")},
                 {QStringLiteral("Cost"), QStringLiteral("期初金额")},
                 {QStringLiteral("Remark"), QStringLiteral("备注")}});
    // The lambda reads the current row's AccountID. An account named by a bill gets the
    // cannot-delete message and false, and any other account gets true.
    editInGrid(grid_, {QStringLiteral("AccountName"), kSaveFailed, QString(),
                       [this] {
                           if (!isUsed(CostAccount->value(QStringLiteral("AccountID"))))
                               return true;
                           this->app().dialogs.say(this, QStringLiteral("系统已经有单据过帐，不能删除资金帐户数据。"));
                           return false;
                       },
                       {}});
    addDeleteAddSaveButtons();
}

// The hook captures this and calls isUsed and app(). Clearing it here stops the DataSet, a child
// destroyed after this body has run, from calling back into the window.
TFSetup_cash_bank::~TFSetup_cash_bank() { CostAccount->beforePost = nullptr; }

bool TFSetup_cash_bank::isUsed(const QVariant &accountId) const
{
    QStringList parts;
    using enum BillKindId;
    // One SELECT per bill kind, each on that kind's master table, for example "SELECT AccountID
    // FROM BuyMaster WHERE AccountID = :id".
    for (BillKindId kind : {Purchase, PurchaseReturn, Sale, SaleReturn})
        parts << QStringLiteral("SELECT AccountID FROM %1 WHERE AccountID = :id").arg(billKind(kind).master);
    // The four SELECTs are joined with UNION and share the single bound :id. A single matching row
    // in any of the four masters makes the account count as used.
    return !app().data.ADOConnection1.query(parts.join(QStringLiteral(" UNION ")), {{QStringLiteral("id"), accountId}}).isEmpty();
}

// ---- income and expense items ----------------------------------------------------------------

TFSetup_earning_payout::TFSetup_earning_payout(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFSetup_earning_payout"), QStringLiteral("收支项目设置"), parent),
      CostItem(table(this, QStringLiteral("CostItem")))
{
    // kind_ == 1 is true while expense items are shown and false while income items are. A new row
    // therefore takes the ItemTypeID of the kind now listed.
    CostItem->onNewRecord = [this](DataSet &ds) { ds.setValue(QStringLiteral("ItemTypeID"), kind_ == 1); };
    CostItem->beforePost = [this](DataSet &ds) {
        if (ds.text(QStringLiteral("ItemName")).trimmed().isEmpty()) {
            this->app().dialogs.say(this, QStringLiteral("请输入项目名称。"));
            throw AbortError();
        }
    };
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeView1"));
    tree_->setHeaderHidden(true);
    // The node order sets the kind: top-level index 0 is income and index 1 is expense, matching
    // the values selectKind filters ItemTypeID by.
    new QTreeWidgetItem(tree_, {QStringLiteral("收入项目")});
    new QTreeWidgetItem(tree_, {QStringLiteral("支出项目")});
    setSide(tree_);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *cur) {
        // A null current item, as when the tree loses its selection, leaves the list as it is.
        if (cur)
            selectKind(tree_->indexOfTopLevelItem(cur) == 0 ? 0 : 1);
    });
    // One search field matching ItemName. The run button and Ctrl+F both lead to find().
    search_ = addListSearch(*this, {{.key = QStringLiteral("name"), .caption = QStringLiteral("项目名称："), .column = QStringLiteral("ItemName")}});
    connect(search_->runButton, &QPushButton::clicked, this, &TFSetup_earning_payout::find);
    keys()->bindCtrl(Qt::Key_F, [this] { find(); });

    // kind_ already starts at 1. This call is what loads the expense rows before the grid is
    // attached.
    selectKind(1); // expense items until a node is chosen
    grid_ = addGrid(QStringLiteral("DBGridEh1"), CostItem);
    showColumns(*CostItem, grid_, {{QStringLiteral("ItemName"), QStringLiteral("收入/支出项目")}, {QStringLiteral("Remark"), QStringLiteral("备注")}});
    editInGrid(grid_, {QStringLiteral("ItemName"), kSaveFailed, QString(), {}, {}});
    addDeleteAddSaveButtons();
}

TFSetup_earning_payout::~TFSetup_earning_payout()
{
    CostItem->onNewRecord = nullptr;
    CostItem->beforePost = nullptr;
    // Cutting the tree's connections means a current-item change while the children are being
    // destroyed can no longer requery through this window.
    disconnect(tree_, nullptr, this, nullptr);
}

void TFSetup_earning_payout::selectKind(int kind)
{
    // kind_ is stored before the requery so onNewRecord sees the kind whose rows are now shown.
    kind_ = kind;
    requery(*CostItem, QStringLiteral("SELECT * FROM CostItem WHERE ItemTypeID = :k ORDER BY ItemID"), {{QStringLiteral("k"), kind}});
}

void TFSetup_earning_payout::find()
{
    Database &db = *CostItem->database();
    SqlParams p(db.engine());
    // filterWhere collects its bound values into p, built for this connection's engine. The text
    // it returns is appended directly after the table name.
    const QString where = filterWhere(db, search_->defs(), search_->values(), p);
    // This query has no ItemTypeID condition, so results span income and expense items. kind_
    // keeps its last value, so a row added afterwards still takes the kind chosen in the tree.
    requery(*CostItem, QStringLiteral("SELECT * FROM CostItem") + where + QStringLiteral(" ORDER BY ItemID"), p.params(), true);
}
