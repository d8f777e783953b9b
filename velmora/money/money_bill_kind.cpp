/*
 * Builds the five money bill kinds as data. Each builder starts from the kind's table entry via
 * kindFromTable, then sets labels, the order of header boxes and buttons, line shape, columns,
 * messages, balance direction, checks and report name. settlement() serves receipt and payment,
 * itemised() other income and expense, and transfer() the transfer bill. Each public accessor
 * builds its kind on the first call into a function-local static and hands out that one instance.
 */
#include "money_bill_kind.h"

#include "bill_kinds.h"

namespace {

using store::BalanceDirection;

// Fills a column positionally: field name (Latin-1), caption (UTF-8, for the Chinese text), true
// as the third member, then the ellipsis and summed flags.
MoneyColumn c(const char *field, const char *caption, bool ellipsis = false, bool summed = false)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), true, ellipsis, summed};
}
// A hidden column carries only a field: no caption, and false in every flag.
MoneyColumn hidden(const char *field) { return {QString::fromLatin1(field), {}, false, false, false}; }

// The payer messages serve the receipt and other-income bills, and the payee messages serve the
// payment and expense bills.
const QString kPayerMissing = QStringLiteral("请选择付款单位，便于应收应付统计。");
const QString kPayerUnknown = QStringLiteral("往来单位中没有该付款单位。");
const QString kPayeeMissing = QStringLiteral("请选择收款单位，便于应收应付统计。");
const QString kPayeeUnknown = QStringLiteral("往来单位中没有该收款单位。");

MoneyBillKind fromTable(BillKindId id) { return kindFromTable<MoneyBillKind>(id); }

MoneyBillKind settlement(bool receipt)
{
    MoneyBillKind k = fromTable(receipt ? BillKindId::Receipt : BillKindId::Payment);
    k.dateLabel = receipt ? QStringLiteral("收款日期：") : QStringLiteral("付款日期：");
    // On a receipt the partner is the one who pays; on a payment it is the one paid.
    k.partnerLabel = receipt ? QStringLiteral("付款单位：") : QStringLiteral("收款单位：");
    k.hasStorehouse = true;
    k.header = {MoneyHeaderBox::Number, MoneyHeaderBox::Partner, MoneyHeaderBox::Date, MoneyHeaderBox::Clerk,
                MoneyHeaderBox::Storehouse};
    k.buttons = {MoneyButton::Save, MoneyButton::Close, MoneyButton::Delete, MoneyButton::Add, MoneyButton::Print,
                 MoneyButton::Export};
    k.shape = MoneyLineShape::Account;
    k.columns = {hidden("RecordID"), hidden("OrderID"), hidden("AccountID"), hidden("IMEI"),
                 c("AccountName", "资金帐户", true),
                 receipt ? c("Cost", "收款金额", false, true) : c("Cost", "付款金额", false, true), c("Remark", "备注")};
    k.messages.noPartner = receipt ? kPayerMissing : kPayeeMissing;
    k.messages.badPartner = receipt ? kPayerUnknown : kPayeeUnknown;
    // Credit for receipts and Debit for payments. The limit check applies only to receipts, and
    // each line's account is looked up again while saving only on payments.
    k.balance = receipt ? BalanceDirection::Credit : BalanceDirection::Debit;
    k.checksLimit = receipt;
    k.checksAccounts = !receipt;
    k.reportName = receipt ? QStringLiteral("Money_gathering") : QStringLiteral("Money_payment");
    return k;
}

MoneyBillKind itemised(bool income)
{
    MoneyBillKind k = fromTable(income ? BillKindId::OtherIncome : BillKindId::Expense);
    k.dateLabel = income ? QStringLiteral("收款日期：") : QStringLiteral("付款日期：");
    k.partnerLabel = income ? QStringLiteral("付款单位：") : QStringLiteral("收款单位：");
    k.header = {MoneyHeaderBox::Number, MoneyHeaderBox::Clerk, MoneyHeaderBox::Date, MoneyHeaderBox::Partner};
    k.buttons = {MoneyButton::Delete, MoneyButton::Add, MoneyButton::Save, MoneyButton::Close, MoneyButton::Print,
                 MoneyButton::Export};
    k.shape = MoneyLineShape::ItemAndAccount;
    // 0 opens the item dialog on income and 1 on expense.
    k.itemType = income ? 0 : 1;
    k.columns = {hidden("RecordID"), hidden("OrderID"), hidden("ItemID"), hidden("AccountID"),
                 income ? c("ItemName", "收入项目") : c("ItemName", "支出项目"),
                 income ? c("Cost", "收入金额", false, true) : c("Cost", "支出金额", false, true),
                 c("AccountName", "资金帐户", true), c("Remark", "备注")};
    k.messages.noPartner = income ? kPayerMissing : kPayeeMissing;
    k.messages.badPartner = income ? kPayerUnknown : kPayeeUnknown;
    k.messages.noItem = income ? QStringLiteral("请选择收入项目。") : QStringLiteral("请选择支出项目。");
    // An empty bill asks for an item rather than giving the default account message.
    k.messages.noLines = k.messages.noItem;
    k.balance = income ? BalanceDirection::Credit : BalanceDirection::Debit;
    // Both itemised kinds ask before a partner's limit is passed.
    k.checksLimit = true;
    k.checksAccounts = !income;
    k.reportName = income ? QStringLiteral("Money_other_earning") : QStringLiteral("Money_charge");
    return k;
}

MoneyBillKind transfer()
{
    MoneyBillKind k = fromTable(BillKindId::MoneyTransfer);
    k.dateLabel = QStringLiteral("日期：");
    // No partnerLabel is set, so hasPartner() is false, and the partner checks are skipped;
    // postsBalance is cleared as well below.
    k.header = {MoneyHeaderBox::Number, MoneyHeaderBox::Clerk, MoneyHeaderBox::Date};
    // No 增加: the line is typed into the grid.
    k.buttons = {MoneyButton::Save, MoneyButton::Close, MoneyButton::Delete, MoneyButton::Print, MoneyButton::Export};
    k.shape = MoneyLineShape::TwoAccounts;
    // Unlike the other kinds, the amount column here is not marked summed.
    k.columns = {hidden("RecordID"), hidden("OrderID"), hidden("OutAccountID"), hidden("InAccountID"),
                 c("OutAccountName", "付款帐户", true), c("Cost", "金额"), c("InAccountName", "收款帐户", true),
                 c("Remark", "备注")};
    k.footerCaption = QStringLiteral("合计:");
    k.postsBalance = false;
    k.reportName = QStringLiteral("Money_transfer");
    return k;
}

} // namespace

const MoneyBillKind &gatheringBill()
{
    // C++ initialises a function-local static once, on the first call, so later calls return the
    // same object.
    static const MoneyBillKind k = settlement(true);
    return k;
}
const MoneyBillKind &paymentBill()
{
    static const MoneyBillKind k = settlement(false);
    return k;
}
const MoneyBillKind &otherEarningBill()
{
    static const MoneyBillKind k = itemised(true);
    return k;
}
const MoneyBillKind &chargeBill()
{
    static const MoneyBillKind k = itemised(false);
    return k;
}
const MoneyBillKind &moneyTransferBill()
{
    static const MoneyBillKind k = transfer();
    return k;
}
