// Money bills: receipts, payments, other income, expenses and fund transfers.
#include "../bill_kinds.h"
#include "dsl.h"

using namespace schemadsl;

namespace {

using Id = BillKindId;

// Builds a money-bill master: OrderID as primary key and the kind's indexed date column, then
// StorehouseID and ClientID when asked for, then ClerkID and Resume. It has no account or total
// column; accounts are named on each line.
TableDef master(Id kind, bool storehouse, bool partner)
{
    const QString &name = billKind(kind).master;
    const QString &dateName = billKind(kind).dateColumn;
    TableDef t{name, {text(QStringLiteral("OrderID"), 25, true), datetime(dateName)}, {QStringLiteral("OrderID")}, {},
               {index(QStringLiteral("ix_%1_date").arg(name.toLower()), {dateName})}};
    if (storehouse) {
        t.columns << integer(QStringLiteral("StorehouseID"));
        t.foreignKeys << fk(QStringLiteral("StorehouseID"), QStringLiteral("Storehouse"), QStringLiteral("StorehouseID"));
    }
    if (partner) {
        t.columns << text(QStringLiteral("ClientID"), 25);
        t.foreignKeys << fk(QStringLiteral("ClientID"), QStringLiteral("Client"), QStringLiteral("ClientID"));
        t.indexes << index(QStringLiteral("ix_%1_client").arg(name.toLower()), {QStringLiteral("ClientID")});
    }
    t.columns << text(QStringLiteral("ClerkID"), 25) << text(QStringLiteral("Resume"), 255);
    t.foreignKeys << fk(QStringLiteral("ClerkID"), QStringLiteral("Clerk"), QStringLiteral("ClerkID"));
    return t;
}

// Line tables start with the identity RecordID and OrderID, which belongs to the master through
// owner. The caller's columns follow, and its keys come after the owner key.
TableDef lines(Id kind, const QList<ColumnDef> &middle, const QList<ForeignKey> &keys)
{
    const QString &name = billKind(kind).detail;
    const QString &masterName = billKind(kind).master;
    TableDef t{name, {identity(QStringLiteral("RecordID")), text(QStringLiteral("OrderID"), 25, true)}, {}, {},
               {index(QStringLiteral("ix_%1_order").arg(name.toLower()), {QStringLiteral("OrderID")})}};
    t.columns << middle;
    t.foreignKeys << owner(QStringLiteral("OrderID"), masterName, QStringLiteral("OrderID")) << keys;
    return t;
}

} // namespace

SchemaPart moneySchema()
{
    SchemaPart p;
    p.name = QStringLiteral("money");
    // account and item are shared by several line tables below; each refers to CostAccount or
    // CostItem by id.
    const ForeignKey account = fk(QStringLiteral("AccountID"), QStringLiteral("CostAccount"), QStringLiteral("AccountID"));
    const ForeignKey item = fk(QStringLiteral("ItemID"), QStringLiteral("CostItem"), QStringLiteral("ItemID"));
    // Receipt and payment lines settle one amount against an account, keeping AccountName as text
    // next to AccountID, plus an IMEI column.
    const QList<ColumnDef> settlement{integer(QStringLiteral("AccountID")), text(QStringLiteral("AccountName"), 30),
                                      money(QStringLiteral("Cost")), text(QStringLiteral("IMEI"), 25),
                                      text(QStringLiteral("Remark"), 255)};
    // Other-income and expense lines name an item as well as an account, each by id and by name.
    const QList<ColumnDef> itemised{integer(QStringLiteral("ItemID")), text(QStringLiteral("ItemName"), 48),
                                    integer(QStringLiteral("AccountID")), text(QStringLiteral("AccountName"), 30),
                                    money(QStringLiteral("Cost")), text(QStringLiteral("Remark"), 255)};

    // Receipts and payments have a storehouse and a partner, other income and expenses only a
    // partner, and a fund transfer neither. Each master is listed just before its lines. Transfer
    // lines name the account paid out of and the one paid into, each with its own key to
    // CostAccount.
    p.tables << master(Id::Receipt, true, true) << lines(Id::Receipt, settlement, {account})
             << master(Id::Payment, true, true) << lines(Id::Payment, settlement, {account})
             << master(Id::OtherIncome, false, true) << lines(Id::OtherIncome, itemised, {item, account})
             << master(Id::Expense, false, true) << lines(Id::Expense, itemised, {item, account})
             << master(Id::MoneyTransfer, false, false)
             << lines(Id::MoneyTransfer,
                      {integer(QStringLiteral("OutAccountID")), text(QStringLiteral("OutAccountName"), 30),
                       money(QStringLiteral("Cost")), integer(QStringLiteral("InAccountID")),
                       text(QStringLiteral("InAccountName"), 30), text(QStringLiteral("Remark"), 255)},
                      {fk(QStringLiteral("OutAccountID"), QStringLiteral("CostAccount"), QStringLiteral("AccountID")),
                       fk(QStringLiteral("InAccountID"), QStringLiteral("CostAccount"), QStringLiteral("AccountID"))});
    return p;
}
