/*
 * Checks and saves a money bill. resolveMoneyBill runs the header and line checks in a fixed order
 * and throws BillRefusal with the kind's message at the first failure, then looks up the
 * storehouse, the partner and the transfer accounts. moneyWithinCreditLimit is a separate question
 * left to the caller. postMoneyBill commits any pending grid edit, then in one transaction locks
 * the partner, inserts the master row, posts the balance, rechecks the accounts under lock, stamps
 * and writes the lines and runs afterLines.
 */
#include "money_bill_save.h"

#include "dataset.h"

namespace {

bool blank(const QString &s) { return s.trimmed().isEmpty(); }

QVariant at(const DataSet &lines, int row, const QString &field)
{
    const int f = lines.fieldIndex(field);
    // A field the lines lack gives a null value, which missing() counts as absent.
    return f < 0 ? QVariant() : lines.valueAt(row, f);
}

// Null, or text that is empty after trimming.
bool missing(const QVariant &v) { return v.isNull() || blank(sqlvalue::toString(v)); }

bool accountExists(Database &db, const QVariant &id, bool lock)
{
    QString sql = QStringLiteral("select AccountID from CostAccount where AccountID=:a");
    if (lock)
        sql += db.dialect().forUpdate();
    return !db.query(sql, {{QStringLiteral("a"), id}}).isEmpty();
}

// Every line names what its kind needs; an unfinished one stops the save.
void checkLines(const MoneyBillKind &kind, const DataSet &lines)
{
    const MoneyBillMessages &m = kind.messages;
    if (lines.recordCount() == 0)
        throw BillRefusal(m.noLines);
    // A transfer takes exactly one line: two lines are refused with oneLine before any field is
    // checked.
    if (kind.shape == MoneyLineShape::TwoAccounts && lines.recordCount() > 1)
        throw BillRefusal(m.oneLine);
    for (int row = 0; row < lines.recordCount(); ++row) {
        switch (kind.shape) {
        case MoneyLineShape::Account:
            if (missing(at(lines, row, QStringLiteral("AccountID"))))
                throw BillRefusal(m.noLines);
            break;
        case MoneyLineShape::ItemAndAccount:
            // The item is checked first, so a line missing both asks for the item.
            if (missing(at(lines, row, QStringLiteral("ItemID"))))
                throw BillRefusal(m.noItem);
            if (missing(at(lines, row, QStringLiteral("AccountID"))))
                throw BillRefusal(m.noAccount);
            break;
        case MoneyLineShape::TwoAccounts:
            if (missing(at(lines, row, QStringLiteral("OutAccountID"))) || missing(at(lines, row, QStringLiteral("InAccountID"))))
                throw BillRefusal(m.noAccount);
            break;
        case MoneyLineShape::Tickets:
            break; // a line without a ticket or an account is a line all the same
        }
    }
}

} // namespace

Money moneyBillTotal(const MoneyBillKind &kind, const DataSet &lines)
{
    Money total;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const QVariant v = at(lines, row, kind.amountField);
        // Blank amounts are skipped rather than refused: lines of 10, blank and 5.5 total 15.5.
        if (!missing(v))
            total += Money::fromVariant(v);
    }
    return total;
}

void checkMoneyBillStep(Database &db, const MoneyBillKind &kind, const MoneyBillHeader &h, const DataSet &lines,
                        SaveStep step)
{
    const MoneyBillMessages &m = kind.messages;
    switch (step) {
    case SaveStep::Number:
        if (blank(h.orderId))
            throw BillRefusal(m.noNumber);
        break;
    case SaveStep::Partner:
        if (kind.hasPartner() && blank(h.partnerName))
            throw BillRefusal(m.noPartner);
        break;
    case SaveStep::Storehouse:
        if (kind.hasStorehouse && blank(h.storehouseName))
            throw BillRefusal(m.noStorehouse);
        break;
    case SaveStep::Choice:
        if (kind.hasChoice() && blank(h.choice))
            throw BillRefusal(m.noChoice);
        break;
    case SaveStep::Lines:
        checkLines(kind, lines);
        break;
    case SaveStep::Unused:
        // Any existing row with this order number in the kind's master table refuses the save as a
        // duplicate.
        if (!db.query(QStringLiteral("select OrderID from %1 where OrderID=:o").arg(kind.masterTable),
                      {{QStringLiteral("o"), h.orderId}})
                 .isEmpty())
            throw BillRefusal(m.duplicate);
        break;
    default:
        break; // the window's, or checked while resolving
    }
}

ResolvedMoneyBill resolveMoneyBill(Database &db, const MoneyBillKind &kind, const MoneyBillHeader &h, const DataSet &lines)
{
    const MoneyBillMessages &m = kind.messages;
    // Fixed order, so the earliest failing step is the one reported: a blank number is reported
    // before a missing partner.
    for (SaveStep step : {SaveStep::Number, SaveStep::Partner, SaveStep::Storehouse, SaveStep::Choice, SaveStep::Lines,
                          SaveStep::Unused})
        checkMoneyBillStep(db, kind, h, lines, step);

    ResolvedMoneyBill r;
    r.header = h;
    r.total = moneyBillTotal(kind, lines);
    if (kind.hasStorehouse) {
        const RowSet store = db.query(QStringLiteral("select StorehouseID from Storehouse where StorehouseName=:n"),
                                      {{QStringLiteral("n"), h.storehouseName}});
        if (store.isEmpty())
            throw BillRefusal(m.badStorehouse);
        // The storehouse name must match a row; the first match's id is kept.
        r.storehouseId = store.value(0, 0);
    }
    if (kind.hasPartner()) {
        // The partner picked wins; a bare name must name exactly one partner.
        const RowSet client =
            h.clientId.isEmpty()
                ? db.query(QStringLiteral("select ClientID from Client where ClientName=:n"), {{QStringLiteral("n"), h.partnerName}})
                : db.query(QStringLiteral("select ClientID from Client where ClientID=:c"), {{QStringLiteral("c"), h.clientId}});
        // None or several are both refused; two partners sharing the typed name give badPartner.
        if (client.size() != 1)
            throw BillRefusal(m.badPartner);
        r.clientId = client.value(0, 0).toString();
    }
    if (kind.shape == MoneyLineShape::TwoAccounts)
        for (const char *field : {"OutAccountID", "InAccountID"})
            if (!accountExists(db, at(lines, 0, QString::fromLatin1(field)), false))
                throw BillRefusal(m.badAccount);
    return r;
}

bool moneyWithinCreditLimit(Database &db, const MoneyBillKind &kind, const ResolvedMoneyBill &bill)
{
    // Kinds without the check, or without a partner, always pass.
    if (!kind.checksLimit || !kind.hasPartner())
        return true;
    return store::CheckClientUpper(db, bill.clientId, kind.balance, bill.total);
}

namespace {

void postOnce(Database &db, const MoneyBillKind &kind, const ResolvedMoneyBill &bill, DataSet &lines)
{
    const MoneyBillHeader &h = bill.header;
    // The balance is posted only when the kind posts balances, has a partner and the total is
    // non-zero; a zero bill still writes its rows.
    const bool posts = kind.postsBalance && kind.hasPartner() && !bill.total.isZero();
    // The partner first, in the order every bill locks it (see store::LockClient).
    if (posts)
        store::LockClient(db, bill.clientId);

    // Columns and parameters are built in step under the same names, and each column becomes a
    // ":name" placeholder. For a receipt: OrderID, the date column, StorehouseID, ClientID,
    // ClerkID and Resume.
    QStringList cols{QStringLiteral("OrderID"), kind.dateColumn};
    Params params{{QStringLiteral("OrderID"), h.orderId}, {kind.dateColumn, h.date}};
    if (kind.hasStorehouse) {
        cols << QStringLiteral("StorehouseID");
        params.append({QStringLiteral("StorehouseID"), bill.storehouseId});
    }
    if (kind.hasPartner()) {
        cols << QStringLiteral("ClientID");
        params.append({QStringLiteral("ClientID"), bill.clientId});
    }
    cols << QStringLiteral("ClerkID") << QStringLiteral("Resume");
    // An empty clerk id is written as null.
    params.append({QStringLiteral("ClerkID"), h.clerkId.isEmpty() ? QVariant() : QVariant(h.clerkId)});
    params.append({QStringLiteral("Resume"), h.resume});
    if (kind.hasChoice()) {
        cols << kind.choiceColumn;
        params.append({kind.choiceColumn, h.choice.trimmed()});
    }
    QStringList marks;
    for (const QString &c : cols)
        marks << QLatin1Char(':') + c;
    db.exec(QStringLiteral("Insert Into %1(%2) Values(%3)").arg(kind.masterTable, cols.join(u','), marks.join(u',')), params);

    // The balance is posted after the master row is inserted.
    if (posts)
        store::PostClientBalance(db, bill.clientId, kind.balance, bill.total);

    // Rechecked under lock inside the transaction, so an account removed since the bill was opened
    // stops the save, naming that account, before any line is written.
    if (kind.checksAccounts)
        for (int row = 0; row < lines.recordCount(); ++row)
            if (!accountExists(db, at(lines, row, QStringLiteral("AccountID")), true))
                throw BillRefusal(QStringLiteral("没有") + sqlvalue::toString(at(lines, row, QStringLiteral("AccountName"))) +
                                  QStringLiteral("这个资金帐户。"));

    // Each line is stamped with the order number just inserted; applyUpdates then writes the
    // lines.
    for (int row = 0; row < lines.recordCount(); ++row)
        lines.setValueQuietly(row, QStringLiteral("OrderID"), h.orderId);
    lines.applyUpdates();
    // Runs last, with the master row and the lines already written.
    if (kind.afterLines)
        kind.afterLines(db, h.orderId);
}

} // namespace

void postMoneyBill(Database &db, const MoneyBillKind &kind, const ResolvedMoneyBill &bill, DataSet &lines)
{
    // A line still being edited is posted into the data set first, so that it is written with the
    // rest.
    if (lines.isEditing())
        lines.post();
    // Every write in postOnce happens inside this one transaction.
    runTransaction(db, [&] { postOnce(db, kind, bill, lines); });
}
