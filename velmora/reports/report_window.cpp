#include "report_window.h"

#include "app_context.h"
#include "dataset.h"
#include "date_range.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "excel_export.h"
#include "keys.h"
#include "list_window.h"
#include "report_chart.h"
#include "report_preview.h"
#include "select_partner.h"
#include "tfdata.h"
#include "widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <climits>

namespace {

DBGrid *reportGrid(QWidget *parent, const QString &name, DataSet *ds)
{
    ListWindow::addLineNumbers(*ds);
    auto *g = new DBGrid(parent);
    g->setObjectName(name);
    g->setDataSet(ds);
    g->setReadOnly(true);
    g->setFooterVisible(true);
    return g;
}

} // namespace

TFReport::TFReport(AppContext &app, ReportDef def, QWidget *parent) : QWidget(parent), app_(app), def_(std::move(def))
{
    setObjectName(def_.objectName);
    setWindowTitle(def_.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);

    auto *panel = new QGridLayout;
    const QDate today = app.clock.now().date();
    for (int i = 0; i < def_.filters.size(); ++i) {
        const ReportFilterDef &f = def_.filters.at(i);
        FilterWidgets w;
        const int row = i / 2, col = (i % 2) * 3;
        if (f.kind == ReportFilterDef::Dates) {
            w.dates = new DateRangeEntry(f.caption, today, this);
            w.check = w.dates->check;
            w.check->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
            panel->addWidget(w.dates, row, col, 1, 3);
        } else {
            w.check = new QCheckBox(f.caption, this);
            w.check->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
            panel->addWidget(w.check, row, col);
            if (f.kind == ReportFilterDef::Choice) {
                w.combo = new QComboBox(this);
                w.combo->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
                panel->addWidget(w.combo, row, col + 1);
            } else {
                w.edit = new QLineEdit(this);
                w.edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
                panel->addWidget(w.edit, row, col + 1);
            }
            if (f.kind == ReportFilterDef::Partner) {
                w.pick = makeButton(this, QStringLiteral("SelectButton%1").arg(i + 1), QStringLiteral("选择"));
                panel->addWidget(w.pick, row, col + 2);
                QLineEdit *edit = w.edit;
                connect(w.pick, &QPushButton::clicked, this, [this, edit] {
                    QString id, name;
                    if (PickPartner(app_, this, id, name))
                        edit->setText(name);
                });
            }
        }
        filterWidgets << w;
    }
    StatButton = makeButton(this, QStringLiteral("StatButton"), QStringLiteral("统计"));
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
    page(def_.pageCaptions[0], SummaryGrid, {print1, export1});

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

    connect(StatButton, &QPushButton::clicked, this, &TFReport::run);
    connect(print1, &QPushButton::clicked, this, [this] { printList(*summary, def_.summaryTemplate); });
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
    keys->bindCtrl(Qt::Key_Left, [this] {
        if (PageControl1->currentIndex() == 1)
            Chart->priorPage();
    });
    keys->bindCtrl(Qt::Key_Right, [this] {
        if (PageControl1->currentIndex() == 1)
            Chart->nextPage();
    });
}

void TFReport::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (filled_)
        return;
    filled_ = true;
    for (int i = 0; i < def_.filters.size(); ++i) {
        const ReportFilterDef &f = def_.filters.at(i);
        if (f.kind != ReportFilterDef::Choice || f.fillSql.isEmpty())
            continue;
        QComboBox *c = filterWidgets.at(i).combo;
        c->clear();
        try {
            const RowSet rs = app_.data.ADOConnection1.query(f.fillSql);
            for (const QVariantList &row : rs.rows)
                c->addItem(sqlvalue::toString(row.value(0)));
        } catch (const DbError &err) {
            app_.dialogs.error(this, err.message());
        }
    }
}

ReportFilters TFReport::filters() const
{
    ReportFilters out;
    for (const FilterWidgets &w : filterWidgets) {
        ReportFilterValue v;
        v.ticked = w.check->isChecked();
        if (w.edit)
            v.text = w.edit->text();
        else if (w.combo)
            v.text = w.combo->currentText();
        if (w.dates) {
            v.from = w.dates->from();
            v.to = w.dates->to();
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
        app_.dialogs.error(this, e.message());
        return false;
    }
    if (!grid)
        return true;
    QStringList amounts, sums;
    QList<QPair<QString, QString>> labels{{QStringLiteral("LineID"), QStringLiteral("行号")}};
    for (const ReportColumn &c : columns) {
        labels << qMakePair(c.field, c.caption);
        if (c.amount)
            amounts << c.field;
    }
    showAsMoney(ds, amounts);
    ListWindow::showColumns(ds, grid, labels);
    grid->setSumFields(amounts);
    grid->refreshFooter();
    return true;
}

void TFReport::run()
{
    ran_ = filters();
    detail->close();
    Chart->clear();
    if (!open(*summary, def_.summary(app_.data, ran_), def_.summaryColumns, SummaryGrid))
        return;
    if (!groupingButtons.isEmpty()) {
        groupingButtons.first()->setChecked(true);
        showChart(0);
    }
    summary->first();
    refreshDetail();
}

void TFReport::showChart(int grouping)
{
    if (grouping < 0 || grouping >= def_.groupings.size() || !summary->isActive())
        return;
    Chart->clear();
    if (!open(*chartQuery, def_.groupings.at(grouping).build(app_.data, ran_), {}, nullptr))
        return;
    QStringList labels;
    QList<double> values;
    for (int row = 0; row < chartQuery->recordCount(); ++row) {
        labels << sqlvalue::toString(chartQuery->valueAt(row, 0));
        bool ok = false;
        values << Money::fromVariant(chartQuery->valueAt(row, 1), &ok).toDouble();
    }
    Chart->setBars(labels, values);
}

void TFReport::refreshDetail()
{
    if (!def_.detail || !summary->isActive() || summary->isEmpty() || summary->recNo() < 0) {
        detail->close();
        return;
    }
    open(*detail, def_.detail(app_.data, ran_, *summary), def_.detailColumns, DetailGrid);
}

void TFReport::printList(const DataSet &ds, const QString &templateName)
{
    if (!ds.isActive())
        return;
    ReportData data;
    data.set(QStringLiteral("Title"), windowTitle());
    fillBand(data, QStringLiteral("lines"), ds);
    PrintReport(app_, this, templateName, data);
}

void TFReport::print()
{
    if (PageControl1->currentIndex() == 2)
        printDetail();
    else
        printList(*summary, def_.summaryTemplate);
}

void TFReport::printDetail() { printList(*detail, def_.detailTemplate); }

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
