#pragma once
// 送修单 list: the lines of the sent-for-repair bills with their bill's
// date, partner and handler; opens the bill to add one or to mark returns.
#include "list_window.h"

class QCheckBox;
class QRadioButton;
class ReportPanel;

class TFMaintain_stat_return : public ListWindow {
    Q_OBJECT
public:
    explicit TFMaintain_stat_return(AppContext &app, QWidget *parent = nullptr);

    void find();        // 查找
    void addBill();     // 增加
    void modifyBill();  // 修改
    void deleteLine();  // 删除
    void printList();   // 打印

    DataSet *ADOQuery1;
    DBGrid *DBGridEh1;
    // number, gainDates, clerk, returnDates, model, warranty, partner, returned, imei
    ReportPanel *search;
    QCheckBox *ReturnCheck;  // 返回状态：
    QRadioButton *NotBackRadio, *BackRadio;
    QPushButton *PrintButton, *ModifyButton, *AddButton, *DeleteButton, *ExportButton;

private:
    void runBill(bool modify);
};
