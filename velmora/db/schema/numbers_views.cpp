// The views of the number stock, bill searches and statistics. Each is one
// row per bill line (or per stock row); a line's type is its own column, never
// joined in from the stock-in lines by number, since a number bought twice
// would then count twice.
#include "../bill_kinds.h"
#include "dsl.h"

using namespace schemadsl;

namespace
{

using Id = BillKindId;

ViewDef plainView(const QString &name, const QString &select)
{
    const QString sql = QStringLiteral("CREATE VIEW %1 AS %2").arg(name, select);
    return {name, [sql](const Dialect &) { return QStringList{sql}; }, {}};
}

// Master M and its lines D.
QString linesJoin(Id kind)
{
    return QStringLiteral(" FROM %1 M JOIN %2 D ON D.OrderID = M.OrderID").arg(billKind(kind).master, billKind(kind).detail);
}

// Master M, lines D, the master's warehouse S and handler C.
QString billJoin(Id kind, const QString &storehouse = QStringLiteral("M.StorehouseID"))
{
    return linesJoin(kind) + QStringLiteral(" LEFT JOIN Storehouse S ON S.StorehouseID = %1 "
                                            "LEFT JOIN Clerk C ON C.ClerkID = M.ClerkID")
                                 .arg(storehouse);
}

// The master's date column, as M.<column>.
QString dated(Id kind) { return QStringLiteral("M.") + billKind(kind).dateColumn; }

// A sale line's salesperson and customer.
const char *const kSaleLineJoins =
    " LEFT JOIN Clerk CL ON CL.ClerkID = D.ClerkID LEFT JOIN Buyer B ON B.BuyerID = D.BuyerID";

} // namespace

void addNumberViews(SchemaPart &p)
{
    const QString sellJoin = billJoin(Id::NumberSale) + QLatin1String(kSaleLineJoins);

    // Numbers in stock where they lie; the remark of the number's latest stock-in line.
    p.views << plainView(
        QStringLiteral("hmtycx_view"),
        QStringLiteral(
            "SELECT SD.RecordID, SD.IMEI AS Number, SD.SN, SM.NumberType, "
            "(SELECT BD.Remark FROM %1 BD WHERE BD.Number = SD.IMEI "
            "ORDER BY BD.RecordID DESC LIMIT 1) AS Remark, "
            "SM.StorehouseID AS StoreHouseID, S.StorehouseName AS StoreHouseName "
            "FROM StockDetail SD JOIN StockMaster SM ON SM.RecordID = SD.OrderID "
            "JOIN Storehouse S ON S.StorehouseID = SM.StorehouseID WHERE SM.NumberType IS NOT NULL")
            .arg(billKind(Id::NumberIn).detail));

    // Sold numbers with their customer; the customer columns are written to Buyer by BuyerID.
    p.views << plainView(
        QStringLiteral("hmkhzl_view"),
        QStringLiteral("SELECT D.RecordID, M.OrderID, B.BuyerName, %1, B.IDCard, B.Phone, "
                       "B.Address, B.Mail, D.Number, D.SN, COALESCE(CL.ClerkName, D.ClerkID) AS ClerkName, "
                       "D.NumberType, M.Resume, D.BuyerID, S.StorehouseName AS StorehouseName")
                .arg(dated(Id::NumberSale)) +
            sellJoin + QStringLiteral(" WHERE D.BuyerID IS NOT NULL"));

    p.views << plainView(
        QStringLiteral("hmxsmx_view"),
        QStringLiteral("SELECT D.RecordID, D.OrderID AS OrderId, D.Number AS hm, D.SN AS kh, "
                       "COALESCE(CL.ClerkName, D.ClerkID) AS ywy, D.Cost AS je, D.TotalCost AS fl, "
                       "B.BuyerName AS gkzl, D.Remark AS memo FROM %1 D")
                .arg(billKind(Id::NumberSale).detail) +
            QLatin1String(kSaleLineJoins));

    // Bill lines for the bill search, with the master's columns repeated.
    p.views << plainView(
        billKind(Id::NumberIn).view,
        QStringLiteral("SELECT D.RecordID, M.OrderID AS OrderId, %1, M.StorehouseID AS StoreHouseID, "
                       "S.StorehouseName AS StoreHouseName, C.ClerkName, M.Amount, M.NumberType, "
                       "D.SN, D.Number, D.Cost, D.Remark")
                .arg(dated(Id::NumberIn)) +
            billJoin(Id::NumberIn));
    p.views << plainView(
        billKind(Id::NumberTransfer).view,
        QStringLiteral("SELECT D.RecordID, M.OrderID AS OrderId, %1, M.OutStorehouseID, "
                       "S.StorehouseName AS StoreHouseName, M.InStorehouseID AS InStoreHouseId, "
                       "SI.StorehouseName AS InStoreHouseName, C.ClerkName, M.Amount, D.NumberType, "
                       "D.SN, D.Number, D.Remark")
                .arg(dated(Id::NumberTransfer)) +
            billJoin(Id::NumberTransfer, QStringLiteral("M.OutStorehouseID")) +
            QStringLiteral(" LEFT JOIN Storehouse SI ON SI.StorehouseID = M.InStorehouseID"));
    p.views << plainView(
        billKind(Id::NumberLoss).view,
        QStringLiteral("SELECT D.RecordID, M.OrderID AS OrderId, %1, M.StorehouseID AS StoreHouseID, "
                       "S.StorehouseName AS StoreHouseName, C.ClerkName, D.NumberType, D.SN, D.Number, "
                       "D.Remark")
                .arg(dated(Id::NumberLoss)) +
            billJoin(Id::NumberLoss));
    p.views << plainView(
        billKind(Id::NumberSale).view,
        QStringLiteral("SELECT D.RecordID, M.OrderID AS OrderId, %1, M.StorehouseID AS StoreHouseID, "
                       "S.StorehouseName AS StoreHouseName, C.ClerkName, M.Amount, D.NumberType, D.SN, "
                       "D.Number, D.ClerkID AS ywy, D.Cost, D.TotalCost")
                .arg(dated(Id::NumberSale)) +
            sellJoin);

    // Sold and lost numbers for the general search; ClerkName is the
    // salesperson of a sale and the handler of a loss.
    p.views << plainView(
        QStringLiteral("hmty1_View"),
        QStringLiteral("SELECT D.RecordID, D.Number, D.SN, %1, S.StorehouseName, "
                       "COALESCE(CL.ClerkName, D.ClerkID) AS ClerkName, D.TotalCost AS cost, D.NumberType, "
                       "M.StorehouseID AS StoreHouseID")
                .arg(dated(Id::NumberSale)) +
            sellJoin);
    p.views << plainView(
        QStringLiteral("hmty2_View"),
        QStringLiteral("SELECT D.RecordID, D.Number, D.SN, %1 AS BuyDate, S.StorehouseName, "
                       "C.ClerkName, D.NumberType, M.StorehouseID AS StoreHouseID")
                .arg(dated(Id::NumberLoss)) +
            billJoin(Id::NumberLoss));

    // Movements for the stock statistics: one row per number moved.
    p.views << plainView(
        QStringLiteral("hmkcsell_view"),
        QStringLiteral("SELECT D.RecordID, %1, M.StorehouseID AS StoreHouseID, D.NumberType, "
                       "1 AS Amount, D.Cost, D.TotalCost AS Totalcost")
                .arg(dated(Id::NumberSale)) +
            linesJoin(Id::NumberSale));
    for (const auto &[name, column] : {std::pair{"hmkcExchange1_view", "OutStorehouseID"},
                                       std::pair{"hmkcExchange2_view", "InStorehouseID"}})
        p.views << plainView(
            QString::fromLatin1(name),
            QStringLiteral("SELECT D.RecordID, %1 AS BuyDate, M.%2 AS StoreHouseID, D.NumberType, 1 AS Amount")
                    .arg(dated(Id::NumberTransfer), QLatin1String(column)) +
                linesJoin(Id::NumberTransfer));

    // Sales by warehouse and salesperson for the sales statistics.
    p.views << plainView(
        QStringLiteral("hmxstj_view"),
        QStringLiteral("SELECT D.RecordID, %1, S.StorehouseName AS StoreHouseName, "
                       "COALESCE(CL.ClerkName, D.ClerkID) AS ClerkName, D.NumberType, 1 AS Amount, "
                       "D.Cost AS cost, D.TotalCost AS Totalcost")
                .arg(dated(Id::NumberSale)) +
            sellJoin);
}
