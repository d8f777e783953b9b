#pragma once
// 号码顾客资料: the sold numbers with a customer, whose customer details can be
// corrected here; 单据资料 shows the sale they came with.
#include "list_window.h"

#include <QDialog>

class QLabel;
class ReportPanel;

class TFNumber_operation_client : public ListWindow {
    Q_OBJECT
public:
    explicit TFNumber_operation_client(AppContext &app, QWidget *parent = nullptr);
    DataSet *clients() const { return query_; }
    DBGrid *grid() const { return grid_; }
    // Its filters: dates, type, buyer, number, idCard, sn, clerk.
    ReportPanel *search() const { return search_; }

    void find();
    // 保存: each edited row's customer written to Buyer by its BuyerID.
    bool saveClients();
    // 单据资料: the sale of the current row.
    void showBill();

private:
    DataSet *query_;
    DBGrid *grid_;
    ReportPanel *search_;
};

// 单据资料: a saved number sale, read-only.
class Tdjzl_Form : public QDialog {
    Q_OBJECT
public:
    struct Header {
        QString orderId, storehouseName, date, clerkName, resume;
    };
    Tdjzl_Form(AppContext &app, const Header &header, QWidget *parent = nullptr);
    DataSet *lines() const { return lines_; }
    // The shown header values by their captions (销售日期, 单据号, ...).
    QString shown(const QString &caption) const;

private:
    DataSet *lines_;
    QList<QPair<QString, QLabel *>> values_;
};
