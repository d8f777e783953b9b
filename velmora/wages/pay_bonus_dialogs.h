#pragma once
// The commission window's period questions: 按数量计算 and 按提成率计算 ask
// the month and the dates of the sales, 按提成率计算 also the amount the rate
// applies to; 打开提成工资表 asks the month and the view.
#include "commission.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
struct AppContext;

// What the user chose; rateView only for 打开.
struct CommissionChoice {
    wages::CommissionPeriod period;
    wages::CommissionBase base = wages::CommissionBase::Amount;
    bool rateView = false;
};

class TFPay_period : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Amount, Rate, Open };
    TFPay_period(AppContext &app, Kind kind, QWidget *parent = nullptr);
    CommissionChoice choice() const;

    QComboBox *YearBox;
    QComboBox *MonthBox;
    QDateEdit *DateTimePicker1 = nullptr; // not in 打开
    QDateEdit *DateTimePicker2 = nullptr;
    QRadioButton *RadioButton1 = nullptr; // 按销售额计算 / 按数量方式打开; not in 按数量计算
    QRadioButton *RadioButton2 = nullptr; // 按利润计算 / 按提成率方式打开
    QPushButton *Button1; // 确定
    QPushButton *Button2; // 取消
};

// The question through the dialog service; nothing on 取消 or Escape.
std::optional<CommissionChoice> AskCommissionPeriod(AppContext &app, QWidget *parent, TFPay_period::Kind kind);
