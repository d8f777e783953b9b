/*
 * Builds and shows the read-only window of a saved bill. A registry keyed by kind number is filled
 * from goodsViewerKinds on its first use and extended by addBillViewerKind. showBillViewer looks
 * up a kind there and runs TFBillViewer modally. The constructor fills labelled header and footer
 * boxes from the list row and reads a second handler with its own query. It then opens the lines,
 * and for kinds with headerSql a one-row header grid, through openForBill. Printing builds
 * ReportData from the kind's print variables, the row's amounts and the open datasets.
 */
#include "bill_viewer.h"

#include "app_context.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "excel_export.h"
#include "helpers.h"
#include "keys.h"
#include "report_preview.h"
#include "tfdata.h"
#include "widgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QVBoxLayout>

QList<BillViewerKind> goodsViewerKinds(); // bill_viewer_kinds.cpp

namespace {

QMap<int, BillViewerKind> &registry()
{
    // The lambda runs once, on the first call. QMap::insert replaces an entry of the same id, so a
    // kind added later wins.
    static QMap<int, BillViewerKind> kinds = [] {
        QMap<int, BillViewerKind> m;
        for (const BillViewerKind &k : goodsViewerKinds())
            m.insert(k.id, k);
        return m;
    }();
    return kinds;
}

// A missing column gives an invalid QVariant, which isNull, so both a null and an absent value
// show as empty text.
QString rowText(const BillListRow &row, const QString &column)
{
    const QVariant v = row.value(column);
    return v.isNull() ? QString() : sqlvalue::toString(v);
}

} // namespace

void addBillViewerKind(const BillViewerKind &kind) { registry().insert(kind.id, kind); }

const BillViewerKind *billViewerKind(int id)
{
    auto &r = registry();
    auto it = r.constFind(id);
    // Null when no kind has that number; otherwise a pointer into the registry's own entry.
    return it == r.constEnd() ? nullptr : &*it;
}

// kind_ is held by value, so the viewer keeps its own copy of the descriptor.
TFBillViewer::TFBillViewer(AppContext &app, const BillViewerKind &kind, const BillListRow &row, QWidget *parent)
    : QDialog(parent), app_(app), kind_(kind), row_(row)
{
    setObjectName(kind.windowName);
    setWindowTitle(kind.caption);
    setFixedSize(792, 473);

    auto *header = new QGridLayout;
    int cell = 0;
    // Boxes fill a grid three per row, each label on an even column and its box on the next one.
    // For example, cell 4 goes to row 1, label column 2 and box column 3. Each box is also listed
    // under its label for headerText.
    auto box = [&](const QString &label, const QString &text, const QString &name = {}) {
        auto *e = new QLineEdit(text, this);
        e->setReadOnly(true);
        if (!name.isEmpty())
            e->setObjectName(name);
        header->addWidget(new QLabel(label, this), cell / 3, (cell % 3) * 2);
        header->addWidget(e, cell / 3, (cell % 3) * 2 + 1);
        ++cell;
        boxes_.append({label, e});
        return e;
    };
    // The bill number box comes first, and its text is the :o parameter of every query below.
    Enumber = box(QStringLiteral("单据号："), rowText(row, QStringLiteral("单据号")), QStringLiteral("Enumber"));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setDate(sqlvalue::toDateTime(row.value(QStringLiteral("日期"))).date());
    DateTimePicker1->setEnabled(false);
    // The date picker takes a cell of the same grid, so the counter is advanced here by hand.
    header->addWidget(new QLabel(kind.dateLabel, this), cell / 3, (cell % 3) * 2);
    header->addWidget(DateTimePicker1, cell / 3, (cell % 3) * 2 + 1);
    ++cell;
    if (!kind.partnerLabel.isEmpty())
        box(kind.partnerLabel, rowText(row, QStringLiteral("往来单位")), QStringLiteral("Edit1"));
    for (const auto &[label, column] : kind.storehouses)
        box(label, rowText(row, column));
    // On a query error the message is shown and secondHandler_ stays empty, but its box is still
    // made.
    if (!kind.secondHandlerSql.isEmpty()) {
        try {
            secondHandler_ = sqlvalue::toString(
                app_.data.ADOConnection1.scalar(kind.secondHandlerSql, {{QStringLiteral("o"), Enumber->text()}}));
        } catch (const DbError &e) {
            app_.dialogs.error(this, e.message());
        }
    }
    // The first handler box shows the list's 经手人, and any later ones show secondHandler_.
    for (int i = 0; i < kind.handlerLabels.size(); ++i)
        box(kind.handlerLabels.at(i), i == 0 ? rowText(row, QStringLiteral("经手人")) : secondHandler_);

    lines_ = new DataSet(&app_.data.ADOConnection1, this);
    lines_->addCalculatedField(QStringLiteral("LineID"), QStringLiteral("行号"));
    // 行号 counts from 1: row 0 shows 1.
    lines_->onCalcFields = [](DataSet &ds, int r) { ds.setValueAt(r, ds.fieldIndex(QStringLiteral("LineID")), r + 1); };
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);

    auto *footer = new QGridLayout;
    cell = 0;
    // The first footer box spans row 0, columns 1 to 5. Later boxes share row 1, so cell 2 puts
    // its label on column 2 and its box on column 3.
    auto footBox = [&](const QString &label, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setReadOnly(true);
        footer->addWidget(new QLabel(label, this), cell == 0 ? 0 : 1, cell == 0 ? 0 : (cell - 1) * 2);
        if (cell == 0)
            footer->addWidget(e, 0, 1, 1, 5);
        else
            footer->addWidget(e, 1, (cell - 1) * 2 + 1);
        ++cell;
        boxes_.append({label, e});
    };
    footBox(QStringLiteral("摘要："), rowText(row, QStringLiteral("Resume")));
    if (kind.hasMoney) {
        footBox(QStringLiteral("资金帐户："), rowText(row, QStringLiteral("AccountName")));
        // A bill settled whole (a number sale) shows its account alone.
        if (!kind.settledLabel.isEmpty()) {
            footBox(kind.settledLabel, source(HeaderSource::Settled));
            footBox(kind.openLabel, source(HeaderSource::Open));
        }
    }

    CloseButton = makeButton(this, QStringLiteral("CloseButton"), QStringLiteral("关闭"));
    PrintButton = makeButton(this, QStringLiteral("PrintButton"), QStringLiteral("打印"));
    ExportButton = makeButton(this, QStringLiteral("ExportButton"), QStringLiteral("导出"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {CloseButton, PrintButton, ExportButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *l = new QVBoxLayout(this);
    l->addLayout(buttons);
    l->addLayout(header);
    if (!kind.headerSql.isEmpty()) {
        // The header form stands in for the boxes, which stay hidden.
        for (QLayout *boxes : {static_cast<QLayout *>(header), static_cast<QLayout *>(footer)})
            for (int i = 0; i < boxes->count(); ++i)
                if (QWidget *w = boxes->itemAt(i)->widget())
                    w->hide();
        // With the header form the viewer offers only printing and closing.
        ExportButton->hide();
        header_ = new DataSet(&app_.data.ADOConnection1, this);
        header_->addCalculatedField(QStringLiteral("LineID"), QStringLiteral("行号"));
        // The header grid numbers its rows with the same function as the lines.
        header_->onCalcFields = lines_->onCalcFields;
        HeaderGrid = new DBGrid(this);
        HeaderGrid->setObjectName(QStringLiteral("HeaderGrid"));
        HeaderGrid->setReadOnly(true);
        HeaderGrid->setRowSelect(true);
        // The header grid is kept to about five text lines high.
        HeaderGrid->setMaximumHeight(HeaderGrid->fontMetrics().height() * 5);
        l->addWidget(HeaderGrid);
    }
    l->addWidget(DBGridEh1, 1);
    l->addLayout(footer);

    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(PrintButton, &QPushButton::clicked, this, &TFBillViewer::print);
    connect(ExportButton, &QPushButton::clicked, this, &TFBillViewer::exportLines);
    // Esc closes the window, Ctrl+P prints and Ctrl+E exports, the same as the buttons.
    auto *keys = FormKeys::install(this, FormKeys::EscCloses);
    keys->bindCtrl(Qt::Key_P, [this] { print(); });
    keys->bindCtrl(Qt::Key_E, [this] { exportLines(); });

    // The header row is opened before the lines, and both are read for the bill number shown in
    // Enumber.
    if (header_)
        openForBill(header_, HeaderGrid, kind.headerSql, kind.headerTable, kind.headerColumns, Enumber->text());
    readLines(Enumber->text());
}

void TFBillViewer::openForBill(DataSet *ds, DBGrid *grid, const QString &sql, const QString &table,
                               const QList<ViewerColumn> &columns, const QString &orderId)
{
    ds->setSql(sql);
    ds->setParam(QStringLiteral("o"), orderId);
    ds->setUpdateTable(table, {});
    ds->setReadOnly(true);
    // On an open error the message is shown and the grid gets no dataset, so reportData and
    // exportLines skip it through isActive.
    try {
        ds->open();
    } catch (const DbError &e) {
        app_.dialogs.error(this, e.message());
        return;
    }
    // Every field is hidden first, so only the kind's columns found in the query appear; a listed
    // column the query lacks is skipped.
    for (const Field &f : ds->fields())
        ds->field(f.name).visible = false;
    QStringList order{QStringLiteral("LineID")};
    QStringList sums;
    ds->field(QStringLiteral("LineID")).visible = true;
    for (const ViewerColumn &c : columns) {
        if (!ds->hasField(c.field))
            continue;
        Field &f = ds->field(c.field);
        f.name = c.field; // PostgreSQL folds aliases to lower case; templates use these names
        f.displayLabel = c.caption;
        f.visible = c.visible;
        if (f.kind == ColumnKind::Money)
            f.displayFormat = QStringLiteral("#,###,##0.00");
        // The column order is 行号 and then the kind's order. Hidden columns stay in that order,
        // only not shown.
        order << f.name;
        // Columns marked summed become the grid's sum fields.
        if (c.summed)
            sums << f.name;
    }
    grid->setDataSet(ds);
    grid->model()->setColumnOrder(order);
    grid->setSumFields(sums);
}

void TFBillViewer::readLines(const QString &orderId)
{
    QString sql = kind_.lineSql;
    if (sql.isEmpty()) {
        // extraColumns sits between Amount and Remark, so it must begin with a comma.
        sql = QStringLiteral("SELECT D.OrderID,D.MerchandiseID,D.MerchandiseName,D.Unit,D.Spec,C.ColorName,CF.ConfigName,"
                             "D.IMEI,D.SN,D.Amount")
              + kind_.extraColumns
              + QStringLiteral(",D.Remark FROM %1 D LEFT JOIN Color C ON D.MerchandiseColorID=C.ColorID "
                               "LEFT JOIN Config CF ON D.MerchandiseConfigID=CF.ConfigID")
                    .arg(kind_.detailTable);
        // These joins supply the CL and B aliases that the sales extra columns read.
        if (kind_.salesJoins)
            sql += QStringLiteral(" LEFT JOIN Clerk CL ON D.ClerkID=CL.ClerkID LEFT JOIN Buyer B ON D.BuyerID=B.BuyerID");
        // Lines come in RecordID order, the order they were stored.
        sql += QStringLiteral(" WHERE D.OrderID=:o ORDER BY D.RecordID");
    }
    // The detail table gives the columns their kinds (amounts, dates); nothing is written.
    openForBill(lines_, DBGridEh1, sql, kind_.detailTable, kind_.columns, orderId);
}

QString TFBillViewer::headerText(const QString &label) const
{
    // The label must match exactly, colon included. The first box with that label wins, and no
    // match gives empty text.
    for (const auto &[l, e] : boxes_)
        if (l == label)
            return e->text();
    return {};
}

QString TFBillViewer::source(HeaderSource s) const
{
    auto amount = [this](const char *column) {
        const QVariant v = row_.value(QString::fromLatin1(column));
        // Amounts print with two decimals; a null amount gives empty text.
        return v.isNull() ? QString() : Money::fromVariant(v).toString(2);
    };
    switch (s) {
    case HeaderSource::Number: return rowText(row_, QStringLiteral("单据号"));
    case HeaderSource::Date: return DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    case HeaderSource::Partner: return rowText(row_, QStringLiteral("往来单位"));
    // A kind with fewer warehouse entries gets a default pair with an empty column, which yields
    // empty text.
    case HeaderSource::Storehouse: return rowText(row_, kind_.storehouses.value(0).second);
    case HeaderSource::SecondStorehouse: return rowText(row_, kind_.storehouses.value(1).second);
    case HeaderSource::Handler: return rowText(row_, QStringLiteral("经手人"));
    case HeaderSource::SecondHandler: return secondHandler_;
    case HeaderSource::Resume: return rowText(row_, QStringLiteral("Resume"));
    case HeaderSource::Account: return rowText(row_, QStringLiteral("AccountName"));
    case HeaderSource::Settled: return amount("Cost");
    case HeaderSource::Open: return amount("TotalCost");
    }
    return {};
}

ReportData TFBillViewer::reportData() const
{
    ReportData data;
    for (const auto &[variable, from] : kind_.printVariables)
        data.set(variable, source(from));
    if (kind_.printsBigMoney)
        data.set(QStringLiteral("BigMoney"), MoneyToChinese(Money::fromVariant(row_.value(QStringLiteral("Cost")))));
    // Set after the step above, so a totalField kind's BigMoney comes from its lines. For example,
    // lines of 12.50 and 7.50 give SumCost "20.00".
    if (!kind_.totalField.isEmpty()) {
        Money total;
        // If the lines are not open or lack the field, the index is -1, the loop does not run and
        // the total stays zero.
        const int f = lines_->isActive() ? lines_->fieldIndex(kind_.totalField) : -1;
        for (int r = 0; f >= 0 && r < lines_->recordCount(); ++r)
            total += Money::fromVariant(lines_->valueAt(r, f));
        data.set(QStringLiteral("BigMoney"), MoneyToChinese(total));
        data.set(QStringLiteral("SumCost"), total.toString(2));
    }
    if (lines_->isActive())
        fillBand(data, QStringLiteral("lines"), *lines_);
    if (header_ && header_->isActive())
        fillBand(data, QStringLiteral("header"), *header_);
    return data;
}

void TFBillViewer::print()
{
    const ReportData data = reportData();
    // Grid repaints are held off while the report runs.
    DBGridEh1->setUpdatesEnabled(false);
    PrintReport(app_, this, kind_.templateName, data);
    DBGridEh1->setUpdatesEnabled(true);
}

void TFBillViewer::exportLines()
{
    // Only the grid model's column count is handed to the export.
    if (lines_->isActive())
        ExportToExcel(app_, this, *lines_, DBGridEh1->model()->columnCount());
}

// The viewer lives on the stack for the modal run; false means no kind has that number and nothing
// is shown.
bool showBillViewer(AppContext &app, QWidget *parent, int id, const BillListRow &row)
{
    const BillViewerKind *kind = billViewerKind(id);
    if (!kind)
        return false;
    TFBillViewer viewer(app, *kind, row, parent);
    app.dialogs.exec(&viewer);
    return true;
}
