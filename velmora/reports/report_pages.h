#pragma once
// The pages of a report window as data: what a page holds (a grid or a master
// and its detail, a category tree beside them, labels under them, a panel of
// its own, row buttons, its print), and how each grid gets its statement and
// columns. Every member is named; what is not said takes its default.
#include "report_filters.h"
#include "report_sql.h"

#include <Qt>
#include <functional>
#include <optional>

class DataSet;
class TFData;
class TFReport;
struct ReportData;

// How a column shows its values.
enum class ColumnFormat {
    Text,     // as read
    Amount,   // "#,###.00" with a footer sum
    Count,    // a whole number with a footer sum
    Decimal,  // "#,###.00", no sum (a single amount)
    Percent,  // a percentage already worked out: two decimals, "0.00", no sum
    Date,     // "yyyy-MM-dd"
    Total,    // "#,###,##0.00" with a footer sum
    Price,    // "#,###,##0.00", no sum
    DateTime, // as the bills show it, "yyyy-MM-dd HH:mm:ss"
};

// An amount as a column of that format shows it.
QString formattedAmount(const Money &value, ColumnFormat format);

struct ReportColumn {
    QString field = {};
    QString caption = {};
    ColumnFormat format = ColumnFormat::Text;
    // The width as shown (grown with the font, never cutting the text); 0: as
    // it comes. When any column has one, 行号 is 30 wide.
    int width = 0;
};

// A column read from the database when the statement runs (a warehouse).
struct PivotColumn {
    qlonglong id = 0;
    QString field; // made of the prefix and the key ("c3"), never of the title
    QString title; // as stored, shown as the caption
};

// Columns after the grid's own, one per row of `sql` (an integer key, a title).
struct ReportPivot {
    QString sql = {}; // "SELECT StorehouseID, StorehouseName FROM Storehouse ORDER BY StorehouseID"
    QString prefix = QStringLiteral("c");
    ColumnFormat format = ColumnFormat::Count;
    int width = 0;
};

// A format, and so a sum, for each statement column whose title contains `text`.
struct TitleFormat {
    QString text = {}; // "数", "金额"
    ColumnFormat format = ColumnFormat::Amount;
};

// What a grid's statement is built from.
struct ReportQuery {
    TFData &data;
    const ReportFilters &filters; // the panel's at the last run (a page's own panel for its page)
    const DataSet *row;           // a detail: its master's current row; null for a master
    const QList<PivotColumn> &pivot;
};

// Columns the user may edit; 保存 writes the edited rows to `table` by
// `keys`, only the columns edited.
struct ReportEdits {
    QString table;
    QStringList keys;
    QStringList columns;
};

// A grid of a page.
struct ReportList {
    QString objectName = {}; // empty: DBGridEh and its place in the window
    std::function<Statement(const ReportQuery &)> statement = {};
    QList<ReportColumn> columns = {};
    // Columns that follow the filters or the database; empty: `columns`.
    std::function<QList<ReportColumn>(TFData &, const ReportFilters &)> columnsFor = {};
    std::optional<ReportPivot> pivot = {};
    QList<ReportColumn> afterPivot = {}; // columns shown after the pivot's (合计)
    // Every column as the statement names it, formatted and summed by title.
    bool statementColumns = false;
    QList<TitleFormat> titleFormats = {};
    // The columns that find the current row again after a new search; empty: its place.
    QStringList rowKey = {};
    std::optional<ReportEdits> edits = {};
    // A detail: of its master's current row (closed while there is none);
    // false: of the filters alone, whatever the row.
    bool followsRow = true;
};

enum class Rights { Any, Full };
// What follows a row button: nothing, the search again with the current row
// kept, or the detail read again.
enum class AfterButton { Nothing, SearchKeepingRow, RenewDetail };
enum class PageGrid { Master, Detail };

// A button under a page's grids acting on the current row of one of them.
struct ReportRowButton {
    QString objectName = {}; // "DetailButton"
    QString caption = {};    // "单据资料"
    std::function<void(TFReport &, const DataSet &row)> run = {};
    PageGrid grid = PageGrid::Master; // MasterDetail: whose row it takes
    Rights rights = Rights::Any; // Full: greyed out for a user with query rights only
    QString noRights = {};       // Full: said when reached by key or double click with query rights only
    Qt::Key ctrlKey = Qt::Key_unknown; // Ctrl+this key does the same
    bool onDoubleClick = false;        // a double click on a row does the same
    bool onlyWithRows = false;         // greyed out while the grid has no row
    QString noRows = {};               // said when asked with no row ("没有数据。")
    AfterButton after = AfterButton::Nothing;
};

// A label under a grid: its caption and a value of the grid's statement.
struct ReportLabel {
    QString objectName = {};
    QString caption = {}; // "收入总金额："
    QString field = {};
    bool sum = true; // the column summed over the rows; false: as the first row has it
    ColumnFormat format = ColumnFormat::Total;
};

// A read-only category tree beside a page's grids, rooted at 所有类别. The
// node chosen is the value of a Tree filter; the root is no condition.
struct ReportTree {
    QString filter = {}; // the Tree filter's key; empty: no tree
    // A filter that, ticked, says the category instead: the node is then no
    // condition and a click runs nothing.
    QString yieldsTo = {};
    bool runsSearch = false; // a click runs the search, saying nothing when it finds nothing
    QString table = QStringLiteral("MerchandiseType"), idColumn = QStringLiteral("MerchandiseTypeID"),
            nameColumn = QStringLiteral("MerchandiseTypeName"), upColumn = QStringLiteral("UpMerchandiseTypeID");
    QString rootText = QStringLiteral("所有类别");
    bool whileListed = false; // a click searches only while the page's list is open
};

// What 打印 does on a page; none of them: the page has no 打印.
struct ReportPrint {
    QString templateName = {};
    // Chosen by the filters of the last run, before templateName.
    std::function<QString(const ReportFilters &)> templateFor = {};
    // Report variables the print adds to its lines (sums, choices).
    std::function<void(ReportData &, const DataSet &, const ReportFilters &)> variables = {};
    bool fromGrid = false; // no template: the grid as shown, under the window's caption

    bool any() const { return !templateName.isEmpty() || bool(templateFor) || fromGrid; }
};

enum class PageKind {
    List,         // a grid, a tree beside it, labels under it
    MasterDetail, // a master grid and under it the detail of its current row
    Chart,        // the groupings' chart
    Detail,       // the detail of the first page's current row, on a page of its own
};
struct ReportPage {
    PageKind kind = PageKind::List;
    QString caption = {};
    ReportList list = {};   // List, MasterDetail: the master; Detail: the page's grid
    ReportList detail = {}; // MasterDetail: the detail under the master
    ReportTree tree = {};
    QList<ReportLabel> labels = {};
    // A panel of the page's own with its run button, which runs this page
    // alone (its grid's statement gets these filters).
    QList<ReportFilterDef> filters = {};
    QString runCaption = QStringLiteral("统计");
    // Built only when the page is opened (again after each run); its 打印
    // and 导出 are enabled only then.
    bool lazy = false;
    ReportPrint print = {};
    PageGrid prints = PageGrid::Master, exports = PageGrid::Master; // MasterDetail: which grid
    QList<ReportRowButton> rowButtons = {};
};

// Which page Ctrl+P and Ctrl+E act on.
enum class KeyTarget { CurrentPage, Summary };

// What happens when the window is first shown.
struct ReportOpening {
    std::function<void(TFReport &)> action = {};
    bool runSearch = false; // the list shown at once
};
