// The grids of a report window: each grid's statement run with the filters of
// its run, its columns (as described, read from the database, or as the
// statement names them), formats and sums; details following their master's
// row; row buttons and the search again that keeps the current row.
#include "report_window.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "list_window.h"
#include "tfdata.h"
#include "wait_dialog.h"

#include <QPushButton>
#include <QTabWidget>

namespace
{

// The column's format on the data set: kind, display format.
void showInFormat(DataSet &ds, const ReportColumn &c)
{
    // Amount and Decimal use showAsMoney's default pattern. Total and Price group thousands with
    // two places, and Percent shows two places without grouping. Count switches the field to
    // integers only when the data set has that field.
    switch (c.format) {
    case ColumnFormat::Text:
        break;
    case ColumnFormat::Amount:
    case ColumnFormat::Decimal:
        showAsMoney(ds, {c.field});
        break;
    case ColumnFormat::Total:
    case ColumnFormat::Price:
        showAsMoney(ds, {c.field}, QStringLiteral("#,###,##0.00"));
        break;
    case ColumnFormat::Percent:
        showAsMoney(ds, {c.field}, QStringLiteral("0.00"));
        break;
    case ColumnFormat::Count:
        if (ds.hasField(c.field))
            ds.field(c.field).kind = ColumnKind::Int;
        break;
    case ColumnFormat::Date:
        showAsDateTime(ds, {c.field}, QStringLiteral("yyyy-MM-dd"));
        break;
    case ColumnFormat::DateTime:
        showAsDateTime(ds, {c.field});
        break;
    }
}

bool summed(ColumnFormat f)
{
    // Only these three formats get a footer sum; Decimal, Price and Percent never do.
    return f == ColumnFormat::Amount || f == ColumnFormat::Count || f == ColumnFormat::Total;
}

} // namespace

QString formattedAmount(const Money &value, ColumnFormat format)
{
    switch (format) {
    case ColumnFormat::Count:
        // No decimals: a count shows as a whole number.
        return value.toString(0);
    case ColumnFormat::Total:
    case ColumnFormat::Price:
        return value.toFormat(QStringLiteral("#,###,##0.00"));
    case ColumnFormat::Percent:
        return value.toFormat(QStringLiteral("0.00"));
    default:
        return value.toFormat(QStringLiteral("#,###.00"));
    }
}

const ReportFilters &TFReport::filtersOf(const Grid &g) const
{
    // A page with its own panel reads what that panel held at its last run, and every other page
    // shares the window's last run.
    const Page &p = pages_.at(g.page);
    return p.panel ? p.ran : ran_;
}

bool TFReport::query(DataSet &ds, const Statement &st)
{
    // The set is closed first, so an empty statement also leaves the grid empty. The result is
    // true only when the set opened.
    ds.close();
    if (st.sql.isEmpty())
        return false; // the filters leave nothing to list: nothing is said
    ds.setSql(st.sql);
    // Params are cleared so none from an earlier statement linger.
    ds.clearParams();
    for (const Param &p : st.params)
        ds.setParam(p.name, p.value);
    try {
        ds.open();
    } catch (const DbError &e) {
        // Said, never shown as an empty result.
        ds.close();
        // The wait dialog is finished first so it does not stay over the message.
        if (wait_)
            wait_->finish();
        if (def_.failMessage.isEmpty())
            app_.dialogs.error(this, e.message());
        else
            app_.dialogs.message(this, def_.failMessage, app_.dialogs.caption(), def_.failIcon, MsgButtons::Ok);
        return false;
    }
    return true;
}

QList<PivotColumn> TFReport::readPivot(const ReportPivot &pivot)
{
    // Each row makes one column from its first value (the key) and its second (the title): key 7
    // with prefix "W" gives field "W7".
    QList<PivotColumn> out;
    const RowSet rs = app_.data.ADOConnection1.query(pivot.sql);
    for (const QVariantList &row : rs.rows) {
        bool whole = false;
        const qlonglong id = sqlvalue::toString(row.value(0)).toLongLong(&whole);
        // A column is named by its key alone; a key that is no number has no column.
        if (whole)
            out << PivotColumn{id, pivot.prefix + QString::number(id), sqlvalue::toString(row.value(1))};
    }
    return out;
}

bool TFReport::openGrid(int index)
{
    Grid &g = grids_[index];
    // stale is cleared whether or not the grid opens, so pageOpened will not retry it.
    g.stale = false;
    const ReportFilters &f = filtersOf(g);
    const DataSet *row = nullptr;
    bool opened = false;
    // A detail that follows the row needs an open, non-empty master with a current row; otherwise
    // it is closed.
    if (g.master >= 0 && g.def.followsRow) {
        const DataSet &m = *grids_.at(g.master).ds;
        if (m.isActive() && !m.isEmpty() && m.recNo() >= 0)
            row = &m;
    }
    if (g.def.statement && (row || g.master < 0 || !g.def.followsRow)) {
        try {
            // The pivot columns are read before the statement because the statement receives them
            // in its ReportQuery.
            g.pivot = g.def.pivot ? readPivot(*g.def.pivot) : QList<PivotColumn>{};
            // opening_ marks this grid so that its own currentChanged during the open does not
            // reopen its details; it is reset afterwards even on failure.
            opening_ = index;
            opened = query(*g.ds, g.def.statement(ReportQuery{app_.data, f, row, g.pivot}));
        } catch (const DbError &e) {
            g.ds->close();
            app_.dialogs.error(this, e.message());
        }
        opening_ = -1;
    } else {
        g.ds->close();
    }
    if (opened) {
        // The order of the columns is the described ones (or those from columnsFor), then pivot
        // columns, then afterPivot, then every statement field except LineID.
        QList<ReportColumn> columns = g.def.columnsFor ? g.def.columnsFor(app_.data, f) : g.def.columns;
        if (g.def.pivot)
            for (const PivotColumn &c : g.pivot)
                columns << ReportColumn{
                    .field = c.field, .caption = c.title, .format = g.def.pivot->format, .width = g.def.pivot->width};
        columns << g.def.afterPivot;
        if (g.def.statementColumns)
            for (const Field &field : g.ds->fields()) {
                if (field.name == QLatin1String("LineID"))
                    continue;
                ReportColumn c{.field = field.name, .caption = field.name};
                // Once a title rule sets a format other than Text, later rules are skipped.
                for (const TitleFormat &t : g.def.titleFormats)
                    if (c.format == ColumnFormat::Text && field.name.contains(t.text))
                        c.format = t.format;
                columns << c;
            }
        showColumns(g, columns);
    }
    // These run even when the open failed, so buttons and labels follow the closed set.
    updateButtons(g.page);
    updateLabels(g.page);
    return opened;
}

void TFReport::showColumns(Grid &g, QList<ReportColumn> columns)
{
    // LineID is always labelled first, so shown column c is grid column c + 1.
    QList<QPair<QString, QString>> labels{{QStringLiteral("LineID"), QStringLiteral("行号")}};
    QStringList sums;
    for (const ReportColumn &c : columns) {
        labels << qMakePair(c.field, c.caption);
        showInFormat(*g.ds, c);
        if (summed(c.format))
            sums << c.field;
    }
    ListWindow::showColumns(*g.ds, g.grid, labels);
    g.grid->setSumFields(sums);
    g.grid->refreshFooter();
    // Widths in the order shown, 行号 first.
    bool widths = false;
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).width > 0) {
            g.grid->setColumnWidth(c + 1, columns.at(c).width);
            widths = true;
        }
    // The line-number column is set only when some width was given; otherwise the grid keeps its
    // own widths.
    if (widths)
        g.grid->setColumnWidth(0, 30);
}

void TFReport::masterMoved(int master, bool newRun)
{
    // Moves made while this grid is being opened are ignored; see openGrid.
    if (master == opening_)
        return;
    for (int i = 0; i < grids_.size(); ++i) {
        Grid &g = grids_[i];
        // A page with its own panel follows the row with what that panel holds now.
        const bool ownPanel = pages_.at(g.page).panel != nullptr;
        // A plain row move (no new run) reopens only details that follow the row, and a page with
        // its own panel reopens only those.
        if (g.master != master || (ownPanel && !g.def.followsRow) || (!g.def.followsRow && !newRun))
            continue;
        if (ownPanel)
            pages_[g.page].ran = pages_.at(g.page).panel->values();
        const Page &p = pages_.at(g.page);
        if (p.def.lazy && PageControl1->currentIndex() != g.page) {
            // Built when its page is opened.
            g.stale = true;
            g.ds->close();
            updateButtons(g.page);
            continue;
        }
        openGrid(i);
    }
}

void TFReport::runRowButtonAt(int page, int button)
{
    const ReportRowButton &b = pages_.at(page).def.rowButtons.at(button);
    // A refused button stays silent when noRights is empty.
    if (b.rights == Rights::Full && !fullRights_) {
        if (!b.noRights.isEmpty())
            app_.dialogs.say(this, b.noRights);
        return;
    }
    const Page &p = pages_.at(page);
    const int master = p.master, detail = p.detail;
    // The detail is used when the button asks for it and one exists; otherwise the master.
    const int gi = b.grid == PageGrid::Detail && detail >= 0 ? detail : master;
    const DataSet &rows = *grids_.at(gi).ds;
    if (!rows.isActive() || rows.isEmpty() || rows.recNo() < 0) {
        if (!b.noRows.isEmpty())
            app_.dialogs.say(this, b.noRows);
        return;
    }
    if (b.run)
        b.run(*this, rows);
    // SearchKeepingRow reruns the master's search. RenewDetail reopens the detail at the same row
    // index, clamped to its last row.
    if (b.after == AfterButton::SearchKeepingRow)
        searchKeepingRow(master);
    else if (b.after == AfterButton::RenewDetail && detail >= 0) {
        const int at = grids_.at(detail).ds->recNo();
        if (openGrid(detail))
            grids_.at(detail).ds->moveTo(std::min(at, grids_.at(detail).ds->recordCount() - 1));
    }
}

void TFReport::searchKeepingRow(int index)
{
    DataSet &ds = *grids_.at(index).ds;
    // Key values are captured before the rerun replaces the rows. With rowKey {"ID"} and row 3
    // holding ID 42, the row with ID 42 is chosen wherever it lands; if it is gone, row 3, or the
    // last row when fewer remain.
    const QStringList key = grids_.at(index).def.rowKey;
    QVariantList values;
    for (const QString &field : key)
        values << ds.value(field);
    const int at = ds.recNo();
    if (pages_.at(grids_.at(index).page).panel)
        runPage(grids_.at(index).page);
    else
        search(true);
    if (!ds.isActive() || ds.isEmpty())
        return;
    int found = -1;
    for (int r = 0; r < ds.recordCount() && found < 0 && !key.isEmpty(); ++r) {
        bool same = true;
        for (int k = 0; k < key.size() && same; ++k)
            same = ds.valueAt(r, ds.fieldIndex(key.at(k))) == values.at(k);
        if (same)
            found = r;
    }
    // Without a key (or with its row gone) the row at the same place.
    ds.moveTo(found >= 0 ? found : std::min(at, ds.recordCount() - 1));
}
