/*
 * Saves a goods bill without its window. readFacts gathers, in one SELECT, everything the header
 * checks and name resolution need. checkStep applies one named check and throws BillRefusal when
 * it fails. resolveGoodsBill runs the checks and turns names into IDs; its result feeds
 * withinCreditLimit and then postGoodsBill. postGoodsBill writes the partner balance, the stock
 * ledger postings, the master row and the lines in one transaction, and passes on only the stock
 * warnings of the attempt that committed.
 */
#include "goods_bill_save.h"

#include "dataset.h"
#include "stock_post.h"

#include <algorithm>

namespace {

// Whitespace-only text counts as missing, so a number typed as "  " is refused like an empty one.
bool blank(const QString &s) { return s.trimmed().isEmpty(); }

// What every header check and the credit limit read, in one statement.
struct Facts {
    // True when the kind's master table already has a row whose OrderID equals the header's
    // number.
    bool numberUsed = false;
    // Each is the scalar subquery's result, so it is a null QVariant when no row has that name;
    // duplicate names resolve to the lowest ID. firstAccountId is the lowest AccountID in
    // CostAccount, whatever the header names.
    QVariant storehouseId, toStorehouseId, accountId, firstAccountId;
    // How many Client rows match the partner condition: the picked clientId when there is one,
    // otherwise partnerName.
    int partners = 0;
    // From the LEFT JOIN, so it is empty when no partner matched.
    QString clientId;
    // The matched client's CostType, ClientUpper and FactCost, read in the same statement as the
    // checks.
    bool receivable = false;
    Money creditLimit, balance;
};

// The FROM clause is a one-row derived table left-joined to Client, so the result always has
// exactly one row; that lets rs.rows.at(0) be read unguarded even when nothing matches.
Facts readFacts(Database &db, const GoodsBillKind &kind, const GoodsBillHeader &h)
{
    // The partner picked wins; a bare name must name exactly one partner.
    const QString partner = h.clientId.isEmpty() ? QStringLiteral("ClientName = :P_Name") : QStringLiteral("ClientID = :P_Client");
    // When a name matches several clients, MIN picks one for the join, but PartnerKnown still
    // refuses the bill because partners is then above 1.
    const QString one = QStringLiteral("(SELECT MIN(ClientID) FROM Client WHERE %1)").arg(partner);
    // Only the table name and the two built conditions are formatted into the text; every typed
    // value goes in as a bound parameter.
    const RowSet rs = db.query(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM %1 WHERE OrderID = :P_Order), "
                       "(SELECT StorehouseID FROM Storehouse WHERE StorehouseName = :P_Store ORDER BY StorehouseID LIMIT 1), "
                       "(SELECT StorehouseID FROM Storehouse WHERE StorehouseName = :P_ToStore ORDER BY StorehouseID LIMIT 1), "
                       "(SELECT AccountID FROM CostAccount WHERE AccountName = :P_Account ORDER BY AccountID LIMIT 1), "
                       "(SELECT AccountID FROM CostAccount ORDER BY AccountID LIMIT 1), "
                       "(SELECT COUNT(*) FROM Client WHERE %2), C.ClientID, C.CostType, C.ClientUpper, C.FactCost "
                       "FROM (SELECT 1 AS One) O LEFT JOIN Client C ON C.ClientID = %3")
            .arg(kind.masterTable, partner, one),
        {{QStringLiteral("P_Order"), h.orderId},
         {QStringLiteral("P_Store"), h.storehouseName},
         {QStringLiteral("P_ToStore"), h.toStorehouseName},
         {QStringLiteral("P_Account"), h.accountName},
         {QStringLiteral("P_Name"), h.partnerName},
         {QStringLiteral("P_Client"), h.clientId}});
    const QVariantList &r = rs.rows.at(0);
    Facts f;
    f.numberUsed = sqlvalue::toInt(r.at(0)) > 0;
    f.storehouseId = r.at(1);
    f.toStorehouseId = r.at(2);
    f.accountId = r.at(3);
    f.firstAccountId = r.at(4);
    f.partners = int(sqlvalue::toInt(r.at(5)));
    f.clientId = sqlvalue::toString(r.at(6));
    f.receivable = sqlvalue::toBool(r.at(7));
    f.creditLimit = Money::fromVariant(r.at(8));
    f.balance = Money::fromVariant(r.at(9));
    return f;
}

// Each step tests one condition. Number through Lines look only at the header and lineCount.
// Unused through PartnerKnown need the facts read from the database.
void checkStep(const Facts &f, const GoodsBillKind &kind, const GoodsBillHeader &h, int lineCount, SaveStep step)
{
    const BillMessages &m = kind.messages;
    const bool move = kind.flow == StockFlow::Move;
    // A failed check ends the save by exception, so the caller stops at the first refusal in its
    // step order.
    auto refuseIf = [](bool refused, const QString &message) {
        if (refused)
            throw BillRefusal(message);
    };
    switch (step) {
    case SaveStep::Number:
        refuseIf(blank(h.orderId), m.noNumber);
        break;
    case SaveStep::Partner:
        refuseIf(kind.hasPartner && blank(h.partnerName), m.noPartner);
        break;
    case SaveStep::Storehouse:
        refuseIf(kind.hasStorehouse && blank(h.storehouseName), m.noStorehouse);
        break;
    case SaveStep::ToStorehouse:
        refuseIf(move && blank(h.toStorehouseName), m.noToStorehouse);
        break;
    case SaveStep::Account:
        refuseIf(kind.hasMoney && blank(h.accountName), m.noAccount);
        break;
    case SaveStep::Lines:
        refuseIf(kind.requiresLines && lineCount == 0, m.noLines);
        break;
    case SaveStep::Unused:
        // A changed bill keeps its own number; only a new or renumbered one must be unused.
        refuseIf((h.savedNumber.isEmpty() || h.savedNumber != h.orderId) && f.numberUsed, m.duplicate);
        break;
    case SaveStep::StorehouseKnown:
        refuseIf(kind.hasStorehouse && f.storehouseId.isNull(), m.badStorehouse);
        break;
    case SaveStep::ToStorehouseKnown:
        refuseIf(move && f.toStorehouseId.isNull(), m.badToStorehouse);
        break;
    case SaveStep::AccountKnown:
        refuseIf(kind.hasMoney && f.accountId.isNull(), m.badAccount);
        break;
    case SaveStep::PartnerKnown:
        // Both zero matches and several matches are refused, so only an unambiguous partner gets
        // through.
        refuseIf(kind.hasPartner && f.partners != 1, m.badPartner);
        break;
    case SaveStep::Question:
    case SaveStep::Handler:
    case SaveStep::Password:
    case SaveStep::EditedLine:
    case SaveStep::Choice:
        break; // the window's, or no goods bill's
    }
}

} // namespace

// Checks one step for the window, reading the database only for steps that need facts. Each call
// therefore sees the database as it is at that moment.
void checkGoodsBillStep(Database &db, const GoodsBillKind &kind, const GoodsBillHeader &h, int lineCount, SaveStep step)
{
    static const SaveStep plain[] = {SaveStep::Number, SaveStep::Partner, SaveStep::Storehouse, SaveStep::ToStorehouse,
                                     SaveStep::Account, SaveStep::Lines};
    // Any step outside the plain list needs facts; the plain ones get an empty Facts that they
    // never read.
    const bool reads = std::find(std::begin(plain), std::end(plain), step) == std::end(plain);
    checkStep(reads ? readFacts(db, kind, h) : Facts{}, kind, h, lineCount, step);
}

// A single readFacts serves every check here and the resolution that follows. The checks the
// kind's saveSteps list are left out, since those run in the window.
ResolvedBill resolveGoodsBill(Database &db, const GoodsBillKind &kind, const GoodsBillHeader &h, int lineCount)
{
    const Facts f = readFacts(db, kind, h);
    for (const SaveStep step : kHeaderChecks)
        if (!kind.saveSteps.contains(step))
            checkStep(f, kind, h, lineCount, step);
    // The window's own steps ran before, on what was read then; the names are
    // judged again on what is read now.
    for (const SaveStep step : {SaveStep::StorehouseKnown, SaveStep::ToStorehouseKnown, SaveStep::AccountKnown, SaveStep::PartnerKnown})
        checkStep(f, kind, h, lineCount, step);

    ResolvedBill r;
    r.header = h;
    if (kind.hasStorehouse)
        r.storehouseId = int(sqlvalue::toInt(f.storehouseId));
    if (kind.flow == StockFlow::Move)
        r.toStorehouseId = int(sqlvalue::toInt(f.toStorehouseId));
    // A kind with money uses the named account, a kind that keeps the first account gets the
    // lowest AccountID, and any other kind leaves accountId null.
    if (kind.hasMoney)
        r.accountId = f.accountId;
    else if (kind.keepsFirstAccount)
        r.accountId = f.firstAccountId;
    if (kind.hasPartner)
        r.clientId = f.clientId;
    // Copied even for kinds without a partner; withinCreditLimit ignores them there.
    r.receivable = f.receivable;
    r.creditLimit = f.creditLimit;
    r.balance = f.balance;
    return r;
}

// Returns true without asking the ledger when the kind has no partner, posts no balance, or leaves
// nothing owing. Otherwise the partner's receivable flag, balance and limit, the kind's balance
// direction and the open amount are judged by store::withinClientUpper.
bool withinCreditLimit(const GoodsBillKind &kind, const ResolvedBill &bill)
{
    if (!kind.hasPartner || !kind.postsBalance || bill.header.open.isZero())
        return true;
    return store::withinClientUpper(bill.receivable, bill.balance, bill.creditLimit, kind.balance, bill.header.open);
}

namespace {

// Every line through the ledger at once; an issue's lines keep their cost.
void postLines(Database &db, const GoodsBillKind &kind, const ResolvedBill &bill, DataSet &lines,
               store::StockWarnings *warnings)
{
    // A line still being typed is posted first, so it joins the ledger loop and the final
    // applyUpdates.
    if (lines.isEditing())
        lines.post();
    // Fields found once: a bill may have thousands of lines (an import).
    const int imeiField = lines.fieldIndex(QStringLiteral("IMEI")), goodsField = lines.fieldIndex(QStringLiteral("MerchandiseID")),
              amountField = lines.fieldIndex(QStringLiteral("Amount")), nameField = lines.fieldIndex(QStringLiteral("MerchandiseName")),
              snField = lines.fieldIndex(QStringLiteral("SN")), colorField = lines.fieldIndex(QStringLiteral("MerchandiseColorID")),
              costField = lines.fieldIndex(QStringLiteral("Cost")), orderField = lines.fieldIndex(QStringLiteral("OrderID"));
    const QVariant orderId = bill.header.orderId;
    QList<store::StockLine> posted;
    // Every row gets the bill's current number, so a renumbered bill's lines follow it. Kinds with
    // no stock flow stop there.
    for (int row = 0; row < lines.recordCount(); ++row) {
        lines.setValueAtQuietly(row, orderField, orderId);
        if (kind.flow == StockFlow::None)
            continue;
        // The line and its handset in the ledger hold the same text, whoever
        // filled the line.
        const QVariant typed = lines.valueAt(row, imeiField);
        const QString imei = sqlvalue::toString(typed).trimmed();
        // Example: " 123 " is written back as "123". A null IMEI is left null rather than turned
        // into an empty string.
        if (!typed.isNull() && imei != sqlvalue::toString(typed))
            lines.setValueAtQuietly(row, imeiField, imei);
        store::StockLine l;
        l.merchandiseId = sqlvalue::toString(lines.valueAt(row, goodsField)).trimmed();
        l.imei = imei;
        l.amount = int(sqlvalue::toInt(lines.valueAt(row, amountField)));
        l.goodsName = sqlvalue::toString(lines.valueAt(row, nameField));
        // Out lines carry no serial or colour; only In lines carry an incoming cost.
        if (kind.flow != StockFlow::Out) {
            l.sn = sqlvalue::toString(lines.valueAt(row, snField));
            l.colorId = int(sqlvalue::toInt(lines.valueAt(row, colorField)));
        }
        if (kind.flow == StockFlow::In)
            l.inCost = Money::fromVariant(lines.valueAt(row, costField));
        posted.append(l);
    }
    // Reached with an empty list when the flow is None or there are no rows, and then the ledger
    // is not called.
    if (posted.isEmpty())
        return;
    store::StockPosting posting;
    // None has already returned above, so the last branch covers only Out.
    posting.direction = kind.flow == StockFlow::In    ? store::StockDirection::In
                        : kind.flow == StockFlow::Move ? store::StockDirection::Move
                                                       : store::StockDirection::Out;
    posting.storehouseId = bill.storehouseId;
    posting.toStorehouseId = bill.toStorehouseId;
    posting.options.ending = kind.ending;
    posting.options.requireCostLayers = kind.requireCostLayers;
    // One cost comes back per posted line. Every row was appended in order, so the list index
    // matches the row index.
    const QList<Money> costs = store::PostStockLines(db, posting, posted, warnings);
    // costs.value gives a default Money for any row past the end of the list.
    if (kind.flow == StockFlow::Out && kind.storesInCost)
        for (int row = 0; row < lines.recordCount(); ++row)
            lines.setValueQuietly(row, QStringLiteral("InCost"), QVariant::fromValue(costs.value(row)));
}

void postOnce(Database &db, const GoodsBillKind &kind, const ResolvedBill &bill, DataSet &lines,
              store::StockWarnings *warnings)
{
    const GoodsBillHeader &h = bill.header;
    // tx.commit at the end is the only commit. Anything thrown before it leaves the partner,
    // ledger, master and line writes uncommitted together.
    Transaction tx(db);
    // What two bills saved at once both need is locked first, in one order:
    // the partner whose balance moves (moved by the same statement), then the
    // stock head rows, all in one statement.
    if (kind.hasPartner && !h.open.isZero()) {
        // When the kind posts a balance, the open amount moves the partner's balance; otherwise
        // the partner row is only locked. Nothing is locked when the open amount is zero.
        if (kind.postsBalance)
            store::PostClientBalance(db, bill.clientId, kind.balance, h.open);
        else
            store::LockClient(db, bill.clientId);
    }
    postLines(db, kind, bill, lines, warnings);

    // Columns and parameters are built side by side, with each parameter named after its column.
    // One list therefore serves both the insert marks and the update sets.
    QStringList cols{QStringLiteral("OrderID"), kind.dateColumn};
    Params params{{QStringLiteral("OrderID"), h.orderId}, {kind.dateColumn, h.date}};
    if (kind.hasStorehouse) {
        cols << kind.storehouseColumn;
        params.append({kind.storehouseColumn, bill.storehouseId});
    }
    if (kind.flow == StockFlow::Move) {
        cols << kind.toStorehouseColumn;
        params.append({kind.toStorehouseColumn, bill.toStorehouseId});
    }
    if (kind.hasPartner) {
        cols << QStringLiteral("ClientID");
        params.append({QStringLiteral("ClientID"), bill.clientId});
    }
    cols << kind.clerkColumn;
    params.append({kind.clerkColumn, h.clerkId});
    if (kind.flow == StockFlow::Move) {
        cols << kind.receiverColumn;
        params.append({kind.receiverColumn, h.receiverId});
    }
    if (kind.hasMoney) {
        cols << QStringLiteral("AccountID") << QStringLiteral("Cost") << QStringLiteral("TotalCost");
        params.append({QStringLiteral("AccountID"), bill.accountId});
        params.append({QStringLiteral("Cost"), QVariant::fromValue(h.settled)});
        params.append({QStringLiteral("TotalCost"), QVariant::fromValue(h.open)});
    }
    if (kind.keepsFirstAccount) {
        cols << QStringLiteral("AccountID");
        params.append({QStringLiteral("AccountID"), bill.accountId});
    }
    // Columns only a kind's own window fills, written like any other header column.
    for (const auto &[column, value] : h.ownColumns) {
        cols << column;
        params.append({column, value});
    }
    if (kind.hasResume) {
        cols << QStringLiteral("Resume");
        params.append({QStringLiteral("Resume"), h.resume});
    }
    // An empty savedNumber marks a new bill, which is inserted. Otherwise the row is updated by
    // its old number, so a renumbered bill's OrderID changes in place.
    if (h.savedNumber.isEmpty()) {
        QStringList marks;
        for (const QString &c : cols)
            marks << QLatin1Char(':') + c;
        db.exec(QStringLiteral("Insert Into %1(%2) Values(%3)").arg(kind.masterTable, cols.join(u','), marks.join(u',')), params);
    } else {
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QStringLiteral("=:") + c;
        // Named apart from every column, so it cannot clash with the OrderID set parameter.
        params.append({QStringLiteral("savedNumber"), h.savedNumber});
        const int changed = db.exec(
            QStringLiteral("Update %1 Set %2 Where OrderID=:savedNumber").arg(kind.masterTable, sets.join(u',')), params);
        if (changed != 1) // deleted meanwhile: the lines would have no bill
            throw DbError(QStringLiteral("%1 %2").arg(kind.masterTable, h.savedNumber));
    }

    // The lines are written only after the master row exists under the number they were given.
    lines.applyUpdates();
    tx.commit();
}

} // namespace

// runTransaction may run the lambda more than once. Clearing the list at the start of each attempt
// drops warnings gathered by an aborted one.
void postGoodsBill(Database &db, const GoodsBillKind &kind, const ResolvedBill &bill, DataSet &lines,
                   store::StockWarnings *warnings)
{
    // Warnings of an attempt the server aborted are not passed on twice.
    struct Held : store::StockWarnings {
        QList<store::StockWarning> list;
        void stockWarning(const store::StockWarning &w) override { list.append(w); }
    };
    Held held;
    runTransaction(db, [&] {
        held.list.clear();
        postOnce(db, kind, bill, lines, &held);
    });
    // Warnings are delivered only after runTransaction returns. If it throws, none reach the
    // caller, and a null sink is allowed.
    if (warnings)
        for (const store::StockWarning &w : held.list)
            warnings->stockWarning(w);
}
