/*
 * Handles the line grid of the goods-bill window for whichever kind_ it was opened with. newLine
 * seeds a new line from the kind's defaults and from the values remembered in lastLine_ and
 * lastGoods_. fieldChanged reacts to an edit, updates the line's total and that memory. checkLine
 * validates a line before it is stored and aborts the post by throwing AbortError. calcLine fills
 * each row's line number and shown names through nameCache_. recomputeTotal and settledEdited keep
 * the settled edit (NumEdit1) and the open balance (Label11) in step with total_.
 */
#include "goods_bill_window.h"

#include "app_context.h"
#include "bill_line_value.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "helpers.h"
#include "numeric_edit.h"
#include "tfdata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

// The bill's lines: what a new line copies, what a change sets off, the
// checks before a line is stored, the total.

namespace {
const QString kIMEI = QStringLiteral("IMEI");
} // namespace

// Returns the shown name for an id, keyed as what plus ':' plus the id, for example "color:5". The
// first lookup per key goes to the database, and later ones come from nameCache_.
QString TFGoodsBill::cachedName(const QString &what, const QVariant &id)
{
    // A null or empty id gives an empty name without a lookup and without a cache entry.
    if (id.isNull() || sqlvalue::toString(id).isEmpty())
        return {};
    const QString key = what + QLatin1Char(':') + sqlvalue::toString(id);
    auto it = nameCache_.constFind(key);
    if (it != nameCache_.constEnd())
        return *it;
    QString name;
    // Colour, config and buyer ids are read as integers and the clerk id as text; any other value
    // of what is looked up as a buyer.
    if (what == QLatin1String("color"))
        name = GetColorName(app_.data, sqlvalue::toInt(id));
    else if (what == QLatin1String("config"))
        name = GetConfigName(app_.data, sqlvalue::toInt(id));
    else if (what == QLatin1String("clerk"))
        name = GetClerkName(app_.data, sqlvalue::toString(id));
    else
        name = GetBuyerName(app_.data, sqlvalue::toInt(id));
    // Empty names are cached too, so a missing record is not queried again for this window.
    nameCache_.insert(key, name);
    return name;
}

void TFGoodsBill::calcLine(DataSet &ds, int row)
{
    // Writes a field of the given row only when the dataset has that field.
    auto set = [&](const char *field, const QVariant &v) {
        const int f = ds.fieldIndex(QString::fromLatin1(field));
        if (f >= 0)
            ds.setValueAt(row, f, v);
    };
    auto value = [&](const char *field) { return ds.valueAt(row, ds.fieldIndex(QString::fromLatin1(field))); };
    set("LineID", row + 1);
    // Lines that are not goods get only their number.
    if (!kind_.goodsLines())
        return;
    set("ColorName", cachedName(QStringLiteral("color"), value("MerchandiseColorID")));
    set("ConfigName", cachedName(QStringLiteral("config"), value("MerchandiseConfigID")));
    // Salesman and buyer names are filled only for kinds whose lines have those id fields.
    if (ds.hasField(QStringLiteral("ClerkID")))
        set("SalesmanName", cachedName(QStringLiteral("clerk"), value("ClerkID")));
    if (ds.hasField(QStringLiteral("BuyerID")))
        set("BuyerName", cachedName(QStringLiteral("buyer"), value("BuyerID")));
}

void TFGoodsBill::newLine(DataSet &ds)
{
    // The kind's fixed values go first; the state, default and copied fields below may set the
    // same fields again.
    for (const auto &[field, value] : kind_.newLineValues)
        ds.setValue(field, value);
    const QDateTime billDate = DateTimePicker1->date().startOfDay();
    for (const auto &state : kind_.statesWithDates) {
        // A state seen on no line yet starts true; otherwise it takes the last value the user gave
        // it, and a true state is dated with the bill date at midnight.
        const bool on = lastLine_.value(state.first, true).toBool();
        ds.setValue(state.first, on);
        if (on)
            ds.setValue(state.second, billDate);
    }
    for (const QString &f : kind_.trueByDefault)
        ds.setValue(f, lastLine_.value(f, true));
    // Unlike trueByDefault, a copied field is set only once some line has recorded it in
    // lastLine_.
    for (const QString &f : kind_.copiedFromLastLine)
        if (lastLine_.contains(f))
            ds.setValue(f, lastLine_.value(f));
    // lastGoods_ is the goods of the last line that passed checkLine.
    if (!lastGoods_.isEmpty())
        ds.setValue(QStringLiteral("MerchandiseID"), lastGoods_);
}

void TFGoodsBill::fieldChanged(DataSet &ds, const QString &field)
{
    // The kind's own hook runs first, for every kind and every field.
    if (kind_.lineFieldChanged)
        kind_.lineFieldChanged(app_, *this, ds, field);
    if (!kind_.goodsLines())
        return;
    if (field == QLatin1String("MerchandiseID")) {
        const QString goods = ds.text(field).trimmed();
        FillGoodsFields(app_.data, ds, goods);
        // The price lookup uses the header storehouse combo's text, a storehouse name and not an
        // id.
        if (kind_.defaultPrice)
            ds.setValue(QStringLiteral("Cost"), QVariant::fromValue(kind_.defaultPrice(app_, goods, ComboBox1->currentText())));
    } else if (field == kIMEI) {
        const QString imei = ds.text(kIMEI).trimmed();
        // Trailing or leading spaces are removed from the stored IMEI.
        if (imei != ds.text(kIMEI))
            ds.setValue(kIMEI, imei); // the line and its handset in stock hold the same text
        // A line with an IMEI is always one handset, so Amount becomes 1.
        if (!imei.isEmpty()) {
            ds.setValue(QStringLiteral("Amount"), 1);
            if (kind_.imeiFillsSerialAndColour) {
                ds.setValue(QStringLiteral("SN"), store::GetSNByIMEI(app_.data.ADOConnection1, imei));
                const int colour = store::GetColorByIMEI(app_.data.ADOConnection1, imei);
                // A colour of 0 from stock is stored as null, meaning no colour.
                ds.setValue(QStringLiteral("MerchandiseColorID"), colour == 0 ? QVariant() : QVariant(colour));
            }
        }
    }
    // An Amount other than 1 on an IMEI line is reset to 1, and the rest of this call is skipped.
    if (field == QLatin1String("Amount") && !ds.text(kIMEI).trimmed().isEmpty() && ds.integer(field) != 1) {
        ds.setValue(field, 1); // one handset per IMEI line
        return;
    }
    if (field == QLatin1String("Amount") || field == QLatin1String("Cost") || field == QLatin1String("MerchandiseID") ||
        field == kIMEI) {
        // A line valued from the layers holds the cost of all its units in Cost.
        const Money total = kind_.valuedFromLayers ? ds.money(QStringLiteral("Cost"))
                                                   : ds.money(QStringLiteral("Cost")) * ds.integer(QStringLiteral("Amount"));
        ds.setValue(QStringLiteral("TotalCost"), QVariant::fromValue(total));
        recomputeTotal();
    }
    for (const auto &state : kind_.statesWithDates)
        if (field == state.first) {
            const bool on = ds.boolean(field);
            // The state is remembered so the next new line starts with it, and switching it on
            // dates the line with the bill date.
            lastLine_.insert(field, on);
            if (on)
                ds.setValue(state.second, DateTimePicker1->date().startOfDay());
        }
    // The default and copied fields are remembered whenever they change, for newLine to reuse.
    if (kind_.trueByDefault.contains(field) || kind_.copiedFromLastLine.contains(field))
        lastLine_.insert(field, ds.value(field));
}

void TFGoodsBill::checkLine(DataSet &ds)
{
    // Lines that are not goods skip the goods checks below and run only runLineChecks.
    if (!kind_.goodsLines()) {
        runLineChecks(ds);
        return;
    }
    // Blank goods id or name, or an Amount under 1, is refused. The edit is cancelled and the
    // total recomputed, because the cancel takes back the line's TotalCost.
    if (ds.text(QStringLiteral("MerchandiseID")).trimmed().isEmpty() || ds.text(QStringLiteral("MerchandiseName")).trimmed().isEmpty() ||
        ds.integer(QStringLiteral("Amount")) < 1) {
        app_.dialogs.warn(this, QStringLiteral("商品名称及数量不能为空。"));
        ds.cancel();
        recomputeTotal();
        throw AbortError();
    }
    const QString imei = ds.text(kIMEI).trimmed();
    if (!imei.isEmpty() && !kind_.plainStockOnly) {
        const int f = ds.fieldIndex(kIMEI);
        for (int r = 0; r < ds.recordCount(); ++r)
            if (r != ds.recNo() && sqlvalue::toString(ds.valueAt(r, f)).trimmed() == imei) {
                app_.dialogs.warn(this, QStringLiteral("IMEI号“%1”在本单据第%2行已经输入，不能重复。").arg(imei).arg(r + 1));
                DBGridEh1->focusField(kIMEI);
                throw AbortError();
            }
    }
    // Parts are checked for plain stock when they are valued.
    if (!kind_.plainStockOnly &&
        !CheckIMEI(app_, this, imei, ds.text(QStringLiteral("MerchandiseID")).trimmed(), kind_.flow == StockFlow::In)) {
        DBGridEh1->focusField(kIMEI);
        throw AbortError();
    }
    if (kind_.lineChecks && !kind_.lineChecks(app_, this, ds))
        throw AbortError();
    // Valuing can rewrite Cost and TotalCost, so the total is recomputed before a failed valuation
    // aborts the post.
    if (kind_.valuedFromLayers) {
        const bool valued = valueLineFromLayers(app_, this, ds, kind_, ComboBox1->currentText());
        recomputeTotal();
        if (!valued)
            throw AbortError();
    }
    // Reached only when every check passed, so a refused line never becomes the goods of the next
    // new line.
    lastGoods_ = ds.text(QStringLiteral("MerchandiseID")).trimmed();
}

// Sums TotalCost over all lines; with no TotalCost field the total is zero.
void TFGoodsBill::recomputeTotal()
{
    Money total;
    const int f = lines_->fieldIndex(QStringLiteral("TotalCost"));
    for (int r = 0; f >= 0 && r < lines_->recordCount(); ++r)
        total += Money::fromVariant(lines_->valueAt(r, f));
    // When the total has not changed and the settled edit is not empty, a settled amount the user
    // typed is kept.
    if (total == total_ && !NumEdit1->text().isEmpty())
        return;
    total_ = total;
    // A new total resets the settled amount to the whole total and the open balance to zero; for
    // example, a change from 100.00 to 120.00 shows 120.00 and 0.00.
    NumEdit1->setText(total.toString(2));
    Label11->setText(QStringLiteral("0.00"));
}

void TFGoodsBill::settledEdited()
{
    bool ok = false;
    const Money settled = Money::parse(NumEdit1->text(), &ok);
    // The open balance is the total minus the settled amount, for example 100.00 minus 60 shows
    // 40.00; text that does not parse leaves the balance unchanged.
    if (ok)
        Label11->setText((total_ - settled).toString(2));
}

