// 业绩排行: the sales lines that have a salesperson, per warehouse, goods and
// salesperson, with their shares of the totals and the commission due.
#include "stat_goods.h"

#include "stat_goods_parts.h"
#include "tfdata.h"

namespace
{

// Profit of one sales line is the sale amount minus the line cost, with a missing cost counted as
// 0. For example, DTotalCost 500 with InCost NULL gives a profit of 500.
const QString kProfit = QStringLiteral("B.DTotalCost - COALESCE(B.InCost, 0)");

const QList<ReportFilterDef> &rankingFilters()
{
    // Dates filter B.SellDate directly. Neither Radio filter below has a checkbox. 所有 has an empty
    // SQL string, so it adds no condition. base has no optionSql at all, so it narrows nothing.
    static const QList<ReportFilterDef> defs{
        {.key = QStringLiteral("dates"),
         .caption = QStringLiteral("销售日期："),
         .kind = ReportFilterDef::Dates,
         .column = QStringLiteral("B.SellDate")},
        storeFilter(QStringLiteral("发货仓库：")),
        goodsNumberFilter(),
        categoryFilter(),
        goodsNameFilter(),
        salespersonFilter(QStringLiteral("B.DClerkID")),
        // Read by the statement: the commission on the sales amount or on the profit.
        {.key = QStringLiteral("base"),
         .caption = QStringLiteral("提成方式："),
         .kind = ReportFilterDef::Radio,
         .options = {QStringLiteral("按销售额"), QStringLiteral("按利润")},
         .checkable = false},
        // A line without a handset has no IMEI, or an empty one.
        {.key = QStringLiteral("goodsType"),
         .caption = QStringLiteral("商品类型："),
         .kind = ReportFilterDef::Radio,
         .options = {QStringLiteral("所有"), QStringLiteral("手机"), QStringLiteral("非手机")},
         .optionSql = {QString(), QStringLiteral("(B.IMEI IS NOT NULL AND B.IMEI <> '')"),
                       QStringLiteral("(B.IMEI IS NULL OR B.IMEI = '')")},
         .checkable = false},
    };
    return defs;
}

// The sales lines the filters leave, each with its salesperson.
QString salesLines(const ReportFilters &f)
{
    // The inner join to Clerk keeps only lines whose DClerkID matches a clerk. Merchandise and
    // MerchandiseType are joined only when the name or category filter is ticked. Any condition on
    // M or T must therefore come from one of those two filters.
    QString sql = QStringLiteral(" FROM %1 B JOIN Clerk SP ON SP.ClerkID = B.DClerkID")
                      .arg(billKind(BillKindId::Sale).view);
    if (f[u"name"].ticked || f[u"category"].ticked)
        sql += QStringLiteral(" JOIN Merchandise M ON M.MerchandiseID = B.MerchandiseID "
                              "JOIN MerchandiseType T ON T.MerchandiseTypeID = M.MerchandiseTypeID");
    return sql;
}

// WHERE 1=1 gives filterConditions a clause to extend even when no filter adds a condition. The
// summary and every bar chart share this and salesLines, so they count the same lines.
QString salesConditions(Database &db, const ReportFilters &f, SqlParams &p)
{
    return QStringLiteral(" WHERE 1=1") + filterConditions(db, rankingFilters(), f, p);
}

// Builds the summary: one row per warehouse, goods and salesperson, with each total's share of the
// grand total.
Statement rankingSummary(TFData &data, const ReportFilters &f)
{
    Database &db = data.ADOConnection1;
    SqlParams p(db.engine());
    // Choice 1 is 按利润, which bases the commission on kProfit. Any other choice uses the sales
    // amount. For example, 1000 earned at a rate of 5 gives 1000 × 5 / 100.0 = 50. The cast to
    // NUMERIC and the 100.0 keep the division from truncating.
    const QString earned = f[u"base"].choice == 1 ? kProfit : QStringLiteral("B.DTotalCost");
    // Each line once, at the rate of its goods in the line's own warehouse (none: 0).
    const QString groups =
        QStringLiteral(
            "SELECT B.StorehouseID AS StorehouseID, B.MerchandiseID AS MerchandiseID, B.DClerkID AS ClerkID, "
            "SUM(B.Amount) AS Amount, SUM(B.DTotalCost) AS TotalCost, SUM(%1) AS Margin, "
            "SUM((%2) * CAST(COALESCE(R.Rate, 0) AS NUMERIC) / 100.0) AS LiftCost, "
            "SUM(SUM(B.Amount)) OVER () AS AllAmount, SUM(SUM(B.DTotalCost)) OVER () AS AllTotal, "
            "SUM(SUM(%1)) OVER () AS AllMargin")
            .arg(kProfit, earned) +
        salesLines(f) +
        QStringLiteral(" LEFT JOIN StockMaster R ON R.MerchandiseID = B.MerchandiseID AND R.StorehouseID = "
                       "B.StorehouseID "
                       "AND R.NumberType IS NULL") +
        salesConditions(db, f, p) + QStringLiteral(" GROUP BY B.StorehouseID, B.MerchandiseID, B.DClerkID");
    // The three OVER () sums add the group totals after grouping, and they are the bases of the
    // three share columns. Storehouse uses LEFT JOIN. Goods, category and clerk use inner joins,
    // so a group missing any of those rows is dropped.
    return {
        QStringLiteral(
            "SELECT S.StorehouseName AS StorehouseName, T.MerchandiseTypeName AS MerchandiseTypeName, "
            "G.MerchandiseID AS MerchandiseID, M.MerchandiseName AS MerchandiseName, C.ClerkName AS "
            "ClerkName, "
            "G.Amount AS Amount, %1 AS AmountShare, G.TotalCost AS TotalCost, %2 AS TotalShare, "
            "G.Margin AS Margin, %3 AS MarginShare, G.LiftCost AS LiftCost, G.StorehouseID AS StorehouseID, "
            "G.ClerkID AS ClerkID FROM (%4) G LEFT JOIN Storehouse S ON S.StorehouseID = G.StorehouseID "
            "JOIN Merchandise M ON M.MerchandiseID = G.MerchandiseID "
            "JOIN MerchandiseType T ON T.MerchandiseTypeID = M.MerchandiseTypeID "
            "JOIN Clerk C ON C.ClerkID = G.ClerkID")
            .arg(shareOf(QStringLiteral("G.Amount"), QStringLiteral("G.AllAmount")),
                 shareOf(QStringLiteral("G.TotalCost"), QStringLiteral("G.AllTotal")),
                 shareOf(QStringLiteral("G.Margin"), QStringLiteral("G.AllMargin")), groups),
        p.params()};
}

// The sales amounts of the same lines grouped on `key`, named by `label` over `joins`.
ReportGrouping bars(const QString &caption, const char *key, const char *joins, const char *label)
{
    // Each bar statement is built when the chart runs, with its own SqlParams. key, joins and
    // label are captured as pointers. Every caller in this file passes string literals, which stay
    // valid.
    return {.caption = caption, .build = [key, joins, label](TFData &data, const ReportFilters &f) {
                Database &db = data.ADOConnection1;
                SqlParams p(db.engine());
                // Grouping happens in two steps. The inner query sums sales per key. The outer
                // query joins the names and sums again per label. For example, two goods in one
                // category with 300 and 200 give a single bar of 500. A NULL key still forms its
                // own group.
                const QString groups =
                    QStringLiteral("SELECT %1 AS K, SUM(B.DTotalCost) AS Total").arg(QLatin1String(key)) +
                    salesLines(f) + salesConditions(db, f, p) +
                    QStringLiteral(" GROUP BY %1").arg(QLatin1String(key));
                return Statement{
                    QStringLiteral("SELECT %1 AS ItemName, SUM(G.Total) AS TotalCost FROM (%2) G %3 "
                                   "GROUP BY %1 ORDER BY %1")
                        .arg(QLatin1String(label), groups, QLatin1String(joins)),
                    p.params()};
            }};
}

// Field names are ASCII and captions are UTF-8 literals, hence the two different conversions.
ReportColumn column(const char *field, const char *caption, ColumnFormat format = ColumnFormat::Text)
{
    return {.field = QString::fromLatin1(field), .caption = QString::fromUtf8(caption), .format = format};
}

} // namespace

ReportDef salesRankingReport()
{
    // This join is shared by the category and goods-name bars. Both group on B.MerchandiseID and
    // differ only in the label they sum under.
    const char *goods = "JOIN Merchandise M ON M.MerchandiseID = G.K "
                        "JOIN MerchandiseType T ON T.MerchandiseTypeID = M.MerchandiseTypeID";
    // The salesperson bar labels each clerk as "name--code". The name is COALESCEd so that a NULL
    // name does not null the whole label.
    return {
        .objectName = QStringLiteral("TFStat_compositor"),
        .caption = QStringLiteral("业绩排行"),
        .pageCaptions = {QStringLiteral("业绩排行表"), QStringLiteral("业绩排行图"), {}},
        .filters = rankingFilters(),
        .summary = rankingSummary,
        // Rows in no set order, as the server gives them.
        .summaryColumns = {column("StorehouseName", "发货仓库"), column("MerchandiseTypeName", "商品类别"),
                           column("MerchandiseID", "商品编号"), column("MerchandiseName", "商品名称"),
                           column("ClerkName", "业务员"), column("Amount", "销量", ColumnFormat::Count),
                           column("AmountShare", "占总销量的%", ColumnFormat::Percent),
                           column("TotalCost", "销售额", ColumnFormat::Amount),
                           column("TotalShare", "占总销售额的%", ColumnFormat::Percent),
                           column("Margin", "销售利润", ColumnFormat::Amount),
                           column("MarginShare", "占总利润的%", ColumnFormat::Percent),
                           column("LiftCost", "提成金额", ColumnFormat::Decimal)},
        .groupings = {bars(QStringLiteral("按发货仓库"), "B.StorehouseID",
                           "LEFT JOIN Storehouse S ON S.StorehouseID = G.K", "S.StorehouseName"),
                      bars(QStringLiteral("按商品类别"), "B.MerchandiseID", goods, "T.MerchandiseTypeName"),
                      bars(QStringLiteral("按商品名称"), "B.MerchandiseID", goods, "M.MerchandiseName"),
                      bars(QStringLiteral("按业务员"), "B.DClerkID", "JOIN Clerk C ON C.ClerkID = G.K",
                           "COALESCE(C.ClerkName, '') || '--' || C.ClerkID")},
        .summaryTemplate = QStringLiteral("yjph"),
        .emptyMessage = QStringLiteral("没有符合条件的数据。"),
    };
}
