#pragma once
// The price lists 经理价格表, 批发价格表 and 零售价格表 (one family: the stock
// rows beside the category tree, the selected row's units with the prices
// meant for the list's reader), and 调价统计, the recorded price adjustments.
#include "report_window.h"

ReportDef managerPriceList();
ReportDef wholesalePriceList();
ReportDef counterPriceList();
ReportDef adjustTableReport();

// The stock rows the price lists search (keys: store, category, node, name, number, nonzero).
const QList<ReportFilterDef> &priceListFilters();
Statement priceListStatement(Database &db, const ReportFilters &values);
