#include "number_stat.h"

#include "dataset.h"
#include "report_preview.h"
#include "report_sql.h"
#include "tfdata.h"

namespace
{

const QString kAllStorehouses = QStringLiteral("所有仓库");
const QString kAllClerks = QStringLiteral("所有业务员");

bool ticked(const ReportFilters &f, int i)
{
    return f.value(i).ticked;
}
QString trimmed(const ReportFilters &f, int i)
{
    return f.value(i).text.trimmed();
}

// Footer sums of the summary as report variables.
void sumVariables(ReportData &data, const DataSet &ds,
                  const QList<std::pair<const char *, const char *>> &sums)
{
    for (const auto &[variable, field] : sums) {
        const int f = ds.fieldIndex(QString::fromLatin1(field));
        Money total;
        for (int r = 0; f >= 0 && r < ds.recordCount(); ++r)
            total += Money::fromVariant(ds.valueAt(r, f));
        const bool whole = f >= 0 && ds.fields()[f].kind == ColumnKind::Int;
        data.set(QString::fromLatin1(variable),
                 whole ? total.toString(0) : total.toFormat(QStringLiteral("#,###.00")));
    }
}

// One movement of the stock statistics: numbers per warehouse and type.
QString movement(const QString &alias, const QString &view, const QString &date, const QString &more,
                 const ReportFilters &f, SqlParams &p)
{
    QString sql =
        QStringLiteral(" LEFT JOIN (SELECT StoreHouseID, NumberType, COUNT(*) AS n%1 FROM %2 WHERE 1=1")
            .arg(more, view);
    if (ticked(f, StockStatDates))
        sql += QStringLiteral(" and ") + dateRangeSql(date, f[StockStatDates].from, f[StockStatDates].to, p);
    return sql + QStringLiteral(" GROUP BY StoreHouseID, NumberType) %1 ON %1.StoreHouseID = S.StorehouseID "
                                "AND %1.NumberType = T.NumberType")
                     .arg(alias);
}

Statement stockStatStatement(TFData &data, const ReportFilters &f)
{
    SqlParams p(data.ADOConnection1.engine());
    // Every warehouse and type, zeros too; lost numbers leave the stock.
    QString sql = QStringLiteral(
        "SELECT S.StorehouseName AS ckname, T.NumberType, COALESCE(B.n, 0) AS ljs, COALESCE(I.n, 0) AS drs, "
        "COALESCE(O.n, 0) AS dcs, COALESCE(X.n, 0) AS lxs, COALESCE(X.fl, 0) AS lfl, COALESCE(L.n, 0) AS "
        "SumLose, "
        "COALESCE(B.n, 0) + COALESCE(I.n, 0) - COALESCE(O.n, 0) - COALESCE(X.n, 0) - COALESCE(L.n, 0) AS kcs "
        "FROM Storehouse S CROSS JOIN NumberType T");
    sql += movement(QStringLiteral("B"), QStringLiteral("hmrk_view"), QStringLiteral("BuyDate"), {}, f, p);
    sql += movement(QStringLiteral("I"), QStringLiteral("hmkcExchange2_view"), QStringLiteral("BuyDate"), {},
                    f, p);
    sql += movement(QStringLiteral("O"), QStringLiteral("hmkcExchange1_view"), QStringLiteral("BuyDate"), {},
                    f, p);
    sql += movement(QStringLiteral("X"), QStringLiteral("hmkcsell_view"), QStringLiteral("BuyDate"),
                    QStringLiteral(", SUM(COALESCE(Totalcost, 0)) AS fl"), f, p);
    sql += movement(QStringLiteral("L"), QStringLiteral("hmbs_view"), QStringLiteral("LoseDate"), {}, f, p);
    sql += QStringLiteral(" WHERE 1=1");
    // The warehouse itself, not every one whose name begins with it.
    if (ticked(f, StockStatStorehouse))
        sql += QStringLiteral(" and S.StorehouseName = ") + p.bind(trimmed(f, StockStatStorehouse));
    sql += QStringLiteral(" ORDER BY S.StorehouseID, T.NumberType");
    return {sql, p.params()};
}

bool byClerk(const ReportFilters &f)
{
    return ticked(f, SaleStatByClerk);
}

Statement saleStatStatement(TFData &data, const ReportFilters &f)
{
    SqlParams p(data.ADOConnection1.engine());
    const QString group = byClerk(f) ? QStringLiteral("V.ClerkName") : QStringLiteral("V.StoreHouseName");
    // Shares of all sales, whatever the conditions; 0 when there are none.
    const auto share = [](const QString &part, const QString &whole) {
        return QStringLiteral(
                   "CASE WHEN %2 = 0 THEN 0 ELSE ROUND(CAST(100.0 * %1 / %2 AS NUMERIC(19,4)), 2) END")
            .arg(part, whole);
    };
    QString sql =
        QStringLiteral("SELECT %1 AS ck_ywy, V.NumberType, SUM(V.Amount) AS sl, %2 AS slb, "
                       "SUM(COALESCE(V.cost, 0)) AS zje, %3 AS jeb, SUM(COALESCE(V.Totalcost, 0)) AS zfl "
                       "FROM hmxstj_view V CROSS JOIN (SELECT COUNT(*) AS sl, "
                       "COALESCE(SUM(cost), 0) AS je FROM hmxstj_view) T WHERE 1=1")
            .arg(group, share(QStringLiteral("SUM(V.Amount)"), QStringLiteral("T.sl")),
                 share(QStringLiteral("SUM(COALESCE(V.cost, 0))"), QStringLiteral("T.je")));
    if (ticked(f, SaleStatDates))
        sql += QStringLiteral(" and ") +
               dateRangeSql(QStringLiteral("V.BuyDate"), f[SaleStatDates].from, f[SaleStatDates].to, p);
    if (ticked(f, SaleStatType))
        sql += QStringLiteral(" and V.NumberType = ") + p.bind(trimmed(f, SaleStatType));
    const int chosen = byClerk(f) ? SaleStatByClerk : SaleStatByStorehouse;
    const QString all = byClerk(f) ? kAllClerks : kAllStorehouses;
    if (trimmed(f, chosen) != all)
        sql += QStringLiteral(" and %1 = ").arg(group) + p.bind(trimmed(f, chosen));
    sql += QStringLiteral(" GROUP BY %1, V.NumberType, T.sl, T.je ORDER BY %1, V.NumberType").arg(group);
    return {sql, p.params()};
}

QString groupCaption(const ReportFilters &f)
{
    return byClerk(f) ? QStringLiteral("业务员") : QStringLiteral("仓库名称");
}

} // namespace

ReportDef numberStockStatReport()
{
    ReportDef d;
    d.objectName = QStringLiteral("TFNumber_stat_repertory");
    d.caption = QStringLiteral("号码库存统计");
    d.filters = {{QStringLiteral("日期："), ReportFilterDef::Dates, {}},
                 {QStringLiteral("仓库："), ReportFilterDef::Choice,
                  QStringLiteral("SELECT StorehouseName FROM Storehouse ORDER BY StorehouseID")}};
    d.summary = stockStatStatement;
    d.summaryColumns = {{QStringLiteral("ckname"), QStringLiteral("仓库名称")},
                        {QStringLiteral("NumberType"), QStringLiteral("类型")},
                        {QStringLiteral("ljs"), QStringLiteral("累进数"), false, true},
                        {QStringLiteral("drs"), QStringLiteral("调入数"), false, true},
                        {QStringLiteral("dcs"), QStringLiteral("调出数"), false, true},
                        {QStringLiteral("lxs"), QStringLiteral("累销数"), false, true},
                        {QStringLiteral("lfl"), QStringLiteral("累返利"), true},
                        {QStringLiteral("SumLose"), QStringLiteral("报损数"), false, true},
                        {QStringLiteral("kcs"), QStringLiteral("库存数"), false, true}};
    d.summaryTemplate = QStringLiteral("hmkctj");
    d.emptyMessage = QStringLiteral("没有符合条件的数据。");
    d.wait = true;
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
    ReportDef d;
    d.objectName = QStringLiteral("TFNumber_stat_sell");
    d.caption = QStringLiteral("号码销售统计");
    ReportFilterDef byStorehouse{
        QStringLiteral("按仓库："),
        ReportFilterDef::Choice,
        QStringLiteral("SELECT StorehouseName FROM Storehouse ORDER BY StorehouseID"),
        {},
        {kAllStorehouses}};
    byStorehouse.exclusiveGroup = 1;
    byStorehouse.initialChoice = kAllStorehouses;
    ReportFilterDef byClerkFilter{QStringLiteral("按业务员："),
                                  ReportFilterDef::Choice,
                                  QStringLiteral("SELECT ClerkName FROM Clerk ORDER BY ClerkID"),
                                  {},
                                  {kAllClerks}};
    byClerkFilter.exclusiveGroup = 1;
    byClerkFilter.initialChoice = kAllClerks;
    d.filters = {{QStringLiteral("日期："), ReportFilterDef::Dates, {}},
                 {QStringLiteral("类型："), ReportFilterDef::Choice,
                  QStringLiteral("SELECT NumberType FROM NumberType ORDER BY NumberType")},
                 byStorehouse,
                 byClerkFilter};
    d.summary = saleStatStatement;
    d.columnsFor = [](const ReportFilters &f) {
        return QList<ReportColumn>{
            {QStringLiteral("ck_ywy"), groupCaption(f)},
            {QStringLiteral("NumberType"), QStringLiteral("类型")},
            {QStringLiteral("sl"), QStringLiteral("数量"), false, true},
            {QStringLiteral("slb"), QStringLiteral("占总数量的%"), false, false, true},
            {QStringLiteral("zje"), QStringLiteral("总金额"), true},
            {QStringLiteral("jeb"), QStringLiteral("占总销售额的%"), false, false, true},
            {QStringLiteral("zfl"), QStringLiteral("总返利"), true}};
    };
    d.summaryColumns = d.columnsFor({});
    d.summaryTemplate = QStringLiteral("hmxstj");
    d.emptyMessage = QStringLiteral("没有符合条件的数据。");
    d.wait = true;
    d.enterPassesChecks = true;
    d.printVariables = [](ReportData &data, const DataSet &ds, const ReportFilters &f) {
        sumVariables(data, ds, {{"Sumamount", "sl"}, {"Summoney", "zje"}, {"SumCost", "zfl"}});
        data.set(QStringLiteral("ck_ywy"), groupCaption(f));
        data.set(QStringLiteral("ck_"), trimmed(f, byClerk(f) ? SaleStatByClerk : SaleStatByStorehouse));
    };
    return d;
}

TFNumber_stat_repertory::TFNumber_stat_repertory(AppContext &app, QWidget *parent)
    : TFReport(app, numberStockStatReport(), parent)
{
}

TFNumber_stat_sell::TFNumber_stat_sell(AppContext &app, QWidget *parent)
    : TFReport(app, numberSaleStatReport(), parent)
{
}
