// Wages and commission: the commission items and monthly commission, the wage
// items, the wage archive and the wage sheets being worked on.
#include "dsl.h"

using namespace schemadsl;

namespace
{

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QString wageColumn(int n)
{
    return QStringLiteral("Wage%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The wage archive and the sheets share their columns. Names are as wide as
// the clerk's, so no clerk loses a month's row to a name cut short.
QList<ColumnDef> wageColumns()
{
    QList<ColumnDef> c = {identity(s("RecordID")),       text(s("ClerkID"), 25, true),  text(s("ClerkName"), 20),
                          text(s("DepartID"), 15),       integer(s("PutCostYear")),     integer(s("PutCostMonth")),
                          datetime(s("BeginDate")),      datetime(s("EndDate")),        integer(s("AffairID"))};
    for (int n = 1; n <= 20; ++n)
        c << money(wageColumn(n));
    c << money(s("PracticalWage"));
    return c;
}

QList<QVariantList> wageItems()
{
    // Entered items first, gross and net pay as formulas, spare items hidden.
    const char *names[] = {"基本工资", "岗位工资", "提成工资", "奖金", "补贴", "加班费", "扣款", "社会保险", "个人所得税"};
    QList<QVariantList> rows;
    for (int n = 1; n <= 20; ++n) {
        QString name, formula;
        bool shown = true;
        if (n <= 9) {
            name = s(names[n - 1]);
        } else if (n == 19) {
            name = s("应发工资");
            formula = s("Wage01+Wage02+Wage03+Wage04+Wage05+Wage06");
        } else if (n == 20) {
            name = s("实发工资");
            formula = s("Wage19-Wage07-Wage08-Wage09");
        } else {
            name = s("备用项目%1").arg(n - 9);
            shown = false;
        }
        rows << QVariantList{wageColumn(n), name, formula, shown ? 1 : 0};
    }
    return rows;
}

} // namespace

SchemaPart wagesSchema()
{
    SchemaPart p;
    p.name = QStringLiteral("wages");
    QList<ColumnDef> sheet = wageColumns();
    // Each wage window keeps its own rows: a sheet belongs to the window that made it.
    sheet.insert(1, text(s("SessionKey"), 38, true));
    p.tables = {
        {s("PutCostItem"),
         {text(s("ItemID"), 25, true), text(s("ItemName"), 30), text(s("ItemDetail"), 255), text(s("Remark"), 255)},
         {s("ItemID")},
         {},
         {}},
        {s("PutCost"),
         {identity(s("RecordID")), integer(s("PutCostYear"), true), integer(s("PutCostMonth"), true),
          text(s("ClerkID"), 25, true), text(s("ClerkName"), 20), text(s("DepartID"), 15), datetime(s("BeginDate")),
          datetime(s("EndDate")), integer(s("MasterSell"), false, s("0")), integer(s("GeneralSell"), false, s("0")),
          integer(s("HandsetSell"), false, s("0")), money(s("NumberSell")), money(s("SaleMoney")),
          money(s("profitMoney")), text(s("ItemID"), 25), text(s("ItemName"), 30), money(s("PutCostWage"))},
         {},
         {},
         {unique(s("ux_putcost_month"), {s("PutCostYear"), s("PutCostMonth"), s("ClerkID")})}},
        {s("WageItem"),
         {text(s("ItemID"), 25, true), text(s("ItemName"), 30), text(s("ItemDetail"), 255), boolean(s("States")),
          text(s("Remark"), 255)},
         {s("ItemID")},
         {},
         {}},
        {s("Wage"), wageColumns(), {}, {}, {unique(s("ux_wage_month"), {s("PutCostYear"), s("PutCostMonth"), s("ClerkID")})}},
        {s("Temp_Wage"), sheet, {}, {}, {index(s("ix_temp_wage_session"), {s("SessionKey")})}},
    };
    // The windows cannot add items, so they come with the database.
    p.seeds = {
        {s("PutCostItem"),
         {s("ItemID"), s("ItemName")},
         {{s("A1"), s("提成1")}, {s("A2"), s("提成2")}, {s("A3"), s("提成3")}},
         true},
        {s("WageItem"), {s("ItemID"), s("ItemName"), s("ItemDetail"), s("States")}, wageItems(), true},
    };
    return p;
}
