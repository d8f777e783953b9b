// The five money bill viewers as data on the bill viewer.
#include "bill_kinds.h"
#include "bill_viewer.h"
#include "money_bill_window.h"

namespace {

using HS = HeaderSource;

// Builds one viewer column; visible defaults to true and summed to false, so c("IMEI", "IMEI",
// false) is a hidden column.
ViewerColumn c(const char *field, const char *caption, bool visible = true, bool summed = false)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), visible, summed};
}

BillViewerKind base(BillKindId kind, const char *dateLabel, const char *partnerLabel)
{
    const BillKindTables &t = billKind(kind);
    BillViewerKind k;
    k.id = t.number;
    k.windowName = t.viewer;
    k.caption = QStringLiteral("单据资料-") + t.name;
    k.dateLabel = QString::fromUtf8(dateLabel);
    k.partnerLabel = QString::fromUtf8(partnerLabel);
    k.handlerLabels = {QStringLiteral("经手人：")};
    k.templateName = t.viewer.mid(2); // TFNew_Money_charge → New_Money_charge
    k.detailTable = t.detail;
    // Every money viewer totals the Cost field.
    k.totalField = QStringLiteral("Cost");
    k.printVariables = {{QStringLiteral("TableID"), HS::Number}, {QStringLiteral("TableDate"), HS::Date},
                        {QStringLiteral("Clerk"), HS::Handler},  {QStringLiteral("Resume"), HS::Resume}};
    // An empty partner label, as the transfer passes, leaves out the Client print variable.
    if (*partnerLabel)
        k.printVariables.append({QStringLiteral("Client"), HS::Partner});
    return k;
}

// Receipt and payment: the account of the line as it was named that day.
BillViewerKind settlement(BillKindId kind, const char *dateLabel, const char *partnerLabel, const char *storehouseColumn,
                          const char *amount)
{
    BillViewerKind k = base(kind, dateLabel, partnerLabel);
    // Only receipt and payment show a storehouse, read from the given master column and printed as
    // StoreName.
    k.storehouses = {{QStringLiteral("仓库："), QString::fromUtf8(storehouseColumn)}};
    k.printVariables.append({QStringLiteral("StoreName"), HS::Storehouse});
    // The account name is read from the detail row itself, whereas the transfer below joins
    // CostAccount.
    k.lineSql = QStringLiteral("SELECT OrderID,AccountName,IMEI,Cost,Remark FROM %1 WHERE OrderID=:o ORDER BY RecordID")
                    .arg(k.detailTable);
    k.columns = {c("OrderID", "单据号"), c("AccountName", "资金帐户"), c("IMEI", "IMEI", false),
                 c("Cost", amount, true, true), c("Remark", "备注")};
    return k;
}

BillViewerKind itemised(BillKindId kind, const char *dateLabel, const char *partnerLabel, const char *item,
                        const char *amount)
{
    BillViewerKind k = base(kind, dateLabel, partnerLabel);
    k.lineSql = QStringLiteral("SELECT OrderID,ItemName,AccountName,Cost,Remark FROM %1 WHERE OrderID=:o ORDER BY RecordID")
                    .arg(k.detailTable);
    k.columns = {c("OrderID", "单据号"), c("ItemName", item), c("AccountName", "资金帐户"), c("Cost", amount, true, true),
                 c("Remark", "备注")};
    return k;
}

} // namespace

void registerMoneyViewers()
{
    // Receipt and payment share one shape and differ only in captions and storehouse column; other
    // income and expense do the same with the itemised shape.
    addBillViewerKind(settlement(BillKindId::Receipt, "收款日期：", "付款单位：", "收货仓库", "收款金额"));
    addBillViewerKind(settlement(BillKindId::Payment, "付款日期：", "收款单位：", "发货仓库", "付款金额"));
    addBillViewerKind(itemised(BillKindId::OtherIncome, "收款日期：", "付款单位：", "收入项目", "收入金额"));
    addBillViewerKind(itemised(BillKindId::Expense, "付款日期：", "收款单位：", "支出项目", "支出金额"));

    // The transfer names its accounts as they are called now; a line whose
    // account is gone is still listed, with an empty name.
    BillViewerKind k = base(BillKindId::MoneyTransfer, "日期：", "");
    k.lineSql = QStringLiteral("SELECT D.OrderID,O.AccountName AS OutAccountName,D.Cost,I.AccountName AS InAccountName,D.Remark "
                               "FROM %1 D LEFT JOIN CostAccount O ON D.OutAccountID=O.AccountID "
                               "LEFT JOIN CostAccount I ON D.InAccountID=I.AccountID WHERE D.OrderID=:o ORDER BY D.RecordID")
                    .arg(k.detailTable);
    // The Cost column sits between the two account columns and is the only summed one.
    k.columns = {c("OrderID", "单据号"), c("OutAccountName", "付款帐户"), c("Cost", "金额", true, true),
                 c("InAccountName", "收款帐户"), c("Remark", "备注")};
    addBillViewerKind(k);
}
