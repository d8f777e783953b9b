// Repair income: the bill that charges repair tickets and closes them.
#include "../bill_kinds.h"
#include "dsl.h"

using namespace schemadsl;

void addRepairEarningTables(SchemaPart &p)
{
    const BillKindTables &kind = billKind(BillKindId::RepairIncome);
    const QString m = kind.master.toLower();
    const QString l = kind.detail.toLower();
    // fwwd keeps the service point's name: the phrase list may lose it later.
    p.tables << TableDef{kind.master,
                         {text(QStringLiteral("OrderID"), 25, true), datetime(kind.dateColumn),
                          text(QStringLiteral("ClerkID"), 25), text(QStringLiteral("Resume"), 255),
                          text(QStringLiteral("fwwd"), 50)},
                         {QStringLiteral("OrderID")},
                         {fk(QStringLiteral("ClerkID"), QStringLiteral("Clerk"), QStringLiteral("ClerkID"))},
                         {index(QStringLiteral("ix_%1_date").arg(m), {kind.dateColumn})}};
    // Amounts left empty stay NULL (the money reports count them as 0); the
    // ticket is free text, so a deleted ticket does not take its lines along.
    p.tables << TableDef{kind.detail,
                         {identity(QStringLiteral("RecordID")), text(QStringLiteral("OrderID"), 25, true),
                          text(QStringLiteral("MaintainID"), 25), text(QStringLiteral("MerchandiseID"), 25),
                          money(QStringLiteral("Cost"), {}), money(QStringLiteral("EarningCost"), {}),
                          money(QStringLiteral("Gain"), {}), text(QStringLiteral("AccountName"), 30),
                          integer(QStringLiteral("AccountID")), text(QStringLiteral("Remark"), 255)},
                         {},
                         {owner(QStringLiteral("OrderID"), kind.master, QStringLiteral("OrderID")),
                          fk(QStringLiteral("AccountID"), QStringLiteral("CostAccount"), QStringLiteral("AccountID"))},
                         {index(QStringLiteral("ix_%1_order").arg(l), {QStringLiteral("OrderID")}),
                          index(QStringLiteral("ix_%1_ticket").arg(l), {QStringLiteral("MaintainID")}),
                          index(QStringLiteral("ix_%1_account").arg(l), {QStringLiteral("AccountID")})}};

    // The list: one row per line with its bill's date, handler and service point.
    const QString sql = QStringLiteral("CREATE VIEW %1 AS SELECT D.RecordID, D.OrderID, M.%2, M.ClerkID, K.ClerkName, "
                                       "M.fwwd, M.Resume, D.MaintainID, D.MerchandiseID, D.Cost, D.EarningCost, D.Gain, "
                                       "D.AccountID, D.AccountName, D.Remark FROM %3 M JOIN %4 D ON D.OrderID = M.OrderID "
                                       "LEFT JOIN Clerk K ON K.ClerkID = M.ClerkID")
                            .arg(kind.view, kind.dateColumn, kind.master, kind.detail);
    p.views << ViewDef{kind.view, [sql](const Dialect &) { return QStringList{sql}; }, {}};
}
