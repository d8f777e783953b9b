// Price adjustments and handset compensation.
#include "dsl.h"

using namespace schemadsl;

namespace
{

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

SchemaPart pricesSchema()
{
    SchemaPart p;
    p.name = s("prices");
    // One row per unit whose in-cost an adjustment changed; Margin is the
    // adjustment's whole difference, the same on each of its rows.
    p.tables << TableDef{s("Adjust"),
                         {identity(s("RecordID")), text(s("ClientID"), 25), text(s("MerchandiseID"), 25),
                          datetime(s("AdjustDate")), money(s("Cost")), money(s("OldCost")), money(s("Margin")),
                          text(s("IMEI"), 25)},
                         {},
                         {},
                         {index(s("IX_Adjust_Date"), {s("AdjustDate")}),
                          index(s("IX_Adjust_Merchandise"), {s("MerchandiseID")})}};
    // States stays NULL-able: a stored row without it matches neither 是 nor 否.
    p.tables << TableDef{s("Compensate"),
                         {identity(s("RecordID")), text(s("IMEI"), 25), text(s("ClientName"), 48),
                          text(s("MerchandiseID"), 25), text(s("MerchandiseName"), 48), datetime(s("InOutDate")),
                          money(s("Cost")), datetime(s("CheckDate")), datetime(s("CompensateDate")),
                          money(s("CompensateCost")), boolean(s("States"))},
                         {},
                         {},
                         {index(s("IX_Compensate_InOutDate"), {s("InOutDate")}),
                          index(s("IX_Compensate_IMEI"), {s("IMEI")})}};
    // SMargin is the row's own difference, so the 差额 sum of one adjustment
    // equals what was posted to the partner.
    const QString adjustView = s(
        "CREATE VIEW AdjustView AS SELECT A.RecordID, A.AdjustDate, A.ClientID, C.ClientName, A.MerchandiseID, "
        "M.MerchandiseName, A.IMEI, A.OldCost, A.Cost, A.Margin, A.OldCost - A.Cost AS SMargin FROM Adjust A "
        "LEFT JOIN Client C ON C.ClientID = A.ClientID LEFT JOIN Merchandise M ON M.MerchandiseID = A.MerchandiseID");
    p.views << ViewDef{s("AdjustView"), [adjustView](const Dialect &) { return QStringList{adjustView}; }, {}};
    return p;
}
