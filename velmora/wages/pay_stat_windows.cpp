/*
 * Builds two report definitions and registers both in the window catalog. The first sums
 * commission rows from PutCost per clerk and item; the second lists archived wage rows from Wage
 * with their item columns. Both share the filter builders and conditions(), which appends the
 * generic filter clauses and then the month as year and month equality, binding values through
 * SqlParams. Chart groupings come from ChartGroup descriptions; each captures copies of the filter
 * definitions and, when run, yields a grouped SUM statement. The wage list's displayed item
 * columns are read from the item definitions at run time, so hidden items are left out.
 */
#include "pay_stat_windows.h"

#include "report_sql.h"
#include "report_window.h"
#include "reports.h"
#include "tfdata.h"
#include "wage_sheet.h"

namespace {

// Every statement reads its archive as T, so the filters' columns serve the
// summary and each chart alike.
const QString kDepartments = QStringLiteral("SELECT DepartName, DepartID FROM CompanyConstruction ORDER BY DepartID");
const QString kDuties = QStringLiteral("SELECT AffairName, AffairID FROM Affair ORDER BY AffairID");
// kMonth ties the filter month() builds to the lookup conditions() makes by the same key.
const QString kMonth = QStringLiteral("month");

ReportFilterDef contains(const char *key, const char *caption, const char *column)
{
    // Key and column are read as Latin-1, the caption as UTF-8 because captions hold Chinese text.
    return {.key = QLatin1String(key),
            .caption = QString::fromUtf8(caption),
            .column = QLatin1String(column),
            .match = ReportFilterDef::Contains};
}

// A department or duty chosen by its key: two departments' names never stand for one another.
ReportFilterDef byKey(const char *key, const char *caption, const char *column, const QString &fill,
                      const QString &keyOf)
{
    return {.key = QLatin1String(key),
            .caption = QString::fromUtf8(caption),
            .kind = ReportFilterDef::Choice,
            .column = QLatin1String(column),
            .match = ReportFilterDef::Key,
            .fillSql = fill,
            .keyOf = keyOf};
}

ReportFilterDef department()
{
    // keyOf turns the chosen name back into a DepartID; with MIN, two departments sharing a name
    // would resolve to the lower id.
    return byKey("depart", "部门：", "T.DepartID", kDepartments,
                 QStringLiteral("SELECT MIN(DepartID) FROM CompanyConstruction WHERE DepartName = %1"));
}

// The archive keeps a month as two numbers; the statement reads the filter itself.
ReportFilterDef month(const char *caption)
{
    return {.key = kMonth, .caption = QString::fromUtf8(caption), .kind = ReportFilterDef::YearMonth};
}

QString conditions(TFData &data, const QList<ReportFilterDef> &defs, const ReportFilters &f, SqlParams &p)
{
    QString sql = filterConditions(data.ADOConnection1, defs, f, p);
    const ReportFilterValue &m = f[kMonth];
    // The month applies only when ticked and holding a valid date; year and month are both bound
    // through p, so March adds PutCostMonth equal to a bound 3.
    if (m.ticked && m.from.isValid())
        sql += QStringLiteral(" and T.PutCostYear = %1 and T.PutCostMonth = %2")
                   .arg(p.bind(m.from.year()), p.bind(m.from.month()));
    return sql;
}

// What a chart bar stands for: its label, the joins the label needs, and the
// grouping and order (a month in calendar order, never by its text).
struct ChartGroup {
    // label is a SQL expression for the bar's text; groupBy and orderBy are column lists, which
    // byMonth sets to the year and month numbers instead of the label.
    QString caption = {}, label = {}, joins = {}, groupBy = {}, orderBy = {};
};

// A row of month 5 reads as the year's number followed by 年, then 5月; ordered as text, 10月 would
// sort before 2月, which is why byMonth orders by the numbers.
const QString kMonthLabel = QStringLiteral("CAST(T.PutCostYear AS VARCHAR(10)) || '年' || "
                                           "CAST(T.PutCostMonth AS VARCHAR(10)) || '月'");

ChartGroup byName(const QString &caption, const QString &column, const QString &joins = {})
{
    // A named grouping uses the same column for label, grouping and order.
    return {.caption = caption, .label = column, .joins = joins, .groupBy = column, .orderBy = column};
}

ChartGroup byMonth(const QString &caption)
{
    const QString months = QStringLiteral("T.PutCostYear, T.PutCostMonth");
    return {.caption = caption, .label = kMonthLabel, .groupBy = months, .orderBy = months};
}

// Each grouping sums the archive's amount over the rows the filters keep;
// rows of nothing draw no bar. The sum keeps a money column's name, so it is
// read as money (a name the schema knows as a count would round it).
QList<ReportGrouping> groupings(const QList<ReportFilterDef> &defs, const QString &table, const QString &amount,
                                const QList<ChartGroup> &groups)
{
    QList<ReportGrouping> out;
    // Each lambda copies defs, table, amount and its group by value, since it runs later, long
    // after the ReportDef builder has returned.
    for (const ChartGroup &g : groups)
        out << ReportGrouping{
            .caption = g.caption, .build = [defs, table, amount, g](TFData &data, const ReportFilters &f) {
                SqlParams p(data.ADOConnection1.engine());
                // The amount <> 0 test drops rows of nothing; filters, grouping and order follow.
                // For Wage by department this gives SELECT CC.DepartName AS sSumField,
                // SUM(COALESCE(T.PracticalWage, 0)) AS PutCostWage FROM Wage T JOIN
                // CompanyConstruction CC ... WHERE T.PracticalWage <> 0, then the filters, then
                // GROUP BY CC.DepartName ORDER BY CC.DepartName. The join is inner, so a row with
                // no matching department draws no bar in that chart.
                const QString sql =
                    QStringLiteral("SELECT %1 AS sSumField, SUM(COALESCE(T.%2, 0)) AS PutCostWage FROM %3 T %4 "
                                   "WHERE T.%2 <> 0")
                        .arg(g.label, amount, table, g.joins) +
                    conditions(data, defs, f, p) +
                    QStringLiteral(" GROUP BY %1 ORDER BY %2").arg(g.groupBy, g.orderBy);
                return Statement{sql, p.params()};
            }};
    return out;
}

const QString kDepartJoin = QStringLiteral("JOIN CompanyConstruction CC ON CC.DepartID = T.DepartID");

// The item columns in the order the lists show them: the totals lead.
QStringList itemColumnsShown()
{
    QStringList out;
    // The same order as the sheet window's select: Wage10 to Wage20, then Wage01 to Wage09.
    for (int n : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 1, 2, 3, 4, 5, 6, 7, 8, 9})
        out << QStringLiteral("Wage%1").arg(n, 2, 10, QLatin1Char('0'));
    return out;
}

QList<ReportColumn> wageFixedColumns()
{
    return {{.field = QStringLiteral("ClerkID"), .caption = QStringLiteral("员工代号"), .width = 80},
            {.field = QStringLiteral("ClerkName"), .caption = QStringLiteral("员工姓名"), .width = 80},
            {.field = QStringLiteral("DepartName"), .caption = QStringLiteral("部门"), .width = 100},
            {.field = QStringLiteral("AffairName"), .caption = QStringLiteral("职务"), .width = 100}};
}

// Item columns headed by their names, only those shown.
QList<ReportColumn> wageColumns(TFData &data, const ReportFilters &)
{
    QList<ReportColumn> columns = wageFixedColumns();
    QList<wages::WageColumn> items;
    try {
        items = wages::WageColumns(data.ADOConnection1);
    } catch (const DbError &) {
        // The statement meets the same fault and says it; no item is shown meanwhile.
    }
    // Every shown item becomes an Amount column 85 wide, after the four fixed columns, in the
    // order WageColumns returns them.
    for (const wages::WageColumn &c : items)
        if (c.shown)
            columns << ReportColumn{.field = c.id, .caption = c.name, .format = ColumnFormat::Amount, .width = 85};
    return columns;
}

} // namespace

ReportDef payBonusStatReport()
{
    ReportDef d;
    d.objectName = QStringLiteral("TFPay_bonus_stat");
    d.caption = QStringLiteral("提成统计");
    d.pageCaptions[0] = QStringLiteral("提成统计表");
    d.pageCaptions[1] = QStringLiteral("提成统计图");
    d.filters = {contains("clerkId", "员工代号：", "T.ClerkID"),
                 contains("clerkName", "员工姓名：", "T.ClerkName"),
                 department(),
                 month("提成月份："),
                 {.key = QStringLiteral("itemId"),
                  .caption = QStringLiteral("提成编号："),
                  .kind = ReportFilterDef::Choice,
                  .column = QStringLiteral("T.ItemID"),
                  .fillSql = QStringLiteral("SELECT ItemID FROM PutCostItem ORDER BY ItemID")},
                 {.key = QStringLiteral("itemName"),
                  .caption = QStringLiteral("提成项目："),
                  .kind = ReportFilterDef::Choice,
                  .column = QStringLiteral("T.ItemName"),
                  .fillSql = QStringLiteral("SELECT ItemName FROM PutCostItem ORDER BY ItemID")}};
    // The lambda captures a copy of d.filters as it is at this point, so the filters must be final
    // before summary is set.
    d.summary = [defs = d.filters](TFData &data, const ReportFilters &f) {
        SqlParams p(data.ADOConnection1.engine());
        // T.DepartID is in the GROUP BY alongside the name, so two departments with the same name
        // stay separate rows.
        const QString sql =
            QStringLiteral("SELECT T.ClerkID, T.ClerkName, CC.DepartName, T.ItemID, T.ItemName, "
                           "SUM(COALESCE(T.PutCostWage, 0)) AS PutCostWage FROM PutCost T "
                           "LEFT JOIN CompanyConstruction CC ON CC.DepartID = T.DepartID WHERE 1=1") +
            conditions(data, defs, f, p) +
            QStringLiteral(" GROUP BY T.ClerkID, T.ClerkName, T.DepartID, CC.DepartName, T.ItemID, T.ItemName "
                           "ORDER BY T.ClerkID, T.ItemID");
        return Statement{sql, p.params()};
    };
    d.summaryColumns = {{.field = QStringLiteral("ClerkID"), .caption = QStringLiteral("员工代号")},
                        {.field = QStringLiteral("ClerkName"), .caption = QStringLiteral("员工姓名")},
                        {.field = QStringLiteral("DepartName"), .caption = QStringLiteral("部门")},
                        {.field = QStringLiteral("ItemID"), .caption = QStringLiteral("提成编号")},
                        {.field = QStringLiteral("ItemName"), .caption = QStringLiteral("提成项目")},
                        {.field = QStringLiteral("PutCostWage"),
                         .caption = QStringLiteral("提成工资"),
                         .format = ColumnFormat::Amount}};
    // groupings also copies d.filters, so the same rule about ordering holds here.
    d.groupings = groupings(d.filters, QStringLiteral("PutCost"), QStringLiteral("PutCostWage"),
                            {byName(QStringLiteral("按员工"), QStringLiteral("T.ClerkName")),
                             byName(QStringLiteral("按部门"), QStringLiteral("CC.DepartName"), kDepartJoin),
                             byName(QStringLiteral("按提成项目"), QStringLiteral("T.ItemName")),
                             byMonth(QStringLiteral("按提成月份"))});
    d.printFromGrid = true;
    d.failMessage = QStringLiteral("没有符合条件的数据。");
    d.failIcon = MsgIcon::Warning;
    return d;
}

ReportDef payStatReport()
{
    ReportDef d;
    d.objectName = QStringLiteral("TFPay_stat");
    d.caption = QStringLiteral("工资统计");
    d.pageCaptions[0] = QStringLiteral("工资统计表");
    d.pageCaptions[1] = QStringLiteral("工资统计图");
    d.filters = {contains("clerkId", "员工代号：", "T.ClerkID"),
                 contains("clerkName", "员工姓名：", "T.ClerkName"),
                 department(),
                 byKey("duty", "职务：", "T.AffairID", kDuties,
                       QStringLiteral("SELECT MIN(AffairID) FROM Affair WHERE AffairName = %1")),
                 month("工资月份：")};
    // Wage rows are listed, not summed: ordered by year, month, then clerk, a clerk appears once
    // per archived month that passes the filters.
    d.summary = [defs = d.filters](TFData &data, const ReportFilters &f) {
        SqlParams p(data.ADOConnection1.engine());
        QStringList items;
        for (const QString &c : itemColumnsShown())
            items << QStringLiteral("T.") + c;
        // All twenty item columns are selected; which of them the list displays is decided
        // separately by wageColumns.
        const QString sql =
            QStringLiteral("SELECT T.ClerkID, T.ClerkName, CC.DepartName, Af.AffairName, %1 FROM Wage T "
                           "LEFT JOIN CompanyConstruction CC ON CC.DepartID = T.DepartID "
                           "LEFT JOIN Affair Af ON Af.AffairID = T.AffairID WHERE 1=1")
                .arg(items.join(QStringLiteral(", "))) +
            conditions(data, defs, f, p) + QStringLiteral(" ORDER BY T.PutCostYear, T.PutCostMonth, T.ClerkID");
        return Statement{sql, p.params()};
    };
    d.summaryColumns = wageFixedColumns();
    d.columnsFor = wageColumns;
    // The charts sum PracticalWage, the same amount column the sheet window's select ends with.
    d.groupings = groupings(d.filters, QStringLiteral("Wage"), QStringLiteral("PracticalWage"),
                            {byName(QStringLiteral("按员工"), QStringLiteral("T.ClerkName")),
                             byName(QStringLiteral("按部门"), QStringLiteral("CC.DepartName"), kDepartJoin),
                             byName(QStringLiteral("按职务"), QStringLiteral("Af.AffairName"),
                                    QStringLiteral("JOIN Affair Af ON Af.AffairID = T.AffairID")),
                             byMonth(QStringLiteral("按月份"))});
    d.chartTitle = QStringLiteral("工资统计图");
    d.printFromGrid = true;
    d.failMessage = QStringLiteral("没有符合条件的数据。");
    return d;
}

void registerPayStatWindows(WindowCatalog &catalog)
{
    // The builder functions themselves are passed, not definitions built here.
    addReportWindow(catalog, QStringLiteral("提成统计"), payBonusStatReport);
    addReportWindow(catalog, QStringLiteral("工资统计"), payStatReport);
}
