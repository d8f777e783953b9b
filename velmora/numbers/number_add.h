#pragma once
// Stock-in by batch, 号码入库增加: a run of consecutive numbers and cards.
#include "money.h"

#include <QDialog>
#include <QList>
#include <functional>

class NumericEdit;
class QLineEdit;
class QPushButton;
struct AppContext;

struct NumberBatch {
    QString prefix;      // 号码段, as typed
    QString firstNumber; // 起始号码, digits
    QString firstCard;   // 起始卡号, digits; empty: no cards
    int count = 0;
};

struct NumberBatchLine {
    QString number;
    QString sn;
};

// Line i: the prefix, then (first number + i) padded with zeros to
// 11 - the trimmed prefix's length; the card (first card + i) padded to the
// typed card's width. Counting is done on the digits, so long card numbers
// never overflow.
QList<NumberBatchLine> numberBatchLines(const NumberBatch &batch);

class TFNumber_operation_add : public QDialog {
    Q_OBJECT
public:
    // addLine appends one line to the bill and posts it; false (after saying
    // why) stops the batch there, the lines before it stay.
    using AddLine = std::function<bool(const NumberBatchLine &line, const QVariant &cost)>;
    TFNumber_operation_add(AppContext &app, AddLine addLine, QWidget *parent = nullptr);

    // 确定: the checks, then the lines; closes with OK unless a line was refused.
    void confirm();

    QLineEdit *Edit1;    // 号码段
    QLineEdit *Edit2;    // 起始号码
    QLineEdit *Edit3;    // 起始卡号
    NumericEdit *Edit4;  // 单价
    NumericEdit *Edit5;  // 数量
    QPushButton *OkButton, *CancelButton;

private:
    AppContext &app_;
    AddLine addLine_;
};
