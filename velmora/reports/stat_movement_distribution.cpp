// 商品分布: one pass over the stock head rows, a conditional sum per
// warehouse. The columns are named by the warehouse's key; its name is only
// the title on the grid, so no text of the user's reaches the statement.
#include "stat_movement.h"

#include "tfdata.h"

const QList<ReportFilterDef> &distributionFilters()
{
    static const QList<ReportFilterDef> filters{
        {.key = QStringLiteral("number"), .caption = QStringLiteral("商品编号："), .column = QStringLiteral("SM.MerchandiseID")},
        {.key = QStringLiteral("name"),
         .caption = QStringLiteral("商品名称："),
         .kind = ReportFilterDef::Goods,
         .column = QStringLiteral("M.MerchandiseName")},
        {.key = QStringLiteral("category"),
         .caption = QStringLiteral("商品类别："),
         .column = QStringLiteral("MT.MerchandiseTypeName")},
    };
    return filters;
}

Statement distributionStatement(Engine engine, const ReportFilters &values, const QList<PivotColumn> &stores)
{
    SqlParams p(engine);
    QString columns;
    // One column per warehouse in the pivot list. The warehouse ID is bound as a parameter and the
    // alias comes from the PivotColumn's field. With no ELSE, a warehouse without a row for the
    // goods shows NULL rather than 0.
    for (const PivotColumn &c : stores)
        columns += QStringLiteral(", SUM(CASE WHEN SM.StorehouseID = %1 THEN SM.StockAmount END) AS %2")
                       .arg(p.bind(c.id), c.field);
    // 合计 and whether the goods is listed at all count the positive rows only.
    const QString positive = QStringLiteral("SUM(CASE WHEN SM.StockAmount > 0 THEN SM.StockAmount ELSE 0 END)");
    // Only rows whose NumberType is NULL are counted. MerchandiseType is left-joined, so goods
    // without a type are still listed when the category filter is off.
    QString sql = QStringLiteral("SELECT SM.MerchandiseID, M.MerchandiseName%1, %2 AS Total FROM StockMaster SM "
                                 "JOIN Merchandise M ON M.MerchandiseID = SM.MerchandiseID "
                                 "LEFT JOIN MerchandiseType MT ON MT.MerchandiseTypeID = M.MerchandiseTypeID "
                                 "WHERE SM.NumberType IS NULL")
                      .arg(columns, positive);
    // Each filter is applied on its own column, with no Database passed.
    for (const ReportFilterDef &d : distributionFilters())
        sql += filterConditionOnAny(nullptr, distributionFilters(), values, p, d.key, {d.column});
    // Example: a goods with 5 in one warehouse and -1 in another shows 5 and -1 and a total of 5,
    // and is listed. A goods holding only -1 totals 0 and is dropped by the HAVING.
    sql += QStringLiteral(" GROUP BY SM.MerchandiseID, M.MerchandiseName HAVING %1 > 0 ORDER BY SM.MerchandiseID")
               .arg(positive);
    return {sql, p.params()};
}

ReportDef goodsDistributionReport()
{
    return {
        .objectName = QStringLiteral("TFStat_distributing"),
        .caption = QStringLiteral("商品分布"),
        .filters = distributionFilters(),
        .emptyMessage = QStringLiteral("没有符合条件的数据。"),
        // No template: Ctrl+P exports, as Ctrl+E does.
        .pages = {{
            .list = {.objectName = QStringLiteral("DBGridEh1"),
                     .statement = [](const ReportQuery &q) {
                         // q.pivot carries the warehouse columns the grid made from the pivot
                         // query, so the statement's aliases match the grid's columns.
                         return distributionStatement(q.data.ADOConnection1.engine(), q.filters, q.pivot);
                     },
                     .columns = {{.field = QStringLiteral("MerchandiseID"), .caption = QStringLiteral("商品编号")},
                                 {.field = QStringLiteral("MerchandiseName"), .caption = QStringLiteral("商品名称")}},
                     .pivot = ReportPivot{.sql = QStringLiteral(
                                              "SELECT StorehouseID, StorehouseName FROM Storehouse ORDER BY StorehouseID"),
                                          .format = ColumnFormat::Count,
                                          .width = 80},
                     .afterPivot = {{.field = QStringLiteral("Total"),
                                     .caption = QStringLiteral("合计"),
                                     .format = ColumnFormat::Count,
                                     .width = 80}}},
        }},
    };
}
