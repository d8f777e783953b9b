/*
 * Writes a month's per-clerk commission rows into PutCost from the sales between two dates. Each
 * Compute function builds an SQL subquery that yields ClerkID and the kFigures columns.
 * replaceMonth left-joins that subquery onto Clerk, deletes the month's rows and inserts the new
 * ones in batches, all in one transaction. CommissionForItem works differently: it evaluates a
 * stored item formula with three sales figures written into its text.
 */
#include "commission.h"

#include "database.h"

namespace wages {

namespace {

// A handset line carries an IMEI; a blank one is no handset (one rule for
// every figure).
const QString handset = QStringLiteral("(S.IMEI IS NOT NULL AND S.IMEI <> '')");
// What a line earned over its cost; InCost is the line's whole cost.
const QString profit = QStringLiteral("(S.Cost * S.Amount - COALESCE(S.InCost, 0))");

// Turns the inclusive range into a half-open one. For example, 1 Mar to 31 Mar becomes from 1 Mar
// 00:00 to before 1 Apr 00:00, so a bill at 31 Mar 18:30 still counts.
Params periodParams(const CommissionPeriod &p)
{
    // Bills carry their time of day: the last day counts to its end.
    return {{QStringLiteral("from"), p.from.startOfDay()}, {QStringLiteral("upto"), p.to.addDays(1).startOfDay()}};
}

// Counts the numbers each clerk sold, dated by NumberSellMaster.BuyDate, within the same bounds as
// the sales.
QString numberSales()
{
    return QStringLiteral("SELECT N.ClerkID, COUNT(N.Number) AS Numbers FROM NumberSellDetail N "
                          "JOIN NumberSellMaster NM ON NM.OrderID = N.OrderID "
                          "WHERE NM.BuyDate >= :from AND NM.BuyDate < :upto GROUP BY N.ClerkID");
}

// These names must match the column aliases of every figures subquery, because replaceMonth
// selects them as F.<name> and reads them back by name.
const char *const kFigures[] = {"MasterSell", "GeneralSell", "NumberSell", "SaleMoney", "profitMoney", "PutCostWage"};

// The month's rows replaced by one per clerk of `figures` (ClerkID, then the
// columns of kFigures). The figures are read by a plain statement, which the
// server may run in parallel (an INSERT … SELECT it runs alone), then written
// a few hundred rows a statement.
void replaceMonth(Database &db, const CommissionPeriod &p, const QString &figures)
{
    Transaction tx(db);
    QStringList columns;
    for (const char *column : kFigures)
        columns << QStringLiteral("F.") + QLatin1String(column);
    // The left join from Clerk gives every clerk a row, including clerks with no sales. The read
    // happens before the delete below.
    const RowSet rows = db.query(QStringLiteral("SELECT C.ClerkID, C.ClerkName, C.DepartID, %1 FROM Clerk C "
                                                "LEFT JOIN (%2) F ON F.ClerkID = C.ClerkID ORDER BY C.ClerkID")
                                     .arg(columns.join(QStringLiteral(", ")), figures),
                                 periodParams(p));
    db.exec(QStringLiteral("DELETE FROM PutCost WHERE PutCostYear = :y AND PutCostMonth = :m"),
            {{QStringLiteral("y"), p.year}, {QStringLiteral("m"), p.month}});
    const QString head = QStringLiteral(
        "INSERT INTO PutCost(PutCostYear, PutCostMonth, ClerkID, ClerkName, DepartID, MasterSell, GeneralSell, "
        "HandsetSell, NumberSell, SaleMoney, profitMoney, PutCostWage, ItemName) VALUES ");
    // Each row binds ten parameters, and :y and :m are shared, so a full batch of 200 binds 2002
    // parameters.
    constexpr int kRowsAStatement = 200;
    for (int first = 0; first < rows.rows.size(); first += kRowsAStatement) {
        QStringList values;
        Params params{{QStringLiteral("y"), p.year}, {QStringLiteral("m"), p.month}};
        // Placeholders carry the absolute row index, so their names are unique within a batch. For
        // example, row 205 binds :c205 to :w205.
        for (int r = first; r < std::min<int>(first + kRowsAStatement, rows.rows.size()); ++r) {
            const auto figure = [&](const char *column) { return Money::fromVariant(rows.value(r, QLatin1String(column))); };
            // The counts come through Money. Dividing raw by Scale keeps the whole part, so a raw
            // value of 3·Scale gives 3. HandsetSell is written as master + general.
            const qint64 master = figure("MasterSell").raw() / Money::Scale;
            const qint64 general = figure("GeneralSell").raw() / Money::Scale;
            const QString n = QString::number(r);
            values << QStringLiteral("(:y, :m, :c%1, :n%1, :d%1, :ms%1, :gs%1, :hs%1, :ns%1, :sm%1, :pm%1, :w%1, '')").arg(n);
            params << Param{QStringLiteral("c") + n, rows.value(r, QStringLiteral("ClerkID"))}
                   << Param{QStringLiteral("n") + n, rows.value(r, QStringLiteral("ClerkName"))}
                   << Param{QStringLiteral("d") + n, rows.value(r, QStringLiteral("DepartID"))}
                   << Param{QStringLiteral("ms") + n, master} << Param{QStringLiteral("gs") + n, general}
                   << Param{QStringLiteral("hs") + n, master + general}
                   << Param{QStringLiteral("ns") + n, QVariant::fromValue(figure("NumberSell"))}
                   << Param{QStringLiteral("sm") + n, QVariant::fromValue(figure("SaleMoney"))}
                   << Param{QStringLiteral("pm") + n, QVariant::fromValue(figure("profitMoney"))}
                   << Param{QStringLiteral("w") + n, QVariant::fromValue(figure("PutCostWage"))};
        }
        db.exec(head + values.join(QStringLiteral(", ")), params);
    }
    // The commit is reached only after the read, the delete and every insert have run.
    tx.commit();
}

} // namespace

// True when the month has at least one PutCost row.
bool MonthHasCommission(Database &db, int year, int month)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM PutCost WHERE PutCostYear = :y AND PutCostMonth = :m"),
                     {{QStringLiteral("y"), year}, {QStringLiteral("m"), month}})
               .toInt() > 0;
}

void ComputeCommissionByQuantity(Database &db, const CommissionPeriod &period)
{
    // Sums the amounts of handset lines per clerk and splits them by the goods' Magistral flag.
    // Lines with a blank IMEI are left out entirely.
    const QString handsets =
        QStringLiteral("SELECT S.ClerkID, SUM(CASE WHEN G.Magistral = 1 THEN S.Amount ELSE 0 END) AS MasterSell, "
                       "SUM(CASE WHEN G.Magistral = 1 THEN 0 ELSE S.Amount END) AS GeneralSell "
                       "FROM SellDetail S JOIN SellMaster SM ON SM.OrderID = S.OrderID "
                       "JOIN Merchandise G ON G.MerchandiseID = S.MerchandiseID "
                       "WHERE SM.SellDate >= :from AND SM.SellDate < :upto AND ") +
        handset + QStringLiteral(" GROUP BY S.ClerkID");
    // By quantity, SaleMoney, profitMoney and PutCostWage are written as 0, and NumberSell is the
    // count of numbers sold. A clerk with no sales in the subquery still appears through the outer
    // join.
    replaceMonth(db, period,
                 QStringLiteral("SELECT C.ClerkID, H.MasterSell, H.GeneralSell, N.Numbers AS NumberSell, "
                                "0 AS SaleMoney, 0 AS profitMoney, 0 AS PutCostWage FROM Clerk C "
                                "LEFT JOIN (%1) H ON H.ClerkID = C.ClerkID LEFT JOIN (%2) N ON N.ClerkID = C.ClerkID")
                     .arg(handsets, numberSales()));
}

void ComputeCommissionByRate(Database &db, const CommissionPeriod &period, CommissionBase base)
{
    // Each line meets at most one rate: its goods' row in the bill's warehouse.
    const QString earned = base == CommissionBase::Amount ? QStringLiteral("S.TotalCost") : profit;
    // Handset lines give MasterSell, GeneralSell and SaleMoney. TotalCost of non-handset lines
    // goes into NumberSell. profitMoney covers every line, e.g. Cost 120 × Amount 2 − InCost 200 =
    // 40. The wage is earned × Rate / 100, so TotalCost 1000 at Rate 5 gives 50. Only the stock
    // row with a NULL NumberType is joined, and a missing rate counts as 0.
    replaceMonth(
        db, period,
        QStringLiteral("SELECT S.ClerkID, "
                       "SUM(CASE WHEN %1 AND G.Magistral = 1 THEN S.Amount ELSE 0 END) AS MasterSell, "
                       "SUM(CASE WHEN %1 AND G.Magistral = 1 THEN 0 WHEN %1 THEN S.Amount ELSE 0 END) AS GeneralSell, "
                       "SUM(CASE WHEN %1 THEN 0 ELSE S.TotalCost END) AS NumberSell, "
                       "SUM(CASE WHEN %1 THEN S.TotalCost ELSE 0 END) AS SaleMoney, "
                       "SUM(%2) AS profitMoney, "
                       "SUM(%3 * CAST(COALESCE(K.Rate, 0) AS NUMERIC) / 100) AS PutCostWage")
                .arg(handset, profit, earned) +
            QStringLiteral(" FROM SellDetail S JOIN SellMaster SM ON SM.OrderID = S.OrderID "
                           "JOIN Merchandise G ON G.MerchandiseID = S.MerchandiseID "
                           "LEFT JOIN StockMaster K ON K.MerchandiseID = S.MerchandiseID "
                           "AND K.StorehouseID = SM.StorehouseID AND K.NumberType IS NULL "
                           "WHERE SM.SellDate >= :from AND SM.SellDate < :upto GROUP BY S.ClerkID"));
}

// An unknown id returns ok false with an empty name. Otherwise only the three placeholder names in
// ItemDetail are replaced by the figures' text before the formula is computed. An empty ItemDetail
// yields ok with a default Money.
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
