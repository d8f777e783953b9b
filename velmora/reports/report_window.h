#pragma once
// One MDI window for every statistic: TFReport shows what a ReportDef
// describes - the filters, the statements built from them (summary, a chart
// per grouping, a detail per summary row), the columns, sums and templates.
#include "function_window.h"
#include "report_panel.h"
#include "search_kinds.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class DataSet;
class DBGrid;
class TFwait;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ReportChart;
class TFData;
struct AppContext;
struct ReportData;
class TFReport;

// How a column shows its values.
enum class ColumnFormat {
    Text,    // as read
    Amount,  // "#,###.00" with a footer sum
    Count,   // a whole number with a footer sum
    Decimal, // "#,###.00", no sum (a single amount)
    Percent, // a percentage already worked out: two decimals, "0.00", no sum
    Date,    // "yyyy-MM-dd"
    Total,   // "#,###,##0.00" with a footer sum
    Price,   // "#,###,##0.00", no sum
};

struct ReportColumn {
    QString field = {};
    QString caption = {};
    ColumnFormat format = ColumnFormat::Text;
    // The width as shown (grown with the font, never cutting the text); 0: as
    // it comes. When any column has one, 行号 is 30 wide.
    int width = 0;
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
    // Columns that follow the filters or the database (a column named after
    // the chosen grouping, items headed and shown as stored); empty: summaryColumns.
    std::function<QList<ReportColumn>(TFData &, const ReportFilters &)> columnsFor = {};
    // Report variables the summary's print adds to its lines (sums, choices).
    std::function<void(ReportData &, const DataSet &summary, const ReportFilters &)> printVariables = {};
    std::optional<ReportEdits> edits = {};
    std::optional<ReportRowAction> rowAction = {};
};

// A summary statement built over the filter descriptions of its own panel.
using FilterStatement = Statement (*)(TFData &, const QList<ReportFilterDef> &, const ReportFilters &);
std::function<Statement(TFData &, const ReportFilters &)> overFilters(const QList<ReportFilterDef> &defs,
                                                                     FilterStatement build);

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
    // The widgets of filter `key`; null when the panel has no such filter.
    ReportPanel::FilterWidgets *filter(QStringView key) { return Panel->filter(key); }
    QList<ReportPanel::FilterWidgets> &filterWidgets() { return Panel->widgets; }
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

    using FilterWidgets = ReportPanel::FilterWidgets;
    ReportPanel *Panel;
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

private:
    bool open(DataSet &ds, const Statement &st, const QList<ReportColumn> &columns, DBGrid *grid);
    void printList(const DataSet &ds, const QString &templateName, ReportData data);
    AppContext &app_;
    ReportDef def_;
    ReportFilters ran_;      // the filters of the last 统计
    TFwait *wait_ = nullptr; // up while a statistic runs
};
