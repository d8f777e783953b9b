#pragma once
// The one money-bill window; each money bill kind is a MoneyBillKind on top of it.
#include "money.h"
#include "money_bill_kind.h"

#include <QDialog>

class DataSet;
class DBGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
struct AppContext;
struct ReportData;

class TFMoneyBill : public QDialog {
    Q_OBJECT
public:
    TFMoneyBill(AppContext &app, const MoneyBillKind &kind, QWidget *parent = nullptr);
    ~TFMoneyBill() override;

    const MoneyBillKind &kind() const { return kind_; }
    DataSet *lines() const { return lines_; }
    DBGrid *grid() const { return DBGridEh1; }
    Money total() const;
    bool passwordPending() const { return passwordFlag_; }
    const QString &partnerId() const { return partnerId_; }

    // The buttons' commands.
    bool save();
    void addLine();      // 增加: a new line (income and expense: after the item dialog)
    void replaceItem();  // a double click: the item dialog, then the current line takes that item
    void setLineItem(const QString &itemId, const QString &itemName);
    void setLineAccount(const QString &field, const QString &accountId, const QString &accountName);
    void startLine();    // the transfer's typed line: a second one is refused
    void deleteLine();
    void print();
    ReportData reportData() const;
    void exportLines();
    // Leaving the handler box / the partner box.
    void resolveClerk();
    void resolvePartner();

    QLineEdit *Enumber;
    QDateEdit *DateTimePicker1;
    QLineEdit *Edit1; // partner
    QPushButton *SelectButton;
    QComboBox *ComboBox1; // warehouse
    QComboBox *ComboBox2; // handler
    DBGrid *DBGridEh1;
    QLineEdit *Edit4; // summary
    QPushButton *SaveButton, *CloseButton, *DeleteButton, *AddButton, *PrintButton, *ExportButton;

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openLines();
    void setUpFields();
    void checkLine(DataSet &ds);
    void fieldChanged(DataSet &ds, const QString &field);
    void ellipsis(const QString &field);
    bool unfinishedLine() const;
    bool blankNewLine() const;
    bool storeEditedLine(bool dropUnfinished);
    bool saveBill();
    bool confirmClose();

    AppContext &app_;
    const MoneyBillKind &kind_;
    DataSet *lines_;
    bool passwordFlag_ = true;
    bool closing_ = false;
    bool picking_ = false;
    QString partnerId_;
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
