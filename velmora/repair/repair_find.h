#pragma once
// 维修通用查找 (TFMaintain_find): the repair bills of four kinds found by
// number, date, ticket, handler, partner, model, goods and warehouse, one row
// per bill, and the kind's read-only viewer for a row. One statement: nothing
// is written, so workstations searching at once never disturb each other.
#include "report_union.h"
#include "report_window.h"

// The viewers' kind numbers, clear of the search centre's.
enum RepairViewerId { ConsumptionViewer = 21, PartsReturnViewer = 22, SendViewer = 23, IncomeViewer = 25 };

// The four viewers, Tdjzl1_Form, Tdjzl2_Form, Tdjzl3_Form and Tdjzl5_Form.
void registerRepairViewers();

// The panel by key: "kind" (单据类型：, the parts in the radio buttons'
// order), "dates", "number", "ticket", "handler", "partner", "model",
// "goodsNumber", "goodsName", "store".
const QList<ReportFilterDef> &repairFindFilters();
// A part per kind in the order of the radio buttons.
const QList<ReportPart> &repairFindParts();
// The bills the panel finds: 序号 (the kind's place), ID (its viewer),
// 单据类型, 单据号, 往来单位, 日期; by kind, then number.
Statement repairFindStatement(Engine engine, const ReportFilters &values);

ReportDef repairFindReport();
