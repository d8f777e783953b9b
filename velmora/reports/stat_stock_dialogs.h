#pragma once
// The dialogs 库存状况 opens on its rows: the stock limits, the commission
// rate and 调价. Each writes through one store operation.
#include "money.h"
#include "price_adjust.h"

#include <QDialog>

class DataSet;
class NumericEdit;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
struct AppContext;

// The rows a stock dialog acts on: the selected one, or with 同类商品统一设置
// every row the last search listed.
struct StockRows {
    qlonglong selected = 0;
    QList<qlonglong> listed;
    static StockRows of(const DataSet &rows);
};

// 库存上下限设置.
class TFStat_status_limitation : public QDialog
{
    Q_OBJECT
public:
    TFStat_status_limitation(AppContext &app, const DataSet &rows, QWidget *parent = nullptr);
    void confirm(); // 确定

    QLabel *GoodsLabel;
    NumericEdit *UpperEdit; // 库存上限：
    NumericEdit *LowerEdit; // 库存下限：
    QCheckBox *AllCheck;    // 同类商品统一设置
    QPushButton *OkButton, *CancelButton;

private:
    AppContext &app_;
    StockRows rows_;
};

// 提成率设置.
class TFStat_bonus : public QDialog
{
    Q_OBJECT
public:
    TFStat_bonus(AppContext &app, const DataSet &rows, QWidget *parent = nullptr);
    void confirm();

    NumericEdit *RateEdit; // 设置提成率： … %
    QCheckBox *AllCheck;
    QPushButton *OkButton, *CancelButton;

private:
    AppContext &app_;
    StockRows rows_;
};

// 调价: the selected unit of a stock row.
class TFStat_adjust : public QDialog
{
    Q_OBJECT
public:
    TFStat_adjust(AppContext &app, const DataSet &stockRow, const DataSet &unit, QWidget *parent = nullptr);
    void confirm();
    void showMargin(); // 差额合计 of the boxes as they stand
    store::PriceAdjustment adjustment() const;

    QLabel *GoodsLabel;
    NumericEdit *InCostEdit; // 调整进价：
    QCheckBox *CostCheck;    // 统一调整该商品的进价
    QLabel *MarginLabel;     // 差额合计： "0.00 元"
    QDateEdit *DateEdit;     // 调价日期：
    QLineEdit *ClientEdit;   // 往来单位：
    QPushButton *SelectButton;
    QCheckBox *PriceCheck; // 统一调整该商品的下列五种价格
    NumericEdit *ReturnEdit, *ManagerEdit, *WholesaleEdit, *CounterEdit, *RetailEdit;
    QPushButton *OkButton, *CancelButton;

private:
    AppContext &app_;
    qlonglong stockRow_ = 0, unit_ = 0;
    QString clientId_; // chosen with 选择; cleared when the name is typed over
};
