#pragma once
// One MDI window for every statistic: TFReport shows what a ReportDef
// describes - the filters, the statements built from them (summary, a chart
// per grouping, a detail per summary row), the columns, sums and templates.
#include "function_window.h"
#include "report_filters.h"
#include "search_kinds.h"

#include <QDate>
#include <QWidget>
#include <functional>

class DataSet;
class DBGrid;
class DateRangeEntry;
class NumericEdit;
class TFwait;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ReportChart;
class TFData;
struct AppContext;

struct ReportColumn {
    QString field;
    QString caption;
    bool amount = false; // "#,###.00" with a footer sum
};

struct ReportGrouping {
    QString caption; // the chart's radio button
    // Rows of (label, amount).
    std::function<Statement(TFData &, const ReportFilters &)> build;
    // Two names: rows of (label, first, second) drawn as two lines (收支对比).
    QStringList lines = {};
};

struct ReportDef {
    QString objectName, caption;
    QString pageCaptions[3]; // summary, chart, detail
    QList<ReportFilterDef> filters;
    std::function<Statement(TFData &, const ReportFilters &)> summary;
    QList<ReportColumn> summaryColumns;
    QList<ReportGrouping> groupings;
    // The detail of the current summary row.
    std::function<Statement(TFData &, const ReportFilters &, const DataSet &summaryRow)> detail;
    QList<ReportColumn> detailColumns;
    QString summaryTemplate, detailTemplate;
    bool wait = false; // the wait dialog while a statistic runs
};

class TFReport : public QWidget, public FunctionWindow
{
    Q_OBJECT
public:
    TFReport(AppContext &app, ReportDef def, QWidget *parent = nullptr);
    void setFullRights(bool) override {}
    const ReportDef &def() const { return def_; }

    ReportFilters filters() const;
    void run(); // 统计
    void showChart(int grouping);
    void refreshDetail();
    void print(); // the summary, or the detail on its page
    void exportList();
    void printDetail();
    void exportDetail();

    struct FilterWidgets {
        QCheckBox *check = nullptr;
        QLineEdit *edit = nullptr;
        QComboBox *combo = nullptr;
        QPushButton *pick = nullptr;
        DateRangeEntry *dates = nullptr;
        QList<QRadioButton *> radios;
        NumericEdit *low = nullptr, *high = nullptr;
    };
    QList<FilterWidgets> filterWidgets;
    QTabWidget *PageControl1;
    QPushButton *StatButton;
    DataSet *summary, *detail, *chartQuery;
    DBGrid *SummaryGrid, *DetailGrid;
    ReportChart *Chart;
    QList<QRadioButton *> groupingButtons;
    QPushButton *PriorButton, *NextButton;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool open(DataSet &ds, const Statement &st, const QList<ReportColumn> &columns, DBGrid *grid);
    void printList(const DataSet &ds, const QString &templateName);
    AppContext &app_;
    ReportDef def_;
    void buildFilter(int i, QGridLayout *panel);
    ReportFilters ran_;      // the filters of the last 统计
    TFwait *wait_ = nullptr; // up while a statistic runs
    bool filled_ = false;
};
