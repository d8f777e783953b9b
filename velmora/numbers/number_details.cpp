/*
 * Builds, once, a map from bill-kind name to the viewer settings and header SQL of each number
 * bill. baseKind and headerSql hold the parts the kinds share, and lineSql builds each kind's line
 * query. numberBillKind looks up only the viewer settings. showNumberBill reads one header row by
 * OrderID, copies the columns it recognises into a row keyed by fixed names, and opens
 * TFBillViewer on it.
 */
#include "number_details.h"

#include "app_context.h"
#include "bill_kinds.h"
#include "bill_viewer.h"
#include "dialogs.h"
#include "tfdata.h"

#include <QMap>

namespace
{

// One map entry: how the viewer lays the bill out, and the query for its header row.
struct NumberBill {
    BillViewerKind kind;
    // The header row: 单据号, 日期, 往来单位 (the type), 收货仓库, 发货仓库, 经手人, Resume, AccountName.
    QString headerSql;
};

// The settings every number bill shares, including print variables from djh to drck, each tied to
// a header source.
BillViewerKind baseKind(const BillKindTables &bill, const QString &dateLabel, const QString &templateName)
{
    BillViewerKind k;
    k.windowName = bill.viewer;
    k.caption = QStringLiteral("详细资料");
    k.dateLabel = dateLabel;
    k.handlerLabels = {QStringLiteral("经手人：")};
    k.templateName = templateName;
    k.detailTable = bill.detail;
    // The lx variable prints the partner header value, which the stock-in fills with its number
    // type.
    k.printVariables = {{QStringLiteral("djh"), HeaderSource::Number},
                        {QStringLiteral("rkrq"), HeaderSource::Date},
                        {QStringLiteral("lx"), HeaderSource::Partner},
                        {QStringLiteral("shck"), HeaderSource::Storehouse},
                        {QStringLiteral("jsr"), HeaderSource::Handler},
                        {QStringLiteral("Resume"), HeaderSource::Resume},
                        {QStringLiteral("drck"), HeaderSource::SecondStorehouse}};
    return k;
}

QString lineSql(const QString &columns, const QString &table, const QString &joins = {})
{
    // For example, columns "D.Number, D.SN, D.Remark", table T and no joins give "SELECT
    // D.RecordID, D.Number, D.SN, D.Remark FROM T D WHERE D.OrderID=:o ORDER BY D.RecordID".
    return QStringLiteral("SELECT D.RecordID, %1 FROM %2 D%3 WHERE D.OrderID=:o ORDER BY D.RecordID")
        .arg(columns, table, joins);
}

QString headerSql(const BillKindTables &bill, const QString &storehouse, const QString &more)
{
    // The storehouse column (%4) joins the storehouse name as 收货仓库, and more (%2) appends extra
    // columns after Resume. No WHERE is included; showNumberBill appends it.
    return QStringLiteral("SELECT M.OrderID AS 单据号, M.%1 AS 日期, S.StorehouseName AS 收货仓库, "
                          "C.ClerkName AS 经手人, "
                          "M.Resume AS Resume%2 FROM %3 M LEFT JOIN Storehouse S ON S.StorehouseID = M.%4 "
                          "LEFT JOIN Clerk C ON C.ClerkID = M.ClerkID")
        .arg(bill.dateColumn, more, bill.master, storehouse);
}

const QMap<QString, NumberBill> &numberBills()
{
    // The lambda runs on the first call only, and later calls return the same map.
    static const QMap<QString, NumberBill> bills = [] {
        const ViewerColumn number{QStringLiteral("Number"), QStringLiteral("号码")};
        const ViewerColumn sn{QStringLiteral("SN"), QStringLiteral("卡号")};
        const ViewerColumn remark{QStringLiteral("Remark"), QStringLiteral("备注")};
        QMap<QString, NumberBill> m;

        const BillKindTables &inBill = billKind(BillKindId::NumberIn);
        BillViewerKind in = baseKind(inBill, QStringLiteral("入库日期："), QStringLiteral("New_hmsr"));
        in.partnerLabel = QStringLiteral("类型：");
        in.storehouses = {{QStringLiteral("收货仓库："), QStringLiteral("收货仓库")}};
        in.lineSql =
            lineSql(QStringLiteral("D.Number, D.SN, D.Cost, D.Remark"), in.detailTable);
        // Cost is the one money column on stock-in and gives the viewer its total.
        in.columns = {number, sn, {QStringLiteral("Cost"), QStringLiteral("单价"), true, true}, remark};
        in.totalField = QStringLiteral("Cost");
        m.insert(inBill.name,
                 {in, headerSql(inBill, QStringLiteral("StorehouseID"), QStringLiteral(", M.NumberType AS 往来单位"))});

        const BillKindTables &transferBill = billKind(BillKindId::NumberTransfer);
        BillViewerKind transfer = baseKind(transferBill, QStringLiteral("调拨日期："), QStringLiteral("New_hmdb"));
        transfer.storehouses = {{QStringLiteral("调出仓库："), QStringLiteral("发货仓库")},
                                {QStringLiteral("调入仓库："), QStringLiteral("收货仓库")}};
        transfer.lineSql =
            lineSql(QStringLiteral("D.Number, D.SN, D.Remark"), transfer.detailTable);
        transfer.columns = {number, sn, remark};
        // The transfer has its own header SQL because it joins two storehouses, out as 发货仓库 and in
        // as 收货仓库.
        m.insert(transferBill.name,
                 {transfer,
                  QStringLiteral("SELECT M.OrderID AS 单据号, M.%1 AS 日期, SO.StorehouseName AS 发货仓库, "
                                 "SI.StorehouseName AS 收货仓库, C.ClerkName AS 经手人, M.Resume AS Resume "
                                 "FROM %2 M LEFT JOIN Storehouse SO ON SO.StorehouseID = M.OutStorehouseID "
                                 "LEFT JOIN Storehouse SI ON SI.StorehouseID = M.InStorehouseID "
                                 "LEFT JOIN Clerk C ON C.ClerkID = M.ClerkID")
                      .arg(transferBill.dateColumn, transferBill.master)});

        const BillKindTables &saleBill = billKind(BillKindId::NumberSale);
        BillViewerKind sale = baseKind(saleBill, QStringLiteral("销售日期："), QStringLiteral("New_hmxs"));
        sale.storehouses = {{QStringLiteral("销售仓库："), QStringLiteral("收货仓库")}};
        sale.hasMoney = true;
        sale.lineSql =
            lineSql(QStringLiteral("D.Number, D.SN, COALESCE(CL.ClerkName, D.ClerkID) AS ClerkName, D.Cost, "
                                   "D.TotalCost, B.BuyerName, D.Remark"),
                    sale.detailTable,
                    QStringLiteral(" LEFT JOIN Clerk CL ON CL.ClerkID = D.ClerkID "
                                   "LEFT JOIN Buyer B ON B.BuyerID = D.BuyerID"));
        sale.columns = {number,
                        sn,
                        {QStringLiteral("ClerkName"), QStringLiteral("业务员")},
                        {QStringLiteral("Cost"), QStringLiteral("金额"), true, true},
                        {QStringLiteral("TotalCost"), QStringLiteral("返利"), true, true},
                        {QStringLiteral("BuyerName"), QStringLiteral("顾客资料")},
                        remark};
        // Only the sale prints the account name.
        sale.printVariables << qMakePair(QStringLiteral("AccName"), HeaderSource::Account);
        m.insert(saleBill.name,
                 {sale, headerSql(saleBill, QStringLiteral("StorehouseID"), QStringLiteral(", M.AccountName AS AccountName"))});

        const BillKindTables &lossBill = billKind(BillKindId::NumberLoss);
        BillViewerKind loss = baseKind(lossBill, QStringLiteral("报损日期："), QStringLiteral("New_hmbs"));
        loss.storehouses = {{QStringLiteral("报损仓库："), QStringLiteral("收货仓库")}};
        loss.lineSql =
            lineSql(QStringLiteral("D.Number, D.SN, D.Remark"), loss.detailTable);
        loss.columns = {number, sn, remark};
        m.insert(lossBill.name, {loss, headerSql(lossBill, QStringLiteral("StorehouseID"), {})});
        return m;
    }();
    return bills;
}

} // namespace

const BillViewerKind *numberBillKind(const QString &kindCaption)
{
    const auto it = numberBills().constFind(kindCaption);
    // The pointer points into the static map, so it stays valid for the program's life; an unknown
    // name gives nullptr.
    return it == numberBills().constEnd() ? nullptr : &it->kind;
}

bool showNumberBill(AppContext &app, QWidget *parent, const QString &kindCaption, const QString &orderId)
{
    const auto it = numberBills().constFind(kindCaption);
    // It returns false for an unknown kind, no header row or a database error, and true only after
    // the viewer has been shown.
    if (it == numberBills().constEnd())
        return false;
    BillListRow row;
    try {
        const RowSet rs = app.data.ADOConnection1.query(
            it->headerSql + QStringLiteral(" WHERE M.OrderID = :o"), {{QStringLiteral("o"), orderId}});
        if (rs.rows.isEmpty()) {
            app.dialogs.inform(parent, QStringLiteral("没有符合条件的记录。"));
            return false;
        }
        // The viewer reads the header by these names, whatever case the server gave them.
        const QStringList names{QStringLiteral("单据号"),   QStringLiteral("日期"),
                                QStringLiteral("收货仓库"), QStringLiteral("发货仓库"),
                                QStringLiteral("经手人"),   QStringLiteral("Resume"),
                                QStringLiteral("往来单位"), QStringLiteral("AccountName")};
        // Only the first row is used. Any column not in names is dropped, and each kept value is
        // stored under the fixed spelling in names.
        for (int c = 0; c < rs.columns.size(); ++c)
            for (const QString &n : names)
                if (rs.columns.at(c).compare(n, Qt::CaseInsensitive) == 0)
                    row.insert(n, rs.rows.first().value(c));
    } catch (const DbError &e) {
        app.dialogs.error(parent, e.message());
        return false;
    }
    TFBillViewer viewer(app, it->kind, row, parent);
    app.dialogs.exec(&viewer);
    return true;
}
