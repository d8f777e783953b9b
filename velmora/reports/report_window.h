#pragma once
// One MDI window for every statistic and search: TFReport shows what a
// ReportDef describes - the filters, the pages (report_pages.h) and the
// statements of their grids, the chart, sums, labels, row buttons and prints.
// A descriptor without pages gets today's three: the summary, a chart per
// grouping and the detail of the summary's current row.
#include "dialogs.h"
#include "function_window.h"
#include "report_pages.h"
#include "report_panel.h"

#include <QWidget>
#include <functional>
#include <optional>

class DataSet;
class DBGrid;
class LevelTree;
class TFwait;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ReportChart;
class TFData;
struct AppContext;
struct ReportData;

struct ReportGrouping {
    QString caption = {}; // the chart's radio button
    // Rows of (label, amount).
    std::function<Statement(TFData &, const ReportFilters &)> build = {};
    // Two names: rows of (label, first, second) drawn as two lines (收支对比).
    QStringList lines = {};
};

struct ReportDef {
    QString objectName = {}, caption = {};
    QString pageCaptions[3] = {}; // summary, chart, detail
    QList<ReportFilterDef> filters = {};
    std::function<Statement(TFData &, const ReportFilters &)> summary = {};
    QList<ReportColumn> summaryColumns = {};
    QList<ReportGrouping> groupings = {};
    // The detail of the current summary row.
    std::function<Statement(TFData &, const ReportFilters &, const DataSet &summaryRow)> detail = {};
    QList<ReportColumn> detailColumns = {};
    QString summaryTemplate = {}, detailTemplate = {};
    bool wait = false; // the wait dialog while a statistic runs
    // Its steps before 100 (started, lists read, chart drawn); empty: 10, 60, 80.
    QList<int> waitSteps = {};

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
    // Buttons under the summary acting on its current row (单据资料).
    QList<ReportRowButton> rowButtons = {};

    // The pages in their order; empty: the summary, chart and detail pages of
    // the members above.
    QList<ReportPage> pages = {};
    MsgIcon emptyIcon = MsgIcon::Information;
    // Said in place of the server's error when a statement cannot run;
    // empty: the error itself.
    QString failMessage = {};
    MsgIcon failIcon = MsgIcon::Information;
    QString chartTitle = {};
    // No summary template: 打印 prints the summary grid as shown.
    bool printFromGrid = false;
    // Ctrl+P and Ctrl+E: the current page's print and export, or the summary's.
    KeyTarget printKey = KeyTarget::CurrentPage, exportKey = KeyTarget::Summary;
    // Ctrl+Left and Ctrl+Right turn the chart's pages from any page, not only from the chart's.
    bool chartKeysAnyPage = false;
    ReportOpening onOpening = {};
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
    ~TFReport() override;
    // Query rights only: an editable grid can be neither edited nor saved,
    // and row buttons for full rights are greyed out.
    void setFullRights(bool on) override;
    const ReportDef &def() const { return def_; }
    AppContext &app() const { return app_; }

    // The main panel's filters with the trees' nodes.
    ReportFilters filters() const;
    // The widgets of filter `key` in the main panel or a page's own; null when none has it.
    ReportPanel::FilterWidgets *filter(QStringView key);
    QList<ReportPanel::FilterWidgets> &filterWidgets() { return Panel->widgets; }
    void run(); // 统计
    void showChart(int grouping);
    void refreshDetail();
    void print();      // Ctrl+P
    void exportList(); // the summary's 导出
    void printDetail();
    void exportDetail();
    void save(); // 保存 of an editable grid
    void printSummary();
    // A row button by its object name, as its click does.
    void runRowButton(QStringView objectName);
    void runPage(int page); // the run button of a page's own panel

    // A page's pieces; null when it has none.
    DataSet *list(QStringView gridName) const;
    DBGrid *grid(QStringView gridName) const;
    LevelTree *tree(int page) const;
    ReportPanel *pagePanel(int page) const;
    QPushButton *button(QStringView objectName) const;
    QLabel *label(QStringView objectName) const;

    using FilterWidgets = ReportPanel::FilterWidgets;
    ReportPanel *Panel;
    QTabWidget *PageControl1;
    QPushButton *StatButton;
    // The first page's grid; the first detail (null without one); the chart's rows.
    DataSet *summary, *detail = nullptr, *chartQuery;
    DBGrid *SummaryGrid, *DetailGrid = nullptr;
    ReportChart *Chart = nullptr;
    QList<QRadioButton *> groupingButtons;
    QPushButton *PriorButton = nullptr, *NextButton = nullptr;
    QPushButton *SaveButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    // A grid the window shows.
    struct Grid {
        ReportList def;
        DataSet *ds = nullptr;
        DBGrid *grid = nullptr;
        int page = 0;
        int master = -1; // the grid whose current row it details
        bool stale = false; // a lazy page's grid to build when the page is opened
        QList<PivotColumn> pivot;
    };
    struct Page {
        ReportPage def;
        ReportPanel *panel = nullptr;
        ReportFilters ran; // its own panel's at its last run
        LevelTree *tree = nullptr;
        int master = -1, detail = -1;
        QList<QLabel *> labels;
        QList<QPushButton *> rowButtons;
        QPushButton *print = nullptr, *exporting = nullptr;
    };

    // report_pages.cpp: the pages' widgets.
    static QList<ReportPage> defaultPages(const ReportDef &def);
    void buildPage(const ReportPage &page);
    void buildChart(QWidget *page);
    int addGrid(const ReportList &list, int page, int master);
    QWidget *buttonRow(int page, QWidget *parent);
    void treeClicked(int page);
    void pageOpened(int page);
    void updateButtons(int page); // row buttons by rows and rights; a lazy page's outputs
    void updateLabels(int page);

    // report_lists.cpp: a grid's statement, columns, sums and current row.
    bool openGrid(int grid);
    bool query(DataSet &ds, const Statement &st);
    void showColumns(Grid &g, QList<ReportColumn> columns);
    QList<PivotColumn> readPivot(const ReportPivot &pivot);
    // Its details follow; a new run also renews the details of the filters alone.
    void masterMoved(int grid, bool newRun = false);
    void searchKeepingRow(int grid);
    void runRowButtonAt(int page, int button);

    void search(bool silent);
    bool numbersValid(ReportPanel *panel, const ReportFilters &f);
    const ReportFilters &filtersOf(const Grid &g) const;
    int keyPage(KeyTarget target) const;
    void printPage(int page);
    void exportPage(int page);

    AppContext &app_;
    ReportDef def_;
    QList<Grid> grids_;
    QList<Page> pages_;
    ReportFilters ran_;      // the filters of the last 统计
    TFwait *wait_ = nullptr; // up while a statistic runs
    bool fullRights_ = true;
    bool opened_ = false;
    // The grid whose statement is running: the row it opens on is followed by
    // whoever opened it, once, not by the signal of its opening.
    int opening_ = -1;
};
