#pragma once
// 库存状况 and 库存盘点 as report descriptors, and what their buttons open.
#include "report_window.h"

// The 库存状况 panel: warehouse, category, tree node, number, name, colour,
// IMEI, zero stock.
const QList<ReportFilterDef> &stockStatusFilters();
// The stock rows a search lists (never number rows), each with its RecordID.
Statement stockStatusStatement(Database &db, const ReportFilters &f);

ReportDef stockStatusReport(); // TFStat_status
ReportDef stockCheckReport();  // TFStat_check
