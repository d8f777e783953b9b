#pragma once
// The one goods-bill window; each bill kind is a GoodsBillKind on top of it.
#include "goods_bill_kind.h"

#include "bill_frame.h"
#include "goods_bill_save.h"

#include <QDateTime>
#include <QHash>

struct ReportData;
class QLabel;
class NumericEdit;

class TFGoodsBill : public BillFrame {
    Q_OBJECT
public:
    TFGoodsBill(AppContext &app, const GoodsBillKind &kind, QWidget *parent = nullptr);

    const GoodsBillKind &kind() const { return kind_; }
    Money total() const { return total_; }

    // The buttons' commands.
    void addLine() override; // 增加: the goods picker, then a new line
    void appendLine(const QString &goodsId); // a new line of that goods (what 增加 does after the picker)
    void replaceGoods();     // a double click: the goods picker, then the current line takes that goods
    void setLineGoods(const QString &goodsId);
    void batchAdd();
    void print() override;

    // Modify mode: a saved bill shown to be changed (its number, partner and
    // 选择 locked); false when there is no such bill. The save writes the
    // added, changed and deleted lines and the window then holds a new bill.
    bool openSaved(const QString &number);
    bool isModifying() const { return !savedNumber_.isEmpty(); }
    // What the save writes as the bill's date: a changed bill keeps its time of
    // day while its date stays, otherwise the date shown at the current time.
    QDateTime billDateTime() const;

    QComboBox *ComboBox3; // account
    NumericEdit *NumEdit1; // settled amount
    QLabel *Label11;      // open amount
    QPushButton *BatchButton;

protected:
    // What a kind's own window adds (the transfer's second warehouse and clerk).
    bool checkHandlers() override; // at save, before the password: false stops
    // The warehouse, partner and account of a saved bill shown read-only.
    void showSavedHeader(const QVariantMap &master) override;
    virtual void completeHeader(GoodsBillHeader &) {}
    virtual void addReportVariables(ReportData &) {}

private:
    void showLines() override;
    void linesChanged() override { recomputeTotal(); }
    void focusLines() override;
    bool lineUnfinished() const override;
    void removeLine() override;
    void newLine(DataSet &ds);
    void fieldChanged(DataSet &ds, const QString &field);
    void checkLine(DataSet &ds);
    void calcLine(DataSet &ds, int row);
    void recomputeTotal();
    void settledEdited();
    void ellipsis(const QString &field) override;
    bool saveBill() override;
    // A reopened bill's marked returns are not dropped by closing unasked.
    bool changesPending() const override;
    bool askSave() override;
    bool headerCheck(SaveStep step) override; // a header check the kind's steps list
    GoodsBillHeader currentHeader(); // what the boxes say, before the amounts
    bool writeBill(); // after the kind's save steps: the header checks and the transaction
    void startNewBill();
    void lockSavedBill(bool on);
    int preferredWidth() const;
    QString cachedName(const QString &kind, const QVariant &id);

    const GoodsBillKind &kind_;
    QString lastGoods_;
    QHash<QString, QVariant> lastLine_; // values new lines copy
    Money total_;
    QHash<QString, QString> nameCache_;
    QString savedNumber_; // modify mode: the bill's number when opened
    QDateTime savedDate_;
};

using TFGoods_stock_form = BillOf<TFGoodsBill, purchaseBill>;
using TFGoods_sell = BillOf<TFGoodsBill, salesBill>;

class WindowCatalog;
void registerGoodsWindows(WindowCatalog &catalog);
