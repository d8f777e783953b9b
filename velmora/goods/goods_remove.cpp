/*
 * The transfer window and its batch adding dialog, plus the registration of the seven thinner
 * goods-bill windows. TFGoods_remove keeps the base window's first warehouse and handler boxes as
 * the sending side and adds a receiving warehouse and a receiving clerk under them. receiverId_ is
 * set by resolveReceiver, checked at save in checkHandlers, written through completeHeader and
 * printed through addReportVariables. TFAdd_remove adds one line of quantity 1 for each IMEI
 * entered, to the lines of the bill it belongs to.
 */
#include "goods_bills_more.h"

#include "app_context.h"
#include "bill_dialogs.h"
#include "bill_pickers.h"
#include "dataset.h"
#include "dialogs.h"
#include "guard.h"
#include "goods_bill_save.h"
#include "helpers.h"
#include "keys.h"
#include "report_preview.h"
#include "tfdata.h"
#include "value_marks.h"
#include "widgets.h"
#include "window_catalog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFGoods_remove::TFGoods_remove(AppContext &app, QWidget *parent) : TFGoodsBill(app, transferBill(), parent), app_(app)
{
    // The transfer names its boxes its own way.
    ComboBox3->setObjectName(QStringLiteral("AccountBox"));
    // The account box gives up the name ComboBox3 first, so the sending warehouse can take it, and
    // the sending clerk then takes ComboBox1; each name ends up on the box the transfer calls by
    // that name.
    ComboBox1->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox2->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox4 = new QComboBox(this);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    ReceiverBox = new QComboBox(this);
    ReceiverBox->setObjectName(QStringLiteral("ComboBox2"));
    // Editable with no insert: a typed name never joins the list; it is resolved to a clerk when
    // editing ends or an item is activated.
    ReceiverBox->setEditable(true);
    ReceiverBox->setInsertPolicy(QComboBox::NoInsert);
    // The receiving side under the sending one.
    headerLayout_->addWidget(new QLabel(kind().toStorehouseLabel, this), 2, 0);
    headerLayout_->addWidget(ComboBox4, 2, 1);
    headerLayout_->addWidget(new QLabel(kind().receiverLabel, this), 2, 2);
    headerLayout_->addWidget(ReceiverBox, 2, 3);
    FillStorehouseCombo(app_.data, ComboBox4);
    FillClerkCombo(app_.data, ReceiverBox, receiverId_);

    // A change of either clerk asks the sending clerk's password again.
    connect(ReceiverBox, &QComboBox::currentTextChanged, this, [this] { setPasswordPending(); });
    // Leaving the text and picking from the list both resolve the receiver.
    const auto resolve = guard::slot(app_.dialogs, this, [this] { resolveReceiver(); });
    connect(ReceiverBox->lineEdit(), &QLineEdit::editingFinished, this, resolve);
    connect(ReceiverBox, &QComboBox::activated, this, resolve);
    // The window starts with the password pending.
    setPasswordPending();
}

void TFGoods_remove::resolveReceiver()
{
    QString name;
    // FindClerk turns the typed text into receiverId_ and the name shown.
    FindClerk(app_.data, ReceiverBox->currentText(), receiverId_, name);
    // Blocked so that writing the resolved name back emits no text change, and so does not set the
    // password pending again.
    const QSignalBlocker block(ReceiverBox);
    ReceiverBox->setEditText(name);
}

bool TFGoods_remove::checkHandlers()
{
    // Both boxes are resolved before the checks, so names typed and saved with a shortcut without
    // leaving the box count. The sending clerk is checked first; each side gives its own message
    // from the kind.
    resolveClerk();
    resolveReceiver();
    if (ComboBox2->currentText().trimmed().isEmpty()) {
        app_.dialogs.say(this, kind().messages.noClerk);
        return false;
    }
    if (ReceiverBox->currentText().trimmed().isEmpty()) {
        app_.dialogs.say(this, kind().messages.noReceiver);
        return false;
    }
    return true;
}

void TFGoods_remove::completeHeader(GoodsBillHeader &h)
{
    // Added to the header that currentHeader builds, so both the save-step checks and the write
    // see the receiving side.
    h.toStorehouseName = ComboBox4->currentText();
    h.receiverId = receiverId_;
}

// Called from print after it has set Client, Clerk and Account from the base boxes and before the
// kind's renames and filter. The transfer puts its own boxes under those names: StoreName is the
// receiving warehouse, Client the sending warehouse, Clerk the receiver and Account the sending
// clerk.
void TFGoods_remove::addReportVariables(ReportData &data)
{
    data.set(QStringLiteral("StoreName"), ComboBox4->currentText());
    data.set(QStringLiteral("Client"), ComboBox1->currentText());
    data.set(QStringLiteral("Clerk"), ReceiverBox->currentText());
    data.set(QStringLiteral("Account"), ComboBox2->currentText());
}

// ---- 成批增加 ---------------------------------------------------------------------------

namespace {
// A line edit with the given Latin-1 object name, read-only when asked.
QLineEdit *edit(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}
} // namespace

// Parented to the bill window; the read-only facts boxes are filled only by goodsChanged.
TFAdd_remove::TFAdd_remove(AppContext &app, TFGoodsBill &bill) : QDialog(&bill), app_(app), bill_(bill)
{
    setObjectName(QStringLiteral("TFAdd_remove"));
    setWindowTitle(QStringLiteral("增加商品资料"));
    GoodsID = edit(this, "GoodsID");
    SelectButton = makeButton(this, QStringLiteral("SelectButton"), QStringLiteral("选择"));
    GoodsName = edit(this, "GoodsName", true);
    Unit = edit(this, "Unit", true);
    Spec = edit(this, "Spec", true);
    Config = edit(this, "Config", true);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setMaximumHeight(50);
    IMEI = edit(this, "IMEI");
    SN = edit(this, "SN");
    watchImeiCheckDigit(IMEI);
    OkButton = makeButton(this, QStringLiteral("OkButton"), QStringLiteral("确定"));
    CancelButton = makeButton(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));

    auto *form = new QFormLayout;
    auto *goods = new QHBoxLayout;
    goods->addWidget(GoodsID);
    goods->addWidget(SelectButton);
    form->addRow(QStringLiteral("商品编号："), goods);
    form->addRow(QStringLiteral("商品名称："), GoodsName);
    form->addRow(QStringLiteral("单位："), Unit);
    form->addRow(QStringLiteral("规格："), Spec);
    form->addRow(QStringLiteral("配置："), Config);
    form->addRow(QStringLiteral("备注："), Memo);
    form->addRow(QStringLiteral("IMEI号："), IMEI);
    form->addRow(QStringLiteral("S/N号："), SN);
    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(buttonRow(OkButton, CancelButton));

    // A typed goods number is looked up when editing ends; the picker hands its choice over
    // through the shared SelMerchandiseID before the same lookup runs.
    connect(GoodsID, &QLineEdit::editingFinished, this, guard::slot(app_.dialogs, this, [this] { goodsChanged(); }));
    connect(SelectButton, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this] {
        if (pickCatalogueGoods(app_, this)) {
            GoodsID->setText(app_.vars.SelMerchandiseID);
            goodsChanged();
        }
    }));
    connect(OkButton, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this] { confirm(); }));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *keys = FormKeys::install(this, FormKeys::Defaults | FormKeys::ArrowsMove);
    // Enter in the IMEI box confirms, so handsets can be entered one after another without the
    // mouse.
    keys->bindEnter(IMEI, [this] { confirm(); });
}

void TFAdd_remove::goodsChanged()
{
    // confirm treats an empty goods name as no goods found, so this lookup is what makes a line
    // possible.
    ShowGoodsFacts(app_.data, GoodsID->text().trimmed(), GoodsName, Unit, Spec, Config);
}

// Each accepted IMEI becomes one line of quantity 1 carrying the goods number, the note and the
// IMEI; SN is written only when the box is not empty. The goods and note stay for the next
// handset, while IMEI and SN are cleared.
bool TFAdd_remove::confirm()
{
    if (GoodsName->text().trimmed().isEmpty()) {
        app_.dialogs.warn(this, QStringLiteral("商品名称不能为空。"));
        return false;
    }
    const bool stored = AppendBatchLine(*bill_.lines(), [this](DataSet &lines) {
        lines.setValue(QStringLiteral("MerchandiseID"), GoodsID->text().trimmed());
        lines.setValue(QStringLiteral("Amount"), 1);
        lines.setValue(QStringLiteral("Remark"), Memo->toPlainText());
        lines.setValue(QStringLiteral("IMEI"), IMEI->text().trimmed());
        if (!SN->text().isEmpty())
            lines.setValue(QStringLiteral("SN"), SN->text());
    });
    if (!stored)
        return false; // the handset stays in its box for correction
    IMEI->clear();
    SN->clear();
    IMEI->setFocus();
    return true;
}

void registerMoreGoodsBills(WindowCatalog &catalog)
{
    // Each entry pairs a menu caption with a factory that builds the window from the app and its
    // parent.
    auto add = [&catalog](const char *caption, QDialog *(*make)(AppContext &, QWidget *)) {
        catalog.addBill(QString::fromUtf8(caption), make);
    };
    add("进货退货单", [](AppContext &a, QWidget *p) -> QDialog * { return new TFGoods_stock_untread(a, p); });
    add("销售退货单", [](AppContext &a, QWidget *p) -> QDialog * { return new TFGoods_sell_untread(a, p); });
    add("调拨单", [](AppContext &a, QWidget *p) -> QDialog * { return new TFGoods_remove(a, p); });
    add("报溢单", [](AppContext &a, QWidget *p) -> QDialog * { return new TFGoods_overflow(a, p); });
    add("报损单", [](AppContext &a, QWidget *p) -> QDialog * { return new TFGoods_loss(a, p); });
    add("获赠单", [](AppContext &a, QWidget *p) -> QDialog * { return new TFGoods_gain(a, p); });
    add("赠送单", [](AppContext &a, QWidget *p) -> QDialog * { return new TFGoods_confer(a, p); });
}
