#pragma once
// 送修单 list: the lines of the sent-for-repair bills with their bill's
// date, partner and handler; opens the bill to add one or to mark returns.
#include "list_window.h"

class QRadioButton;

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
    SearchBar *search;       // 单据号, 发机日期, 经手人, 返回日期, 手机型号
    SearchBar *searchMore;   // 保修状态, 往来单位, 返回状态, 送修机IMEI号
    QCheckBox *ReturnCheck;  // 返回状态：
    QRadioButton *NotBackRadio, *BackRadio;
    QPushButton *PrintButton, *ModifyButton, *AddButton, *DeleteButton, *ExportButton;

    // The entries of the two search bars.
    enum { Number, GainDate, Clerk, ReturnDate, Model };
    enum { Warranty, Partner, Imei };

private:
    void runBill(bool modify);
};
