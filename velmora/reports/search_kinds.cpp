#include "search_kinds.h"

#include <algorithm>

namespace {

const int kGoodsLines = GoodsNumberLine | GoodsNameLine | ImeiLine | SnLine;

BillSearchKind goodsKind(int id, const char *name, const char *prefix, const char *date, bool partner,
                         const char *in, const char *out)
{
    BillSearchKind k;
    k.id = id;
    k.name = QString::fromUtf8(name);
    k.master = QString::fromLatin1(prefix) + QStringLiteral("Master");
    k.detail = QString::fromLatin1(prefix) + QStringLiteral("Detail");
    k.dateColumn = QString::fromLatin1(date);
    k.partner = partner;
    k.inStorehouse = QString::fromLatin1(in);
    k.outStorehouse = QString::fromLatin1(out);
    k.honoured = kGoodsLines;
    k.lineAmount = QStringLiteral("TotalCost");
    return k;
}

BillSearchKind moneyKind(int id, const char *name, const char *prefix, const char *date, bool partner,
                         const char *in, const char *out, int honoured)
{
    BillSearchKind k = goodsKind(id, name, prefix, date, partner, in, out);
    k.lineAmount = QStringLiteral("Cost");
    k.honoured = honoured;
    return k;
}

QList<BillSearchKind> builtIn()
{
    QList<BillSearchKind> kinds;
    auto withMaster = [](BillSearchKind k) {
        k.masterAmounts = true;
        k.lineAmount.clear();
        return k;
    };
    kinds << withMaster(goodsKind(1, "进货单", "Buy", "BuyDate", true, "StorehouseID", ""));
    kinds << withMaster(goodsKind(2, "进货退货单", "BuyReturn", "ReturnDate", true, "", "StorehouseID"));
    BillSearchKind sell = withMaster(goodsKind(3, "销售单", "Sell", "SellDate", true, "", "StorehouseID"));
    sell.honoured = kGoodsLines | SalespersonLine;
    // A line condition looks at sales lines with a known salesperson only.
    sell.lineSource = QStringLiteral("(SELECT D.OrderID, D.MerchandiseID, D.MerchandiseName, D.IMEI, D.SN, C.ClerkName "
                                     "FROM SellDetail D JOIN Clerk C ON D.ClerkID = C.ClerkID)");
    kinds << sell;
    BillSearchKind ret = withMaster(goodsKind(4, "销售退货单", "SellReturn", "ReturnDate", true, "StorehouseID", ""));
    ret.honoured = sell.honoured;
    ret.outerJoins = true;
    ret.lineSource = QStringLiteral("(SELECT D.OrderID, D.MerchandiseID, D.MerchandiseName, D.IMEI, D.SN, C.ClerkName "
                                    "FROM SellReturnDetail D LEFT JOIN Clerk C ON D.ClerkID = C.ClerkID)");
    kinds << ret;
    BillSearchKind exchange = goodsKind(5, "调拨单", "Exchange", "ExchangeDate", false, "InStorehouseID", "OutStorehouseID");
    exchange.handler = QStringLiteral("OutClerkID");
    kinds << exchange;
    kinds << goodsKind(6, "报溢单", "Spill", "SpillDate", false, "StorehouseID", "");
    kinds << goodsKind(7, "报损单", "Lose", "LoseDate", false, "", "StorehouseID");
    kinds << goodsKind(8, "获赠单", "Gain", "GainDate", true, "StorehouseID", "");
    kinds << goodsKind(9, "赠送单", "Largess", "LargessDate", true, "", "StorehouseID");
    kinds << moneyKind(10, "收款单", "Gathering", "GatheringDate", true, "StorehouseID", "", ImeiLine);
    kinds << moneyKind(11, "付款单", "Payment", "PaymentDate", true, "", "StorehouseID", ImeiLine);
    kinds << moneyKind(12, "其它收入单", "Other", "GatheringDate", true, "", "", 0);
    kinds << moneyKind(13, "费用单", "Charge", "PaymentDate", true, "", "", 0);
    kinds << moneyKind(14, "提现、存款、转帐单", "ChangeMoney", "ChangeMoneyDate", false, "", "", 0);
    return kinds;
}

const QList<BillSearchKind> &registry()
{
    static const QList<BillSearchKind> kinds = builtIn();
    return kinds;
}

QString quoted(const QString &text) { return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// The line condition block: bills picked by number, so no bill repeats.
QString lineBlock(const BillSearchKind &k, const CenterSearch &s, SqlParams &p)
{
    QStringList conds;
    auto add = [&](int bit, const std::optional<QString> &typed, const char *column) {
        if (typed && (k.honoured & bit))
            conds << containsSql(QStringLiteral("LD.") + QLatin1String(column), *typed, p);
    };
    add(GoodsNumberLine, s.goodsNumber, "MerchandiseID");
    add(GoodsNameLine, s.goodsName, "MerchandiseName");
    add(ImeiLine, s.imei, "IMEI");
    add(SnLine, s.sn, "SN");
    add(SalespersonLine, s.salesperson, "ClerkName");
    if (conds.isEmpty())
        return {};
    const QString source = k.lineSource.isEmpty() ? k.detail : k.lineSource;
    return QStringLiteral(" and B.OrderID IN (SELECT LD.OrderID FROM %1 LD WHERE %2)")
        .arg(source, conds.join(QStringLiteral(" and ")));
}

QString subSelect(const BillSearchKind &k, const CenterSearch &s, SqlParams &p)
{
    const QString join = k.outerJoins ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" JOIN ");
    QString from = k.master + QStringLiteral(" B");
    QStringList groupBy{QStringLiteral("B.OrderID"), QStringLiteral("B.") + k.dateColumn};
    if (!k.masterAmounts)
        from += QStringLiteral(" JOIN %1 D ON B.OrderID = D.OrderID").arg(k.detail);
    QString partner = QStringLiteral("''"), in = QStringLiteral("''"), out = QStringLiteral("''");
    if (!k.inStorehouse.isEmpty()) {
        from += join + QStringLiteral("Storehouse InS ON B.%1 = InS.StorehouseID").arg(k.inStorehouse);
        in = QStringLiteral("InS.StorehouseName");
        groupBy << in;
    }
    if (!k.outStorehouse.isEmpty()) {
        from += join + QStringLiteral("Storehouse OutS ON B.%1 = OutS.StorehouseID").arg(k.outStorehouse);
        out = QStringLiteral("OutS.StorehouseName");
        groupBy << out;
    }
    if (k.partner) {
        from += join + QStringLiteral("Client CL ON B.ClientID = CL.ClientID");
        partner = QStringLiteral("CL.ClientName");
        groupBy << partner;
    }
    from += join + QStringLiteral("Clerk C ON B.%1 = C.ClerkID").arg(k.handler);
    groupBy << QStringLiteral("C.ClerkName") << QStringLiteral("B.Resume");

    QString amounts;
    if (k.masterAmounts) {
        from += QStringLiteral(" JOIN CostAccount A ON B.AccountID = A.AccountID");
        amounts = QStringLiteral("A.AccountName AS AccountName, B.Cost + B.TotalCost AS 总金额, B.Cost AS Cost, "
                                 "B.TotalCost AS TotalCost");
    } else {
        const QString sum = QStringLiteral("COALESCE(SUM(D.%1), 0)").arg(k.lineAmount);
        amounts = QStringLiteral("'' AS AccountName, %1 AS 总金额, %1 AS Cost, 0.0 AS TotalCost").arg(sum);
    }
    QString sql = QStringLiteral("SELECT %1 AS ID, %2 AS 单据类型, B.OrderID AS 单据号, B.%3 AS 日期, %4 AS 往来单位, "
                                 "%5 AS 收货仓库, %6 AS 发货仓库, C.ClerkName AS 经手人, %7, B.Resume AS Resume FROM %8 "
                                 "WHERE 1=1")
                      .arg(k.id)
                      .arg(quoted(k.name), k.dateColumn, partner, in, out, amounts, from);
    if (s.dates)
        sql += QStringLiteral(" and ") + dateRangeSql(QStringLiteral("B.") + k.dateColumn, s.dates->from, s.dates->to, p);
    sql += lineBlock(k, s, p);
    if (!k.masterAmounts)
        sql += QStringLiteral(" GROUP BY ") + groupBy.join(QStringLiteral(", "));
    return sql;
}

} // namespace

const QList<BillSearchKind> &billSearchKinds() { return registry(); }

const BillSearchKind *billSearchKind(int id)
{
    for (const BillSearchKind &k : registry())
        if (k.id == id)
            return &k;
    return nullptr;
}

QList<int> kindsInUnion(const QList<int> &ticked, int lineConditions)
{
    QList<int> out;
    for (const BillSearchKind &k : registry())
        if (ticked.contains(k.id) && (lineConditions & ~k.honoured) == 0)
            out << k.id;
    return out;
}

int CenterSearch::lineConditions() const
{
    return (goodsNumber ? GoodsNumberLine : 0) | (goodsName ? GoodsNameLine : 0) | (imei ? ImeiLine : 0) |
           (sn ? SnLine : 0) | (salesperson ? SalespersonLine : 0);
}

Statement buildCenterStatement(const CenterSearch &s, Engine engine)
{
    const QList<int> kinds = kindsInUnion(s.kinds, s.lineConditions());
    if (kinds.isEmpty())
        return {};
    SqlParams p(engine);
    QStringList subs;
    for (int id : kinds)
        subs << subSelect(*billSearchKind(id), s, p);
    QStringList where;
    if (s.number)
        where << containsSql(QStringLiteral("O.单据号"), *s.number, p);
    if (s.partner)
        where << containsSql(QStringLiteral("O.往来单位"), *s.partner, p);
    if (s.storehouse) {
        const QString a = p.bind(*s.storehouse);
        const QString b = p.bind(*s.storehouse);
        where << QStringLiteral("(O.发货仓库 = %1 or O.收货仓库 = %2)").arg(a, b);
    }
    if (s.handler)
        where << containsSql(QStringLiteral("O.经手人"), *s.handler, p);
    QString sql = QStringLiteral("SELECT * FROM (") + subs.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") O");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" and "));
    sql += QStringLiteral(" ORDER BY O.日期, O.ID, O.单据号");
    return {sql, p.params()};
}
