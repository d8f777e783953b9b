// The pages of a report window: each page's widgets as its description asks
// (a grid or a master and its detail, a tree beside them, labels under them,
// its own panel, row buttons, 打印, 保存 and 导出), and what follows a click.
#include "report_window.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "list_window.h"
#include "report_chart.h"
#include "tfdata.h"
#include "widgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

QList<ReportPage> TFReport::defaultPages(const ReportDef &def)
{
    // pageCaptions must hold three entries, which become summary (0), chart (1) and detail (2) in
    // that order.
    ReportPage summary{
        .kind = PageKind::List,
        .caption = def.pageCaptions[0],
        .list = {.objectName = QStringLiteral("DBGridEh1"),
                 .columns = def.summaryColumns,
                 .columnsFor = def.columnsFor,
                 .edits = def.edits},
        .print = {.templateName = def.summaryTemplate, .variables = def.printVariables, .fromGrid = def.printFromGrid},
        .rowButtons = def.rowButtons};
    // The adapters take only the fields these builders need from ReportQuery, and they capture the
    // builder by value.
    if (def.summary)
        summary.list.statement = [build = def.summary](const ReportQuery &q) { return build(q.data, q.filters); };
    ReportPage detail{.kind = PageKind::Detail,
                      .caption = def.pageCaptions[2],
                      .list = {.objectName = QStringLiteral("DBGridEh2"), .columns = def.detailColumns},
                      .print = {.templateName = def.detailTemplate}};
    if (def.detail)
        detail.list.statement = [build = def.detail](const ReportQuery &q) { return build(q.data, q.filters, *q.row); };
    return {summary, {.kind = PageKind::Chart, .caption = def.pageCaptions[1]}, detail};
}

int TFReport::addGrid(const ReportList &list, int page, int master)
{
    Grid g;
    g.def = list;
    g.page = page;
    g.master = master;
    // Each grid has its own read-only data set on the shared connection, with line numbers.
    g.ds = new DataSet(&app_.data.ADOConnection1, this);
    g.ds->setReadOnly(true);
    ListWindow::addLineNumbers(*g.ds);
    g.grid = new DBGrid(this);
    g.grid->setObjectName(list.objectName.isEmpty() ? QStringLiteral("DBGridEh%1").arg(grids_.size() + 1)
                                                    : list.objectName);
    g.grid->setDataSet(g.ds);
    g.grid->setReadOnly(true);
    g.grid->setRowSelect(true);
    g.grid->setFooterVisible(true);
    // Edits make the set batch-editable, and only the listed columns can be edited, compared
    // case-insensitively.
    if (list.edits) {
        g.ds->setReadOnly(false);
        g.ds->setBatchMode(true);
        g.ds->setUpdateTable(list.edits->table, list.edits->keys, list.edits->columns);
        g.grid->setReadOnly(false);
        const QStringList editable = list.edits->columns;
        g.grid->cellReadOnly = [editable](int, const QString &field) {
            return !editable.contains(field, Qt::CaseInsensitive);
        };
    }
    // The index is the grid's position, captured by the lambda, so grids_ may only grow.
    const int index = int(grids_.size());
    // Every grid reports its row moves, and masterMoved finds that grid's details.
    connect(g.ds, &DataSet::currentChanged, this, [this, index](int) { masterMoved(index); });
    grids_ << g;
    return index;
}

void TFReport::buildPage(const ReportPage &def)
{
    // index is the page's position in pages_ once it is appended, and the lambdas below capture
    // it.
    const int index = int(pages_.size());
    Page page;
    page.def = def;
    auto *w = new QWidget(PageControl1);
    auto *v = new QVBoxLayout(w);
    // A page with filters gets its own panel, and its run button or any change reruns only this
    // page.
    if (!def.filters.isEmpty()) {
        page.panel = new ReportPanel(app_, def.filters, def.runCaption, w);
        page.panel->setObjectName(QStringLiteral("FilterPanel%1").arg(index + 1));
        v->addWidget(page.panel);
        connect(page.panel->runButton, &QPushButton::clicked, this, [this, index] { runPage(index); });
        connect(page.panel, &ReportPanel::changed, this, [this, index] { runPage(index); });
    }
    if (def.kind == PageKind::Chart) {
        // The chart page has no grid, and updateButtons and updateLabels treat a page with no
        // master as the chart.
        v->setContentsMargins(0, 0, 0, 0);
        pages_ << page;
        buildChart(w);
        PageControl1->addTab(w, def.caption);
        return;
    }
    auto *body = new QHBoxLayout;
    v->addLayout(body, 1);
    // A tree is built only when the page names a filter key.
    if (!def.tree.filter.isEmpty()) {
        LevelTreeDef levels;
        levels.table = def.tree.table;
        levels.idColumn = def.tree.idColumn;
        levels.nameColumn = def.tree.nameColumn;
        levels.upColumn = def.tree.upColumn;
        levels.rootText = def.tree.rootText;
        page.tree = new LevelTree(app_, levels, w);
        // Read-only here: the categories are kept in 商品资料.
        page.tree->canEdit = [] { return false; };
        page.tree->setContextMenuPolicy(Qt::NoContextMenu);
        page.tree->setMaximumWidth(200);
        body->addWidget(page.tree);
        connect(page.tree, &QTreeWidget::itemClicked, this, [this, index] { treeClicked(index); });
    }
    auto *grids = new QVBoxLayout;
    body->addLayout(grids, 1);
    // A detail page details the first page's grid.
    page.master = addGrid(def.list, index, def.kind == PageKind::Detail && !grids_.isEmpty() ? 0 : -1);
    // Reparented onto the page because addGrid made the grid a child of the window.
    grids_[page.master].grid->setParent(w);
    grids->addWidget(grids_.at(page.master).grid, 1);
    if (def.kind == PageKind::MasterDetail) {
        page.detail = addGrid(def.detail, index, page.master);
        grids_[page.detail].grid->setParent(w);
        grids->addWidget(grids_.at(page.detail).grid, 1);
    }
    if (!def.labels.isEmpty()) {
        auto *row = new QHBoxLayout;
        for (const ReportLabel &l : def.labels) {
            auto *label = new QLabel(l.caption, w);
            label->setObjectName(l.objectName);
            row->addWidget(label);
            page.labels << label;
        }
        row->addStretch();
        grids->addLayout(row);
    }
    // Appended before buttonRow, which reads pages_[index].
    pages_ << page;
    v->addWidget(buttonRow(index, w));
    PageControl1->addTab(w, def.caption);
    updateButtons(index);
}

QWidget *TFReport::buttonRow(int index, QWidget *parent)
{
    Page &page = pages_[index];
    // Buttons are numbered by the grid pages: PrintButton1 under the first.
    int n = 0;
    for (const Page &p : pages_)
        n += p.def.kind == PageKind::Chart ? 0 : 1;
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    for (int b = 0; b < page.def.rowButtons.size(); ++b) {
        const ReportRowButton &def = page.def.rowButtons.at(b);
        QPushButton *button = makeButton(box, def.objectName, def.caption);
        row->addWidget(button);
        page.rowButtons << button;
        connect(button, &QPushButton::clicked, this, [this, index, b] { runRowButtonAt(index, b); });
    }
    // A double click on a grid: the first of its buttons that asks for it.
    for (const int gi : {page.master, page.detail}) {
        for (int b = 0; gi >= 0 && b < page.def.rowButtons.size(); ++b) {
            const ReportRowButton &def = page.def.rowButtons.at(b);
            if (def.onDoubleClick && (def.grid == PageGrid::Detail && page.detail >= 0 ? page.detail : page.master) == gi) {
                connect(grids_.at(gi).grid, &DBGrid::cellDoubleClicked, this,
                        [this, index, b](const QString &) { runRowButtonAt(index, b); });
                break;
            }
        }
    }
    if (page.def.print.any()) {
        page.print = makeButton(box, QStringLiteral("PrintButton%1").arg(n), QStringLiteral("打印"));
        row->addWidget(page.print);
        connect(page.print, &QPushButton::clicked, this, [this, index] { printPage(index); });
    }
    // The window has one 保存 button, placed on the first page whose master grid is editable.
    if (!SaveButton && grids_.at(page.master).def.edits) {
        SaveButton = makeButton(box, QStringLiteral("SaveButton"), QStringLiteral("保存"));
        row->addWidget(SaveButton);
        connect(SaveButton, &QPushButton::clicked, this, &TFReport::save);
    }
    page.exporting = makeButton(box, QStringLiteral("ExportButton%1").arg(n), QStringLiteral("导出"));
    row->addWidget(page.exporting);
    connect(page.exporting, &QPushButton::clicked, this, [this, index] { exportPage(index); });
    return box;
}

void TFReport::buildChart(QWidget *page)
{
    Chart = new ReportChart(page);
    Chart->setTitle(def_.chartTitle);
    // This relies on buildPage having given the page a QVBoxLayout.
    auto *v = static_cast<QVBoxLayout *>(page->layout());
    v->addWidget(Chart, 1);
    auto *radios = new QHBoxLayout;
    auto *group = new QButtonGroup(page);
    for (int i = 0; i < def_.groupings.size(); ++i) {
        auto *r = new QRadioButton(def_.groupings.at(i).caption, page);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // A radio's id is its grouping's index, which is what showChart receives.
        group->addButton(r, i);
        radios->addWidget(r);
        groupingButtons << r;
    }
    radios->addStretch();
    v->addLayout(radios);
    auto *row = new QHBoxLayout;
    row->addStretch();
    PriorButton = makeButton(page, QStringLiteral("PriorButton"), QStringLiteral("上一页"));
    NextButton = makeButton(page, QStringLiteral("NextButton"), QStringLiteral("下一页"));
    row->addWidget(PriorButton);
    row->addWidget(NextButton);
    v->addLayout(row);
    connect(PriorButton, &QPushButton::clicked, Chart, &ReportChart::priorPage);
    connect(NextButton, &QPushButton::clicked, Chart, &ReportChart::nextPage);
    connect(group, &QButtonGroup::idClicked, this, &TFReport::showChart);
}

void TFReport::treeClicked(int page)
{
    const ReportTree &t = pages_.at(page).def.tree;
    // A click searches only when runsSearch is set, when the yieldsTo filter is unticked in the
    // main panel, and, with whileListed, when the master is already open.
    if (!t.runsSearch)
        return;
    if (!t.yieldsTo.isEmpty() && Panel->values()[t.yieldsTo].ticked)
        return;
    if (t.whileListed && !grids_.at(pages_.at(page).master).ds->isActive())
        return;
    search(true);
}

void TFReport::pageOpened(int page)
{
    // Only lazy pages open late; their stale grids are opened here.
    if (page < 0 || page >= pages_.size() || !pages_.at(page).def.lazy)
        return;
    for (int i = 0; i < grids_.size(); ++i)
        if (grids_.at(i).page == page && grids_.at(i).stale)
            openGrid(i);
}

void TFReport::updateButtons(int page)
{
    const Page &p = pages_.at(page);
    if (p.master < 0)
        return; // the chart
    const auto hasRows = [this, &p](PageGrid grid) {
        const DataSet &rows = *grids_.at(grid == PageGrid::Detail && p.detail >= 0 ? p.detail : p.master).ds;
        return rows.isActive() && !rows.isEmpty();
    };
    for (int b = 0; b < p.rowButtons.size(); ++b) {
        const ReportRowButton &def = p.def.rowButtons.at(b);
        // A row button is enabled when the rights allow it and, for onlyWithRows, when its target
        // grid has rows.
        p.rowButtons.at(b)->setEnabled((def.rights == Rights::Any || fullRights_) && (!def.onlyWithRows || hasRows(def.grid)));
    }
    // Non-lazy pages leave 打印 and 导出 as they are.
    if (!p.def.lazy)
        return;
    // A lazy page prints and exports only what it has built.
    bool built = true;
    for (const Grid &g : grids_)
        if (g.page == page)
            built = built && g.ds->isActive() && !g.stale;
    for (QPushButton *b : {p.print, p.exporting})
        if (b)
            b->setEnabled(built);
}

void TFReport::updateLabels(int page)
{
    const Page &p = pages_.at(page);
    if (p.master < 0)
        return;
    const DataSet &rows = *grids_.at(p.master).ds;
    for (int i = 0; i < p.labels.size(); ++i) {
        const ReportLabel &l = p.def.labels.at(i);
        QString value;
        const int f = rows.isActive() ? rows.fieldIndex(l.field) : -1;
        // A label with sum adds every row; otherwise it shows the first row. A missing field or a
        // closed set shows the caption alone, and an empty set with sum shows a total of zero.
        if (f >= 0 && (l.sum || !rows.isEmpty())) {
            Money total;
            for (int r = 0; r < (l.sum ? rows.recordCount() : 1); ++r)
                total += Money::fromVariant(rows.valueAt(r, f));
            value = formattedAmount(total, l.format);
        }
        p.labels.at(i)->setText(l.caption + value);
    }
}
