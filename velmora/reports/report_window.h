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
#include <optional>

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
struct ReportData;
class TFReport;

struct ReportColumn {
    QString field;
    QString caption;
    bool amount = false; // "#,###.00" with a footer sum
    bool count = false;  // a whole number with a footer sum
    bool decimal = false; // two decimals, no sum (a percentage, a single amount)
};

// Summary columns the user may edit; 保存 writes the edited rows to `table`
// by `keys`, only the columns edited.
struct ReportEdits {
    QString table;
    QStringList keys;
    QStringList columns;
};

// A button under the summary acting on its current row (单据资料); a double
// click on a row does the same.
struct ReportRowAction {
    QString objectName, caption;
    std::function<void(TFReport &, const DataSet &row)> run;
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

    // What the run button says (统计, or 查找 in the search windows).
    QString runCaption = QStringLiteral("统计");
    // Said when a run finds nothing; empty: nothing is said.
    QString emptyMessage = {};
    // Captions that follow the filters (a column named after the chosen
    // grouping); empty: summaryColumns.
    std::function<QList<ReportColumn>(const ReportFilters &)> columnsFor = {};
    // Report variables the summary's print adds to its lines (sums, choices).
    std::function<void(ReportData &, const DataSet &summary, const ReportFilters &)> printVariables = {};
    std::optional<ReportEdits> edits = {};
    std::optional<ReportRowAction> rowAction = {};
    // Widths of the summary's columns as shown, 行号 first; empty: as they come.
    QList<int> summaryWidths = {};
    // Enter on a filter's check box moves to the next control instead of ticking it.
    bool enterPassesChecks = false;
};

class TFReport : public QWidget, public FunctionWindow
{
    Q_OBJECT
public:
    TFReport(AppContext &app, ReportDef def, QWidget *parent = nullptr);
    // Query rights only: an editable summary can be neither edited nor saved.
    void setFullRights(bool on) override;
    const ReportDef &def() const { return def_; }
    AppContext &app() const { return app_; }

    ReportFilters filters() const;
    void run(); // 统计
    void showChart(int grouping);
    void refreshDetail();
    void print(); // the summary, or the detail on its page
    void exportList();
    void printDetail();
    void exportDetail();
    void save(); // 保存 of an editable summary
    void printSummary();
    void runRowAction();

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
    QPushButton *SaveButton = nullptr, *RowButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool open(DataSet &ds, const Statement &st, const QList<ReportColumn> &columns, DBGrid *grid);
    void printList(const DataSet &ds, const QString &templateName, ReportData data);
    void tieExclusiveFilters();
    AppContext &app_;
    ReportDef def_;
    void buildFilter(int i, QGridLayout *panel);
    void fillChoice(int i); // a drop-down's items, keeping the chosen one
    ReportFilters ran_;      // the filters of the last 统计
    TFwait *wait_ = nullptr; // up while a statistic runs
    bool filled_ = false;
};
