/*
 * Defines the customer search window and its bill-lines dialog. The list is a union of two parts,
 * sales and sale returns, each joining Buyer to that kind's line view, filtered by name, ID card,
 * date and IMEI. A row's details button opens TFStat_client_Detail with the row's ID and bill
 * number. Its edit button opens the buyer's record and then searches again on the same row.
 * buildClientStatement gives the same statement from plain values.
 */
#include "stat_client.h"

#include "app_context.h"
#include "bill_dialogs.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "keys.h"
#include "tfdata.h"
#include "widgets.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace
{

// A part per kind: the kind's line view joined to its buyers, dated on its own column.
ReportPart buyers(BillKindId kind)
{
    const BillKindTables &t = billKind(kind);
    // The part reads from Buyer (alias B) joined to the kind's view (alias M) on BuyerID, and is
    // dated by the view's own date column.
    return {.key = t.key,
            .kind = kind,
            .from = QStringLiteral("Buyer B JOIN %1 M ON B.BuyerID = M.BuyerID").arg(t.view),
            .date = QStringLiteral("M.") + t.dateColumn};
}

const QList<ReportPart> &clientParts()
{
    // Sale first, then sale return; both are built once.
    static const QList<ReportPart> parts{buyers(BillKindId::Sale), buyers(BillKindId::SaleReturn)};
    return parts;
}

// Its ID tells the lines dialog which kind the row is: 1 a sale, 2 a return.
QString buyerSelect(const PartQuery &q)
{
    // Each row carries BuyerID for the edit button and RecordID for ordering and the row key.
    // WHERE 1=1 lets the appended conditions each begin with " and".
    return QStringLiteral("SELECT %1 AS ID, B.BuyerID AS BuyerID, B.BuyerName AS 顾客姓名, B.Phone AS 联系电话, "
                          "B.IDCard AS 身份证号, B.Address AS 地址, %2 AS 单据类型, M.OrderID AS 单据号, "
                          "%3 AS 日期, M.IMEI AS IMEI号, M.Remark AS 备注, M.RecordID AS RecordID FROM %4 WHERE 1=1")
               .arg(q.part.kind == BillKindId::Sale ? 1 : 2)
               .arg(q.quotedName(), q.part.dateColumn(), q.part.fromClause()) +
           q.conditions();
}

Statement clientStatement(Engine engine, const ReportFilters &values)
{
    // Orders by date, then bill number, then RecordID, so a bill's lines stay together in RecordID
    // order.
    return unionStatement(nullptr, engine, clientParts(), clientFilters(), values, buyerSelect,
                          QStringLiteral(" ORDER BY O.日期, O.单据号, O.RecordID"));
}

void showLines(TFReport &w, const DataSet &row)
{
    // The dialog lives on the stack and is gone when this function returns.
    TFStat_client_Detail dlg(w.app(), int(row.integer(QStringLiteral("ID"))), row.text(QStringLiteral("单据号")), &w);
    w.app().dialogs.exec(&dlg);
}

void editBuyer(TFReport &w, const DataSet &row)
{
    // Passes the row's BuyerID. The button's after setting then reruns the search and keeps the
    // current row.
    TFSell_client_data dlg(w.app(), row.value(QStringLiteral("BuyerID")), &w);
    w.app().dialogs.exec(&dlg);
}

} // namespace

const QList<ReportFilterDef> &clientFilters()
{
    // The keys here match the ones clientValues fills, and are built once.
    static const QList<ReportFilterDef> filters{
        {.key = QStringLiteral("name"),
         .caption = QStringLiteral("顾客姓名："),
         .kind = ReportFilterDef::Text,
         .column = QStringLiteral("B.BuyerName")},
        {.key = QStringLiteral("idCard"),
         .caption = QStringLiteral("身份证号："),
         .kind = ReportFilterDef::Text,
         .column = QStringLiteral("B.IDCard")},
        {.key = QStringLiteral("dates"),
         .caption = QStringLiteral("日期："),
         .kind = ReportFilterDef::Dates,
         .column = QStringLiteral("{date}")},
        {.key = QStringLiteral("imei"),
         .caption = QStringLiteral("IMEI号："),
         .kind = ReportFilterDef::Text,
         .column = QStringLiteral("M.IMEI")}};
    return filters;
}

ReportFilters clientValues(const ClientSearch &s)
{
    ReportFilters f;
    f.insertText(QStringLiteral("name"), s.name);
    f.insertText(QStringLiteral("idCard"), s.idCard);
    f.insertText(QStringLiteral("imei"), s.imei);
    f.insertDates(QStringLiteral("dates"), s.dates);
    return f;
}

Statement buildClientStatement(const ClientSearch &s, Engine engine)
{
    return clientStatement(engine, clientValues(s));
}

ReportDef clientSearchReport()
{
    const auto column = [](const char *field, int width, ColumnFormat format = ColumnFormat::Text) {
        return ReportColumn{
            .field = QString::fromUtf8(field), .caption = QString::fromUtf8(field), .format = format, .width = width};
    };
    return {
        .objectName = QStringLiteral("TFStat_client"),
        .caption = QStringLiteral("顾客资料查找"),
        .filters = clientFilters(),
        .runCaption = QStringLiteral("查找"),
        .emptyMessage = QStringLiteral("没有符合条件的记录。"),
        .pages = {{
            .list = {.objectName = QStringLiteral("DBGridEh1"),
                     .statement = [](const ReportQuery &q) {
                         // Builds the list with the engine of the current connection. The row key
                         // pairs ID with RecordID, so a sale and a return that share a RecordID
                         // remain distinct rows.
                         return clientStatement(q.data.ADOConnection1.engine(), q.filters);
                     },
                     .columns = {column("顾客姓名", 60), column("联系电话", 150), column("身份证号", 120),
                                 column("地址", 150), column("单据类型", 70), column("单据号", 80),
                                 column("IMEI号", 100), column("日期", 70, ColumnFormat::DateTime),
                                 column("备注", 200)},
                     .rowKey = {QStringLiteral("ID"), QStringLiteral("RecordID")}},
            .print = {.templateName = QStringLiteral("gkzltj")},
            .rowButtons = {{.objectName = QStringLiteral("DetailButton"),
                            .caption = QStringLiteral("单据资料"),
                            .run = showLines,
                            .onDoubleClick = true,
                            .onlyWithRows = true,
                            .noRows = QStringLiteral("没有数据。")},
                           // The buyer's record changed, the list read again on the same line.
                           {.objectName = QStringLiteral("EditButton"),
                            .caption = QStringLiteral("修改"),
                            .run = editBuyer,
                            .ctrlKey = Qt::Key_D,
                            .onlyWithRows = true,
                            .after = AfterButton::SearchKeepingRow}},
        }},
        .emptyIcon = MsgIcon::None,
    };
}

// kind 1 is a sale and any other value a return. orderId picks the bill whose lines are listed.
TFStat_client_Detail::TFStat_client_Detail(AppContext &app, int kind, const QString &orderId, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFStat_client_Detail"));
    setWindowTitle(QStringLiteral("顾客资料查找__单据资料"));
    setFixedSize(742, 423);
    // On the desktop's centre, not over the search window.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Centres on the parent's screen, or on the primary screen when there is no parent. With no
    // screen at all the dialog is not moved.
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    auto *v = new QVBoxLayout(this);
    lines = new DataSet(&app.data.ADOConnection1, this);
    lines->setReadOnly(true);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(lines);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);
    v->addWidget(DBGridEh1, 1);
    CloseButton = makeButton(this, QStringLiteral("CloseButton"), QStringLiteral("关闭"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(CloseButton);
    v->addLayout(row);
    // Closing rejects the dialog; nothing is returned from it.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    FormKeys::install(this);

    // Example: kind 2 reads SellReturnDetail with PaymentStates and PaymentDate, and titles the
    // columns 付款状态 and 付款日期.
    const bool sale = kind == 1;
    const QString table = sale ? QStringLiteral("SellDetail") : QStringLiteral("SellReturnDetail");
    const QString state = sale ? QStringLiteral("GatheringStates") : QStringLiteral("PaymentStates");
    const QString date = sale ? QStringLiteral("GatheringDate") : QStringLiteral("PaymentDate");
    const QString word = sale ? QStringLiteral("收款") : QStringLiteral("付款");
    // %1 is the state column, %2 the date column, %3 the word in the two titles and %4 the detail
    // table. The date appears only when the state is 1. The inner joins to Clerk and Buyer drop
    // lines that lack either, while colour and config may be missing.
    lines->setSql(
        QStringLiteral(
            "SELECT D.OrderID AS 单据号, D.MerchandiseID AS 商品编号, D.MerchandiseName AS 商品名称, D.Unit "
            "AS 单位, "
            "D.Spec AS 规格, C.ColorName AS 颜色, CF.ConfigName AS 配置, D.IMEI AS IMEI, D.SN AS \"S/N号\", "
            "D.Amount AS 数量, D.Cost AS 单价, D.TotalCost AS 总金额, "
            "CASE WHEN D.%1 = 1 THEN '已付' ELSE '未付' END AS %3状态, "
            "CASE WHEN D.%1 = 1 THEN D.%2 ELSE NULL END AS %3日期, CL.ClerkName AS 业务员, B.BuyerName AS "
            "顾客姓名, "
            "CASE WHEN D.Largess = 1 THEN '有' ELSE '无' END AS 赠品, D.Remark AS 备注 FROM %4 D "
            "LEFT JOIN Color C ON D.MerchandiseColorID = C.ColorID LEFT JOIN Config CF ON "
            "D.MerchandiseConfigID = CF.ConfigID JOIN Clerk CL ON D.ClerkID = CL.ClerkID "
            "JOIN Buyer B ON D.BuyerID = B.BuyerID WHERE D.OrderID = :o ORDER BY D.RecordID")
            .arg(state, date, word, table));
    // The bill number is bound as a parameter rather than pasted into the text.
    lines->setParam(QStringLiteral("o"), orderId);
    // On a database error the message is shown and all formatting is skipped. showLines still
    // executes the dialog afterwards.
    try {
        lines->open();
    } catch (const DbError &e) {
        app.dialogs.error(this, e.message());
        return;
    }
    showAsMoney(*lines, {QStringLiteral("单价"), QStringLiteral("总金额")});
    // Both date titles are listed because only one of them exists for each kind.
    showAsDateTime(*lines, {QStringLiteral("收款日期"), QStringLiteral("付款日期")});
    // Widths are keyed by column title. A title not found in the hash keeps the grid's default
    // width.
    const QHash<QString, int> widths{
        {QStringLiteral("单据号"), 100},  {QStringLiteral("商品编号"), 60}, {QStringLiteral("商品名称"), 120},
        {QStringLiteral("单位"), 30},     {QStringLiteral("规格"), 90},     {QStringLiteral("颜色"), 60},
        {QStringLiteral("配置"), 100},    {QStringLiteral("IMEI"), 120},    {QStringLiteral("S/N号"), 90},
        {QStringLiteral("数量"), 30},     {QStringLiteral("单价"), 70},     {QStringLiteral("付款状态"), 55},
        {QStringLiteral("付款日期"), 90}, {QStringLiteral("备注"), 150}};
    QHeaderView *header = DBGridEh1->view()->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    // Goes by the model's header text, so it has to run after open() has produced the columns.
    for (int c = 0; c < DBGridEh1->model()->columnCount(); ++c) {
        const QString title = DBGridEh1->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (widths.contains(title))
            DBGridEh1->setColumnWidth(c, widths.value(title));
    }
}
