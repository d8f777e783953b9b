#pragma once
// 送修单: handsets sent to an outside repairer, one line per repair ticket;
// opened again later to mark the handsets that came back.
#include "goods_bill_window.h"

const GoodsBillKind &sendForRepairBill();

class TFMaintain_return : public TFGoodsBill {
    Q_OBJECT
public:
    explicit TFMaintain_return(AppContext &app, QWidget *parent = nullptr);
};

// The line texts of 返回状态.
inline const QString kNotBack = QStringLiteral("未返回");
inline const QString kBack = QStringLiteral("已返回");
