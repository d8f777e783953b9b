/*
 * TFGoodsBill is one window for every goods bill kind, shaped entirely by a GoodsBillKind. The
 * constructor lays out the footer and buttons the kind asks for, fills the combos, opens the
 * master and detail tables, and hooks the line set's calculate, new-record, change and before-post
 * callbacks. Double-clicks and the add button pick goods, either from the catalogue or from the
 * chosen warehouse's stock, and write the picked MerchandiseID into the current or a new line.
 * Kinds valued from cost layers revalue their lines whenever the warehouse changes or a line is
 * deleted.
 */
#include "goods_bill_window.h"

#include "app_context.h"
#include "bill_dialogs.h"
#include "bill_line_value.h"
#include "bill_pickers.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "goods_bill_save.h"
#include "goods_bills_more.h"
#include "guard.h"
#include "helpers.h"
#include "numeric_edit.h"
#include "report_preview.h"
#include "schema/schema.h"
#include "small_dialogs.h"
#include "tfdata.h"
#include "value_marks.h"
#include "window_catalog.h"

#include "widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The handset serial column. The grid hint, the Amount lock and the focus after adding a line all
// use it.
const QString kIMEI = QStringLiteral("IMEI");

} // namespace

namespace {

// Copies the kind's header settings into the layout the BillFrame base is built from.
BillHeaderLayout headerOf(const GoodsBillKind &kind)
{
    return {.windowName = kind.windowName,
            .caption = kind.caption,
            .dateLabel = kind.dateLabel,
            .hasPartner = kind.hasPartner,
            .partnerLabel = kind.partnerLabel,
            .hasStorehouse = kind.hasStorehouse,
            .storehouseLabel = kind.storehouseLabel,
            .clerkLabel = kind.clerkLabel,
            .dateColumn = kind.dateColumn};
}

} // namespace

// The steps run in a fixed order: layout, buttons, signal hookups, combos, opening the tables,
// calculated fields and callbacks, then openLines. The callbacks are set before openLines so they
// apply to the lines it opens.
TFGoodsBill::TFGoodsBill(AppContext &app, const GoodsBillKind &kind, QWidget *parent)
    : BillFrame(app, headerOf(kind), parent), kind_(kind)
{
    useHooks(kind);
    setSizeGripEnabled(true);
    // Each edit box is held to its schema column's width only when the schema gives a positive
    // one.
    if (const int width = schema::columnWidth(kind.masterTable, QStringLiteral("OrderID")); width > 0)
        holdTextWidth(Enumber, width);
    if (const int width = schema::columnWidth(QStringLiteral("Client"), QStringLiteral("ClientName")); width > 0)
        holdTextWidth(Edit1, width);
    if (const int width = schema::columnWidth(kind.masterTable, QStringLiteral("Resume")); width > 0)
        holdTextWidth(Edit4, width);
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    NumEdit1 = new NumericEdit(NumberFormat::money(), this);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setMaxLength(15);
    // Shows the amount left owing, starting at 0.00.
    Label11 = new QLabel(QStringLiteral("0.00"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    auto *footer = new QGridLayout;
    // The resume edit spans footer columns 1 to 5. Kinds without a resume hide it, but it still
    // exists for shared code.
    if (kind.hasResume) {
        footer->addWidget(new QLabel(QStringLiteral("摘要："), this), 0, 0);
        footer->addWidget(Edit4, 0, 1, 1, 5);
    } else {
        Edit4->hide();
    }
    if (kind.hasMoney) {
        footer->addWidget(new QLabel(QStringLiteral("资金帐户："), this), 1, 0);
        footer->addWidget(ComboBox3, 1, 1);
        footer->addWidget(new QLabel(kind.settledLabel, this), 1, 2);
        footer->addWidget(NumEdit1, 1, 3);
        footer->addWidget(new QLabel(kind.openLabel, this), 1, 4);
        footer->addWidget(Label11, 1, 5);
    } else {
        ComboBox3->hide();
        NumEdit1->hide();
        Label11->hide();
    }

    makeButtons();
    BatchButton = makeButton(this, QStringLiteral("BatchButton"), QStringLiteral("成批增加"));
    BatchButton->setVisible(kind.hasBatchEntry);
    // The same list sets both the tab chain and the left-to-right order of the buttons.
    const QList<QWidget *> order{PrintButton, ExportButton, SaveButton, BatchButton, AddButton, DeleteButton, CloseButton};
    chainTabs(order);
    auto *buttons = new QHBoxLayout;
    for (QWidget *b : order)
        buttons->addWidget(b);
    for (const BillButton &extra : kind.extraButtons) {
        QPushButton *b = makeButton(this, extra.objectName, extra.caption);
        // Inserting at count minus one puts each extra button before CloseButton, since the
        // stretch is added only afterwards.
        buttons->insertWidget(buttons->count() - 1, b);
        connect(b, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this, action = extra.action] {
            action(app_, this, *lines_);
        }));
    }
    buttons->addStretch();
    layOut({buttons}, {footer});

    connectCommon(true);
    deleteFromTextBoxes();
    connect(BatchButton, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this] { batchAdd(); }));
    connect(NumEdit1, &QLineEdit::textEdited, this, &TFGoodsBill::settledEdited);
    // Read-only bills ignore double-clicks. Kinds without goods lines pick again only on a pick
    // field, and only when the first pick field is not locked on the current row.
    connect(DBGridEh1, &DBGrid::cellDoubleClicked, this, [this](const QString &field) {
        if (isReadOnly())
            return;
        if (!kind_.goodsLines()) {
            // Picking writes the first of the pick fields: not where that is locked.
            if (picksAt(field) &&
                !(kind_.cellLocked && kind_.cellLocked(*lines_, lines_->recNo(), kind_.pickFields.first(), isModifying())))
                guard::run(app_.dialogs, this, [this] { pickAgain(); });
            return;
        }
        // With no pick fields listed, any column except ColorName, SalesmanName and BuyerName
        // replaces the goods; ellipsis handles those three. Otherwise the field must be listed,
        // compared without case.
        const bool picks = kind_.pickFields.isEmpty()
                               ? field != QLatin1String("ColorName") && field != QLatin1String("SalesmanName") &&
                                     field != QLatin1String("BuyerName")
                               : kind_.pickFields.contains(field, Qt::CaseInsensitive);
        if (picks)
            guard::run(app_.dialogs, this, [this] { replaceGoods(); });
    });

    // Opening: the combos, today's date, the next number, an empty set of lines.
    FillStorehouseCombo(app_.data, ComboBox1);
    FillAccountCombo(app_.data, ComboBox3);
    FillClerkCombo(app_.data, ComboBox2, app_.vars.CurClerkID);
    // Opens the tables before lines_ is used, since the calculated fields and callbacks below are
    // set on the set it opens.
    openBill(kind_.masterTable, kind_.detailTable);
    lines_->addCalculatedField(QStringLiteral("LineID"), QStringLiteral("行号"));
    for (const char *name : {"ColorName", "ConfigName", "SalesmanName", "BuyerName"})
        lines_->addCalculatedField(QString::fromLatin1(name), {}, ColumnKind::Text);
    // Parts lines have no handset columns: blanks for the shared line code to read, never written.
    if (kind_.plainStockOnly) {
        lines_->addCalculatedField(kIMEI, {}, ColumnKind::Text);
        lines_->addCalculatedField(QStringLiteral("MerchandiseConfigID"));
    }
    lines_->onCalcFields = [this](DataSet &ds, int row) { calcLine(ds, row); };
    lines_->onNewRecord = [this](DataSet &ds) { newLine(ds); };
    lines_->onFieldChanged = [this](DataSet &ds, const QString &field) { fieldChanged(ds, field); };
    lines_->beforePost = [this](DataSet &ds) { checkLine(ds); };
    // States with dates and the kind's trueByDefault fields start as true in lastLine_.
    for (const auto &state : kind_.statesWithDates)
        lastLine_.insert(state.first, true);
    for (const QString &f : kind_.trueByDefault)
        lastLine_.insert(f, true);
    openLines();
    if (kind_.valuedFromLayers) // the lines cost what the new warehouse holds
        connect(ComboBox1, &QComboBox::currentTextChanged, this, guard::slot(app_.dialogs, this, [this] {
            revalueLines(app_, *lines_, kind_, ComboBox1->currentText());
            recomputeTotal();
        }));
    DBGridEh1->setFieldHint(kIMEI, imeiHint);
    DBGridEh1->setNumberFormat(QStringLiteral("Amount"), NumberFormat::quantity());
    DBGridEh1->setNumberFormat(QStringLiteral("Cost"), NumberFormat::money());
    // The kind's own lock is asked first. On goods lines Amount is also locked whenever the IMEI
    // is not blank; an IMEI of " " trims to empty and leaves Amount editable.
    DBGridEh1->cellReadOnly = [this](int row, const QString &field) {
        if (kind_.cellLocked && kind_.cellLocked(*lines_, row, field, isModifying()))
            return true;
        return kind_.goodsLines() && field == QLatin1String("Amount") &&
               !sqlvalue::toString(lines_->valueAt(row, lines_->fieldIndex(kIMEI))).trimmed().isEmpty();
    };
    // The height is fixed at 473; the width comes from preferredWidth.
    resize(preferredWidth(), 473);
}

// Example: the visible columns add up to 900 plus the header, frame, margins and 24. On a screen
// 800 wide the width is capped to 800. The 792 floor is applied last, so it wins even on a
// narrower screen.
int TFGoodsBill::preferredWidth() const
{
    // Every visible column without a sideways scroll, within the screen.
    const QTableView *v = DBGridEh1->view();
    int width = v->verticalHeader()->sizeHint().width() + v->frameWidth() * 2 + 24;
    for (int c = 0; c < v->model()->columnCount(); ++c)
        if (!v->isColumnHidden(c))
            width += v->columnWidth(c);
    width += layout()->contentsMargins().left() + layout()->contentsMargins().right();
    if (const QScreen *screen = this->screen())
        width = std::min(width, screen->availableGeometry().width());
    return std::max(width, 792);
}

// hideFields hides every field first, then only the kind's columns are shown in the kind's order.
// Sums and ellipses are collected even for a column showField returns no field for.
void TFGoodsBill::showLines()
{
    hideFields();
    QStringList order, sums, ellipses;
    for (const BillColumn &c : kind_.columns) {
        if (c.summed)
            sums << c.field;
        if (c.ellipsis)
            ellipses << c.field;
        Field *f = showField(c.field, c.caption, c.visible);
        if (!f)
            continue;
        f->displayWidth = c.width;
        // An ellipsis column must stay editable for its button to work, even when the field is
        // read-only.
        if (c.ellipsis)
            f->readOnly = false;
        order << c.field;
    }
    for (const QString &money : {QStringLiteral("Cost"), QStringLiteral("TotalCost")})
        if (lines_->hasField(money))
            lines_->field(money).displayFormat = QStringLiteral("#,###.00");
    // The Largess flag shows as one of two texts through a true;false display format.
    if (lines_->hasField(QStringLiteral("Largess")))
        lines_->field(QStringLiteral("Largess")).displayFormat = QStringLiteral("有;无");
    // Both are calculated, so their cells stay read-only.
    for (const char *name : {"LineID", "ConfigName"})
        lines_->field(QString::fromLatin1(name)).readOnly = true;
    placeColumns(order, sums, ellipses);
    // fieldOfColumn is negative for a grid column with no field, and such a column keeps its
    // width.
    for (int i = 0; i < DBGridEh1->model()->columnCount(); ++i) {
        const int f = DBGridEh1->model()->fieldOfColumn(i);
        if (f >= 0 && lines_->fields()[f].displayWidth > 0)
            DBGridEh1->view()->setColumnWidth(i, lines_->fields()[f].displayWidth);
    }
}

// Nothing happens when the current line cannot be stored and a new one appended. On receipts the
// cursor goes to the colour; otherwise it goes to the IMEI.
void TFGoodsBill::appendLine(const QString &goodsId)
{
    if (!storeAndAppend())
        return;
    lines_->setValue(QStringLiteral("MerchandiseID"), goodsId);
    DBGridEh1->focusField(kind_.flow == StockFlow::In ? QStringLiteral("ColorName") : kIMEI);
}

// With no lines there is nothing to edit, so a first line is appended instead.
void TFGoodsBill::setLineGoods(const QString &goodsId)
{
    if (lines_->isEmpty()) {
        appendLine(goodsId);
        return;
    }
    lines_->edit();
    lines_->setValue(QStringLiteral("MerchandiseID"), goodsId);
}

// Receipts and catalogue kinds pick from the catalogue; others pick from the stock of the
// warehouse named in ComboBox1. The picker leaves its choice in app_.vars.SelMerchandiseID.
void TFGoodsBill::replaceGoods()
{
    const bool picked = kind_.flow == StockFlow::In || kind_.pickFromCatalogue
                            ? pickCatalogueGoods(app_, this)
                            : pickStockGoods(app_, this, ComboBox1->currentText());
    if (picked)
        setLineGoods(app_.vars.SelMerchandiseID);
}

// Kinds without goods lines add their own picked lines. Goods kinds first need a bill number.
void TFGoodsBill::addLine()
{
    if (!kind_.goodsLines()) {
        addPickedLines();
        return;
    }
    if (!numberGiven())
        return;
    if (kind_.pickFromCatalogue) {
        // The new line starts with the goods last accepted; the picker may replace it.
        if (!storeAndAppend())
            return;
        if (pickCatalogueGoods(app_, this)) {
            lines_->setValue(QStringLiteral("MerchandiseID"), app_.vars.SelMerchandiseID);
        } else if (lines_->text(QStringLiteral("MerchandiseID")).trimmed().isEmpty()) {
            lines_->cancel();
            return;
        }
        DBGridEh1->focusField(QStringLiteral("Amount"));
        return;
    }
    const bool picked = kind_.flow == StockFlow::In ? pickCatalogueGoods(app_, this)
                                                    : pickStockGoods(app_, this, ComboBox1->currentText());
    if (picked)
        appendLine(app_.vars.SelMerchandiseID);
}

// The row is taken before deleting, so revaluing starts where the deleted line was. A DbError is
// shown to the user, and the revalue still runs.
void TFGoodsBill::removeLine()
{
    const int row = lines_->recNo();
    try {
        lines_->remove();
    } catch (const DbError &) {
        app_.dialogs.error(this, QStringLiteral("该信息正被其它表单使用或网络出现故障，不能删除。"));
    }
    if (kind_.valuedFromLayers) // the later lines take the units the deleted one claimed
        revalueLines(app_, *lines_, kind_, ComboBox1->currentText(), row);
}

void TFGoodsBill::ellipsis(const QString &field)
{
    // No current row means there is nothing to set.
    if (lines_->recNo() < 0)
        return;
    if (field == QLatin1String("ColorName")) {
        qlonglong colour = lines_->integer(QStringLiteral("MerchandiseColorID"));
        if (pickColour(app_, DBGridEh1->view()->viewport(), colour))
            lines_->setValue(QStringLiteral("MerchandiseColorID"), colour == 0 ? QVariant() : QVariant(colour));
    } else if (field == QLatin1String("SalesmanName")) {
        QString clerk = lines_->text(QStringLiteral("ClerkID"));
        if (pickClerk(app_, DBGridEh1->view()->viewport(), clerk))
            lines_->setValue(QStringLiteral("ClerkID"), clerk);
    } else if (field == QLatin1String("BuyerName")) {
        QVariant buyer = lines_->value(QStringLiteral("BuyerID"));
        TFSell_client_data dlg(app_, buyer, this);
        if (app_.dialogs.exec(&dlg) == QDialog::Accepted)
            lines_->setValue(QStringLiteral("BuyerID"), dlg.buyerId());
    }
}

void TFGoodsBill::batchAdd()
{
    // A line still being edited must be stored first; if it cannot be, no batch entry opens.
    if (!storeEditedLine(false))
        return;
    // A kind's own batch entry replaces the shared dialog.
    if (kind_.batchEntry) {
        kind_.batchEntry(app_, *this);
        return;
    }
    TFAddGoodsLines dlg(app_, *this);
    app_.dialogs.exec(&dlg);
}

bool TFGoodsBill::lineUnfinished() const
{
    // Only goods lines can be unfinished, meaning the goods ID or name is blank or the amount is
    // zero.
    return kind_.goodsLines() && (lines_->text(QStringLiteral("MerchandiseID")).trimmed().isEmpty() ||
                                  lines_->text(QStringLiteral("MerchandiseName")).trimmed().isEmpty() ||
                                  lines_->integer(QStringLiteral("Amount")) == 0);
}

void TFGoodsBill::focusLines()
{
    // Non-goods kinds focus the second column. value(1) gives an empty field name when the kind
    // has fewer than two columns.
    DBGridEh1->focusField(kind_.goodsLines() ? QStringLiteral("MerchandiseID") : kind_.columns.value(1).field);
}

void registerGoodsWindows(WindowCatalog &catalog)
{
    // The other goods bills are registered first, then the purchase and sale windows.
    registerMoreGoodsBills(catalog);
    catalog.addBill(QStringLiteral("进货单"), newBill<TFGoods_stock_form>);
    catalog.addBill(QStringLiteral("销售单"), newBill<TFGoods_sell>);
}
