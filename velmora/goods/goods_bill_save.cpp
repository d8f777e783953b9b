#include "goods_bill_save.h"

#include "dataset.h"

#include <algorithm>

namespace {

bool blank(const QString &s) { return s.trimmed().isEmpty(); }

RowSet storehouseNamed(Database &db, const QString &name)
{
    return db.query(QStringLiteral("select StorehouseID from Storehouse where StorehouseName=:n"), {{QStringLiteral("n"), name}});
}

RowSet accountNamed(Database &db, const QString &name)
{
    return db.query(QStringLiteral("select AccountID from CostAccount where AccountName=:n"), {{QStringLiteral("n"), name}});
}

// The partner picked wins; a bare name must name exactly one partner.
RowSet partnerOf(Database &db, const GoodsBillHeader &h)
{
    return h.clientId.isEmpty()
               ? db.query(QStringLiteral("select ClientID from Client where ClientName=:n"), {{QStringLiteral("n"), h.partnerName}})
               : db.query(QStringLiteral("select ClientID from Client where ClientID=:c"), {{QStringLiteral("c"), h.clientId}});
}

} // namespace

void checkGoodsBillStep(Database &db, const GoodsBillKind &kind, const GoodsBillHeader &h, int lineCount, SaveStep step)
{
    const BillMessages &m = kind.messages;
    const bool move = kind.flow == StockFlow::Move;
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
    case SaveStep::Unused: {
        // A changed bill keeps its own number; only a new or renumbered one must be unused.
        const bool numberInUse = h.savedNumber.isEmpty() || h.savedNumber != h.orderId;
        refuseIf(numberInUse && !db.query(QStringLiteral("select OrderID from %1 where OrderID=:o").arg(kind.masterTable),
                                          {{QStringLiteral("o"), h.orderId}})
                                     .isEmpty(),
                 m.duplicate);
        break;
    }
    case SaveStep::StorehouseKnown:
        refuseIf(kind.hasStorehouse && storehouseNamed(db, h.storehouseName).isEmpty(), m.badStorehouse);
        break;
    case SaveStep::ToStorehouseKnown:
        refuseIf(move && storehouseNamed(db, h.toStorehouseName).isEmpty(), m.badToStorehouse);
        break;
    case SaveStep::AccountKnown:
        refuseIf(kind.hasMoney && accountNamed(db, h.accountName).isEmpty(), m.badAccount);
        break;
    case SaveStep::PartnerKnown:
        refuseIf(kind.hasPartner && partnerOf(db, h).size() != 1, m.badPartner);
        break;
    case SaveStep::Question:
    case SaveStep::Handler:
    case SaveStep::Password:
    case SaveStep::EditedLine:
    case SaveStep::Choice:
        break; // the window's, or no goods bill's
    }
}

ResolvedBill resolveGoodsBill(Database &db, const GoodsBillKind &kind, const GoodsBillHeader &h, int lineCount)
{
    // Whether the named warehouses, account and partner exist is told by
    // turning them into IDs below, in kHeaderChecks' order.
    const SaveStep resolved[] = {SaveStep::StorehouseKnown, SaveStep::ToStorehouseKnown, SaveStep::AccountKnown,
                                 SaveStep::PartnerKnown};
    for (const SaveStep step : kHeaderChecks)
        if (!kind.saveSteps.contains(step) && std::find(std::begin(resolved), std::end(resolved), step) == std::end(resolved))
            checkGoodsBillStep(db, kind, h, lineCount, step);

    const BillMessages &m = kind.messages;
    ResolvedBill r;
    r.header = h;
    if (kind.hasStorehouse) {
        const RowSet store = storehouseNamed(db, h.storehouseName);
        if (store.isEmpty())
            throw BillRefusal(m.badStorehouse);
        r.storehouseId = int(sqlvalue::toInt(store.value(0, 0)));
    }
    if (kind.flow == StockFlow::Move) {
        const RowSet to = storehouseNamed(db, h.toStorehouseName);
        if (to.isEmpty())
            throw BillRefusal(m.badToStorehouse);
        r.toStorehouseId = int(sqlvalue::toInt(to.value(0, 0)));
    }
    if (kind.hasMoney) {
        const RowSet account = accountNamed(db, h.accountName);
        if (account.isEmpty())
            throw BillRefusal(m.badAccount);
        r.accountId = account.value(0, 0);
    } else if (kind.keepsFirstAccount) {
        r.accountId = db.scalar(QStringLiteral("select AccountID from CostAccount order by AccountID limit 1"));
    }
    if (kind.hasPartner) {
        const RowSet client = partnerOf(db, h);
        if (client.size() != 1)
            throw BillRefusal(m.badPartner);
        r.clientId = client.value(0, 0).toString();
    }
    return r;
}

bool withinCreditLimit(Database &db, const GoodsBillKind &kind, const ResolvedBill &bill)
{
    if (!kind.hasPartner || !kind.postsBalance || bill.header.open.isZero())
        return true;
    return store::CheckClientUpper(db, bill.clientId, kind.balance, bill.header.open);
}

namespace {

// The head rows the bill's lines post to in its (source) warehouse, and for a
// transfer in the receiving one too, so that two transfers between the same
// warehouses in opposite directions lock in one order.
QList<store::StockHeadKey> headsOf(const GoodsBillKind &kind, const ResolvedBill &bill, const DataSet &lines)
{
    QList<store::StockHeadKey> heads;
    const int goods = lines.fieldIndex(QStringLiteral("MerchandiseID"));
    for (int row = 0; kind.flow != StockFlow::None && goods >= 0 && row < lines.recordCount(); ++row) {
        const QString id = sqlvalue::toString(lines.valueAt(row, goods)).trimmed();
        heads.append({bill.storehouseId, id});
        if (kind.flow == StockFlow::Move)
            heads.append({bill.toStorehouseId, id, true});
    }
    return heads;
}

void postOnce(Database &db, const GoodsBillKind &kind, const ResolvedBill &bill, DataSet &lines,
              store::StockWarnings *warnings)
{
    const GoodsBillHeader &h = bill.header;
    Transaction tx(db);
    // What two bills saved at once both need is locked first, in one order:
    // the partner whose balance moves, then the stock head rows.
    if (kind.hasPartner && !h.open.isZero())
        store::LockClient(db, bill.clientId);
    store::LockStockHeads(db, headsOf(kind, bill, lines), kind.flow == StockFlow::In);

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
    for (const auto &[column, value] : h.ownColumns) {
        cols << column;
        params.append({column, value});
    }
    if (kind.hasResume) {
        cols << QStringLiteral("Resume");
        params.append({QStringLiteral("Resume"), h.resume});
    }
    if (h.savedNumber.isEmpty()) {
        QStringList marks;
        for (const QString &c : cols)
            marks << QLatin1Char(':') + c;
        db.exec(QStringLiteral("Insert Into %1(%2) Values(%3)").arg(kind.masterTable, cols.join(u','), marks.join(u',')), params);
    } else {
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QStringLiteral("=:") + c;
        params.append({QStringLiteral("savedNumber"), h.savedNumber});
        const int changed = db.exec(
            QStringLiteral("Update %1 Set %2 Where OrderID=:savedNumber").arg(kind.masterTable, sets.join(u',')), params);
        if (changed != 1) // deleted meanwhile: the lines would have no bill
            throw DbError(QStringLiteral("%1 %2").arg(kind.masterTable, h.savedNumber));
    }

    if (kind.hasPartner && kind.postsBalance && !h.open.isZero())
        store::PostClientBalance(db, bill.clientId, kind.balance, h.open);

    if (lines.isEditing())
        lines.post();
    auto value = [&lines](int row, const char *field) { return lines.valueAt(row, lines.fieldIndex(QString::fromLatin1(field))); };
    for (int row = 0; row < lines.recordCount(); ++row) {
        lines.setValueQuietly(row, QStringLiteral("OrderID"), h.orderId);
        if (kind.flow == StockFlow::None)
            continue;
        const QString goods = sqlvalue::toString(value(row, "MerchandiseID")).trimmed();
        // The line and its handset in the ledger hold the same text, whoever
        // filled the line.
        const QVariant typed = value(row, "IMEI");
        const QString imei = sqlvalue::toString(typed).trimmed();
        if (!typed.isNull() && imei != sqlvalue::toString(typed))
            lines.setValueQuietly(row, QStringLiteral("IMEI"), imei);
        const int amount = int(sqlvalue::toInt(value(row, "Amount")));
        const QString name = sqlvalue::toString(value(row, "MerchandiseName"));
        if (kind.flow == StockFlow::In) {
            store::StockInLine in;
            in.merchandiseId = goods;
            in.storehouseId = bill.storehouseId;
            in.imei = imei;
            in.sn = sqlvalue::toString(value(row, "SN"));
            in.amount = amount;
            in.colorId = int(sqlvalue::toInt(value(row, "MerchandiseColorID")));
            in.inCost = Money::fromVariant(value(row, "Cost"));
            in.goodsName = name;
            store::PostStockIn(db, in, warnings);
        } else if (kind.flow == StockFlow::Move) {
            store::StockMoveLine move;
            move.merchandiseId = goods;
            move.fromStorehouseId = bill.storehouseId;
            move.toStorehouseId = bill.toStorehouseId;
            move.imei = imei;
            move.sn = sqlvalue::toString(value(row, "SN"));
            move.colorId = int(sqlvalue::toInt(value(row, "MerchandiseColorID")));
            move.amount = amount;
            move.goodsName = name;
            store::MoveStockLine(db, move, warnings);
        } else {
            store::StockOutLine out{goods, bill.storehouseId, imei, amount, name};
            store::StockOutOptions options;
            options.ending = kind.ending;
            options.requireCostLayers = kind.requireCostLayers;
            const Money cost = store::PostStockOut(db, out, options, warnings);
            if (kind.storesInCost)
                lines.setValueQuietly(row, QStringLiteral("InCost"), QVariant::fromValue(cost));
        }
    }
    lines.applyUpdates();
    tx.commit();
}

} // namespace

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
    if (warnings)
        for (const store::StockWarning &w : held.list)
            warnings->stockWarning(w);
}
