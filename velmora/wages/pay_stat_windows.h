#pragma once
// 提成统计 and 工资统计: statistics over the commission and wage archives,
// shown by the report window.
#include <QString>

class WindowCatalog;
struct ReportDef;

// TFPay_bonus_stat: commission by clerk and item, charted by clerk,
// department, item or month.
ReportDef payBonusStatReport();
// TFPay_stat: the archived wage rows with the items headed and shown as
// WageItem says, net pay charted by clerk, department, duty or month.
ReportDef payStatReport();

// Both windows under their menu commands.
void registerPayStatWindows(WindowCatalog &catalog);
