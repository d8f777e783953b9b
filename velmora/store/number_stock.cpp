/*
 * Keeps phone numbers in stock: each number is one StockDetail row, with the number in IMEI and
 * Amount 1, under a StockMaster head per number type and warehouse. The single-number calls wrap
 * the list calls and turn a NumberRefusal into a StockRefusal, dropping its index. PostNumbersIn
 * inserts through the unique IMEI index and refuses any number not returned. TakeNumbersOut finds
 * the rows in one warehouse, deletes them by key and refuses any not deleted. MoveNumbers is a
 * take-out followed by a post-in under heads of the receiving warehouse.
 */
#include "number_stock.h"

#include "json_rows.h"
#include "text_width.h"

#include <map>
#include <set>

namespace store {

namespace {

Params headParams(const QString &numberType, int storehouseId)
{
    return {{QStringLiteral("P_NumberType"), numberType}, {QStringLiteral("P_StorehouseID"), storehouseId}};
}

// Locks the head row until the transaction ends; a missing or NULL id gives 0.
qlonglong lockHead(Database &db, const QString &numberType, int storehouseId)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT RecordID FROM StockMaster WHERE NumberType = :P_NumberType "
                                                 "AND StorehouseID = :P_StorehouseID AND NumberType IS NOT NULL") +
                                      db.dialect().forUpdate(),
                                  headParams(numberType, storehouseId));
    return id.isValid() && !id.isNull() ? sqlvalue::toInt(id) : 0;
}

// Number rows are looked up with IMEI <> '' so that the unique index of
// IMEI/number rows (which leaves blanks out) serves them.
const QString kNumberRow = QStringLiteral(
    "SELECT SD.RecordID, SM.NumberType, SD.SN, SM.StorehouseID FROM StockDetail SD "
    "JOIN StockMaster SM ON SM.RecordID = SD.OrderID "
    "WHERE SD.IMEI = :P_Number AND SD.IMEI <> '' AND SM.NumberType IS NOT NULL");

} // namespace

QString numberExistsMessage(const QString &number)
{
    return QStringLiteral("号码：") + number + QStringLiteral("已存在。");
}

QString numberNotInStockMessage() { return QStringLiteral("库存中没有该号码。"); }

qlonglong LockNumberHead(Database &db, const QString &numberType, int storehouseId)
{
    // A blank or spaces-only type is refused before anything is read.
    if (numberType.trimmed().isEmpty())
        throw std::invalid_argument("a number head row needs a number type");
    if (const qlonglong id = lockHead(db, numberType, storehouseId))
        return id;
    // Insert-or-lock: the unique index makes a second first stock-in wait for
    // the first and then insert nothing.
    db.exec(QStringLiteral("INSERT INTO StockMaster(NumberType, StorehouseID, StockAmount) "
                           "VALUES(:P_NumberType, :P_StorehouseID, 0) "
                           "ON CONFLICT (NumberType, StorehouseID) WHERE NumberType IS NOT NULL DO NOTHING"),
            headParams(numberType, storehouseId));
    // Locking again finds either the row this insert made or the one another bill made first;
    // finding none is an error.
    if (const qlonglong id = lockHead(db, numberType, storehouseId))
        return id;
    throw DbError(QStringLiteral("number head row for %1 could not be created").arg(numberType));
}

void PostNumberIn(Database &db, const QString &numberType, int storehouseId, const QString &number, const QString &sn)
{
    // A blank number is refused before any head is locked or created.
    if (number.trimmed().isEmpty())
        throw StockRefusal(QStringLiteral("请输入号码。"));
    PostNumberIn(db, LockNumberHead(db, numberType, storehouseId), number, sn);
}

void PostNumberIn(Database &db, qlonglong head, const QString &number, const QString &sn)
{
    try {
        PostNumbersIn(db, {{head, number, sn}});
    } catch (const NumberRefusal &r) {
        throw StockRefusal(r.message());
    }
}

NumberTaken TakeNumberOut(Database &db, const QString &number, int storehouseId)
{
    try {
        // For one number the call either returns one entry or throws, so value(0) reads that
        // entry.
        return TakeNumbersOut(db, {number}, storehouseId).value(0);
    } catch (const NumberRefusal &r) {
        throw StockRefusal(r.message());
    }
}

NumberTaken MoveNumber(Database &db, const QString &number, int fromStorehouseId, int toStorehouseId)
{
    try {
        return MoveNumbers(db, {number}, fromStorehouseId, toStorehouseId).value(0);
    } catch (const NumberRefusal &r) {
        throw StockRefusal(r.message());
    }
}

void PostNumbersIn(Database &db, const QList<NumberIn> &numbers)
{
    QList<QVariantList> rows;
    // Every number is checked before any SQL is sent; a null SN is stored as an empty string.
    for (int i = 0; i < numbers.size(); ++i) {
        if (numbers[i].number.trimmed().isEmpty())
            throw NumberRefusal(QStringLiteral("请输入号码。"), i);
        rows.append(QVariantList{numbers[i].head, numbers[i].number, numbers[i].sn.isNull() ? QStringLiteral("") : numbers[i].sn});
    }
    if (rows.isEmpty())
        return;
    // Too wide for its column is refused naming it, before anything is sent.
    textwidth::checkRows(QStringLiteral("StockDetail"), {QStringLiteral("OrderID"), QStringLiteral("IMEI"), QStringLiteral("SN")}, rows);
    // A copy another bill is inserting right now makes this insert wait and
    // then leave that number out: it is refused instead of failing the save.
    const RowSet added = db.query(
        QStringLiteral("INSERT INTO StockDetail(OrderID, IMEI, SN, Amount) SELECT X.h, X.v, X.s, 1 FROM %1 WHERE true ORDER BY X.N "
                       "ON CONFLICT (IMEI) WHERE IMEI IS NOT NULL AND IMEI <> '' DO NOTHING RETURNING IMEI")
            .arg(jsonrows::source(db.engine(),
                                  {{QStringLiteral("h"), jsonrows::Type::Int},
                                   {QStringLiteral("v"), jsonrows::Type::Text},
                                   {QStringLiteral("s"), jsonrows::Type::Text}},
                                  QStringLiteral("P_Rows"), QStringLiteral("X"))),
        {{QStringLiteral("P_Rows"), jsonrows::encode(rows)}});
    // RETURNING lists only the numbers inserted. Any missing number was already there, and the
    // first such index is refused.
    std::set<QString> in;
    for (const QVariantList &r : added.rows)
        in.insert(sqlvalue::toString(r.at(0)));
    for (int i = 0; i < numbers.size(); ++i)
        if (!in.count(numbers[i].number))
            throw NumberRefusal(numberExistsMessage(numbers[i].number), i);
}

QList<NumberOut> TakeNumbersOut(Database &db, const QStringList &numbers, int storehouseId)
{
    // An empty list returns without a query.
    if (numbers.isEmpty())
        return {};
    QList<QVariantList> rows;
    for (const QString &n : numbers)
        rows.append(QVariantList{n});
    const QString numbersSrc = jsonrows::source(db.engine(), {{QStringLiteral("v"), jsonrows::Type::Text}}, QStringLiteral("P_Numbers"),
                                                QStringLiteral("K"));
    // The stock-in line a number leaves by is its latest: a number in stock
    // cannot be bought in again until it has left.
    const RowSet rs = db.query(
        QStringLiteral("SELECT SD.IMEI, SD.RecordID, SM.NumberType, SD.SN, (SELECT MAX(B.RecordID) FROM NumberBuyDetail B "
                       "WHERE B.Number = SD.IMEI) FROM StockDetail SD JOIN StockMaster SM ON SM.RecordID = SD.OrderID "
                       "WHERE SD.IMEI IN (SELECT K.v FROM %1) AND SD.IMEI <> '' AND SM.NumberType IS NOT NULL "
                       "AND SM.StorehouseID = :P_StorehouseID")
            .arg(numbersSrc),
        {{QStringLiteral("P_Numbers"), jsonrows::encode(rows)}, {QStringLiteral("P_StorehouseID"), storehouseId}});
    // Per number, holds its row key and what the caller gets back: type, SN, and the latest buy
    // line or null.
    std::map<QString, std::pair<qlonglong, NumberOut>> found;
    for (const QVariantList &r : rs.rows) {
        NumberOut out;
        out.numberType = sqlvalue::toString(r.at(2));
        out.sn = sqlvalue::toString(r.at(3));
        out.buyLine = r.at(4).isNull() ? QVariant() : QVariant(sqlvalue::toInt(r.at(4)));
        found[sqlvalue::toString(r.at(0))] = {sqlvalue::toInt(r.at(1)), out};
    }
    QList<QVariantList> ids;
    std::set<QString> seen;
    // For A, B, A, the third entry is refused even when A is in stock.
    for (int i = 0; i < numbers.size(); ++i) {
        const auto it = found.find(numbers[i]);
        // A number twice: the second line finds it taken by the first.
        if (it == found.end() || !seen.insert(numbers[i]).second)
            throw NumberRefusal(numberNotInStockMessage(), i);
        ids.append(QVariantList{it->second.first});
    }
    // Deleting by the rows' own keys: a bill that took one meanwhile leaves it
    // out here (after waiting for it on PostgreSQL).
    const RowSet removed = db.query(QStringLiteral("DELETE FROM StockDetail WHERE RecordID IN (SELECT X.id FROM %1) RETURNING RecordID")
                                        .arg(jsonrows::source(db.engine(), {{QStringLiteral("id"), jsonrows::Type::Int}},
                                                              QStringLiteral("P_Ids"), QStringLiteral("X"))),
                                    {{QStringLiteral("P_Ids"), jsonrows::encode(ids)}});
    // A row missing from the returned set was taken by another bill first.
    std::set<qlonglong> gone;
    for (const QVariantList &r : removed.rows)
        gone.insert(sqlvalue::toInt(r.at(0)));
    QList<NumberOut> out;
    for (int i = 0; i < numbers.size(); ++i) {
        // Every number is in found, since the loop above checked each one.
        const auto &[id, taken] = found.at(numbers[i]);
        if (!gone.count(id))
            throw NumberRefusal(numberNotInStockMessage(), i);
        out.append(taken);
    }
    return out;
}

QList<NumberOut> MoveNumbers(Database &db, const QStringList &numbers, int fromStorehouseId, int toStorehouseId)
{
    // Taking out first means a refused number stops the move before any head is locked or created.
    const QList<NumberOut> taken = TakeNumbersOut(db, numbers, fromStorehouseId);
    std::map<QString, qlonglong> heads; // by type: one order for every bill
    for (const NumberOut &t : taken)
        heads.emplace(t.numberType, 0);
    for (auto &[type, head] : heads)
        head = LockNumberHead(db, type, toStorehouseId);
    QList<NumberIn> in;
    // Each number goes in under the head of its own type, keeping the SN it left with.
    for (int i = 0; i < numbers.size(); ++i)
        in.append({heads.at(taken[i].numberType), numbers[i], taken[i].sn});
    PostNumbersIn(db, in);
    return taken;
}

NumberPlace FindNumber(Database &db, const QString &number)
{
    const RowSet rs = db.query(kNumberRow, {{QStringLiteral("P_Number"), number}});
    if (rs.isEmpty())
        return {};
    // Reads columns 3, 1 and 2 (warehouse, type and SN) from the first row; a number not found
    // gives a default NumberPlace.
    return {int(sqlvalue::toInt(rs.value(0, 3))), sqlvalue::toString(rs.value(0, 1)), sqlvalue::toString(rs.value(0, 2))};
}

} // namespace store
