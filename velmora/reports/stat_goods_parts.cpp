/*
 * SQL pieces shared by the purchase and sales statistics. Each GoodsPart describes one bill kind's
 * line view: goodsUnion picks the allowed parts and joins their selects, partSource gives each
 * part its FROM and WHERE, and the ...Of helpers give columns a part lacks a typed null so the
 * UNION ALL columns line up. goodsChart groups such a union for charts, using a GoodsChartKey
 * built by one of the chart... functions. All bound values go into one SqlParams, shared by every
 * part in the order their selects are built.
 */
#include "stat_goods_parts.h"

#include "dataset.h"
#include "tfdata.h"

namespace
{

// Apostrophes are doubled inside the quotes: it's becomes 'it''s'.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// A null of the key's type: PostgreSQL would otherwise take a lone null for text.
const QString kNoText = QStringLiteral("CAST(NULL AS VARCHAR(25))");

} // namespace

// When no part has the key, the first part is returned, so parts must not be empty.
const GoodsPart &goodsPart(const QList<GoodsPart> &parts, const ReportPart &part)
{
    for (const GoodsPart &g : parts)
        if (g.part.key == part.key)
            return g;
    return parts.first();
}

QString goodsUnion(Database &db, const QList<GoodsPart> &parts, const QList<ReportFilterDef> &defs,
                   const ReportFilters &f, SqlParams &p, const GoodsSelect &select,
                   const GoodsPartFilter &keep)
{
    // While 单据类型 is ticked, only the part whose name equals the chosen text is kept.
    const ReportFilterValue &kind = f[u"kind"];
    QList<ReportPart> chosen;
    for (const GoodsPart &g : parts)
        if ((!kind.ticked || g.part.name() == kind.text) && (!keep || keep(g)))
            chosen << g.part;
    QStringList selects;
    // Every part partsInUnion returns gets one select, and each select binds into the same p, so
    // the placeholders stay in union order.
    for (const ReportPart *part : partsInUnion(chosen, defs, f))
        selects << select(PartQuery(&db, defs, f, *part, p), goodsPart(parts, *part));
    // When no part is left the list is empty and the join yields an empty string, which callers
    // test for.
    return selects.join(QStringLiteral(" UNION ALL "));
}

QString partSource(const PartQuery &q, const GoodsPart &g, const ReportFilters &f, const QString &partnerKey,
                   bool names)
{
    QString sql = QStringLiteral(" FROM ") + q.part.fromClause();
    // The name and category filters compare M.MerchandiseName and T.MerchandiseTypeName, so those
    // tables are joined whenever either filter is ticked, even without names.
    if (names || f[u"name"].ticked || f[u"category"].ticked)
        sql += QStringLiteral(" JOIN Merchandise M ON M.MerchandiseID = B.MerchandiseID "
                              "JOIN MerchandiseType T ON T.MerchandiseTypeID = M.MerchandiseTypeID");
    if (names) {
        sql += QStringLiteral(" LEFT JOIN Storehouse S ON S.StorehouseID = B.StorehouseID "
                              "LEFT JOIN Clerk K ON K.ClerkID = B.ClerkID");
        if (!g.part.partner.isEmpty())
            sql += QStringLiteral(" LEFT JOIN Client CL ON CL.ClientID = ") + g.part.partner;
        if (g.colour)
            sql += QStringLiteral(" LEFT JOIN Color CO ON CO.ColorID = B.MerchandiseColorID");
        if (!g.salesperson.isEmpty())
            sql += QStringLiteral(" LEFT JOIN Clerk SP ON SP.ClerkID = ") + g.salesperson;
    }
    // WHERE 1=1 lets every condition, including those from q.conditions, begin with " and".
    sql += QStringLiteral(" WHERE 1=1") + q.conditions();
    // The typed partner: any partner whose name contains it.
    const ReportFilterValue &partner = f[partnerKey];
    // A part with no partner column ignores the typed partner instead of dropping every row.
    if (partner.ticked && !partner.text.isEmpty() && !g.part.partner.isEmpty())
        sql += QStringLiteral(" and %1 IN (SELECT ClientID FROM Client WHERE %2)")
                   .arg(g.part.partner, containsSql(QStringLiteral("ClientName"), partner.text, q.params));
    return sql;
}

QString partnerKeyOf(const GoodsPart &g)
{
    return g.part.partner.isEmpty() ? kNoText : g.part.partner;
}

QString fixedTextOf(const GoodsPart &g)
{
    return g.part.partnerText.isEmpty() ? kNoText : quoted(g.part.partnerText);
}

QString colourKeyOf(const GoodsPart &g)
{
    return g.colour ? QStringLiteral("B.MerchandiseColorID") : QStringLiteral("CAST(NULL AS INTEGER)");
}

// Both columns are typed even when null, so a part without colours still lines up with parts that
// have them.
QString colourAndImeiOf(const GoodsPart &g)
{
    return g.colour ? QStringLiteral("CO.ColorName AS ColorName, B.IMEI AS IMEI")
                    : QStringLiteral("CAST(NULL AS VARCHAR(20)) AS ColorName, %1 AS IMEI").arg(kNoText);
}

QString salespersonOf(const GoodsPart &g)
{
    return g.salesperson.isEmpty() ? kNoText : g.salesperson;
}

QString partnerNameOf(const GoodsPart &g)
{
    // The fixed text wins. Otherwise the client name is shown, or the bare code when no client has
    // it, or a typed null when the part has no partner.
    if (!g.part.partnerText.isEmpty())
        return quoted(g.part.partnerText);
    // The code itself when no partner has it.
    return g.part.partner.isEmpty() ? kNoText
                                    : QStringLiteral("COALESCE(CL.ClientName, %1)").arg(g.part.partner);
}

bool partHoldsRow(const GoodsPart &g, const QList<RowKey> &keys, const DataSet &row)
{
    // A row whose Fixed is empty fits only parts without fixed text.
    if (row.text(QStringLiteral("Fixed")) != g.part.partnerText)
        return false;
    for (const RowKey &k : keys)
        if (k.column.isEmpty() && !row.text(k.field).isEmpty())
            return false;
    return true;
}

// Keys whose part has no column are skipped, since partHoldsRow has already required the row to be
// empty there. An empty value on a text key matches null or '' and on other keys only null; any
// other value is bound and compared with =.
QString rowKeyConditions(const QList<RowKey> &keys, const DataSet &row, SqlParams &p)
{
    QString sql;
    for (const RowKey &k : keys) {
        if (k.column.isEmpty())
            continue;
        const QVariant v = row.value(k.field);
        if (row.text(k.field).isEmpty())
            sql += k.text ? QStringLiteral(" and (%1 IS NULL OR %1 = '')").arg(k.column)
                          : QStringLiteral(" and %1 IS NULL").arg(k.column);
        else
            sql += QStringLiteral(" and %1 = %2").arg(k.column, p.bind(v));
    }
    return sql;
}

// For example, shareOf("A", "B") yields CASE WHEN B = 0 THEN 0 ELSE ROUND(A * 100.0 / B, 2) END,
// so 25 over 200 gives 12.5.
QString shareOf(const QString &part, const QString &total)
{
    // 100.0 makes the division decimal where SQLite keeps whole amounts as integers.
    return QStringLiteral("CASE WHEN %2 = 0 THEN 0 ELSE ROUND(%1 * 100.0 / %2, 2) END").arg(part, total);
}

// Parts whose key expression is empty are left out of the union, and the whole chart is empty when
// none remain.
Statement goodsChart(TFData &data, const QList<GoodsPart> &parts, const QList<ReportFilterDef> &defs,
                     const ReportFilters &f, const QString &partnerKey, const GoodsChartKey &key)
{
    Database &db = data.ADOConnection1;
    SqlParams p(db.engine());
    const QString unioned = goodsUnion(
        db, parts, defs, f, p,
        [&](const PartQuery &q, const GoodsPart &g) {
            return QStringLiteral("SELECT %1 AS K, %2 AS Fixed, %3 AS Total")
                       .arg(key.key(g), key.partner ? fixedTextOf(g) : kNoText, g.amount) +
                   partSource(q, g, f, partnerKey, false);
        },
        [&](const GoodsPart &g) { return !key.key(g).isEmpty(); });
    if (unioned.isEmpty())
        return {};
    // Grouped on the key, named after.
    const QString label = key.partner ? QStringLiteral("COALESCE(G.Fixed, %1)").arg(key.label) : key.label;
    // The inner query sums per key and fixed text; the outer one sums again per label, so two keys
    // with the same label, such as two warehouses of one name, make a single bar.
    return {QStringLiteral(
                "SELECT %1 AS ItemName, SUM(G.Total) AS TotalCost FROM (SELECT U.K, U.Fixed, "
                "SUM(U.Total) AS Total FROM (%2) U GROUP BY U.K, U.Fixed) G %3 GROUP BY %1 ORDER BY %1")
                .arg(label, unioned, key.joins),
            p.params()};
}

ReportFilterDef dateFilter(const QString &caption)
{
    return {.key = QStringLiteral("dates"),
            .caption = caption,
            .kind = ReportFilterDef::Dates,
            .column = QStringLiteral("{date}")};
}

// keyOf finds the lowest StorehouseID carrying the chosen name, so duplicate names resolve to the
// first warehouse.
ReportFilterDef storeFilter(const QString &caption)
{
    return {.key = QStringLiteral("store"),
            .caption = caption,
            .kind = ReportFilterDef::Choice,
            .column = QStringLiteral("B.StorehouseID"),
            .match = ReportFilterDef::Key,
            .fillSql =
                QStringLiteral("SELECT StorehouseName, StorehouseID FROM Storehouse ORDER BY StorehouseID"),
            .keyOf = QStringLiteral("SELECT MIN(StorehouseID) FROM Storehouse WHERE StorehouseName = %1")};
}

ReportFilterDef colourFilter()
{
    return {.key = QStringLiteral("color"),
            .caption = QStringLiteral("颜  色："),
            .kind = ReportFilterDef::Choice,
            .column = QStringLiteral("B.MerchandiseColorID"),
            .match = ReportFilterDef::Key,
            .fillSql = QStringLiteral("SELECT ColorName, ColorID FROM Color ORDER BY ColorID"),
            .keyOf = QStringLiteral("SELECT MIN(ColorID) FROM Color WHERE ColorName = %1")};
}

ReportFilterDef goodsNumberFilter()
{
    return {.key = QStringLiteral("number"),
            .caption = QStringLiteral("商品编号："),
            .kind = ReportFilterDef::Text,
            .column = QStringLiteral("B.MerchandiseID")};
}

ReportFilterDef goodsNameFilter()
{
    return {.key = QStringLiteral("name"),
            .caption = QStringLiteral("商品名称："),
            .kind = ReportFilterDef::Goods,
            .column = QStringLiteral("M.MerchandiseName")};
}

ReportFilterDef categoryFilter()
{
    return {.key = QStringLiteral("category"),
            .caption = QStringLiteral("商品类别："),
            .kind = ReportFilterDef::Category,
            .column = QStringLiteral("T.MerchandiseTypeName")};
}

ReportFilterDef salespersonFilter(const QString &column)
{
    // COALESCE keeps a clerk with no name in the list as "code--" rather than as null.
    const QString entry = QStringLiteral("ClerkID || '--' || COALESCE(ClerkName, '')");
    return {
        .key = QStringLiteral("salesperson"),
        .caption = QStringLiteral("业务员："),
        .kind = ReportFilterDef::Choice,
        .column = column,
        .match = ReportFilterDef::Key,
        .fillSql = QStringLiteral("SELECT %1, ClerkID FROM Clerk ORDER BY ClerkID").arg(entry),
        .keyOf =
            QStringLiteral("SELECT MIN(ClerkID) FROM Clerk WHERE %1 = %2").arg(entry, QStringLiteral("%1"))};
}

GoodsChartKey chartByStore()
{
    return {.key = [](const GoodsPart &) { return QStringLiteral("B.StorehouseID"); },
            .joins = QStringLiteral("LEFT JOIN Storehouse S ON S.StorehouseID = G.K"),
            .label = QStringLiteral("S.StorehouseName")};
}

GoodsChartKey chartByPartner(bool fixedTexts)
{
    return {.key =
                [fixedTexts](const GoodsPart &g) {
                    // Without fixedTexts, a part with fixed partner text returns an empty key,
                    // which leaves it out of the chart.
                    return g.part.partnerText.isEmpty() || fixedTexts ? partnerKeyOf(g) : QString();
                },
            .joins = QStringLiteral("LEFT JOIN Client CL ON CL.ClientID = G.K"),
            .label = QStringLiteral("COALESCE(CL.ClientName, G.K)"),
            .partner = fixedTexts};
}

namespace
{

// The groups' key G.K is a MerchandiseID here, so goods and category are joined on it for the
// label.
GoodsChartKey byGoods(const QString &label)
{
    return {.key = [](const GoodsPart &) { return QStringLiteral("B.MerchandiseID"); },
            .joins = QStringLiteral("JOIN Merchandise M ON M.MerchandiseID = G.K "
                                    "JOIN MerchandiseType T ON T.MerchandiseTypeID = M.MerchandiseTypeID"),
            .label = label};
}

} // namespace

GoodsChartKey chartByCategory()
{
    return byGoods(QStringLiteral("T.MerchandiseTypeName"));
}

GoodsChartKey chartByGoodsName()
{
    return byGoods(QStringLiteral("M.MerchandiseName"));
}

GoodsChartKey chartByDay(const Dialect &dialect)
{
    // The key is the part's own date column rendered as text by the dialect; with no joins the bar
    // label stays G.K, the date text.
    return {.key = [dialect](const GoodsPart &g) { return dialect.dateText(g.part.dateColumn()); }};
}
