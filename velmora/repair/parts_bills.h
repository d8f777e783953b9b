#pragma once
// 零件消耗单 and 零件退件单: spare parts kept without IMEI taken out of one
// warehouse, used in repairs or sent back to a supplier naming the ticket they
// came from. Each line keeps the cost of its units, oldest first.
#include "goods_bill_window.h"

const GoodsBillKind &partsConsumptionBill(); // 零件消耗单
const GoodsBillKind &partsReturnBill();      // 零件退件单

class TFMaintain_consume : public TFGoodsBill {
    Q_OBJECT
public:
    explicit TFMaintain_consume(AppContext &app, QWidget *parent = nullptr);

protected:
    void addReportVariables(ReportData &data) override;
};

class TFMaintain_accessory : public TFGoodsBill {
    Q_OBJECT
public:
    explicit TFMaintain_accessory(AppContext &app, QWidget *parent = nullptr);

    QLineEdit *Edit2; // 站码

protected:
    void completeHeader(GoodsBillHeader &h) override;
    void addReportVariables(ReportData &data) override;
    void showSavedHeader(const QVariantMap &master) override;
};
