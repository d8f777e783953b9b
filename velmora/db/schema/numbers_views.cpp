// The views of the number stock, bill searches and statistics. Each is one
// row per bill line (or per stock row); a line's type is its own column, never
// joined in from the stock-in lines by number, since a number bought twice
// would then count twice.
#include "dsl.h"

using namespace schemadsl;

namespace
{

ViewDef plainView(const QString &name, const QString &select)
{
    const QString sql = QStringLiteral("CREATE VIEW %1 AS %2").arg(name, select);
    return {name, [sql](const Dialect &) { return QStringList{sql}; }, {}};
}

// Master M, lines D, the master's warehouse S and handler C.
QString billJoin(const QString &prefix, const QString &storehouse = QStringLiteral("M.StorehouseID"))
{
    return QStringLiteral(
               " FROM Number%1Master M JOIN Number%1Detail D ON D.OrderID = M.OrderID "
               "LEFT JOIN Storehouse S ON S.StorehouseID = %2 LEFT JOIN Clerk C ON C.ClerkID = M.ClerkID")
        .arg(prefix, storehouse);
}

// A sale line's salesperson and customer.
const char *const kSaleLineJoins =
    " LEFT JOIN Clerk CL ON CL.ClerkID = D.ClerkID LEFT JOIN Buyer B ON B.BuyerID = D.BuyerID";

} // namespace

void addNumberViews(SchemaPart &p)
{
    const QString sellJoin = billJoin(QStringLiteral("Sell")) + QLatin1String(kSaleLineJoins);

    // Numbers in stock where they lie; the remark of the number's latest stock-in line.
    p.views << plainView(
        QStringLiteral("hmtycx_view"),
        QStringLiteral(
            "SELECT SD.RecordID, SD.IMEI AS Number, SD.SN, SM.NumberType, "
            "(SELECT BD.Remark FROM NumberBuyDetail BD WHERE BD.Number = SD.IMEI "
            "ORDER BY BD.RecordID DESC LIMIT 1) AS Remark, "
            "SM.StorehouseID AS StoreHouseID, S.StorehouseName AS StoreHouseName "
            "FROM StockDetail SD JOIN StockMaster SM ON SM.RecordID = SD.OrderID "
            "JOIN Storehouse S ON S.StorehouseID = SM.StorehouseID WHERE SM.NumberType IS NOT NULL"));

    // Sold numbers with their customer; the customer columns are written to Buyer by BuyerID.
    p.views << plainView(
        QStringLiteral("hmkhzl_view"),
        QStringLiteral("SELECT D.RecordID, M.OrderID, B.BuyerName, M.BuyDate, B.IDCard, B.Phone, "
                       "B.Address, B.Mail, D.Number, D.SN, COALESCE(CL.ClerkName, D.ClerkID) AS ClerkName, "
                       "D.NumberType, M.Resume, D.BuyerID, S.StorehouseName AS StorehouseName") +
            sellJoin + QStringLiteral(" WHERE D.BuyerID IS NOT NULL"));

    p.views << plainView(
        QStringLiteral("hmxsmx_view"),
        QStringLiteral("SELECT D.RecordID, D.OrderID AS OrderId, D.Number AS hm, D.SN AS kh, "
                       "COALESCE(CL.ClerkName, D.ClerkID) AS ywy, D.Cost AS je, D.TotalCost AS fl, "
                       "B.BuyerName AS gkzl, D.Remark AS memo FROM NumberSellDetail D") +
            QLatin1String(kSaleLineJoins));

    // Bill lines for the bill search, with the master's columns repeated.
    p.views << plainView(
        QStringLiteral("hmrk_view"),
        QStringLiteral("SELECT D.RecordID, M.OrderID AS OrderId, M.BuyDate, M.StorehouseID AS StoreHouseID, "
                       "S.StorehouseName AS StoreHouseName, C.ClerkName, M.Amount, M.NumberType, "
                       "D.SN, D.Number, D.Cost, D.Remark") +
            billJoin(QStringLiteral("Buy")));
    p.views << plainView(
        QStringLiteral("hmdb_view"),
        QStringLiteral("SELECT D.RecordID, M.OrderID AS OrderId, M.ExchangeDate, M.OutStorehouseID, "
                       "S.StorehouseName AS StoreHouseName, M.InStorehouseID AS InStoreHouseId, "
                       "SI.StorehouseName AS InStoreHouseName, C.ClerkName, M.Amount, D.NumberType, "
                       "D.SN, D.Number, D.Remark") +
            billJoin(QStringLiteral("Exchange"), QStringLiteral("M.OutStorehouseID")) +
            QStringLiteral(" LEFT JOIN Storehouse SI ON SI.StorehouseID = M.InStorehouseID"));
    p.views << plainView(
        QStringLiteral("hmbs_view"),
        QStringLiteral("SELECT D.RecordID, M.OrderID AS OrderId, M.LoseDate, M.StorehouseID AS StoreHouseID, "
                       "S.StorehouseName AS StoreHouseName, C.ClerkName, D.NumberType, D.SN, D.Number, "
                       "D.Remark") +
            billJoin(QStringLiteral("Lose")));
    p.views << plainView(
        QStringLiteral("hmxs_view"),
        QStringLiteral("SELECT D.RecordID, M.OrderID AS OrderId, M.BuyDate, M.StorehouseID AS StoreHouseID, "
                       "S.StorehouseName AS StoreHouseName, C.ClerkName, M.Amount, D.NumberType, D.SN, "
                       "D.Number, D.ClerkID AS ywy, D.Cost, D.TotalCost") +
            sellJoin);

    // Sold and lost numbers for the general search; ClerkName is the
    // salesperson of a sale and the handler of a loss.
    p.views << plainView(
        QStringLiteral("hmty1_View"),
        QStringLiteral("SELECT D.RecordID, D.Number, D.SN, M.BuyDate, S.StorehouseName, "
                       "COALESCE(CL.ClerkName, D.ClerkID) AS ClerkName, D.TotalCost AS cost, D.NumberType, "
                       "M.StorehouseID AS StoreHouseID") +
            sellJoin);
    p.views << plainView(
        QStringLiteral("hmty2_View"),
        QStringLiteral("SELECT D.RecordID, D.Number, D.SN, M.LoseDate AS BuyDate, S.StorehouseName, "
                       "C.ClerkName, D.NumberType, M.StorehouseID AS StoreHouseID") +
            billJoin(QStringLiteral("Lose")));

    // Movements for the stock statistics: one row per number moved.
    p.views << plainView(
        QStringLiteral("hmkcsell_view"),
        QStringLiteral("SELECT D.RecordID, M.BuyDate, M.StorehouseID AS StoreHouseID, D.NumberType, "
                       "1 AS Amount, D.Cost, D.TotalCost AS Totalcost FROM NumberSellMaster M "
                       "JOIN NumberSellDetail D ON D.OrderID = M.OrderID"));
    for (const auto &[name, column] : {std::pair{"hmkcExchange1_view", "OutStorehouseID"},
                                       std::pair{"hmkcExchange2_view", "InStorehouseID"}})
        p.views << plainView(
            QString::fromLatin1(name),
            QStringLiteral("SELECT D.RecordID, M.ExchangeDate AS BuyDate, M.%1 AS StoreHouseID, "
                           "D.NumberType, 1 AS Amount FROM NumberExchangeMaster M "
                           "JOIN NumberExchangeDetail D ON D.OrderID = M.OrderID")
                .arg(QLatin1String(column)));

    // Sales by warehouse and salesperson for the sales statistics.
    p.views << plainView(
        QStringLiteral("hmxstj_view"),
        QStringLiteral("SELECT D.RecordID, M.BuyDate, S.StorehouseName AS StoreHouseName, "
                       "COALESCE(CL.ClerkName, D.ClerkID) AS ClerkName, D.NumberType, 1 AS Amount, "
                       "D.Cost AS cost, D.TotalCost AS Totalcost") +
            sellJoin);
}
