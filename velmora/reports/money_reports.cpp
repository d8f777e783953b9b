/*
 * Builds the definitions of two item reports, other income and expenses, from one template; what
 * differs between them is held in an ItemReport. Each definition carries a filter panel, a summary
 * statement totalling cost per item, two chart groupings (by date and by item), and a detail
 * statement that lists the lines behind one summary row. The lambdas build their statements when
 * the report runs, binding filter values through SqlParams. The summary applies every filter, the
 * charts only the item and dates, and the detail only the dates.
 */
#include "money_reports.h"

#include "dataset.h"
#include "tfdata.h"

namespace {

// What differs between other income and expenses.
struct ItemReport {
    // These are the master and detail table names and the master's date column, which every
    // statement joins and reads.
    QString master, detail, date;
    // The CostItem type that fills the item list: the builders below pass 0 for income and 1 for
    // expenses.
    int itemType;
    QString word;    // 收入 / 支出
    QString partner; // 付款单位 / 收款单位
    QString account; // 收入帐户 / 资金帐户
    // The caption of the date filter, colon included.
    QString dateCaption;
    QString detailDateCaption; // as the bill and its printout name the date
};

// Master and detail are joined on OrderID, so a bill gives one row per detail line and the sums
// run over its lines.
QString fromClause(const ItemReport &r)
{
    return QStringLiteral(" FROM %1 M JOIN %2 D ON M.OrderID = D.OrderID").arg(r.master, r.detail);
}

// The item and date conditions are all the chart applies; the detail takes the dates alone.
const QStringList kChartFilters{QStringLiteral("item"), QStringLiteral("dates")};

// The objectName and both templates are stored as passed. The page captions come from the caption:
// for example, 费用统计 gives 费用统计表 and 费用统计图.
ReportDef itemReport(const ItemReport &r, const QString &objectName, const QString &caption,
                     const QString &summaryTemplate, const QString &detailTemplate)
{
    ReportDef d;
    d.objectName = objectName;
    d.caption = caption;
    d.pageCaptions[0] = caption + QStringLiteral("表");
    d.pageCaptions[1] = caption + QStringLiteral("图");
    // The third page follows the word: 收入 gives 其它收入明细, and any other word gives 费用明细.
    d.pageCaptions[2] = r.word == QStringLiteral("收入") ? QStringLiteral("其它收入明细") : QStringLiteral("费用明细");
    d.filters = {
        {.key = QStringLiteral("item"),
         .caption = r.word + QStringLiteral("项目："),
         .kind = ReportFilterDef::Choice,
         .column = QStringLiteral("D.ItemName"),
         .match = ReportFilterDef::Contains,
         .fillSql = QStringLiteral("SELECT ItemName FROM CostItem WHERE ItemTypeID = %1 ORDER BY ItemID").arg(r.itemType)},
        {.key = QStringLiteral("dates"),
         .caption = r.dateCaption,
         .kind = ReportFilterDef::Dates,
         .column = QStringLiteral("M.") + r.date},
        // The partner as every report takes it: an empty box is no condition.
        {.key = QStringLiteral("partner"),
         .caption = r.partner + QStringLiteral("："),
         .kind = ReportFilterDef::Partner,
         .column = QStringLiteral("M.ClientID")},
        {.key = QStringLiteral("account"),
         .caption = QStringLiteral("资金帐户："),
         .kind = ReportFilterDef::Choice,
         .column = QStringLiteral("D.AccountName"),
         .fillSql = QStringLiteral("SELECT AccountName FROM CostAccount ORDER BY AccountID")},
        // The clerk chosen, not the first of that name.
        {.key = QStringLiteral("clerk"),
         .caption = QStringLiteral("经手人："),
         .kind = ReportFilterDef::Choice,
         .column = QStringLiteral("M.ClerkID"),
         .match = ReportFilterDef::Key,
         .fillSql = QStringLiteral("SELECT ClerkName, ClerkID FROM Clerk ORDER BY ClerkID"),
         .keyOf = QStringLiteral("SELECT MIN(ClerkID) FROM Clerk WHERE ClerkName = %1")}};

    // The filter definitions are copied into the lambda, so the statement can still be built after
    // this definition has been returned.
    d.summary = [r, defs = d.filters](TFData &data, const ReportFilters &f) {
        SqlParams p(data.ADOConnection1.engine());
        // Costs stored as NULL count as zero, so an item whose lines all lack a cost still totals
        // 0 rather than NULL.
        const QString sql = QStringLiteral("SELECT D.ItemID, D.ItemName, SUM(COALESCE(D.Cost, 0)) AS Cost") +
                            fromClause(r) + QStringLiteral(" WHERE 1=1") +
                            filterConditions(data.ADOConnection1, defs, f, p) +
                            QStringLiteral(" GROUP BY D.ItemID, D.ItemName ORDER BY D.ItemID");
        return Statement{sql, p.params()};
    };
    d.summaryColumns = {{.field = QStringLiteral("ItemName"), .caption = r.word + QStringLiteral("项目")},
                        {.field = QStringLiteral("Cost"),
                         .caption = r.word + QStringLiteral("金额"),
                         .format = ColumnFormat::Amount}};

    // grouping returns one chart's statement builder. An empty field groups by the master date as
    // text, and any other field groups by that column.
    auto grouping = [r, defs = d.filters](const QString &field) {
        return [r, defs, field](TFData &data, const ReportFilters &f) {
            SqlParams p(data.ADOConnection1.engine());
            // Bills carry their saving time: a date bar is the whole day.
            const QString group = field.isEmpty() ? data.ADOConnection1.dialect().dateText(QStringLiteral("M.") + r.date)
                                                  : field;
            const QString sql = QStringLiteral("SELECT %1 AS sSumField, SUM(COALESCE(D.Cost, 0)) AS Cost").arg(group) +
                                fromClause(r) + QStringLiteral(" WHERE 1=1") +
                                filterConditions(data.ADOConnection1, defs, f, p, kChartFilters) +
                                QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(group);
            return Statement{sql, p.params()};
        };
    };
    // For income these are 按收入日期 and 按收入项目; the date grouping passes an empty field.
    d.groupings = {{QStringLiteral("按%1日期").arg(r.word), grouping({})},
                   {QStringLiteral("按%1项目").arg(r.word), grouping(QStringLiteral("D.ItemName"))}};

    // The detail takes the item from the chosen summary row's ItemName and matches it exactly,
    // within the chosen dates only.
    d.detail = [r, defs = d.filters](TFData &data, const ReportFilters &f, const DataSet &row) {
        SqlParams p(data.ADOConnection1.engine());
        // Names by joins; the code itself when nothing matches.
        QString sql = QStringLiteral("SELECT M.OrderID, M.%1, COALESCE(CL.ClientName, M.ClientID) AS ClientName, "
                                     "COALESCE(C.ClerkName, M.ClerkID) AS ClerkName, D.ItemName, D.AccountName, D.Cost, "
                                     "M.Resume")
                          .arg(r.date) +
                      fromClause(r) +
                      QStringLiteral(" LEFT JOIN Client CL ON CL.ClientID = M.ClientID LEFT JOIN Clerk C ON C.ClerkID = "
                                     "M.ClerkID WHERE D.ItemName = ") +
                      p.bind(row.value(QStringLiteral("ItemName"))) +
                      filterConditions(data.ADOConnection1, defs, f, p, {QStringLiteral("dates")});
        // Rows are sorted by date and then by bill number, so the lines of one day follow bill
        // order.
        sql += QStringLiteral(" ORDER BY M.%1, M.OrderID").arg(r.date);
        return Statement{sql, p.params()};
    };
    // The date column's field is the master's date name, matching the M.%1 column selected in the
    // detail statement.
    d.detailColumns = {{.field = QStringLiteral("OrderID"), .caption = QStringLiteral("单据号")},
                       {.field = r.date, .caption = r.detailDateCaption},
                       {.field = QStringLiteral("ClientName"), .caption = r.partner},
                       {.field = QStringLiteral("ClerkName"), .caption = QStringLiteral("经手人")},
                       {.field = QStringLiteral("ItemName"), .caption = r.word + QStringLiteral("项目")},
                       {.field = QStringLiteral("AccountName"), .caption = r.account},
                       {.field = QStringLiteral("Cost"),
                        .caption = r.word + QStringLiteral("金额"),
                        .format = ColumnFormat::Amount},
                       {.field = QStringLiteral("Resume"), .caption = QStringLiteral("摘要")}};
    d.summaryTemplate = summaryTemplate;
    d.detailTemplate = detailTemplate;
    return d;
}

} // namespace

// Other income reads item type 0 and dates its bills by GatheringDate.
ReportDef otherEarningReport()
{
    return itemReport({QStringLiteral("OtherMaster"), QStringLiteral("OtherDetail"), QStringLiteral("GatheringDate"), 0,
                       QStringLiteral("收入"), QStringLiteral("付款单位"), QStringLiteral("收入帐户"),
                       QStringLiteral("收入日期："), QStringLiteral("收款日期")},
                      QStringLiteral("TFStat_other_earning"), QStringLiteral("其它收入统计"), QStringLiteral("other_stat"),
                      QStringLiteral("other_stat_digest"));
}

// Expenses read item type 1 and date their bills by PaymentDate.
ReportDef chargeReport()
{
    return itemReport({QStringLiteral("ChargeMaster"), QStringLiteral("ChargeDetail"), QStringLiteral("PaymentDate"), 1,
                       QStringLiteral("支出"), QStringLiteral("收款单位"), QStringLiteral("资金帐户"),
                       QStringLiteral("支出日期："), QStringLiteral("付款日期")},
                      QStringLiteral("TFStat_charge"), QStringLiteral("费用统计"), QStringLiteral("Stat_charge"),
                      QStringLiteral("Stat_charge_digest"));
}
