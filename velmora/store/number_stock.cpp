#include "number_stock.h"

namespace store {

namespace {

Params headParams(const QString &numberType, int storehouseId)
{
    return {{QStringLiteral("P_NumberType"), numberType}, {QStringLiteral("P_StorehouseID"), storehouseId}};
}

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
    if (const qlonglong id = lockHead(db, numberType, storehouseId))
        return id;
    throw DbError(QStringLiteral("number head row for %1 could not be created").arg(numberType));
}

void PostNumberIn(Database &db, const QString &numberType, int storehouseId, const QString &number, const QString &sn)
{
    if (number.trimmed().isEmpty())
        throw StockRefusal(QStringLiteral("请输入号码。"));
    PostNumberIn(db, LockNumberHead(db, numberType, storehouseId), number, sn);
}

void PostNumberIn(Database &db, qlonglong head, const QString &number, const QString &sn)
{
    if (number.trimmed().isEmpty())
        throw StockRefusal(QStringLiteral("请输入号码。"));
    // A copy another bill is inserting right now makes this insert wait and
    // then do nothing: the number is refused instead of failing the save.
    const int added = db.exec(QStringLiteral("INSERT INTO StockDetail(OrderID, IMEI, SN, Amount) "
                                             "VALUES(:P_OrderID, :P_Number, :P_SN, 1) "
                                             "ON CONFLICT (IMEI) WHERE IMEI IS NOT NULL AND IMEI <> '' DO NOTHING"),
                              {{QStringLiteral("P_OrderID"), head},
                               {QStringLiteral("P_Number"), number},
                               {QStringLiteral("P_SN"), sn.isNull() ? QStringLiteral("") : sn}});
    if (added != 1)
        throw StockRefusal(numberExistsMessage(number));
}

NumberTaken TakeNumberOut(Database &db, const QString &number, int storehouseId)
{
    const RowSet rs = db.query(kNumberRow + QStringLiteral(" AND SM.StorehouseID = :P_StorehouseID"),
                               {{QStringLiteral("P_Number"), number}, {QStringLiteral("P_StorehouseID"), storehouseId}});
    if (rs.isEmpty())
        throw StockRefusal(numberNotInStockMessage());
    // Deleting by the row's own key: a bill that took it meanwhile leaves
    // nothing to delete here (after waiting for it on PostgreSQL).
    const int removed = db.exec(QStringLiteral("DELETE FROM StockDetail WHERE RecordID = :P_RecordID"),
                                {{QStringLiteral("P_RecordID"), rs.value(0, 0)}});
    if (removed != 1)
        throw StockRefusal(numberNotInStockMessage());
    return {sqlvalue::toString(rs.value(0, 1)), sqlvalue::toString(rs.value(0, 2))};
}

NumberTaken MoveNumber(Database &db, const QString &number, int fromStorehouseId, int toStorehouseId)
{
    const NumberTaken taken = TakeNumberOut(db, number, fromStorehouseId);
    PostNumberIn(db, taken.numberType, toStorehouseId, number, taken.sn);
    return taken;
}

NumberPlace FindNumber(Database &db, const QString &number)
{
    const RowSet rs = db.query(kNumberRow, {{QStringLiteral("P_Number"), number}});
    if (rs.isEmpty())
        return {};
    return {int(sqlvalue::toInt(rs.value(0, 3))), sqlvalue::toString(rs.value(0, 1)), sqlvalue::toString(rs.value(0, 2))};
}

} // namespace store
