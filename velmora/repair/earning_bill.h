#pragma once
// 维修收入单: the money taken for repairs at one customer service point, a
// line per ticket with its cost, income, profit and fund account. Saving
// closes every ticket the bill names; no balance moves.
#include "money_bill_window.h"

const MoneyBillKind &repairIncomeBill();

using TFMaintain_earning = BillOf<TFMoneyBill, repairIncomeBill>;
