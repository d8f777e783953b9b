/*
 * Builds the date-condition row: a check box, two calendar-popup date edits and an arrow label
 * between them, laid out without margins. The accessors read and set the box and the two dates
 * directly on those widgets.
 */
#include "date_range.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Each edit shows year-month-day and offers a calendar popup. Its object name lets windows find it
// by name.
QDateEdit *dateEdit(QWidget *parent, const QString &name, const QDate &date)
{
    auto *e = new QDateEdit(date, parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return e;
}

} // namespace

DateRangeEntry::DateRangeEntry(const QString &label, const QDate &today, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DateRange"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    check = new QCheckBox(label, this);
    check->setObjectName(QStringLiteral("DateCheck"));
    check->setChecked(true);
    // Both edits start on `today`. from() and to() return the dates as set, with no check of their
    // order.
    fromEdit = dateEdit(this, QStringLiteral("DateTimePicker1"), today);
    toEdit = dateEdit(this, QStringLiteral("DateTimePicker2"), today);
    row->addWidget(check);
    row->addWidget(fromEdit);
    row->addWidget(new QLabel(QStringLiteral("—>"), this));
    row->addWidget(toEdit);
}

bool DateRangeEntry::ticked() const { return check->isChecked(); }
void DateRangeEntry::setTicked(bool on) { check->setChecked(on); }
QDate DateRangeEntry::from() const { return fromEdit->date(); }
QDate DateRangeEntry::to() const { return toEdit->date(); }

void DateRangeEntry::setDates(const QDate &from, const QDate &to)
{
    fromEdit->setDate(from);
    toEdit->setDate(to);
}
