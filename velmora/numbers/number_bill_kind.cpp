/*
 * Describes the four number bills as data. Each builder starts from what kindFromTable gives for
 * its BillKindId, then sets the header labels, the stock effect, the line columns, the save checks
 * with their messages in order, the selection flags and the print template's variable names. Each
 * public getter builds its kind once into a function-local static and returns a reference to it,
 * so every caller shares one instance. messageOf looks a check's text up in that kind's list.
 */
#include "number_bill_kind.h"

#include "bill_kinds.h"

namespace {

// A shown column; after the visible flag true, the ellipsis, summed and read-only flags pass
// through in that order.
NumberColumn c(const char *field, const char *caption, bool ellipsis = false, bool summed = false, bool readOnly = false)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), true, ellipsis, summed, readOnly};
}
// A column the lines carry but the grid does not show: no caption and every flag false.
NumberColumn hidden(const char *field) { return {QString::fromLatin1(field), {}, false, false, false, false}; }
NumberCheckStep step(NumberCheck check, const char *message = "") { return {check, QString::fromUtf8(message)}; }

// Messages shared by several kinds, used with the same step in each.
const char *const kNoLines = "请输入号码。";
const char *const kNoClerk = "请选择经手人。";
const char *const kDuplicate = "单据号不能相同。";
const char *const kNoNumber = "请输入单据号。";

NumberBillKind fromTable(BillKindId id) { return kindFromTable<NumberBillKind>(id); }

NumberBillKind stockIn()
{
    NumberBillKind k = fromTable(BillKindId::NumberIn);
    k.dateLabel = QStringLiteral("入库日期：");
    k.storehouseLabel = QStringLiteral("收货仓库：");
    k.effect = NumberEffect::In;
    // Only in the stock-in is the card column editable; Cost is summed.
    k.columns = {hidden("RecordID"), hidden("OrderID"), c("Number", "号码"), c("SN", "卡号"),
                 c("Cost", "单价", false, true), c("Remark", "备注")};
    // The type is checked too: numbers without one would land on no head row.
    k.checks = {step(NumberCheck::Number, kNoNumber), step(NumberCheck::Storehouse, "请选择收货仓库。"),
                step(NumberCheck::KnownStorehouse, "请选择收货仓库。"), step(NumberCheck::Type, "请选择类型。"),
                step(NumberCheck::Lines, kNoLines), step(NumberCheck::Duplicate, kDuplicate),
                step(NumberCheck::Clerk, kNoClerk)};
    k.noStorehouse = QStringLiteral("请选择收货仓库。");
    k.reportName = QStringLiteral("hmsr");
    k.dateVariable = QStringLiteral("rkrq");
    k.storeVariable = QStringLiteral("shck");
    return k;
}

NumberBillKind sale()
{
    NumberBillKind k = fromTable(BillKindId::NumberSale);
    k.dateLabel = QStringLiteral("销售日期：");
    k.storehouseLabel = QStringLiteral("销售仓库：");
    k.effect = NumberEffect::Sell;
    // In the sale the card is read-only, the clerk and buyer columns have an ellipsis, and both
    // Cost and TotalCost are summed.
    k.columns = {hidden("RecordID"), hidden("OrderID"), hidden("NumberType"), hidden("ClerkID"), hidden("BuyerID"),
                 c("Number", "号码"), c("SN", "卡号", false, false, true), c("ClerkName", "业务员", true),
                 c("Cost", "金额", false, true), c("TotalCost", "返利", false, true), c("BuyerName", "顾客资料", true),
                 c("Remark", "备注")};
    // The sale's order differs from the stock-in's: the handler is checked before the duplicate
    // number, and the fund account comes last.
    k.checks = {step(NumberCheck::Number, kNoNumber), step(NumberCheck::Storehouse, "请选择销售仓库。"),
                step(NumberCheck::KnownStorehouse, "请选择正确的销售仓库。"), step(NumberCheck::Lines, kNoLines),
                step(NumberCheck::Clerk, kNoClerk), step(NumberCheck::Duplicate, kDuplicate),
                step(NumberCheck::Account, "请选择正确的资金帐户。")};
    k.noStorehouse = QStringLiteral("请选择销售仓库。");
    k.selectTag = 1;
    k.reportName = QStringLiteral("hmxs");
    k.dateVariable = QStringLiteral("xsrq");
    k.storeVariable = QStringLiteral("xsck");
    return k;
}

NumberBillKind transfer()
{
    NumberBillKind k = fromTable(BillKindId::NumberTransfer);
    k.dateLabel = QStringLiteral("调拨日期：");
    k.storehouseLabel = QStringLiteral("调出仓库：");
    k.inStorehouseLabel = QStringLiteral("调入仓库：");
    k.effect = NumberEffect::Move;
    k.columns = {hidden("RecordID"), hidden("OrderID"), hidden("NumberType"), c("Number", "号码"),
                 c("SN", "卡号", false, false, true), c("Remark", "备注")};
    // Only the transfer checks a receiving warehouse; here the handler comes before the duplicate
    // number.
    k.checks = {step(NumberCheck::Number, kNoNumber), step(NumberCheck::Storehouse, "请选择调出仓库。"),
                step(NumberCheck::KnownStorehouse, "请选择调出仓库。"), step(NumberCheck::InStorehouse, "请选择调入仓库。"),
                step(NumberCheck::Lines, kNoLines), step(NumberCheck::Clerk, kNoClerk),
                step(NumberCheck::Duplicate, kDuplicate)};
    k.noStorehouse = QStringLiteral("请选择调出仓库。");
    k.selectTag = 0;
    // Both flags are set only on the transfer and the loss.
    k.stopsWithoutCandidates = true;
    k.enterInNumberPicks = true;
    k.reportName = QStringLiteral("hmdb");
    k.dateVariable = QStringLiteral("dbrq");
    k.storeVariable = QStringLiteral("dcck");
    k.inStoreVariable = QStringLiteral("drck");
    return k;
}

NumberBillKind loss()
{
    NumberBillKind k = fromTable(BillKindId::NumberLoss);
    k.dateLabel = QStringLiteral("报损日期：");
    k.storehouseLabel = QStringLiteral("报损仓库：");
    k.effect = NumberEffect::Lose;
    k.columns = {hidden("RecordID"), hidden("OrderID"), hidden("NumberType"), c("Number", "号码"),
                 c("SN", "卡号", false, false, true), c("Remark", "备注")};
    // The loss checks the duplicate number before the handler.
    k.checks = {step(NumberCheck::Number, kNoNumber), step(NumberCheck::Storehouse, "请选择报损仓库。"),
                step(NumberCheck::KnownStorehouse, "请选择正确的报损仓库。"), step(NumberCheck::Lines, kNoLines),
                step(NumberCheck::Duplicate, kDuplicate), step(NumberCheck::Clerk, kNoClerk)};
    k.noStorehouse = QStringLiteral("请选择报损仓库。");
    k.selectTag = 2;
    k.stopsWithoutCandidates = true;
    k.enterInNumberPicks = true;
    // Only the loss takes over the number's remark.
    k.copiesRemark = true;
    k.reportName = QStringLiteral("hmbs");
    k.dateVariable = QStringLiteral("bsrq");
    k.storeVariable = QStringLiteral("bsck");
    return k;
}

} // namespace

// Returns the first step's text for that check, or an empty string when the kind does not make the
// check, e.g. Account for every kind but the sale.
QString NumberBillKind::messageOf(NumberCheck check) const
{
    for (const NumberCheckStep &s : checks)
        if (s.check == check)
            return s.message;
    return {};
}

const NumberBillKind &numberStockInBill()
{
    // Built on the first call; a function-local static is initialised only once, even when several
    // threads call the getter at the same time.
    static const NumberBillKind k = stockIn();
    return k;
}
const NumberBillKind &numberSaleBill()
{
    static const NumberBillKind k = sale();
    return k;
}
const NumberBillKind &numberTransferBill()
{
    static const NumberBillKind k = transfer();
    return k;
}
const NumberBillKind &numberLossBill()
{
    static const NumberBillKind k = loss();
    return k;
}
