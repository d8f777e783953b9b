/*
 * Builds the Compensate register's search, its bulk settle, an IMEI lookup and the write-back
 * setup for its rows. compensateSelect and settleCompensations both take their WHERE text and
 * parameters from conditions(). That function feeds each ticked box through a Where, which appends
 * a clause and binds its value in one step.
 */
#include "compensate.h"

#include "contains.h"
#include "dataset.h"

namespace store {

namespace {

// Keeps the SQL text and the bound values together, so every placeholder it writes has its value
// in params.
class Where
{
public:
    explicit Where(Engine engine) : engine_(engine) {}
    QString bind(const QVariant &v)
    {
        // Names follow the count bound so far, so the third value becomes :c2 and no two names
        // clash.
        const QString name = QStringLiteral("c%1").arg(params.size());
        params.append({name, v});
        return QLatin1Char(':') + name;
    }
    void contains(const QString &column, const std::optional<QString> &typed)
    {
        // An unticked box and an empty one add nothing.
        if (!typed || typed->isEmpty())
            return;
        const ContainsMatch m(engine_, column, *typed);
        sql += QStringLiteral(" and ") + m.condition(bind(m.pattern()));
    }
    void days(const QString &column, const std::optional<CompensateSearch::Days> &d)
    {
        if (!d)
            return;
        // The range is half-open, from midnight of the first day to midnight after the last, so
        // the whole of the last day is included.
        sql += QStringLiteral(" and (%1 >= %2 and %1 < %3)")
                   .arg(column, bind(QDateTime(d->first, QTime(0, 0))), bind(QDateTime(d->second.addDays(1), QTime(0, 0))));
    }
    QString sql;
    Params params;

private:
    Engine engine_;
};

// A row without an IMEI is no handset: neither listed nor settled.
QString conditions(Engine engine, const CompensateSearch &s, Params &params)
{
    Where w(engine);
    w.sql = QStringLiteral(" WHERE IMEI IS NOT NULL");
    w.contains(QStringLiteral("IMEI"), s.imei);
    w.days(QStringLiteral("InOutDate"), s.inOutDates);
    w.days(QStringLiteral("CheckDate"), s.checkDates);
    w.days(QStringLiteral("CompensateDate"), s.compensateDates);
    w.contains(QStringLiteral("ClientName"), s.client);
    w.contains(QStringLiteral("MerchandiseID"), s.goodsNumber);
    w.contains(QStringLiteral("MerchandiseName"), s.goodsName);
    if (s.settled)
        w.sql += *s.settled ? QStringLiteral(" and States = 1") : QStringLiteral(" and States = 0");
    // params is replaced, not appended to.
    params = w.params;
    return w.sql;
}

} // namespace

QString compensateSelect(Engine engine, const CompensateSearch &search, Params &params)
{
    return QStringLiteral("SELECT * FROM Compensate") + conditions(engine, search, params) +
           QStringLiteral(" ORDER BY InOutDate, RecordID");
}

int settleCompensations(Database &db, const CompensateSearch &search)
{
    Params params;
    const QString where = conditions(db.engine(), search, params);
    return db.exec(QStringLiteral("UPDATE Compensate SET States = 1") + where, params);
}

std::optional<CompensateSource> lookUpImei(Database &db, const QString &imei, CompensateSide side)
{
    const bool customer = side == CompensateSide::Customer;
    const QString lines = customer ? QStringLiteral("Sell") : QStringLiteral("Buy");
    const QString gifts = customer ? QStringLiteral("Largess") : QStringLiteral("Gain");
    const QString lineDate = customer ? QStringLiteral("SellDate") : QStringLiteral("BuyDate");
    const QString giftDate = customer ? QStringLiteral("LargessDate") : QStringLiteral("GainDate");
    const QString select = QStringLiteral(
        "SELECT %1 AS K, C.ClientName, M.MerchandiseID, M.MerchandiseName, B.%2 AS InOutDate, B.%3 AS Cost "
        "FROM %4 B JOIN Client C ON C.ClientID = B.ClientID JOIN Merchandise M ON M.MerchandiseID = B.MerchandiseID "
        "WHERE B.IMEI = :imei");
    // Line rows get K = 0 and DCost, gift rows K = 1 and Cost. Ordering by K and then date makes
    // the first row the earliest purchase or sale, with gifts used only when there is none. The
    // inner joins drop rows whose client or goods is missing.
    const RowSet rs = db.query(select.arg(QStringLiteral("0"), lineDate, QStringLiteral("DCost"), lines) +
                                   QStringLiteral(" UNION ALL ") +
                                   select.arg(QStringLiteral("1"), giftDate, QStringLiteral("Cost"), gifts) +
                                   QStringLiteral(" ORDER BY 1, 5"),
                               {{QStringLiteral("imei"), imei}});
    if (rs.isEmpty())
        return std::nullopt;
    // Only the first row is used.
    return CompensateSource{.clientName = sqlvalue::toString(rs.value(0, QStringLiteral("ClientName"))),
                            .goodsId = sqlvalue::toString(rs.value(0, QStringLiteral("MerchandiseID"))),
                            .goodsName = sqlvalue::toString(rs.value(0, QStringLiteral("MerchandiseName"))),
                            .inOutDate = rs.value(0, QStringLiteral("InOutDate")),
                            .cost = rs.value(0, QStringLiteral("Cost"))};
}

void keepCompensateRows(DataSet &rows)
{
    rows.setUpdateTable(QStringLiteral("Compensate"), {QStringLiteral("RecordID")},
                        {QStringLiteral("IMEI"), QStringLiteral("ClientName"), QStringLiteral("MerchandiseID"),
                         QStringLiteral("MerchandiseName"), QStringLiteral("InOutDate"), QStringLiteral("Cost"),
                         QStringLiteral("CheckDate"), QStringLiteral("CompensateDate"), QStringLiteral("CompensateCost"),
                         QStringLiteral("States")});
}

} // namespace store
