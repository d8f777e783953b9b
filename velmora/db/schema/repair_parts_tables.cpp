// Spare parts for the workshop: the consumption bill (parts used in repairs)
// and the parts return (parts sent back to a supplier, naming the ticket).
#include "../bill_kinds.h"
#include "dsl.h"

using namespace schemadsl;

namespace {

using Id = BillKindId;

// Wraps a SELECT in one CREATE VIEW statement under the given name. The lambda ignores the dialect
// and returns the same single statement for each one, so the select text must be SQL that every
// dialect in use accepts. The third member of the ViewDef is left empty.
ViewDef partsView(const QString &name, const QString &select)
{
    const QString sql = QStringLiteral("CREATE VIEW %1 AS %2").arg(name, select);
    return {name, [sql](const Dialect &) { return QStringList{sql}; }, {}};
}

// Builds a bill's master table keyed on OrderID, with date, warehouse, handler and Resume on both
// kinds. With supplier true the columns come out as OrderID, date, StorehouseID, ClientID,
// ClerkID, AccountID, Number, Resume. With supplier false the partner, account and Number columns
// are left out entirely.
TableDef master(const BillKindTables &kind, bool supplier)
{
    // Lower-cased master name, used only to build index names such as ix_<master>_date and
    // ix_<master>_client.
    const QString l = kind.master.toLower();
    TableDef t{kind.master,
               {text(QStringLiteral("OrderID"), 25, true), datetime(kind.dateColumn), integer(QStringLiteral("StorehouseID"))},
               {QStringLiteral("OrderID")},
               {fk(QStringLiteral("StorehouseID"), QStringLiteral("Storehouse"), QStringLiteral("StorehouseID"))},
               {index(QStringLiteral("ix_%1_date").arg(l), {kind.dateColumn})}};
    // ClientID is appended before ClerkID so that, in the supplier layout, the partner sits
    // between the warehouse and the handler.
    if (supplier) {
        t.columns << text(QStringLiteral("ClientID"), 25);
        t.foreignKeys << fk(QStringLiteral("ClientID"), QStringLiteral("Client"), QStringLiteral("ClientID"));
        t.indexes << index(QStringLiteral("ix_%1_client").arg(l), {QStringLiteral("ClientID")});
    }
    // Every master gets a handler column with its foreign key to Clerk, whether or not it has a
    // supplier.
    t.columns << text(QStringLiteral("ClerkID"), 25);
    t.foreignKeys << fk(QStringLiteral("ClerkID"), QStringLiteral("Clerk"), QStringLiteral("ClerkID"));
    if (supplier) {
        // The first fund account when the bill was saved; null when there was none.
        t.columns << integer(QStringLiteral("AccountID")) << text(QStringLiteral("Number"), 25);
        t.foreignKeys << fk(QStringLiteral("AccountID"), QStringLiteral("CostAccount"), QStringLiteral("AccountID"));
    }
    // Resume is appended last, so it closes the column list in both layouts.
    t.columns << text(QStringLiteral("Resume"), 255);
    return t;
}

// Cost and TotalCost both hold the cost of all the line's units.
TableDef lines(const BillKindTables &kind, bool ticket)
{
    // Lower-cased detail name, used only to build the lines' index names, for example
    // ix_<detail>_order.
    const QString l = kind.detail.toLower();
    // Each line belongs to its master through OrderID and names its goods through MerchandiseID.
    // The lines are indexed by bill, for loading one bill's lines, and by goods.
    TableDef t{kind.detail,
               {identity(QStringLiteral("RecordID")), text(QStringLiteral("OrderID"), 25, true),
                text(QStringLiteral("MerchandiseID"), 25), text(QStringLiteral("MerchandiseName"), 48),
                text(QStringLiteral("Unit"), 8), text(QStringLiteral("Spec"), 25),
                integer(QStringLiteral("Amount"), false, QStringLiteral("0")), money(QStringLiteral("Cost")),
                money(QStringLiteral("TotalCost"))},
               {},
               {owner(QStringLiteral("OrderID"), kind.master, QStringLiteral("OrderID")),
                fk(QStringLiteral("MerchandiseID"), QStringLiteral("Merchandise"), QStringLiteral("MerchandiseID"))},
               {index(QStringLiteral("ix_%1_order").arg(l), {QStringLiteral("OrderID")}),
                index(QStringLiteral("ix_%1_goods").arg(l), {QStringLiteral("MerchandiseID")})}};
    // Free text: a ticket may be deleted while returns still name it.
    if (ticket) {
        // Only lines built with ticket true get the repair ticket number, indexed so the lines
        // naming one ticket can be found. The consumption lines have no such column.
        t.columns << text(QStringLiteral("MaintainID"), 25);
        t.indexes << index(QStringLiteral("ix_%1_ticket").arg(l), {QStringLiteral("MaintainID")});
    }
    // Remark is appended after the optional ticket column, so it stays last in both layouts.
    t.columns << text(QStringLiteral("Remark"), 255);
    return t;
}

// An inner join: a bill with three lines yields three rows, and a bill with no lines yields none.
QString joined(const BillKindTables &kind)
{
    return QStringLiteral(" FROM %1 M JOIN %2 D ON D.OrderID = M.OrderID").arg(kind.master, kind.detail);
}

} // namespace

// Adds the consumption and return tables and the four views that read them.
void addRepairPartsTables(SchemaPart &p)
{
    const BillKindTables &used = billKind(Id::PartsConsumption);
    const BillKindTables &back = billKind(Id::PartsReturn);
    // Each master is listed just before its own lines. Consumption gets neither supplier nor
    // ticket columns; the return gets both.
    p.tables << master(used, false) << lines(used, false) << master(back, true) << lines(back, true);

    // The lists: one row per line with the names of its bill's warehouse, handler and supplier.
    p.views << partsView(QStringLiteral("wxljxh_view"),
                         QStringLiteral("SELECT D.RecordID, D.OrderID, M.%1, M.StorehouseID, S.StorehouseName, M.ClerkID, "
                                        "K.ClerkName, D.MerchandiseID, D.MerchandiseName, D.Unit, D.Spec, D.Amount, D.Cost, "
                                        "D.TotalCost, D.Remark, M.Resume")
                                 .arg(used.dateColumn) +
                             joined(used) +
                             QStringLiteral(" LEFT JOIN Storehouse S ON S.StorehouseID = M.StorehouseID "
                                            "LEFT JOIN Clerk K ON K.ClerkID = M.ClerkID"));
    // Return lines with the supplier's name, the master's Number and the line's ticket. The LEFT
    // JOINs keep a line whose warehouse, supplier or handler row is missing, with a null name.
    p.views << partsView(QStringLiteral("wxljtj_view"),
                         QStringLiteral("SELECT D.RecordID, D.OrderID, M.%1, M.StorehouseID, S.StorehouseName, M.ClientID, "
                                        "C.ClientName, M.ClerkID, K.ClerkName, M.Number, D.MerchandiseID, D.MerchandiseName, "
                                        "D.Unit, D.Spec, D.Amount, D.Cost, D.TotalCost, D.MaintainID, D.Remark, M.Resume")
                                 .arg(back.dateColumn) +
                             joined(back) +
                             QStringLiteral(" LEFT JOIN Storehouse S ON S.StorehouseID = M.StorehouseID "
                                            "LEFT JOIN Client C ON C.ClientID = M.ClientID "
                                            "LEFT JOIN Clerk K ON K.ClerkID = M.ClerkID"));
    // What the reports read, as the goods bills' line views: plain joins on the bill's own columns.
    p.views << partsView(used.view, QStringLiteral("SELECT M.OrderID, M.%1, M.StorehouseID, M.ClerkID, M.Resume, D.RecordID, "
                                                   "D.MerchandiseID, D.MerchandiseName, D.Unit, D.Spec, D.Amount, D.Cost, "
                                                   "D.TotalCost, D.Remark")
                                        .arg(used.dateColumn) +
                                        joined(used));
    // Unlike the consumption view, this one renames the line amounts to DCost and DTotalCost, so
    // readers of the two views must use different column names.
    p.views << partsView(back.view, QStringLiteral("SELECT M.OrderID, M.%1, M.ClientID, M.StorehouseID, M.ClerkID, "
                                                   "M.AccountID, M.Number, M.Resume, D.RecordID, D.MerchandiseID, "
                                                   "D.MerchandiseName, D.Unit, D.Spec, D.Amount, D.Cost AS DCost, "
                                                   "D.TotalCost AS DTotalCost, D.MaintainID, D.Remark")
                                        .arg(back.dateColumn) +
                                        joined(back));
}
