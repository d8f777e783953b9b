#include "report_window.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "excel_export.h"
#include "keys.h"
#include "list_window.h"
#include "report_chart.h"
#include "report_preview.h"
#include "report_sql.h"
#include "tfdata.h"
#include "wait_dialog.h"
#include "widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <climits>
#include <memory>

namespace
{

// The column's format on the data set: kind, display format.
void showInFormat(DataSet &ds, const ReportColumn &c)
{
    switch (c.format) {
    case ColumnFormat::Text:
        break;
    case ColumnFormat::Amount:
    case ColumnFormat::Decimal:
        showAsMoney(ds, {c.field});
        break;
    case ColumnFormat::Total:
    case ColumnFormat::Price:
        showAsMoney(ds, {c.field}, QStringLiteral("#,###,##0.00"));
        break;
    case ColumnFormat::Percent:
        showAsMoney(ds, {c.field}, QStringLiteral("0.00"));
        break;
    case ColumnFormat::Count:
        if (ds.hasField(c.field))
            ds.field(c.field).kind = ColumnKind::Int;
        break;
    case ColumnFormat::Date:
        showAsDateTime(ds, {c.field}, QStringLiteral("yyyy-MM-dd"));
        break;
    }
}

DBGrid *reportGrid(QWidget *parent, const QString &name, DataSet *ds)
{
    ListWindow::addLineNumbers(*ds);
    auto *g = new DBGrid(parent);
    g->setObjectName(name);
    g->setDataSet(ds);
    g->setReadOnly(true);
    g->setRowSelect(true);
    g->setFooterVisible(true);
    return g;
}

} // namespace

std::function<Statement(TFData &, const ReportFilters &)> overFilters(const QList<ReportFilterDef> &defs,
                                                                     FilterStatement build)
{
    return [defs, build](TFData &data, const ReportFilters &f) { return build(data, defs, f); };
}

TFReport::TFReport(AppContext &app, ReportDef def, QWidget *parent)
    : QWidget(parent), app_(app), def_(std::move(def))
{
    setObjectName(def_.objectName);
    setWindowTitle(def_.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);

    Panel = new ReportPanel(app_, def_.filters, def_.runCaption, this);
    StatButton = Panel->runButton;
    outer->addWidget(Panel);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1, 1);

    summary = new DataSet(&app.data.ADOConnection1, this);
    detail = new DataSet(&app.data.ADOConnection1, this);
    chartQuery = new DataSet(&app.data.ADOConnection1, this);
    for (DataSet *ds : {summary, detail, chartQuery})
        ds->setReadOnly(true);

    auto page = [this](const QString &caption, QWidget *body, QList<QPushButton *> buttons) {
        auto *w = new QWidget(PageControl1);
        auto *v = new QVBoxLayout(w);
        body->setParent(w);
        v->addWidget(body, 1);
        auto *row = new QHBoxLayout;
        row->addStretch();
        for (QPushButton *b : buttons) {
            b->setParent(w);
            row->addWidget(b);
        }
        v->addLayout(row);
        PageControl1->addTab(w, caption);
    };
    SummaryGrid = reportGrid(this, QStringLiteral("DBGridEh1"), summary);
    QPushButton *print1 = makeButton(this, QStringLiteral("PrintButton1"), QStringLiteral("打印"));
    QPushButton *export1 = makeButton(this, QStringLiteral("ExportButton1"), QStringLiteral("导出"));
    QList<QPushButton *> summaryButtons;
    if (def_.rowAction)
        summaryButtons << (RowButton = makeButton(this, def_.rowAction->objectName, def_.rowAction->caption));
    summaryButtons << print1;
    if (def_.edits) {
        SaveButton = makeButton(this, QStringLiteral("SaveButton"), QStringLiteral("保存"));
        summaryButtons << SaveButton;
        summary->setReadOnly(false);
        summary->setBatchMode(true);
        summary->setUpdateTable(def_.edits->table, def_.edits->keys, def_.edits->columns);
        SummaryGrid->setReadOnly(false);
        const QStringList editable = def_.edits->columns;
        SummaryGrid->cellReadOnly = [editable](int, const QString &field) {
            return !editable.contains(field, Qt::CaseInsensitive);
        };
    }
    summaryButtons << export1;
    page(def_.pageCaptions[0], SummaryGrid, summaryButtons);

    Chart = new ReportChart(this);
    auto *chartPage = new QWidget(this);
    auto *cv = new QVBoxLayout(chartPage);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->addWidget(Chart, 1);
    auto *radios = new QHBoxLayout;
    auto *group = new QButtonGroup(chartPage);
    for (int i = 0; i < def_.groupings.size(); ++i) {
        auto *r = new QRadioButton(def_.groupings.at(i).caption, chartPage);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        group->addButton(r, i);
        radios->addWidget(r);
        groupingButtons << r;
    }
    radios->addStretch();
    cv->addLayout(radios);
    PriorButton = makeButton(this, QStringLiteral("PriorButton"), QStringLiteral("上一页"));
    NextButton = makeButton(this, QStringLiteral("NextButton"), QStringLiteral("下一页"));
    page(def_.pageCaptions[1], chartPage, {PriorButton, NextButton});

    DetailGrid = reportGrid(this, QStringLiteral("DBGridEh2"), detail);
    QPushButton *print2 = makeButton(this, QStringLiteral("PrintButton2"), QStringLiteral("打印"));
    QPushButton *export2 = makeButton(this, QStringLiteral("ExportButton2"), QStringLiteral("导出"));
    page(def_.pageCaptions[2], DetailGrid, {print2, export2});
    // A one-list report shows neither the chart nor the detail page.
    PageControl1->setTabVisible(1, !def_.groupings.isEmpty());
    PageControl1->setTabVisible(2, bool(def_.detail));
    PageControl1->tabBar()->setVisible(!def_.groupings.isEmpty() || def_.detail);

    connect(StatButton, &QPushButton::clicked, this, &TFReport::run);
    connect(Panel, &ReportPanel::changed, this, &TFReport::run);
    connect(print1, &QPushButton::clicked, this, [this] { printSummary(); });
    if (SaveButton)
        connect(SaveButton, &QPushButton::clicked, this, &TFReport::save);
    if (RowButton) {
        connect(RowButton, &QPushButton::clicked, this, &TFReport::runRowAction);
        connect(SummaryGrid, &DBGrid::cellDoubleClicked, this, [this](const QString &) { runRowAction(); });
    }
    connect(export1, &QPushButton::clicked, this, &TFReport::exportList);
    connect(print2, &QPushButton::clicked, this, &TFReport::printDetail);
    connect(export2, &QPushButton::clicked, this, &TFReport::exportDetail);
    connect(PriorButton, &QPushButton::clicked, Chart, &ReportChart::priorPage);
    connect(NextButton, &QPushButton::clicked, Chart, &ReportChart::nextPage);
    connect(group, &QButtonGroup::idClicked, this, &TFReport::showChart);
    connect(summary, &DataSet::currentChanged, this, [this](int) { refreshDetail(); });

    FormKeys *keys = FormKeys::install(this);
    keys->bindCtrl(Qt::Key_F, [this] { run(); });
    keys->bindCtrl(Qt::Key_E, [this] { exportList(); });
    keys->bindCtrl(Qt::Key_P, [this] { print(); });
    if (SaveButton)
        keys->bindCtrl(Qt::Key_S, [this] { save(); });
    for (int i = 0; i < def_.filters.size(); ++i)
        if (def_.filters.at(i).enterPasses)
            keys->bindEnter(Panel->widgets.at(i).check, [this] { focusNextChild(); });
    keys->bindCtrl(Qt::Key_Left, [this] {
        if (PageControl1->currentIndex() == 1)
            Chart->priorPage();
    });
    keys->bindCtrl(Qt::Key_Right, [this] {
        if (PageControl1->currentIndex() == 1)
            Chart->nextPage();
    });
}

void TFReport::setFullRights(bool on)
{
    if (!SaveButton)
        return;
    SaveButton->setEnabled(on);
    SummaryGrid->setReadOnly(!on);
}

void TFReport::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    Panel->fill();
}

ReportFilters TFReport::filters() const
{
    return Panel->values();
}

bool TFReport::open(DataSet &ds, const Statement &st, const QList<ReportColumn> &columns, DBGrid *grid)
{
    ds.close();
    ds.setSql(st.sql);
    ds.clearParams();
    for (const Param &p : st.params)
        ds.setParam(p.name, p.value);
    try {
        ds.open();
    } catch (const DbError &e) {
        // Said, never shown as an empty result.
        ds.close();
        if (wait_)
            wait_->finish();
        app_.dialogs.error(this, e.message());
        return false;
    }
    if (!grid)
        return true;
    QList<QPair<QString, QString>> labels{{QStringLiteral("LineID"), QStringLiteral("行号")}};
    QStringList sums;
    for (const ReportColumn &c : columns) {
        labels << qMakePair(c.field, c.caption);
        showInFormat(ds, c);
        if (c.format == ColumnFormat::Amount || c.format == ColumnFormat::Count || c.format == ColumnFormat::Total)
            sums << c.field;
    }
    ListWindow::showColumns(ds, grid, labels);
    grid->setSumFields(sums);
    grid->refreshFooter();
    // Widths in the order shown, 行号 first.
    bool widths = false;
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).width > 0) {
            grid->setColumnWidth(c + 1, columns.at(c).width);
            widths = true;
        }
    if (widths)
        grid->setColumnWidth(0, 30);
    return true;
}

void TFReport::run()
{
    const ReportFilters f = filters();
    for (const FilterWidgets &w : Panel->widgets)
        if (f[w.key].ticked && !f[w.key].valid) {
            // Refused at its box, never read as 0.
            app_.dialogs.error(this, QStringLiteral("请输入正确的数字。"));
            (w.low->hasAcceptableInput() || w.low->text().isEmpty() ? w.high : w.low)->setFocus();
            return;
        }
    ran_ = f;
    detail->close();
    Chart->clear();
    std::unique_ptr<TFwait> wait;
    if (def_.wait) {
        wait = std::make_unique<TFwait>(this);
        wait_ = wait.get();
        wait->show();
        wait->setProgress(10);
    }
    const auto progress = [this](int percent) {
        if (wait_)
            wait_->setProgress(percent);
    };
    const QList<ReportColumn> columns = def_.columnsFor ? def_.columnsFor(app_.data, ran_) : def_.summaryColumns;
    if (summary->isEditing())
        summary->cancel();
    if (open(*summary, def_.summary(app_.data, ran_), columns, SummaryGrid)) {
        progress(60);
        if (!groupingButtons.isEmpty()) {
            groupingButtons.first()->setChecked(true);
            showChart(0);
        }
        progress(80);
        summary->first();
        refreshDetail();
    }
    if (wait_)
        wait_->finish();
    wait_ = nullptr;
    if (summary->isActive() && summary->isEmpty() && !def_.emptyMessage.isEmpty())
        app_.dialogs.inform(this, def_.emptyMessage);
}

void TFReport::showChart(int grouping)
{
    if (grouping < 0 || grouping >= def_.groupings.size() || !summary->isActive())
        return;
    Chart->clear();
    if (!open(*chartQuery, def_.groupings.at(grouping).build(app_.data, ran_), {}, nullptr))
        return;
    QStringList labels;
    QList<double> values[2];
    const QStringList &lines = def_.groupings.at(grouping).lines;
    for (int row = 0; row < chartQuery->recordCount(); ++row) {
        labels << sqlvalue::toString(chartQuery->valueAt(row, 0));
        for (int s = 0; s < (lines.size() == 2 ? 2 : 1); ++s)
            values[s] << Money::fromVariant(chartQuery->valueAt(row, 1 + s)).toDouble();
    }
    if (lines.size() == 2)
        Chart->setLines(labels, values[0], values[1], lines.at(0), lines.at(1));
    else
        Chart->setBars(labels, values[0]);
}

void TFReport::refreshDetail()
{
    if (!def_.detail || !summary->isActive() || summary->isEmpty() || summary->recNo() < 0) {
        detail->close();
        return;
    }
    open(*detail, def_.detail(app_.data, ran_, *summary), def_.detailColumns, DetailGrid);
}

void TFReport::printList(const DataSet &ds, const QString &templateName, ReportData data)
{
    PrintList(app_, this, templateName, ds, std::move(data));
}

void TFReport::print()
{
    if (PageControl1->currentIndex() == 2)
        printDetail();
    else
        printSummary();
}

void TFReport::printSummary()
{
    if (!summary->isActive())
        return;
    ReportData data;
    if (def_.printVariables)
        def_.printVariables(data, *summary, ran_);
    printList(*summary, def_.summaryTemplate, data);
}

void TFReport::save()
{
    if (!def_.edits || !SaveButton->isEnabled())
        return;
    SummaryGrid->view()->commitEditor();
    if (!summary->isActive() || summary->isEmpty()) {
        app_.dialogs.inform(this, QStringLiteral("没有项目。"));
        return;
    }
    try {
        if (summary->isEditing())
            summary->post();
        summary->applyUpdates();
    } catch (const DbError &) {
        // The edits stay on screen to be saved again.
        app_.dialogs.error(this, QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
        return;
    }
    app_.dialogs.inform(this, QStringLiteral("保存成功。"));
}

void TFReport::runRowAction()
{
    if (def_.rowAction && summary->isActive() && !summary->isEmpty() && summary->recNo() >= 0)
        def_.rowAction->run(*this, *summary);
}

void TFReport::printDetail()
{
    printList(*detail, def_.detailTemplate, {});
}

void TFReport::exportList()
{
    if (summary->isActive())
        ExportToExcel(app_, this, *summary, INT_MAX);
}

void TFReport::exportDetail()
{
    if (detail->isActive())
        ExportToExcel(app_, this, *detail, INT_MAX);
}
