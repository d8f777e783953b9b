#pragma once
// 查找中心 (TFStat_Center): every bill kind in one list, found by number,
// date, partner, warehouse, handler and by what their lines hold; a row opens
// its bill's viewer. The kinds and the union are in search_kinds.h.
#include "report_window.h"
#include "search_kinds.h"

ReportDef searchCenterReport();
