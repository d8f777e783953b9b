// The nine goods bill viewers as data.
#include "bill_viewer.h"

#include "bill_kinds.h"

namespace {

using HS = HeaderSource;

// The field name is taken as Latin-1 and the caption as UTF-8.
ViewerColumn c(const char *field, const char *caption, bool visible = true, bool summed = false)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), visible, summed};
}
// A hidden column keeps its place in the order but is not shown; a summed one is shown and
// totalled.
ViewerColumn hidden(const char *field, const char *caption) { return c(field, caption, false); }
ViewerColumn sum(const char *field, const char *caption) { return c(field, caption, true, true); }

// List row column names that the warehouse boxes are filled from.
const QString kSent = QStringLiteral("发货仓库");
const QString kReceived = QStringLiteral("收货仓库");

// "[x]状态" as 已付/未付 and its date only when set, as the bill lists them.
QString stateColumns(const char *state, const char *date)
{
    // For example, stateColumns("PaymentStates", "PaymentDate") gives PayState '已付' when
    // D.PaymentStates=1 and '未付' otherwise. PaymentDate keeps its own name but is NULL unless the
    // state is 1.
    return QStringLiteral(",CASE WHEN D.%1=1 THEN '已付' ELSE '未付' END AS PayState,CASE WHEN D.%1=1 THEN D.%2 ELSE NULL END AS %2")
        .arg(QLatin1String(state), QLatin1String(date));
}
// Reads the CL and B aliases, so only kinds with salesJoins may use these columns.
const QString kSalesColumns = QStringLiteral(",CL.ClerkName AS SalesmanName,B.BuyerName AS BuyerName,"
                                             "CASE WHEN D.Largess=1 THEN '有' ELSE '无' END AS Gift");

// The warehouse variable is named by the caller: the sale passes "Storehouse", the other money
// kinds "StoreName". Cost and TotalCost print the settled and open amounts.
QList<QPair<QString, HS>> moneyVariables(const char *storehouseVariable)
{
    return {{QStringLiteral("TableID"), HS::Number},  {QStringLiteral("TableDate"), HS::Date},
            {QString::fromLatin1(storehouseVariable), HS::Storehouse},
            {QStringLiteral("Client"), HS::Partner},  {QStringLiteral("Clerk"), HS::Handler},
            {QStringLiteral("Resume"), HS::Resume},   {QStringLiteral("Account"), HS::Account},
            {QStringLiteral("Cost"), HS::Settled},    {QStringLiteral("TotalCost"), HS::Open}};
}

// Client is added only for kinds with a partner.
QList<QPair<QString, HS>> stockVariables(bool partner)
{
    QList<QPair<QString, HS>> v{{QStringLiteral("TableID"), HS::Number},
                                {QStringLiteral("TableDate"), HS::Date},
                                {QStringLiteral("StoreName"), HS::Storehouse},
                                {QStringLiteral("Clerk"), HS::Handler},
                                {QStringLiteral("Resume"), HS::Resume}};
    if (partner)
        v.append({QStringLiteral("Client"), HS::Partner});
    return v;
}

// The id, window name, detail table and caption come from the bill kind's tables. Each kind starts
// with one handler box, 经手人.
BillViewerKind base(BillKindId kind, const char *dateLabel)
{
    const BillKindTables &t = billKind(kind);
    BillViewerKind k;
    k.id = t.number;
    k.windowName = t.viewer;
    k.caption = QStringLiteral("单据资料-") + t.name;
    k.dateLabel = QString::fromUtf8(dateLabel);
    k.templateName = t.viewer.mid(2); // TFNew_Goods_loss → New_Goods_loss
    k.detailTable = t.detail;
    k.handlerLabels = {QStringLiteral("经手人：")};
    return k;
}

// Turns on the account, settled and open footer boxes, the amount in words, and the money print
// variables.
void moneyFooter(BillViewerKind &k, const char *settled, const char *open, const char *storehouseVariable)
{
    k.hasMoney = true;
    k.settledLabel = QString::fromUtf8(settled);
    k.openLabel = QString::fromUtf8(open);
    k.printsBigMoney = true;
    k.printVariables = moneyVariables(storehouseVariable);
}

} // namespace

QList<BillViewerKind> goodsViewerKinds()
{
    QList<BillViewerKind> out;

    // Purchase shows unit cost and line total, and keeps the payment state and date as hidden
    // columns.
    BillViewerKind k = base(BillKindId::Purchase, "进货日期：");
    k.partnerLabel = QStringLiteral("供应商：");
    k.storehouses = {{QStringLiteral("收货仓库："), kReceived}};
    moneyFooter(k, "付款金额：", "应付余额：", "StoreName");
    k.extraColumns = QStringLiteral(",D.Cost,D.TotalCost") + stateColumns("PaymentStates", "PaymentDate");
    k.columns = {c("MerchandiseID", "商品编号"), c("MerchandiseName", "商品名称"), c("Unit", "单位"), c("Spec", "规格"),
                 c("ColorName", "颜色"), c("IMEI", "IMEI"), hidden("SN", "S/N号"), c("ConfigName", "配置"),
                 sum("Amount", "数量"), c("Cost", "单价"), sum("TotalCost", "总金额"), hidden("PayState", "付款状态"),
                 hidden("PaymentDate", "付款日期"), c("Remark", "备注")};
    out << k;

    // The purchase return reads only D.Cost and hides it, so its lines show no money.
    k = base(BillKindId::PurchaseReturn, "退货日期：");
    k.partnerLabel = QStringLiteral("供应商：");
    k.storehouses = {{QStringLiteral("发货仓库："), kSent}};
    moneyFooter(k, "收款金额：", "应收余额：", "StoreName");
    k.extraColumns = QStringLiteral(",D.Cost") + stateColumns("GatheringStates", "GatheringDate");
    k.columns = {c("MerchandiseID", "商品编号"), c("MerchandiseName", "商品名称"), c("Unit", "单位"), c("Spec", "规格"),
                 c("ColorName", "颜色"), c("ConfigName", "配置"), c("IMEI", "IMEI"), hidden("SN", "S/N号"),
                 sum("Amount", "数量"), hidden("Cost", "单价"), hidden("PayState", "收款状态"),
                 hidden("GatheringDate", "收款日期"), c("Remark", "备注")};
    out << k;

    k = base(BillKindId::Sale, "销售日期：");
    k.partnerLabel = QStringLiteral("客户名称：");
    k.storehouses = {{QStringLiteral("发货仓库："), kSent}};
    // The sale alone names its warehouse variable Storehouse.
    moneyFooter(k, "收款金额：", "应收余额：", "Storehouse");
    k.extraColumns = QStringLiteral(",D.Cost,D.TotalCost") + stateColumns("GatheringStates", "GatheringDate") + kSalesColumns;
    k.salesJoins = true;
    k.columns = {c("MerchandiseID", "商品编号"), c("MerchandiseName", "商品名称"), c("Unit", "单位"), c("Spec", "规格"),
                 c("ConfigName", "配置"), c("IMEI", "IMEI"), hidden("SN", "S/N号"), c("ColorName", "颜色"),
                 sum("Amount", "数量"), c("Cost", "单价"), sum("TotalCost", "总金额"), c("Gift", "赠品"),
                 hidden("PayState", "收款状态"), hidden("GatheringDate", "收款日期"), c("SalesmanName", "业务员"),
                 c("BuyerName", "顾客资料"), c("Remark", "备注")};
    out << k;

    k = base(BillKindId::SaleReturn, "退货日期：");
    k.partnerLabel = QStringLiteral("客户名称：");
    k.storehouses = {{QStringLiteral("收货仓库："), kReceived}};
    moneyFooter(k, "付款金额：", "应付余额：", "StoreName");
    k.extraColumns = QStringLiteral(",D.Cost,D.TotalCost") + stateColumns("PaymentStates", "PaymentDate") + kSalesColumns;
    k.salesJoins = true;
    k.columns = {c("MerchandiseID", "商品编号"), c("MerchandiseName", "商品名称"), c("Unit", "单位"), c("Spec", "规格"),
                 c("ColorName", "颜色"), c("ConfigName", "配置"), c("IMEI", "IMEI"), hidden("SN", "S/N号"),
                 sum("Amount", "数量"), c("Cost", "单价"), sum("TotalCost", "总金额"), c("Gift", "赠品"),
                 hidden("PayState", "付款状态"), hidden("PaymentDate", "付款日期"), c("SalesmanName", "业务员"),
                 c("BuyerName", "顾客资料"), c("Remark", "备注")};
    out << k;

    // The transfer has no partner and no money footer. It has two warehouses and two handlers, and
    // the receiver is read from the master row's InClerkID.
    k = base(BillKindId::Transfer, "调拨日期：");
    k.storehouses = {{QStringLiteral("发货仓库："), kSent}, {QStringLiteral("收货仓库："), kReceived}};
    k.handlerLabels = {QStringLiteral("发货人："), QStringLiteral("收货人：")};
    k.secondHandlerSql = QStringLiteral("SELECT C.ClerkName FROM %1 B JOIN Clerk C ON B.InClerkID=C.ClerkID "
                                        "WHERE B.OrderID=:o")
                             .arg(billKind(BillKindId::Transfer).master);
    k.columns = {c("MerchandiseID", "商品编号"), c("MerchandiseName", "商品名称"), c("Unit", "单位"), c("Spec", "规格"),
                 c("ConfigName", "配置"), c("IMEI", "IMEI"), hidden("SN", "S/N号"), c("ColorName", "颜色"),
                 sum("Amount", "数量"), c("Remark", "备注")};
    // As the transfer's own print: the receiving side is StoreName and Clerk.
    k.printVariables = {{QStringLiteral("TableID"), HS::Number},          {QStringLiteral("TableDate"), HS::Date},
                        {QStringLiteral("StoreName"), HS::SecondStorehouse}, {QStringLiteral("Client"), HS::Storehouse},
                        {QStringLiteral("Clerk"), HS::SecondHandler},     {QStringLiteral("Resume"), HS::Resume},
                        {QStringLiteral("Account"), HS::Handler}};
    // In this print the sending warehouse goes out as Client and the sending clerk as Account.
    out << k;

    // Incoming kinds show unit cost and a summed total. Outgoing kinds keep the cost hidden and
    // have no total, which matches the columns read at the extraColumns line below.
    const QList<ViewerColumn> inColumns{c("MerchandiseID", "商品编号"), c("MerchandiseName", "商品名称"), c("Unit", "单位"),
                                        c("Spec", "规格"), c("ColorName", "颜色"), c("ConfigName", "配置"), c("IMEI", "IMEI"),
                                        hidden("SN", "S/N号"), sum("Amount", "数量"), c("Cost", "单价"),
                                        sum("TotalCost", "总金额"), c("Remark", "备注")};
    const QList<ViewerColumn> outColumns{c("MerchandiseID", "商品编号"), c("MerchandiseName", "商品名称"), c("Unit", "单位"),
                                         c("Spec", "规格"), c("ConfigName", "配置"), c("IMEI", "IMEI"),
                                         hidden("SN", "S/N号"), c("ColorName", "颜色"), sum("Amount", "数量"),
                                         hidden("Cost", "单价"), c("Remark", "备注")};
    // `in` picks the receiving warehouse and the incoming columns; otherwise the sending ones are
    // used.
    struct Family {
        BillKindId kind;
        const char *dateLabel, *partnerLabel;
        bool in;
    };
    // Overflow and loss have an empty partner label, so they get neither a partner box nor a
    // Client variable.
    const Family family[] = {{BillKindId::Overflow, "报溢日期：", "", true},
                             {BillKindId::Loss, "报损日期：", "", false},
                             {BillKindId::GiftReceived, "获赠日期：", "赠送单位：", true},
                             {BillKindId::GiftGiven, "赠送日期：", "获赠单位：", false}};
    for (const Family &f : family) {
        k = base(f.kind, f.dateLabel);
        k.partnerLabel = QString::fromUtf8(f.partnerLabel);
        k.storehouses = {f.in ? qMakePair(QStringLiteral("收货仓库："), kReceived) : qMakePair(QStringLiteral("发货仓库："), kSent)};
        k.extraColumns = f.in ? QStringLiteral(",D.Cost,D.TotalCost") : QStringLiteral(",D.Cost");
        k.columns = f.in ? inColumns : outColumns;
        // True when the partner label is a non-empty C string.
        k.printVariables = stockVariables(*f.partnerLabel != 0);
        out << k;
    }
    // Nine kinds in all. None of the last five sets hasMoney, so they get no money footer.
    return out;
}
