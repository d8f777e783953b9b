#pragma once
// The number searches: the stock state of every stock-in line (号码库存,
// TFNumber_find_repertory), the number bills (号码单据查找, TFNumber_find_form)
// and the sold and lost numbers (号码通用查找, TFNumber_find_currency).
#include "report_window.h"

ReportDef numberStockReport();
ReportDef numberBillSearchReport();
ReportDef numberGeneralSearchReport();
