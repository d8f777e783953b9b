#pragma once
// The money statistics: income against expense by bill kind (TFStat_balance),
// the fund accounts with each account's history (TFStat_account) and the
// partners' balances with their credit limits (TFStat_reciprocation).
#include "report_window.h"

ReportDef balanceReport();
ReportDef accountReport();
ReportDef reciprocationReport();
