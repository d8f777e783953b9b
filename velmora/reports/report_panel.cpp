/*
 * Builds a filter panel from a list of ReportFilterDef. Each definition gets one FilterWidgets
 * entry: a tick box plus the controls its kind needs. The entries go either into a grid with two
 * filters per row or onto horizontal lines, and a run button comes last. After the controls are
 * built, tieExclusive and the onTick links wire the boxes together; fill() then loads the Choice
 * combos from their options and SQL and switches on the changed() signal. values() reads every
 * entry back into ReportFilters under its definition's key, and widgets stays index-aligned with
 * defs_, which fillChoice, eventFilter, follow and values rely on.
 */
#include "report_panel.h"

#include "app_context.h"
#include "date_range.h"
#include "dialogs.h"
#include "list_window.h"
#include "numeric_edit.h"
#include "select_goods.h"
#include "select_partner.h"
#include "tfdata.h"
#include "widgets.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <tuple>

namespace
{

// A bare widget with a zero-margin horizontal layout, for controls that share one cell: radios,
// number bounds, year and month.
QWidget *row(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    return box;
}

} // namespace

ReportPanel::ReportPanel(AppContext &app, QList<ReportFilterDef> defs, const QString &runCaption, QWidget *parent,
                         const ReportPanelLayout &layout)
    : QWidget(parent), app_(app), defs_(std::move(defs))
{
    setObjectName(QStringLiteral("FilterPanel"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < defs_.size(); ++i) {
        // With lines, a new line starts at the first filter and at each key listed in lineStarts;
        // each line takes the next grid row, in column 0.
        if (layout.lines && (lines_.isEmpty() || layout.lineStarts.contains(defs_.at(i).key))) {
            lines_ << new QHBoxLayout;
            grid->addLayout(lines_.last(), int(lines_.size()) - 1, 0);
        }
        build(i, grid);
    }
    // Tied after every box exists and before the greying below, so a box ticked as the first of
    // its exclusive group also greys its targets from the start.
    tieExclusive();
    for (int i = 0; i < defs_.size(); ++i) {
        const FilterWidgets &w = widgets.at(i);
        if (!defs_.at(i).onTick.isEmpty()) {
            // A list greyed out by a box ticked from the start is greyed out from the start.
            for (const ReportFilterDef::Link &l : defs_.at(i).onTick)
                if (FilterWidgets *t = filter(l.target); t && l.disable)
                    enableList(*t, !w.check->isChecked());
            connect(w.check, &QCheckBox::toggled, this, [this, i] { follow(i); });
        }
        if (defs_.at(i).runOnChange)
            notifyOnChange(w);
    }
    runButton = makeButton(this, layout.runName, runCaption);
    if (!layout.lines) {
        // Column 5 is the last of the two three-column filter slots. The button goes on row_ when
        // the last row is full (column_ 0) and on the row below when a filter sits alone on row_.
        grid->addWidget(runButton, column_ == 0 ? row_ : row_ + 1, 5);
        return;
    }
    // With lines, only an empty defs_ leaves no line, so the button then gets a line of its own.
    if (lines_.isEmpty()) {
        lines_ << new QHBoxLayout;
        grid->addLayout(lines_.last(), 0, 0);
    }
    lines_.last()->addWidget(runButton);
    // Each line keeps its filters at the left.
    for (QHBoxLayout *line : std::as_const(lines_))
        line->addStretch();
}

// On a line, offset and span are ignored and widgets follow in call order; on the grid, offset
// counts from the slot's first column.
void ReportPanel::Place::put(QWidget *w, int offset, int span) const
{
    if (line)
        line->addWidget(w);
    else
        grid->addWidget(w, row, column + offset, 1, span);
}

// Only the lines are searched, so in grid mode, or when the anchor is on no line, nothing is
// inserted.
void ReportPanel::insertAfter(QWidget *anchor, QWidget *control)
{
    for (QHBoxLayout *line : std::as_const(lines_))
        if (const int at = line->indexOf(anchor); at >= 0) {
            line->insertWidget(at + 1, control);
            return;
        }
}

// Finds the grid slot for filter i. Filters normally take two per row, each three columns wide. A
// run of more than four consecutive Flag filters instead gets a sub-grid spanning all six columns,
// eight boxes a row; ten flags fill (0,0) to (0,7), then (1,0) and (1,1). Runs of four or fewer
// flags take ordinary slots.
std::pair<QGridLayout *, std::pair<int, int>> ReportPanel::place(int i, QGridLayout *grid)
{
    const auto isBox = [this](int k) { return k < defs_.size() && defs_.at(k).kind == ReportFilterDef::Flag; };
    // Continues an open box block: boxes_ is set and the previous definition is a flag too.
    if (isBox(i) && boxes_ && (i == 0 || isBox(i - 1))) {
        const int k = boxesUsed_++;
        return {boxes_, {k / 8, k % 8}};
    }
    // Any other filter closes the block.
    boxes_ = nullptr;
    int run = 0;
    while (isBox(i + run))
        ++run;
    if (run > 4) {
        // The block starts on a fresh row, leaving the second slot of a half-filled row empty.
        if (column_ != 0)
            ++row_;
        auto *box = new QWidget(this);
        boxes_ = new QGridLayout(box);
        boxes_->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(box, row_++, 0, 1, 6);
        column_ = 0;
        // The first box takes (0,0) here, so the next one continues at index 1.
        boxesUsed_ = 1;
        return {boxes_, {0, 0}};
    }
    // With row_ 2 and column_ 1 this gives slot (2,3); column_ then wraps to 0 and row_ becomes 3.
    const std::pair<int, int> at{row_, column_ * 3};
    if (++column_ == 2) {
        column_ = 0;
        ++row_;
    }
    return {grid, at};
}

// Appends exactly one FilterWidgets per call, so widgets.at(i) matches defs_.at(i). Slot offsets
// are 0 for the tick box or date range, 1 for the control and 2 for the pick button.
void ReportPanel::build(int i, QGridLayout *panelGrid)
{
    const ReportFilterDef &f = defs_.at(i);
    FilterWidgets w;
    w.key = f.key;
    const QString n = QString::number(i + 1);
    // A Tree filter returns before place is called, so it takes no cell.
    if (f.kind == ReportFilterDef::Tree) {
        // Its value is the page's tree; the box only keeps the panel's order.
        w.check = new QCheckBox(this);
        w.check->setObjectName(QStringLiteral("CheckBox") + n);
        w.check->hide();
        widgets << w;
        return;
    }
    Place pl;
    // An empty lines_ means grid mode, since with lines the constructor creates one before the
    // first build.
    if (lines_.isEmpty()) {
        const auto [grid, at] = place(i, panelGrid);
        pl = {.grid = grid, .row = at.first, .column = at.second};
    } else {
        pl.line = lines_.last();
    }
    const QDate today = app_.clock.now().date();
    if (f.kind == ReportFilterDef::Dates) {
        w.dates = new DateRangeEntry(f.caption, today, this);
        w.check = w.dates->check;
        pl.put(w.dates, 0, 3);
        if (!f.checkable)
            qobject_cast<QBoxLayout *>(w.dates->layout())->insertWidget(0, new QLabel(f.caption, w.dates));
    } else {
        w.check = new QCheckBox(f.caption, this);
        pl.put(w.check, 0);
        // The label shares offset 0 with the box, which is hidden below, so the caption shows
        // without a tick.
        if (!f.checkable)
            pl.put(new QLabel(f.caption, this), 0);
    }
    // Names number from 1 by position in defs_ ("CheckBox1"), counting Tree entries too.
    w.check->setObjectName(QStringLiteral("CheckBox") + n);
    switch (f.kind) {
    case ReportFilterDef::Flag:
    case ReportFilterDef::Dates:
        break;
    case ReportFilterDef::Choice:
        w.combo = new QComboBox(this);
        w.combo->setObjectName(QStringLiteral("ComboBox") + n);
        w.combo->setEditable(f.typed);
        if (f.refillOnEntry)
            w.combo->installEventFilter(this);
        // A resolve lookup forces the combo editable, whatever typed says, because it reads the
        // typed text.
        if (!f.resolveSql.isEmpty()) {
            w.combo->setEditable(true);
            connect(w.combo->lineEdit(), &QLineEdit::editingFinished, this, [this, i] { resolve(i); });
        }
        pl.put(w.combo, 1);
        break;
    case ReportFilterDef::Radio: {
        QWidget *box = row(this);
        auto *group = new QButtonGroup(box);
        for (int k = 0; k < f.options.size(); ++k) {
            auto *b = new QRadioButton(f.options.at(k), box);
            b->setObjectName(QStringLiteral("RadioButton%1_%2").arg(n).arg(k + 1));
            group->addButton(b, k);
            box->layout()->addWidget(b);
            w.radios << b;
        }
        // A Radio filter starts with its first option chosen, unless clearOnUntick clears it
        // below.
        if (!w.radios.isEmpty())
            w.radios.first()->setChecked(true);
        pl.put(box, 1, 2);
        break;
    }
    case ReportFilterDef::Numbers: {
        QWidget *box = row(this);
        const NumberFormat format{f.decimals, Money::fromUnits(999999999999), true};
        w.low = new NumericEdit(format, box);
        w.low->setObjectName(QStringLiteral("LowEdit") + n);
        w.high = new NumericEdit(format, box);
        w.high->setObjectName(QStringLiteral("HighEdit") + n);
        box->layout()->addWidget(w.low);
        box->layout()->addWidget(new QLabel(QStringLiteral("—>"), box));
        box->layout()->addWidget(w.high);
        pl.put(box, 1, 2);
        break;
    }
    case ReportFilterDef::YearMonth: {
        QWidget *box = row(this);
        // Two years either side of this one, this one shown.
        w.year = new QComboBox(box);
        w.year->setObjectName(QStringLiteral("YearBox") + n);
        // Years run from two before to two after the clock's year, so index 2 is the current year;
        // months show as "01" to "12".
        for (int y = today.year() - 2; y <= today.year() + 2; ++y)
            w.year->addItem(QString::number(y));
        w.year->setCurrentIndex(2);
        w.month = new QComboBox(box);
        w.month->setObjectName(QStringLiteral("MonthBox") + n);
        for (int m = 1; m <= 12; ++m)
            w.month->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
        w.month->setCurrentIndex(today.month() - 1);
        box->layout()->addWidget(w.year);
        box->layout()->addWidget(new QLabel(QStringLiteral("年"), box));
        box->layout()->addWidget(w.month);
        box->layout()->addWidget(new QLabel(QStringLiteral("月"), box));
        pl.put(box, 1, 2);
        break;
    }
    default:
        w.edit = new QLineEdit(this);
        w.edit->setObjectName(QStringLiteral("Edit") + n);
        pl.put(w.edit, 1);
    }
    // These kinds fall to the default case, so edit is a line edit. The pick button fills it with
    // the partner's name, or, after PickGoods, with the goods name, goods ID or category name from
    // the shared selection vars.
    if (f.kind == ReportFilterDef::Partner || f.kind == ReportFilterDef::Goods ||
        f.kind == ReportFilterDef::GoodsNumber || f.kind == ReportFilterDef::Category) {
        w.pick = makeButton(this, QStringLiteral("SelectButton") + n, QStringLiteral("选择"));
        pl.put(w.pick, 2);
        QLineEdit *edit = w.edit;
        const ReportFilterDef::Kind kind = f.kind;
        connect(w.pick, &QPushButton::clicked, this, [this, edit, kind] {
            if (kind == ReportFilterDef::Partner) {
                QString id, name;
                if (PickPartner(app_, this, id, name))
                    edit->setText(name);
            } else if (PickGoods(app_, this)) {
                edit->setText(kind == ReportFilterDef::Goods         ? app_.vars.SelMerchandiseName
                              : kind == ReportFilterDef::GoodsNumber ? app_.vars.SelMerchandiseID
                                                                     : app_.vars.SelMerchandiseTypeName);
            }
        });
    }
    // A filter starts ticked when it is Ticked, or TickByKind on a date range; otherwise it starts
    // unticked.
    w.check->setChecked(f.tick == ReportFilterDef::Ticked ||
                        (f.tick == ReportFilterDef::TickByKind && f.kind == ReportFilterDef::Dates));
    // A filter without a box is always in force: ticked and hidden.
    if (!f.checkable) {
        w.check->setChecked(true);
        w.check->hide();
    }
    if (f.clearOnUntick) {
        if (!w.check->isChecked())
            clearRadios(w);
        // A copy is captured because w is a local appended by value; the lambda needs only its
        // widget pointers.
        const FilterWidgets kept = w;
        connect(w.check, &QCheckBox::toggled, this, [this, kept](bool on) {
            if (!on)
                clearRadios(kept);
            else if (!kept.radios.isEmpty() && !kept.radios.first()->group()->checkedButton())
                kept.radios.first()->setChecked(true);
        });
    }
    widgets << w;
}

// An exclusive QButtonGroup will not let all its buttons be unchecked, so exclusivity is dropped
// while unchecking and restored afterwards.
void ReportPanel::clearRadios(const FilterWidgets &w)
{
    if (w.radios.isEmpty())
        return;
    QButtonGroup *group = w.radios.first()->group();
    group->setExclusive(false);
    for (QRadioButton *b : w.radios)
        b->setChecked(false);
    group->setExclusive(true);
}

void ReportPanel::notifyOnChange(const FilterWidgets &w)
{
    // Nothing is emitted before the first fill() or refill(), so setup and the first combo load
    // raise no changed().
    const auto changedNow = [this] {
        if (filled_)
            emit changed();
    };
    connect(w.check, &QCheckBox::toggled, this, changedNow);
    // activated fires only on a user's choice, not on clear or setCurrentIndex. The year box uses
    // currentIndexChanged, which also fires on changes made in code once the panel is filled.
    for (QComboBox *c : {w.combo, w.month})
        if (c)
            connect(c, &QComboBox::activated, this, changedNow);
    for (QRadioButton *b : w.radios)
        connect(b, &QRadioButton::clicked, this, changedNow);
    for (QLineEdit *e : {w.edit, static_cast<QLineEdit *>(w.low), static_cast<QLineEdit *>(w.high)})
        if (e)
            connect(e, &QLineEdit::editingFinished, this, changedNow);
    if (w.year)
        connect(w.year, &QComboBox::currentIndexChanged, this, changedNow);
    if (w.dates)
        for (QDateEdit *d : {w.dates->fromEdit, w.dates->toEdit})
            connect(d, &QDateEdit::dateChanged, this, changedNow);
}

// Linear search returning the first entry with the key, or null when there is none; the pointer
// stays valid because widgets does not grow after construction.
ReportPanel::FilterWidgets *ReportPanel::filter(QStringView key)
{
    for (FilterWidgets &w : widgets)
        if (w.key == key)
            return &w;
    return nullptr;
}

// fill loads only once, while refill reloads every time; both switch on changed().
void ReportPanel::fill()
{
    if (filled_)
        return;
    for (int i = 0; i < defs_.size(); ++i)
        fillChoice(i);
    filled_ = true;
}

void ReportPanel::refill()
{
    for (int i = 0; i < defs_.size(); ++i)
        fillChoice(i);
    filled_ = true;
}

// Reloads one Choice combo and keeps what it showed. On the first fill, initialChoice is looked
// for. Later, the current item is found again by its key (column 1 of fillSql) first, then by its
// text, so an item keyed 7 that moved to index 4 is reselected at 4. Text typed into an editable
// combo that matches no item is put back.
void ReportPanel::fillChoice(int i)
{
    const ReportFilterDef &f = defs_.at(i);
    if (f.kind != ReportFilterDef::Choice || (f.fillSql.isEmpty() && f.options.isEmpty()))
        return;
    QComboBox *c = widgets.at(i).combo;
    const bool refilling = c->count() != 0;
    const QString kept = c->count() == 0 ? f.initialChoice : c->currentText();
    const QVariant keptKey = c->currentData();
    c->clear();
    // optionsFirst puts the fixed options above the SQL rows; otherwise they go after them.
    if (f.optionsFirst)
        c->addItems(f.options);
    try {
        if (!f.fillSql.isEmpty()) {
            const RowSet rs = app_.data.ADOConnection1.query(f.fillSql);
            for (const QVariantList &r : rs.rows)
                c->addItem(sqlvalue::toString(r.value(0)),
                           r.size() > 1 ? QVariant(sqlvalue::toString(r.value(1))) : QVariant());
        }
    } catch (const DbError &err) {
        app_.dialogs.error(this, err.message());
    }
    if (!f.optionsFirst)
        c->addItems(f.options);
    const int k = keptKey.isValid() && c->findData(keptKey) >= 0 ? c->findData(keptKey) : c->findText(kept);
    if (k >= 0)
        c->setCurrentIndex(k);
    else if (refilling && c->isEditable())
        c->setEditText(kept);
}

// Reloads a refillOnEntry combo when it gets focus or a click, before its list opens; the event is
// still passed on.
bool ReportPanel::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress)
        for (int i = 0; i < widgets.size(); ++i)
            if (widgets.at(i).combo == watched && defs_.at(i).refillOnEntry)
                fillChoice(i);
    return QWidget::eventFilter(watched, e);
}

// Boxes sharing a non-zero exclusiveGroup become one exclusive group. The first box of each group
// in defs_ order is ticked, ticking another unticks it, and clicking the ticked box cannot untick
// it.
void ReportPanel::tieExclusive()
{
    QHash<int, QButtonGroup *> groups;
    for (int i = 0; i < defs_.size(); ++i) {
        const int g = defs_.at(i).exclusiveGroup;
        if (g == 0)
            continue;
        QButtonGroup *&group = groups[g];
        if (!group) {
            group = new QButtonGroup(this);
            group->setExclusive(true);
            widgets.at(i).check->setChecked(true);
        }
        group->addButton(widgets.at(i).check);
    }
}

// Applies filter i's onTick links. A link is on when i's box, or any of its alsoTicked boxes, is
// ticked. Each link swaps the item list, then selects, then greys, then ticks, so select applies
// to the list just swapped in.
void ReportPanel::follow(int i)
{
    for (const ReportFilterDef::Link &l : defs_.at(i).onTick) {
        FilterWidgets *t = filter(l.target);
        if (!t)
            continue;
        bool on = widgets.at(i).check->isChecked();
        for (const QString &k : l.alsoTicked)
            if (const FilterWidgets *other = filter(k))
                on = on || other->check->isChecked();
        // The combo's items are replaced and the first is selected, so the previous choice is
        // lost.
        if (t->combo && (!l.itemsTicked.isEmpty() || !l.itemsUnticked.isEmpty())) {
            t->combo->clear();
            t->combo->addItems(on ? l.itemsTicked : l.itemsUnticked);
            t->combo->setCurrentIndex(0);
        }
        if (on && !l.select.isEmpty()) {
            if (t->combo && t->combo->findText(l.select) >= 0)
                t->combo->setCurrentIndex(t->combo->findText(l.select));
            for (QRadioButton *b : t->radios)
                if (b->text() == l.select)
                    b->setChecked(true);
        }
        if (l.disable)
            enableList(*t, !on);
        // Setting the target's box emits toggled when its state changes, which runs the target's
        // own links if it has any.
        if (l.tick)
            t->check->setChecked(on);
    }
}

// The %1 in resolveSql becomes the bound parameter :t, which holds the typed text, and the single
// value returned replaces that text. On a database error the typed text stays.
void ReportPanel::resolve(int i)
{
    QComboBox *c = widgets.at(i).combo;
    QString found;
    try {
        found = sqlvalue::toString(app_.data.ADOConnection1.scalar(defs_.at(i).resolveSql.arg(QStringLiteral(":t")),
                                                                   {{QStringLiteral("t"), c->currentText()}}));
    } catch (const DbError &err) {
        app_.dialogs.error(this, err.message());
        return;
    }
    c->setEditText(found);
}

// Only the choice controls change: combo, edit and radios. The tick box, dates, bounds and
// year/month stay enabled.
void ReportPanel::enableList(const FilterWidgets &w, bool on)
{
    for (QWidget *v : {static_cast<QWidget *>(w.combo), static_cast<QWidget *>(w.edit)})
        if (v)
            v->setEnabled(on);
    for (QRadioButton *b : w.radios)
        b->setEnabled(on);
}

// Gives one value per widgets entry under its key. A filter without a box counts as ticked,
// whatever its hidden box holds.
ReportFilters ReportPanel::values() const
{
    ReportFilters out;
    for (int i = 0; i < widgets.size(); ++i) {
        const FilterWidgets &w = widgets.at(i);
        ReportFilterValue v;
        v.ticked = !defs_.at(i).checkable || w.check->isChecked();
        if (w.edit)
            v.text = w.edit->text();
        else if (w.combo) {
            v.text = w.combo->currentText();
            // A name typed over the choice has no key of its own.
            if (w.combo->currentIndex() >= 0 && w.combo->itemText(w.combo->currentIndex()) == v.text)
                v.key = w.combo->currentData();
        }
        if (w.dates) {
            v.from = w.dates->from();
            v.to = w.dates->to();
        }
        if (w.year)
            std::tie(v.from, v.to) = monthRange(w.year->currentText().toInt(), w.month->currentIndex() + 1);
        // choice is the index of the checked radio; it keeps its default when clearRadios left
        // none checked.
        for (int k = 0; k < w.radios.size(); ++k)
            if (w.radios.at(k)->isChecked())
                v.choice = k;
        // An empty bound means no limit. Text that does not parse leaves the bound unset and marks
        // the whole value invalid.
        for (auto [box, bound] : {std::pair{w.low, &v.low}, std::pair{w.high, &v.high}}) {
            if (!box || box->text().isEmpty())
                continue;
            bool ok = false;
            const Money m = box->value(&ok);
            if (ok)
                *bound = m;
            else
                v.valid = false;
        }
        out.insert(w.key, v);
    }
    return out;
}

// Builds a panel on lines with a 查找 button named FindButton and fills it at once, so its combos
// are loaded and changed() works as soon as the window shows it.
ReportPanel *addListSearch(ListWindow &window, QList<ReportFilterDef> defs, const QStringList &lineStarts)
{
    auto *panel = new ReportPanel(window.app(), std::move(defs), QStringLiteral("查找"), &window,
                                  {.runName = QStringLiteral("FindButton"), .lines = true, .lineStarts = lineStarts});
    window.addSearchPanel(panel);
    panel->fill();
    return panel;
}
