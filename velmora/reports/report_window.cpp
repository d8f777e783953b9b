/*
 * Builds and drives the report window that a ReportDef describes. The constructor creates the main
 * panel, builds each page, takes the first grid as the summary and the first grid with a master as
 * the detail, and binds the window's keys. A main run reads and checks the filters, keeps them in
 * ran_, and opens every master grid on a page without its own panel. It then draws the chart of
 * the first grouping and sets each opened master on its first row, so its details follow. A page
 * with its own panel runs apart through runPage and keeps its filters in Page::ran.
 */
#include "report_window.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "excel_export.h"
#include "keys.h"
#include "list_window.h"
#include "numeric_edit.h"
#include "print_grid.h"
#include "report_chart.h"
#include "report_preview.h"
#include "tfdata.h"
#include "wait_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <climits>
#include <memory>

std::function<Statement(TFData &, const ReportFilters &)> overFilters(const QList<ReportFilterDef> &defs,
                                                                     FilterStatement build)
{
    // defs is captured by copy, so the statement still has its descriptions after the caller's
    // list is gone.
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
    // The panel's run button doubles as StatButton, which the rest of the window uses.
    StatButton = Panel->runButton;
    outer->addWidget(Panel);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1, 1);
    chartQuery = new DataSet(&app.data.ADOConnection1, this);
    chartQuery->setReadOnly(true);

    const QList<ReportPage> pages = def_.pages.isEmpty() ? defaultPages(def_) : def_.pages;
    for (const ReportPage &p : pages)
        buildPage(p);
    // summary and SummaryGrid below take grids_.first(), so at least one grid must exist.
    if (grids_.isEmpty()) // a window lists something, if only nothing
        buildPage({.kind = PageKind::List});
    summary = grids_.first().ds;
    SummaryGrid = grids_.first().grid;
    // Only the first grid with a master becomes detail; the !detail test passes over the later
    // ones.
    for (const Grid &g : grids_)
        if (g.master >= 0 && !detail) {
            detail = g.ds;
            DetailGrid = g.grid;
        }
    if (def_.pages.isEmpty()) {
        // A one-list report shows neither the chart nor the detail page.
        PageControl1->setTabVisible(1, !def_.groupings.isEmpty());
        PageControl1->setTabVisible(2, bool(def_.detail));
    }
    int shown = 0;
    for (int i = 0; i < PageControl1->count(); ++i)
        shown += PageControl1->isTabVisible(i) ? 1 : 0;
    // The tab bar shows only when more than one page is visible.
    PageControl1->tabBar()->setVisible(shown > 1);

    connect(StatButton, &QPushButton::clicked, this, &TFReport::run);
    // A filter marked to run on change starts the same search as the run button.
    connect(Panel, &ReportPanel::changed, this, &TFReport::run);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFReport::pageOpened);

    FormKeys *keys = FormKeys::install(this);
    // On a page with its own panel Ctrl+F is that panel's run (资金帐户's 业务历程).
    keys->bindCtrl(Qt::Key_F, [this] {
        if (pagePanel(PageControl1->currentIndex()))
            runPage(PageControl1->currentIndex());
        else
            run();
    });
    keys->bindCtrl(Qt::Key_E, [this] { exportPage(keyPage(def_.exportKey)); });
    keys->bindCtrl(Qt::Key_P, [this] { print(); });
    if (SaveButton)
        keys->bindCtrl(Qt::Key_S, [this] { save(); });
    // Enter on the box of an enterPasses filter moves the focus to the next control instead of
    // acting.
    for (int i = 0; i < def_.filters.size(); ++i)
        if (def_.filters.at(i).enterPasses)
            keys->bindEnter(Panel->widgets.at(i).check, [this] { focusNextChild(); });
    for (int p = 0; p < pages_.size(); ++p)
        for (int b = 0; b < pages_.at(p).def.rowButtons.size(); ++b)
            if (const Qt::Key key = pages_.at(p).def.rowButtons.at(b).ctrlKey; key != Qt::Key_unknown)
                keys->bindCtrl(key, [this, p, b] { runRowButtonAt(p, b); });
    if (Chart) {
        keys->bindCtrl(Qt::Key_Left, [this] {
            if (def_.chartKeysAnyPage ||
                pages_.value(PageControl1->currentIndex()).def.kind == PageKind::Chart)
                Chart->priorPage();
        });
        keys->bindCtrl(Qt::Key_Right, [this] {
            if (def_.chartKeysAnyPage ||
                pages_.value(PageControl1->currentIndex()).def.kind == PageKind::Chart)
                Chart->nextPage();
        });
    }
}

TFReport::~TFReport() = default;

void TFReport::setFullRights(bool on)
{
    // Grids are made editable or read-only only when a SaveButton exists and only for grids whose
    // list edits; row buttons are updated on every page.
    fullRights_ = on;
    if (SaveButton) {
        SaveButton->setEnabled(on);
        for (const Grid &g : grids_)
            if (g.def.edits)
                g.grid->setReadOnly(!on);
    }
    for (int p = 0; p < pages_.size(); ++p)
        updateButtons(p);
}

void TFReport::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Panels are filled on every show, before the opened_ guard; trees, the opening action and the
    // opening search happen only on the first show.
    Panel->fill();
    for (const Page &p : pages_)
        if (p.panel)
            p.panel->fill();
    if (opened_)
        return;
    opened_ = true;
    try {
        for (Page &p : pages_)
            if (p.tree)
                p.tree->build();
    } catch (const DbError &err) {
        app_.dialogs.error(this, err.message());
    }
    if (def_.onOpening.action)
        def_.onOpening.action(*this);
    if (def_.onOpening.runSearch)
        search(true);
}

ReportFilters TFReport::filters() const
{
    ReportFilters f = Panel->values();
    for (const Page &p : pages_) {
        if (!p.tree)
            continue;
        // The root is every category; a ticked category box says it instead.
        ReportFilterValue v;
        QTreeWidgetItem *node = p.tree->currentItem();
        // A tree counts as ticked only on a non-root node and when its yieldsTo filter (if any) is
        // unticked. On the root node it stays unticked, which means every category.
        v.ticked = node && node != p.tree->rootItem() &&
                   (p.def.tree.yieldsTo.isEmpty() || !f[p.def.tree.yieldsTo].ticked);
        if (node) {
            v.key = p.tree->currentCode();
            v.text = node->text(0);
        }
        // The tree's value goes in under its filter key and replaces any panel value with the same
        // key.
        f.insert(p.def.tree.filter, v);
    }
    return f;
}

ReportPanel::FilterWidgets *TFReport::filter(QStringView key)
{
    // The main panel is searched first and then each page's panel in order; the first match wins.
    if (FilterWidgets *w = Panel->filter(key))
        return w;
    for (const Page &p : pages_)
        if (FilterWidgets *w = p.panel ? p.panel->filter(key) : nullptr)
            return w;
    return nullptr;
}

bool TFReport::numbersValid(ReportPanel *panel, const ReportFilters &f)
{
    for (const FilterWidgets &w : panel->widgets)
        if (f[w.key].ticked && !f[w.key].valid) {
            // Refused at its box, never read as 0.
            app_.dialogs.error(this, QStringLiteral("请输入正确的数字。"));
            (w.low->hasAcceptableInput() || w.low->text().isEmpty() ? w.high : w.low)->setFocus();
            return false;
        }
    return true;
}

void TFReport::run()
{
    search(false);
}

void TFReport::search(bool silent)
{
    const ReportFilters f = filters();
    if (!numbersValid(Panel, f))
        return;
    // ran_ is set before any grid opens, so showChart and the grids read this run's filters.
    ran_ = f;
    if (Chart)
        Chart->clear();
    std::unique_ptr<TFwait> wait;
    const auto waitStep = [this](int i, int byDefault) {
        // A step past the end of waitSteps uses its last entry: with {5, 50}, step 2 gives 50.
        return def_.waitSteps.isEmpty() ? byDefault : def_.waitSteps.value(i, def_.waitSteps.last());
    };
    if (def_.wait) {
        wait = std::make_unique<TFwait>(this);
        wait_ = wait.get();
        wait->show();
        wait->setProgress(waitStep(0, 10));
    }
    const auto progress = [this](int percent) {
        if (wait_)
            wait_->setProgress(percent);
    };
    for (Grid &g : grids_) {
        if (g.ds->isEditing())
            g.ds->cancel();
        // Details of the main run are closed here, and masterMoved opens them again for their
        // master's row.
        if (g.master >= 0 && !pages_.at(g.page).panel)
            g.ds->close(); // until its master has a row again
    }
    // Masters first (their details follow their rows), then the chart.
    QList<int> opened;
    for (int i = 0; i < grids_.size(); ++i) {
        const Grid &g = grids_.at(i);
        // Grids on pages with their own panel are left to runPage.
        if (g.master < 0 && !pages_.at(g.page).panel && openGrid(i))
            opened << i;
    }
    progress(waitStep(1, 60));
    // Once a summary is open, the first grouping's radio is checked and its chart is drawn.
    if (summary->isActive() && !groupingButtons.isEmpty()) {
        groupingButtons.first()->setChecked(true);
        showChart(0);
    }
    progress(waitStep(2, 80));
    for (int i : opened) {
        // The row an opened master starts on is followed here, once, through masterMoved with
        // newRun set.
        grids_.at(i).ds->first(); // the row an opened list stands on: no signal
        masterMoved(i, true);
    }
    if (wait_)
        wait_->finish();
    // wait_ is cleared before the unique_ptr destroys the dialog at return, so progress no longer
    // reaches it.
    wait_ = nullptr;
    // A silent run, the one made on opening, never says the empty message.
    if (!silent && summary->isActive() && summary->isEmpty() && !def_.emptyMessage.isEmpty())
        app_.dialogs.message(this, def_.emptyMessage, app_.dialogs.caption(), def_.emptyIcon, MsgButtons::Ok);
}

void TFReport::runPage(int page)
{
    Page &p = pages_[page];
    if (!p.panel)
        return;
    const ReportFilters f = p.panel->values();
    if (!numbersValid(p.panel, f))
        return;
    p.ran = f;
    // Every grid on the page is reopened, its details included, against the page's own filters.
    for (int i = 0; i < grids_.size(); ++i)
        if (grids_.at(i).page == page)
            openGrid(i);
}

void TFReport::showChart(int grouping)
{
    if (!Chart || grouping < 0 || grouping >= def_.groupings.size() || !summary->isActive())
        return;
    Chart->clear();
    // If the statement fails, the chart stays cleared.
    if (!query(*chartQuery, def_.groupings.at(grouping).build(app_.data, ran_)))
        return;
    QStringList labels;
    QList<double> values[2];
    const QStringList &lines = def_.groupings.at(grouping).lines;
    // Column 0 is the label and column 1 the amount. With two lines, column 2 fills the second
    // series, and values[1] stays empty otherwise.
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
    // Grid 0 is the summary, so its detail is read again for its current row.
    masterMoved(0);
}

int TFReport::keyPage(KeyTarget target) const
{
    const int current = PageControl1->currentIndex();
    // Page 0 is used when the target is the summary, when no page is current, or when the chart
    // page is current.
    if (target == KeyTarget::Summary || current < 0 || pages_.at(current).def.kind == PageKind::Chart)
        return 0;
    return current;
}

void TFReport::print()
{
    const int page = keyPage(def_.printKey);
    // A page that prints nothing gives its list to a spreadsheet instead.
    if (pages_.at(page).def.print.any())
        printPage(page);
    else
        exportPage(page);
}

void TFReport::printPage(int page)
{
    const Page &p = pages_.at(page);
    // A page set to print its detail uses its detail grid when it has one, and otherwise its
    // master.
    const int gi = p.def.prints == PageGrid::Detail && p.detail >= 0 ? p.detail : p.master;
    if (gi < 0 || !p.def.print.any())
        return;
    const Grid &g = grids_.at(gi);
    if (!g.ds->isActive())
        return;
    const ReportFilters &f = filtersOf(g);
    const QString name = p.def.print.templateFor ? p.def.print.templateFor(f) : p.def.print.templateName;
    // Without a template name, the grid is printed as it is shown.
    if (name.isEmpty()) {
        PrintGrid(app_, this, *g.grid, def_.caption);
        return;
    }
    ReportData data;
    if (p.def.print.variables)
        p.def.print.variables(data, *g.ds, f);
    PrintList(app_, this, name, *g.ds, data);
}

void TFReport::exportPage(int page)
{
    const Page &p = pages_.value(page);
    const int gi = p.def.exports == PageGrid::Detail && p.detail >= 0 ? p.detail : p.master;
    if (gi >= 0 && grids_.at(gi).ds->isActive())
        ExportToExcel(app_, this, *grids_.at(gi).ds, INT_MAX);
}

void TFReport::printSummary()
{
    printPage(0);
}

void TFReport::printDetail()
{
    // The page holding the window's first detail grid is printed.
    for (const Grid &g : grids_)
        if (g.ds == detail) {
            printPage(g.page);
            return;
        }
}

void TFReport::exportList()
{
    exportPage(0);
}

void TFReport::exportDetail()
{
    if (detail && detail->isActive())
        ExportToExcel(app_, this, *detail, INT_MAX);
}

void TFReport::save()
{
    // Guards Ctrl+S, which stays bound while rights keep the button disabled.
    if (!SaveButton || !SaveButton->isEnabled())
        return;
    // Only the first grid that edits is saved: every path past the first such grid returns.
    for (Grid &g : grids_) {
        if (!g.def.edits)
            continue;
        // The open cell editor is committed first, so a value still being typed reaches the
        // dataset before post.
        g.grid->view()->commitEditor();
        if (!g.ds->isActive() || g.ds->isEmpty()) {
            app_.dialogs.inform(this, QStringLiteral("没有项目。"));
            return;
        }
        try {
            if (g.ds->isEditing())
                g.ds->post();
            g.ds->applyUpdates();
        } catch (const DbError &) {
            // The edits stay on screen to be saved again.
            app_.dialogs.error(this, QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
            return;
        }
        app_.dialogs.inform(this, QStringLiteral("保存成功。"));
        return;
    }
}

void TFReport::runRowButton(QStringView objectName)
{
    // Every button with that name is run, across all pages, not only the first one found.
    for (int p = 0; p < pages_.size(); ++p)
        for (int b = 0; b < pages_.at(p).rowButtons.size(); ++b)
            if (pages_.at(p).rowButtons.at(b)->objectName() == objectName)
                runRowButtonAt(p, b);
}

DataSet *TFReport::list(QStringView gridName) const
{
    DBGrid *g = grid(gridName);
    return g ? g->dataSet() : nullptr;
}

DBGrid *TFReport::grid(QStringView gridName) const
{
    for (const Grid &g : grids_)
        if (g.grid->objectName() == gridName)
            return g.grid;
    return nullptr;
}

LevelTree *TFReport::tree(int page) const
{
    return page >= 0 && page < pages_.size() ? pages_.at(page).tree : nullptr;
}

ReportPanel *TFReport::pagePanel(int page) const
{
    return page >= 0 && page < pages_.size() ? pages_.at(page).panel : nullptr;
}

QPushButton *TFReport::button(QStringView objectName) const
{
    // findChild looks through all descendants, not only direct children.
    return findChild<QPushButton *>(objectName.toString());
}

QLabel *TFReport::label(QStringView objectName) const
{
    return findChild<QLabel *>(objectName.toString());
}
