// The nine goods bill viewers as data.
#include "bill_viewer.h"

namespace {

using HS = HeaderSource;

ViewerColumn c(const char *field, const char *caption, bool visible = true, bool summed = false)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), visible, summed};
}
ViewerColumn hidden(const char *field, const char *caption) { return c(field, caption, false); }
ViewerColumn sum(const char *field, const char *caption) { return c(field, caption, true, true); }

const QString kSent = QStringLiteral("发货仓库");
const QString kReceived = QStringLiteral("收货仓库");

// "[x]状态" as 已付/未付 and its date only when set, as the bill lists them.
QString stateColumns(const char *state, const char *date)
{
    return QStringLiteral(",CASE WHEN D.%1=1 THEN '已付' ELSE '未付' END AS PayState,CASE WHEN D.%1=1 THEN D.%2 ELSE NULL END AS %2")
        .arg(QLatin1String(state), QLatin1String(date));
}
const QString kSalesColumns = QStringLiteral(",CL.ClerkName AS SalesmanName,B.BuyerName AS BuyerName,"
                                             "CASE WHEN D.Largess=1 THEN '有' ELSE '无' END AS Gift");

QList<QPair<QString, HS>> moneyVariables(const char *storehouseVariable)
{
    return {{QStringLiteral("TableID"), HS::Number},  {QStringLiteral("TableDate"), HS::Date},
            {QString::fromLatin1(storehouseVariable), HS::Storehouse},
            {QStringLiteral("Client"), HS::Partner},  {QStringLiteral("Clerk"), HS::Handler},
            {QStringLiteral("Resume"), HS::Resume},   {QStringLiteral("Account"), HS::Account},
            {QStringLiteral("Cost"), HS::Settled},    {QStringLiteral("TotalCost"), HS::Open}};
}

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

BillViewerKind base(int id, const char *name, const char *bill, const char *dateLabel, const char *detail)
{
    BillViewerKind k;
    k.id = id;
    k.windowName = QStringLiteral("TFNew_") + QString::fromLatin1(name);
    k.caption = QStringLiteral("单据资料-") + QString::fromUtf8(bill);
    k.dateLabel = QString::fromUtf8(dateLabel);
    k.templateName = QStringLiteral("New_") + QString::fromLatin1(name);
    k.detailTable = QString::fromLatin1(detail);
    k.handlerLabels = {QStringLiteral("经手人：")};
    return k;
}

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

    BillViewerKind k = base(1, "Goods_stock_form", "进货单", "进货日期：", "BuyDetail");
    k.partnerLabel = QStringLiteral("供应商：");
    k.storehouses = {{QStringLiteral("收货仓库："), kReceived}};
    moneyFooter(k, "付款金额：", "应付余额：", "StoreName");
    k.extraColumns = QStringLiteral(",D.Cost,D.TotalCost") + stateColumns("PaymentStates", "PaymentDate");
    k.columns = {c("MerchandiseID", "商品编号"), c("MerchandiseName", "商品名称"), c("Unit", "单位"), c("Spec", "规格"),
                 c("ColorName", "颜色"), c("IMEI", "IMEI"), hidden("SN", "S/N号"), c("ConfigName", "配置"),
                 sum("Amount", "数量"), c("Cost", "单价"), sum("TotalCost", "总金额"), hidden("PayState", "付款状态"),
                 hidden("PaymentDate", "付款日期"), c("Remark", "备注")};
    out << k;

    k = base(2, "Goods_stock_untread", "进货退货单", "退货日期：", "BuyReturnDetail");
    k.partnerLabel = QStringLiteral("供应商：");
    k.storehouses = {{QStringLiteral("发货仓库："), kSent}};
    moneyFooter(k, "收款金额：", "应收余额：", "StoreName");
    k.extraColumns = QStringLiteral(",D.Cost") + stateColumns("GatheringStates", "GatheringDate");
    k.columns = {c("MerchandiseID", "商品编号"), c("MerchandiseName", "商品名称"), c("Unit", "单位"), c("Spec", "规格"),
                 c("ColorName", "颜色"), c("ConfigName", "配置"), c("IMEI", "IMEI"), hidden("SN", "S/N号"),
                 sum("Amount", "数量"), hidden("Cost", "单价"), hidden("PayState", "收款状态"),
                 hidden("GatheringDate", "收款日期"), c("Remark", "备注")};
    out << k;

    k = base(3, "Goods_sell", "销售单", "销售日期：", "SellDetail");
    k.partnerLabel = QStringLiteral("客户名称：");
    k.storehouses = {{QStringLiteral("发货仓库："), kSent}};
    moneyFooter(k, "收款金额：", "应收余额：", "Storehouse");
    k.extraColumns = QStringLiteral(",D.Cost,D.TotalCost") + stateColumns("GatheringStates", "GatheringDate") + kSalesColumns;
    k.salesJoins = true;
    k.columns = {c("MerchandiseID", "商品编号"), c("MerchandiseName", "商品名称"), c("Unit", "单位"), c("Spec", "规格"),
                 c("ConfigName", "配置"), c("IMEI", "IMEI"), hidden("SN", "S/N号"), c("ColorName", "颜色"),
                 sum("Amount", "数量"), c("Cost", "单价"), sum("TotalCost", "总金额"), c("Gift", "赠品"),
                 hidden("PayState", "收款状态"), hidden("GatheringDate", "收款日期"), c("SalesmanName", "业务员"),
                 c("BuyerName", "顾客资料"), c("Remark", "备注")};
    out << k;

    k = base(4, "Goods_sell_untread", "销售退货单", "退货日期：", "SellReturnDetail");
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

    k = base(5, "Goods_remove", "调拨单", "调拨日期：", "ExchangeDetail");
    k.storehouses = {{QStringLiteral("发货仓库："), kSent}, {QStringLiteral("收货仓库："), kReceived}};
    k.handlerLabels = {QStringLiteral("发货人："), QStringLiteral("收货人：")};
    k.secondHandlerSql = QStringLiteral("SELECT C.ClerkName FROM ExchangeMaster B JOIN Clerk C ON B.InClerkID=C.ClerkID "
                                        "WHERE B.OrderID=:o");
    k.columns = {c("MerchandiseID", "商品编号"), c("MerchandiseName", "商品名称"), c("Unit", "单位"), c("Spec", "规格"),
                 c("ConfigName", "配置"), c("IMEI", "IMEI"), hidden("SN", "S/N号"), c("ColorName", "颜色"),
                 sum("Amount", "数量"), c("Remark", "备注")};
    // As the transfer's own print: the receiving side is StoreName and Clerk.
    k.printVariables = {{QStringLiteral("TableID"), HS::Number},          {QStringLiteral("TableDate"), HS::Date},
                        {QStringLiteral("StoreName"), HS::SecondStorehouse}, {QStringLiteral("Client"), HS::Storehouse},
                        {QStringLiteral("Clerk"), HS::SecondHandler},     {QStringLiteral("Resume"), HS::Resume},
                        {QStringLiteral("Account"), HS::Handler}};
    out << k;

    const QList<ViewerColumn> inColumns{c("MerchandiseID", "商品编号"), c("MerchandiseName", "商品名称"), c("Unit", "单位"),
                                        c("Spec", "规格"), c("ColorName", "颜色"), c("ConfigName", "配置"), c("IMEI", "IMEI"),
                                        hidden("SN", "S/N号"), sum("Amount", "数量"), c("Cost", "单价"),
                                        sum("TotalCost", "总金额"), c("Remark", "备注")};
    const QList<ViewerColumn> outColumns{c("MerchandiseID", "商品编号"), c("MerchandiseName", "商品名称"), c("Unit", "单位"),
                                         c("Spec", "规格"), c("ConfigName", "配置"), c("IMEI", "IMEI"),
                                         hidden("SN", "S/N号"), c("ColorName", "颜色"), sum("Amount", "数量"),
                                         hidden("Cost", "单价"), c("Remark", "备注")};
    struct Family {
        int id;
        const char *name, *bill, *dateLabel, *detail, *partnerLabel;
        bool in;
    };
    const Family family[] = {{6, "Goods_overflow", "报溢单", "报溢日期：", "SpillDetail", "", true},
                             {7, "Goods_loss", "报损单", "报损日期：", "LoseDetail", "", false},
                             {8, "Goods_gain", "获赠单", "获赠日期：", "GainDetail", "赠送单位：", true},
                             {9, "Goods_confer", "赠送单", "赠送日期：", "LargessDetail", "获赠单位：", false}};
    for (const Family &f : family) {
        k = base(f.id, f.name, f.bill, f.dateLabel, f.detail);
        k.partnerLabel = QString::fromUtf8(f.partnerLabel);
        k.storehouses = {f.in ? qMakePair(QStringLiteral("收货仓库："), kReceived) : qMakePair(QStringLiteral("发货仓库："), kSent)};
        k.extraColumns = f.in ? QStringLiteral(",D.Cost,D.TotalCost") : QStringLiteral(",D.Cost");
        k.columns = f.in ? inColumns : outColumns;
        k.printVariables = stockVariables(*f.partnerLabel != 0);
        out << k;
    }
    return out;
}
