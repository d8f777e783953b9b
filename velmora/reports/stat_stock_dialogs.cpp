/*
 * Two dialogs opened from the 库存状况 list: stock upper and lower limits, and the commission rate.
 * Each takes a StockRows snapshot when it is built: the selected row's RecordID and the RecordID
 * of every row the list shows. Its confirm checks the boxes, then passes either the single
 * selected id or all listed ids (when 同类商品统一设置 is ticked) to a store call. A DbError shows the
 * failure message and leaves the dialog open with its values, so 确定 can be pressed again. Only
 * success closes the dialog with accept.
 */
#include "stat_stock_dialogs.h"

#include "app_context.h"
#include "dataset.h"
#include "dialogs.h"
#include "keys.h"
#include "numeric_edit.h"
#include "stock_settings.h"
#include "tfdata.h"
#include "widgets.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace
{

const QString kDone = QStringLiteral("操作成功!");
const QString kFailed = QStringLiteral("保存失败，请检查。");

NumericEdit *numberBox(QWidget *parent, const QString &name, Money max, Money value)
{
    auto *e = new NumericEdit(NumberFormat::money(max), parent);
    e->setObjectName(name);
    e->setText(value.toString(2));
    return e;
}

QCheckBox *sameKindBox(QWidget *parent)
{
    auto *c = new QCheckBox(QStringLiteral("同类商品统一设置"), parent);
    c->setObjectName(QStringLiteral("CheckBox1"));
    return c;
}

// A limit is a whole number of units; the box takes two decimals.
std::optional<int> wholeUnits(const NumericEdit *box)
{
    bool ok = false;
    const Money m = box->value(&ok);
    // Money keeps an integer raw value in units of 1/Scale, so any remainder means a fraction. For
    // example, 12.00 gives 12, while 12.50 leaves a remainder and is refused, as is a box that
    // does not parse.
    if (!ok || m.raw() % Money::Scale != 0)
        return std::nullopt;
    return int(m.raw() / Money::Scale);
}

} // namespace

StockRows StockRows::of(const DataSet &rows)
{
    // selected comes from the current record. listed holds every record's RecordID in grid order,
    // and stays empty when the grid has no records.
    StockRows out;
    out.selected = rows.integer(QStringLiteral("RecordID"));
    const int f = rows.fieldIndex(QStringLiteral("RecordID"));
    for (int r = 0; r < rows.recordCount(); ++r)
        out.listed << sqlvalue::toInt(rows.valueAt(r, f));
    return out;
}

TFStat_status_limitation::TFStat_status_limitation(AppContext &app, const DataSet &rows, QWidget *parent)
    : QDialog(parent), app_(app), rows_(StockRows::of(rows))
{
    setObjectName(QStringLiteral("TFStat_status_limitation"));
    setWindowTitle(QStringLiteral("库存上下限设置"));
    auto *v = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("商品名称："), this), 0, 0);
    GoodsLabel = new QLabel(rows.text(QStringLiteral("MerchandiseName")), this);
    GoodsLabel->setObjectName(QStringLiteral("GoodsLabel"));
    grid->addWidget(GoodsLabel, 0, 1);
    // Both limit boxes allow up to 999999999 units.
    const Money max = Money::fromUnits(999999999);
    UpperEdit = numberBox(this, QStringLiteral("Edit1"), max,
                          Money::fromVariant(rows.value(QStringLiteral("StockUpper"))));
    LowerEdit = numberBox(this, QStringLiteral("Edit2"), max,
                          Money::fromVariant(rows.value(QStringLiteral("StockLower"))));
    grid->addWidget(new QLabel(QStringLiteral("库存上限："), this), 1, 0);
    grid->addWidget(UpperEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("库存下限："), this), 2, 0);
    grid->addWidget(LowerEdit, 2, 1);
    v->addLayout(grid);
    AllCheck = sameKindBox(this);
    v->addWidget(AllCheck);
    OkButton = makeButton(this, QStringLiteral("Button1"), QStringLiteral("确定"));
    CancelButton = makeButton(this, QStringLiteral("Button2"), QStringLiteral("取消"));
    v->addLayout(buttonRow(OkButton, CancelButton));
    connect(OkButton, &QPushButton::clicked, this, &TFStat_status_limitation::confirm);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    FormKeys *keys = FormKeys::install(this);
    keys->bindEnter(LowerEdit, [this] { confirm(); });
    UpperEdit->setFocus();
}

void TFStat_status_limitation::confirm()
{
    // Both boxes are read before either is reported. Focus goes to the upper box unless only the
    // lower one failed.
    const std::optional<int> upper = wholeUnits(UpperEdit), lower = wholeUnits(LowerEdit);
    if (!upper || !lower) {
        app_.dialogs.inform(this, QStringLiteral("库存上下限须为整数。"));
        (upper ? LowerEdit : UpperEdit)->setFocus();
        return;
    }
    try {
        // With 同类商品统一设置 ticked, every RecordID the list showed when the dialog opened gets the
        // same two limits. Otherwise only the selected row does.
        store::SetStockLimits(app_.data.ADOConnection1,
                              AllCheck->isChecked() ? rows_.listed : QList{rows_.selected}, *upper, *lower);
    } catch (const DbError &) {
        app_.dialogs.inform(this, kFailed); // the values stay to be tried again
        return;
    }
    app_.dialogs.inform(this, kDone);
    accept();
}

TFStat_bonus::TFStat_bonus(AppContext &app, const DataSet &rows, QWidget *parent)
    : QDialog(parent), app_(app), rows_(StockRows::of(rows))
{
    setObjectName(QStringLiteral("TFStat_bonus"));
    setWindowTitle(QStringLiteral("提成率设置"));
    auto *v = new QVBoxLayout(this);
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("设置提成率："), this));
    // The rate box allows up to 999999 and keeps two decimals; unlike the limits, a fractional
    // rate is accepted.
    RateEdit = numberBox(this, QStringLiteral("Edit1"), Money::fromUnits(999999),
                         Money::fromVariant(rows.value(QStringLiteral("Rate"))));
    line->addWidget(RateEdit);
    line->addWidget(new QLabel(QStringLiteral("%"), this));
    v->addLayout(line);
    AllCheck = sameKindBox(this);
    v->addWidget(AllCheck);
    OkButton = makeButton(this, QStringLiteral("Button1"), QStringLiteral("确定"));
    CancelButton = makeButton(this, QStringLiteral("Button2"), QStringLiteral("取消"));
    v->addLayout(buttonRow(OkButton, CancelButton));
    connect(OkButton, &QPushButton::clicked, this, &TFStat_bonus::confirm);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    FormKeys *keys = FormKeys::install(this);
    keys->bindEnter(RateEdit, [this] { confirm(); });
    RateEdit->setFocus();
}

void TFStat_bonus::confirm()
{
    bool ok = false;
    const Money rate = RateEdit->value(&ok);
    if (!ok) {
        app_.dialogs.inform(this, QStringLiteral("请输入正确的数字。"));
        RateEdit->setFocus();
        return;
    }
    try {
        // As with the limits, the tick chooses between all listed rows and the selected row alone.
        // On DbError the dialog stays open with its value.
        store::SetCommissionRate(app_.data.ADOConnection1,
                                 AllCheck->isChecked() ? rows_.listed : QList{rows_.selected}, rate);
    } catch (const DbError &) {
        app_.dialogs.inform(this, kFailed);
        return;
    }
    app_.dialogs.inform(this, kDone);
    accept();
}
