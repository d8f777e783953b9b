// 调价: a new in-cost and selling prices for a unit or a whole stock row.
#include "stat_stock_dialogs.h"

#include "app_context.h"
#include "dataset.h"
#include "dialogs.h"
#include "guard.h"
#include "keys.h"
#include "numeric_edit.h"
#include "select_partner.h"
#include "tfdata.h"
#include "widgets.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace
{

// Two decimals, at most 65535.
NumericEdit *priceBox(QWidget *parent, const QString &name, const QVariant &value)
{
    // The box takes money with two decimals. The starting text is the field's value, shown with
    // two decimals.
    auto *e = new NumericEdit(NumberFormat::money(Money::fromUnits(65535)), parent);
    e->setObjectName(name);
    e->setText(Money::fromVariant(value).toString(2));
    return e;
}

QLabel *label(QWidget *parent, const char *text)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

} // namespace

// Only the RecordIDs of the stock row and the unit are kept; the goods name and starting prices
// are read once here. `row` advances after the last widget of each grid line.
TFStat_adjust::TFStat_adjust(AppContext &app, const DataSet &stockRow, const DataSet &unit, QWidget *parent)
    : QDialog(parent), app_(app), stockRow_(stockRow.integer(QStringLiteral("RecordID"))),
      unit_(unit.integer(QStringLiteral("RecordID")))
{
    setObjectName(QStringLiteral("TFStat_adjust"));
    setWindowTitle(QStringLiteral("调价"));
    auto *v = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    int row = 0;
    grid->addWidget(label(this, "商品名称："), row, 0);
    GoodsLabel = new QLabel(stockRow.text(QStringLiteral("MerchandiseName")), this);
    GoodsLabel->setObjectName(QStringLiteral("GoodsLabel"));
    grid->addWidget(GoodsLabel, row++, 1, 1, 2);

    InCostEdit = priceBox(this, QStringLiteral("InCostEdit"), unit.value(QStringLiteral("InCost")));
    CostCheck = new QCheckBox(QStringLiteral("统一调整该商品的进价"), this);
    CostCheck->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(label(this, "调整进价："), row, 0);
    grid->addWidget(InCostEdit, row, 1);
    grid->addWidget(CostCheck, row++, 2);

    MarginLabel = new QLabel(this);
    MarginLabel->setObjectName(QStringLiteral("MarginLabel"));
    grid->addWidget(label(this, "差额合计："), row, 0);
    grid->addWidget(MarginLabel, row++, 1);

    // The date starts at today's date from the application clock.
    DateEdit = new QDateEdit(app.clock.now().date(), this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setCalendarPopup(true);
    DateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    grid->addWidget(label(this, "调价日期："), row, 0);
    grid->addWidget(DateEdit, row++, 1);

    ClientEdit = new QLineEdit(this);
    ClientEdit->setObjectName(QStringLiteral("ClientEdit"));
    holdTextWidth(ClientEdit, 48);
    SelectButton = makeButton(this, QStringLiteral("SelectButton"), QStringLiteral("选择"));
    grid->addWidget(label(this, "往来单位："), row, 0);
    grid->addWidget(ClientEdit, row, 1);
    grid->addWidget(SelectButton, row++, 2);

    PriceCheck = new QCheckBox(QStringLiteral("统一调整该商品的下列五种价格"), this);
    PriceCheck->setObjectName(QStringLiteral("CheckBox2"));
    grid->addWidget(PriceCheck, row++, 0, 1, 3);
    ReturnEdit = priceBox(this, QStringLiteral("ReturnEdit"), unit.value(QStringLiteral("ReturnCost")));
    ManagerEdit = priceBox(this, QStringLiteral("ManagerEdit"), unit.value(QStringLiteral("MGRCost")));
    WholesaleEdit = priceBox(this, QStringLiteral("WholesaleEdit"), unit.value(QStringLiteral("JobCost")));
    CounterEdit = priceBox(this, QStringLiteral("CounterEdit"), unit.value(QStringLiteral("CounterCost")));
    RetailEdit = priceBox(this, QStringLiteral("RetailEdit"), unit.value(QStringLiteral("Cost")));
    const std::pair<const char *, NumericEdit *> prices[] = {{"调整返利：", ReturnEdit},
                                                             {"调整经理价：", ManagerEdit},
                                                             {"调整批发价：", WholesaleEdit},
                                                             {"调整柜台价：", CounterEdit},
                                                             {"调整零售价：", RetailEdit}};
    for (const auto &[caption, box] : prices) {
        grid->addWidget(label(this, caption), row, 0);
        grid->addWidget(box, row++, 1);
    }
    v->addLayout(grid);
    OkButton = makeButton(this, QStringLiteral("Button1"), QStringLiteral("确定"));
    CancelButton = makeButton(this, QStringLiteral("Button2"), QStringLiteral("取消"));
    v->addLayout(buttonRow(OkButton, CancelButton));

    connect(OkButton, &QPushButton::clicked, this, &TFStat_adjust::confirm);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The margin follows every change of the in-cost and every toggle of CostCheck, because the
    // margin depends on whether the whole row's cost is adjusted.
    connect(InCostEdit, &QLineEdit::textChanged, this, &TFStat_adjust::showMargin);
    connect(CostCheck, &QCheckBox::clicked, this, &TFStat_adjust::showMargin);
    // Typing a name by hand drops any picked partner id, so the id kept never belongs to a name
    // other than the one shown.
    connect(ClientEdit, &QLineEdit::textEdited, this, [this] { clientId_.clear(); });
    connect(SelectButton, &QPushButton::clicked, this, [this] {
        QString id, name;
        // Both the box and the id change only when a partner was actually picked.
        if (PickPartner(app_, this, id, name)) {
            ClientEdit->setText(name);
            clientId_ = id;
        }
    });
    FormKeys *keys = FormKeys::install(this);
    // Enter runs through the boxes in this order; in 调整零售价 it is 确定.
    const QList<QWidget *> order{InCostEdit,  DateEdit,      ClientEdit,  ReturnEdit,
                                 ManagerEdit, WholesaleEdit, CounterEdit, RetailEdit};
    // Each box's Enter moves focus to the next one in the list. Only RetailEdit is left for the
    // binding below. The two check boxes are not in the chain.
    for (int i = 0; i + 1 < order.size(); ++i)
        keys->bindEnter(order.at(i), [next = order.at(i + 1)] { next->setFocus(); });
    keys->bindEnter(RetailEdit, [this] { confirm(); });
    // Computed once at opening, so the label never starts blank.
    showMargin();
    InCostEdit->setFocus();
    // On the desktop's centre, not over the stock window.
    adjustSize();
    // Uses the parent's screen when there is a parent, otherwise the primary screen. The dialog's
    // centre is moved onto that screen's available area centre.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

store::PriceAdjustment TFStat_adjust::adjustment() const
{
    // Takes a snapshot of every box and check box as they stand now. showMargin and confirm both
    // build their request from it.
    return {.stockRow = stockRow_,
            .unit = unit_,
            .wholeRowCost = CostCheck->isChecked(),
            .wholeRowPrices = PriceCheck->isChecked(),
            .inCost = InCostEdit->value(),
            .returnCost = ReturnEdit->value(),
            .mgrCost = ManagerEdit->value(),
            .jobCost = WholesaleEdit->value(),
            .counterCost = CounterEdit->value(),
            .cost = RetailEdit->value(),
            .date = DateEdit->date(),
            .clientId = clientId_,
            .clientName = ClientEdit->text()};
}

void TFStat_adjust::showMargin()
{
    // Only the in-cost is checked here; the other price boxes go into adjustment() as they stand.
    bool ok = false;
    InCostEdit->value(&ok);
    if (!ok) { // no complete number yet: nothing to weigh
        MarginLabel->setText(QStringLiteral("0.00 元"));
        return;
    }
    Money margin;
    try {
        // A database error clears the margin and reports the message. The dialog stays usable.
        margin = store::AdjustmentMargin(app_.data.ADOConnection1, adjustment());
    } catch (const DbError &e) {
        MarginLabel->clear();
        app_.dialogs.error(this, e.message());
        return;
    }
    MarginLabel->setText(margin.toString(2) + QStringLiteral(" 元"));
}

void TFStat_adjust::confirm()
{
    // An empty or broken box is never read as 0.
    for (NumericEdit *box : {InCostEdit, ReturnEdit, ManagerEdit, WholesaleEdit, CounterEdit, RetailEdit}) {
        bool ok = false;
        box->value(&ok);
        if (!ok) {
            app_.dialogs.inform(this, QStringLiteral("请输入正确的数字。"));
            box->setFocus();
            return;
        }
    }
    store::AdjustOutcome outcome = store::AdjustOutcome::Done;
    try {
        // On DbError the dialog stays open with its values. NoPartner sends focus to the partner
        // box. Only Done informs the user and accepts, after which the units grid is renewed.
        outcome = store::AdjustPrices(app_.data.ADOConnection1, adjustment());
    } catch (const DbError &) {
        // Nothing was written: a second 确定 posts once.
        app_.dialogs.inform(this, guard::kSaveFailed);
        return;
    }
    if (outcome == store::AdjustOutcome::NoPartner) {
        app_.dialogs.inform(this, QStringLiteral("请选择往来单位。"));
        ClientEdit->setFocus();
        return;
    }
    app_.dialogs.inform(this, QStringLiteral("操作成功!"));
    accept();
}
