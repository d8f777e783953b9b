/*
 * Draws a summary chart either as one bar per label or as two line series over the same labels,
 * showing PerPage labels at a time. setBars and setLines store the data, go back to the first page
 * and redraw. showPage moves between pages. redraw clears the chart and rebuilds its axes and
 * series from the stored lists for the current page.
 */
#include "report_chart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

ReportChart::ReportChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Chart1"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // The view takes ownership of the new chart.
    view_ = new QChartView(new QChart, this);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->chart()->legend()->hide();
    box->addWidget(view_);
}

void ReportChart::setBars(const QStringList &labels, const QList<double> &values)
{
    labels_ = labels;
    first_ = values;
    second_.clear();
    lines_ = false;
    page_ = 0;
    redraw();
}

void ReportChart::setLines(const QStringList &labels, const QList<double> &first, const QList<double> &second,
                           const QString &firstName, const QString &secondName)
{
    labels_ = labels;
    first_ = first;
    second_ = second;
    firstName_ = firstName;
    secondName_ = secondName;
    lines_ = true;
    page_ = 0;
    redraw();
}

void ReportChart::setTitle(const QString &title)
{
    view_->chart()->setTitle(title);
}

// This rounds up: with a PerPage of 10, 25 labels give 3 pages, and no labels give 0.
int ReportChart::pageCount() const { return int((labels_.size() + PerPage - 1) / PerPage); }

QStringList ReportChart::pageLabels() const { return labels_.mid(page_ * PerPage, PerPage); }

void ReportChart::showPage(int page)
{
    // Pages out of range and the current page are ignored, so with no labels nothing redraws.
    if (page < 0 || page >= pageCount() || page == page_)
        return;
    page_ = page;
    redraw();
}

void ReportChart::redraw()
{
    QChart *chart = view_->chart();
    // Old series and axes are removed first; without this, each redraw would pile new ones onto
    // the old.
    chart->removeAllSeries();
    for (QAbstractAxis *a : chart->axes())
        chart->removeAxis(a);
    const QStringList labels = pageLabels();
    const int from = page_ * PerPage;
    auto *x = new QBarCategoryAxis;
    // An empty page still gets one blank category, so the axis is not left empty.
    x->append(labels.isEmpty() ? QStringList{QString()} : labels);
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("金额"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    double top = 0;
    if (lines_) {
        chart->legend()->show();
        for (int s = 0; s < 2; ++s) {
            const QList<double> &values = s == 0 ? first_ : second_;
            auto *series = new QLineSeries;
            series->setName(s == 0 ? firstName_ : secondName_);
            series->setPointLabelsVisible(true);
            for (int i = 0; i < labels.size(); ++i) {
                // A value missing from a list reads as 0 through value(), so a list shorter than
                // the labels draws zeros at its end.
                series->append(i, values.value(from + i));
                top = std::max(top, values.value(from + i));
            }
            chart->addSeries(series);
            series->attachAxis(y);
        }
    } else {
        chart->legend()->hide();
        // One set per bar, zero elsewhere, so each bar gets its own colour.
        auto *series = new QStackedBarSeries;
        for (int i = 0; i < labels.size(); ++i) {
            auto *set = new QBarSet(labels.at(i));
            for (int j = 0; j < labels.size(); ++j)
                *set << (i == j ? first_.value(from + i) : 0.0);
            top = std::max(top, first_.value(from + i));
            series->append(set);
        }
        series->setLabelsVisible(true);
        series->setLabelsFormat(QStringLiteral("@value"));
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // The axis tops out 10% above the highest value, so a top of 200 gives 220; with no value
    // above zero, the axis runs from 0 to 1.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
}
