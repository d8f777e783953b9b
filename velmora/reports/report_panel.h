#pragma once
// The filter panel of a report window: the widgets of each ReportFilterDef,
// two filters a row (a long run of boxes alone eight a line), the run button last; what they hold, by key; and the
// behaviours the descriptions ask for (links between filters, exclusive
// boxes, lists read again on entry, a change that runs the search).
#include "report_filters.h"

#include <QWidget>

class DateRangeEntry;
class ListWindow;
class NumericEdit;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct AppContext;

// How a panel is laid out where it is no report's: a list window's search
// runs its filters left to right in lines, the run button ending the last.
struct ReportPanelLayout {
    QString runName = QStringLiteral("StatButton");
    bool lines = false;
    QStringList lineStarts = {}; // lines: the keys that begin a new line
};

class ReportPanel : public QWidget
{
    Q_OBJECT
public:
    ReportPanel(AppContext &app, QList<ReportFilterDef> defs, const QString &runCaption, QWidget *parent,
                const ReportPanelLayout &layout = {});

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
    // The drop-downs' items read again (a list the window changed), each
    // keeping its choice or the text typed over it.
    void refill();
    // Lines: puts a control of the window's own right after another one.
    void insertAfter(QWidget *anchor, QWidget *control);

signals:
    // A filter that runs the search on change was changed.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void build(int i, QGridLayout *grid);
    // Where filter i goes: a cell of a grid, or the end of the current line.
    struct Place {
        QGridLayout *grid = nullptr;
        int row = 0, column = 0;
        QHBoxLayout *line = nullptr;
        void put(QWidget *w, int offset, int span = 1) const;
    };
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
    QList<QHBoxLayout *> lines_;        // lines: each line of filters
};

// A list window's search: the filters in lines (a new line at each of
// lineStarts), 查找 (FindButton) ending the last, above the grids, the
// drop-downs filled.
ReportPanel *addListSearch(ListWindow &window, QList<ReportFilterDef> defs, const QStringList &lineStarts = {});
