#include "search_kinds.h"

#include "bill_kinds.h"

#include <algorithm>

namespace {

const int kGoodsLines = GoodsNumberLine | GoodsNameLine | ImeiLine | SnLine;

// Number, name, tables and date from the table of bill kinds.
BillSearchKind goodsKind(BillKindId kind, bool partner, const char *in, const char *out)
{
    const BillKindTables &t = billKind(kind);
    BillSearchKind k;
    k.id = t.number;
    k.name = t.name;
    k.master = t.master;
    k.detail = t.detail;
    k.dateColumn = t.dateColumn;
    k.partner = partner;
    k.inStorehouse = QString::fromLatin1(in);
    k.outStorehouse = QString::fromLatin1(out);
    k.honoured = kGoodsLines;
    k.lineAmount = QStringLiteral("TotalCost");
    return k;
}

BillSearchKind moneyKind(BillKindId kind, bool partner, const char *in, const char *out, int honoured)
{
    BillSearchKind k = goodsKind(kind, partner, in, out);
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
    kinds << withMaster(goodsKind(BillKindId::Purchase, true, "StorehouseID", ""));
    kinds << withMaster(goodsKind(BillKindId::PurchaseReturn, true, "", "StorehouseID"));
    BillSearchKind sell = withMaster(goodsKind(BillKindId::Sale, true, "", "StorehouseID"));
    sell.honoured = kGoodsLines | SalespersonLine;
    // A line condition looks at sales lines with a known salesperson only.
    sell.lineSource = QStringLiteral("(SELECT D.OrderID, D.MerchandiseID, D.MerchandiseName, D.IMEI, D.SN, C.ClerkName "
                                     "FROM %1 D JOIN Clerk C ON D.ClerkID = C.ClerkID)")
                          .arg(sell.detail);
    kinds << sell;
    BillSearchKind ret = withMaster(goodsKind(BillKindId::SaleReturn, true, "StorehouseID", ""));
    ret.honoured = sell.honoured;
    ret.outerJoins = true;
    ret.lineSource = QStringLiteral("(SELECT D.OrderID, D.MerchandiseID, D.MerchandiseName, D.IMEI, D.SN, C.ClerkName "
                                    "FROM %1 D LEFT JOIN Clerk C ON D.ClerkID = C.ClerkID)")
                         .arg(ret.detail);
    kinds << ret;
    BillSearchKind exchange = goodsKind(BillKindId::Transfer, false, "InStorehouseID", "OutStorehouseID");
    exchange.handler = QStringLiteral("OutClerkID");
    kinds << exchange;
    kinds << goodsKind(BillKindId::Overflow, false, "StorehouseID", "");
    kinds << goodsKind(BillKindId::Loss, false, "", "StorehouseID");
    kinds << goodsKind(BillKindId::GiftReceived, true, "StorehouseID", "");
    kinds << goodsKind(BillKindId::GiftGiven, true, "", "StorehouseID");
    kinds << moneyKind(BillKindId::Receipt, true, "StorehouseID", "", ImeiLine);
    kinds << moneyKind(BillKindId::Payment, true, "", "StorehouseID", ImeiLine);
    kinds << moneyKind(BillKindId::OtherIncome, true, "", "", 0);
    kinds << moneyKind(BillKindId::Expense, true, "", "", 0);
    kinds << moneyKind(BillKindId::MoneyTransfer, false, "", "", 0);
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
