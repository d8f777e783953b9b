/*
 * Lists the sold numbers that have a customer, from hmkhzl_view, with a filter panel that rebuilds
 * the query. Only the customer columns can be edited, and edits are kept in batch mode until 保存
 * writes them to Buyer by BuyerID. 单据资料, from the button or a double click, opens Tdjzl_Form on
 * the current row's sale, which shows its header values and reads its lines read-only by OrderID.
 */
#include "number_client.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "guard.h"
#include "helpers.h"
#include "keys.h"
#include "pickers_common.h"
#include "report_panel.h"
#include "report_sql.h"
#include "tfdata.h"
#include "widgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The customer's own columns are the editable ones; they are written to Buyer.
const QStringList kCustomer{QStringLiteral("BuyerName"), QStringLiteral("IDCard"), QStringLiteral("Phone"),
                            QStringLiteral("Address"), QStringLiteral("Mail")};

// A trimmed text filter with the given key, caption and column.
ReportFilterDef text(const char *key, const char *caption, const char *column)
{
    return {.key = QString::fromLatin1(key), .caption = QString::fromUtf8(caption), .column = QString::fromLatin1(column),
            .trim = true};
}

} // namespace

TFNumber_operation_client::TFNumber_operation_client(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFNumber_operation_client"), QStringLiteral("号码顾客资料"), parent),
      query_(new DataSet(&app.data.ADOConnection1, this))
{
    query_->setObjectName(QStringLiteral("ADOQuery1"));
    // Only the kCustomer columns are written back, keyed by BuyerID; batch mode holds the edits
    // until SaveBatch.
    query_->setUpdateTable(QStringLiteral("Buyer"), {QStringLiteral("BuyerID")}, kCustomer);
    query_->setBatchMode(true);
    search_ = addListSearch(
        *this,
        {{.key = QStringLiteral("dates"), .caption = QStringLiteral("日期："), .kind = ReportFilterDef::Dates,
          .column = QStringLiteral("BuyDate")},
         // Types may be added while the window is open: the list is read again on entry.
         {.key = QStringLiteral("type"), .caption = QStringLiteral("类型："), .kind = ReportFilterDef::Choice,
          .column = QStringLiteral("NumberType"),
          .fillSql = QStringLiteral("Select NumberType From NumberType order by NumberType"), .refillOnEntry = true,
          .sql = [](Database *, const QString &column, const ReportFilterValue &v, SqlParams &p) {
              // No type chosen means an empty condition, so the filter does not narrow the list.
              return v.text.isEmpty() ? QString() : column + QStringLiteral(" = ") + p.bind(v.text);
          }},
         text("buyer", "顾客名称：", "BuyerName"), text("number", "号码：", "Number"), text("idCard", "身份证号：", "IDCard"),
         text("sn", "卡号：", "SN"), text("clerk", "业务员：", "ClerkName")});
    connect(search_->runButton, &QPushButton::clicked, this,
            [this] { guard::run(this->app().dialogs, this, [this] { find(); }); });

    // The line numbers are set up before the first requery.
    addLineNumbers(*query_);
    // Opening lists every sold number with a customer; 查找 narrows it.
    requery(*query_, QStringLiteral("select * from hmkhzl_view order by OrderID, RecordID"), {});
    grid_ = addGrid(QStringLiteral("DBGridEh1"), query_);
    showColumns(*query_, grid_,
                {{QStringLiteral("LineID"), QStringLiteral("行号")},
                 {QStringLiteral("OrderID"), QStringLiteral("销售单据号")},
                 {QStringLiteral("BuyerName"), QStringLiteral("顾客名称")},
                 {QStringLiteral("BuyDate"), QStringLiteral("日期")},
                 {QStringLiteral("IDCard"), QStringLiteral("身份证号")},
                 {QStringLiteral("Phone"), QStringLiteral("联系电话")},
                 {QStringLiteral("Address"), QStringLiteral("联系地址")},
                 {QStringLiteral("Mail"), QStringLiteral("邮编")},
                 {QStringLiteral("Number"), QStringLiteral("号码")},
                 {QStringLiteral("SN"), QStringLiteral("卡号")}});
    for (const Field &f : query_->fields())
        query_->field(f.name).readOnly = !kCustomer.contains(f.name, Qt::CaseInsensitive);

    addButton(QStringLiteral("PrintButton"), QStringLiteral("打印"), false, [this] { print(QStringLiteral("hmkhzl"), *query_); });
    addButton(QStringLiteral("EditButton"), QStringLiteral("修改"), false, [] {});
    addButton(QStringLiteral("BillButton"), QStringLiteral("单据资料"), false, [this] { showBill(); });
    SaveButton = addButton(QStringLiteral("SaveButton"), QStringLiteral("保存"), true, [this] { saveClients(); });
    addButton(QStringLiteral("ExportButton"), QStringLiteral("导出"), false, [this] { exportList(*query_); });
    connect(grid_->view(), &QAbstractItemView::doubleClicked, this,
            [this] { guard::run(this->app().dialogs, this, [this] { showBill(); }); });
    // Closing with unsaved edits is routed through saveClients.
    askOnClose(query_, [this] { return saveClients(); });
}

void TFNumber_operation_client::find()
{
    Database &db = *query_->database();
    SqlParams p(db.engine());
    // The filter conditions and their bound parameters come back together, and where is spliced
    // between the view and the ordering.
    const QString where = filterWhere(db, search_->defs(), search_->values(), p);
    requery(*query_, QStringLiteral("select * from hmkhzl_view") + where + QStringLiteral(" order by OrderID, RecordID"),
            p.params());
    // An empty result leaves the grid empty and also tells the user.
    if (query_->isEmpty())
        app().dialogs.inform(this, QStringLiteral("没有符合条件的记录。"));
}

bool TFNumber_operation_client::saveClients()
{
    // Nothing is written without rights.
    if (!requireRights())
        return false;
    commitEditors();
    // The row being edited is posted first so its change joins the batch; a failed post stops
    // before SaveBatch.
    if (query_->isEditing() && !post(*query_, QStringLiteral("保存失败。")))
        return false;
    return SaveBatch(app(), this, *query_);
}

void TFNumber_operation_client::showBill()
{
    // With no current row there is no sale to show.
    if (query_->recNo() < 0)
        return;
    Tdjzl_Form::Header h;
    h.orderId = query_->text(QStringLiteral("OrderID"));
    h.storehouseName = query_->text(QStringLiteral("StorehouseName"));
    // BuyDate is shown as yyyy-MM-dd, for example 2024-03-05.
    h.date = sqlvalue::toDateTime(query_->value(QStringLiteral("BuyDate"))).toString(QStringLiteral("yyyy-MM-dd"));
    h.clerkName = query_->text(QStringLiteral("ClerkName"));
    h.resume = query_->text(QStringLiteral("Resume"));
    Tdjzl_Form form(app(), h, this);
    app().dialogs.exec(&form);
}

Tdjzl_Form::Tdjzl_Form(AppContext &app, const Header &h, QWidget *parent)
    : QDialog(parent), lines_(new DataSet(&app.data.ADOConnection1, this))
{
    setObjectName(QStringLiteral("Tdjzl_Form"));
    setWindowTitle(QStringLiteral("单据资料"));
    auto *form = new QFormLayout;
    for (const auto &[caption, value] : {std::pair{"销售日期：", h.date}, std::pair{"单据号：", h.orderId},
                                         std::pair{"销售仓库：", h.storehouseName}, std::pair{"经手人：", h.clerkName},
                                         std::pair{"摘要：", h.resume}}) {
        auto *label = new QLabel(value, this);
        form->addRow(QString::fromUtf8(caption), label);
        // The trailing colon is chopped from the caption, so "销售日期：" is stored as "销售日期", the key
        // shown() matches.
        values_.append({QString::fromUtf8(caption).chopped(1), label});
    }
    auto *grid = new DBGrid(this);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    // The lines are bound to the sale's OrderID and can only be read.
    lines_->setSql(QStringLiteral("select * from hmxsmx_view where OrderId=:o order by RecordID"));
    lines_->setParam(QStringLiteral("o"), h.orderId);
    lines_->setReadOnly(true);
    pickers::setupGrid(grid, lines_);
    try {
        lines_->open();
        pickers::showColumns(grid, {{QStringLiteral("hm"), QStringLiteral("号码")},
                                    {QStringLiteral("kh"), QStringLiteral("卡号")},
                                    {QStringLiteral("ywy"), QStringLiteral("业务员")},
                                    {QStringLiteral("je"), QStringLiteral("金额")},
                                    {QStringLiteral("fl"), QStringLiteral("返利")},
                                    {QStringLiteral("gkzl"), QStringLiteral("顾客资料")},
                                    {QStringLiteral("memo"), QStringLiteral("备注")}});
    } catch (const DbError &) {
        // The header still shows; the lines stay empty.
    }
    auto *close = makeButton(this, QStringLiteral("CloseButton"), QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(grid, 1);
    l->addLayout(buttons);
    FormKeys::install(this, FormKeys::Defaults);
    resize(640, 400);
}

QString Tdjzl_Form::shown(const QString &caption) const
{
    // An unknown caption gives an empty string.
    for (const auto &[c, label] : values_)
        if (c == caption)
            return label->text();
    return {};
}
