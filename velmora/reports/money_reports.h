#pragma once
// The item reports of the money bills: other income (TFStat_other_earning)
// and expenses (TFStat_charge) by item.
#include "report_window.h"

ReportDef otherEarningReport();
ReportDef chargeReport();
