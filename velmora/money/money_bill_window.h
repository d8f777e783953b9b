#pragma once
// The one money-bill window; each money bill kind is a MoneyBillKind on top of it.
#include "money.h"
#include "money_bill_kind.h"
#include "money_bill_save.h"

#include "bill_frame.h"

struct ReportData;

class TFMoneyBill : public BillFrame {
    Q_OBJECT
public:
    TFMoneyBill(AppContext &app, const MoneyBillKind &kind, QWidget *parent = nullptr);

    const MoneyBillKind &kind() const { return kind_; }
    Money total() const;

    // The buttons' commands.
    void addLine() override; // 增加: a new line (income and expense: after the item dialog)
    void replaceItem();      // a double click: the item dialog, then the current line takes that item
    void setLineItem(const QString &itemId, const QString &itemName);
    void setLineAccount(const QString &field, const QString &accountId, const QString &accountName);
    void startLine();        // the transfer's typed line: a second one is refused
    void print() override;
    ReportData reportData() const;

    QComboBox *ChoiceBox = nullptr; // the kind's choice in place of the partner (客户服务网点)

private:
    // The header boxes in the kind's order; returns them in that order.
    QList<QWidget *> arrangeHeader();
    QPushButton *button(MoneyButton which) const;
    void showLines() override;
    void focusLines() override;
    void removeLine() override;
    bool nothingToDelete() const override;
    void checkLine(DataSet &ds);
    void fieldChanged(DataSet &ds, const QString &field);
    void computeDifferences(DataSet &ds, const QString &field);
    void ellipsis(const QString &field) override;
    bool lineUnfinished() const override;
    bool lineUntouched() const override { return blankNewLine(); }
    bool saveBill() override;
    bool askSave() override;
    bool headerCheck(SaveStep step) override;
    void showSavedHeader(const QVariantMap &master) override;
    MoneyBillHeader currentHeader() const;

    const MoneyBillKind &kind_;
    bool picking_ = false;
};

using TFMoney_gathering = BillOf<TFMoneyBill, gatheringBill>;
using TFMoney_payment = BillOf<TFMoneyBill, paymentBill>;
using TFMoney_other_earning = BillOf<TFMoneyBill, otherEarningBill>;
using TFMoney_charge = BillOf<TFMoneyBill, chargeBill>;
using TFMoney_transfer = BillOf<TFMoneyBill, moneyTransferBill>;

// The five viewers (search centre kinds 10-14) on the bill viewer.
void registerMoneyViewers();

class WindowCatalog;
// The five bills under their menu captions, and the viewers.
void registerMoneyWindows(WindowCatalog &catalog);
