#pragma once
// 库存状况变动表 (TFStat_change): opening, movements and closing of each
// warehouse, goods and colour, or each day's movements by kind; 商品分布
// (TFStat_distributing): each goods' stock in every warehouse side by side.
#include "report_window.h"

ReportDef stockChangeReport();
ReportDef goodsDistributionReport();

// The statements the windows run, for the given filters (keys as the
// descriptors name them: mode, dates, store, name, color; number, name, category).
const QList<ReportFilterDef> &stockChangeFilters();
Statement stockChangeStatement(Database &db, const ReportFilters &values);
const QList<ReportFilterDef> &distributionFilters();
Statement distributionStatement(Engine engine, const ReportFilters &values, const QList<PivotColumn> &stores);
