/*
 * Builds the single window behind each number bill, where a NumberBillKind decides which header
 * boxes, footer account box, columns and behaviours appear. The lines live in BillFrame's lines_
 * dataset: calcLine fills the computed columns, checkLine refuses a post by throwing AbortError,
 * and fieldChanged looks a typed number up in the bill's warehouse for the non-stock-in kinds.
 * Stock-in lines come from a batch dialog through appendBatchLine, while the other kinds take
 * warehouse numbers through pickNumbers and takeNumbers. settingNumber_ mutes fieldChanged while
 * the window writes numbers itself. saveBill resolves the header and lines, posts them, then
 * starts the next bill.
 */
#include "number_bill_window.h"

#include "app_context.h"
#include "bill_dialogs.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "guard.h"
#include "helpers.h"
#include "number_add.h"
#include "number_bill_save.h"
#include "number_select.h"
#include "number_type.h"
#include "select_dropdown.h"
#include "tfdata.h"
#include "widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

const QString kNumber = QStringLiteral("Number");
const QString kNotInStock = QStringLiteral("库存中没有该号码。");

bool blank(const QString &s)
{
    return s.trimmed().isEmpty();
}

// Number bills show a storehouse but no partner, with the handler row not placed first.
BillHeaderLayout headerOf(const NumberBillKind &kind)
{
    return {.windowName = kind.windowName,
            .caption = kind.caption,
            .dateLabel = kind.dateLabel,
            .hasPartner = false,
            .partnerLabel = {},
            .hasStorehouse = true,
            .storehouseLabel = kind.storehouseLabel,
            .clerkLabel = QStringLiteral("经手人："),
            .clerkFirst = false,
            .dateColumn = kind.dateColumn};
}

// An empty combo box carrying the given object name; the constructor fills it afterwards.
QComboBox *pickOnly(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

TFNumberBill::TFNumberBill(AppContext &app, const NumberBillKind &kind, QWidget *parent)
    : BillFrame(app, headerOf(kind), parent), kind_(kind)
{
    holdTextWidth(Edit4, 255);
    // Only stock-in gets the type box and only a kind with a receiving warehouse gets InStoreBox;
    // both are placed at row 1, columns 4 and 5.
    if (kind.isStockIn()) {
        TypeBox = pickOnly(this, "TypeBox");
        headerLayout_->addWidget(new QLabel(QStringLiteral("类型："), this), 1, 4);
        headerLayout_->addWidget(TypeBox, 1, 5);
    }
    if (kind.hasInStorehouse()) {
        InStoreBox = pickOnly(this, "InStoreBox");
        headerLayout_->addWidget(new QLabel(kind.inStorehouseLabel, this), 1, 4);
        headerLayout_->addWidget(InStoreBox, 1, 5);
    }
    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("摘要："), this));
    footer->addWidget(Edit4, 1);
    if (kind.isSale()) {
        AccountBox = pickOnly(this, "AccountBox");
        footer->addWidget(new QLabel(QStringLiteral("资金帐户："), this));
        footer->addWidget(AccountBox);
    }

    makeButtons();
    auto *buttons = new QHBoxLayout;
    // Only the picking kinds get the hint, because multi-selection matters only when numbers are
    // chosen.
    if (!kind.isStockIn())
        buttons->addWidget(new QLabel(QStringLiteral("注：可按着Ctrl键对号码进行多选"), this));
    buttons->addStretch();
    for (QPushButton *b : {DeleteButton, SaveButton, PrintButton, AddButton, CloseButton, ExportButton})
        buttons->addWidget(b);
    layOut({}, {footer, buttons});

    connectCommon(true);
    // A double click on a cell with an ellipsis is left to ellipsis(); any other cell adds a line.
    connect(DBGridEh1, &DBGrid::cellDoubleClicked, this, [this](const QString &field) {
        if (!DBGridEh1->hasEllipsis(field))
            guard::run(app_.dialogs, this, [this] { addLine(); });
    });
    // The filter is needed for eventFilter's Enter handling in 号码.
    DBGridEh1->view()->installEventFilter(this);
    // Multi-selection lets removeLine delete several selected rows at once.
    DBGridEh1->setMultiSelect(true);

    // Opening: the boxes with their first entries, the date, the next number, no lines.
    FillStorehouseCombo(app_.data, ComboBox1);
    FillClerkCombo(app_.data, ComboBox2, app_.vars.CurClerkID);
    if (TypeBox) {
        FillNumberTypeList(app_.data, TypeBox);
        // The first type is preselected so a stock-in header is not blank when it opens.
        if (TypeBox->count() > 0)
            TypeBox->setCurrentIndex(0);
    }
    if (InStoreBox)
        FillStorehouseCombo(app_.data, InStoreBox);
    if (AccountBox)
        FillAccountCombo(app_.data, AccountBox);
    openBill(kind_.masterTable, kind_.detailTable);
    // LineID and the sale's two name columns are calculated, never stored; calcLine fills them on
    // every row.
    lines_->addCalculatedField(QStringLiteral("LineID"), QStringLiteral("行号"));
    if (kind_.isSale())
        for (const char *name : {"ClerkName", "BuyerName"})
            lines_->addCalculatedField(QString::fromLatin1(name), {}, ColumnKind::Text);
    // The three hooks are set after openBill and before openLines.
    lines_->onCalcFields = [this](DataSet &ds, int row) { calcLine(ds, row); };
    lines_->beforePost = [this](DataSet &ds) { checkLine(ds); };
    lines_->onFieldChanged = [this](DataSet &ds, const QString &field) { fieldChanged(ds, field); };
    // Only columns flagged summed get the money format.
    for (const NumberColumn &c : kind_.columns)
        if (c.summed)
            DBGridEh1->setNumberFormat(c.field, NumberFormat::money());
    openLines();
    resize(792, 473);
}

void TFNumberBill::showLines()
{
    showLineColumns(kind_.columns, {QStringLiteral("LineID")});
}

void TFNumberBill::focusLines()
{
    DBGridEh1->focusField(kNumber);
}

void TFNumberBill::calcLine(DataSet &ds, int row)
{
    // LineID is the 1-based position, so row 0 shows 1 and row 4 shows 5.
    ds.setValueAt(row, ds.fieldIndex(QStringLiteral("LineID")), row + 1);
    if (!kind_.isSale())
        return;
    const QVariant clerk = ds.valueAt(row, ds.fieldIndex(QStringLiteral("ClerkID")));
    const QVariant buyer = ds.valueAt(row, ds.fieldIndex(QStringLiteral("BuyerID")));
    // The names follow the IDs: a blank ClerkID gives an empty name instead of a lookup, and
    // BuyerID must be non-null and non-blank before it is read as an int.
    ds.setValueAt(row, ds.fieldIndex(QStringLiteral("ClerkName")),
                  blank(sqlvalue::toString(clerk)) ? QString()
                                                   : GetClerkName(app_.data, sqlvalue::toString(clerk)));
    ds.setValueAt(row, ds.fieldIndex(QStringLiteral("BuyerName")),
                  buyer.isNull() || blank(sqlvalue::toString(buyer))
                      ? QString()
                      : GetBuyerName(app_.data, sqlvalue::toInt(buyer)));
}

QStringList TFNumberBill::otherNumbers() const
{
    QStringList out;
    const int f = lines_->fieldIndex(kNumber);
    // The line being typed is the one a choice replaces.
    const int replaced = lines_->isEditing() ? lines_->recNo() : -1;
    for (int row = 0; row < lines_->recordCount(); ++row)
        if (row != replaced) {
            // Numbers are compared trimmed, and blank lines are skipped so they never exclude
            // anything.
            const QString n = sqlvalue::toString(lines_->valueAt(row, f)).trimmed();
            if (!n.isEmpty())
                out << n;
        }
    return out;
}

int TFNumberBill::otherRowOf(const QString &number) const
{
    const int f = lines_->fieldIndex(kNumber);
    // As in otherNumbers, the row being edited is skipped so a line never clashes with itself. For
    // example, if row 0 holds 123 and row 1 is being edited to 123, the result is 0.
    const int own = lines_->isEditing() ? lines_->recNo() : -1;
    for (int row = 0; row < lines_->recordCount(); ++row)
        if (row != own && sqlvalue::toString(lines_->valueAt(row, f)).trimmed() == number)
            return row;
    return -1;
}

void TFNumberBill::checkLine(DataSet &ds)
{
    const QString number = ds.text(kNumber).trimmed();
    // An empty number stops the post. The other kinds also drop the edit, while stock-in leaves it
    // open for typing.
    if (number.isEmpty()) {
        app_.dialogs.warn(this, QStringLiteral("请输入号码。"));
        if (!kind_.isStockIn())
            ds.cancel();
        // Throwing is how this beforePost hook refuses the line.
        throw AbortError();
    }
    // One number once a bill: the second line would find no stock at the save.
    if (const int row = otherRowOf(number); row >= 0) {
        app_.dialogs.warn(this, numberTwiceMessage(number, row));
        DBGridEh1->focusField(kNumber);
        throw AbortError();
    }
    if (!kind_.isStockIn())
        return;
    // A number in stock cannot be bought in again.
    const bool inStock = !app_.data.ADOConnection1
                              .query(QStringLiteral("Select IMEI From StockDetail Where IMEI=:n"),
                                     {{QStringLiteral("n"), number}})
                              .isEmpty();
    if (inStock) {
        app_.dialogs.warn(this, QStringLiteral("号码：") + number + QStringLiteral("已存在。"));
        throw AbortError();
    }
}

void TFNumberBill::fieldChanged(DataSet &ds, const QString &field)
{
    // Only a Number the user typed on a non-stock-in bill is looked up. Writes made by the window
    // set settingNumber_, which also keeps the setValue calls below from re-entering here.
    if (settingNumber_ || kind_.isStockIn() || field.compare(kNumber, Qt::CaseInsensitive) != 0)
        return;
    const QString number = ds.text(kNumber).trimmed();
    if (number.isEmpty())
        return;
    // A number leaving the stock must be in the bill's warehouse; it brings its card.
    NumberCandidate found;
    settingNumber_ = true;
    // The search is limited to the storehouse named in ComboBox1; a hit copies its card number
    // into SN.
    if (findNumberInStore(app_.data.ADOConnection1, ComboBox1->currentText().trimmed(), number, &found)) {
        ds.setValue(QStringLiteral("SN"), found.sn);
    } else {
        // A miss clears the number, and checkLine then refuses to post a line with an empty
        // number.
        ds.setValue(kNumber, QVariant());
        // The flag is reset before the early return; otherwise every later change would be
        // skipped.
        settingNumber_ = false;
        app_.dialogs.inform(this, kNotInStock);
        return;
    }
    settingNumber_ = false;
}

void TFNumberBill::ellipsis(const QString &field)
{
    // Only sale lines have the clerk and buyer cells, and a current row is needed to write to.
    if (lines_->recNo() < 0 || !kind_.isSale())
        return;
    QWidget *anchor = cellAnchor();
    if (field == QLatin1String("ClerkName")) {
        QString clerk = lines_->text(QStringLiteral("ClerkID"));
        // PickClerk edits clerk in place and reports whether one was chosen. Only the ID is
        // written, and calcLine derives ClerkName from it.
        if (PickClerk(app_, anchor, clerk))
            lines_->setValue(QStringLiteral("ClerkID"), clerk);
    } else if (field == QLatin1String("BuyerName")) {
        TFSell_client_data dlg(app_, lines_->value(QStringLiteral("BuyerID")), this);
        if (app_.dialogs.exec(&dlg) == QDialog::Accepted)
            lines_->setValue(QStringLiteral("BuyerID"), dlg.buyerId());
    }
}

bool TFNumberBill::headerReadyForBatch()
{
    // The fields are checked in this order, and the first blank one is named and focused. For
    // example, an empty Enumber stops before the clerk is looked at. TypeBox is read directly
    // because this is only reached from stock-in, which creates it.
    const struct {
        QWidget *box;
        QString text;
        const char *message;
    } required[] = {{Enumber, Enumber->text(), "请输入单据号。"},
                    {ComboBox2, ComboBox2->currentText(), "请选择经手人。"},
                    {TypeBox, TypeBox->currentText(), "请选择类型。"},
                    {ComboBox1, ComboBox1->currentText(), "请选择收货仓库。"}};
    for (const auto &r : required)
        if (blank(r.text)) {
            app_.dialogs.inform(this, QString::fromUtf8(r.message));
            r.box->setFocus();
            return false;
        }
    return true;
}

bool TFNumberBill::appendBatchLine(const NumberBatchLine &line, const QVariant &cost)
{
    // The batch dialog calls this once per line. OrderID ties the line to the bill number in
    // Enumber.
    lines_->append();
    lines_->setValue(QStringLiteral("OrderID"), Enumber->text().trimmed());
    lines_->setValue(kNumber, line.number);
    lines_->setValue(QStringLiteral("SN"), line.sn);
    // With an invalid cost, Cost is left as the new line has it.
    if (cost.isValid())
        lines_->setValue(QStringLiteral("Cost"), cost);
    if (postEditedLine())
        return true;
    // A refused post, such as a duplicate or in-stock number from checkLine, cancels the appended
    // line so no half line is left. false tells the dialog.
    lines_->cancel();
    return false;
}

void TFNumberBill::addLine()
{
    if (kind_.isStockIn()) {
        // The header must be complete and any line being typed must be stored first, since the
        // batch lines are appended after it.
        if (!headerReadyForBatch() || !storeEditedLine(true))
            return;
        TFNumber_operation_add dlg(
            app_,
            [this](const NumberBatchLine &line, const QVariant &cost) { return appendBatchLine(line, cost); },
            this);
        app_.dialogs.exec(&dlg);
        // The footer sums are refreshed so they include the lines the dialog appended.
        DBGridEh1->refreshFooter();
        return;
    }
    // The other kinds search on the current line's number while it is being edited, and on an
    // empty fragment otherwise.
    pickNumbers(lines_->isEditing() ? lines_->text(kNumber) : QString());
}

void TFNumberBill::pickNumbers(const QString &fragment)
{
    // picking_ turns a second call into a no-op while the dialog is open; it is cleared once exec
    // returns.
    if (picking_)
        return;
    const QString store = ComboBox1->currentText().trimmed();
    if (store.isEmpty()) {
        app_.dialogs.warn(this, kind_.noStorehouse);
        return;
    }
    // Numbers already on the bill, apart from the line being typed, are kept out of the offer.
    const QStringList excluded = otherNumbers();
    // Kinds that stop early count the matching candidates first, so an empty warehouse or an
    // unmatched fragment gives a message instead of an empty dialog.
    if (kind_.stopsWithoutCandidates &&
        numberCandidateCount(app_.data.ADOConnection1, store, fragment, excluded) == 0) {
        app_.dialogs.warn(this, kNotInStock);
        return;
    }
    picking_ = true;
    TFNumber_select_number dlg(app_, kind_.selectTag, store, fragment, excluded, this);
    const bool chosen = app_.dialogs.exec(&dlg) == QDialog::Accepted;
    picking_ = false;
    if (chosen)
        takeNumbers(dlg.chosen());
}

void TFNumberBill::takeNumbers(const QList<NumberCandidate> &chosen)
{
    bool first = true;
    for (const NumberCandidate &c : chosen) {
        // The first fills the line being typed (or a blank one), the others get lines of their own.
        const bool fillCurrent =
            first && lines_->recNo() >= 0 && (lines_->isEditing() || blank(lines_->text(kNumber)));
        first = false;
        if (fillCurrent) {
            // A current blank line that is not in edit is put into edit so the values land on it.
            if (!lines_->isEditing())
                lines_->edit();
        } else {
            // Any line being typed is stored before a new one is appended; a refusal stops the
            // remaining choices.
            if (!storeEditedLine(true))
                return;
            lines_->append();
        }
        // The flag keeps fieldChanged from looking each number up again, because the candidate
        // already came from this warehouse with its SN.
        settingNumber_ = true;
        lines_->setValue(QStringLiteral("OrderID"), Enumber->text().trimmed());
        lines_->setValue(kNumber, c.number);
        lines_->setValue(QStringLiteral("SN"), c.sn);
        if (kind_.copiesRemark)
            lines_->setValue(QStringLiteral("Remark"), c.remark);
        settingNumber_ = false;
        // A refused post, such as a number already on another line, ends the loop; lines taken
        // earlier stay.
        if (!postEditedLine())
            return;
    }
    DBGridEh1->refreshFooter();
    // On into the line just taken, past its number: Enter there must not pick again.
    if (!chosen.isEmpty())
        DBGridEh1->focusField(fieldAfterCard());
}

QString TFNumberBill::fieldAfterCard() const
{
    // The first visible, editable column after SN is returned. For columns Number, SN, Cost,
    // Remark the result is Cost, and with no such column it is Number.
    bool pastCard = false;
    for (const NumberColumn &c : kind_.columns) {
        if (pastCard && c.visible && !c.readOnly)
            return c.field;
        pastCard = pastCard || c.field == QLatin1String("SN");
    }
    return kNumber;
}

void TFNumberBill::removeLine()
{
    QList<int> rows = DBGridEh1->selectedRows();
    // A line still being inserted is removed alone, whatever else is selected.
    if (lines_->isEditing() && lines_->state() == DataSet::State::Insert)
        rows = {lines_->recNo()};
    // Rows are deleted from the highest down, so deleting one never shifts the rows still to go.
    // For example, {1, 3} deletes 3 and then 1.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        if (lines_->moveTo(row))
            lines_->remove();
}

bool TFNumberBill::lineUnfinished() const
{
    // A line counts as unfinished while its number is blank.
    return blank(lines_->text(kNumber));
}

bool TFNumberBill::saveBill()
{
    // Nothing is checked or written if the user declines.
    if (!confirmSave())
        return false;
    // A handler typed and saved by Ctrl+S without leaving the box counts too.
    resolveClerk();

    NumberBillHeader h;
    h.orderId = Enumber->text().trimmed();
    // The picked date is combined with the current time of day.
    h.date = QDateTime(DateTimePicker1->date(), app_.clock.now().time());
    if (TypeBox)
        h.numberType = TypeBox->currentText().trimmed();
    h.storehouseName = ComboBox1->currentText().trimmed();
    if (InStoreBox)
        h.inStorehouseName = InStoreBox->currentText().trimmed();
    // The clerk is empty when the box is blank; otherwise it is the current clerk ID as left by
    // resolveClerk above.
    h.clerkId = blank(ComboBox2->currentText()) ? QString() : app_.vars.CurClerkID;
    h.resume = Edit4->text();
    if (AccountBox)
        h.accountName = AccountBox->currentText();
    Database &db = app_.data.ADOConnection1;
    // A refused line is said with the cursor on it.
    auto lineRefused = [this](const NumberLineRefusal &r) {
        app_.dialogs.warn(this, r.message());
        lines_->moveTo(r.row());
        DBGridEh1->focusField(kNumber);
        return false;
    };
    ResolvedNumberBill bill;
    // resolveNumberBill gets two callbacks. One checks the password and asks only while
    // passwordFlag_ is set; the other stores the typed line.
    try {
        // The line being typed is stored after the warehouse checks, before the line checks.
        bill = resolveNumberBill(
            db, kind_, h, *lines_,
            [this] { return !passwordFlag_ || CheckClerkPassword(app_, this, app_.vars.CurClerkID); },
            [this] { return storeEditedLine(true); });
    } catch (const NumberLineRefusal &r) {
        return lineRefused(r);
    } catch (const BillRefusal &r) {
        // A refusal from the resolve step that has no message is returned silently.
        if (!r.message().isEmpty())
            app_.dialogs.inform(this, r.message());
        return false;
    }
    // The password was given: another save of this bill does not ask again.
    passwordFlag_ = false;

    try {
        // pause lives until the try block ends, whether or not the post throws.
        const GridPause pause(DBGridEh1);
        postNumberBill(db, kind_, bill, *lines_);
    } catch (const NumberLineRefusal &r) {
        return lineRefused(r);
    } catch (const BillRefusal &r) {
        app_.dialogs.inform(this, r.message());
        return false;
    } catch (const DbError &e) {
        // The stock-in tells what the server said; the others their fixed text.
        if (kind_.isStockIn())
            app_.dialogs.error(this, e.message());
        else
            app_.dialogs.say(this, guard::kSaveFailed);
        return false;
    }
    app_.dialogs.inform(this, QStringLiteral("单据保存成功。"));
    // The next bill: the stock-in starts afresh, the others keep their header.
    if (kind_.isStockIn())
        DateTimePicker1->setDate(app_.clock.now().date());
    // Runs after the date is reset, so a stock-in's next bill starts on today's date.
    startNextBill();
    return true;
}

bool TFNumberBill::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in 号码 of the transfer and loss opens the selection on what is typed.
    if (kind_.enterInNumberPicks && watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        // Only Enter in the 号码 column is taken; every other key, and every other widget, goes to
        // BillFrame.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            DBGridEh1->currentField().compare(kNumber, Qt::CaseInsensitive) == 0) {
            // What is typed is a fragment to look for, not a number to check.
            GridView *view = DBGridEh1->view();
            QString typed = lines_->recNo() >= 0 ? lines_->text(kNumber) : QString();
            // When the cell editor is open, its text wins over the stored value. It is cleared and
            // committed so the fragment is never written as the line's number.
            if (auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(view->currentIndex()))) {
                typed = editor->text();
                editor->clear();
                view->commitEditor();
            }
            guard::run(app_.dialogs, this, [&] { pickNumbers(typed); });
            // Returning true consumes Enter, so the grid does not act on it as well.
            return true;
        }
    }
    return BillFrame::eventFilter(watched, event);
}
