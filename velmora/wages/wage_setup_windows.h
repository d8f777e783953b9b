#pragma once
// The item tables of commission and wages, edited in a grid whose changes are
// kept until 保存; the rows come with the database and are never added or
// removed here, and a formula is changed only through its editor.
#include "list_window.h"

class TFPay_bonus_setup : public ListWindow {
    Q_OBJECT
public:
    explicit TFPay_bonus_setup(AppContext &app, QWidget *parent = nullptr);
    DataSet *items() const { return PutCostItem; }
    DBGrid *grid() const { return grid_; }
    // The 计算公式 button of the current row.
    void editFormula();
    bool save();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    DataSet *PutCostItem;
    DBGrid *grid_;
};

class TFPay_item_setup : public ListWindow {
    Q_OBJECT
public:
    explicit TFPay_item_setup(AppContext &app, QWidget *parent = nullptr);
    DataSet *items() const { return WageItem; }
    DBGrid *grid() const { return grid_; }
    void editFormula();
    bool save();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    DataSet *WageItem;
    DBGrid *grid_;
};
