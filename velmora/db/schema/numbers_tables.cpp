// Phone numbers: number types, the four number bills and the number stock.
// Numbers themselves are kept in StockMaster/StockDetail (one head row per
// type and warehouse, one batch row per number).
#include "../bill_kinds.h"
#include "dsl.h"

using namespace schemadsl;

// The views the number searches and statistics read (numbers_views.cpp).
void addNumberViews(SchemaPart &p);

namespace {

using Id = BillKindId;

const QString kOrder = QStringLiteral("OrderID");

// A bill head: number, date-time, then what the bill adds.
TableDef master(Id kind, const QList<ColumnDef> &more, const QList<ForeignKey> &keys)
{
    const QString &name = billKind(kind).master;
    const QString &dateName = billKind(kind).dateColumn;
    TableDef t{name, {text(kOrder, 25, true), datetime(dateName)}, {kOrder}, keys,
               {index(QStringLiteral("ix_%1_date").arg(name.toLower()), {dateName})}};
    t.columns << more;
    t.columns << text(QStringLiteral("ClerkID"), 25) << text(QStringLiteral("Resume"), 255);
    t.foreignKeys << fk(QStringLiteral("ClerkID"), QStringLiteral("Clerk"), QStringLiteral("ClerkID"));
    return t;
}

// Bill lines belong to their master; every line names one number.
TableDef lines(Id kind, const QList<ColumnDef> &middle, const QList<ForeignKey> &keys)
{
    const QString &name = billKind(kind).detail;
    const QString &masterName = billKind(kind).master;
    TableDef t{name,
               {identity(QStringLiteral("RecordID")), text(kOrder, 25, true), text(QStringLiteral("Number"), 25),
                text(QStringLiteral("SN"), 25)},
               {},
               {},
               {index(QStringLiteral("ix_%1_order").arg(name.toLower()), {kOrder}),
                index(QStringLiteral("ix_%1_number").arg(name.toLower()), {QStringLiteral("Number")})}};
    t.columns << middle << text(QStringLiteral("Remark"), 255);
    t.foreignKeys << owner(kOrder, masterName, kOrder) << keys;
    return t;
}

ForeignKey storehouse(const QString &column)
{
    return fk(column, QStringLiteral("Storehouse"), QStringLiteral("StorehouseID"));
}

} // namespace

SchemaPart numbersSchema()
{
    SchemaPart p;
    p.name = QStringLiteral("numbers");
    const QString S = QStringLiteral("StorehouseID"), T = QStringLiteral("NumberType");
    // Bills refer to the type by name: a used type can be neither renamed nor deleted.
    const ForeignKey type = fk(T, T, T);
    const ColumnDef typeColumn = text(T, 15);

    p.tables << TableDef{T, {text(T, 15, true), text(QStringLiteral("Remark"), 255)}, {T}, {}, {}};

    p.tables << master(Id::NumberIn,
                       {typeColumn, integer(S), integer(QStringLiteral("Amount"), false, QStringLiteral("0"))},
                       {type, storehouse(S)})
             << lines(Id::NumberIn, {money(QStringLiteral("Cost"))}, {});

    // Sale, transfer and loss lines keep the type the number had in stock.
    // A sale or loss line also names the stock-in line it ended (BuyRecordID,
    // NumberBuyDetail.RecordID); lines saved before it was kept have none.
    const ColumnDef endedLine = integer(QStringLiteral("BuyRecordID"));
    p.tables << master(Id::NumberSale,
                       {integer(S), integer(QStringLiteral("Amount"), false, QStringLiteral("0")),
                        money(QStringLiteral("Cost")), money(QStringLiteral("TotalCost")),
                        integer(QStringLiteral("AccountID")), text(QStringLiteral("AccountName"), 30)},
                       {storehouse(S), fk(QStringLiteral("AccountID"), QStringLiteral("CostAccount"), QStringLiteral("AccountID"))})
             << lines(Id::NumberSale,
                      {typeColumn, text(QStringLiteral("ClerkID"), 25), money(QStringLiteral("Cost")),
                       money(QStringLiteral("TotalCost")), integer(QStringLiteral("BuyerID")), endedLine},
                      {type, fk(QStringLiteral("ClerkID"), QStringLiteral("Clerk"), QStringLiteral("ClerkID")),
                       fk(QStringLiteral("BuyerID"), QStringLiteral("Buyer"), QStringLiteral("BuyerID"))});

    p.tables << master(Id::NumberTransfer,
                       {integer(QStringLiteral("OutStorehouseID")), integer(QStringLiteral("InStorehouseID")),
                        integer(QStringLiteral("Amount"), false, QStringLiteral("0"))},
                       {storehouse(QStringLiteral("OutStorehouseID")), storehouse(QStringLiteral("InStorehouseID"))})
             << lines(Id::NumberTransfer, {typeColumn}, {type});

    p.tables << master(Id::NumberLoss, {integer(S)}, {storehouse(S)})
             << lines(Id::NumberLoss, {typeColumn, endedLine}, {type});

    addNumberViews(p);
    return p;
}
