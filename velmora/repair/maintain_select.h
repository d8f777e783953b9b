#pragma once
// 选择维修单: the open tickets to put on a bill, several at once.
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class AppContext;
class BillFrame;
class DataSet;
class DBGrid;
class QCheckBox;
class QLineEdit;
class QPushButton;
struct AppContext;

// A ticket as the selection lists it.
struct ChosenTicket {
    QString orderId;  // 维修单号
    QString model;    // 手机类型
    QString customer; // 客户姓名
    QString phone;    // 联系电话
    int warranty = 0; // SFBX: 0 是, 1 否, 2 检测
};

class TFMaintain_select_form : public QDialog {
    Q_OBJECT
public:
    // tag 0: for the sent-for-repair bill; other values: the repair income bill.
    TFMaintain_select_form(AppContext &app, int tag, QWidget *parent = nullptr);

    int tag() const { return tag_; }
    // The tickets chosen when the dialog closed with OK, in grid order.
    const QList<ChosenTicket> &chosen() const { return chosen_; }

    void find(); // 查找
    void accept() override; // 确定

    QCheckBox *CheckBox1, *CheckBox2;
    QLineEdit *Edit1, *Edit2;
    QPushButton *FindButton, *OkButton, *CancelButton;
    DBGrid *DBGridEh1;
    DataSet *ADOQuery1;

private:
    AppContext &app_;
    int tag_;
    QList<ChosenTicket> chosen_;
};

// The sent-for-repair bill's text for a ticket's warranty (SFBX).
QString warrantyText(int sfbx);

// The tickets chosen in 选择维修单 (opened with `tag`), the first into the
// bill's current line, each further one on a new line; `fill` writes one into
// the line being edited. False when none was chosen.
bool pickTicketLines(AppContext &app, BillFrame &bill, int tag,
                     const std::function<void(DataSet &, const ChosenTicket &)> &fill);
