#include "goods_bill_save.h"

#include "dataset.h"

namespace {
bool blank(const QString &s) { return s.trimmed().isEmpty(); }
} // namespace

ResolvedBill resolveGoodsBill(Database &db, const GoodsBillKind &kind, const GoodsBillHeader &h, int lineCount)
{
    const BillMessages &m = kind.messages;
    if (blank(h.orderId))
        throw BillRefusal(m.noNumber);
    if (kind.hasPartner && blank(h.partnerName))
        throw BillRefusal(m.noPartner);
    if (kind.hasStorehouse && blank(h.storehouseName))
        throw BillRefusal(m.noStorehouse);
    if (kind.flow == StockFlow::Move && blank(h.toStorehouseName))
        throw BillRefusal(m.noToStorehouse);
    if (kind.hasMoney && blank(h.accountName))
        throw BillRefusal(m.noAccount);
    if (kind.requiresLines && lineCount == 0)
        throw BillRefusal(m.noLines);
    // A changed bill keeps its own number; only a new or renumbered one must be unused.
    const bool numberInUse = h.savedNumber.isEmpty() || h.savedNumber != h.orderId;
    if (numberInUse && !db.query(QStringLiteral("select OrderID from %1 where OrderID=:o").arg(kind.masterTable), {{QStringLiteral("o"), h.orderId}})
             .isEmpty())
        throw BillRefusal(m.duplicate);

    ResolvedBill r;
    r.header = h;
    if (kind.hasStorehouse) {
        const RowSet store = db.query(QStringLiteral("select StorehouseID from Storehouse where StorehouseName=:n"),
                                      {{QStringLiteral("n"), h.storehouseName}});
        if (store.isEmpty())
            throw BillRefusal(m.badStorehouse);
        r.storehouseId = int(sqlvalue::toInt(store.value(0, 0)));
    }
    if (kind.flow == StockFlow::Move) {
        const RowSet to = db.query(QStringLiteral("select StorehouseID from Storehouse where StorehouseName=:n"),
                                   {{QStringLiteral("n"), h.toStorehouseName}});
        if (to.isEmpty())
            throw BillRefusal(m.badToStorehouse);
        r.toStorehouseId = int(sqlvalue::toInt(to.value(0, 0)));
    }
    if (kind.hasMoney) {
        const RowSet account = db.query(QStringLiteral("select AccountID from CostAccount where AccountName=:n"),
                                        {{QStringLiteral("n"), h.accountName}});
        if (account.isEmpty())
            throw BillRefusal(m.badAccount);
        r.accountId = account.value(0, 0);
    }
    if (kind.hasPartner) {
        // The partner picked wins; a bare name must name exactly one partner.
        const RowSet client =
            h.clientId.isEmpty()
                ? db.query(QStringLiteral("select ClientID from Client where ClientName=:n"), {{QStringLiteral("n"), h.partnerName}})
                : db.query(QStringLiteral("select ClientID from Client where ClientID=:c"), {{QStringLiteral("c"), h.clientId}});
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
