#pragma once
// Every bill kind's tables, date column, line view, window, viewer and kind
// number, stated once. The schema, the bill kinds of goods, money, numbers and
// repair, the search centre, the viewers and the deep check read them here.
//
// Bill numbers carry no prefix of their kind: each kind numbers from its
// master table (NextOrderID), so the master table is the number source.
#include <QList>
#include <QString>

enum class BillFamily { Goods, Money, Numbers, Repair };

enum class BillKindId {
    Purchase,       // 进货单
    PurchaseReturn, // 进货退货单
    Sale,           // 销售单
    SaleReturn,     // 销售退货单
    Transfer,       // 调拨单
    Overflow,       // 报溢单
    Loss,           // 报损单
    GiftReceived,   // 获赠单
    GiftGiven,      // 赠送单
    Receipt,        // 收款单
    Payment,        // 付款单
    OtherIncome,    // 其它收入单
    Expense,        // 费用单
    MoneyTransfer,  // 提现、存款、转帐单
    NumberIn,       // 号码入库单
    NumberSale,     // 号码销售单
    NumberTransfer, // 号码调拨单
    NumberLoss,     // 号码报损单
    SendForRepair,  // 送修单
    PartsConsumption, // 零件消耗单
    PartsReturn,      // 零件退件单
    RepairIncome,     // 维修收入单
};

struct BillKindTables {
    BillKindId id;
    QString key;  // "purchase": stable text for messages and look-ups
    QString name; // 进货单: the caption, the menu command, the search centre's 单据类型
    BillFamily family;
    QString master, detail;
    QString dateColumn;  // the master's
    QString view = {};   // one row per line with its master's columns; empty: none
    QString window;      // the bill window's object name
    QString viewer = {}; // the read-only viewer's object name; empty: none
    int number = 0;      // the search centre's and the viewers' kind number; 0: not there
};

// All kinds, in the order of BillKindId.
const QList<BillKindTables> &billKinds();
const BillKindTables &billKind(BillKindId id);
// By key, master table or name (case-insensitive for the table); null when none.
const BillKindTables *billKindByKey(const QString &key);
const BillKindTables *billKindByMaster(const QString &masterTable);
const BillKindTables *billKindNamed(const QString &name);

// A bill window's descriptor (goods, money or number kind) with its window,
// caption, tables and date column taken from the table.
template <class Kind>
Kind kindFromTable(BillKindId id)
{
    const BillKindTables &t = billKind(id);
    Kind k;
    k.windowName = t.window;
    k.caption = t.name;
    k.masterTable = t.master;
    k.detailTable = t.detail;
    k.dateColumn = t.dateColumn;
    return k;
}
