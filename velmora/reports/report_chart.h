#pragma once
// The report bar chart: one bar per label, each its own colour, the value on
// the bar, no legend, the left axis "金额"; five bars a page.
#include <QList>
#include <QStringList>
#include <QWidget>

class QChartView;

class ReportChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int PerPage = 5;

    explicit ReportChart(QWidget *parent = nullptr);
    // Bars, or (with a second series) two lines, income against expense.
    void setBars(const QStringList &labels, const QList<double> &values);
    void setLines(const QStringList &labels, const QList<double> &first, const QList<double> &second,
                  const QString &firstName, const QString &secondName);
    void clear() { setBars({}, {}); }
    void setTitle(const QString &title); // above the chart; empty: none

    int pageCount() const;
    int page() const { return page_; }
    // The labels shown on the current page.
    QStringList pageLabels() const;
    void showPage(int page);
    void nextPage() { showPage(page_ + 1); }
    void priorPage() { showPage(page_ - 1); }

    QChartView *view() const { return view_; }

private:
    void redraw();
    QChartView *view_;
    QStringList labels_;
    QList<double> first_, second_;
    QString firstName_, secondName_;
    bool lines_ = false;
    int page_ = 0;
};
