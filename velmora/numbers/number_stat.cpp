/*
 * Builds the definitions of two number statistics: stock movements per warehouse and number type,
 * and sales grouped by warehouse or by salesperson. Each statement function writes a fixed SELECT.
 * It then lets filterConditions or filterConditionOn append the panel's conditions, whose values
 * collect in one SqlParams, so the returned text and parameters belong together. statistic() binds
 * a statement function to its filters through overFilters and sets what both reports share. The
 * public functions then add the summary columns, the print template and a printVariables callback,
 * which turns column totals of the fetched rows into report variables through sumVariables.
 */
#include "number_stat.h"

#include "dataset.h"
#include "report_preview.h"
#include "report_sql.h"
#include "tfdata.h"

namespace
{

// Offered as the extra first option of the sale report's two grouping choices, with an empty
// optionSql entry beside it, and also set as each choice's initial value.
const QString kAllStorehouses = QStringLiteral("所有仓库");
const QString kAllClerks = QStringLiteral("所有业务员");

// Shared by both reports' warehouse choices; the names come in warehouse ID order, which is also
// the order the stock report's rows use.
const QString kStorehouses = QStringLiteral("SELECT StorehouseName FROM Storehouse ORDER BY StorehouseID");

// Footer sums of the summary as report variables.
void sumVariables(ReportData &data, const DataSet &ds,
                  const QList<std::pair<const char *, const char *>> &sums)
{
    // Each pair is a report variable name and the result column whose values it totals.
    for (const auto &[variable, field] : sums) {
        // A column missing from the result gives -1, which skips the loop and also sends the
        // untouched total down the amount-format branch below.
        const int f = ds.fieldIndex(QString::fromLatin1(field));
        Money total;
        for (int r = 0; f >= 0 && r < ds.recordCount(); ++r)
            total += Money::fromVariant(ds.valueAt(r, f));
        // Int columns, such as the counts, print with no decimals; any other column uses the
        // grouped two-decimal pattern, so the lfl sum keeps its fractions.
        const bool whole = f >= 0 && ds.fields()[f].kind == ColumnKind::Int;
        data.set(QString::fromLatin1(variable),
                 whole ? total.toString(0) : total.toFormat(QStringLiteral("#,###.00")));
    }
}

// One movement of the stock statistics: numbers per warehouse and type.
QString movement(Database &db, const QList<ReportFilterDef> &defs, const QString &alias, const QString &view,
                 const QString &date, const QString &more, const ReportFilters &f, SqlParams &p)
{
    // Builds one LEFT JOIN onto a subquery that counts the view's rows per warehouse and type,
    // with the dates filter checked against this view's own date column. %1 takes more and %2 the
    // view, so more = ", SUM(COALESCE(Totalcost, 0)) AS fl" yields "COUNT(*) AS n, SUM(...) AS
    // fl". The date values go into p as this call runs.
    const QString sql =
        QStringLiteral(" LEFT JOIN (SELECT StoreHouseID, NumberType, COUNT(*) AS n%1 FROM %2 WHERE 1=1")
            .arg(more, view) +
        filterConditionOn(db, defs, f, p, u"dates", date);
    // Joining on both warehouse ID and number type gives each cross-join cell at most one matching
    // count; a cell with no rows in the view gets NULLs, which the outer COALESCE turns into 0.
    return sql + QStringLiteral(" GROUP BY StoreHouseID, NumberType) %1 ON %1.StoreHouseID = S.StorehouseID "
                                "AND %1.NumberType = T.NumberType")
                     .arg(alias);
}

// Cross-joining every warehouse with every type keeps combinations with no movement as rows of
// zeros. kcs is B + I - O - X - L, so a row with B = 10, I = 3, O = 2, X = 4 and L = 1 shows 6.
Statement stockStatStatement(TFData &data, const QList<ReportFilterDef> &defs, const ReportFilters &f)
{
    Database &db = data.ADOConnection1;
    SqlParams p(db.engine());
    // Every warehouse and type, zeros too; lost numbers leave the stock.
    QString sql = QStringLiteral(
        "SELECT S.StorehouseName AS ckname, T.NumberType, COALESCE(B.n, 0) AS ljs, COALESCE(I.n, 0) AS drs, "
        "COALESCE(O.n, 0) AS dcs, COALESCE(X.n, 0) AS lxs, COALESCE(X.fl, 0) AS lfl, COALESCE(L.n, 0) AS "
        "SumLose, "
        "COALESCE(B.n, 0) + COALESCE(I.n, 0) - COALESCE(O.n, 0) - COALESCE(X.n, 0) - COALESCE(L.n, 0) AS kcs "
        "FROM Storehouse S CROSS JOIN NumberType T");
    // Each movement dated on its own view's column.
    const struct {
        // alias names the joined subquery, view is its source, date is the column the dates filter
        // checks there, and more is any extra aggregate; only the X movement adds one, the fl sum.
        const char *alias, *view, *date, *more;
    } moves[] = {{"B", "hmrk_view", "BuyDate", ""},
                 {"I", "hmkcExchange2_view", "BuyDate", ""},
                 {"O", "hmkcExchange1_view", "BuyDate", ""},
                 {"X", "hmkcsell_view", "BuyDate", ", SUM(COALESCE(Totalcost, 0)) AS fl"},
                 {"L", "hmbs_view", "LoseDate", ""}};
    // The five joins are appended in this order, and each adds its date values to p before the
    // store condition below adds its own.
    for (const auto &m : moves)
        sql += movement(db, defs, QLatin1String(m.alias), QLatin1String(m.view), QLatin1String(m.date),
                        QLatin1String(m.more), f, p);
    // Only the store filter is applied to the outer query, against S.StorehouseName, because the
    // dates filter was already applied inside each join.
    sql += QStringLiteral(" WHERE 1=1") + filterConditions(db, defs, f, p, {QStringLiteral("store")});
    sql += QStringLiteral(" ORDER BY S.StorehouseID, T.NumberType");
    return {sql, p.params()};
}

// True when the salesperson grouping is the ticked one; otherwise the sale report groups by
// warehouse.
bool byClerk(const ReportFilters &f)
{
    return f[u"byClerk"].ticked;
}

Statement saleStatStatement(TFData &data, const QList<ReportFilterDef> &defs, const ReportFilters &f)
{
    SqlParams p(data.ADOConnection1.engine());
    // The same expression is selected, grouped and ordered on, so each row is one warehouse or
    // salesperson with one type.
    const QString group = byClerk(f) ? QStringLiteral("V.ClerkName") : QStringLiteral("V.StoreHouseName");
    // Shares of all sales, whatever the conditions; 0 when there are none.
    const auto share = [](const QString &part, const QString &whole) {
        return QStringLiteral(
                   "CASE WHEN %2 = 0 THEN 0 ELSE ROUND(CAST(100.0 * %1 / %2 AS NUMERIC(19,4)), 2) END")
            .arg(part, whole);
    };
    // T is a one-row subquery over the whole view with no condition, cross-joined to every row, so
    // each share compares the filtered group against all sales. On an empty view its count and its
    // COALESCEd sum are 0, which share() turns into 0 percent.
    QString sql =
        QStringLiteral("SELECT %1 AS ck_ywy, V.NumberType, SUM(V.Amount) AS sl, %2 AS slb, "
                       "SUM(COALESCE(V.cost, 0)) AS zje, %3 AS jeb, SUM(COALESCE(V.Totalcost, 0)) AS zfl "
                       "FROM hmxstj_view V CROSS JOIN (SELECT COUNT(*) AS sl, "
                       "COALESCE(SUM(cost), 0) AS je FROM hmxstj_view) T WHERE 1=1")
            .arg(group, share(QStringLiteral("SUM(V.Amount)"), QStringLiteral("T.sl")),
                 share(QStringLiteral("SUM(COALESCE(V.cost, 0))"), QStringLiteral("T.je")));
    // The grouping ticked (one of the two always is) and, unless it is all, its choice.
    sql += filterConditions(data.ADOConnection1, defs, f, p);
    // T.sl and T.je are grouped on because share() uses them outside an aggregate; as single
    // values they split no group.
    sql += QStringLiteral(" GROUP BY %1, V.NumberType, T.sl, T.je ORDER BY %1, V.NumberType").arg(group);
    return {sql, p.params()};
}

// Used both for the first column's caption and for the ck_ywy print variable, so screen and print
// carry the same heading.
QString groupCaption(const ReportFilters &f)
{
    return byClerk(f) ? QStringLiteral("业务员") : QStringLiteral("仓库名称");
}

// What the two statistics share: the statement over the panel's own filters,
// the empty-result message, the wait dialog.
ReportDef statistic(const QString &objectName, const QString &caption, QList<ReportFilterDef> filters,
                    FilterStatement statement)
{
    ReportDef d;
    d.objectName = objectName;
    d.caption = caption;
    d.filters = std::move(filters);
    // The summary statement is bound to the same list stored in d.filters, so it sees exactly the
    // panel's conditions.
    d.summary = overFilters(d.filters, statement);
    d.emptyMessage = QStringLiteral("没有符合条件的数据。");
    d.wait = true;
    return d;
}

} // namespace

ReportDef numberStockStatReport()
{
    // The dates filter has no column because each movement applies it to its own view's date
    // column; store carries S.StorehouseName for the outer condition.
    ReportDef d = statistic(QStringLiteral("TFNumber_stat_repertory"), QStringLiteral("号码库存统计"),
                            {{.key = QStringLiteral("dates"), .caption = QStringLiteral("日期："), .kind = ReportFilterDef::Dates},
                             // The warehouse itself, not every one whose name begins with it.
                             {.key = QStringLiteral("store"),
                              .caption = QStringLiteral("仓库："),
                              .kind = ReportFilterDef::Choice,
                              .column = QStringLiteral("S.StorehouseName"),
                              .fillSql = kStorehouses,
                              .trim = true}},
                            stockStatStatement);
    // Makes a Count-formatted column from a field name and a UTF-8 caption.
    const auto count = [](const char *field, const char *caption) {
        return ReportColumn{
            .field = QLatin1String(field), .caption = QString::fromUtf8(caption), .format = ColumnFormat::Count};
    };
    // The fields are the aliases that stockStatStatement selects, in the same order.
    d.summaryColumns = {{.field = QStringLiteral("ckname"), .caption = QStringLiteral("仓库名称")},
                        {.field = QStringLiteral("NumberType"), .caption = QStringLiteral("类型")},
                        count("ljs", "累进数"),
                        count("drs", "调入数"),
                        count("dcs", "调出数"),
                        count("lxs", "累销数"),
                        {.field = QStringLiteral("lfl"), .caption = QStringLiteral("累返利"), .format = ColumnFormat::Amount},
                        count("SumLose", "报损数"),
                        count("kcs", "库存数")};
    d.summaryTemplate = QStringLiteral("hmkctj");
    // Footer totals are summed over the fetched rows, so they follow the conditions of the run
    // being printed; SumLose names both the variable and the column.
    d.printVariables = [](ReportData &data, const DataSet &ds, const ReportFilters &) {
        sumVariables(data, ds,
                     {{"SumAmount", "ljs"},
                      {"InAmount", "drs"},
                      {"OutAmount", "dcs"},
                      {"SumSell", "lxs"},
                      {"SumReturn", "lfl"},
                      {"SumLose", "SumLose"},
                      {"SumStock", "kcs"}});
    };
    return d;
}

ReportDef numberSaleStatReport()
{
    // The two groupings are boxes that tick one another off; Enter passes over every box.
    QList<ReportFilterDef> filters{
        {.key = QStringLiteral("dates"),
         .caption = QStringLiteral("日期："),
         .kind = ReportFilterDef::Dates,
         .column = QStringLiteral("V.BuyDate")},
        {.key = QStringLiteral("type"),
         .caption = QStringLiteral("类型："),
         .kind = ReportFilterDef::Choice,
         .column = QStringLiteral("V.NumberType"),
         .fillSql = QStringLiteral("SELECT NumberType FROM NumberType ORDER BY NumberType"),
         .trim = true},
        {.key = QStringLiteral("byStore"),
         .caption = QStringLiteral("按仓库："),
         .kind = ReportFilterDef::Choice,
         .column = QStringLiteral("V.StoreHouseName"),
         .fillSql = kStorehouses,
         .options = {kAllStorehouses},
         .optionSql = {QString()},
         .trim = true,
         .exclusiveGroup = 1,
         .initialChoice = kAllStorehouses},
        {.key = QStringLiteral("byClerk"),
         .caption = QStringLiteral("按业务员："),
         .kind = ReportFilterDef::Choice,
         .column = QStringLiteral("V.ClerkName"),
         .fillSql = QStringLiteral("SELECT ClerkName FROM Clerk ORDER BY ClerkID"),
         .options = {kAllClerks},
         .optionSql = {QString()},
         .trim = true,
         .exclusiveGroup = 1,
         .initialChoice = kAllClerks}};
    // Every filter, the two grouping boxes included, gets enterPasses.
    for (ReportFilterDef &f : filters)
        f.enterPasses = true;
    ReportDef d = statistic(QStringLiteral("TFNumber_stat_sell"), QStringLiteral("号码销售统计"), filters,
                            saleStatStatement);
    // Only the first caption depends on the filters, through groupCaption.
    const auto columns = [](const ReportFilters &f) {
        return QList<ReportColumn>{
            {.field = QStringLiteral("ck_ywy"), .caption = groupCaption(f)},
            {.field = QStringLiteral("NumberType"), .caption = QStringLiteral("类型")},
            {.field = QStringLiteral("sl"), .caption = QStringLiteral("数量"), .format = ColumnFormat::Count},
            {.field = QStringLiteral("slb"), .caption = QStringLiteral("占总数量的%"), .format = ColumnFormat::Decimal},
            {.field = QStringLiteral("zje"), .caption = QStringLiteral("总金额"), .format = ColumnFormat::Amount},
            {.field = QStringLiteral("jeb"), .caption = QStringLiteral("占总销售额的%"), .format = ColumnFormat::Decimal},
            {.field = QStringLiteral("zfl"), .caption = QStringLiteral("总返利"), .format = ColumnFormat::Amount}};
    };
    // columnsFor rebuilds the columns for each run's filters, so the first caption follows the
    // grouping ticked at that time.
    d.columnsFor = [columns](TFData &, const ReportFilters &f) { return columns(f); };
    // summaryColumns is built once from an empty ReportFilters, apart from any run.
    d.summaryColumns = columns({});
    d.summaryTemplate = QStringLiteral("hmxstj");
    // Besides the three totals, ck_ywy carries the grouping's caption and ck_ the trimmed text of
    // whichever grouping box is ticked, such as the all option or one warehouse's name.
    d.printVariables = [](ReportData &data, const DataSet &ds, const ReportFilters &f) {
        sumVariables(data, ds, {{"Sumamount", "sl"}, {"Summoney", "zje"}, {"SumCost", "zfl"}});
        data.set(QStringLiteral("ck_ywy"), groupCaption(f));
        data.set(QStringLiteral("ck_"), f[byClerk(f) ? u"byClerk" : u"byStore"].text.trimmed());
    };
    return d;
}
