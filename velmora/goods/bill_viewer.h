#pragma once
// The read-only viewer of a saved bill: one window, TFBillViewer, and a
// descriptor per bill kind. The search centre hands over the kind number and
// its list row; the header comes from that row, the lines are read afresh.
#include <QDialog>
#include <QList>
#include <QString>
#include <QVariantMap>

class DataSet;
class DBGrid;
class QDateEdit;
class QLineEdit;
class QPushButton;
struct AppContext;
struct ReportData;

// The search centre's list row, by its column names: 单据号, 日期, 往来单位,
// 收货仓库, 发货仓库, 经手人, AccountName, Cost, TotalCost, Resume.
using BillListRow = QVariantMap;

struct ViewerColumn {
    QString field; // as the line query names it
    QString caption;
    bool visible = true;
    bool summed = false;
};

// Where a header box or a report variable takes its text from.
enum class HeaderSource { Number, Date, Partner, Storehouse, SecondStorehouse, Handler, SecondHandler, Resume, Account, Settled, Open };

struct BillViewerKind {
    int id = 0; // the search centre's kind number
    QString windowName; // TFNew_Goods_stock_form
    QString caption;    // 单据资料-进货单
    QString dateLabel;
    QString partnerLabel; // empty: none
    // Warehouse boxes: label and the list column each is filled from.
    QList<QPair<QString, QString>> storehouses;
    QStringList handlerLabels; // 经手人： (the transfer: 发货人：, 收货人：)
    bool hasMoney = false;
    QString settledLabel, openLabel;
    QString templateName; // New_Goods_stock_form

    // The line query: the common columns, then `extraColumns`, then the note.
    QString detailTable;
    QString extraColumns;    // ",D.Cost AS Cost,..."
    bool salesJoins = false; // salesperson and buyer outer-joined
    QList<ViewerColumn> columns;

    bool printsBigMoney = false; // the amount in words of the settled amount
    // The header variables of the bill's own print, so a reprint shows its header.
    QList<QPair<QString, HeaderSource>> printVariables;
    // The receiving clerk is read from the bill's master row (the transfer).
    QString secondHandlerSql;
    // A line query of its own, :o the bill number (the money viewers); empty:
    // the goods line query above.
    QString lineSql;
    // BigMoney and SumCost are the sum of this column of the lines read.
    QString totalField;

    // A header form of its own: the one row of this query (:o the bill
    // number) in a grid above the lines, in place of the header and footer
    // boxes; `headerTable` gives its columns their kinds. Printed as the
    // band "header".
    QString headerSql;
    QString headerTable;
    QList<ViewerColumn> headerColumns;
};

// Adds a viewer kind (the money viewers add theirs); a later kind of the same
// number replaces the earlier one.
void addBillViewerKind(const BillViewerKind &kind);
const BillViewerKind *billViewerKind(int id);

class TFBillViewer : public QDialog {
    Q_OBJECT
public:
    TFBillViewer(AppContext &app, const BillViewerKind &kind, const BillListRow &row, QWidget *parent = nullptr);

    const BillViewerKind &kind() const { return kind_; }
    DataSet *lines() const { return lines_; }
    DBGrid *grid() const { return DBGridEh1; }
    // The header form's row and grid; null without one.
    DataSet *header() const { return header_; }
    DBGrid *headerGrid() const { return HeaderGrid; }
    // The header box after this label ("单据号：", "供应商：", "收货人：", ...).
    QString headerText(const QString &label) const;
    // What 打印 hands to the template.
    ReportData reportData() const;

    void print();
    void exportLines();

    QLineEdit *Enumber;
    QDateEdit *DateTimePicker1;
    DBGrid *DBGridEh1;
    DBGrid *HeaderGrid = nullptr;
    QPushButton *CloseButton, *PrintButton, *ExportButton;

private:
    QString source(HeaderSource s) const;
    void readLines(const QString &orderId);
    // Opens `ds` for the bill and shows `columns` after 行号; an error is said.
    void openForBill(DataSet *ds, DBGrid *grid, const QString &sql, const QString &table,
                     const QList<ViewerColumn> &columns, const QString &orderId);

    AppContext &app_;
    const BillViewerKind kind_;
    BillListRow row_;
    QString secondHandler_;
    DataSet *lines_;
    DataSet *header_ = nullptr;
    QList<QPair<QString, QLineEdit *>> boxes_;
};

// The one entry point of the search centre: the viewer of kind `id` (1-14) for
// the list row, shown modally. False when no viewer has that number.
bool showBillViewer(AppContext &app, QWidget *parent, int id, const BillListRow &row);
