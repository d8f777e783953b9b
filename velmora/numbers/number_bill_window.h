#pragma once
// The one number-bill window; each of the four number bills is a
// NumberBillKind on top of it.
#include "bill_frame.h"
#include "money.h"
#include "number_bill_kind.h"

#include <QVariant>

class QComboBox;
struct NumberBatchLine;
struct NumberCandidate;
struct ReportData;

class TFNumberBill : public BillFrame {
    Q_OBJECT
public:
    TFNumberBill(AppContext &app, const NumberBillKind &kind, QWidget *parent = nullptr);

    const NumberBillKind &kind() const { return kind_; }

    // The buttons' commands.
    void addLine() override; // 增加 (also a double click): the batch dialog or the number selection
    void print() override;
    ReportData reportData() const;

    // The selection dialog on the warehouse's numbers containing fragment.
    void pickNumbers(const QString &fragment);
    // The chosen numbers as lines: the first fills the current line.
    void takeNumbers(const QList<NumberCandidate> &chosen);
    // A batch line of the stock-in: appended and posted; false when refused.
    bool appendBatchLine(const NumberBatchLine &line, const QVariant &cost);
    // The numbers on the bill, but the one of the line being typed.
    QStringList otherNumbers() const;

    QComboBox *TypeBox = nullptr;    // 类型 (stock-in)
    QComboBox *InStoreBox = nullptr; // 调入仓库 (transfer)
    QComboBox *AccountBox = nullptr; // 资金帐户 (sale)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLines() override;
    void focusLines() override;
    void removeLine() override; // the selected lines
    void calcLine(DataSet &ds, int row);
    void checkLine(DataSet &ds);
    void fieldChanged(DataSet &ds, const QString &field);
    void ellipsis(const QString &field) override;
    bool lineUnfinished() const override;
    bool lineUntouched() const override { return blankNewLine(); }
    // Another line holding this number, or -1.
    int otherRowOf(const QString &number) const;
    // Where the focus goes in a line just chosen.
    QString fieldAfterCard() const;
    bool saveBill() override;
    bool headerReadyForBatch();

    const NumberBillKind &kind_;
    bool settingNumber_ = false;
    bool picking_ = false; // a selection is open: Enter in 号码 opens no second one
};

using TFNumber_operation_stock = BillOf<TFNumberBill, numberStockInBill>;
using TFNumber_operation_sell = BillOf<TFNumberBill, numberSaleBill>;
using TFNumber_operation_remove = BillOf<TFNumberBill, numberTransferBill>;
using TFNumber_operation_loss = BillOf<TFNumberBill, numberLossBill>;
