/*
 * Describes each bill kind the search centre can list, and turns those descriptions into the
 * centre's panel, its parts and its SQL. builtIn fills a function-local static registry once.
 * makeFilters and makeParts read that registry to build the panel and one part per kind, and each
 * result is kept in its own static. centerStatement passes the parts to unionStatement with
 * subSelect as the query for each part. It then wraps the union in one outer select that turns
 * warehouse, partner, clerk and account numbers into names. centerValues and kindsInUnion map
 * plain CenterSearch values onto the same filter keys, so code outside the window builds the same
 * statement.
 */
#include "search_kinds.h"

#include "bill_kinds.h"

namespace {

// Every goods kind answers goods number, name, IMEI and S/N. Only the sale and its return also
// answer the salesperson.
const int kGoodsLines = GoodsNumberLine | GoodsNameLine | ImeiLine | SnLine;

// Number, name, tables and date from the table of bill kinds.
BillSearchKind goodsKind(BillKindId kind, bool partner, const char *in, const char *out)
{
    const BillKindTables &t = billKind(kind);
    BillSearchKind k;
    k.kind = kind;
    k.id = t.number;
    k.name = t.name;
    k.master = t.master;
    k.detail = t.detail;
    k.dateColumn = t.dateColumn;
    k.partner = partner;
    // An empty in or out name means the kind has no warehouse on that side. storeName turns it
    // into '' and subSelect into a typed null.
    k.inStorehouse = QString::fromLatin1(in);
    k.outStorehouse = QString::fromLatin1(out);
    k.honoured = kGoodsLines;
    // Goods kinds sum their lines' TotalCost per bill, unless withMaster later clears this in
    // favour of the master's amounts.
    k.lineAmount = QStringLiteral("TotalCost");
    return k;
}

// Works like a goods kind but sums the lines' Cost and answers only the line conditions in
// honoured. Receipt and payment answer IMEI only; the other three answer none.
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
    // Purchase, purchase return, sale and sale return take their amounts and account from the
    // master row. The per-line sum is dropped, so subSelect adds no detail join and no GROUP BY
    // for them.
    auto withMaster = [](BillSearchKind k) {
        k.masterAmounts = true;
        k.lineAmount.clear();
        return k;
    };
    kinds << withMaster(goodsKind(BillKindId::Purchase, true, "StorehouseID", ""));
    kinds << withMaster(goodsKind(BillKindId::PurchaseReturn, true, "", "StorehouseID"));
    BillSearchKind sell = withMaster(goodsKind(BillKindId::Sale, true, "", "StorehouseID"));
    // The sale also answers the salesperson. Its lineSource below supplies the ClerkName column
    // that this condition reads as LD.ClerkName.
    sell.honoured = kGoodsLines | SalespersonLine;
    // A line condition looks at sales lines with a known salesperson only.
    sell.lineSource = QStringLiteral("(SELECT D.OrderID, D.MerchandiseID, D.MerchandiseName, D.IMEI, D.SN, C.ClerkName "
                                     "FROM %1 D JOIN Clerk C ON D.ClerkID = C.ClerkID)")
                          .arg(sell.detail);
    kinds << sell;
    BillSearchKind ret = withMaster(goodsKind(BillKindId::SaleReturn, true, "StorehouseID", ""));
    ret.honoured = sell.honoured;
    // With outerJoins set, subSelect adds no IS NOT NULL checks for the return. Its lineSource
    // uses a LEFT JOIN, so lines without a clerk can still match the goods, IMEI and S/N
    // conditions.
    ret.outerJoins = true;
    ret.lineSource = QStringLiteral("(SELECT D.OrderID, D.MerchandiseID, D.MerchandiseName, D.IMEI, D.SN, C.ClerkName "
                                    "FROM %1 D LEFT JOIN Clerk C ON D.ClerkID = C.ClerkID)")
                         .arg(ret.detail);
    kinds << ret;
    BillSearchKind exchange = goodsKind(BillKindId::Transfer, false, "InStorehouseID", "OutStorehouseID");
    // A transfer has both warehouses and no partner. Its handler is read from OutClerkID instead
    // of the default ClerkID.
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
    // The registry is built on the first call and never changed, so the references and pointers
    // handed out from it stay valid for the life of the program.
    static const QList<BillSearchKind> kinds = builtIn();
    return kinds;
}

// The line conditions, each with its bit: a kind that cannot answer one is
// left out while it is ticked.
const struct {
    int bit;
    // column is an expression on the alias LD, which lineBlock gives to the detail table or to the
    // kind's lineSource.
    const char *key, *caption, *column;
} kLineFilters[] = {{GoodsNumberLine, "goodsNumber", "商品编号：", "LD.MerchandiseID"},
                    {GoodsNameLine, "goodsName", "商品名称：", "LD.MerchandiseName"},
                    {ImeiLine, "imei", "IMEI号：", "LD.IMEI"},
                    {SalespersonLine, "salesperson", "业务员：", "LD.ClerkName"},
                    {SnLine, "sn", "S/N：", "LD.SN"}};

// Keys come in table order. lineBlock asks the query for conditions on these keys only, so the
// bill's own conditions never enter the line subquery.
QStringList lineKeys()
{
    QStringList keys;
    for (const auto &l : kLineFilters)
        keys << QLatin1String(l.key);
    return keys;
}

const QStringList kHeaderKeys{QStringLiteral("dates"), QStringLiteral("number"), QStringLiteral("partner"),
                              QStringLiteral("store"), QStringLiteral("handler")};

QList<ReportFilterDef> makeFilters()
{
    QList<ReportFilterDef> d;
    // "all" ticks every kind's box through one link per kind, added in the loop below. It goes
    // after the kind boxes in the list.
    ReportFilterDef all{.key = QStringLiteral("all"), .caption = QStringLiteral("全选"), .kind = ReportFilterDef::Flag};
    for (const BillSearchKind &k : registry()) {
        const QString key = billKind(k.kind).key;
        d << ReportFilterDef{.key = key, .caption = k.name, .kind = ReportFilterDef::Flag};
        all.onTick << ReportFilterDef::Link{.target = key, .tick = true};
    }
    d << all;
    // A typed clerk number or name becomes the clerk's name, or nothing.
    const QString clerks = QStringLiteral("SELECT ClerkName FROM Clerk ORDER BY ClerkID");
    // The typed value may equal either ClerkID or ClerkName. ORDER BY ClerkID puts the lowest
    // matching clerk first.
    const QString clerkNamed = QStringLiteral("SELECT ClerkName FROM Clerk WHERE ClerkID = %1 OR ClerkName = %1 ORDER BY ClerkID");
    // Builds a filter from a kLineFilters entry. Every line filter matches by containment on its
    // LD column; the kind argument only changes the entry kind, GoodsNumber for the first entry
    // and Choice for the salesperson.
    const auto line = [](const auto &l, ReportFilterDef::Kind kind = ReportFilterDef::Text) {
        return ReportFilterDef{.key = QLatin1String(l.key),
                               .caption = QString::fromUtf8(l.caption),
                               .kind = kind,
                               .column = QLatin1String(l.column),
                               .match = ReportFilterDef::Contains};
    };
    // Two a row: the bill's own conditions on the left, its lines' on the right.
    d << ReportFilterDef{.key = QStringLiteral("number"),
                         .caption = QStringLiteral("单据号："),
                         .kind = ReportFilterDef::Text,
                         .column = QStringLiteral("B.OrderID")}
      << line(kLineFilters[0], ReportFilterDef::GoodsNumber)
      << ReportFilterDef{.key = QStringLiteral("dates"),
                         .caption = QStringLiteral("日期："),
                         .kind = ReportFilterDef::Dates,
                         .column = QStringLiteral("{date}")}
      << line(kLineFilters[1])
      << ReportFilterDef{.key = QStringLiteral("partner"),
                         .caption = QStringLiteral("往来单位："),
                         .kind = ReportFilterDef::Partner,
                         .column = QStringLiteral("{partner}"),
                         .match = ReportFilterDef::Contains}
      << line(kLineFilters[2]);
    // Either warehouse of the bill: the part says which it has.
    d << ReportFilterDef{.key = QStringLiteral("store"),
                         .caption = QStringLiteral("仓库："),
                         .kind = ReportFilterDef::Choice,
                         .fillSql = QStringLiteral("SELECT StorehouseName FROM Storehouse ORDER BY StorehouseID")};
    // The salesperson is picked from the clerk list like the handler. Being a line condition, it
    // still matches through LD.ClerkName inside the line subquery.
    ReportFilterDef sales = line(kLineFilters[3], ReportFilterDef::Choice);
    sales.fillSql = clerks;
    sales.resolveSql = clerkNamed;
    d << sales
      << ReportFilterDef{.key = QStringLiteral("handler"),
                         .caption = QStringLiteral("经手人："),
                         .kind = ReportFilterDef::Choice,
                         .match = ReportFilterDef::Contains,
                         .fillSql = clerks,
                         .resolveSql = clerkNamed}
      << line(kLineFilters[4]);
    return d;
}

// A name looked up by the bill's own column: conditions on names stay inside
// each part, while the list's names are joined once, after the union.
QString nameOf(const char *table, const char *name, const char *id, const QString &column)
{
    // Example: nameOf("Clerk", "ClerkName", "ClerkID", "OutClerkID") gives (SELECT X.ClerkName
    // FROM Clerk X WHERE X.ClerkID = B.OutClerkID).
    return QStringLiteral("(SELECT X.%1 FROM %2 X WHERE X.%3 = B.%4)")
        .arg(QLatin1String(name), QLatin1String(table), QLatin1String(id), column);
}

QString storeName(const QString &column)
{
    // A kind without that warehouse gets the literal '' instead of a lookup subquery.
    return column.isEmpty() ? QStringLiteral("''") : nameOf("Storehouse", "StorehouseName", "StorehouseID", column);
}

QList<ReportPart> makeParts()
{
    QList<ReportPart> parts;
    for (const BillSearchKind &k : registry()) {
        const QString key = billKind(k.kind).key;
        // The partner is the client name looked up from the bill's ClientID; a kind without a
        // partner leaves it empty. Each part is ticked by its own kind's box.
        ReportPart part{.key = key,
                        .kind = k.kind,
                        .label = k.name,
                        .date = QStringLiteral("B.") + k.dateColumn,
                        .partner = k.partner ? nameOf("Client", "ClientName", "ClientID", QStringLiteral("ClientID")) : QString(),
                        .tickedBy = key};
        // Example: a receipt honours only IMEI, so goodsNumber, goodsName, salesperson and sn go
        // into its leftOutBy. A sale honours all five and lists none.
        for (const auto &l : kLineFilters)
            if (!(k.honoured & l.bit))
                part.leftOutBy << QLatin1String(l.key);
        // store holds both the in and out name expressions, so a chosen warehouse can match on
        // either side of the bill. handler holds the one clerk name.
        part.columns.insert(QStringLiteral("store"), {storeName(k.inStorehouse), storeName(k.outStorehouse)});
        part.columns.insert(QStringLiteral("handler"), {nameOf("Clerk", "ClerkName", "ClerkID", k.handler)});
        parts << part;
    }
    return parts;
}

// The line condition block: bills picked by number, so no bill repeats.
QString lineBlock(const BillSearchKind &k, const PartQuery &q)
{
    const QString conds = q.conditions(lineKeys());
    // With no line condition set nothing is added, so kinds that take amounts from the master read
    // no detail rows at all.
    if (conds.isEmpty())
        return {};
    const QString source = k.lineSource.isEmpty() ? k.detail : k.lineSource;
    // 1=1 lets every condition begin with " and". The IN subquery means a bill with three matching
    // lines still yields one row.
    return QStringLiteral(" and B.OrderID IN (SELECT LD.OrderID FROM %1 LD WHERE 1=1%2)").arg(source, conds);
}

// One row per bill with the numbers of its warehouses, partner, handler and
// account; the names come after the union.
QString subSelect(const BillSearchKind &k, const PartQuery &q)
{
    // A column a kind lacks is a typed null: the first part names the union's types.
    const auto column = [](const QString &c) { return c.isEmpty() ? QStringLiteral("CAST(NULL AS INTEGER)") : QStringLiteral("B.") + c; };
    // Example: a purchase gives in = B.StorehouseID and out = CAST(NULL AS INTEGER).
    const QString in = column(k.inStorehouse), out = column(k.outStorehouse);
    const QString partner = k.partner ? QStringLiteral("B.ClientID") : QStringLiteral("CAST(NULL AS VARCHAR(25))");
    const QString handler = QStringLiteral("B.") + k.handler;
    QString from = k.master + QStringLiteral(" B");
    // Only real master columns, those starting with "B.", get an IS NOT NULL check; typed nulls
    // are skipped. Example: a sale checks out, partner and handler but not in.
    QString where = QStringLiteral(" WHERE 1=1");
    // A bill whose warehouse, partner or handler is missing was always left
    // out of these kinds' lists.
    if (!k.outerJoins)
        for (const QString &c : {in, out, partner, handler})
            if (c.startsWith(QLatin1String("B.")))
                where += QStringLiteral(" and %1 IS NOT NULL").arg(c);
    QString amounts;
    // Bills with no account are left out. 总金额 is the master's Cost plus TotalCost.
    if (k.masterAmounts) {
        where += QStringLiteral(" and B.AccountID IS NOT NULL");
        amounts = QStringLiteral("B.AccountID AS AccountID, B.Cost + B.TotalCost AS 总金额, B.Cost AS Cost, B.TotalCost AS TotalCost");
    } else {
        // Other kinds join their lines and sum lineAmount per bill. The inner join drops a bill
        // with no lines, and COALESCE turns a sum of null amounts into 0. Example: a receipt with
        // lines of Cost 100 and 50 lists 150 as both 总金额 and Cost, with TotalCost 0.0.
        from += QStringLiteral(" JOIN %1 D ON B.OrderID = D.OrderID").arg(k.detail);
        const QString sum = QStringLiteral("COALESCE(SUM(D.%1), 0)").arg(k.lineAmount);
        amounts = QStringLiteral("CAST(NULL AS INTEGER) AS AccountID, %1 AS 总金额, %1 AS Cost, 0.0 AS TotalCost").arg(sum);
    }
    // The int arg fills %1 with the kind number. The second call fills the remaining placeholders
    // in order, starting with q.quotedName() as 单据类型.
    QString sql = QStringLiteral("SELECT %1 AS ID, %2 AS 单据类型, B.OrderID AS 单据号, B.%3 AS 日期, %4 AS PartnerID, "
                                 "%5 AS InID, %6 AS OutID, %7 AS ClerkID, %8, B.Resume AS Resume FROM %9")
                      .arg(k.id)
                      .arg(q.quotedName(), k.dateColumn, partner, in, out, handler, amounts, from);
    // Header conditions and the line block both join the one WHERE clause, ahead of any GROUP BY.
    sql += where + q.conditions(kHeaderKeys) + lineBlock(k, q);
    if (!k.masterAmounts)
        sql += QStringLiteral(" GROUP BY B.OrderID, B.%1, %2, %3, %4, %5, B.Resume").arg(k.dateColumn, partner, in, out, handler);
    return sql;
}

} // namespace

const QList<BillSearchKind> &billSearchKinds() { return registry(); }

// Scans the registry in order and returns nullptr when no kind has that number.
const BillSearchKind *billSearchKind(int id)
{
    for (const BillSearchKind &k : registry())
        if (k.id == id)
            return &k;
    return nullptr;
}

const QList<ReportFilterDef> &centerFilters()
{
    static const QList<ReportFilterDef> filters = makeFilters();
    return filters;
}

const QList<ReportPart> &centerParts()
{
    static const QList<ReportPart> parts = makeParts();
    return parts;
}

QList<int> kindsInUnion(const QList<int> &ticked, int lineConditions)
{
    // Starts from panel values that tick only the chosen kind boxes, then ticks each line
    // condition in lineConditions without any text.
    CenterSearch s;
    s.kinds = ticked;
    ReportFilters f = centerValues(s);
    for (const auto &l : kLineFilters)
        if (lineConditions & l.bit) {
            ReportFilterValue v;
            v.ticked = true;
            f.insert(QLatin1String(l.key), v);
        }
    QList<int> out;
    // Parts come back as kind numbers. Example: with sale and receipt ticked and SalespersonLine
    // set, only the sale's number is returned, because a receipt does not honour the salesperson.
    for (const ReportPart *part : partsInUnion(centerParts(), centerFilters(), f))
        out << billKind(part->kind).number;
    return out;
}

int CenterSearch::lineConditions() const
{
    // A bit is set for each line field that holds a value, even an empty string. Example: with
    // imei and sn set the result is 0x4 | 0x8 = 0xC.
    return (goodsNumber ? GoodsNumberLine : 0) | (goodsName ? GoodsNameLine : 0) | (imei ? ImeiLine : 0) |
           (sn ? SnLine : 0) | (salesperson ? SalespersonLine : 0);
}

ReportFilters centerValues(const CenterSearch &s)
{
    ReportFilters f;
    for (const BillSearchKind &k : registry()) {
        ReportFilterValue v;
        // A kind's box is ticked when its number is in s.kinds; a number matching no kind ticks
        // nothing.
        v.ticked = s.kinds.contains(k.id);
        f.insert(billKind(k.kind).key, v);
    }
    f.insertText(QStringLiteral("number"), s.number);
    f.insertText(QStringLiteral("partner"), s.partner);
    f.insertText(QStringLiteral("store"), s.storehouse);
    f.insertText(QStringLiteral("handler"), s.handler);
    f.insertText(QStringLiteral("goodsNumber"), s.goodsNumber);
    f.insertText(QStringLiteral("goodsName"), s.goodsName);
    f.insertText(QStringLiteral("imei"), s.imei);
    f.insertText(QStringLiteral("salesperson"), s.salesperson);
    f.insertText(QStringLiteral("sn"), s.sn);
    f.insertDates(QStringLiteral("dates"), s.dates);
    return f;
}

Statement centerStatement(Engine engine, const ReportFilters &values)
{
    // Each part is matched to its kind by BillKindId to build its select. A part with no matching
    // kind gives an empty string.
    Statement st = unionStatement(nullptr, engine, centerParts(), centerFilters(), values, [](const PartQuery &q) {
        for (const BillSearchKind &k : registry())
            if (k.kind == q.part.kind)
                return subSelect(k, q);
        return QString();
    });
    // When no part is allowed, the empty statement is returned without the outer select. Otherwise
    // left joins keep rows whose names are missing; every name except 经手人 falls back to ''.
    if (st.sql.isEmpty())
        return st;
    // Names joined once rather than in every part: the server plans fourteen
    // small parts instead of fourteen joins of five tables.
    st.sql = QStringLiteral("SELECT U.ID, U.单据类型, U.单据号, U.日期, COALESCE(CL.ClientName, '') AS 往来单位, "
                            "COALESCE(InS.StorehouseName, '') AS 收货仓库, COALESCE(OutS.StorehouseName, '') AS 发货仓库, "
                            "C.ClerkName AS 经手人, COALESCE(A.AccountName, '') AS AccountName, U.总金额, U.Cost, U.TotalCost, "
                            "U.Resume FROM (%1) U LEFT JOIN Client CL ON CL.ClientID = U.PartnerID "
                            "LEFT JOIN Storehouse InS ON InS.StorehouseID = U.InID LEFT JOIN Storehouse OutS ON "
                            "OutS.StorehouseID = U.OutID LEFT JOIN Clerk C ON C.ClerkID = U.ClerkID LEFT JOIN CostAccount A "
                            "ON A.AccountID = U.AccountID ORDER BY U.日期, U.ID, U.单据号")
                 .arg(st.sql);
    return st;
}

Statement buildCenterStatement(const CenterSearch &s, Engine engine)
{
    // Converts plain values to the window's filter keys first, so both paths build the same
    // statement.
    return centerStatement(engine, centerValues(s));
}
