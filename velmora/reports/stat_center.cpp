#include "stat_center.h"

#include "app_context.h"
#include "bill_viewer.h"
#include "dataset.h"
#include "dataset_model.h"
#include "date_range.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "excel_export.h"
#include "guard.h"
#include "helpers.h"
#include "keys.h"
#include "list_window.h"
#include "report_preview.h"
#include "select_goods.h"
#include "select_partner.h"
#include "tfdata.h"
#include "widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>

namespace
{

QCheckBox *box(QWidget *parent, const QString &name, const QString &text)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

QLineEdit *edit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QComboBox *clerkCombo(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    return c;
}

std::optional<QString> when(const QCheckBox *check, const QString &text)
{
    return check->isChecked() ? std::optional<QString>(text) : std::nullopt;
}

} // namespace

TFStat_Center::TFStat_Center(AppContext &app, QWidget *parent) : QWidget(parent), app_(app)
{
    setObjectName(QStringLiteral("TFStat_Center"));
    setWindowTitle(QStringLiteral("查找中心"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);

    auto *kinds = new QGroupBox(this);
    auto *kindGrid = new QGridLayout(kinds);
    for (const BillSearchKind &k : billSearchKinds()) {
        QCheckBox *c = box(kinds, QStringLiteral("KindCheck%1").arg(k.id), k.name);
        c->setProperty("kind", k.id);
        kindGrid->addWidget(c, (kindBoxes.size()) / 8, kindBoxes.size() % 8);
        kindBoxes << c;
    }
    AllCheck = box(kinds, QStringLiteral("AllCheck"), QStringLiteral("全选"));
    kindGrid->addWidget(AllCheck, 1, 7);
    connect(AllCheck, &QCheckBox::toggled, this, [this](bool on) {
        for (QCheckBox *c : kindBoxes)
            c->setChecked(on);
    });
    outer->addWidget(kinds);

    auto *conds = new QGroupBox(this);
    auto *g = new QGridLayout(conds);
    NumberCheck = box(conds, QStringLiteral("NumberCheck"), QStringLiteral("单据号："));
    NumberEdit = edit(conds, QStringLiteral("NumberEdit"));
    g->addWidget(NumberCheck, 0, 0);
    g->addWidget(NumberEdit, 0, 1);
    Dates = new DateRangeEntry(QStringLiteral("日期："), app.clock.now().date(), conds);
    g->addWidget(Dates, 1, 0, 1, 3);
    PartnerCheck = box(conds, QStringLiteral("PartnerCheck"), QStringLiteral("往来单位："));
    PartnerEdit = edit(conds, QStringLiteral("PartnerEdit"));
    PartnerButton = makeButton(conds, QStringLiteral("PartnerButton"), QStringLiteral("选择"));
    g->addWidget(PartnerCheck, 2, 0);
    g->addWidget(PartnerEdit, 2, 1);
    g->addWidget(PartnerButton, 2, 2);
    StoreCheck = box(conds, QStringLiteral("StoreCheck"), QStringLiteral("仓库："));
    StoreCombo = new QComboBox(conds);
    StoreCombo->setObjectName(QStringLiteral("StoreCombo"));
    g->addWidget(StoreCheck, 3, 0);
    g->addWidget(StoreCombo, 3, 1);
    HandlerCheck = box(conds, QStringLiteral("HandlerCheck"), QStringLiteral("经手人："));
    HandlerCombo = clerkCombo(conds, QStringLiteral("HandlerCombo"));
    g->addWidget(HandlerCheck, 4, 0);
    g->addWidget(HandlerCombo, 4, 1);

    GoodsNumberCheck = box(conds, QStringLiteral("GoodsNumberCheck"), QStringLiteral("商品编号："));
    GoodsNumberEdit = edit(conds, QStringLiteral("GoodsNumberEdit"));
    GoodsButton = makeButton(conds, QStringLiteral("GoodsButton"), QStringLiteral("选择"));
    g->addWidget(GoodsNumberCheck, 0, 3);
    g->addWidget(GoodsNumberEdit, 0, 4);
    g->addWidget(GoodsButton, 0, 5);
    GoodsNameCheck = box(conds, QStringLiteral("GoodsNameCheck"), QStringLiteral("商品名称："));
    GoodsNameEdit = edit(conds, QStringLiteral("GoodsNameEdit"));
    g->addWidget(GoodsNameCheck, 1, 3);
    g->addWidget(GoodsNameEdit, 1, 4);
    ImeiCheck = box(conds, QStringLiteral("ImeiCheck"), QStringLiteral("IMEI号："));
    ImeiEdit = edit(conds, QStringLiteral("ImeiEdit"));
    g->addWidget(ImeiCheck, 2, 3);
    g->addWidget(ImeiEdit, 2, 4);
    SalesCheck = box(conds, QStringLiteral("SalesCheck"), QStringLiteral("业务员："));
    SalesCombo = clerkCombo(conds, QStringLiteral("SalesCombo"));
    g->addWidget(SalesCheck, 3, 3);
    g->addWidget(SalesCombo, 3, 4);
    SnCheck = box(conds, QStringLiteral("SnCheck"), QStringLiteral("S/N："));
    SnEdit = edit(conds, QStringLiteral("SnEdit"));
    g->addWidget(SnCheck, 4, 3);
    g->addWidget(SnEdit, 4, 4);
    FindButton = makeButton(conds, QStringLiteral("FindButton"), QStringLiteral("查找"));
    g->addWidget(FindButton, 4, 5);
    outer->addWidget(conds);

    query = new DataSet(&app.data.ADOConnection1, this);
    query->setReadOnly(true);
    ListWindow::addLineNumbers(*query);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(query);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->setSumFields({QStringLiteral("总金额"), QStringLiteral("Cost"), QStringLiteral("TotalCost")});
    outer->addWidget(DBGridEh1, 1);

    auto *buttons = new QHBoxLayout;
    DetailButton = makeButton(this, QStringLiteral("DetailButton"), QStringLiteral("单据资料"));
    ExportButton = makeButton(this, QStringLiteral("ExportButton"), QStringLiteral("导出"));
    PrintButton = makeButton(this, QStringLiteral("PrintButton"), QStringLiteral("打印"));
    DetailButton->setEnabled(false);
    buttons->addStretch();
    buttons->addWidget(DetailButton);
    buttons->addWidget(ExportButton);
    buttons->addWidget(PrintButton);
    outer->addLayout(buttons);

    connect(FindButton, &QPushButton::clicked, this, &TFStat_Center::find);
    connect(DetailButton, &QPushButton::clicked, this, &TFStat_Center::showBill);
    connect(ExportButton, &QPushButton::clicked, this, &TFStat_Center::exportList);
    connect(PrintButton, &QPushButton::clicked, this, &TFStat_Center::print);
    connect(DBGridEh1, &DBGrid::cellDoubleClicked, this, [this](const QString &) { showBill(); });
    connect(PartnerButton, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this] {
                QString id, name;
                PartnerEdit->setText(PickPartner(app_, this, id, name) ? name : QString());
            }));
    connect(GoodsButton, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this] {
                if (PickGoods(app_, this))
                    GoodsNumberEdit->setText(app_.vars.SelMerchandiseID);
            }));
    // A typed clerk number or name becomes the clerk's name, or nothing.
    for (QComboBox *c : {HandlerCombo, SalesCombo})
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, guard::slot(app_.dialogs, this, [this, c] {
                    QString id, name;
                    FindClerk(app_.data, c->currentText(), id, name);
                    c->setEditText(name);
                }));

    FormKeys *keys = FormKeys::install(this);
    keys->bindCtrl(Qt::Key_D, [this] { showBill(); });
    keys->bindCtrl(Qt::Key_P, [this] { print(); });
    keys->bindCtrl(Qt::Key_F, [this] { find(); });
    keys->bindCtrl(Qt::Key_E, [this] { exportList(); });
}

void TFStat_Center::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!filled_)
        fillLists();
}

void TFStat_Center::fillLists()
{
    filled_ = true;
    FillStorehouseCombo(app_.data, StoreCombo);
    if (StoreCombo->count() > 0)
        StoreCombo->setCurrentIndex(0);
    QString id;
    FillClerkCombo(app_.data, HandlerCombo, id);
    FillClerkCombo(app_.data, SalesCombo, id);
    const QDate today = app_.clock.now().date();
    Dates->setDates(today, today);
    Dates->setTicked(true);
}

CenterSearch TFStat_Center::search() const
{
    CenterSearch s;
    for (QCheckBox *c : kindBoxes)
        if (c->isChecked())
            s.kinds << c->property("kind").toInt();
    s.number = when(NumberCheck, NumberEdit->text());
    if (Dates->ticked())
        s.dates = DateRange{Dates->from(), Dates->to()};
    s.partner = when(PartnerCheck, PartnerEdit->text());
    s.storehouse = when(StoreCheck, StoreCombo->currentText());
    s.handler = when(HandlerCheck, HandlerCombo->currentText());
    s.goodsNumber = when(GoodsNumberCheck, GoodsNumberEdit->text());
    s.goodsName = when(GoodsNameCheck, GoodsNameEdit->text());
    s.imei = when(ImeiCheck, ImeiEdit->text());
    s.salesperson = when(SalesCheck, SalesCombo->currentText());
    s.sn = when(SnCheck, SnEdit->text());
    return s;
}

void TFStat_Center::find()
{
    query->close();
    DetailButton->setEnabled(false);
    const Statement st = buildCenterStatement(search(), app_.data.ADOConnection1.engine());
    if (st.sql.isEmpty())
        return;
    query->setSql(st.sql);
    query->clearParams();
    for (const Param &p : st.params)
        query->setParam(p.name, p.value);
    try {
        query->open();
    } catch (const DbError &e) {
        query->close();
        app_.dialogs.error(this, e.message());
        return;
    }
    showAsMoney(*query, {QStringLiteral("总金额"), QStringLiteral("Cost"), QStringLiteral("TotalCost")});
    showAsDateTime(*query, {QStringLiteral("日期")});
    ListWindow::showColumns(*query, DBGridEh1,
                            {{QStringLiteral("LineID"), QStringLiteral("行号")},
                             {QStringLiteral("单据类型"), QStringLiteral("单据类型")},
                             {QStringLiteral("单据号"), QStringLiteral("单据号")},
                             {QStringLiteral("日期"), QStringLiteral("日期")},
                             {QStringLiteral("往来单位"), QStringLiteral("往来单位")},
                             {QStringLiteral("收货仓库"), QStringLiteral("收货仓库")},
                             {QStringLiteral("发货仓库"), QStringLiteral("发货仓库")},
                             {QStringLiteral("经手人"), QStringLiteral("经手人")},
                             {QStringLiteral("总金额"), QStringLiteral("总金额")},
                             {QStringLiteral("Cost"), QStringLiteral("收付款金额")},
                             {QStringLiteral("TotalCost"), QStringLiteral("应收应付金额")}});
    DBGridEh1->refreshFooter();
    if (query->isEmpty()) {
        app_.dialogs.say(this, QStringLiteral("没有符合条件的记录。"));
        return;
    }
    query->first();
    DetailButton->setEnabled(true);
}

void TFStat_Center::showBill()
{
    if (!query->isActive() || query->isEmpty()) {
        app_.dialogs.say(this, QStringLiteral("没有数据。"));
        return;
    }
    BillListRow row;
    for (const Field &f : query->fields())
        row.insert(f.name, query->value(f.name));
    showBillViewer(app_, this, int(query->integer(QStringLiteral("ID"))), row);
}

void TFStat_Center::print()
{
    PrintList(app_, this, QStringLiteral("czzx"), *query);
}

void TFStat_Center::exportList()
{
    ExportToExcel(app_, this, *query, INT_MAX);
}
