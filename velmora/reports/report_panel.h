#pragma once
// The filter panel of a report window: the widgets of each ReportFilterDef,
// two filters a row (a long run of boxes alone eight a line), the run button last; what they hold, by key; and the
// behaviours the descriptions ask for (links between filters, exclusive
// boxes, lists read again on entry, a change that runs the search).
#include "report_filters.h"

#include <QWidget>

class DateRangeEntry;
class NumericEdit;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct AppContext;

class ReportPanel : public QWidget
{
    Q_OBJECT
public:
    ReportPanel(AppContext &app, QList<ReportFilterDef> defs, const QString &runCaption, QWidget *parent);

    struct FilterWidgets {
        QString key;
        QCheckBox *check = nullptr; // hidden, and always ticked, for a filter without a box
        QLineEdit *edit = nullptr;
        QComboBox *combo = nullptr;
        QPushButton *pick = nullptr;
        DateRangeEntry *dates = nullptr;
        QList<QRadioButton *> radios;
        NumericEdit *low = nullptr, *high = nullptr;
        QComboBox *year = nullptr;  // YearMonth: this year and two either side
        QComboBox *month = nullptr; // YearMonth: "01" ... "12"
    };
    QList<FilterWidgets> widgets; // in panel order
    QPushButton *runButton;

    const QList<ReportFilterDef> &defs() const { return defs_; }
    // Null for a key the panel does not have.
    FilterWidgets *filter(QStringView key);
    ReportFilters values() const;
    // The drop-downs' items, read once when the window is first shown.
    void fill();

signals:
    // A filter that runs the search on change was changed.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void build(int i, QGridLayout *grid);
    // The next place for a filter, two a row; a long run of boxes alone (a
    // list of kinds) gets a row of its own, eight boxes a line.
    std::pair<QGridLayout *, std::pair<int, int>> place(int i, QGridLayout *grid);
    void resolve(int i); // a typed name replaced by the one its statement finds
    void fillChoice(int i); // a drop-down's items, keeping the chosen one
    void tieExclusive();
    void follow(int i);     // the links of filter i after a click on its box
    void clearRadios(const FilterWidgets &w);
    void enableList(const FilterWidgets &w, bool on);
    void notifyOnChange(const FilterWidgets &w);
    AppContext &app_;
    QList<ReportFilterDef> defs_;
    bool filled_ = false;
    int row_ = 0, column_ = 0;          // the next place in the panel's grid
    QGridLayout *boxes_ = nullptr;      // the row of a long run of boxes
    int boxesUsed_ = 0;
};
