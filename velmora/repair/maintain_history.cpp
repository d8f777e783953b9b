/*
 * Builds two read-only dialogs that show one handset's history by IMEI, plus the helpers that turn
 * a ticket's three-way answers and dates into display text. TjhList_Form runs a single query and
 * lays the first row out as caption and value label pairs, keeping each pair so shown() can read a
 * value back by its caption. TwxjlList_Form opens a DataSet of repair records ordered by 送修日期 and
 * adds two calculated text columns that are filled row by row from the stored answer codes. Both
 * dialogs trim the IMEI before binding it and end with a right-aligned 关闭 button that accepts the
 * dialog.
 */
#include "maintain_history.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "keys.h"
#include "list_window.h"
#include "tfdata.h"
#include "widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Maps a stored answer code to text: 0 gives 是, 1 gives 否, and 2 gives the caller's third word. A
// missing or null value gives an empty string. Any other number falls back to sqlvalue::toString
// of the value, so an unexpected 3 is still shown rather than hidden.
QString threeWay(const QVariant &v, const char *third)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (sqlvalue::toInt(v)) {
    case 0:
        return QStringLiteral("是");
    case 1:
        return QStringLiteral("否");
    case 2:
        return QString::fromUtf8(third);
    }
    return sqlvalue::toString(v);
}

// The stretch pushes the button to the right edge. The button is returned so each dialog can keep
// it as its CloseButton.
QPushButton *closeRow(QDialog *d, QVBoxLayout *outer)
{
    QPushButton *b = makeButton(d, QStringLiteral("CloseButton"), QStringLiteral("关闭"));
    QObject::connect(b, &QPushButton::clicked, d, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(b);
    outer->addLayout(row);
    return b;
}

} // namespace

// The two questions differ only in their third answer: 检测 for warranty and 等待 for the loan phone.
QString warrantyText(const QVariant &v) { return threeWay(v, "检测"); }
QString loanPhoneText(const QVariant &v) { return threeWay(v, "等待"); }

QString ticketDateText(const QVariant &v)
{
    const QDateTime dt = sqlvalue::toDateTime(v);
    if (!dt.isValid())
        return {};
    // A time of exactly 00:00:00 counts as no time, so only yyyy-MM-dd is shown; any other time,
    // for example 14:30, adds HH:mm:ss. A value that does not convert to a valid date and time
    // gives an empty string.
    return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

TjhList_Form::TjhList_Form(AppContext &app, const QString &imei, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TjhList_Form"));
    setWindowTitle(QStringLiteral("进货资料"));
    // Only the first row is used. When no purchase is on file, every value label stays empty and
    // the dialog still opens.
    const RowSet rs = app.data.ADOConnection1.query(QStringLiteral("SELECT * FROM wxjhList_view WHERE \"IMEI号\" = :aa"),
                                                    {{QStringLiteral("aa"), imei.trimmed()}});
    auto *outer = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("  购机资料  "), this);
    auto *grid = new QGridLayout(group);
    // Each caption is also the name of the view column that is read, so renaming a caption changes
    // which column is shown.
    const char *captions[] = {"进货单据号", "进货日期", "供应商", "经手人", "商品名称", "颜色", "规格", "配置", "IMEI号", "S/N号"};
    int i = 0;
    for (const char *c : captions) {
        const QString caption = QString::fromUtf8(c);
        QString text;
        if (!rs.isEmpty()) {
            const QVariant v = rs.value(0, caption);
            // 进货日期 is always shown as a date only, even when the driver returns it as some other
            // type. Any other QDateTime column is shortened to a date in the same way.
            text = v.typeId() == QMetaType::QDateTime || caption == QStringLiteral("进货日期")
                       ? sqlvalue::toDateTime(v).toString(QStringLiteral("yyyy-MM-dd"))
                       : sqlvalue::toString(v);
        }
        auto *value = new QLabel(text, group);
        value->setObjectName(QStringLiteral("Value%1").arg(i + 1));
        // Captions fill two per grid row. Index i goes to row i/2, with the caption in column
        // (i%2)*2 and its value beside it; for example, i=3 lands in row 1, columns 2 and 3.
        grid->addWidget(new QLabel(caption + QStringLiteral("："), group), i / 2, (i % 2) * 2);
        grid->addWidget(value, i / 2, (i % 2) * 2 + 1);
        values_.append({caption, value});
        ++i;
    }
    outer->addWidget(group);
    CloseButton = closeRow(this, outer);
    FormKeys::install(this);
}

QString TjhList_Form::shown(const QString &caption) const
{
    // This is a linear search over the ten pairs. A caption that is not among them gives an empty
    // string.
    for (const auto &[c, label] : values_)
        if (c == caption)
            return label->text();
    return {};
}

TwxjlList_Form::TwxjlList_Form(AppContext &app, const QString &imei, QWidget *parent)
    : QDialog(parent), query_(new DataSet(&app.data.ADOConnection1, this))
{
    setObjectName(QStringLiteral("TwxjlList_Form"));
    setWindowTitle(QStringLiteral("维修记录"));
    resize(760, 360);
    query_->setReadOnly(true);
    query_->setSql(QStringLiteral("SELECT * FROM wxjlList_view WHERE \"IMEI号\" = :aa ORDER BY \"送修日期\""));
    query_->setParam(QStringLiteral("aa"), imei.trimmed());
    // The calculated columns and the onCalcFields callback are set before open() is called. Each
    // row's text is taken from the row's own 是否保修 and 是否提供备机 codes.
    query_->addCalculatedField(QStringLiteral("WarrantyText"), QStringLiteral("是否保修"), ColumnKind::Text);
    query_->addCalculatedField(QStringLiteral("LoanText"), QStringLiteral("是否提供备机"), ColumnKind::Text);
    query_->onCalcFields = [](DataSet &d, int row) {
        d.setValueAt(row, d.fieldIndex(QStringLiteral("WarrantyText")),
                     warrantyText(d.valueAt(row, d.fieldIndex(QStringLiteral("是否保修")))));
        d.setValueAt(row, d.fieldIndex(QStringLiteral("LoanText")),
                     loanPhoneText(d.valueAt(row, d.fieldIndex(QStringLiteral("是否提供备机")))));
    };
    query_->open();
    auto *outer = new QVBoxLayout(this);
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(query_);
    DBGrid1->setReadOnly(true);
    // Each pair is a column and its heading. The two calculated columns appear under the original
    // question headings, so the grid shows text instead of raw codes.
    QList<QPair<QString, QString>> columns;
    for (const char *c : {"维修单号", "客户姓名", "联系电话", "送修日期", "接机员", "购买日期", "购机地点", "手机型号", "IMEI号",
                          "S/N号", "故障现象", "维修方式确认"})
        columns.append({QString::fromUtf8(c), QString::fromUtf8(c)});
    columns.append({QStringLiteral("WarrantyText"), QStringLiteral("是否保修")});
    columns.append({QStringLiteral("LoanText"), QStringLiteral("是否提供备机")});
    columns.append({QStringLiteral("修复日期"), QStringLiteral("修复日期")});
    ListWindow::showColumns(*query_, DBGrid1, columns);
    outer->addWidget(DBGrid1, 1);
    CloseButton = closeRow(this, outer);
    FormKeys::install(this);
}
