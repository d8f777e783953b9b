#pragma once
// The one money-bill window; each money bill kind is a MoneyBillKind on top of it.
#include "money.h"
#include "money_bill_kind.h"

#include "bill_frame.h"

struct ReportData;

class TFMoneyBill : public BillFrame {
    Q_OBJECT
public:
    TFMoneyBill(AppContext &app, const MoneyBillKind &kind, QWidget *parent = nullptr);
    ~TFMoneyBill() override;

    const MoneyBillKind &kind() const { return kind_; }
    Money total() const;

    // The buttons' commands.
    void addLine() override; // 增加: a new line (income and expense: after the item dialog)
    void replaceItem();      // a double click: the item dialog, then the current line takes that item
    void setLineItem(const QString &itemId, const QString &itemName);
    void setLineAccount(const QString &field, const QString &accountId, const QString &accountName);
    void startLine();        // the transfer's typed line: a second one is refused
    void deleteLine() override;
    void print() override;
    ReportData reportData() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The header boxes in the kind's order; returns them in that order.
    QList<QWidget *> arrangeHeader();
    QPushButton *button(MoneyButton which) const;
    void openLines();
    void setUpFields();
    void checkLine(DataSet &ds);
    void fieldChanged(DataSet &ds, const QString &field);
    void ellipsis(const QString &field) override;
    bool unfinishedLine() const;
    bool blankNewLine() const;
    bool lineUntouched() const override { return blankNewLine(); }
    bool storeEditedLine(bool dropUnfinished);
    bool saveBill() override;

    const MoneyBillKind &kind_;
    bool picking_ = false;
};

class TFMoney_gathering : public TFMoneyBill {
    Q_OBJECT
public:
    explicit TFMoney_gathering(AppContext &app, QWidget *parent = nullptr) : TFMoneyBill(app, gatheringBill(), parent) {}
};

class TFMoney_payment : public TFMoneyBill {
    Q_OBJECT
public:
    explicit TFMoney_payment(AppContext &app, QWidget *parent = nullptr) : TFMoneyBill(app, paymentBill(), parent) {}
};

class TFMoney_other_earning : public TFMoneyBill {
    Q_OBJECT
public:
    explicit TFMoney_other_earning(AppContext &app, QWidget *parent = nullptr)
        : TFMoneyBill(app, otherEarningBill(), parent)
    {
    }
};

class TFMoney_charge : public TFMoneyBill {
    Q_OBJECT
public:
    explicit TFMoney_charge(AppContext &app, QWidget *parent = nullptr) : TFMoneyBill(app, chargeBill(), parent) {}
};

class TFMoney_transfer : public TFMoneyBill {
    Q_OBJECT
public:
    explicit TFMoney_transfer(AppContext &app, QWidget *parent = nullptr) : TFMoneyBill(app, moneyTransferBill(), parent) {}
};

// The five viewers (search centre kinds 10-14) on the bill viewer.
void registerMoneyViewers();

class WindowCatalog;
// The five bills under their menu captions, and the viewers.
void registerMoneyWindows(WindowCatalog &catalog);
