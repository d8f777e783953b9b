#pragma once
// 顾客资料查找: the buyers recorded on sales and sales returns, one row per
// bill line that names a buyer; from a row its bill's lines or the buyer's
// record.
#include "function_window.h"
#include "search_kinds.h"

#include <QDialog>
#include <QWidget>

class DataSet;
class DBGrid;
class DateRangeEntry;
class QCheckBox;
class QLineEdit;
class QPushButton;
struct AppContext;

struct ClientSearch {
    std::optional<QString> name, idCard, imei;
    std::optional<DateRange> dates;
};
Statement buildClientStatement(const ClientSearch &search, Engine engine);

class TFStat_client : public QWidget, public FunctionWindow {
    Q_OBJECT
public:
    TFStat_client(AppContext &app, QWidget *parent = nullptr);
    void setFullRights(bool) override {}

    ClientSearch search() const;
    void find();
    void showLines(); // 单据资料
    void editBuyer(); // 修改
    void print();
    void exportList();

    QCheckBox *NameCheck, *IdCardCheck, *ImeiCheck;
    QLineEdit *NameEdit, *IdCardEdit, *ImeiEdit;
    DateRangeEntry *Dates;
    QPushButton *FindButton, *DetailButton, *EditButton, *ExportButton, *PrintButton;
    DataSet *query;
    DBGrid *DBGridEh1;

private:
    AppContext &app_;
};

// The lines of the current row's bill that carry a buyer and a known salesperson.
class TFStat_client_Detail : public QDialog {
    Q_OBJECT
public:
    TFStat_client_Detail(AppContext &app, int kind, const QString &orderId, QWidget *parent = nullptr);

    DataSet *lines;
    DBGrid *DBGridEh1;
    QPushButton *CloseButton;
};
