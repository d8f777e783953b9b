#pragma once
// 查找中心: every bill kind in one list, found by number, date, partner,
// warehouse, handler and by what their lines hold; a row opens its viewer.
#include "function_window.h"
#include "search_kinds.h"

#include <QWidget>

class DataSet;
class DBGrid;
class DateRangeEntry;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
struct AppContext;

class TFStat_Center : public QWidget, public FunctionWindow {
    Q_OBJECT
public:
    TFStat_Center(AppContext &app, QWidget *parent = nullptr);
    void setFullRights(bool) override {}

    // The panel as a search: unticked boxes are left out.
    CenterSearch search() const;
    void find();      // 查找
    void showBill();  // 单据资料
    void print();     // 打印
    void exportList(); // 导出

    QList<QCheckBox *> kindBoxes; // in kind order, 1-14
    QCheckBox *AllCheck;
    QCheckBox *NumberCheck, *PartnerCheck, *StoreCheck, *HandlerCheck;
    QLineEdit *NumberEdit, *PartnerEdit;
    QComboBox *StoreCombo, *HandlerCombo;
    DateRangeEntry *Dates;
    QCheckBox *GoodsNumberCheck, *GoodsNameCheck, *ImeiCheck, *SalesCheck, *SnCheck;
    QLineEdit *GoodsNumberEdit, *GoodsNameEdit, *ImeiEdit, *SnEdit;
    QComboBox *SalesCombo;
    QPushButton *PartnerButton, *GoodsButton;
    QPushButton *FindButton, *DetailButton, *ExportButton, *PrintButton;
    DataSet *query;
    DBGrid *DBGridEh1;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillLists();
    AppContext &app_;
    bool filled_ = false;
};
