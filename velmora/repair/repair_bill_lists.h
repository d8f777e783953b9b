#pragma once
// The lists of the parts bills and of the repair income: their lines searched,
// summed, printed and exported. 增加 opens a new bill; 单据资料 (or a double
// click, at any level) shows the chosen line's bill read-only in its own
// window; the income list deletes single lines.
#include "list_window.h"
#include "report_filters.h"

#include <functional>

class BillFrame;
class ReportPanel;

struct RepairListDef {
    QString objectName, caption;
    QString view, dateColumn;
    QList<ReportFilterDef> filters; // the search bar, in its order
    QList<QPair<QString, QString>> columns; // field, caption
    QStringList moneyColumns;               // shown "#,###.00"
    QStringList sums;                       // summed in the footer
    QString report;
    QList<QPair<QString, QString>> printSums; // variable, field summed over the list
    bool printNeedsRights = false;
    bool deletesLines = false;
    bool requeryAfterShow = false; // the list is read again once a shown bill closes
    std::function<BillFrame *(AppContext &, QWidget *)> newBill;
};

class TFRepairBillList : public ListWindow {
    Q_OBJECT
public:
    TFRepairBillList(AppContext &app, RepairListDef def, QWidget *parent = nullptr);

    void find();                   // 查找
    void addBill();                // 增加
    void showBill(bool anyRights); // 单据资料; a double click at any level
    void deleteLine();             // 删除 (the income list)
    void printList();              // 打印

    DataSet *ADOQuery1;
    DBGrid *DBGridEh1;
    ReportPanel *Panel; // the search bar's filters
    QPushButton *PrintButton, *DeleteButton = nullptr, *AddButton, *InfoButton, *ExportButton;

private:
    void query(bool reportEmpty);
    RepairListDef def_;
};

RepairListDef partsConsumptionList(); // TFMaintain_stat_consume 零件消耗
RepairListDef partsReturnList();      // TFMaintain_stat_accessory 零件退件
RepairListDef repairIncomeList();     // TFMaintain_stat_earning 维修收入
