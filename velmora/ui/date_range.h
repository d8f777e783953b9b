#pragma once
// The date condition of the search and report windows: a check box, the
// from-date, "—>" and the to-date; ticked and both dates today to begin with.
#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

class DateRangeEntry : public QWidget {
    Q_OBJECT
public:
    DateRangeEntry(const QString &label, const QDate &today, QWidget *parent = nullptr);

    bool ticked() const;
    void setTicked(bool on);
    QDate from() const;
    QDate to() const;
    void setDates(const QDate &from, const QDate &to);

    QCheckBox *check;
    QDateEdit *fromEdit;
    QDateEdit *toEdit;
};
