// 往来统计: the partners' balances and credit limits, the system partners
// left out; the totals payable and receivable under the same conditions
// except the kind of balance, so they stay whichever kind is listed.
#include "stat_money.h"
#include "stat_money_limitation.h"

#include "dataset.h"
#include "report_preview.h"
#include "tfdata.h"

namespace
{

// Splits the filters in partnerStatement: every key except this one goes inside the subquery that
// computes the totals, and this one alone goes in the outer WHERE on the alias P.
const QString kKind = QStringLiteral("kind");

const QList<ReportFilterDef> &partnerFilters()
{
    // Built once on first call, then walked by partnerStatement on every search and copied into
    // the report definition. The radio's two SQL fragments name the alias P, so they are valid
    // only in the outer query. They use the same codes as the select's CASE: 1 for 应收 and 0 for
    // 应付.
    static const QList<ReportFilterDef> filters{
        {.key = QStringLiteral("id"), .caption = QStringLiteral("单位编号："), .column = QStringLiteral("ClientID")},
        // The partner picked fills in its name, matched as typed text.
        {.key = QStringLiteral("name"),
         .caption = QStringLiteral("单位名称："),
         .kind = ReportFilterDef::Partner,
         .column = QStringLiteral("ClientName"),
         .match = ReportFilterDef::Contains},
        {.key = QStringLiteral("balance"),
         .caption = QStringLiteral("应收应付款："),
         .kind = ReportFilterDef::Numbers,
         .column = QStringLiteral("FactCost")},
        {.key = kKind,
         .caption = QStringLiteral("金额类别："),
         .kind = ReportFilterDef::Radio,
         .options = {QStringLiteral("应收"), QStringLiteral("应付")},
         .optionSql = {QStringLiteral("P.CostType = 1"), QStringLiteral("P.CostType = 0")},
         .clearOnUntick = true},
        {.key = QStringLiteral("nonzero"),
         .caption = QStringLiteral("排出无往来的单位"),
         .kind = ReportFilterDef::Flag,
         .optionSql = {QStringLiteral("COALESCE(FactCost, 0) <> 0")}},
    };
    return filters;
}

// The totals as window sums over the partners the other conditions leave,
// the kind of balance applied after them.
Statement partnerStatement(TFData &data, const ReportFilters &f)
{
    Database &db = data.ADOConnection1;
    SqlParams p(db.engine());
    QStringList others;
    for (const ReportFilterDef &d : partnerFilters())
        if (d.key != kKind)
            others << d.key;
    // OVER () with no partition sums across every row the inner WHERE keeps, so each row carries
    // the same grand total for one CostType, with a NULL FactCost counted as 0. Example: rows (0,
    // 100), (1, 250) and (0, NULL) give 100 for kind 0 and 250 for kind 1 on all three rows.
    const auto total = [](int kind) {
        return QStringLiteral("SUM(CASE WHEN CostType = %1 THEN COALESCE(FactCost, 0) ELSE 0 END) OVER ()").arg(kind);
    };
    // The window sums are computed in the inner query, before the outer WHERE drops the other
    // kind. Ticking 应收 therefore still shows the payable total. Difference is Receivable minus
    // Payable, so the example above gives 150. Both filterConditions calls bind into the same
    // SqlParams p.
    const QString sql =
        QStringLiteral("SELECT P.ClientID, P.ClientName, P.CostType, CASE WHEN P.CostType = 1 THEN '应收' ELSE '应付' END "
                       "AS CostTypeName, P.FactCost, P.ClientUpper, P.Payable, P.Receivable, P.Receivable - P.Payable AS "
                       "Difference FROM (SELECT ClientID, ClientName, CostType, FactCost, ClientUpper, %1 AS Payable, %2 "
                       "AS Receivable FROM Client WHERE ClientID NOT IN ('1000', '2000', '3000')")
            .arg(total(0), total(1)) +
        filterConditions(db, partnerFilters(), f, p, others) + QStringLiteral(") P WHERE 1=1") +
        filterConditions(db, partnerFilters(), f, p, {kKind}) + QStringLiteral(" ORDER BY P.ClientID");
    return {sql, p.params()};
}

void editLimit(TFReport &w, const DataSet &row)
{
    // Opens the dialog for the current row's ClientID and ignores its result. The button's
    // AfterButton::SearchKeepingRow reruns the search, so a stored ClientUpper appears on the same
    // row.
    EditClientLimit(w.app(), &w, row.text(QStringLiteral("ClientID")));
}

// The three totals as the labels show them.
void totals(ReportData &data, const DataSet &rows, const ReportFilters &)
{
    // Reads from row 0 only: the window sums repeat on every row, so any row would give the same
    // value.
    for (const char *field : {"Payable", "Receivable", "Difference"}) {
        const int i = rows.fieldIndex(QLatin1String(field));
        // With no rows, or when the statement lacks the field, the label gets a
        // default-constructed Money instead of an out-of-range read.
        const Money value = i >= 0 && rows.recordCount() > 0 ? Money::fromVariant(rows.valueAt(0, i)) : Money();
        data.set(QLatin1String(field), formattedAmount(value, ColumnFormat::Total));
    }
}

// Captions are Chinese literals, hence fromUtf8. The format defaults to plain text unless an
// amount format is passed.
ReportColumn column(const char *field, const char *caption, ColumnFormat format = ColumnFormat::Text)
{
    return {.field = QString::fromUtf8(field), .caption = QString::fromUtf8(caption), .format = format};
}

// Each label's field is one of the Payable, Receivable and Difference columns that
// partnerStatement repeats on every row and that totals formats for the print.
ReportLabel label(const char *objectName, const char *caption, const char *field)
{
    return {.objectName = QLatin1String(objectName),
            .caption = QString::fromUtf8(caption),
            .field = QLatin1String(field),
            .sum = false};
}

} // namespace

ReportDef reciprocationReport()
{
    ReportDef d{.objectName = QStringLiteral("TFStat_reciprocation"), .caption = QStringLiteral("往来统计")};
    d.filters = partnerFilters();
    // One page. The limit button runs editLimit from a click, Ctrl+D or a double-click on a row.
    // It requires Rights::Full, shows the refusal text otherwise, and acts only when the list has
    // rows.
    d.pages = {{
        .list = {.objectName = QStringLiteral("DBGridEh1"),
                 .statement = [](const ReportQuery &q) { return partnerStatement(q.data, q.filters); },
                 .columns = {column("ClientID", "单位编号"), column("ClientName", "单位名称"),
                             column("CostTypeName", "金额类别"), column("FactCost", "应收应付款", ColumnFormat::Amount),
                             column("ClientUpper", "往来限额", ColumnFormat::Amount)},
                 .rowKey = {QStringLiteral("ClientID")}},
        .labels = {label("PayableLabel", "应付款总额：", "Payable"), label("ReceivableLabel", "应收款总额：", "Receivable"),
                   label("DifferenceLabel", "差额：", "Difference")},
        .print = {.templateName = QStringLiteral("Stat_reciprocation"), .variables = totals},
        .rowButtons = {{.objectName = QStringLiteral("LimitButton"),
                        .caption = QStringLiteral("往来限额"),
                        .run = editLimit,
                        .rights = Rights::Full,
                        .noRights = QStringLiteral("对不起，你只有查询权。"),
                        .ctrlKey = Qt::Key_D,
                        .onDoubleClick = true,
                        .onlyWithRows = true,
                        .after = AfterButton::SearchKeepingRow}},
    }};
    // The list and its totals as soon as the window is shown.
    d.onOpening = {.runSearch = true};
    // Opening triggers an immediate search, so the totals are filled before any filter is touched.
    return d;
}
