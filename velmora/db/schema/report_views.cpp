// The line views the reports read: one row per bill line with its master's
// columns repeated. Plain joins, so a condition on the bill date reaches the
// master's date index.
#include "../bill_kinds.h"
#include "dsl.h"

namespace {

using Id = BillKindId;

// Name, tables and date column come from the table of bill kinds.
struct LineView {
    Id kind;
    const char *master; // master columns after OrderID and the date
    const char *lines;  // line columns after the goods columns
};

// Goods columns every line view has.
const char *const kGoods = "D.RecordID, D.MerchandiseID, D.MerchandiseName, D.Unit, D.Spec, D.MerchandiseConfigID, "
                           "D.MerchandiseColorID, D.IMEI, D.SN, D.Amount, D.Remark";

const LineView kViews[] = {
    {Id::Purchase, "M.ClientID, M.StorehouseID, M.ClerkID, M.AccountID, M.Resume",
     "D.Cost AS DCost, D.TotalCost AS DTotalCost, D.PaymentStates, D.PaymentDate"},
    {Id::SaleReturn, "M.ClientID, M.StorehouseID, M.ClerkID, M.AccountID, M.Resume",
     "D.Cost AS DCost, D.TotalCost AS DTotalCost, D.PaymentStates, D.PaymentDate, D.ClerkID AS DClerkID, "
     "D.BuyerID, D.Largess"},
    {Id::Sale, "M.ClientID, M.StorehouseID, M.ClerkID, M.AccountID, M.Resume",
     "D.ClerkID AS DClerkID, D.InCost, D.Cost AS DCost, D.TotalCost AS DTotalCost, D.GatheringStates, "
     "D.GatheringDate, D.BuyerID, D.Largess"},
    {Id::PurchaseReturn, "M.ClientID, M.StorehouseID, M.ClerkID, M.AccountID, M.Resume",
     "D.Cost AS DCost, D.TotalCost AS DTotalCost, D.GatheringStates, D.GatheringDate"},
    {Id::Overflow, "M.StorehouseID, M.ClerkID, M.Resume", "D.Cost, D.TotalCost"},
    {Id::Loss, "M.StorehouseID, M.ClerkID, M.Resume", "D.Cost, D.TotalCost"},
    {Id::GiftReceived, "M.ClientID, M.StorehouseID, M.ClerkID, M.Resume", "D.Cost, D.TotalCost"},
    {Id::GiftGiven, "M.ClientID, M.StorehouseID, M.ClerkID, M.Resume", "D.Cost, D.TotalCost"},
    {Id::Transfer, "M.InStorehouseID, M.OutStorehouseID, M.OutClerkID, M.InClerkID, M.Resume", "D.Cost, D.TotalCost, D.InCost"},
};

ViewDef lineView(const LineView &v)
{
    const BillKindTables &k = billKind(v.kind);
    const QString sql = QStringLiteral("CREATE VIEW %1 AS SELECT M.OrderID, M.%2, %3, %4, %5 FROM %6 M "
                                       "JOIN %7 D ON D.OrderID = M.OrderID")
                            .arg(k.view, k.dateColumn, QLatin1String(v.master), QLatin1String(kGoods),
                                 QLatin1String(v.lines), k.master, k.detail);
    return {k.view, [sql](const Dialect &) { return QStringList{sql}; }, {}};
}

} // namespace

SchemaPart reportViewsSchema()
{
    SchemaPart p;
    p.name = QStringLiteral("reports");
    for (const LineView &v : kViews)
        p.views << lineView(v);
    return p;
}
