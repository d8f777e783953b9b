/*
 * Holds the one table of bill kinds. makeKinds writes every entry, and billKinds builds the list
 * once and keeps it for the life of the program. billKind reads it by position, while the three
 * named lookups scan it through find and return a pointer into it. The position lookup works only
 * because the entries follow BillKindId exactly, so a new kind needs its enum value and its entry
 * at the same place.
 */
#include "bill_kinds.h"

namespace {

using F = BillFamily;
using Id = BillKindId;

QList<BillKindTables> makeKinds()
{
    // Twenty-two entries, one per BillKindId value and in the same order. Every key, name and
    // master table is distinct, so each lookup has at most one match. Fields left out keep their
    // defaults: the money kinds have no view, the repair kinds have no viewer, and the number and
    // repair kinds keep number 0. Numbers 1 to 14 follow the enum order of the goods and money
    // kinds. All four number kinds share the viewer TFNumber_details.
    return {
        {.id = Id::Purchase, .key = QStringLiteral("purchase"), .name = QStringLiteral("进货单"), .family = F::Goods,
         .master = QStringLiteral("BuyMaster"), .detail = QStringLiteral("BuyDetail"), .dateColumn = QStringLiteral("BuyDate"),
         .view = QStringLiteral("Buy"), .window = QStringLiteral("TFGoods_stock_form"),
         .viewer = QStringLiteral("TFNew_Goods_stock_form"), .number = 1},
        {.id = Id::PurchaseReturn, .key = QStringLiteral("purchaseReturn"), .name = QStringLiteral("进货退货单"),
         .family = F::Goods, .master = QStringLiteral("BuyReturnMaster"), .detail = QStringLiteral("BuyReturnDetail"),
         .dateColumn = QStringLiteral("ReturnDate"), .view = QStringLiteral("BuyReturn"),
         .window = QStringLiteral("TFGoods_stock_untread"), .viewer = QStringLiteral("TFNew_Goods_stock_untread"), .number = 2},
        {.id = Id::Sale, .key = QStringLiteral("sale"), .name = QStringLiteral("销售单"), .family = F::Goods,
         .master = QStringLiteral("SellMaster"), .detail = QStringLiteral("SellDetail"), .dateColumn = QStringLiteral("SellDate"),
         .view = QStringLiteral("Sell"), .window = QStringLiteral("TFGoods_sell"), .viewer = QStringLiteral("TFNew_Goods_sell"),
         .number = 3},
        {.id = Id::SaleReturn, .key = QStringLiteral("saleReturn"), .name = QStringLiteral("销售退货单"), .family = F::Goods,
         .master = QStringLiteral("SellReturnMaster"), .detail = QStringLiteral("SellReturnDetail"),
         .dateColumn = QStringLiteral("ReturnDate"), .view = QStringLiteral("SellReturn"),
         .window = QStringLiteral("TFGoods_sell_untread"), .viewer = QStringLiteral("TFNew_Goods_sell_untread"), .number = 4},
        {.id = Id::Transfer, .key = QStringLiteral("transfer"), .name = QStringLiteral("调拨单"), .family = F::Goods,
         .master = QStringLiteral("ExchangeMaster"), .detail = QStringLiteral("ExchangeDetail"),
         .dateColumn = QStringLiteral("ExchangeDate"), .view = QStringLiteral("Exchange"),
         .window = QStringLiteral("TFGoods_remove"), .viewer = QStringLiteral("TFNew_Goods_remove"), .number = 5},
        {.id = Id::Overflow, .key = QStringLiteral("overflow"), .name = QStringLiteral("报溢单"), .family = F::Goods,
         .master = QStringLiteral("SpillMaster"), .detail = QStringLiteral("SpillDetail"), .dateColumn = QStringLiteral("SpillDate"),
         .view = QStringLiteral("Spill"), .window = QStringLiteral("TFGoods_overflow"),
         .viewer = QStringLiteral("TFNew_Goods_overflow"), .number = 6},
        {.id = Id::Loss, .key = QStringLiteral("loss"), .name = QStringLiteral("报损单"), .family = F::Goods,
         .master = QStringLiteral("LoseMaster"), .detail = QStringLiteral("LoseDetail"), .dateColumn = QStringLiteral("LoseDate"),
         .view = QStringLiteral("Lose"), .window = QStringLiteral("TFGoods_loss"), .viewer = QStringLiteral("TFNew_Goods_loss"),
         .number = 7},
        {.id = Id::GiftReceived, .key = QStringLiteral("giftReceived"), .name = QStringLiteral("获赠单"), .family = F::Goods,
         .master = QStringLiteral("GainMaster"), .detail = QStringLiteral("GainDetail"), .dateColumn = QStringLiteral("GainDate"),
         .view = QStringLiteral("Gain"), .window = QStringLiteral("TFGoods_gain"), .viewer = QStringLiteral("TFNew_Goods_gain"),
         .number = 8},
        {.id = Id::GiftGiven, .key = QStringLiteral("giftGiven"), .name = QStringLiteral("赠送单"), .family = F::Goods,
         .master = QStringLiteral("LargessMaster"), .detail = QStringLiteral("LargessDetail"),
         .dateColumn = QStringLiteral("LargessDate"), .view = QStringLiteral("Largess"),
         .window = QStringLiteral("TFGoods_confer"), .viewer = QStringLiteral("TFNew_Goods_confer"), .number = 9},

        {.id = Id::Receipt, .key = QStringLiteral("receipt"), .name = QStringLiteral("收款单"), .family = F::Money,
         .master = QStringLiteral("GatheringMaster"), .detail = QStringLiteral("GatheringDetail"),
         .dateColumn = QStringLiteral("GatheringDate"), .window = QStringLiteral("TFMoney_gathering"),
         .viewer = QStringLiteral("TFNew_Money_gathering"), .number = 10},
        {.id = Id::Payment, .key = QStringLiteral("payment"), .name = QStringLiteral("付款单"), .family = F::Money,
         .master = QStringLiteral("PaymentMaster"), .detail = QStringLiteral("PaymentDetail"),
         .dateColumn = QStringLiteral("PaymentDate"), .window = QStringLiteral("TFMoney_payment"),
         .viewer = QStringLiteral("TFNew_Money_payment"), .number = 11},
        // Other income and expenses keep the receipt's and the payment's date column names.
        {.id = Id::OtherIncome, .key = QStringLiteral("otherIncome"), .name = QStringLiteral("其它收入单"), .family = F::Money,
         .master = QStringLiteral("OtherMaster"), .detail = QStringLiteral("OtherDetail"),
         .dateColumn = QStringLiteral("GatheringDate"), .window = QStringLiteral("TFMoney_other_earning"),
         .viewer = QStringLiteral("TFNew_Money_other_earning"), .number = 12},
        {.id = Id::Expense, .key = QStringLiteral("expense"), .name = QStringLiteral("费用单"), .family = F::Money,
         .master = QStringLiteral("ChargeMaster"), .detail = QStringLiteral("ChargeDetail"),
         .dateColumn = QStringLiteral("PaymentDate"), .window = QStringLiteral("TFMoney_charge"),
         .viewer = QStringLiteral("TFNew_Money_charge"), .number = 13},
        {.id = Id::MoneyTransfer, .key = QStringLiteral("moneyTransfer"), .name = QStringLiteral("提现、存款、转帐单"),
         .family = F::Money, .master = QStringLiteral("ChangeMoneyMaster"), .detail = QStringLiteral("ChangeMoneyDetail"),
         .dateColumn = QStringLiteral("ChangeMoneyDate"), .window = QStringLiteral("TFMoney_transfer"),
         .viewer = QStringLiteral("TFNew_Money_transfer"), .number = 14},

        // The number sale is dated in BuyDate, as the stock-in.
        {.id = Id::NumberIn, .key = QStringLiteral("numberIn"), .name = QStringLiteral("号码入库单"), .family = F::Numbers,
         .master = QStringLiteral("NumberBuyMaster"), .detail = QStringLiteral("NumberBuyDetail"),
         .dateColumn = QStringLiteral("BuyDate"), .view = QStringLiteral("hmrk_view"),
         .window = QStringLiteral("TFNumber_operation_stock"), .viewer = QStringLiteral("TFNumber_details")},
        {.id = Id::NumberSale, .key = QStringLiteral("numberSale"), .name = QStringLiteral("号码销售单"), .family = F::Numbers,
         .master = QStringLiteral("NumberSellMaster"), .detail = QStringLiteral("NumberSellDetail"),
         .dateColumn = QStringLiteral("BuyDate"), .view = QStringLiteral("hmxs_view"),
         .window = QStringLiteral("TFNumber_operation_sell"), .viewer = QStringLiteral("TFNumber_details")},
        {.id = Id::NumberTransfer, .key = QStringLiteral("numberTransfer"), .name = QStringLiteral("号码调拨单"),
         .family = F::Numbers, .master = QStringLiteral("NumberExchangeMaster"),
         .detail = QStringLiteral("NumberExchangeDetail"), .dateColumn = QStringLiteral("ExchangeDate"),
         .view = QStringLiteral("hmdb_view"), .window = QStringLiteral("TFNumber_operation_remove"),
         .viewer = QStringLiteral("TFNumber_details")},
        {.id = Id::NumberLoss, .key = QStringLiteral("numberLoss"), .name = QStringLiteral("号码报损单"), .family = F::Numbers,
         .master = QStringLiteral("NumberLoseMaster"), .detail = QStringLiteral("NumberLoseDetail"),
         .dateColumn = QStringLiteral("LoseDate"), .view = QStringLiteral("hmbs_view"),
         .window = QStringLiteral("TFNumber_operation_loss"), .viewer = QStringLiteral("TFNumber_details")},

        {.id = Id::SendForRepair, .key = QStringLiteral("sendForRepair"), .name = QStringLiteral("送修单"),
         .family = F::Repair, .master = QStringLiteral("SendMaintainMaster"), .detail = QStringLiteral("SendMaintainDetail"),
         .dateColumn = QStringLiteral("gaindate"), .view = QStringLiteral("wxsx1_view"),
         .window = QStringLiteral("TFMaintain_return")},
        // Spare parts taken out of stock for the workshop, and sent back to a supplier.
        {.id = Id::PartsConsumption, .key = QStringLiteral("partsConsumption"), .name = QStringLiteral("零件消耗单"),
         .family = F::Repair, .master = QStringLiteral("PartExpendMaster"), .detail = QStringLiteral("PartExpendDetail"),
         .dateColumn = QStringLiteral("ExpendDate"), .view = QStringLiteral("PartExpend"),
         .window = QStringLiteral("TFMaintain_consume")},
        {.id = Id::PartsReturn, .key = QStringLiteral("partsReturn"), .name = QStringLiteral("零件退件单"),
         .family = F::Repair, .master = QStringLiteral("PartReturnMaster"), .detail = QStringLiteral("PartReturnDetail"),
         .dateColumn = QStringLiteral("ReturnDate"), .view = QStringLiteral("PartReturn"),
         .window = QStringLiteral("TFMaintain_accessory")},
        // Money taken for repairs; its lines close the tickets they name.
        {.id = Id::RepairIncome, .key = QStringLiteral("repairIncome"), .name = QStringLiteral("维修收入单"),
         .family = F::Repair, .master = QStringLiteral("MaintainEarningMaster"),
         .detail = QStringLiteral("MaintainEarningDetail"), .dateColumn = QStringLiteral("GatheringDate"),
         .view = QStringLiteral("wxsr_view"), .window = QStringLiteral("TFMaintain_earning")},
    };
}

// Linear scan in enum order that returns the first entry the predicate accepts. The pointer refers
// into the static list, so it stays valid after the call.
template <typename Match>
const BillKindTables *find(Match match)
{
    for (const BillKindTables &k : billKinds())
        if (match(k))
            return &k;
    // Null when no entry matches. Callers of the named lookups must check for it.
    return nullptr;
}

} // namespace

const QList<BillKindTables> &billKinds()
{
    // Built on first use only. C++ guarantees a function-local static is initialised once, even
    // when several threads reach it at the same time.
    static const QList<BillKindTables> kinds = makeKinds();
    return kinds;
}

// Indexes by the enum's numeric value. For example, Sale is 2, which gives the SellMaster entry
// with number 3.
const BillKindTables &billKind(BillKindId id) { return billKinds().at(qsizetype(id)); }

const BillKindTables *billKindByKey(const QString &key)
{
    // Exact and case-sensitive: "saleReturn" finds the sale-return kind, while "SaleReturn" gives
    // null.
    return find([&](const BillKindTables &k) { return k.key == key; });
}

const BillKindTables *billKindByMaster(const QString &masterTable)
{
    // Case is ignored only here, so "buymaster" and "BUYMASTER" both find the purchase kind.
    return find([&](const BillKindTables &k) { return k.master.compare(masterTable, Qt::CaseInsensitive) == 0; });
}

const BillKindTables *billKindNamed(const QString &name)
{
    // Compares against the caption exactly, so "销售单" gives the sale kind.
    return find([&](const BillKindTables &k) { return k.name == name; });
}
