#pragma once
// The returns, the transfer and the overflow family: thin windows over the
// goods-bill window, each with its kind.
#include "goods_bill_window.h"

class QPlainTextEdit;
class WindowCatalog;

using TFGoods_stock_untread = BillOf<TFGoodsBill, purchaseReturnBill>;
using TFGoods_sell_untread = BillOf<TFGoodsBill, salesReturnBill>;
using TFGoods_overflow = BillOf<TFGoodsBill, overflowBill>;
using TFGoods_loss = BillOf<TFGoodsBill, lossBill>;
using TFGoods_gain = BillOf<TFGoodsBill, giftReceivedBill>;
using TFGoods_confer = BillOf<TFGoodsBill, giftGivenBill>;

// The transfer: sending warehouse ComboBox3 and clerk ComboBox1, receiving
// warehouse ComboBox4 and clerk ComboBox2 (the base window's first warehouse
// and handler boxes are the sending ones).
class TFGoods_remove : public TFGoodsBill {
    Q_OBJECT
public:
    explicit TFGoods_remove(AppContext &app, QWidget *parent = nullptr);

    QComboBox *sendingStorehouse() const { return ComboBox1; }
    QComboBox *sendingClerk() const { return ComboBox2; }
    QComboBox *ComboBox4;     // receiving warehouse
    QComboBox *ReceiverBox;   // receiving clerk
    const QString &receiverId() const { return receiverId_; }
    void resolveReceiver();

protected:
    bool checkHandlers() override;
    void completeHeader(GoodsBillHeader &h) override;
    void addReportVariables(ReportData &data) override;

private:
    AppContext &app_;
    QString receiverId_;
};

// 成批增加 of the transfer: a goods, a note, then one IMEI after another.
class TFAdd_remove : public QDialog {
    Q_OBJECT
public:
    TFAdd_remove(AppContext &app, TFGoodsBill &bill);

    QLineEdit *GoodsID;
    QPushButton *SelectButton;
    QLineEdit *GoodsName, *Unit, *Spec, *Config;
    QPlainTextEdit *Memo;
    QLineEdit *IMEI, *SN;
    QPushButton *OkButton, *CancelButton;

    void goodsChanged();
    bool confirm();

private:
    AppContext &app_;
    TFGoodsBill &bill_;
};

// Registers the seven windows under their menu captions.
void registerMoreGoodsBills(WindowCatalog &catalog);
