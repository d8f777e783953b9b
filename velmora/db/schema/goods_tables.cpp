// Goods bills: one master and one detail table per bill kind, and the buyers.
#include "../bill_kinds.h"
#include "dsl.h"

using namespace schemadsl;

namespace {

using Id = BillKindId;

// Tables and date column from the table of bill kinds.
struct GoodsBill {
    // The kind whose master name, detail name and date column are looked up with billKind.
    Id kind;
    bool partner; // has ClientID
    bool money;   // has AccountID, Cost, TotalCost
};

// One entry per goods bill with the ordinary layout; the transfer is built apart below. Overflow
// and loss name no partner and carry no money, and the two gift kinds name a partner but carry no
// account or totals.
const GoodsBill kBills[] = {
    {Id::Purchase, true, true},        {Id::Sale, true, true},
    {Id::PurchaseReturn, true, true},  {Id::SaleReturn, true, true},
    {Id::Overflow, false, false},      {Id::Loss, false, false},
    {Id::GiftReceived, true, false},   {Id::GiftGiven, true, false},
};

// The columns every goods detail table starts with, in this order; the extra columns a kind passes
// to detail follow them.
QList<ColumnDef> commonLineColumns()
{
    return {identity(QStringLiteral("RecordID")),
            text(QStringLiteral("OrderID"), 25, true),
            text(QStringLiteral("MerchandiseID"), 25),
            text(QStringLiteral("MerchandiseName"), 48),
            text(QStringLiteral("Unit"), 8),
            text(QStringLiteral("Spec"), 25),
            integer(QStringLiteral("MerchandiseConfigID")),
            integer(QStringLiteral("MerchandiseColorID")),
            text(QStringLiteral("IMEI"), 25),
            text(QStringLiteral("SN"), 25),
            integer(QStringLiteral("Amount"), false, QStringLiteral("0")),
            money(QStringLiteral("Cost")),
            money(QStringLiteral("TotalCost")),
            text(QStringLiteral("Remark"), 255)};
}

// Each line belongs to its master through owner on OrderID, while goods, configuration and colour
// are plain foreign keys; detail appends the kind's own keys after these.
QList<ForeignKey> commonLineKeys(const QString &master)
{
    return {owner(QStringLiteral("OrderID"), master, QStringLiteral("OrderID")),
            fk(QStringLiteral("MerchandiseID"), QStringLiteral("Merchandise"), QStringLiteral("MerchandiseID")),
            fk(QStringLiteral("MerchandiseConfigID"), QStringLiteral("Config"), QStringLiteral("ConfigID")),
            fk(QStringLiteral("MerchandiseColorID"), QStringLiteral("Color"), QStringLiteral("ColorID"))};
}

// Index names use the detail table's name in lower case: a table named FooDetail gets
// ix_foodetail_order, ix_foodetail_goods and ix_foodetail_imei.
QList<IndexDef> commonLineIndexes(const QString &detail)
{
    const QString l = detail.toLower();
    return {index(QStringLiteral("ix_%1_order").arg(l), {QStringLiteral("OrderID")}),
            index(QStringLiteral("ix_%1_goods").arg(l), {QStringLiteral("MerchandiseID")}),
            index(QStringLiteral("ix_%1_imei").arg(l), {QStringLiteral("IMEI")})};
}

// Builds a master in a fixed column order: OrderID as primary key, the kind's indexed date column
// and StorehouseID first, then ClientID for partner kinds, then ClerkID, then AccountID, Cost and
// TotalCost for money kinds, and Resume last.
TableDef master(const GoodsBill &b)
{
    const QString &name = billKind(b.kind).master;
    const QString &date = billKind(b.kind).dateColumn;
    TableDef t{name,
               {text(QStringLiteral("OrderID"), 25, true), datetime(date), integer(QStringLiteral("StorehouseID"))},
               {QStringLiteral("OrderID")},
               {fk(QStringLiteral("StorehouseID"), QStringLiteral("Storehouse"), QStringLiteral("StorehouseID"))},
               {index(QStringLiteral("ix_%1_date").arg(name.toLower()), {date})}};
    // A partner kind also gets a foreign key to Client and an index on ClientID.
    if (b.partner) {
        t.columns << text(QStringLiteral("ClientID"), 25);
        t.foreignKeys << fk(QStringLiteral("ClientID"), QStringLiteral("Client"), QStringLiteral("ClientID"));
        t.indexes << index(QStringLiteral("ix_%1_client").arg(name.toLower()), {QStringLiteral("ClientID")});
    }
    t.columns << text(QStringLiteral("ClerkID"), 25);
    t.foreignKeys << fk(QStringLiteral("ClerkID"), QStringLiteral("Clerk"), QStringLiteral("ClerkID"));
    // AccountID refers to CostAccount.AccountID, the same table the money bills' lines refer to,
    // and it is indexed.
    if (b.money) {
        t.columns << integer(QStringLiteral("AccountID")) << money(QStringLiteral("Cost")) << money(QStringLiteral("TotalCost"));
        t.foreignKeys << fk(QStringLiteral("AccountID"), QStringLiteral("CostAccount"), QStringLiteral("AccountID"));
        t.indexes << index(QStringLiteral("ix_%1_account").arg(name.toLower()), {QStringLiteral("AccountID")});
    }
    t.columns << text(QStringLiteral("Resume"), 255);
    return t;
}

// A detail table is the common line columns followed by extra, with an empty primary-key list. Its
// keys are the common ones plus extraKeys, whose columns must be among the common or extra
// columns.
TableDef detail(Id kind, const QList<ColumnDef> &extra, const QList<ForeignKey> &extraKeys = {})
{
    const QString &name = billKind(kind).detail;
    TableDef t{name, commonLineColumns() + extra, {}, commonLineKeys(billKind(kind).master), commonLineIndexes(name)};
    t.foreignKeys << extraKeys;
    return t;
}

} // namespace

SchemaPart goodsSchema()
{
    SchemaPart p;
    p.name = QStringLiteral("goods");
    // Buyer is listed with no primary-key list, foreign keys or indexes; its BuyerID is what sale
    // and sale-return lines refer to.
    p.tables << TableDef{QStringLiteral("Buyer"),
                         {identity(QStringLiteral("BuyerID")), text(QStringLiteral("BuyerName"), 48),
                          text(QStringLiteral("IDCard"), 30), text(QStringLiteral("Address"), 48),
                          text(QStringLiteral("Mail"), 20), text(QStringLiteral("Phone"), 50)},
                         {},
                         {},
                         {}};
    // All eight ordinary masters are listed first, then the details in the order below.
    for (const GoodsBill &b : kBills)
        p.tables << master(b);

    // Sale and sale-return lines carry their own ClerkID and BuyerID, so a line can name a
    // salesperson and a buyer apart from the master's clerk.
    const ForeignKey salesperson = fk(QStringLiteral("ClerkID"), QStringLiteral("Clerk"), QStringLiteral("ClerkID"));
    const ForeignKey buyer = fk(QStringLiteral("BuyerID"), QStringLiteral("Buyer"), QStringLiteral("BuyerID"));
    // Purchase and sale-return lines carry PaymentStates and PaymentDate, while sale and
    // purchase-return lines carry GatheringStates and GatheringDate.
    p.tables << detail(Id::Purchase, {boolean(QStringLiteral("PaymentStates")), datetime(QStringLiteral("PaymentDate"))});
    // Only sale lines add InCost next to the common Cost and TotalCost, and both keys defined
    // above apply to them.
    p.tables << detail(Id::Sale,
                       {boolean(QStringLiteral("Largess")), boolean(QStringLiteral("GatheringStates")),
                        datetime(QStringLiteral("GatheringDate")), text(QStringLiteral("ClerkID"), 25),
                        integer(QStringLiteral("BuyerID")), money(QStringLiteral("InCost"))},
                       {salesperson, buyer});
    p.tables << detail(Id::PurchaseReturn,
                       {boolean(QStringLiteral("GatheringStates")), datetime(QStringLiteral("GatheringDate"))});
    p.tables << detail(Id::SaleReturn,
                       {boolean(QStringLiteral("Largess")), boolean(QStringLiteral("PaymentStates")),
                        datetime(QStringLiteral("PaymentDate")), text(QStringLiteral("ClerkID"), 25),
                        integer(QStringLiteral("BuyerID"))},
                       {salesperson, buyer});

    // The transfer has two warehouses and two clerks instead of one of each.
    const BillKindTables &transfer = billKind(Id::Transfer);
    // The transfer master has no partner, account or totals. Each of its two storehouse and two
    // clerk columns gets its own foreign key to the same table.
    p.tables << TableDef{transfer.master,
                         {text(QStringLiteral("OrderID"), 25, true), datetime(transfer.dateColumn),
                          integer(QStringLiteral("OutStorehouseID")), integer(QStringLiteral("InStorehouseID")),
                          text(QStringLiteral("OutClerkID"), 25), text(QStringLiteral("InClerkID"), 25),
                          text(QStringLiteral("Resume"), 255)},
                         {QStringLiteral("OrderID")},
                         {fk(QStringLiteral("OutStorehouseID"), QStringLiteral("Storehouse"), QStringLiteral("StorehouseID")),
                          fk(QStringLiteral("InStorehouseID"), QStringLiteral("Storehouse"), QStringLiteral("StorehouseID")),
                          fk(QStringLiteral("OutClerkID"), QStringLiteral("Clerk"), QStringLiteral("ClerkID")),
                          fk(QStringLiteral("InClerkID"), QStringLiteral("Clerk"), QStringLiteral("ClerkID"))},
                         {index(QStringLiteral("ix_%1_date").arg(transfer.master.toLower()), {transfer.dateColumn})}};
    // Transfer lines add InCost, and overflow, loss and the two gift kinds add nothing to the
    // common line columns.
    p.tables << detail(Id::Transfer, {money(QStringLiteral("InCost"))});
    for (Id kind : {Id::Overflow, Id::Loss, Id::GiftReceived, Id::GiftGiven})
        p.tables << detail(kind, {});
    return p;
}
