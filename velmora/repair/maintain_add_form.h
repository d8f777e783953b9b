#pragma once
// 维修单: the entry dialog over one Maintain row, pages 用户联 and 维修联.
// Its editors write into a cached row; nothing reaches the server until 确定.
#include <QDialog>
#include <QHash>
#include <functional>

class DataSet;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
struct AppContext;
struct ReportData;

class TFMaintain_add_form : public QDialog {
    Q_OBJECT
public:
    // An empty orderId starts a new ticket; otherwise that ticket is edited.
    TFMaintain_add_form(AppContext &app, const QString &orderId, QWidget *parent = nullptr);
    ~TFMaintain_add_form() override;

    bool isNew() const { return isNew_; }
    DataSet *ADOQuery1;
    QTabWidget *PageControl1;
    QComboBox *DBComboBox4; // 接机员
    QComboBox *DBComboBox2; // 工程师
    QComboBox *DBEdit20;    // 手机型号
    QComboBox *DBComboBox5; // 颜色
    QComboBox *KHFWWDBox;   // 客户服务网点
    // Quick-fill boxes: 手机附件, 外观说明, 故障现象, 维修方式确认.
    QComboBox *ComboBox9, *ComboBox6, *ComboBox7, *ComboBox8;
    QLabel *NameLabel, *PhoneLabel, *WarrantyLabel; // copies on 维修联
    QPushButton *BuyButton, *SaleButton, *HistoryButton, *PrintReceiptButton, *PrintCustomerButton, *PrintRepairButton;
    QPushButton *OkButton, *CancelButton;

    // The text box of a Maintain column (OrderID, IMEI, GZXX, MaintainDate, ...).
    QLineEdit *box(const QString &field) const { return boxes_.value(field.toLower()); }
    // The radio group of SFBX, FTWZ, SFTGBJ, FWTD or States; ids are the stored values.
    QButtonGroup *radios(const QString &field) const { return radios_.value(field.toLower()); }
    QString receivingClerkId() const { return clerkId_; }
    QString engineerId() const { return engineerId_; }

    // 确定: true when the ticket was saved.
    bool confirm();
    // Leaving the boxes that look their text up.
    void leaveModel();
    void leaveImei();
    void leaveClerks();
    // Appends " " + the chosen phrase to the quick-fill box's field when it fits.
    void quickFill(QComboBox *from);
    // The three print buttons: wx_hzl, wx_yhl, wx_wxl.
    void printTicket(const QString &report);
    ReportData reportData() const;

    // Called after each save (the list reads itself again).
    std::function<void()> onSaved;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCustomerPage();
    QWidget *buildRepairPage();
    QLineEdit *addBox(QWidget *page, const QString &field);
    QButtonGroup *addRadios(QWidget *page, const QString &field, const QStringList &texts);
    QComboBox *addQuickFill(QWidget *page, const QString &objectName, const QString &table, const QString &order);
    void fillLists();
    void newRow();
    void load();
    // Editors into the row; false (after saying why) when a date is not one.
    bool store();
    void copyToRepairPage();
    QString modelText() const;
    // The goods the model box stands for: the ticket's own while its text is
    // as shown, else by number or name; a name several goods share asks the
    // goods picker. False when that question was left unanswered.
    bool resolveModel(QString &id);

    AppContext &app_;
    bool isNew_;
    QString storedOrderId_; // the key the server holds, for the duplicate message
    QString clerkId_, engineerId_;
    QHash<QString, QLineEdit *> boxes_;
    QHash<QString, QButtonGroup *> radios_;
    QHash<QComboBox *, QPair<QString, QString>> quickFills_; // box → table, order
    QHash<QComboBox *, QString> quickFillField_;
    QLineEdit *finishCopy_ = nullptr; // 完成时间 on 维修联, the same field as 修复日期
    QString modelId_, modelShown_;    // the model box's goods and the text it showed for it
};
