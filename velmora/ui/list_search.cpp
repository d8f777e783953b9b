// The list window's search conditions and search bar.
#include "list_parts.h"
#include "list_window.h"

#include "contains.h"
#include "date_range.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace listparts
{
QPushButton *plainButton(QWidget *parent, const QString &name, const QString &text)
{
    // autoDefault is off so that Enter in a box of a dialog does not press this button.
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QString failedDelete()
{
    // The single refusal text used when a delete fails without a more precise reason.
    return QStringLiteral("网络故障或者该信息正被其它表单使用，不能删除。");
}
} // namespace listparts

// ---- conditions -------------------------------------------------------------------

QString Conditions::next(const QVariant &value)
{
    // Names follow the count of parameters already bound: the first call gives ":s0", the second
    // ":s1", so markers never clash within one Conditions.
    const QString name = QStringLiteral("s%1").arg(params_.size());
    params_.append({name, value});
    return QLatin1Char(':') + name;
}

void Conditions::contains(const QString &column, const QString &typed)
{
    // The pattern built by ContainsMatch is bound as the next parameter, and the condition it
    // returns wraps that marker.
    const ContainsMatch m(engine_, column, typed);
    parts_ << m.condition(next(m.pattern()));
}

void Conditions::equals(const QString &column, const QVariant &value)
{
    const QString mark = next(value);
    parts_ << QStringLiteral("(%1 = %2)").arg(column, mark);
}

QString Conditions::where() const
{
    // No parts give a null string, so the result can always be appended to a statement. Example:
    // two equals calls give " WHERE (a = :s0) and (b = :s1)".
    return parts_.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts_.join(QStringLiteral(" and "));
}

// ---- search bar ---------------------------------------------------------------------

SearchBar::SearchBar(QWidget *parent) : QWidget(parent), rows_(new QVBoxLayout(this)), row_(new QHBoxLayout)
{
    setObjectName(QStringLiteral("SearchBar"));
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->addLayout(row_);
    find_ = listparts::plainButton(this, QStringLiteral("FindButton"), QStringLiteral("查找"));
    // The find button and a stretch end the first row; entries are inserted before the button.
    row_->addWidget(find_);
    row_->addStretch();
    connect(find_, &QPushButton::clicked, this, &SearchBar::findClicked);
}

int SearchBar::addText(const QString &label)
{
    Entry e;
    const int i = int(entries_.size());
    e.check = new QCheckBox(label, this);
    // Object names number every entry from 1 in the order added, whatever its kind: a text then a
    // choice give CheckBox1/Edit1 and CheckBox2/ComboBox2.
    e.check->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
    e.edit = new QLineEdit(this);
    e.edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
    row_->insertWidget(row_->indexOf(find_), e.check);
    row_->insertWidget(row_->indexOf(find_), e.edit);
    entries_.append(e);
    // The returned index is the one ticked, text and setItems take.
    return i;
}

int SearchBar::addChoice(const QString &label, const QStringList &items, bool editable)
{
    Entry e;
    const int i = int(entries_.size());
    e.check = new QCheckBox(label, this);
    e.check->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
    e.combo = new QComboBox(this);
    e.combo->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
    e.combo->setEditable(editable);
    e.combo->addItems(items);
    row_->insertWidget(row_->indexOf(find_), e.check);
    row_->insertWidget(row_->indexOf(find_), e.combo);
    entries_.append(e);
    return i;
}

int SearchBar::addDateRange(const QString &label)
{
    Entry e;
    const int i = int(entries_.size());
    e.range = new DateRangeEntry(label, QDate::currentDate(), this);
    // The range's own check box serves as the entry's tick.
    e.check = e.range->check;
    e.check->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
    row_->insertWidget(row_->indexOf(find_), e.range);
    entries_.append(e);
    return i;
}

void SearchBar::newRow()
{
    auto *next = new QHBoxLayout;
    row_->removeWidget(find_); // its stretch stays: the row keeps its entries at the left
    next->addWidget(find_);
    next->addStretch();
    rows_->addLayout(next);
    row_ = next;
}

void SearchBar::insertAfter(QWidget *anchor, QWidget *control)
{
    // Searches each row of the bar for the anchor and puts control right after it; nothing happens
    // when no row holds the anchor.
    for (int r = 0; r < rows_->count(); ++r)
        if (auto *row = qobject_cast<QHBoxLayout *>(rows_->itemAt(r)->layout());
            row && row->indexOf(anchor) >= 0) {
            row->insertWidget(row->indexOf(anchor) + 1, control);
            return;
        }
}

void SearchBar::setItems(int i, const QStringList &items)
{
    QComboBox *c = entries_.at(i).combo;
    // The text shown before the refill is set again after it.
    const QString keep = c->currentText();
    c->clear();
    c->addItems(items);
    c->setCurrentText(keep);
}

bool SearchBar::ticked(int i) const
{
    return entries_.at(i).check->isChecked();
}

QString SearchBar::text(int i) const
{
    const Entry &e = entries_.at(i);
    // A date range has no text; only its tick is read here.
    if (e.range)
        return {};
    return e.edit ? e.edit->text() : e.combo->currentText();
}
