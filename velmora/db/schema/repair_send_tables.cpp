// The sent-for-repair bill: handsets sent out to a repairer, a line per ticket.
#include "../bill_kinds.h"
#include "dsl.h"

using namespace schemadsl;

namespace {

ViewDef sendView(const QString &name, const QString &select)
{
    // The statement is built once here and captured by value, so the lambda returns the same text
    // for every dialect.
    const QString sql = QStringLiteral("CREATE VIEW %1 AS %2").arg(name, select);
    return {name, [sql](const Dialect &) { return QStringList{sql}; }, {}};
}

} // namespace

void addSendForRepairTables(SchemaPart &p)
{
    // The bill kind supplies the master and detail table names, the date column and the list
    // view's name used below.
    const BillKindTables &kind = billKind(BillKindId::SendForRepair);
    // The master's key is spelled Orderid and its partner and handler columns clientid and
    // clerkid. The lines' owner and both joins in the list view use exactly these spellings.
    p.tables << TableDef{kind.master,
                         {text(QStringLiteral("Orderid"), 25, true), datetime(kind.dateColumn),
                          text(QStringLiteral("clientid"), 25), text(QStringLiteral("clerkid"), 25)},
                         {QStringLiteral("Orderid")},
                         {fk(QStringLiteral("clientid"), QStringLiteral("Client"), QStringLiteral("ClientID")),
                          fk(QStringLiteral("clerkid"), QStringLiteral("Clerk"), QStringLiteral("ClerkID"))},
                         {index(QStringLiteral("ix_%1_date").arg(kind.master.toLower()), {kind.dateColumn})}};
    // MaintainID has no foreign key: a ticket may be deleted while bills still name it.
    const QString lines = kind.detail.toLower();
    // Lines are tied to the master through OrderID referencing its Orderid. They are indexed by
    // bill, by ticket and by IMEI, so one handset's trips out for repair can be found by its IMEI.
    p.tables << TableDef{kind.detail,
                         {identity(QStringLiteral("RecordID")), text(QStringLiteral("OrderID"), 25, true),
                          text(QStringLiteral("MaintainID"), 25), text(QStringLiteral("BuyerID"), 15),
                          text(QStringLiteral("telkh"), 15), text(QStringLiteral("MerchandiseID"), 25),
                          text(QStringLiteral("SN"), 25), text(QStringLiteral("IMEI"), 25), text(QStringLiteral("BXZK"), 48),
                          integer(QStringLiteral("MaintainAmount")), text(QStringLiteral("GZQK"), 48),
                          text(QStringLiteral("ReturnStates"), 20), datetime(QStringLiteral("ReturnDate")),
                          text(QStringLiteral("Remark"), 255)},
                         {},
                         {owner(QStringLiteral("OrderID"), kind.master, QStringLiteral("Orderid"))},
                         {index(QStringLiteral("ix_%1_order").arg(lines), {QStringLiteral("OrderID")}),
                          index(QStringLiteral("ix_%1_ticket").arg(lines), {QStringLiteral("MaintainID")}),
                          index(QStringLiteral("ix_%1_imei").arg(lines), {QStringLiteral("IMEI")})}};

    // Tickets to choose from, open and closed, under the selection grid's captions.
    p.views << sendView(QStringLiteral("wxsxd_view"),
                        QStringLiteral("SELECT OrderID AS \"维修单号\", MerchandiseID AS \"手机类型\", BuyerID AS \"客户姓名\", "
                                       "telxh AS \"联系电话\", States, SFBX FROM Maintain"));
    // One row per bill line with its bill's date, partner and handler.
    p.views << sendView(kind.view,
                        QStringLiteral("SELECT D.RecordID, D.OrderID, M.%1 AS GainDate, D.MaintainID, D.BuyerID AS BuyerName, "
                                       "D.telkh AS Phone, D.MerchandiseID, D.SN, D.IMEI, D.BXZK, D.MaintainAmount, "
                                       "D.ReturnStates, D.GZQK, D.ReturnDate, D.Remark, C.ClientName, K.ClerkName "
                                       "FROM %2 D JOIN %3 M ON M.Orderid = D.OrderID "
                                       "LEFT JOIN Client C ON C.ClientID = M.clientid "
                                       "LEFT JOIN Clerk K ON K.ClerkID = M.clerkid")
                            .arg(kind.dateColumn, kind.detail, kind.master));
}
