#pragma once
// The item reports of the money bills: other income and expenses by item.
#include "report_window.h"

class TFStat_other_earning : public TFReport {
    Q_OBJECT
public:
    TFStat_other_earning(AppContext &app, QWidget *parent = nullptr);
};

class TFStat_charge : public TFReport {
    Q_OBJECT
public:
    TFStat_charge(AppContext &app, QWidget *parent = nullptr);
};

ReportDef otherEarningReport();
ReportDef chargeReport();
