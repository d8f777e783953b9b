#pragma once
// The goods statistics: 进货统计 (TFStat_stock) over the bills that bring
// goods in, 销售统计 (TFStat_sell) over those that take them out, and 业绩排行
// (TFStat_compositor), the salespeople's sales with their commission.
#include "report_window.h"

ReportDef purchaseStatReport();
ReportDef salesStatReport();
ReportDef salesRankingReport();
