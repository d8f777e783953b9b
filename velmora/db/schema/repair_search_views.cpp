// The views the repair search and its bill viewers read: for each kind a
// search view (one row per bill line, names in place of IDs, under the
// captions the search conditions name), a header view (one row per bill) and
// a lines view (one row per line, by bill number).
// A search view's 单据号 is the line's: a DISTINCT over the master's key lets
// SQLite walk the whole master table in key order instead of its dated index.
#include "../bill_kinds.h"
#include "dsl.h"

using namespace schemadsl;

namespace {

// Builds one CREATE VIEW statement, captured by value in the lambda and returned unchanged
// whatever the dialect.
ViewDef searchView(const QString &name, const QString &select)
{
    const QString sql = QStringLiteral("CREATE VIEW %1 AS %2").arg(name, select);
    return {name, [sql](const Dialect &) { return QStringList{sql}; }, {}};
}

// Master M and its lines D.
QString withLines(const BillKindTables &kind, const QString &masterKey = QStringLiteral("OrderID"))
{
    // masterKey names the master's key column on the ON side. The send-for-repair master spells it
    // Orderid, so its call passes that, and the join reads D.OrderID = M.Orderid.
    return QStringLiteral(" FROM %1 M JOIN %2 D ON D.OrderID = M.%3").arg(kind.master, kind.detail, masterKey);
}

// Each kind adds three views: a search view with one row per line, a header view read from the
// master alone, and a lines view read from the detail alone.
void partsConsumption(SchemaPart &p)
{
    const BillKindTables &k = billKind(BillKindId::PartsConsumption);
    // The names are LEFT JOINed, so a bill whose warehouse or handler has been removed still
    // appears, with a null name.
    const QString names = QStringLiteral(" LEFT JOIN Storehouse S ON S.StorehouseID = M.StorehouseID "
                                         "LEFT JOIN Clerk K ON K.ClerkID = M.ClerkID");
    // One row per line: a bill with three lines matches a search three times, each row carrying
    // the line's own OrderID.
    p.views << searchView(QStringLiteral("wxty4_view"),
                          QStringLiteral("SELECT D.OrderID AS \"单据号\", M.%1 AS \"消耗日期\", S.StorehouseName AS \"消耗仓库\", "
                                         "D.MerchandiseID AS \"编号\", D.MerchandiseName AS \"商品名称\", "
                                         "K.ClerkName AS \"经手人\"")
                                  .arg(k.dateColumn) +
                              withLines(k) + names);
    // Reads only the master, so a bill with no lines still has its header row.
    p.views << searchView(QStringLiteral("wxdjzlz1_view"),
                          QStringLiteral("SELECT M.OrderID AS \"单据号\", M.%1 AS \"消耗日期\", S.StorehouseName AS \"消耗仓库\", "
                                         "K.ClerkName AS \"经手人\", M.Resume AS \"备注\" FROM %2 M")
                                  .arg(k.dateColumn, k.master) +
                              names);
    // No join at all. OrderID keeps its own column name, unlike the captioned columns, so a viewer
    // can pick one bill's lines by number.
    p.views << searchView(QStringLiteral("wxdjzlm1_view"),
                          QStringLiteral("SELECT D.RecordID, D.OrderID, D.MerchandiseID AS \"商品编号\", "
                                         "D.MerchandiseName AS \"商品名称\", D.Unit AS \"单位\", D.Spec AS \"规格\", "
                                         "D.Amount AS \"数量\", D.Cost AS \"单价\", D.TotalCost AS \"总金额\", "
                                         "D.Remark AS \"备注\" FROM %1 D")
                                  .arg(k.detail));
}

// The return adds the supplier to the search and header, and the ticket to the search and lines.
void partsReturn(SchemaPart &p)
{
    const BillKindTables &k = billKind(BillKindId::PartsReturn);
    // Warehouse, supplier and handler are all optional joins, so missing partner rows leave null
    // names rather than dropping the bill.
    const QString names = QStringLiteral(" LEFT JOIN Storehouse S ON S.StorehouseID = M.StorehouseID "
                                         "LEFT JOIN Client C ON C.ClientID = M.ClientID "
                                         "LEFT JOIN Clerk K ON K.ClerkID = M.ClerkID");
    p.views << searchView(QStringLiteral("wxty3_view"),
                          QStringLiteral("SELECT D.OrderID AS \"单据号\", M.%1 AS \"退件日期\", C.ClientName AS \"往来单位\", "
                                         "D.MaintainID AS \"维修单号\", S.StorehouseName AS \"出货仓库\", "
                                         "D.MerchandiseID AS \"编号\", D.MerchandiseName AS \"商品名称\", "
                                         "K.ClerkName AS \"经手人\"")
                                  .arg(k.dateColumn) +
                              withLines(k) + names);
    // The account name is looked up through the master's AccountID. Where AccountID is null, or
    // names no account, 资金帐户 is null.
    p.views << searchView(QStringLiteral("wxdjzlz2_view"),
                          QStringLiteral("SELECT M.OrderID AS \"单据号\", M.%1 AS \"录入日期\", S.StorehouseName AS \"出货仓库\", "
                                         "M.Number AS \"站码\", C.ClientName AS \"供应商\", K.ClerkName AS \"经手人\", "
                                         "A.AccountName AS \"资金帐户\", M.Resume AS \"备注\" FROM %2 M")
                                  .arg(k.dateColumn, k.master) +
                              names + QStringLiteral(" LEFT JOIN CostAccount A ON A.AccountID = M.AccountID"));
    // Same shape as the consumption lines view, plus the ticket number under 维修单号.
    p.views << searchView(QStringLiteral("wxdjzlm2_view"),
                          QStringLiteral("SELECT D.RecordID, D.OrderID, D.MerchandiseID AS \"商品编号\", "
                                         "D.MerchandiseName AS \"商品名称\", D.Unit AS \"单位\", D.Spec AS \"规格\", "
                                         "D.Amount AS \"数量\", D.Cost AS \"单价\", D.TotalCost AS \"总金额\", "
                                         "D.MaintainID AS \"维修单号\", D.Remark AS \"备注\" FROM %1 D")
                                  .arg(k.detail));
}

// This kind's master spells its columns Orderid, clientid and clerkid, and the joins below use
// those spellings.
void sendForRepair(SchemaPart &p)
{
    const BillKindTables &k = billKind(BillKindId::SendForRepair);
    // Partner and handler are both optional joins, so a bill keeps its row when either is missing.
    const QString names = QStringLiteral(" LEFT JOIN Client C ON C.ClientID = M.clientid "
                                         "LEFT JOIN Clerk K ON K.ClerkID = M.clerkid");
    // Passes Orderid as the master key so withLines joins the lines on the master's own key
    // column.
    p.views << searchView(QStringLiteral("wxty2_view"),
                          QStringLiteral("SELECT D.OrderID AS \"单据号\", M.%1 AS \"发机日期\", C.ClientName AS \"往来单位\", "
                                         "D.MerchandiseID AS \"手机型号\", D.MaintainID AS \"维修单号\", "
                                         "K.ClerkName AS \"经手人\"")
                                  .arg(k.dateColumn) +
                              withLines(k, QStringLiteral("Orderid")) + names);
    // Header from the master alone, one row per bill, with no warehouse column because this master
    // has none.
    p.views << searchView(QStringLiteral("wxdjzlz3_view"),
                          QStringLiteral("SELECT M.Orderid AS \"单据号\", M.%1 AS \"发机日期\", C.ClientName AS \"往来单位\", "
                                         "K.ClerkName AS \"经手人\" FROM %2 M")
                                  .arg(k.dateColumn, k.master) +
                              names);
    // The date back means something only once the handset is back.
    p.views << searchView(QStringLiteral("wxdjzlm3_view"),
                          QStringLiteral("SELECT D.RecordID, D.OrderID, D.MaintainID AS \"维修单号\", D.BuyerID AS \"顾客姓名\", "
                                         "D.telkh AS \"联系电话\", D.MerchandiseID AS \"手机类型\", D.SN AS \"主板机/手机\", "
                                         "D.IMEI AS \"IMEI号/机械序号\", D.BXZK AS \"保修状态\", "
                                         "D.MaintainAmount AS \"返修次数\", D.GZQK AS \"故障现象\", "
                                         "D.ReturnStates AS \"返回状态\", "
                                         "CASE WHEN D.ReturnStates = '已返回' THEN D.ReturnDate END AS \"返回日期\", "
                                         "D.Remark AS \"备注\" FROM %1 D")
                                  .arg(k.detail));
}

// The account of a line as it was named when the bill was saved.
void repairIncome(SchemaPart &p)
{
    // The income master has no warehouse or partner column, so only the handler's name is joined
    // in.
    const BillKindTables &k = billKind(BillKindId::RepairIncome);
    const QString names = QStringLiteral(" LEFT JOIN Clerk K ON K.ClerkID = M.ClerkID");
    p.views << searchView(QStringLiteral("wxty1_view"),
                          QStringLiteral("SELECT D.OrderID AS \"单据号\", M.%1 AS \"收款日期\", D.MerchandiseID AS \"手机型号\", "
                                         "D.MaintainID AS \"维修单号\", K.ClerkName AS \"经手人\"")
                                  .arg(k.dateColumn) +
                              withLines(k) + names);
    // The service point comes straight from the master's fwwd column, with no join.
    p.views << searchView(QStringLiteral("wxdjzlz4_view"),
                          QStringLiteral("SELECT M.OrderID AS \"单据号\", M.%1 AS \"收款日期\", M.fwwd AS \"服务网点\", "
                                         "K.ClerkName AS \"经手人\", M.Resume AS \"备注\" FROM %2 M")
                                  .arg(k.dateColumn, k.master) +
                              names);
    // Cost, EarningCost and Gain are passed through as stored, with no COALESCE, so a line saved
    // without an amount shows null here.
    p.views << searchView(QStringLiteral("wxdjzlm4_view"),
                          QStringLiteral("SELECT D.RecordID, D.OrderID, D.MaintainID AS \"维修单号\", "
                                         "D.MerchandiseID AS \"手机型号\", D.Cost AS \"成本\", D.EarningCost AS \"收入金额\", "
                                         "D.Gain AS \"利润\", D.AccountName AS \"资金帐户\", D.Remark AS \"备注\" FROM %1 D")
                                  .arg(k.detail));
}

} // namespace

// Adds twelve views in all: three each for parts consumption, parts return, send-for-repair and
// repair income.
void addRepairSearchViews(SchemaPart &p)
{
    partsConsumption(p);
    partsReturn(p);
    sendForRepair(p);
    repairIncome(p);
}
