// The five money bill viewers as data on the bill viewer.
#include "bill_viewer.h"
#include "money_bill_window.h"

namespace {

using HS = HeaderSource;

ViewerColumn c(const char *field, const char *caption, bool visible = true, bool summed = false)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), visible, summed};
}

BillViewerKind base(int id, const char *name, const char *bill, const char *dateLabel, const char *partnerLabel)
{
    BillViewerKind k;
    k.id = id;
    k.windowName = QStringLiteral("TFNew_") + QString::fromLatin1(name);
    k.caption = QStringLiteral("单据资料-") + QString::fromUtf8(bill);
    k.dateLabel = QString::fromUtf8(dateLabel);
    k.partnerLabel = QString::fromUtf8(partnerLabel);
    k.handlerLabels = {QStringLiteral("经手人：")};
    k.templateName = QStringLiteral("New_") + QString::fromLatin1(name);
    k.totalField = QStringLiteral("Cost");
    k.printVariables = {{QStringLiteral("TableID"), HS::Number}, {QStringLiteral("TableDate"), HS::Date},
                        {QStringLiteral("Clerk"), HS::Handler},  {QStringLiteral("Resume"), HS::Resume}};
    if (*partnerLabel)
        k.printVariables.append({QStringLiteral("Client"), HS::Partner});
    return k;
}

// Receipt and payment: the account of the line as it was named that day.
BillViewerKind settlement(int id, const char *name, const char *bill, const char *dateLabel, const char *partnerLabel,
                          const char *detail, const char *storehouseColumn, const char *amount)
{
    BillViewerKind k = base(id, name, bill, dateLabel, partnerLabel);
    k.storehouses = {{QStringLiteral("仓库："), QString::fromUtf8(storehouseColumn)}};
    k.printVariables.append({QStringLiteral("StoreName"), HS::Storehouse});
    k.detailTable = QString::fromLatin1(detail);
    k.lineSql = QStringLiteral("SELECT OrderID,AccountName,IMEI,Cost,Remark FROM %1 WHERE OrderID=:o ORDER BY RecordID")
                    .arg(k.detailTable);
    k.columns = {c("OrderID", "单据号"), c("AccountName", "资金帐户"), c("IMEI", "IMEI", false),
                 c("Cost", amount, true, true), c("Remark", "备注")};
    return k;
}

BillViewerKind itemised(int id, const char *name, const char *bill, const char *dateLabel, const char *partnerLabel,
                        const char *detail, const char *item, const char *amount)
{
    BillViewerKind k = base(id, name, bill, dateLabel, partnerLabel);
    k.detailTable = QString::fromLatin1(detail);
    k.lineSql = QStringLiteral("SELECT OrderID,ItemName,AccountName,Cost,Remark FROM %1 WHERE OrderID=:o ORDER BY RecordID")
                    .arg(k.detailTable);
    k.columns = {c("OrderID", "单据号"), c("ItemName", item), c("AccountName", "资金帐户"), c("Cost", amount, true, true),
                 c("Remark", "备注")};
    return k;
}

} // namespace

void registerMoneyViewers()
{
    addBillViewerKind(settlement(10, "Money_gathering", "收款单", "收款日期：", "付款单位：", "GatheringDetail", "收货仓库",
                                 "收款金额"));
    addBillViewerKind(settlement(11, "Money_payment", "付款单", "付款日期：", "收款单位：", "PaymentDetail", "发货仓库",
                                 "付款金额"));
    addBillViewerKind(itemised(12, "Money_other_earning", "其它收入单", "收款日期：", "付款单位：", "OtherDetail", "收入项目",
                               "收入金额"));
    addBillViewerKind(itemised(13, "Money_charge", "费用单", "付款日期：", "收款单位：", "ChargeDetail", "支出项目", "支出金额"));

    // The transfer names its accounts as they are called now; a line whose
    // account is gone is still listed, with an empty name.
    BillViewerKind k = base(14, "Money_transfer", "提现、存款、转帐单", "日期：", "");
    k.detailTable = QStringLiteral("ChangeMoneyDetail");
    k.lineSql = QStringLiteral("SELECT D.OrderID,O.AccountName AS OutAccountName,D.Cost,I.AccountName AS InAccountName,D.Remark "
                               "FROM ChangeMoneyDetail D LEFT JOIN CostAccount O ON D.OutAccountID=O.AccountID "
                               "LEFT JOIN CostAccount I ON D.InAccountID=I.AccountID WHERE D.OrderID=:o ORDER BY D.RecordID");
    k.columns = {c("OrderID", "单据号"), c("OutAccountName", "付款帐户"), c("Cost", "金额", true, true),
                 c("InAccountName", "收款帐户"), c("Remark", "备注")};
    addBillViewerKind(k);
}
