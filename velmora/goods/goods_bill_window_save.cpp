/*
 * Saves a goods bill from the window, reopens a saved bill for changing, and prints the bill. A
 * save goes saveBill → the kind's save steps (each header step through headerCheck) → writeBill.
 * writeBill reads the boxes through currentHeader, where a kind's window adds its own fields in
 * completeHeader, then resolves the bill, checks the credit limit and posts it. openSaved fills
 * savedNumber_, which is what isModifying tests; startNewBill clears it after a successful save,
 * so modify mode lasts for one save. Printing reads the same boxes into report variables that the
 * kind may rename or filter.
 */
#include "goods_bill_window.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "goods_bill_save.h"
#include "guard.h"
#include "helpers.h"
#include "numeric_edit.h"
#include "report_preview.h"
#include "small_dialogs.h"
#include "tfdata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Saving a bill from the window, a saved bill opened again, printing.

namespace {

// Stock-limit warnings are kept until the save is over: nobody is asked a
// question while the save holds its locks.
class CollectedWarnings : public store::StockWarnings {
public:
    // Only the text is kept; writeBill shows these texts one by one after postGoodsBill has
    // returned.
    void stockWarning(const store::StockWarning &w) override { texts << w.text(); }
    QStringList texts;
};

} // namespace

// Kinds marked plainSaveQuestion use the base window's question; the others use a TFrMessage
// dialog, and only Accepted counts as a yes.
bool TFGoodsBill::askSave()
{
    if (kind_.plainSaveQuestion)
        return confirmSave();
    TFrMessage confirm(this);
    return app_.dialogs.exec(&confirm) == QDialog::Accepted;
}

bool TFGoodsBill::saveBill()
{
    // The && order matters: writeBill runs only when every save step passed, so a refused step
    // stops the save before anything is resolved or written.
    return runSaveSteps() && writeBill();
}

// The partner step is checked here first, so an empty partner box gives the kind's noPartner
// message without calling checkGoodsBillStep. Every other refusal comes as a BillRefusal, whose
// message is shown before false is returned.
bool TFGoodsBill::headerCheck(SaveStep step)
{
    if (step == SaveStep::Partner && Edit1->text().trimmed().isEmpty()) {
        app_.dialogs.inform(this, kind_.messages.noPartner);
        return false;
    }
    try {
        checkGoodsBillStep(app_.data.ADOConnection1, kind_, currentHeader(), lines_->recordCount(), step);
        return true;
    } catch (const BillRefusal &r) {
        app_.dialogs.say(this, r.message());
        return false;
    }
}

GoodsBillHeader TFGoodsBill::currentHeader()
{
    // The settled and open amounts are left unset here; writeBill fills them in, while headerCheck
    // uses the header without them.
    GoodsBillHeader h;
    h.orderId = Enumber->text().trimmed();
    h.date = billDateTime();
    h.partnerName = Edit1->text().trimmed();
    h.clientId = partnerId_;
    h.storehouseName = ComboBox1->currentText();
    // The clerk is the shared CurClerkID, which openSaved sets to the reopened bill's clerk.
    h.clerkId = app_.vars.CurClerkID;
    h.accountName = ComboBox3->currentText();
    h.resume = Edit4->text();
    h.savedNumber = savedNumber_;
    // Called last, so a kind's window can add its fields (the transfer's receiving warehouse and
    // clerk) on top of the base fields.
    completeHeader(h);
    return h;
}

bool TFGoodsBill::writeBill()
{
    // An untouched settled box counts as nothing settled: it is filled with 0.00 and the open
    // label shows the whole total. For a total of 120.00 the label then reads 120.00.
    if (kind_.hasMoney && NumEdit1->text().trimmed().isEmpty()) {
        NumEdit1->setText(QStringLiteral("0.00"));
        Label11->setText(total_.toString(2));
    }
    bool settledOk = true;
    // A kind without money never reads the box; its settled and open amounts stay default Money.
    const Money settled = kind_.hasMoney ? NumEdit1->value(&settledOk) : Money();
    if (!settledOk) {
        // Never saved as 0: the clerk corrects the amount first.
        app_.dialogs.warn(this, QString(kind_.settledLabel).remove(QStringLiteral("：")) + QStringLiteral("不是正确的金额。"));
        NumEdit1->setFocus();
        return false;
    }

    GoodsBillHeader h = currentHeader();
    h.settled = settled;
    // The open amount is what remains unsettled: a total of 120.00 with 50.00 settled leaves 70.00
    // open.
    h.open = kind_.hasMoney ? total_ - settled : Money();
    Database &db = app_.data.ADOConnection1;
    ResolvedBill bill;
    try {
        // Resolving and the credit-limit check come before any write. A declined limit, a refusal
        // or a database error returns false with every box still as typed.
        bill = resolveGoodsBill(db, kind_, h, lines_->recordCount());
        if (!limitAccepted(withinCreditLimit(kind_, bill)))
            return false;
    } catch (const BillRefusal &r) {
        app_.dialogs.say(this, r.message());
        return false;
    } catch (const DbError &) {
        app_.dialogs.error(this, guard::kSaveFailed);
        return false;
    }

    CollectedWarnings warnings;
    try {
        // The pause lives only inside this try block, so it ends whether posting returns or
        // throws.
        const GridPause pause(DBGridEh1);
        // Warnings are collected only for kinds with warnsStockLimits; for the others the pointer
        // is null. A StockRefusal stops the save with its own message, and a database error shows
        // a fixed text followed by the error's message.
        postGoodsBill(db, kind_, bill, *lines_, kind_.warnsStockLimits ? &warnings : nullptr);
    } catch (const store::StockRefusal &r) {
        app_.dialogs.warn(this, r.message());
        return false;
    } catch (const DbError &e) {
        app_.dialogs.say(this, QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
        app_.dialogs.error(this, e.message());
        return false;
    }
    // Shown only after posting is over, one dialog per warning and before the success message.
    for (const QString &w : warnings.texts)
        app_.dialogs.warn(this, w);
    app_.dialogs.say(this, QStringLiteral("单据保存成功。"));
    // Reached only after a successful post; a failed save keeps the window as it was so the clerk
    // can correct it.
    startNewBill();
    return true;
}

// Besides the modify-mode reset, the password flag is cleared here (openSaved sets it), and a kind
// with newDateAfterSave moves the picker to today's date.
void TFGoodsBill::startNewBill()
{
    // The next save writes a new bill, never the one just changed.
    if (isModifying()) {
        savedNumber_.clear();
        lockSavedBill(false);
    }
    if (kind_.newDateAfterSave)
        DateTimePicker1->setDate(app_.clock.now().date());
    passwordFlag_ = false;
    startNextBill();
}

QDateTime TFGoodsBill::billDateTime() const
{
    // Example: a bill saved on day D at its own time T. While the picker still shows D, the save
    // writes D at T unchanged. Once the picker shows another day, that day is written with the
    // current clock time, as for any new bill.
    return isModifying() && savedDate_.date() == DateTimePicker1->date()
               ? savedDate_
               : QDateTime(DateTimePicker1->date(), app_.clock.now().time());
}

// A new bill's unsaved lines do not count here; only a reopened bill with pending line updates
// does.
bool TFGoodsBill::changesPending() const { return isModifying() && lines_->hasPendingUpdates(); }

// true locks the number, the partner and 选择 for a reopened bill; false unlocks them again.
void TFGoodsBill::lockSavedBill(bool on)
{
    Enumber->setEnabled(!on);
    Edit1->setEnabled(!on);
    SelectButton->setEnabled(!on);
}

// Kinds that are not modifiable, and numbers with no master row, return false before any box or
// member is changed. The date and clerk column names and the master table come from the kind.
bool TFGoodsBill::openSaved(const QString &number)
{
    if (!kind_.modifiable)
        return false;
    Database &db = app_.data.ADOConnection1;
    const RowSet m = db.query(QStringLiteral("select OrderID, %1, ClientID, %2 from %3 where OrderID=:o")
                                  .arg(kind_.dateColumn, kind_.clerkColumn, kind_.masterTable),
                              {{QStringLiteral("o"), number}});
    if (m.isEmpty())
        return false;
    // An edit in progress is cancelled so it is not carried over into the lines of the opened
    // bill.
    if (lines_->isEditing())
        lines_->cancel();
    // The number is taken from the row that was found, not from the argument.
    savedNumber_ = m.value(0, 0).toString();
    savedDate_ = sqlvalue::toDateTime(m.value(0, 1));
    Enumber->setText(savedNumber_);
    DateTimePicker1->setDate(savedDate_.date());
    partnerId_ = sqlvalue::toString(m.value(0, 2));
    // A bill without a partner shows an empty partner box rather than a looked-up name.
    Edit1->setText(partnerId_.isEmpty() ? QString() : GetClientName(app_.data, partnerId_));
    const QString clerk = sqlvalue::toString(m.value(0, 3));
    ComboBox2->setCurrentText(GetClerkName(app_.data, clerk));
    // The clerk box and the shared CurClerkID are both set, so currentHeader writes the saved
    // bill's clerk back.
    app_.vars.CurClerkID = clerk;
    lockSavedBill(true);
    openLines();
    passwordFlag_ = true; // the handler is confirmed again before the change is saved
    return true;
}

void TFGoodsBill::showSavedHeader(const QVariantMap &master)
{
    // The master's keys are looked up in lower case, so the kind's storehouse column name is
    // lowered to match.
    if (kind_.hasStorehouse)
        ComboBox1->setCurrentText(LookupStorehouseName(app_.data, master.value(kind_.storehouseColumn.toLower())));
    partnerId_ = sqlvalue::toString(master.value(QStringLiteral("clientid")));
    Edit1->setText(partnerId_.isEmpty() ? QString() : GetClientName(app_.data, partnerId_));
    // The account a bill without an account box keeps still prints under its name.
    const QVariant account = master.value(QStringLiteral("accountid"));
    // A null account shows as an empty name. The name is added to the box when missing, because
    // without a matching item setCurrentText would leave the box's selection unchanged.
    const QString accountName = account.isNull() ? QString() : LookupAccountName(app_.data, account);
    if (ComboBox3->findText(accountName) < 0)
        ComboBox3->addItem(accountName);
    ComboBox3->setCurrentText(accountName);
    // A saved bill shown read-only offers no batch adding.
    BatchButton->hide();
}

bool TFGoodsBill::checkHandlers()
{
    // A handler typed and saved by Ctrl+S without leaving the box counts too.
    resolveClerk();
    if (ComboBox2->currentText().trimmed().isEmpty()) {
        app_.dialogs.say(this, kind_.messages.noClerk);
        return false;
    }
    return true;
}

void TFGoodsBill::print()
{
    ReportData data;
    bool ok = false;
    // A settled amount that does not parse prints as zero in BigMoney, while Cost still prints the
    // box's text as it stands.
    const Money settled = Money::parse(NumEdit1->text(), &ok);
    data.set(QStringLiteral("TableID"), Enumber->text());
    data.set(QStringLiteral("TableDate"), DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")));
    if (!kind_.storehouseVariable.isEmpty())
        data.set(kind_.storehouseVariable, ComboBox1->currentText());
    data.set(QStringLiteral("Client"), Edit1->text());
    data.set(QStringLiteral("Clerk"), ComboBox2->currentText());
    data.set(QStringLiteral("Resume"), Edit4->text());
    data.set(QStringLiteral("Account"), ComboBox3->currentText());
    data.set(QStringLiteral("Cost"), NumEdit1->text());
    data.set(QStringLiteral("TotalCost"), Label11->text());
    data.set(QStringLiteral("BigMoney"), MoneyToChinese(ok ? settled : Money()));
    // The order matters: the window's extra variables come before the renames, and the renames
    // before the filter, so the kind's reportVariables list names the variables by their renamed
    // names.
    addReportVariables(data);
    for (const auto &[from, to] : kind_.renamedVariables)
        if (data.variables.contains(from))
            data.variables.insert(to, data.variables.take(from));
    // An empty reportVariables list keeps every variable; otherwise any variable that is not
    // listed is removed.
    if (!kind_.reportVariables.isEmpty())
        for (const QString &name : data.variables.keys())
            if (!kind_.reportVariables.contains(name))
                data.variables.remove(name);
    fillBand(data, QStringLiteral("lines"), *lines_);
    QList<ReportData::Row> &band = data.band(QStringLiteral("lines"));
    // Each line row gets, for every kind line text, its yes or no text chosen by that line's
    // boolean field. The loop stops at whichever is shorter, the band or the data set.
    for (int r = 0; r < band.size() && r < lines_->recordCount(); ++r)
        for (const auto &[variable, field, yes, no] : kind_.lineTexts)
            band[r].insert(variable, sqlvalue::toBool(lines_->valueAt(r, lines_->fieldIndex(field))) ? yes : no);
    printLines(kind_.reportName, data);
}

