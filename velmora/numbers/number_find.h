#pragma once
// The number searches: the stock state of every stock-in line (号码库存), the
// number bills (号码单据查找) and the sold and lost numbers (号码通用查找).
#include "report_window.h"

// Filter positions of 号码库存.
enum NumberStockFilter { StockNumber, StockSn, StockStorehouse, StockType, StockState };
// Filter positions of 号码单据查找: the four kinds, then the conditions.
enum NumberBillFilter {
    BillKindIn,
    BillKindTransfer,
    BillKindLoss,
    BillKindSale,
    BillOrder,
    BillDates,
    BillStorehouse,
    BillHandler,
    BillSn,
    BillNumber,
    BillSalesperson,
};
// Filter positions of 号码通用查找.
enum NumberGeneralFilter { GeneralNumber, GeneralSn, GeneralType, GeneralState };

ReportDef numberStockReport();
ReportDef numberBillSearchReport();
ReportDef numberGeneralSearchReport();

class TFNumber_find_repertory : public TFReport
{
    Q_OBJECT
public:
    TFNumber_find_repertory(AppContext &app, QWidget *parent = nullptr);
};

class TFNumber_find_form : public TFReport
{
    Q_OBJECT
public:
    TFNumber_find_form(AppContext &app, QWidget *parent = nullptr);
};

class TFNumber_find_currency : public TFReport
{
    Q_OBJECT
public:
    TFNumber_find_currency(AppContext &app, QWidget *parent = nullptr);
};
