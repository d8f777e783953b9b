/*
 * Provides the dialogs a goods bill window opens: batch entry of lines into the bill's detail data
 * set, editing of one Buyer record, and a read-only view of a handset's latest sale.
 * TFAddGoodsLines behaves one way for bills whose stock flows out, treated as sales, and another
 * way for the rest. The two kinds differ in fields, captions, the goods picker and which state and
 * date columns are written. Each confirm appends one line through AppendBatchLine and keeps the
 * dialog open for the next IMEI. TFSell_client_data inserts or updates a Buyer row;
 * TFGoods_client_data only reads. Signal handlers are wrapped in guard::slot with the app's dialog
 * service.
 */
#include "bill_dialogs.h"

#include "guard.h"
#include "numeric_edit.h"
#include "schema/schema.h"

#include "app_context.h"
#include "bill_pickers.h"
#include "dataset.h"
#include "dialogs.h"
#include "goods_bill_window.h"
#include "helpers.h"
#include "keys.h"
#include "stock_ledger.h"
#include "tfdata.h"
#include "value_marks.h"

#include "widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Makes a line edit owned by parent and gives it the field's name as object name.
QLineEdit *edit(QWidget *parent, const QString &name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}
// Puts two radio buttons side by side and makes them exclusive. The QButtonGroup is parented to a,
// so it lives as long as that button. a starts checked, so yes and has are the defaults.
QHBoxLayout *pair(QRadioButton *a, QRadioButton *b)
{
    auto *l = new QHBoxLayout;
    l->addWidget(a);
    l->addWidget(b);
    l->addStretch();
    auto *group = new QButtonGroup(a);
    group->addButton(a);
    group->addButton(b);
    a->setChecked(true);
    return l;
}
} // namespace

// ---- batch entry --------------------------------------------------------------------

TFAddGoodsLines::TFAddGoodsLines(AppContext &app, TFGoodsBill &bill)
    : QDialog(&bill), app_(app), bill_(bill), sale_(bill.kind().flow == StockFlow::Out)
{
    // A bill whose stock flows out is handled as a sale; sale_ decides the object name, captions
    // and which fields are shown.
    setObjectName(sale_ ? QStringLiteral("TFAdd_Goods_Sell") : QStringLiteral("TFAdd_stock_form"));
    setWindowTitle(QStringLiteral("增加商品资料"));
    GoodsID = edit(this, QStringLiteral("GoodsID"));
    SelectButton = makeButton(this, QStringLiteral("SelectButton"), QStringLiteral("选择"));
    GoodsName = edit(this, QStringLiteral("GoodsName"), true);
    Unit = edit(this, QStringLiteral("Unit"), true);
    Spec = edit(this, QStringLiteral("Spec"), true);
    Config = edit(this, QStringLiteral("Config"), true);
    Colour = new QComboBox(this);
    Colour->setObjectName(QStringLiteral("Colour"));
    Salesman = new QComboBox(this);
    Salesman->setObjectName(QStringLiteral("Salesman"));
    Salesman->setEditable(true);
    Price = new NumericEdit(NumberFormat::money(), this);
    Price->setObjectName(QStringLiteral("Price"));
    StateYes = new QRadioButton(sale_ ? QStringLiteral("已收") : QStringLiteral("已付"), this);
    StateNo = new QRadioButton(sale_ ? QStringLiteral("未收") : QStringLiteral("未付"), this);
    GiftYes = new QRadioButton(QStringLiteral("有"), this);
    GiftNo = new QRadioButton(QStringLiteral("无"), this);
    // The paid or received date starts at today's date from the app clock.
    StateDate = new QDateEdit(app.clock.now().date(), this);
    StateDate->setObjectName(QStringLiteral("StateDate"));
    StateDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    StateDate->setCalendarPopup(true);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setMaximumHeight(50);
    IMEI = edit(this, QStringLiteral("IMEI"));
    SN = edit(this, QStringLiteral("SN"));
    // Each box holds what its column holds.
    const auto limit = [](QLineEdit *box, int width) {
        if (width > 0)
            holdTextWidth(box, width);
    };
    limit(GoodsID, schema::columnWidth(QStringLiteral("Merchandise"), QStringLiteral("MerchandiseID")));
    limit(IMEI, schema::columnWidth(bill.kind().detailTable, QStringLiteral("IMEI")));
    limit(SN, schema::columnWidth(bill.kind().detailTable, QStringLiteral("SN")));
    watchImeiCheckDigit(IMEI);
    OkButton = makeButton(this, QStringLiteral("OkButton"), QStringLiteral("确定"));
    CancelButton = makeButton(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));

    auto *form = new QFormLayout;
    auto *goods = new QHBoxLayout;
    goods->addWidget(GoodsID);
    goods->addWidget(SelectButton);
    form->addRow(QStringLiteral("商品编号："), goods);
    // For a sale, the date row is placed near the top, under the goods id. For other bills it is
    // added after the payment state further down, so each form has it exactly once.
    if (sale_)
        form->addRow(sale_ ? QStringLiteral("收款日期：") : QStringLiteral("付款日期："), StateDate);
    form->addRow(QStringLiteral("商品名称："), GoodsName);
    form->addRow(QStringLiteral("单位："), Unit);
    form->addRow(QStringLiteral("规格："), Spec);
    form->addRow(QStringLiteral("配置："), Config);
    // A sale picks a salesman and hides the colour box; other bills pick a colour and hide the
    // salesman box.
    if (sale_) {
        form->addRow(QStringLiteral("业务员："), Salesman);
        Colour->hide();
    } else {
        form->addRow(QStringLiteral("颜色："), Colour);
        Salesman->hide();
    }
    form->addRow(QStringLiteral("单价："), Price);
    form->addRow(sale_ ? QStringLiteral("收款状态：") : QStringLiteral("付款状态："), pair(StateYes, StateNo));
    if (sale_) {
        form->addRow(QStringLiteral("赠品："), pair(GiftYes, GiftNo));
    } else {
        GiftYes->hide();
        GiftNo->hide();
        form->addRow(QStringLiteral("付款日期："), StateDate);
    }
    form->addRow(QStringLiteral("备注："), Memo);
    form->addRow(QStringLiteral("IMEI号："), IMEI);
    form->addRow(QStringLiteral("S/N号："), SN);
    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(buttonRow(OkButton, CancelButton));

    // Colours are listed in ColorID order. confirm turns the chosen name back into its ColorID.
    const RowSet colours = app_.data.ADOConnection1.query(QStringLiteral("Select ColorName From Color ORDER BY ColorID"));
    for (int i = 0; i < colours.size(); ++i)
        Colour->addItem(colours.value(i, 0).toString());
    // The salesman list is filled only for sales, the only form that shows it.
    if (sale_)
        FillClerkCombo(app_.data, Salesman, salesmanId_);

    DialogService &d = app_.dialogs;
    connect(GoodsID, &QLineEdit::editingFinished, this, guard::slot(d, this, [this] { goodsChanged(); }));
    connect(SelectButton, &QPushButton::clicked, this, guard::slot(d, this, [this] {
        // A sale picks among goods in stock for the bill's ComboBox1 text; other bills pick from
        // the whole catalogue. The picked id comes back in app_.vars.SelMerchandiseID and is then
        // loaded like a typed id.
        const bool picked = sale_ ? pickStockGoods(app_, this, bill_.ComboBox1->currentText()) : pickCatalogueGoods(app_, this);
        if (picked) {
            GoodsID->setText(app_.vars.SelMerchandiseID);
            goodsChanged();
        }
    }));
    // Choosing a salesman refreshes salesmanId_ through FindClerk from the shown text; the name it
    // returns is not used.
    connect(Salesman, &QComboBox::activated, this, guard::slot(d, this, [this] {
        QString name;
        FindClerk(app_.data, Salesman->currentText(), salesmanId_, name);
    }));
    connect(OkButton, &QPushButton::clicked, this, guard::slot(d, this, [this] { confirm(); }));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *keys = FormKeys::install(this, FormKeys::Defaults | FormKeys::ArrowsMove);
    // Enter in IMEI confirms, and confirm puts focus back in IMEI. This lets the handsets of one
    // goods be entered by scanning one IMEI after another.
    keys->bindEnter(IMEI, guard::slot(d, this, [this] { confirm(); }));
    // Enter in the goods id loads the goods, then moves to the next field to fill: the date for a
    // sale, the colour otherwise.
    keys->bindEnter(GoodsID, guard::slot(d, this, [this] {
        goodsChanged();
        (sale_ ? static_cast<QWidget *>(StateDate) : Colour)->setFocus();
    }));
}

// Fills the four boxes from the Merchandise row with this id, and the config box by its config id.
// An id that matches no row clears all four, which confirm then refuses as an empty name.
void ShowGoodsFacts(TFData &data, const QString &goodsId, QLineEdit *name, QLineEdit *unit, QLineEdit *spec,
                    QLineEdit *config)
{
    const RowSet rs = data.ADOConnection1.query(
        QStringLiteral("Select MerchandiseName,Unit,Spec,MerchandiseConfigID From Merchandise WHERE MerchandiseID = :id"),
        {{QStringLiteral("id"), goodsId}});
    name->setText(rs.isEmpty() ? QString() : rs.value(0, 0).toString());
    unit->setText(rs.isEmpty() ? QString() : rs.value(0, 1).toString());
    spec->setText(rs.isEmpty() ? QString() : rs.value(0, 2).toString());
    config->setText(rs.isEmpty() ? QString() : GetConfigName(data, sqlvalue::toInt(rs.value(0, 3))));
}

// Posts any edit in progress, then appends, fills and posts one new row. An AbortError raised
// while filling or posting cancels the half-made row if it is still being inserted, and false is
// returned. An AbortError from the first post leaves the data set as it was. Other exceptions pass
// through to the caller.
bool AppendBatchLine(DataSet &lines, const std::function<void(DataSet &)> &fill)
{
    try {
        if (lines.isEditing())
            lines.post();
        lines.append();
        fill(lines);
        lines.post();
    } catch (const AbortError &) {
        if (lines.state() == DataSet::State::Insert)
            lines.cancel();
        return false;
    }
    return true;
}

void TFAddGoodsLines::goodsChanged()
{
    // Both the facts and the price come from the trimmed id. The price is store::GetInCost for
    // these goods and the bill's ComboBox1 text, shown with two decimals.
    ShowGoodsFacts(app_.data, GoodsID->text().trimmed(), GoodsName, Unit, Spec, Config);
    Price->setText(store::GetInCost(app_.data.ADOConnection1, GoodsID->text().trimmed(), bill_.ComboBox1->currentText()).toString(2));
}

bool TFAddGoodsLines::confirm()
{
    // An empty name means the goods id matched no goods.
    if (GoodsName->text().trimmed().isEmpty()) {
        app_.dialogs.warn(this, QStringLiteral("商品名称不能为空。"));
        return false;
    }
    bool priceOk = true;
    // An empty price box gives a default Money and counts as valid; text that does not parse is
    // refused with focus on the box.
    const Money price = Price->text().trimmed().isEmpty() ? Money() : Price->value(&priceOk);
    if (!priceOk) {
        app_.dialogs.warn(this, QStringLiteral("单价不是正确的金额。"));
        Price->setFocus();
        return false;
    }
    // The salesman id is looked up again from the current text, since typed text in the editable
    // box does not go through activated.
    if (sale_) {
        QString name;
        FindClerk(app_.data, Salesman->currentText(), salesmanId_, name);
    }
    // Each line is one unit, with Amount always 1 and its own IMEI and SN. Five handsets of one
    // model are five lines.
    const bool stored = AppendBatchLine(*bill_.lines(), [&](DataSet &lines) {
        lines.setValue(QStringLiteral("MerchandiseID"), GoodsID->text().trimmed());
        if (!sale_) {
            // Colour is stored only on non-sale lines, as the ColorID found by the chosen name.
            const QVariant colour = app_.data.ADOConnection1.scalar(QStringLiteral("Select ColorID From Color Where ColorName=:n"),
                                                                   {{QStringLiteral("n"), Colour->currentText()}});
            lines.setValue(QStringLiteral("MerchandiseColorID"), colour);
        }
        lines.setValue(QStringLiteral("Amount"), 1);
        lines.setValue(QStringLiteral("Cost"), QVariant::fromValue(price));
        // Sale lines write the received state and date, other lines the paid state and date. The
        // date is set only when the yes button is checked and left null otherwise.
        const QString state = sale_ ? QStringLiteral("GatheringStates") : QStringLiteral("PaymentStates");
        const QString date = sale_ ? QStringLiteral("GatheringDate") : QStringLiteral("PaymentDate");
        lines.setValue(state, StateYes->isChecked());
        lines.setValue(date, StateYes->isChecked() ? QVariant(StateDate->date().startOfDay()) : QVariant());
        if (sale_) {
            lines.setValue(QStringLiteral("Largess"), GiftYes->isChecked());
            // An empty salesman id is stored as null rather than as an empty string.
            lines.setValue(QStringLiteral("ClerkID"), salesmanId_.isEmpty() ? QVariant() : QVariant(salesmanId_));
        }
        lines.setValue(QStringLiteral("Remark"), Memo->toPlainText());
        lines.setValue(QStringLiteral("IMEI"), IMEI->text().trimmed());
        // On a sale, an empty SN box leaves SN untouched; other bills always write it, empty or
        // not.
        if (!SN->text().isEmpty() || !sale_)
            lines.setValue(QStringLiteral("SN"), SN->text());
    });
    // On failure every box keeps its text, so the user can correct it and confirm again.
    if (!stored)
        return false;
    // Only IMEI and SN are cleared. Goods, price, states, date and memo stay for the next handset.
    IMEI->clear();
    SN->clear();
    IMEI->setFocus();
    return true;
}

// ---- buyer ------------------------------------------------------------------------------

TFSell_client_data::TFSell_client_data(AppContext &app, const QVariant &buyerId, QWidget *parent)
    : QDialog(parent), app_(app), buyerId_(buyerId)
{
    setObjectName(QStringLiteral("TFSell_client_data"));
    setWindowTitle(QStringLiteral("顾客资料"));
    BuyerName = edit(this, QStringLiteral("BuyerName"));
    holdTextWidth(BuyerName, 48);
    IDCard = edit(this, QStringLiteral("IDCard"));
    holdTextWidth(IDCard, 30);
    Mail = edit(this, QStringLiteral("Mail"));
    holdTextWidth(Mail, 20);
    Address = edit(this, QStringLiteral("Address"));
    holdTextWidth(Address, 48);
    Phone = edit(this, QStringLiteral("Phone"));
    holdTextWidth(Phone, 50);
    OkButton = makeButton(this, QStringLiteral("OkButton"), QStringLiteral("确定"));
    CancelButton = makeButton(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("顾客名称："), BuyerName);
    form->addRow(QStringLiteral("身份证号："), IDCard);
    form->addRow(QStringLiteral("邮编："), Mail);
    form->addRow(QStringLiteral("联系地址："), Address);
    form->addRow(QStringLiteral("联系电话："), Phone);
    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(buttonRow(OkButton, CancelButton));

    // An id that matches no Buyer row is dropped, so confirm inserts a new buyer instead of
    // updating nothing.
    if (!buyerId_.isNull()) {
        const RowSet rs = app_.data.ADOConnection1.query(
            QStringLiteral("Select BuyerName,IDCard,Mail,Address,Phone From Buyer Where BuyerID=:id"), {{QStringLiteral("id"), buyerId_}});
        if (!rs.isEmpty()) {
            BuyerName->setText(rs.value(0, 0).toString());
            IDCard->setText(rs.value(0, 1).toString());
            Mail->setText(rs.value(0, 2).toString());
            Address->setText(rs.value(0, 3).toString());
            Phone->setText(rs.value(0, 4).toString());
        } else {
            buyerId_ = QVariant();
        }
    }
    connect(OkButton, &QPushButton::clicked, this, &TFSell_client_data::confirm);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *keys = FormKeys::install(this, FormKeys::Defaults | FormKeys::ArrowsMove);
    // Enter in the last box saves, like the OK button.
    keys->bindEnter(Phone, [this] { confirm(); });
}

// A name is required. A null buyerId_ inserts a new buyer and keeps the BuyerID from
// insertReturningId; otherwise the same values update that row. Any DbError shows one message and
// keeps the dialog open with its text.
void TFSell_client_data::confirm()
{
    if (BuyerName->text().trimmed().isEmpty()) {
        app_.dialogs.warn(this, QStringLiteral("请输入顾客名称。"));
        return;
    }
    Database &db = app_.data.ADOConnection1;
    const Params values{{QStringLiteral("n"), BuyerName->text()},
                        {QStringLiteral("c"), IDCard->text()},
                        {QStringLiteral("m"), Mail->text()},
                        {QStringLiteral("a"), Address->text()},
                        {QStringLiteral("p"), Phone->text()}};
    try {
        if (buyerId_.isNull()) {
            buyerId_ = db.insertReturningId(QStringLiteral("Insert Into Buyer(BuyerName,IDCard,Mail,Address,Phone) Values(:n,:c,:m,:a,:p)"),
                                            values, QStringLiteral("BuyerID"));
        } else {
            // The update reuses the insert's parameters and adds the id for its WHERE clause.
            Params p = values;
            p.append({QStringLiteral("id"), buyerId_});
            db.exec(QStringLiteral("Update Buyer Set BuyerName=:n,IDCard=:c,Mail=:m,Address=:a,Phone=:p Where BuyerID=:id"), p);
        }
    } catch (const DbError &) {
        app_.dialogs.error(this, QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
        return;
    }
    accept();
}

// ---- sale record ------------------------------------------------------------------------

TFGoods_client_data::TFGoods_client_data(AppContext &app, const QString &imei, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFGoods_client_data"));
    setWindowTitle(QStringLiteral("销售资料"));
    // The latest sale: a handset sold, returned and sold again shows its second buyer.
    const RowSet rs = app.data.ADOConnection1.query(QStringLiteral("Select SD.*,Buyer.BuyerName,Buyer.Phone As BuyerPhone "
                                                                   "From SellDetail AS SD "
                                                                   "LEFT JOIN Buyer ON Buyer.BuyerID=SD.BuyerID "
                                                                   "Where IMEI=:IMEI AND IMEI<>'' ORDER BY SD.RecordID DESC"),
                                                    {{QStringLiteral("IMEI"), imei}});
    // Reads a column of the first row, the newest sale by RecordID. With no sale, every value is
    // null and every field shows empty. Because of IMEI<>'', an empty imei never matches a line
    // without one.
    auto v = [&](const char *column) { return rs.isEmpty() ? QVariant() : rs.value(0, QString::fromLatin1(column)); };
    // Shows the text in a selectable label and records the caption with its label in values_,
    // which shown searches.
    auto add = [this](QFormLayout *form, const QString &caption, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption + QStringLiteral("："), label);
        values_.append({caption, label});
    };
    auto *buyer = new QGroupBox(QStringLiteral(" 顾客资料 "), this);
    auto *bf = new QFormLayout(buyer);
    add(bf, QStringLiteral("顾客姓名"), sqlvalue::toString(v("BuyerName")));
    add(bf, QStringLiteral("联系电话"), sqlvalue::toString(v("BuyerPhone")));
    auto *sale = new QGroupBox(QStringLiteral(" 购机资料 "), this);
    auto *sf = new QFormLayout(sale);
    add(sf, QStringLiteral("销售单据号"), sqlvalue::toString(v("OrderID")));
    const QDateTime date = sqlvalue::toDateTime(v("GatheringDate"));
    add(sf, QStringLiteral("购买日期"), date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    add(sf, QStringLiteral("商品名称"), sqlvalue::toString(v("MerchandiseName")));
    // A null ClerkID shows empty rather than being looked up.
    add(sf, QStringLiteral("业务员"), v("ClerkID").isNull() ? QString() : GetClerkName(app.data, sqlvalue::toString(v("ClerkID"))));
    add(sf, QStringLiteral("颜色"), GetColorName(app.data, sqlvalue::toInt(v("MerchandiseColorID"))));
    add(sf, QStringLiteral("规格"), sqlvalue::toString(v("Spec")));
    add(sf, QStringLiteral("IMEI号"), sqlvalue::toString(v("IMEI")));
    add(sf, QStringLiteral("配置"), GetConfigName(app.data, sqlvalue::toInt(v("MerchandiseConfigID"))));
    // Price and gift are shown only when a sale was found, so no sale shows blanks rather than
    // values made from nulls.
    add(sf, QStringLiteral("单价"), rs.isEmpty() ? QString() : Money::fromVariant(v("Cost")).toDisplay());
    add(sf, QStringLiteral("S/N号"), sqlvalue::toString(v("SN")));
    add(sf, QStringLiteral("赠品"), rs.isEmpty() ? QString() : (sqlvalue::toBool(v("Largess")) ? QStringLiteral("有") : QStringLiteral("无")));
    auto *ok = makeButton(this, QStringLiteral("OkButton"), QStringLiteral("确定"));
    auto *cancel = makeButton(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *l = new QVBoxLayout(this);
    l->addWidget(buyer);
    l->addWidget(sale);
    l->addLayout(buttonRow(ok, cancel));
    // Only Esc is bound; Enter has no key binding here.
    FormKeys::install(this, FormKeys::EscCloses);
}

// Returns the text of the first label recorded under this caption, or an empty string for a
// caption the dialog never added.
QString TFGoods_client_data::shown(const QString &caption) const
{
    for (const auto &[c, label] : values_)
        if (c == caption)
            return label->text();
    return {};
}
