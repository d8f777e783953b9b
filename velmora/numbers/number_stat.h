#pragma once
// The number statistics: movements and stock of every warehouse and type
// (号码库存统计), and sales by warehouse or salesperson (号码销售统计).
#include "report_window.h"

enum NumberStockStatFilter { StockStatDates, StockStatStorehouse };
// The two groupings are check boxes that tick one another off.
enum NumberSaleStatFilter { SaleStatDates, SaleStatType, SaleStatByStorehouse, SaleStatByClerk };

ReportDef numberStockStatReport();
ReportDef numberSaleStatReport();

class TFNumber_stat_repertory : public TFReport
{
    Q_OBJECT
public:
    TFNumber_stat_repertory(AppContext &app, QWidget *parent = nullptr);
};

class TFNumber_stat_sell : public TFReport
{
    Q_OBJECT
public:
    TFNumber_stat_sell(AppContext &app, QWidget *parent = nullptr);
};
