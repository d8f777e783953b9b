/*
 * Saves one credit sale on SQLite or PostgreSQL in a single transaction. Each statement is
 * prepared once under a key and kept in queries_ for the object's life. save() resolves the header
 * names, moves the partner's balance and locks the stock heads of the sold goods. It then reads a
 * page of their batches and cost layers, works out in C++ which batches are used oldest first and
 * at what cost, and writes the master, the lines and the stock changes. Lists travel as one JSON
 * array text, so a key's statement text never varies with the line count.
 */
#include "bare_sale.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>

namespace {

QString json(const QJsonArray &a)
{
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// "the elements of a JSON array", as a subquery of either engine; keys of
// rows are cast to bigint on PostgreSQL.
QString textsOf(bool pg, const QString &param, bool keys = false)
{
    // With keys set, PostgreSQL gets "SELECT json_array_elements_text(CAST(? AS json))::bigint",
    // so record ids compare as numbers; SQLite ignores keys.
    return pg ? QStringLiteral("SELECT json_array_elements_text(CAST(%1 AS json))%2").arg(param, keys ? QStringLiteral("::bigint") : QString())
              : QStringLiteral("SELECT value FROM json_each(%1)").arg(param);
}

// A JSON array of objects as rows with the given typed columns.
QString rowsOf(bool pg, const QString &param, const QList<std::pair<QString, QString>> &columns)
{
    QStringList cols;
    // PostgreSQL declares the types, as in json_to_recordset(CAST(? AS json)) AS X(id bigint,a
    // int); SQLite reads each column with json_extract of the same-named key and drops the types.
    if (pg) {
        for (const auto &[name, type] : columns)
            cols << name + QLatin1Char(' ') + type;
        return QStringLiteral("json_to_recordset(CAST(%1 AS json)) AS X(%2)").arg(param, cols.join(u','));
    }
    for (const auto &[name, type] : columns)
        cols << QStringLiteral("json_extract(value, '$.%1') AS %1").arg(name);
    return QStringLiteral("(SELECT %1 FROM json_each(%2)) AS X").arg(cols.join(u','), param);
}

// Only this many oldest rows per head are read, so one goods can draw on at most 8 batches in a
// sale.
constexpr int kPage = 8; // batches and layers read per head

} // namespace

BareSale::BareSale(Database &db) : db_(db), pg_(db.engine() == Engine::PostgreSQL) {}

// The sql text is prepared only the first time a key is seen and is ignored afterwards, so each
// key must always come with the same text; a failed prepare throws DbError carrying the SQL.
QSqlQuery &BareSale::prepared(const QString &key, const QString &sql)
{
    auto &slot = queries_[key];
    if (!slot) {
        slot = std::make_unique<QSqlQuery>(db_.handle());
        if (!slot->prepare(sql))
            throw DbError(slot->lastError().text(), sql);
    }
    return *slot;
}

// Binds positionally from 0, in the order of the ? marks.
void BareSale::run(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw DbError(q.lastError().text(), q.lastQuery());
}

void BareSale::save(const QString &orderId, const QString &storehouse, const QString &account, const QString &partner,
                    const QString &clerk, Money open, const QList<BareSaleLine> &lines)
{
    // tx.commit() at the end is reached only when every check below passes.
    Transaction tx(db_);
    // The header: warehouse, account, partner and what its credit limit needs.
    QSqlQuery &head = prepared(QStringLiteral("header"),
                               QStringLiteral("SELECT (SELECT StorehouseID FROM Storehouse WHERE StorehouseName = ?), "
                                              "(SELECT AccountID FROM CostAccount WHERE AccountName = ?), "
                                              "ClientID, CostType, ClientUpper, FactCost FROM Client WHERE ClientName = ?"));
    run(head, {storehouse, account, partner});
    // No row means an unknown partner; a null in column 0 or 1 means an unknown storehouse or
    // account, as those are scalar subqueries.
    if (!head.next() || head.value(0).isNull() || head.value(1).isNull())
        throw DbError(QStringLiteral("header"));
    const int store = head.value(0).toInt();
    const QVariant accountId = head.value(1);
    const QString client = head.value(2).toString();
    head.finish();

    // The partner locked and its balance moved, first.
    QSqlQuery &balance = prepared(QStringLiteral("balance"),
                                  QStringLiteral("UPDATE Client SET FactCost = CASE WHEN CostType <> 0 THEN FactCost + ? "
                                                 "ELSE FactCost - ? END WHERE ClientID = ?"));
    // open is bound once per CASE branch: with open 5, FactCost 100 becomes 95 when CostType is 0
    // and 105 otherwise.
    run(balance, {open.toString(), open.toString(), client});

    // Every head row locked in one statement, in one order.
    QJsonArray goods;
    // A goods joins the lock list only when its running sum equals the line's amount, that is on
    // its first line: A×2, B×1, A×3 give wanted A=5, B=1 and goods [A, B].
    std::map<QString, int> wanted;
    for (const BareSaleLine &l : lines)
        if ((wanted[l.goods] += l.amount) == l.amount)
            goods.append(l.goods);
    // PostgreSQL takes the heads FOR NO KEY UPDATE, sorting goods ids in the C collation so every
    // save asks for the locks in the same order; SQLite gets no lock clause.
    QSqlQuery &lock = prepared(QStringLiteral("lock"),
                               QStringLiteral("SELECT RecordID, MerchandiseID, StockAmount FROM StockMaster WHERE StorehouseID = ? "
                                              "AND MerchandiseID IN (%1) ORDER BY StorehouseID, MerchandiseID%2")
                                   .arg(textsOf(pg_, QStringLiteral("?")), pg_ ? QStringLiteral(" COLLATE \"C\" FOR NO KEY UPDATE") : QString()));
    run(lock, {store, json(goods)});
    std::map<qlonglong, QString> goodsOfHead;
    QJsonArray heads;
    while (lock.next()) {
        goodsOfHead[lock.value(0).toLongLong()] = lock.value(1).toString();
        heads.append(lock.value(0).toLongLong());
    }
    lock.finish();
    // Exactly one head per goods is required: a missing head makes the count smaller, and a second
    // head for the same goods makes it larger; both throw.
    if (goodsOfHead.size() != wanted.size())
        throw DbError(QStringLiteral("no stock"));

    // Batches and layers after the lock: a page per head, oldest first.
    const QString page = QStringLiteral("SELECT RecordID, OrderID%1 FROM (SELECT RecordID, OrderID%1, ROW_NUMBER() OVER "
                                        "(PARTITION BY OrderID ORDER BY RecordID) AS K FROM %2 WHERE OrderID IN (%3)%4) P "
                                        "WHERE K <= %5 ORDER BY OrderID, RecordID");
    // The four-string arg fills %1 to %4 together and arg(kPage) fills the remaining %5; rows with
    // an IMEI are left out.
    QSqlQuery &batchRead = prepared(QStringLiteral("batches"),
                                    page.arg(QStringLiteral(", Amount"), QStringLiteral("StockDetail"), textsOf(pg_, QStringLiteral("?"), true),
                                             QStringLiteral(" AND (IMEI IS NULL OR IMEI = '')"))
                                        .arg(kPage));
    QSqlQuery &layerRead = prepared(QStringLiteral("layers"),
                                    page.arg(QStringLiteral(", InCost"), QStringLiteral("StockCost"), textsOf(pg_, QStringLiteral("?"), true), QString())
                                        .arg(kPage));
    struct Unit {
        qlonglong id;
        int amount;
    };
    std::map<qlonglong, QList<Unit>> batchesOf;
    std::map<qlonglong, QList<std::pair<qlonglong, Money>>> layersOf;
    run(batchRead, {json(heads)});
    while (batchRead.next())
        batchesOf[batchRead.value(1).toLongLong()].append({batchRead.value(0).toLongLong(), batchRead.value(2).toInt()});
    batchRead.finish();
    run(layerRead, {json(heads)});
    while (layerRead.next())
        layersOf[layerRead.value(1).toLongLong()].append({layerRead.value(0).toLongLong(), Money::fromVariant(layerRead.value(2))});
    layerRead.finish();

    // Oldest first: the n-th batch costs at its n-th layer.
    QJsonArray headChanges, lowered, emptied, layersGone;
    std::map<QString, Money> costOf;
    for (const auto &[headId, goodsId] : goodsOfHead) {
        // Example: wanted 5, batches of 3 and 4, layers at 10 and 12. i=0 takes 3 for 30, empties
        // the batch and drops layer 0; i=1 takes 2 for 24 more, total 54, and lowers its batch to
        // 2. A batch past the last layer costs a default Money.
        int left = wanted[goodsId];
        const QList<Unit> &bs = batchesOf[headId];
        const auto &ls = layersOf[headId];
        for (int i = 0; i < bs.size() && left > 0; ++i) {
            const int take = std::min(left, bs[i].amount);
            costOf[goodsId] += ls.value(i).second * take;
            left -= take;
            if (take == bs[i].amount) {
                emptied.append(bs[i].id);
                if (i < ls.size())
                    layersGone.append(ls[i].first);
            } else {
                lowered.append(QJsonObject{{QStringLiteral("id"), bs[i].id}, {QStringLiteral("a"), bs[i].amount - take}});
            }
        }
        if (left > 0)
            throw DbError(QStringLiteral("too little stock"));
        headChanges.append(QJsonObject{{QStringLiteral("id"), headId}, {QStringLiteral("a"), wanted[goodsId]}});
    }

    Money total;
    QJsonArray lineRows;
    for (const BareSaleLine &l : lines) {
        total += l.price * l.amount;
        // A goods on several lines: its cost goes with its first line here.
        const Money inCost = costOf[l.goods];
        // Zeroing after the read gives later lines of the same goods an empty InCost.
        costOf[l.goods] = Money();
        lineRows.append(QJsonObject{{QStringLiteral("g"), l.goods},
                                    {QStringLiteral("a"), l.amount},
                                    {QStringLiteral("c"), l.price.toString()},
                                    {QStringLiteral("t"), (l.price * l.amount).toString()},
                                    {QStringLiteral("i"), inCost.toString()}});
    }

    QSqlQuery &master = prepared(QStringLiteral("master"),
                                 QStringLiteral("INSERT INTO SellMaster(OrderID, SellDate, StorehouseID, ClientID, ClerkID, AccountID, "
                                                "Cost, TotalCost, Resume) VALUES(?, ?, ?, ?, ?, ?, ?, ?, '')"));
    // Cost is total minus open and TotalCost is open: 50 lines at 19.9 make 995, so open 5 gives
    // 990 and 5.
    run(master, {orderId, QDateTime::currentDateTime(), store, client, clerk, accountId, (total - open).toString(), open.toString()});

    // The empty type on SQLite does no harm, as rowsOf drops the types there.
    const QString money = pg_ ? QStringLiteral("numeric") : QString();
    QSqlQuery &detail = prepared(
        QStringLiteral("lines"),
        QStringLiteral("INSERT INTO SellDetail(OrderID, MerchandiseID, MerchandiseName, Amount, Cost, TotalCost, ClerkID, InCost) "
                       "SELECT ?, X.g, X.g, X.a, X.c, X.t, ?, X.i FROM %1")
            .arg(rowsOf(pg_, QStringLiteral("?"),
                        {{QStringLiteral("g"), QStringLiteral("text")}, {QStringLiteral("a"), QStringLiteral("int")},
                         {QStringLiteral("c"), money}, {QStringLiteral("t"), money}, {QStringLiteral("i"), money}})));
    run(detail, {orderId, clerk, json(lineRows)});

    const QList<std::pair<QString, QString>> idAmount{{QStringLiteral("id"), QStringLiteral("bigint")},
                                                      {QStringLiteral("a"), QStringLiteral("int")}};
    QSqlQuery &heads2 = prepared(QStringLiteral("heads"),
                                 QStringLiteral("UPDATE StockMaster SET StockAmount = StockAmount - X.a FROM %1 "
                                                "WHERE StockMaster.RecordID = X.id")
                                     .arg(rowsOf(pg_, QStringLiteral("?"), idAmount)));
    run(heads2, {json(headChanges)});
    // An empty list runs no statement, and its query is first prepared by the save that needs it.
    if (!lowered.isEmpty()) {
        QSqlQuery &lower = prepared(QStringLiteral("lower"),
                                    QStringLiteral("UPDATE StockDetail SET Amount = X.a FROM %1 WHERE StockDetail.RecordID = X.id")
                                        .arg(rowsOf(pg_, QStringLiteral("?"), idAmount)));
        run(lower, {json(lowered)});
    }
    if (!emptied.isEmpty()) {
        QSqlQuery &gone = prepared(QStringLiteral("emptied"), QStringLiteral("DELETE FROM StockDetail WHERE RecordID IN (%1)")
                                                                  .arg(textsOf(pg_, QStringLiteral("?"), true)));
        run(gone, {json(emptied)});
    }
    if (!layersGone.isEmpty()) {
        QSqlQuery &gone = prepared(QStringLiteral("layersGone"), QStringLiteral("DELETE FROM StockCost WHERE RecordID IN (%1)")
                                                                     .arg(textsOf(pg_, QStringLiteral("?"), true)));
        run(gone, {json(layersGone)});
    }
    tx.commit();
}
