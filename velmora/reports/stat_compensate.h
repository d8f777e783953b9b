#pragma once
// 手机补差表 (TFStat_compensate): the handset compensation register, edited
// in its grid at full rights; an entered IMEI is filled in from its purchase
// or sale; 全补 settles every row the filters match.
#include "list_window.h"

class DataSet;
class DBGrid;
class ReportPanel;
class WindowCatalog;

class TFStat_compensate : public ListWindow
{
    Q_OBJECT
public:
    explicit TFStat_compensate(AppContext &app, QWidget *parent = nullptr);

    void search();       // 查找
    void settleAll();    // 全补
    void save();         // 保存
    void removeRow();    // 删除
    void printList();    // 打印
    void exportRows();   // 导出

    ReportPanel *Panel;
    DataSet *Compensate;
    DBGrid *DBGridEh1;
    QPushButton *SettleButton, *ExportButton, *PrintButton; // 保存 and 删除: SaveButton, DeleteButton

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void imeiEntered();
    void reopen();
    QString sql_;
    Params params_;
};

void registerCompensateWindow(WindowCatalog &catalog);
