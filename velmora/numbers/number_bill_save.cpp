/*
 * Checks and writes number bills. resolveNumberBill walks the kind's checks in order, turning
 * warehouse and account names into IDs as it goes, and throws at the first failing step.
 * postNumberBill takes that result, posts a pending edit into the lines, and runs postOnce in one
 * transaction. postOnce inserts the master row, stamps every line with the order ID and trimmed
 * number, posts the numbers into stock or takes them out through the store functions, copies what
 * the stock returns back into the lines, and writes the lines last. Resolve must come first, since
 * posting needs the IDs it finds.
 */
#include "number_bill_save.h"

#include "dataset.h"
#include "money.h"
#include "number_stock.h"

#include <QHash>

namespace {

bool blank(const QString &s) { return s.trimmed().isEmpty(); }

// A field the lines lack gives an invalid QVariant instead of failing, so a missing column sums to
// nothing.
QVariant at(const DataSet &lines, int row, const QString &field)
{
    const int f = lines.fieldIndex(field);
    return f < 0 ? QVariant() : lines.valueAt(row, f);
}

const QString kNumber = QStringLiteral("Number");

// Returns 0 when no warehouse has that name; the checks read 0 as a refusal.
int storehouseId(Database &db, const QString &name)
{
    const QVariant id = db.scalar(QStringLiteral("select StorehouseID from Storehouse where StorehouseName=:n"),
                                  {{QStringLiteral("n"), name}});
    return id.isValid() && !id.isNull() ? int(sqlvalue::toInt(id)) : 0;
}

bool exists(Database &db, const QString &sql, const QString &value)
{
    return !db.query(sql, {{QStringLiteral("v"), value}}).isEmpty();
}

} // namespace

// row is 0-based, the message counts from 1.
QString numberTwiceMessage(const QString &number, int row)
{
    return QStringLiteral("号码“%1”在本单据第%2行已经输入，不能重复。").arg(number).arg(row + 1);
}

// Null and blank amounts are skipped rather than parsed.
Money numberLinesSum(const DataSet &lines, const QString &field)
{
    Money sum;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const QVariant v = at(lines, row, field);
        if (!v.isNull() && !blank(sqlvalue::toString(v)))
            sum += Money::fromVariant(v);
    }
    return sum;
}

ResolvedNumberBill resolveNumberBill(Database &db, const NumberBillKind &kind, const NumberBillHeader &h,
                                     const DataSet &lines, const std::function<bool()> &confirmClerk,
                                     const std::function<bool()> &storeLine)
{
    ResolvedNumberBill r;
    // The header is copied as given; the checks below only add the IDs they find.
    r.header = h;
    for (const NumberCheckStep &s : kind.checks) {
        bool refused = false;
        switch (s.check) {
        case NumberCheck::Number: refused = blank(h.orderId); break;
        case NumberCheck::Storehouse: refused = blank(h.storehouseName); break;
        case NumberCheck::KnownStorehouse:
            r.storehouseId = storehouseId(db, h.storehouseName);
            refused = r.storehouseId == 0;
            break;
        case NumberCheck::InStorehouse:
            // A blank receiving-warehouse name skips the lookup and is refused as 0.
            r.inStorehouseId = blank(h.inStorehouseName) ? 0 : storehouseId(db, h.inStorehouseName);
            refused = r.inStorehouseId == 0;
            break;
        case NumberCheck::Type:
            refused = blank(h.numberType) ||
                      !exists(db, QStringLiteral("select NumberType from NumberType where NumberType=:v"), h.numberType);
            break;
        case NumberCheck::Lines:
            // The line being typed is stored before the lines are looked at; false ends the save
            // with an empty message.
            if (storeLine && !storeLine())
                throw BillRefusal(QString());
            // Refused when there are no lines or any line's number is blank; the loop stops at the
            // first blank.
            refused = lines.recordCount() == 0;
            for (int row = 0; row < lines.recordCount() && !refused; ++row)
                refused = blank(sqlvalue::toString(at(lines, row, kNumber)));
            if (!refused) {
                // The second line of a number would find no stock left for it.
                QHash<QString, int> seen;
                for (int row = 0; row < lines.recordCount(); ++row) {
                    const QString n = sqlvalue::toString(at(lines, row, kNumber)).trimmed();
                    if (const auto it = seen.constFind(n); it != seen.cend())
                        throw NumberLineRefusal(numberTwiceMessage(n, *it), row);
                    seen.insert(n, row);
                }
            }
            break;
        case NumberCheck::Clerk:
            // A blank handler is refused with the kind's message; the password is asked only once
            // a handler is set, and a false answer ends the save silently.
            if (blank(h.clerkId))
                refused = true;
            else if (confirmClerk && !confirmClerk())
                throw BillRefusal(QString());
            break;
        case NumberCheck::Duplicate:
            // The bill number is looked up in the kind's own master table.
            refused = exists(db, QStringLiteral("select OrderID from %1 where OrderID=:v").arg(kind.masterTable), h.orderId);
            break;
        case NumberCheck::Account: {
            const QVariant id = db.scalar(QStringLiteral("select AccountID from CostAccount where AccountName=:n"),
                                          {{QStringLiteral("n"), h.accountName}});
            // accountId is stored even when the lookup found nothing, but then the step is
            // refused.
            refused = !id.isValid() || id.isNull();
            r.accountId = id;
            break;
        }
        }
        if (refused)
            throw BillRefusal(s.message);
    }
    return r;
}

namespace {

void insertMaster(Database &db, const NumberBillKind &kind, const ResolvedNumberBill &bill, const DataSet &lines)
{
    const NumberBillHeader &h = bill.header;
    // The parameter names double as column names; OrderID and the kind's date column always come
    // first.
    Params params{{QStringLiteral("OrderID"), h.orderId}, {kind.dateColumn, h.date}};
    auto add = [&](const QString &column, const QVariant &value) { params.append({column, value}); };
    switch (kind.effect) {
    case NumberEffect::In:
        add(QStringLiteral("NumberType"), h.numberType.trimmed());
        add(QStringLiteral("StorehouseID"), bill.storehouseId);
        // Amount is the number of lines; the loss's master row has no Amount.
        add(QStringLiteral("Amount"), lines.recordCount());
        break;
    case NumberEffect::Sell:
        add(QStringLiteral("StorehouseID"), bill.storehouseId);
        add(QStringLiteral("Amount"), lines.recordCount());
        add(QStringLiteral("Cost"), QVariant::fromValue(numberLinesSum(lines, QStringLiteral("Cost"))));
        add(QStringLiteral("TotalCost"), QVariant::fromValue(numberLinesSum(lines, QStringLiteral("TotalCost"))));
        add(QStringLiteral("AccountID"), bill.accountId);
        add(QStringLiteral("AccountName"), h.accountName);
        break;
    case NumberEffect::Move:
        add(QStringLiteral("OutStorehouseID"), bill.storehouseId);
        add(QStringLiteral("InStorehouseID"), bill.inStorehouseId);
        add(QStringLiteral("Amount"), lines.recordCount());
        break;
    case NumberEffect::Lose: add(QStringLiteral("StorehouseID"), bill.storehouseId); break;
    }
    // A blank handler is written as NULL.
    add(QStringLiteral("ClerkID"), blank(h.clerkId) ? QVariant() : QVariant(h.clerkId));
    add(QStringLiteral("Resume"), h.resume);
    // The column list and the :name placeholders come from the same params, so one add call adds a
    // column to the insert.
    QStringList cols, marks;
    for (const Param &p : params) {
        cols << p.name;
        marks << QLatin1Char(':') + p.name;
    }
    db.exec(QStringLiteral("Insert Into %1(%2) Values(%3)").arg(kind.masterTable, cols.join(u','), marks.join(u',')), params);
}

// Every line moves exactly one stock row of the bill's warehouse; the line
// keeps the type (and card) the number had there. A sale or loss line also
// keeps the stock-in line it ends, so that the number's history pairs them
// whatever the bills' dates.
void postOnce(Database &db, const NumberBillKind &kind, const ResolvedNumberBill &bill, DataSet &lines)
{
    // The master row goes in first, inside the caller's transaction.
    insertMaster(db, kind, bill, lines);
    QStringList numbers;
    // Each line gets the order ID and its number trimmed, the same string that is handed to the
    // stock.
    for (int row = 0; row < lines.recordCount(); ++row) {
        numbers << sqlvalue::toString(at(lines, row, kNumber)).trimmed();
        lines.setValueQuietly(row, QStringLiteral("OrderID"), bill.header.orderId);
        lines.setValueQuietly(row, kNumber, numbers.last());
    }
    try {
        if (kind.effect == NumberEffect::In) {
            // A stock-in's numbers all go onto one head row, locked once.
            const qlonglong head = store::LockNumberHead(db, bill.header.numberType.trimmed(), bill.storehouseId);
            QList<store::NumberIn> in;
            for (int row = 0; row < lines.recordCount(); ++row)
                in.append({head, numbers[row], sqlvalue::toString(at(lines, row, QStringLiteral("SN")))});
            store::PostNumbersIn(db, in);
        } else {
            // taken[row] is read for each row, matching the numbers by position.
            const QList<store::NumberOut> taken =
                kind.effect == NumberEffect::Move ? store::MoveNumbers(db, numbers, bill.storehouseId, bill.inStorehouseId)
                                                  : store::TakeNumbersOut(db, numbers, bill.storehouseId);
            for (int row = 0; row < lines.recordCount(); ++row) {
                lines.setValueQuietly(row, QStringLiteral("NumberType"), taken[row].numberType);
                lines.setValueQuietly(row, QStringLiteral("SN"), taken[row].sn);
                if (kind.effect != NumberEffect::Move)
                    lines.setValueQuietly(row, QStringLiteral("BuyRecordID"), taken[row].buyLine);
            }
        }
    } catch (const store::NumberRefusal &r) {
        // The stock's refusal keeps its message and line, so the window can put the cursor on that
        // row.
        throw NumberLineRefusal(r.message(), r.line());
    }
    // The lines are written last, so a refusal or error before this point leaves them in the data
    // set unwritten.
    lines.applyUpdates();
}

} // namespace

void postNumberBill(Database &db, const NumberBillKind &kind, const ResolvedNumberBill &bill, DataSet &lines)
{
    // A row still being edited is posted into the data set first, so it is written with the
    // others.
    if (lines.isEditing())
        lines.post();
    runTransaction(db, [&] { postOnce(db, kind, bill, lines); });
}
