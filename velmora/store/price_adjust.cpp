#include "price_adjust.h"

#include "client_balance.h"

#include <QDateTime>
#include <algorithm>

namespace store
{

namespace
{

struct Layer {
    qlonglong id = 0;
    Money inCost;
    // The batch at the same place in the head row: its units and IMEI.
    qlonglong unit = 0;
    int units = 0;
    QString imei;
};

QVariant money(Money m)
{
    return QVariant::fromValue(m);
}

// The layers in scope, each paired with the batch at its place (the n-th
// batch with the n-th layer, as the stock picture pairs them). `found` tells
// whether the selected unit is still in the row.
QList<Layer> layersInScope(Database &db, const PriceAdjustment &a, bool lock, bool *found = nullptr)
{
    const QString locking = lock ? db.dialect().forUpdate() : QString();
    const Params row{{QStringLiteral("o"), a.stockRow}};
    const RowSet layers = db.query(
        QStringLiteral("SELECT RecordID, InCost FROM StockCost WHERE OrderID = :o ORDER BY RecordID") +
            locking,
        row);
    const RowSet units =
        db.query(QStringLiteral(
                     "SELECT RecordID, Amount, IMEI FROM StockDetail WHERE OrderID = :o ORDER BY RecordID") +
                     locking,
                 row);
    if (found) {
        *found = false;
        for (const QVariantList &u : units.rows)
            *found = *found || sqlvalue::toInt(u.at(0)) == a.unit;
    }
    QList<Layer> out;
    for (int i = 0; i < layers.size(); ++i) {
        Layer l;
        l.id = sqlvalue::toInt(layers.value(i, 0));
        l.inCost = Money::fromVariant(layers.value(i, 1));
        if (i < units.size()) {
            l.unit = sqlvalue::toInt(units.value(i, 0));
            l.units = int(sqlvalue::toInt(units.value(i, 1)));
            l.imei = sqlvalue::toString(units.value(i, 2));
        }
        if (a.wholeRowCost || (l.unit != 0 && l.unit == a.unit))
            out << l;
    }
    return out;
}

Money marginOf(const QList<Layer> &layers, Money inCost)
{
    Money total;
    for (const Layer &l : layers)
        total += (l.inCost - inCost) * l.units;
    return total;
}

// The partner chosen, or the one whose name is exactly the typed text; empty
// when none or several are.
QString partnerOf(Database &db, const PriceAdjustment &a)
{
    if (!a.clientId.isEmpty())
        return a.clientId;
    if (a.clientName.isEmpty())
        return {};
    const RowSet rs = db.query(QStringLiteral("SELECT ClientID FROM Client WHERE ClientName = :n"),
                               {{QStringLiteral("n"), a.clientName}});
    return rs.size() == 1 ? sqlvalue::toString(rs.value(0, 0)) : QString();
}

// The partner's row locked before anything is written; empty when it is gone.
QString lockPartner(Database &db, const QString &clientId)
{
    if (clientId.isEmpty())
        return {};
    LockClient(db, clientId);
    // LockClient leaves the system partners alone; 调价 posts to them too.
    const RowSet rs =
        db.query(QStringLiteral("SELECT ClientID FROM Client WHERE ClientID = :c") + db.dialect().forUpdate(),
                 {{QStringLiteral("c"), clientId}});
    return rs.isEmpty() ? QString() : clientId;
}

void writeAdjustRows(Database &db, const PriceAdjustment &a, const QString &clientId, const QString &goods,
                     Money margin, const QList<Layer> &layers)
{
    struct Row {
        Money oldCost;
        QString imei;
    };
    QList<Row> rows;
    for (const Layer &l : layers)
        for (int n = 0; n < l.units; ++n)
            rows << Row{l.inCost, l.imei};
    const Params common{{QStringLiteral("c"), clientId},
                        {QStringLiteral("m"), goods},
                        // The day chosen at the time of the adjustment: the rows of one
                        // adjustment stay told apart from another's (the deep check).
                        {QStringLiteral("d"), QDateTime(a.date, QTime::currentTime())},
                        {QStringLiteral("n"), money(a.inCost)},
                        {QStringLiteral("g"), money(margin)}};
    constexpr qsizetype perStatement = 100;
    for (qsizetype from = 0; from < rows.size(); from += perStatement) {
        Params p = common;
        QStringList values;
        for (qsizetype i = from; i < std::min(rows.size(), from + perStatement); ++i) {
            const QString k = QString::number(i - from);
            values << QStringLiteral("(:c, :m, :d, :n, :o%1, :g, :i%1)").arg(k);
            p.append({QStringLiteral("o") + k, money(rows.at(i).oldCost)});
            p.append({QStringLiteral("i") + k, rows.at(i).imei});
        }
        db.exec(QStringLiteral("INSERT INTO Adjust(ClientID, MerchandiseID, AdjustDate, Cost, OldCost, "
                               "Margin, IMEI) VALUES ") +
                    values.join(u','),
                p);
    }
}

// One update, in the debit direction: 应收 grows, 应付 shrinks, to the cent.
void postMargin(Database &db, const QString &clientId, Money margin)
{
    const Money cents = Money::parse(margin.toString(2));
    const int changed = db.exec(
        QStringLiteral(
            "UPDATE Client SET FactCost = ROUND(COALESCE(FactCost, 0) + CASE WHEN CostType = 1 "
            "THEN CAST(:up AS NUMERIC(19,4)) ELSE CAST(:down AS NUMERIC(19,4)) END, 2) WHERE ClientID = :c"),
        {{QStringLiteral("up"), money(cents)},
         {QStringLiteral("down"), money(-cents)},
         {QStringLiteral("c"), clientId}});
    if (changed != 1)
        throw DbError(QStringLiteral("partner %1 not found").arg(clientId));
}

} // namespace

Money AdjustmentMargin(Database &db, const PriceAdjustment &a)
{
    return marginOf(layersInScope(db, a, false), a.inCost);
}

AdjustOutcome AdjustPrices(Database &db, const PriceAdjustment &a)
{
    AdjustOutcome outcome = AdjustOutcome::Done;
    runTransaction(db, [&] {
        outcome = AdjustOutcome::Done;
        const QString clientId = lockPartner(db, partnerOf(db, a));
        const RowSet head =
            db.query(QStringLiteral("SELECT MerchandiseID FROM StockMaster WHERE RecordID = :o "
                                    "AND NumberType IS NULL") +
                         db.dialect().forUpdate(),
                     {{QStringLiteral("o"), a.stockRow}});
        bool unitFound = false;
        const QList<Layer> layers = layersInScope(db, a, true, &unitFound);
        // Another bill took the row or the unit since the picture was taken.
        if (head.isEmpty() || (!unitFound && !(a.wholeRowCost && a.wholeRowPrices)))
            throw DbError(QStringLiteral("the stock row or unit has changed"));
        const bool costChanges =
            std::any_of(layers.cbegin(), layers.cend(), [&](const Layer &l) { return l.inCost != a.inCost; });
        if (costChanges) {
            if (clientId.isEmpty()) {
                outcome = AdjustOutcome::NoPartner;
                return; // nothing written yet
            }
            const Money margin = marginOf(layers, a.inCost);
            writeAdjustRows(db, a, clientId, sqlvalue::toString(head.value(0, 0)), margin, layers);
            postMargin(db, clientId, margin);
            QStringList ids;
            for (const Layer &l : layers)
                ids << QString::number(l.id);
            // Keys read from the locked rows, not typed text.
            db.exec(
                QStringLiteral("UPDATE StockCost SET InCost = :n WHERE RecordID IN (%1)").arg(ids.join(u',')),
                {{QStringLiteral("n"), money(a.inCost)}});
        }
        db.exec(QStringLiteral(
                    "UPDATE StockDetail SET Cost = :cost, ReturnCost = :ret, MGRCost = :mgr, JobCost = :job, "
                    "CounterCost = :counter WHERE %1")
                    .arg(a.wholeRowPrices ? QStringLiteral("OrderID = :o") : QStringLiteral("RecordID = :u")),
                {{QStringLiteral("cost"), money(a.cost)},
                 {QStringLiteral("ret"), money(a.returnCost)},
                 {QStringLiteral("mgr"), money(a.mgrCost)},
                 {QStringLiteral("job"), money(a.jobCost)},
                 {QStringLiteral("counter"), money(a.counterCost)},
                 {QStringLiteral("o"), a.stockRow},
                 {QStringLiteral("u"), a.unit}});
    });
    return outcome;
}

} // namespace store
