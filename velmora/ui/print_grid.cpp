/*
 * Turns a grid's visible columns and its data set's records into a single HTML table and shows it
 * in the report preview. shownColumns collects, for each unhidden column, its field, caption,
 * pixel width and whether its kind is numeric. GridHtml sums those widths to give each header a
 * percentage share. It also picks landscape through a page-size meta, which the preview reads when
 * it lays out the paper.
 */
#include "print_grid.h"

#include "app_context.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "report_preview.h"

namespace {

// Wider than this (in the grid's pixels) does not fit a portrait page.
constexpr int kPortraitWidth = 700;

struct PrintedColumn {
    int field;
    QString caption;
    int width;
    bool number;
};

// Walks the model's columns in order and skips hidden ones. Each width is at least 1, so a
// zero-width column still gets a share of the page.
QList<PrintedColumn> shownColumns(const DBGrid &grid)
{
    QList<PrintedColumn> out;
    const DataSetModel *model = grid.model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid.view()->isColumnHidden(c))
            continue;
        const int f = model->fieldOfColumn(c);
        const ColumnKind kind = grid.dataSet()->fields()[f].kind;
        out << PrintedColumn{f, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                             qMax(1, grid.view()->columnWidth(c)),
                             kind == ColumnKind::Money || kind == ColumnKind::Int || kind == ColumnKind::Real};
    }
    return out;
}

} // namespace

QString GridHtml(const DBGrid &grid, const QString &title)
{
    // With no model or no data set there are no columns, so the page gets an empty header row.
    const QList<PrintedColumn> columns = grid.model() && grid.dataSet() ? shownColumns(grid) : QList<PrintedColumn>();
    int total = 0;
    for (const PrintedColumn &c : columns)
        total += c.width;

    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\">");
    // Landscape is chosen from the summed grid widths: columns of 300 and 500 pixels total 800,
    // which is over 700.
    if (total > kPortraitWidth)
        html += QStringLiteral("<meta name=\"page-size\" content=\"A4 landscape\">");
    html += QStringLiteral("</head><body><h2 align=\"center\">%1</h2>").arg(title.toHtmlEscaped());
    html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
                           "style=\"border-collapse: collapse; font-size: 9pt\"><thead><tr>");
    for (const PrintedColumn &c : columns)
        html += QStringLiteral("<th width=\"%1%\" align=\"center\">%2</th>")
                    .arg(QString::number(100.0 * c.width / total, 'f', 2), c.caption.toHtmlEscaped());
    html += QStringLiteral("</tr></thead><tbody>");
    const DataSet *ds = grid.dataSet();
    // Every record becomes a row. Numeric kinds are right-aligned and all text is HTML-escaped.
    for (int row = 0; ds && row < ds->recordCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (const PrintedColumn &c : columns)
            html += QStringLiteral("<td align=\"%1\">%2</td>")
                        .arg(c.number ? QStringLiteral("right") : QStringLiteral("left"),
                             ds->displayText(row, c.field).toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</tbody></table></body></html>");
    return html;
}

bool PrintGrid(AppContext &app, QWidget *parent, const DBGrid &grid, const QString &title)
{
    // A missing or closed data set shows nothing and returns false. Otherwise the result is true
    // once dialogs.exec returns, whatever the user did in the preview.
    if (!grid.dataSet() || !grid.dataSet()->isActive())
        return false;
    TFfrPrview preview(app.dialogs, parent);
    preview.setReport(GridHtml(grid, title));
    app.dialogs.exec(&preview);
    return true;
}
