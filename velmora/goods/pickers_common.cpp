/*
 * Helpers that the pickers share for their grids. setupGrid makes both the data set and the grid
 * read-only, with whole-row selection. showColumns hides every field and then shows only the
 * listed ones under their labels. syncView moves the view to the data set's row after a reopen,
 * and onEnter makes Enter run a pick action.
 */
#include "pickers_common.h"

#include <QKeyEvent>
#include <QWidget>

#include "database.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"

#include <QHeaderView>

namespace pickers {

void setupGrid(DBGrid *grid, DataSet *ds)
{
    ds->setReadOnly(true);
    grid->setDataSet(ds);
    grid->setReadOnly(true);
    grid->setFooterVisible(false);
    grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void showColumns(DBGrid *grid, const QList<PickerColumn> &columns)
{
    DataSet *ds = grid->dataSet();
    for (const Field &f : ds->fields())
        ds->field(f.name).visible = false;
    for (const PickerColumn &c : columns) {
        // A listed field the data set lacks is skipped, not an error.
        if (!ds->hasField(c.field))
            continue;
        Field &f = ds->field(c.field);
        f.visible = true;
        f.displayLabel = c.label;
    }
    // The model is rebuilt so the view takes up the new visibility and labels.
    grid->model()->rebuild();
}

void syncView(DBGrid *grid)
{
    const int row = grid->dataSet()->recNo();
    // With no current row or no visible columns the view's cursor is left where it is.
    if (row >= 0 && grid->model()->columnCount() > 0)
        grid->view()->setCurrentIndex(grid->model()->index(row, 0));
}

QString keyText(const QVariant &value) { return sqlvalue::toString(value).trimmed(); }

} // namespace pickers

namespace {
class EnterPicks : public QObject {
public:
    EnterPicks(QObject *parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only Return and Enter key presses are consumed; every other event passes on to the
        // widget.
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};
} // namespace

void pickers::onEnter(QWidget *widget, std::function<void()> action)
{
    // The filter is parented to the widget, so it is deleted along with it.
    widget->installEventFilter(new EnterPicks(widget, std::move(action)));
}
