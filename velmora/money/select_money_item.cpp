/*
 * A dialog for choosing a cost item from CostItem. A two-entry tree switches the grid between item
 * types 0 and 1, and a name search replaces the list with matching rows of either type. The query
 * is reopened with fresh SQL and parameters on each switch or search, then its columns are shown
 * again. choose accepts only when the grid has a current row, and PickMoneyItem runs the dialog
 * and copies out that row's ID and name.
 */
#include "select_money_item.h"

#include "app_context.h"
#include "contains.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "guard.h"
#include "keys.h"
#include "pickers_common.h"
#include "tfdata.h"
#include "widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The shared column list; each caller appends its own WHERE and ORDER BY.
const QString kSelect = QStringLiteral("SELECT ItemID, ItemTypeID, ItemName, Remark FROM CostItem");
}

TFMoney_select::TFMoney_select(AppContext &app, int itemType, QWidget *parent) : QDialog(parent), app_(app)
{
    setObjectName(QStringLiteral("TFMoney_select"));
    setWindowTitle(QStringLiteral("选择收支项目"));
    resize(520, 400);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // Each tree entry's index doubles as the ItemTypeID: the first entry is 0 and the second is 1.
    for (const QString &kind : {QStringLiteral("收入项目"), QStringLiteral("支出项目")})
        TreeView1->addTopLevelItem(new QTreeWidgetItem(TreeView1, {kind}));
    TreeView1->setMaximumWidth(140);

    query = new DataSet(&app.data.ADOConnection1, this);
    query->setUpdateTable(QStringLiteral("CostItem"), {QStringLiteral("ItemID")});
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    pickers::setupGrid(DBGridEh1, query);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    FindButton = makeButton(this, QStringLiteral("FindButton"), QStringLiteral("查找"));
    OkButton = makeButton(this, QStringLiteral("OkButton"), QStringLiteral("确定"));
    CancelButton = makeButton(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));

    auto *middle = new QHBoxLayout;
    middle->addWidget(TreeView1);
    middle->addWidget(DBGridEh1, 1);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("项目名称："), this));
    search->addWidget(Edit1, 1);
    search->addWidget(FindButton);
    search->addStretch();
    search->addWidget(OkButton);
    search->addWidget(CancelButton);
    auto *l = new QVBoxLayout(this);
    l->addLayout(middle, 1);
    l->addLayout(search);

    connect(FindButton, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this] { find(); }));
    connect(OkButton, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this] { choose(); }));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this] { choose(); });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            guard::run(app_.dialogs, this, [&] { showKind(TreeView1->indexOfTopLevelItem(item)); });
    });
    pickers::onEnter(DBGridEh1->view(), [this] { choose(); });

    auto *keys = FormKeys::install(this, FormKeys::Defaults);
    keys->bindCtrl(Qt::Key_F, [this] { find(); });
    keys->bindEnter(Edit1, [this] { find(); });

    // Any itemType other than 1 selects the first entry, so 0, 2 or -1 all show type 0.
    TreeView1->setCurrentItem(TreeView1->topLevelItem(itemType == 1 ? 1 : 0));
    showKind(itemType == 1 ? 1 : 0);
    DBGridEh1->view()->setFocus();
}

void TFMoney_select::showColumns()
{
    pickers::showColumns(DBGridEh1, {{QStringLiteral("ItemName"), QStringLiteral("项目名称")},
                                     {QStringLiteral("Remark"), QStringLiteral("备注")}});
    pickers::syncView(DBGridEh1);
}

void TFMoney_select::showKind(int itemType)
{
    // Parameters are cleared before each new SQL, so a search's :p does not linger into the type
    // query.
    query->clearParams();
    query->setSql(kSelect + QStringLiteral(" WHERE ItemTypeID=:t ORDER BY ItemID"));
    query->setParam(QStringLiteral("t"), itemType == 1 ? 1 : 0);
    query->open();
    showColumns();
}

void TFMoney_select::find()
{
    query->clearParams();
    // ContainsMatch builds an engine-specific name condition around :p and its pattern; the search
    // ignores the type chosen in the tree.
    const ContainsMatch m(query->database()->engine(), QStringLiteral("ItemName"), Edit1->text());
    query->setSql(kSelect + QStringLiteral(" WHERE ") + m.condition(QStringLiteral(":p")) +
                  QStringLiteral(" ORDER BY ItemID"));
    query->setParam(QStringLiteral("p"), m.pattern());
    query->open();
    showColumns();
    // An empty result leaves the dialog open with a notice.
    if (query->isEmpty())
        app_.dialogs.inform(this, QStringLiteral("没有符合条件的记录。"));
}

QString TFMoney_select::itemId() const
{
    // Both accessors return empty text when the grid has no current row.
    return query->recNo() < 0 ? QString() : pickers::keyText(query->value(QStringLiteral("ItemID")));
}

QString TFMoney_select::itemName() const
{
    return query->recNo() < 0 ? QString() : query->text(QStringLiteral("ItemName"));
}

void TFMoney_select::choose()
{
    // An empty list has nothing to choose; the dialog stays for another search.
    if (query->recNo() >= 0)
        accept();
}

bool PickMoneyItem(AppContext &app, QWidget *parent, int itemType, QString &itemId, QString &itemName)
{
    TFMoney_select dlg(app, itemType, parent);
    // Acceptance with an empty ID still counts as no pick, and the caller's strings are left
    // untouched.
    if (app.dialogs.exec(&dlg) != QDialog::Accepted || dlg.itemId().isEmpty())
        return false;
    itemId = dlg.itemId();
    itemName = dlg.itemName();
    return true;
}
