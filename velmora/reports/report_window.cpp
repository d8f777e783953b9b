#include "report_window.h"

#include "app_context.h"
#include "dataset.h"
#include "date_range.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "excel_export.h"
#include "keys.h"
#include "list_window.h"
#include "numeric_edit.h"
#include "report_chart.h"
#include "report_preview.h"
#include "select_goods.h"
#include "select_partner.h"
#include "tfdata.h"
#include "wait_dialog.h"
#include "widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <climits>
#include <memory>

namespace
{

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

void TFReport::buildFilter(int i, QGridLayout *panel)
{
    const ReportFilterDef &f = def_.filters.at(i);
    FilterWidgets w;
    const int row = i / 2, col = (i % 2) * 3;
    const QString n = QString::number(i + 1);
    if (f.kind == ReportFilterDef::Dates) {
        w.dates = new DateRangeEntry(f.caption, app_.clock.now().date(), this);
        w.check = w.dates->check;
        w.check->setObjectName(QStringLiteral("CheckBox") + n);
        panel->addWidget(w.dates, row, col, 1, 3);
        filterWidgets << w;
        return;
    }
    w.check = new QCheckBox(f.caption, this);
    w.check->setObjectName(QStringLiteral("CheckBox") + n);
    panel->addWidget(w.check, row, col);
    switch (f.kind) {
    case ReportFilterDef::Flag:
        break;
    case ReportFilterDef::Choice:
        w.combo = new QComboBox(this);
        w.combo->setObjectName(QStringLiteral("ComboBox") + n);
        if (f.refillOnEntry)
            w.combo->installEventFilter(this);
        panel->addWidget(w.combo, row, col + 1);
        break;
    case ReportFilterDef::Radio: {
        auto *box = new QWidget(this);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        auto *group = new QButtonGroup(box);
        for (int k = 0; k < f.options.size(); ++k) {
            auto *r = new QRadioButton(f.options.at(k), box);
            r->setObjectName(QStringLiteral("RadioButton%1_%2").arg(n).arg(k + 1));
            group->addButton(r, k);
            h->addWidget(r);
            w.radios << r;
        }
        if (!w.radios.isEmpty())
            w.radios.first()->setChecked(true);
        panel->addWidget(box, row, col + 1, 1, 2);
        break;
    }
    case ReportFilterDef::Numbers: {
        auto *box = new QWidget(this);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        const NumberFormat format{f.decimals, Money::fromUnits(999999999999), true};
        w.low = new NumericEdit(format, box);
        w.low->setObjectName(QStringLiteral("LowEdit") + n);
        w.high = new NumericEdit(format, box);
        w.high->setObjectName(QStringLiteral("HighEdit") + n);
        h->addWidget(w.low);
        h->addWidget(new QLabel(QStringLiteral("—>"), box));
        h->addWidget(w.high);
        panel->addWidget(box, row, col + 1, 1, 2);
        break;
    }
    default:
        w.edit = new QLineEdit(this);
        w.edit->setObjectName(QStringLiteral("Edit") + n);
        panel->addWidget(w.edit, row, col + 1);
    }
    if (f.kind == ReportFilterDef::Partner || f.kind == ReportFilterDef::Goods ||
        f.kind == ReportFilterDef::Category) {
        w.pick = makeButton(this, QStringLiteral("SelectButton") + n, QStringLiteral("选择"));
        panel->addWidget(w.pick, row, col + 2);
        QLineEdit *edit = w.edit;
        const ReportFilterDef::Kind kind = f.kind;
        connect(w.pick, &QPushButton::clicked, this, [this, edit, kind] {
            if (kind == ReportFilterDef::Partner) {
                QString id, name;
                if (PickPartner(app_, this, id, name))
                    edit->setText(name);
            } else if (PickGoods(app_, this)) {
                edit->setText(kind == ReportFilterDef::Goods ? app_.vars.SelMerchandiseName
                                                             : app_.vars.SelMerchandiseTypeName);
            }
        });
    }
    filterWidgets << w;
}

TFReport::TFReport(AppContext &app, ReportDef def, QWidget *parent)
    : QWidget(parent), app_(app), def_(std::move(def))
{
    setObjectName(def_.objectName);
    setWindowTitle(def_.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);

    auto *panel = new QGridLayout;
    for (int i = 0; i < def_.filters.size(); ++i)
        buildFilter(i, panel);
    tieExclusiveFilters();
    StatButton = makeButton(this, QStringLiteral("StatButton"), def_.runCaption);
    panel->addWidget(StatButton, int(def_.filters.size() + 1) / 2, 5);
    outer->addLayout(panel);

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
    if (def_.enterPassesChecks)
        for (const FilterWidgets &w : filterWidgets)
            keys->bindEnter(w.check, [this] { focusNextChild(); });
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
    if (filled_)
        return;
    filled_ = true;
    for (int i = 0; i < def_.filters.size(); ++i)
        fillChoice(i);
}

void TFReport::fillChoice(int i)
{
    const ReportFilterDef &f = def_.filters.at(i);
    if (f.kind != ReportFilterDef::Choice || (f.fillSql.isEmpty() && f.options.isEmpty()))
        return;
    QComboBox *c = filterWidgets.at(i).combo;
    const QString kept = c->count() == 0 ? f.initialChoice : c->currentText();
    const QVariant keptKey = c->currentData();
    c->clear();
    try {
        if (!f.fillSql.isEmpty()) {
            const RowSet rs = app_.data.ADOConnection1.query(f.fillSql);
            for (const QVariantList &row : rs.rows)
                c->addItem(sqlvalue::toString(row.value(0)),
                           row.size() > 1 ? QVariant(sqlvalue::toString(row.value(1))) : QVariant());
        }
    } catch (const DbError &err) {
        app_.dialogs.error(this, err.message());
    }
    c->addItems(f.options);
    const int k = keptKey.isValid() && c->findData(keptKey) >= 0 ? c->findData(keptKey) : c->findText(kept);
    if (k >= 0)
        c->setCurrentIndex(k);
}

bool TFReport::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress)
        for (int i = 0; i < filterWidgets.size(); ++i)
            if (filterWidgets.at(i).combo == watched && def_.filters.at(i).refillOnEntry)
                fillChoice(i);
    return QWidget::eventFilter(watched, e);
}

ReportFilters TFReport::filters() const
{
    ReportFilters out;
    for (const FilterWidgets &w : filterWidgets) {
        ReportFilterValue v;
        v.ticked = w.check->isChecked();
        if (w.edit)
            v.text = w.edit->text();
        else if (w.combo) {
            v.text = w.combo->currentText();
            // A name typed over the choice has no key of its own.
            if (w.combo->currentIndex() >= 0 && w.combo->itemText(w.combo->currentIndex()) == v.text)
                v.key = w.combo->currentData();
        }
        if (w.dates) {
            v.from = w.dates->from();
            v.to = w.dates->to();
        }
        for (int k = 0; k < w.radios.size(); ++k)
            if (w.radios.at(k)->isChecked())
                v.choice = k;
        for (auto [box, bound] : {std::pair{w.low, &v.low}, std::pair{w.high, &v.high}}) {
            if (!box || box->text().isEmpty())
                continue;
            bool ok = false;
            const Money m = box->value(&ok);
            if (ok)
                *bound = m;
            else
                v.valid = false;
        }
        out << v;
    }
    return out;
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
    QStringList amounts, sums, ratios;
    QList<QPair<QString, QString>> labels{{QStringLiteral("LineID"), QStringLiteral("行号")}};
    for (const ReportColumn &c : columns) {
        // PostgreSQL folds aliases to lower case; templates use the names given here.
        if (ds.hasField(c.field))
            ds.field(c.field).name = c.field;
        labels << qMakePair(c.field, c.caption);
        if (c.amount)
            amounts << c.field;
        if (c.decimal)
            ratios << c.field;
        if (c.count && ds.hasField(c.field)) {
            ds.field(c.field).kind = ColumnKind::Int;
            sums << c.field;
        }
    }
    showAsMoney(ds, amounts + ratios);
    ListWindow::showColumns(ds, grid, labels);
    grid->setSumFields(amounts + sums);
    grid->refreshFooter();
    return true;
}

void TFReport::run()
{
    const ReportFilters f = filters();
    for (int i = 0; i < f.size(); ++i)
        if (f.at(i).ticked && !f.at(i).valid) {
            // Refused at its box, never read as 0.
            app_.dialogs.error(this, QStringLiteral("请输入正确的数字。"));
            const FilterWidgets &w = filterWidgets.at(i);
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
    const QList<ReportColumn> columns = def_.columnsFor ? def_.columnsFor(ran_) : def_.summaryColumns;
    if (summary->isEditing())
        summary->cancel();
    if (open(*summary, def_.summary(app_.data, ran_), columns, SummaryGrid)) {
        for (int c = 0; c < def_.summaryWidths.size(); ++c)
            SummaryGrid->setColumnWidth(c, def_.summaryWidths.at(c));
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

void TFReport::tieExclusiveFilters()
{
    QHash<int, QButtonGroup *> groups;
    for (int i = 0; i < def_.filters.size(); ++i) {
        const int g = def_.filters.at(i).exclusiveGroup;
        if (g == 0)
            continue;
        QButtonGroup *&group = groups[g];
        if (!group) {
            group = new QButtonGroup(this);
            group->setExclusive(true);
            filterWidgets.at(i).check->setChecked(true);
        }
        group->addButton(filterWidgets.at(i).check);
    }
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
