#pragma once
// A handset's history by IMEI: its purchase (进货资料) and its earlier
// repair tickets (维修记录). Both read-only, both close on Escape.
#include <QDialog>

class DataSet;
class DBGrid;
class QLabel;
class QPushButton;
struct AppContext;

class TjhList_Form : public QDialog {
    Q_OBJECT
public:
    TjhList_Form(AppContext &app, const QString &imei, QWidget *parent = nullptr);
    // The shown value under its caption (进货单据号, 颜色, ...).
    QString shown(const QString &caption) const;
    QPushButton *CloseButton;

private:
    QList<QPair<QString, QLabel *>> values_;
};

class TwxjlList_Form : public QDialog {
    Q_OBJECT
public:
    TwxjlList_Form(AppContext &app, const QString &imei, QWidget *parent = nullptr);
    DataSet *query() const { return query_; }
    DBGrid *DBGrid1;
    QPushButton *CloseButton;

private:
    DataSet *query_;
};

// The texts of the ticket's three-way answers: 是否保修 0/1/2 and 是否提供备机 0/1/2.
QString warrantyText(const QVariant &v);
QString loanPhoneText(const QVariant &v);
// A ticket's date as its boxes and printouts show it: the time only when it has one.
QString ticketDateText(const QVariant &v);
