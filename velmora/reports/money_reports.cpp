#include "money_reports.h"

#include "dataset.h"
#include "helpers.h"
#include "tfdata.h"

namespace {

// What differs between other income and expenses.
struct ItemReport {
    QString master, detail, date;
    int itemType;
    QString word;    // 收入 / 支出
    QString partner; // 付款单位 / 收款单位
    QString account; // 收入帐户 / 资金帐户
    QString dateCaption;
    QString detailDateCaption; // as the bill and its printout name the date
};

enum Filter { ItemFilter, DateFilter, PartnerFilter, AccountFilter, ClerkFilter };

QString fromClause(const ItemReport &r)
{
    return QStringLiteral(" FROM %1 M JOIN %2 D ON M.OrderID = D.OrderID").arg(r.master, r.detail);
}

// The item and date conditions: all the chart applies.
QString itemAndDate(const ItemReport &r, const ReportFilters &f, SqlParams &p)
{
    QString sql;
    if (f.value(ItemFilter).ticked)
        sql += QStringLiteral(" and ") + containsSql(QStringLiteral("D.ItemName"), f[ItemFilter].text, p);
    if (f.value(DateFilter).ticked)
        sql += QStringLiteral(" and ") +
               dateRangeSql(QStringLiteral("M.") + r.date, f[DateFilter].from, f[DateFilter].to, p);
    return sql;
}

ReportDef itemReport(const ItemReport &r, const QString &objectName, const QString &caption,
                     const QString &summaryTemplate, const QString &detailTemplate)
{
    ReportDef d;
    d.objectName = objectName;
    d.caption = caption;
    d.pageCaptions[0] = caption + QStringLiteral("表");
    d.pageCaptions[1] = caption + QStringLiteral("图");
    d.pageCaptions[2] = r.word == QStringLiteral("收入") ? QStringLiteral("其它收入明细") : QStringLiteral("费用明细");
    d.filters = {{r.word + QStringLiteral("项目："), ReportFilterDef::Choice,
                  QStringLiteral("SELECT ItemName FROM CostItem WHERE ItemTypeID = %1 ORDER BY ItemID").arg(r.itemType)},
                 {r.dateCaption, ReportFilterDef::Dates, {}},
                 {r.partner + QStringLiteral("："), ReportFilterDef::Partner, {}, QStringLiteral("M.ClientID")},
                 {QStringLiteral("资金帐户："), ReportFilterDef::Choice,
                  QStringLiteral("SELECT AccountName FROM CostAccount ORDER BY AccountID")},
                 {QStringLiteral("经手人："), ReportFilterDef::Choice, QStringLiteral("SELECT ClerkName, ClerkID FROM Clerk ORDER BY ClerkID")}};

    d.summary = [r, defs = d.filters](TFData &data, const ReportFilters &f) {
        SqlParams p(data.ADOConnection1.engine());
        // The partner as every report takes it: an empty box is no condition.
        QString sql = QStringLiteral("SELECT D.ItemID, D.ItemName, SUM(COALESCE(D.Cost, 0)) AS Cost") + fromClause(r) +
                      QStringLiteral(" WHERE 1=1") + itemAndDate(r, f, p) +
                      filterConditions(data.ADOConnection1, defs, f, p, {PartnerFilter});
        if (f.value(AccountFilter).ticked)
            sql += QStringLiteral(" and D.AccountName = ") + p.bind(f[AccountFilter].text);
        // The clerk chosen, not the first of that name.
        if (f.value(ClerkFilter).ticked)
            sql += QStringLiteral(" and M.ClerkID = ") +
                   p.bind(f[ClerkFilter].key.isValid() ? f[ClerkFilter].key.toString()
                                                       : LookupClerkID(data, f[ClerkFilter].text));
        sql += QStringLiteral(" GROUP BY D.ItemID, D.ItemName ORDER BY D.ItemID");
        return Statement{sql, p.params()};
    };
    d.summaryColumns = {{QStringLiteral("ItemName"), r.word + QStringLiteral("项目"), false},
                        {QStringLiteral("Cost"), r.word + QStringLiteral("金额"), true}};

    auto grouping = [r](const QString &field) {
        return [r, field](TFData &data, const ReportFilters &f) {
            SqlParams p(data.ADOConnection1.engine());
            // Bills carry their saving time: a date bar is the whole day.
            const QString group = field.isEmpty() ? data.ADOConnection1.dialect().dateText(QStringLiteral("M.") + r.date)
                                                  : field;
            const QString sql = QStringLiteral("SELECT %1 AS sSumField, SUM(COALESCE(D.Cost, 0)) AS Cost").arg(group) +
                                fromClause(r) + QStringLiteral(" WHERE 1=1") + itemAndDate(r, f, p) +
                                QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(group);
            return Statement{sql, p.params()};
        };
    };
    d.groupings = {{QStringLiteral("按%1日期").arg(r.word), grouping({})},
                   {QStringLiteral("按%1项目").arg(r.word), grouping(QStringLiteral("D.ItemName"))}};

    d.detail = [r](TFData &data, const ReportFilters &f, const DataSet &row) {
        SqlParams p(data.ADOConnection1.engine());
        // Names by joins; the code itself when nothing matches.
        QString sql = QStringLiteral("SELECT M.OrderID, M.%1, COALESCE(CL.ClientName, M.ClientID) AS ClientName, "
                                     "COALESCE(C.ClerkName, M.ClerkID) AS ClerkName, D.ItemName, D.AccountName, D.Cost, "
                                     "M.Resume")
                          .arg(r.date) +
                      fromClause(r) +
                      QStringLiteral(" LEFT JOIN Client CL ON CL.ClientID = M.ClientID LEFT JOIN Clerk C ON C.ClerkID = "
                                     "M.ClerkID WHERE D.ItemName = ") +
                      p.bind(row.value(QStringLiteral("ItemName")));
        if (f.value(DateFilter).ticked)
            sql += QStringLiteral(" and ") +
                   dateRangeSql(QStringLiteral("M.") + r.date, f[DateFilter].from, f[DateFilter].to, p);
        sql += QStringLiteral(" ORDER BY M.%1, M.OrderID").arg(r.date);
        return Statement{sql, p.params()};
    };
    d.detailColumns = {{QStringLiteral("OrderID"), QStringLiteral("单据号"), false},
                       {r.date, r.detailDateCaption, false},
                       {QStringLiteral("ClientName"), r.partner, false},
                       {QStringLiteral("ClerkName"), QStringLiteral("经手人"), false},
                       {QStringLiteral("ItemName"), r.word + QStringLiteral("项目"), false},
                       {QStringLiteral("AccountName"), r.account, false},
                       {QStringLiteral("Cost"), r.word + QStringLiteral("金额"), true},
                       {QStringLiteral("Resume"), QStringLiteral("摘要"), false}};
    d.summaryTemplate = summaryTemplate;
    d.detailTemplate = detailTemplate;
    return d;
}

} // namespace

ReportDef otherEarningReport()
{
    return itemReport({QStringLiteral("OtherMaster"), QStringLiteral("OtherDetail"), QStringLiteral("GatheringDate"), 0,
                       QStringLiteral("收入"), QStringLiteral("付款单位"), QStringLiteral("收入帐户"),
                       QStringLiteral("收入日期："), QStringLiteral("收款日期")},
                      QStringLiteral("TFStat_other_earning"), QStringLiteral("其它收入统计"), QStringLiteral("other_stat"),
                      QStringLiteral("other_stat_digest"));
}

ReportDef chargeReport()
{
    return itemReport({QStringLiteral("ChargeMaster"), QStringLiteral("ChargeDetail"), QStringLiteral("PaymentDate"), 1,
                       QStringLiteral("支出"), QStringLiteral("收款单位"), QStringLiteral("资金帐户"),
                       QStringLiteral("支出日期："), QStringLiteral("付款日期")},
                      QStringLiteral("TFStat_charge"), QStringLiteral("费用统计"), QStringLiteral("Stat_charge"),
                      QStringLiteral("Stat_charge_digest"));
}

TFStat_other_earning::TFStat_other_earning(AppContext &app, QWidget *parent) : TFReport(app, otherEarningReport(), parent) {}

TFStat_charge::TFStat_charge(AppContext &app, QWidget *parent) : TFReport(app, chargeReport(), parent) {}
