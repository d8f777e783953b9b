// The line views the reports read: one row per bill line with its master's
// columns repeated. Plain joins, so a condition on the bill date reaches the
// master's date index.
#include "dsl.h"

namespace {

struct LineView {
    const char *name;
    const char *prefix;  // BuyMaster / BuyDetail
    const char *master;  // master columns after OrderID
    const char *lines;   // line columns after the goods columns
};

// Goods columns every line view has.
const char *const kGoods = "D.RecordID, D.MerchandiseID, D.MerchandiseName, D.Unit, D.Spec, D.MerchandiseConfigID, "
                           "D.MerchandiseColorID, D.IMEI, D.SN, D.Amount, D.Remark";

const LineView kViews[] = {
    {"Buy", "Buy", "M.BuyDate, M.ClientID, M.StorehouseID, M.ClerkID, M.AccountID, M.Resume",
     "D.Cost AS DCost, D.TotalCost AS DTotalCost, D.PaymentStates, D.PaymentDate"},
    {"SellReturn", "SellReturn", "M.ReturnDate, M.ClientID, M.StorehouseID, M.ClerkID, M.AccountID, M.Resume",
     "D.Cost AS DCost, D.TotalCost AS DTotalCost, D.PaymentStates, D.PaymentDate, D.ClerkID AS DClerkID, "
     "D.BuyerID, D.Largess"},
    {"Sell", "Sell", "M.SellDate, M.ClientID, M.StorehouseID, M.ClerkID, M.AccountID, M.Resume",
     "D.ClerkID AS DClerkID, D.InCost, D.Cost AS DCost, D.TotalCost AS DTotalCost, D.GatheringStates, "
     "D.GatheringDate, D.BuyerID, D.Largess"},
    {"BuyReturn", "BuyReturn", "M.ReturnDate, M.ClientID, M.StorehouseID, M.ClerkID, M.AccountID, M.Resume",
     "D.Cost AS DCost, D.TotalCost AS DTotalCost, D.GatheringStates, D.GatheringDate"},
    {"Spill", "Spill", "M.SpillDate, M.StorehouseID, M.ClerkID, M.Resume", "D.Cost, D.TotalCost"},
    {"Lose", "Lose", "M.LoseDate, M.StorehouseID, M.ClerkID, M.Resume", "D.Cost, D.TotalCost"},
    {"Gain", "Gain", "M.GainDate, M.ClientID, M.StorehouseID, M.ClerkID, M.Resume", "D.Cost, D.TotalCost"},
    {"Largess", "Largess", "M.LargessDate, M.ClientID, M.StorehouseID, M.ClerkID, M.Resume", "D.Cost, D.TotalCost"},
    {"Exchange", "Exchange",
     "M.ExchangeDate, M.InStorehouseID, M.OutStorehouseID, M.OutClerkID, M.InClerkID, M.Resume",
     "D.Cost, D.TotalCost, D.InCost"},
};

ViewDef lineView(const LineView &v)
{
    const QString sql = QStringLiteral("CREATE VIEW %1 AS SELECT M.OrderID, %2, %3, %4 FROM %5Master M "
                                       "JOIN %5Detail D ON D.OrderID = M.OrderID")
                            .arg(QLatin1String(v.name), QLatin1String(v.master), QLatin1String(kGoods),
                                 QLatin1String(v.lines), QLatin1String(v.prefix));
    return {QString::fromLatin1(v.name), [sql](const Dialect &) { return QStringList{sql}; }, {}};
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
