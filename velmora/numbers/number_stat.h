#pragma once
// The number statistics: movements and stock of every warehouse and type
// (号码库存统计, TFNumber_stat_repertory), and sales by warehouse or
// salesperson (号码销售统计, TFNumber_stat_sell).
#include "report_window.h"

ReportDef numberStockStatReport();
ReportDef numberSaleStatReport();
