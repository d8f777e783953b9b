#include "commission.h"

#include "database.h"

namespace wages {

namespace {

// A handset line carries an IMEI; a blank one is no handset (one rule for
// every figure).
const QString handset = QStringLiteral("(S.IMEI IS NOT NULL AND S.IMEI <> '')");
// What a line earned over its cost; InCost is the line's whole cost.
const QString profit = QStringLiteral("(S.Cost * S.Amount - COALESCE(S.InCost, 0))");

Params periodParams(const CommissionPeriod &p)
{
    // Bills carry their time of day: the last day counts to its end.
    return {{QStringLiteral("y"), p.year},
            {QStringLiteral("m"), p.month},
            {QStringLiteral("from"), p.from.startOfDay()},
            {QStringLiteral("upto"), p.to.addDays(1).startOfDay()}};
}

// The sales lines of the period, with their bill and goods.
QString salesLines()
{
    return QStringLiteral(" FROM SellDetail S JOIN SellMaster SM ON SM.OrderID = S.OrderID "
                          "JOIN Merchandise G ON G.MerchandiseID = S.MerchandiseID "
                          "WHERE SM.SellDate >= :from AND SM.SellDate < :upto");
}

QString numberSales()
{
    return QStringLiteral("SELECT N.ClerkID, COUNT(N.Number) AS Numbers FROM NumberSellDetail N "
                          "JOIN NumberSellMaster NM ON NM.OrderID = N.OrderID "
                          "WHERE NM.BuyDate >= :from AND NM.BuyDate < :upto GROUP BY N.ClerkID");
}

void replaceMonth(Database &db, const CommissionPeriod &p, const QString &insert)
{
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM PutCost WHERE PutCostYear = :y AND PutCostMonth = :m"),
            {{QStringLiteral("y"), p.year}, {QStringLiteral("m"), p.month}});
    db.exec(insert, periodParams(p));
    tx.commit();
}

} // namespace

bool MonthHasCommission(Database &db, int year, int month)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM PutCost WHERE PutCostYear = :y AND PutCostMonth = :m"),
                     {{QStringLiteral("y"), year}, {QStringLiteral("m"), month}})
               .toInt() > 0;
}

void ComputeCommissionByQuantity(Database &db, const CommissionPeriod &period)
{
    const QString handsets =
        QStringLiteral("SELECT S.ClerkID, SUM(CASE WHEN G.Magistral = 1 THEN S.Amount ELSE 0 END) AS MasterSell, "
                       "SUM(CASE WHEN G.Magistral = 1 THEN 0 ELSE S.Amount END) AS GeneralSell") +
        salesLines() + QStringLiteral(" AND ") + handset + QStringLiteral(" GROUP BY S.ClerkID");
    replaceMonth(db, period,
                 QStringLiteral("INSERT INTO PutCost(PutCostYear, PutCostMonth, ClerkID, ClerkName, DepartID, "
                                "MasterSell, GeneralSell, HandsetSell, NumberSell, SaleMoney, profitMoney, ItemName, "
                                "PutCostWage) "
                                "SELECT :y, :m, C.ClerkID, C.ClerkName, C.DepartID, COALESCE(H.MasterSell, 0), "
                                "COALESCE(H.GeneralSell, 0), COALESCE(H.MasterSell, 0) + COALESCE(H.GeneralSell, 0), "
                                "COALESCE(N.Numbers, 0), 0, 0, '', 0 FROM Clerk C "
                                "LEFT JOIN (%1) H ON H.ClerkID = C.ClerkID "
                                "LEFT JOIN (%2) N ON N.ClerkID = C.ClerkID")
                     .arg(handsets, numberSales()));
}

void ComputeCommissionByRate(Database &db, const CommissionPeriod &period, CommissionBase base)
{
    // Each line meets at most one rate: its goods' row in the bill's warehouse.
    const QString earned = base == CommissionBase::Amount ? QStringLiteral("S.TotalCost") : profit;
    const QString lines =
        QStringLiteral("SELECT S.ClerkID, "
                       "SUM(CASE WHEN %1 AND G.Magistral = 1 THEN S.Amount ELSE 0 END) AS MasterSell, "
                       "SUM(CASE WHEN %1 AND G.Magistral = 1 THEN 0 WHEN %1 THEN S.Amount ELSE 0 END) AS GeneralSell, "
                       "SUM(CASE WHEN %1 THEN 0 ELSE S.TotalCost END) AS OtherMoney, "
                       "SUM(CASE WHEN %1 THEN S.TotalCost ELSE 0 END) AS SaleMoney, "
                       "SUM(%2) AS Profit, "
                       "SUM(%3 * CAST(COALESCE(K.Rate, 0) AS NUMERIC) / 100) AS Wage")
            .arg(handset, profit, earned) +
        QStringLiteral(" FROM SellDetail S JOIN SellMaster SM ON SM.OrderID = S.OrderID "
                       "JOIN Merchandise G ON G.MerchandiseID = S.MerchandiseID "
                       "LEFT JOIN StockMaster K ON K.MerchandiseID = S.MerchandiseID "
                       "AND K.StorehouseID = SM.StorehouseID AND K.NumberType IS NULL "
                       "WHERE SM.SellDate >= :from AND SM.SellDate < :upto GROUP BY S.ClerkID");
    replaceMonth(db, period,
                 QStringLiteral("INSERT INTO PutCost(PutCostYear, PutCostMonth, ClerkID, ClerkName, DepartID, "
                                "MasterSell, GeneralSell, HandsetSell, NumberSell, SaleMoney, profitMoney, ItemName, "
                                "PutCostWage) "
                                "SELECT :y, :m, C.ClerkID, C.ClerkName, C.DepartID, COALESCE(L.MasterSell, 0), "
                                "COALESCE(L.GeneralSell, 0), COALESCE(L.MasterSell, 0) + COALESCE(L.GeneralSell, 0), "
                                "COALESCE(L.OtherMoney, 0), COALESCE(L.SaleMoney, 0), COALESCE(L.Profit, 0), '', "
                                "COALESCE(L.Wage, 0) FROM Clerk C LEFT JOIN (%1) L ON L.ClerkID = C.ClerkID")
                     .arg(lines));
}

CommissionItemResult CommissionForItem(Database &db, const QString &itemId, const CommissionFigures &f)
{
    CommissionItemResult r;
    const RowSet item = db.query(QStringLiteral("SELECT ItemName, ItemDetail FROM PutCostItem WHERE ItemID = :id"),
                                 {{QStringLiteral("id"), itemId.trimmed()}});
    if (item.rows.isEmpty())
        return r;
    r.itemName = sqlvalue::toString(item.value(0, QStringLiteral("ItemName")));
    const QString formula = SubstituteBonusVariables(FigureText(f.masterSell), FigureText(f.generalSell),
                                                     FigureText(f.numberSell),
                                                     sqlvalue::toString(item.value(0, QStringLiteral("ItemDetail"))));
    r.wage = Formula::compute(formula);
    r.ok = r.wage.ok;
    return r;
}

} // namespace wages
