/*
 * Builds DBGrid, a table view over a DataSet through a DataSetModel, with a footer bar of column
 * sums and a delegate that picks each cell's editor. setDataSet makes the model and ties the
 * view's current cell and the dataset's record position to each other in both directions. Model
 * changes repaint the footer, and a model reset also widens columns to what they hold. Per-field
 * settings are kept under lower-cased field names and read by the delegate and the footer when
 * they run. Column widths are scaled from the font they were laid out for and never go below
 * requiredWidth.
 */
#include "dbgrid.h"

#include "dataset.h"
#include "dataset_model.h"
#include "guard.h"
#include "schema/schema.h"
#include "value_marks.h"

#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

// ---- footer -------------------------------------------------------------------

class FooterBar : public QWidget {
public:
    // The bar reads the grid's view, model, dataset and sum list directly, so each paint reflects
    // the current state rather than a copy.
    explicit FooterBar(DBGrid *grid) : QWidget(grid), grid_(grid)
    {
        // The bar is one text line high plus padding.
        setFixedHeight(fontMetrics().height() + 8);
        // The line numbers widen as rows arrive and move the columns: follow them.
        grid_->view_->viewport()->installEventFilter(this);
    }
    // The viewport's left edge in this bar's coordinates: the cells line up
    // with the columns above whatever width the line numbers take.
    int viewportLeft() const { return grid_->view_->viewport()->mapTo(grid_, QPoint(0, 0)).x() - x(); }
    // Holds the x of the first visible cell drawn in the last paint, or -1 before that or when no
    // column is visible. footerPaintedLeft converts it to grid coordinates.
    int paintedLeft = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A Move or Resize of the viewport means the line-number header changed width, so the
        // cells must be redrawn in their new place.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            update();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        const QTableView *v = grid_->view_;
        const int offset = viewportLeft();
        if (!grid_->model_)
            return;
        paintedLeft = -1;
        // Each visible column gets a cell at its viewport position plus the offset, so scrolling
        // the view sideways shifts the footer cells with it.
        for (int c = 0; c < grid_->model_->columnCount(); ++c) {
            if (v->isColumnHidden(c))
                continue;
            const int x = offset + v->columnViewportPosition(c);
            if (paintedLeft < 0)
                paintedLeft = x;
            const QRect cell(x, 0, v->columnWidth(c), height());
            const int f = grid_->model_->fieldOfColumn(c);
            const QString field = f < 0 ? QString() : grid_->ds_->fields()[f].name;
            // The first column shows the caption, unless it is itself a summed field, in which
            // case its total replaces the caption. Every other column shows its total or nothing.
            QString text = c == 0 ? grid_->footerCaption_ : grid_->footerText(field);
            if (c == 0 && grid_->sums_.contains(field, Qt::CaseInsensitive))
                text = grid_->footerText(field);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | (c == 0 ? Qt::AlignLeft : Qt::AlignRight), text);
        }
    }

private:
    DBGrid *grid_;
};

// ---- editors: ellipsis button and pick list ---------------------------------

class EllipsisEditor : public QWidget {
public:
    // The line edit is the focus proxy, so typing goes to it. The button runs `clicked`.
    EllipsisEditor(QWidget *parent, std::function<void()> clicked) : QWidget(parent)
    {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        edit = new QLineEdit(this);
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("ellipsis"));
        b->setText(QStringLiteral("..."));
        l->addWidget(edit);
        l->addWidget(b);
        setFocusProxy(edit);
        connect(b, &QToolButton::clicked, this, clicked);
    }
    QLineEdit *edit;
};

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DBGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // Editors are chosen in this order: a pick list, which wins even over cellReadOnly; then no
    // editor for a read-only cell; then an ellipsis editor; then a NumericEdit for number fields;
    // otherwise the default editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString field = fieldOf(index);
        if (grid_->pickLists_.contains(field.toLower())) {
            auto *combo = new QComboBox(parent);
            combo->setEditable(!grid_->listOnly_.contains(field.toLower()));
            combo->addItems(grid_->pickLists_.value(field.toLower()));
            return combo;
        }
        const int f = grid_->model_->fieldOfColumn(index.column());
        // Returning nullptr keeps the view from editing the cell. cellReadOnly is asked by row and
        // field name.
        if (f >= 0 && grid_->cellReadOnly && grid_->cellReadOnly(index.row(), field))
            return nullptr;
        if (grid_->ellipsis_.contains(field.toLower())) {
            // The lambda captures the grid and the field name by value, so the button emits
            // ellipsisClicked for this field whenever it is pressed.
            auto *e = new EllipsisEditor(parent, [g = grid_, field] { emit g->ellipsisClicked(field); });
            limitText(e->edit, f);
            // An ellipsis-only field can't be typed into, and write() leaves its cell untouched.
            e->edit->setReadOnly(grid_->ellipsisOnly_.contains(field.toLower()));
            return e;
        }
        if (f >= 0 && isNumber(grid_->ds_->fields()[f].kind))
            return new NumericEdit(grid_->numberFormat(f), parent);
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            limitText(line, f);
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentText(text);
        else if (auto *e = dynamic_cast<EllipsisEditor *>(editor))
            e->edit->setText(text);
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    // write reports whether the cell was written. After a write, an error left in the model's
    // lastError is thrown so the catch below reports it. AbortError ends quietly, and any other
    // std::exception becomes editFailed with a message.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // A change sets off lookups and checks; a failure is told, never thrown through the view.
        try {
            if (write(editor, model, index) && !grid_->model_->lastError().isEmpty())
                throw DbError(grid_->model_->lastError()); // the model keeps a refused write quiet
        } catch (const AbortError &) {
        } catch (const std::exception &e) {
            emit grid_->editFailed(guard::messageFor(e, guard::Failure::Other));
        }
    }

private:
    // Int, Money and Real fields are the ones edited as numbers.
    static bool isNumber(ColumnKind k) { return k == ColumnKind::Int || k == ColumnKind::Money || k == ColumnKind::Real; }
    void limitText(QLineEdit *line, int f) const
    {
        // Columns with no field (f < 0) pass 0 instead of asking textWidth.
        holdTextWidth(line, f < 0 ? 0 : grid_->textWidth(f));
    }
    bool write(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
    {
        // Numbers are written back as text. Whole-number formats get raw() divided by
        // Money::Scale, which drops any fraction typed. Other formats get the format's decimals.
        if (auto *number = qobject_cast<NumericEdit *>(editor)) {
            // An unfinished number ("-", ".") keeps the value the cell had.
            bool ok = false;
            const Money m = number->value(&ok);
            // An emptied editor sets the cell to null.
            if (number->text().trimmed().isEmpty())
                model->setData(index, QVariant(), Qt::EditRole);
            else if (ok && number->format().decimals == 0)
                model->setData(index, QString::number(m.raw() / Money::Scale), Qt::EditRole);
            else if (ok)
                model->setData(index, m.toString(number->format().decimals), Qt::EditRole);
            // Returns false only when text was typed but didn't parse, so no error check follows
            // for a value that was never written.
            return number->text().trimmed().isEmpty() || ok;
        }
        if (auto *e = dynamic_cast<EllipsisEditor *>(editor); e && e->edit->isReadOnly())
            return false; // only the button writes this cell
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentText(), Qt::EditRole);
        else if (auto *e = dynamic_cast<EllipsisEditor *>(editor))
            model->setData(index, e->edit->text().trimmed(), Qt::EditRole);
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            model->setData(index, line->text().trimmed(), Qt::EditRole); // one form of each key: trimmed where typed
        else
            QStyledItemDelegate::setModelData(editor, model, index);
        return true;
    }
    // Gives the field name of a column, or an empty string for a column bound to no dataset field.
    QString fieldOf(const QModelIndex &index) const
    {
        const int f = grid_->model_->fieldOfColumn(index.column());
        return f < 0 ? QString() : grid_->ds_->fields()[f].name;
    }
    DBGrid *grid_;
};

// ---- view -----------------------------------------------------------------------

void GridView::commitEditor()
{
    // Commits and closes the open editor, so callers can get the typed value into the model before
    // acting. Outside editing it does nothing.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && model()) {
        // Enter acts as Tab: next visible column, then the next row.
        QModelIndex cur = currentIndex();
        // The open editor's text is committed before the move, so Enter never drops a typed value.
        // focusWidget is used when the index has no widget.
        if (state() == QAbstractItemView::EditingState && cur.isValid())
            commitData(indexWidget(cur) ? indexWidget(cur) : focusWidget());
        const int rows = model()->rowCount(), cols = model()->columnCount();
        // With no current cell, Enter only selects the first cell.
        if (!cur.isValid() && rows > 0) {
            setCurrentIndex(model()->index(0, 0));
            return;
        }
        int r = cur.row(), c = cur.column();
        // Example: 3 columns with column 2 hidden and the current cell at (0,1). c becomes 2,
        // which is hidden, then wraps to column 0 of row 1, so (1,0) becomes current.
        do {
            if (++c >= cols) {
                c = 0;
                ++r;
            }
        } while (r < rows && isColumnHidden(c));
        // Past the last row the current cell stays put and endReached lets the owner decide what
        // follows.
        if (r >= rows) {
            emit endReached();
            return;
        }
        setCurrentIndex(model()->index(r, c));
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---- grid -----------------------------------------------------------------------

DBGrid::DBGrid(QWidget *parent) : QWidget(parent), view_(new GridView(this)), footer_(new FooterBar(this))
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(view_);
    l->addWidget(footer_);
    // The footer stays hidden until setSumFields or setFooterVisible shows it.
    footer_->hide();
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key press also starts editing, so typing on a cell replaces its text.
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 8);
    view_->setItemDelegate(new GridDelegate(this));
    // Column resizes and sideways scrolling both move the columns, so both repaint the footer.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    // Widths set after the columns are made still fit what the column holds;
    // a person dragging a border is left to it.
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // fitting_ stops the handler from reacting to its own setColumnWidth. A held mouse button
        // means a person is dragging, and their width is kept. A size of 0 or less, as for a
        // hidden column, is left alone.
        if (fitting_ || QGuiApplication::mouseButtons() != Qt::NoButton || !model_ || size <= 0)
            return;
        const int need = requiredWidth(column);
        if (size < need) {
            fitting_ = true;
            view_->setColumnWidth(column, need);
            fitting_ = false;
        }
    });
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // Only columns bound to a field report a double-click, and they report the field's name.
        const int f = model_ ? model_->fieldOfColumn(index.column()) : -1;
        if (f >= 0)
            emit cellDoubleClicked(ds_->fields()[f].name);
    });
}

void DBGrid::setMultiSelect(bool on)
{
    // Multi-select selects whole rows, extended with Ctrl and Shift; turning it off returns to
    // single cells.
    view_->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void DBGrid::setRowSelect(bool on)
{
    view_->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

QList<int> DBGrid::selectedRows() const
{
    QList<int> rows;
    if (QItemSelectionModel *sel = view_->selectionModel()) {
        for (const QModelIndex &i : sel->selectedRows())
            rows << i.row();
    }
    // In cell-selection mode, selectedRows lists only fully selected rows, so this fallback to the
    // dataset's current record usually applies. Rows come back sorted in ascending order.
    if (rows.isEmpty() && ds_ && ds_->isActive() && !ds_->isEmpty())
        rows << ds_->recNo();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DBGrid::setDataSet(DataSet *ds)
{
    ds_ = ds;
    // The old model is deleted along with its connections. The stored hints_ and readOnly_ are
    // applied to the new model, which is why setFieldHint and setReadOnly keep them even before
    // any model exists.
    delete model_;
    model_ = new DataSetModel(ds, this);
    model_->setEditable(!readOnly_);
    model_->hintStyle = [](int role) {
        return QVariant(role == Qt::BackgroundRole ? markedBackground() : markedText());
    };
    for (auto it = hints_.cbegin(); it != hints_.cend(); ++it)
        model_->setFieldHint(it.key(), it.value());
    view_->setModel(model_);
    // A new current cell moves the dataset to that row. If the move throws, for example because a
    // pending edit refused to post, the view returns to the dataset's row. Only a DbError's
    // message is passed on through postRefused.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &cur) {
        if (cur.isValid() && ds_->isActive() && cur.row() != ds_->recNo()) {
            try {
                ds_->moveTo(cur.row());
            } catch (const DbError &e) {
                syncFromDataSet();
                emit postRefused(e.message());
            } catch (...) {
                // a refused post keeps the cursor on the row being edited
                syncFromDataSet();
            }
        }
    });
    // This is the other direction: the dataset moving its cursor moves the view's current cell.
    connect(ds_, &DataSet::currentChanged, this, [this] { syncFromDataSet(); });
    auto refresh = [this] { refreshFooter(); };
    connect(model_, &QAbstractItemModel::dataChanged, this, refresh);
    connect(model_, &QAbstractItemModel::modelReset, this, refresh);
    // Only a reset refits the columns; changed, inserted and removed rows just repaint the footer.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { fitColumns(); });
    connect(model_, &QAbstractItemModel::rowsInserted, this, refresh);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, refresh);
    syncFromDataSet();
    fitColumns();
}

void DBGrid::syncFromDataSet()
{
    // Nothing is done when there is no current record (recNo below 0) or the view is already on
    // it.
    if (!ds_ || !model_ || ds_->recNo() < 0)
        return;
    const QModelIndex cur = view_->currentIndex();
    if (cur.isValid() && cur.row() == ds_->recNo())
        return;
    // The current column is kept, so following the dataset to another row doesn't jump the cursor
    // to column 0.
    view_->setCurrentIndex(model_->index(ds_->recNo(), cur.isValid() ? cur.column() : 0));
}

void DBGrid::setFieldHint(const QString &field, std::function<QString(const QVariant &)> hint)
{
    // The hint is stored under the lower-cased name for the next setDataSet, and a live model gets
    // it under the name as given.
    hints_.insert(field.toLower(), hint);
    if (model_)
        model_->setFieldHint(field, std::move(hint));
}

void DBGrid::setReadOnly(bool on)
{
    readOnly_ = on;
    if (model_)
        model_->setEditable(!on);
}

// A format set for the field wins. Otherwise Int fields get a zero-decimal format built from
// 999999999 units and other fields get the money format. Both allow negatives.
NumberFormat DBGrid::numberFormat(int fieldIndex) const
{
    const Field &f = ds_->fields()[fieldIndex];
    const auto it = formats_.constFind(f.name.toLower());
    if (it != formats_.constEnd())
        return *it;
    NumberFormat format = f.kind == ColumnKind::Int ? NumberFormat{0, Money::fromUnits(999999999), true} : NumberFormat::money();
    format.negative = true;
    return format;
}

// A width set for the field wins. Otherwise the schema's width for the column in the dataset's
// update table is used, or 0 when the dataset has no update table.
int DBGrid::textWidth(int fieldIndex) const
{
    if (!ds_)
        return 0;
    if (const auto it = widths_.constFind(ds_->fields()[fieldIndex].name.toLower()); it != widths_.constEnd())
        return *it;
    if (ds_->updateTable().isEmpty())
        return 0;
    return schema::columnWidth(ds_->updateTable(), ds_->fields()[fieldIndex].name);
}

void DBGrid::setFooterVisible(bool on) { footer_->setVisible(on); }

void DBGrid::setSumFields(const QStringList &fields)
{
    // Setting sums also shows the footer, even for an empty list.
    sums_ = fields;
    setFooterVisible(true);
    refreshFooter();
}

// The total runs over every record of the dataset. Example: an Int column holding 2, 3 and 5 shows
// "10", and a Money column with no display format uses toDisplay.
QString DBGrid::footerText(const QString &field) const
{
    if (!ds_ || !sums_.contains(field, Qt::CaseInsensitive))
        return {};
    const int f = ds_->fieldIndex(field);
    if (f < 0)
        return {};
    Money total;
    for (int r = 0; r < ds_->recordCount(); ++r)
        total += Money::fromVariant(ds_->valueAt(r, f));
    // Quantities sum as whole numbers; amounts in their column's format ("#,###.00" unless set).
    const Field &fd = ds_->fields()[f];
    if (fd.kind == ColumnKind::Int)
        return total.toString(0);
    return fd.displayFormat.isEmpty() ? total.toDisplay() : total.toFormat(fd.displayFormat);
}

void DBGrid::setEllipsis(const QString &field)
{
    // The name is stored lower-cased, and a name already present is not added again.
    if (!ellipsis_.contains(field.toLower()))
        ellipsis_ << field.toLower();
}

void DBGrid::setEllipsisOnly(const QString &field)
{
    setEllipsis(field);
    // An ellipsis-only field also gets the ellipsis button.
    ellipsisOnly_.insert(field.toLower());
}

void DBGrid::setPickList(const QString &field, const QStringList &items, bool listOnly)
{
    // Calling again for the same field replaces its items and sets the list-only flag anew.
    pickLists_.insert(field.toLower(), items);
    if (listOnly)
        listOnly_.insert(field.toLower());
    else
        listOnly_.remove(field.toLower());
}

void DBGrid::focusField(const QString &field)
{
    view_->setFocus();
    // The view takes focus even when no cell can be chosen. An unknown field leaves the current
    // cell as it was.
    if (!model_ || ds_->recNo() < 0)
        return;
    const int c = model_->columnOfField(field);
    if (c >= 0)
        view_->setCurrentIndex(model_->index(ds_->recNo(), c));
}

QString DBGrid::currentField() const
{
    // Returns empty when there is no model or the current column is bound to no field.
    const int f = model_ ? model_->fieldOfColumn(view_->currentIndex().column()) : -1;
    return f < 0 ? QString() : ds_->fields()[f].name;
}

void DBGrid::refreshFooter() { footer_->update(); }

// ---- column widths ----------------------------------------------------------------

namespace {

// The digit width of the font the widths were laid out for.
constexpr double kOriginalDigitWidth = 6.0;
// Rows looked at for the widest text of a column that must fit.
constexpr int kRowsMeasured = 200;

bool looksLikeDate(const QString &text)
{
    // Matches a year-month-day date, optionally followed by hours and minutes, seconds and a
    // fraction, with a space or T before the time.
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"));
    return date.match(text).hasMatch();
}

} // namespace

// Widths are stated for a 6-pixel digit. A wider digit scales them up, and a narrower one never
// shrinks them. Example: a 9-pixel digit turns 80 into 120.
int DBGrid::scaledWidth(int width) const
{
    const double digit = view_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    return qRound(width * qMax(1.0, digit / kOriginalDigitWidth));
}

void DBGrid::setColumnWidth(int column, int width)
{
    // A width set this way never falls below what the column's content needs.
    view_->setColumnWidth(column, qMax(scaledWidth(width), requiredWidth(column)));
}

// Only some columns get a minimum width. These are date-time columns (measured against a fixed
// sample in their format), IMEI columns (fifteen digits) and order-number columns (eight digits).
// Text columns whose first non-empty value in the first 200 rows looks like a date also count. Any
// other column returns 0, which means no minimum.
int DBGrid::requiredWidth(int column) const
{
    const int f = model_ ? model_->fieldOfColumn(column) : -1;
    if (f < 0 || !ds_->isActive())
        return 0;
    const Field &fd = ds_->fields()[f];
    const QString name = fd.name, label = fd.label();
    QString sample;
    bool measured = false; // whether the column's own texts count
    if (fd.kind == ColumnKind::DateTime) {
        sample = QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58))
                     .toString(fd.displayFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : fd.displayFormat);
        measured = true;
    } else if (name.contains(QLatin1String("IMEI"), Qt::CaseInsensitive) ||
               label.contains(QLatin1String("IMEI"), Qt::CaseInsensitive)) {
        sample = QString(15, QLatin1Char('8'));
        measured = true;
    } else if (name.compare(QLatin1String("OrderID"), Qt::CaseInsensitive) == 0 ||
               label.endsWith(QStringLiteral("单号")) || label.endsWith(QStringLiteral("单据号"))) {
        sample = QString(8, QLatin1Char('8'));
        measured = true;
    }
    const QFontMetrics fm = view_->fontMetrics();
    int widest = sample.isEmpty() ? 0 : fm.horizontalAdvance(sample);
    // Only the first kPreviewRows rows are measured, so a long list costs no more than that.
    const int rows = qMin(ds_->recordCount(), kRowsMeasured);
    for (int r = 0; r < rows; ++r) {
        const QString text = ds_->displayText(r, f);
        if (text.isEmpty())
            continue;
        // A text column that holds dates (a list read from a view) is measured too.
        if (!measured && !looksLikeDate(text))
            return 0;
        measured = true;
        widest = qMax(widest, fm.horizontalAdvance(text));
    }
    if (!measured || widest == 0)
        return 0;
    // The cell's text margins and its grid line.
    const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
    // Example: widest text 100 px with a focus margin of 1 gives a margin of 2 and 100 + 4 + 4 =
    // 108.
    return widest + 2 * margin + 4;
}

// Columns are only widened: one already wide enough keeps its width. fitting_ keeps the resize
// handler from reacting to these changes.
void DBGrid::fitColumns()
{
    if (!model_)
        return;
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (view_->isColumnHidden(c))
            continue;
        const int need = requiredWidth(c);
        if (need > view_->columnWidth(c)) {
            fitting_ = true;
            view_->setColumnWidth(c, need);
            fitting_ = false;
        }
    }
}

int DBGrid::footerPaintedLeft() const
{
    // Returns -1 until the footer has painted a cell, otherwise a position in grid coordinates
    // that can be compared with firstColumnLeft.
    return footer_->paintedLeft < 0 ? -1 : footer_->paintedLeft + footer_->x();
}

int DBGrid::firstColumnLeft() const
{
    // Gives the left edge of the first visible column in the grid's coordinates, or -1 with no
    // model or no visible column.
    if (!model_)
        return -1;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (!view_->isColumnHidden(c))
            return view_->viewport()->mapTo(this, QPoint(view_->columnViewportPosition(c), 0)).x();
    return -1;
}
