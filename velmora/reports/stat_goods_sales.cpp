// 销售统计: the bills that take goods out, summed per customer, bill date,
// warehouse, goods, colour and salesperson with cost, profit and gifts, a
// row's lines on the detail.
#include "stat_goods.h"

#include "dataset.h"
#include "stat_goods_parts.h"
#include "tfdata.h"

namespace
{

// Key of the customer filter. The sale, sale-return and chart calls pass it to partSource and
// goodsChart. The loss and parts-consumption parts list it in leftOutBy because they have no
// customer.
const QString kCustomer = QStringLiteral("customer");
// Key of the salesperson filter. Every part except sale lists it in leftOutBy, since only sale
// lines carry B.DClerkID.
const QString kSalesperson = QStringLiteral("salesperson");

// The sale part reads the gift given with the handset sold; a line with no IMEI
// has none (empty IMEIs would all match). SQLite looks each line's IMEI up in
// the gift lines' index; PostgreSQL joins the gifts grouped per IMEI, since a
// subquery per line made its estimate large enough to have the statement
// compiled, which took longer than running it.
QList<GoodsPart> makeOutflowParts(Engine engine)
{
    const QString partner = QStringLiteral("B.ClientID");
    // paid and paidDates must equal the keys of the payment filters in salesFilters. That is the
    // only tie between those filters and the leftOutBy lists below.
    const QString paid = QStringLiteral("paid"), paidDates = QStringLiteral("paidDates"),
                  colour = QStringLiteral("color");
    const QString gifts = billKind(BillKindId::GiftGiven).detail;
    // Only PostgreSQL takes the joined form. Every other engine gets the per-line subquery.
    const bool joined = engine == Engine::PostgreSQL;
    // The PostgreSQL expression reads GF.Gift, which exists only because saleFrom joins GF. The
    // two must change together. For example, a sale of a handset whose IMEI appears on two gift
    // lines of 20 and 30 gets a gift of 50.
    const QString gift =
        joined ? QStringLiteral("COALESCE(GF.Gift, 0)")
               : QStringLiteral("CASE WHEN B.IMEI IS NULL OR B.IMEI = '' THEN 0 ELSE COALESCE((SELECT "
                                "SUM(L.TotalCost) FROM %1 L WHERE L.IMEI = B.IMEI), 0) END")
                     .arg(gifts);
    // The grouped gifts drop empty IMEIs, and the <> '' test also drops NULLs. A sale line with a
    // NULL or empty IMEI therefore finds no GF row and gets 0 through COALESCE, the same as the
    // CASE in the subquery form. Other engines pass an empty from.
    const QString saleFrom =
        joined ? QStringLiteral("%1 B LEFT JOIN (SELECT L.IMEI, SUM(L.TotalCost) AS Gift FROM %2 L WHERE L.IMEI <> '' "
                                "GROUP BY L.IMEI) GF ON GF.IMEI = B.IMEI")
                     .arg(billKind(BillKindId::Sale).view, gifts)
               : QString();
    // Stock leaving at its cost: the amount is the cost, no profit.
    const auto atCost = [](ReportPart part, const char *unit, const char *line, bool colourKept) {
        // Unit cost and price come from the same column, and so do cost and amount. For example, a
        // loss line with B.Cost 20 and B.TotalCost 60 shows an amount of 60 and a cost of 60.
        // profit, gift and salesperson are left at their defaults.
        return GoodsPart{.part = std::move(part),
                         .price = QString::fromLatin1(unit),
                         .amount = QString::fromLatin1(line),
                         .unitCost = QString::fromLatin1(unit),
                         .cost = QString::fromLatin1(line),
                         .colour = colourKept};
    };
    // The six outflow parts appear in the same order as the bill-kind labels in salesFilters. Only
    // the sale part has a profit, a gift and a salesperson column.
    return {
        // InCost is the cost of the whole line.
        {.part = {.key = QStringLiteral("sale"), .kind = BillKindId::Sale, .from = saleFrom, .partner = partner},
         .price = QStringLiteral("B.DCost"),
         .amount = QStringLiteral("B.DTotalCost"),
         .unitCost = QStringLiteral("B.InCost"),
         .cost = QStringLiteral("COALESCE(B.InCost, 0)"),
         .profit = QStringLiteral("B.DTotalCost - COALESCE(B.InCost, 0)"),
         .gift = gift,
         .salesperson = QStringLiteral("B.DClerkID"),
         .paidState = QStringLiteral("B.GatheringStates"),
         .paidDate = QStringLiteral("B.GatheringDate")},
        [&] {
            // atCost's result is built in an immediately invoked lambda, so that the collection
            // columns can be set on it afterwards. The sale part and this one are the only parts
            // with GatheringStates and GatheringDate.
            GoodsPart g = atCost({.key = QStringLiteral("purchaseReturn"),
                                  .kind = BillKindId::PurchaseReturn,
                                  .label = QStringLiteral("进退单"),
                                  .partner = partner,
                                  .leftOutBy = {kSalesperson}},
                                 "B.DCost", "B.DTotalCost", true);
            g.paidState = QStringLiteral("B.GatheringStates");
            g.paidDate = QStringLiteral("B.GatheringDate");
            return g;
        }(),
        atCost({.key = QStringLiteral("loss"),
                .kind = BillKindId::Loss,
                .partnerText = QStringLiteral("仓库报损"),
                .leftOutBy = {kSalesperson, kCustomer, paid, paidDates}},
               "B.Cost", "B.TotalCost", true),
        atCost({.key = QStringLiteral("giftGiven"),
                .kind = BillKindId::GiftGiven,
                .partner = partner,
                .leftOutBy = {kSalesperson, paid, paidDates}},
               "B.Cost", "B.TotalCost", true),
        atCost({.key = QStringLiteral("partsConsumption"),
                .kind = BillKindId::PartsConsumption,
                .partnerText = QStringLiteral("零件消耗"),
                .leftOutBy = {kSalesperson, kCustomer, paid, paidDates, colour}},
               "B.Cost", "B.TotalCost", false),
        atCost({.key = QStringLiteral("partsReturn"),
                .kind = BillKindId::PartsReturn,
                .partner = partner,
                .leftOutBy = {kSalesperson, paid, paidDates, colour}},
               "B.DCost", "B.DTotalCost", false),
    };
}

const QList<GoodsPart> &outflowParts(Engine engine)
{
    // Both lists are built on the first call, whichever engine asks first. The statics are then
    // shared by every report run.
    static const QList<GoodsPart> lite = makeOutflowParts(Engine::SQLite);
    static const QList<GoodsPart> postgres = makeOutflowParts(Engine::PostgreSQL);
    return engine == Engine::PostgreSQL ? postgres : lite;
}

// Like the purchase filters, these are built once. The locals below are read only during that
// first initialisation.
const QList<ReportFilterDef> &salesFilters()
{
    const QString sale = QStringLiteral("销售单"), back = QStringLiteral("进退单"),
                  loss = QStringLiteral("报损单"), given = QStringLiteral("赠送单");
    // All six bill-kind labels, in part order. Each link uses this list as its unticked set.
    const QStringList six{
        sale, back, loss, given, QStringLiteral("零件消耗单"), QStringLiteral("零件退件单")};
    // 收款状态 and 收款日期 refill the kinds together: either ticked, only the kinds that are paid.
    const auto paidKinds = [&](const char *other) {
        // The ticked set holds sale and back, the two parts that have collection columns.
        // alsoTicked names the other payment filter, which ties 收款状态 and 收款日期 to one another.
        return QList<ReportFilterDef::Link>{{.target = QStringLiteral("kind"),
                                             .itemsTicked = {sale, back},
                                             .itemsUnticked = six,
                                             .alsoTicked = {QString::fromLatin1(other)}}};
    };
    ReportFilterDef salesperson = salespersonFilter(QStringLiteral("B.DClerkID"));
    // The shared salesperson filter is copied and given a link: ticking it selects 销售单 and
    // disables the kind choice, since sale is the only part with a salesperson.
    salesperson.onTick = {{.target = QStringLiteral("kind"), .select = sale, .disable = true}};
    // The customer link keeps only the kinds with a partner column. 报损单 and 零件消耗单 have fixed
    // partner text instead. 收款日期 starts unticked.
    static const QList<ReportFilterDef> defs{
        dateFilter(QStringLiteral("销售日期：")),
        goodsNumberFilter(),
        goodsNameFilter(),
        categoryFilter(),
        storeFilter(QStringLiteral("发货仓库：")),
        {.key = kCustomer,
         .caption = QStringLiteral("客户名称："),
         .kind = ReportFilterDef::Partner,
         .onTick = {{.target = QStringLiteral("kind"),
                     .itemsTicked = {sale, back, given, QStringLiteral("零件退件单")},
                     .itemsUnticked = six}}},
        salesperson,
        {.key = QStringLiteral("paid"),
         .caption = QStringLiteral("收款状态："),
         .kind = ReportFilterDef::Radio,
         .options = {QStringLiteral("已收款"), QStringLiteral("未收款")},
         .optionSql = {QStringLiteral("B.GatheringStates = 1"),
                       QStringLiteral("COALESCE(B.GatheringStates, 0) = 0")},
         .onTick = paidKinds("paidDates")},
        {.key = QStringLiteral("paidDates"),
         .caption = QStringLiteral("收款日期："),
         .kind = ReportFilterDef::Dates,
         .column = QStringLiteral("B.GatheringDate"),
         .tick = ReportFilterDef::Unticked,
         .onTick = paidKinds("paid")},
        {.key = QStringLiteral("kind"),
         .caption = QStringLiteral("单据类型："),
         .kind = ReportFilterDef::Choice,
         .options = {sale, back, loss, given}},
        colourFilter(),
        // The panel's note: a box-less flag, no condition.
        {.key = QStringLiteral("note"),
         .caption = QStringLiteral("1、“商品类别”、“商品名称”默认状态为所有的类别、名称。"),
         .kind = ReportFilterDef::Flag,
         .checkable = false},
    };
    return defs;
}

// Builds the sales summary. Unlike the purchase summary, it has no price or 规格 key, and each group
// adds up the amount, cost, profit and gift. The sale part's engine-specific form is chosen from
// the connection's engine.
Statement salesSummary(TFData &data, const ReportFilters &f)
{
    Database &db = data.ADOConnection1;
    SqlParams p(db.engine());
    const QString lines =
        goodsUnion(db, outflowParts(db.engine()), salesFilters(), f, p, [&](const PartQuery &q, const GoodsPart &g) {
            // The column order must match across all six parts. The cost-only parts get g.amount
            // as SellCost and g.cost as InTotalCost from the same column, so their totals match.
            return QStringLiteral(
                       "SELECT %1 AS ClientID, %2 AS Fixed, %3 AS SellDate, B.StorehouseID AS StorehouseID, "
                       "B.MerchandiseID AS MerchandiseID, %4 AS ColorID, %5 AS ClerkID, B.Amount AS Amount, "
                       "%6 AS SellCost, %7 AS InTotalCost, %8 AS MarginCost, %9 AS LargessCost")
                       .arg(partnerKeyOf(g), fixedTextOf(g), q.part.dateColumn(), colourKeyOf(g),
                            salespersonOf(g), g.amount, g.cost, g.profit, g.gift) +
                   partSource(q, g, f, kCustomer, false);
        });
    if (lines.isEmpty())
        return {};
    const QString keys =
        QStringLiteral("U.ClientID, U.Fixed, U.SellDate, U.StorehouseID, U.MerchandiseID, U.ColorID, "
                       "U.ClerkID");
    // AllSell is the sum of every group's SellCost, taken after grouping. It is the base of Share:
    // groups selling 200 and 800 get shares built from 200 and 800 over 1000.
    const QString groups =
        QStringLiteral(
            "SELECT %1, SUM(U.Amount) AS Amount, SUM(U.SellCost) AS SellCost, SUM(U.InTotalCost) AS "
            "InTotalCost, SUM(U.MarginCost) AS MarginCost, SUM(U.LargessCost) AS LargessCost, "
            "SUM(SUM(U.SellCost)) OVER () AS AllSell FROM (%2) U GROUP BY %1")
            .arg(keys, lines);
    // Client, Storehouse, Color and Clerk use LEFT JOIN, so groups with no client, colour or
    // salesperson stay. Goods and category use inner joins. The raw key columns at the end carry
    // the values that rowKeys matches on the detail page.
    return {QStringLiteral(
                "SELECT COALESCE(G.Fixed, CL.ClientName, G.ClientID) AS ClientName, G.SellDate AS SellDate, "
                "S.StorehouseName AS StorehouseName, T.MerchandiseTypeName AS MerchandiseTypeName, "
                "G.MerchandiseID AS MerchandiseID, M.MerchandiseName AS MerchandiseName, "
                "CO.ColorName AS ColorName, G.Amount AS Amount, G.InTotalCost AS InTotalCost, "
                "G.SellCost AS SellCost, G.MarginCost AS MarginCost, G.LargessCost AS LargessCost, "
                "%1 AS Share, SP.ClerkName AS ClerkName, G.ClientID AS ClientID, G.Fixed AS Fixed, "
                "G.StorehouseID AS StorehouseID, G.ColorID AS ColorID, G.ClerkID AS ClerkID FROM (%2) G "
                "LEFT JOIN Client CL ON CL.ClientID = G.ClientID "
                "LEFT JOIN Storehouse S ON S.StorehouseID = G.StorehouseID "
                "JOIN Merchandise M ON M.MerchandiseID = G.MerchandiseID "
                "JOIN MerchandiseType T ON T.MerchandiseTypeID = M.MerchandiseTypeID "
                "LEFT JOIN Color CO ON CO.ColorID = G.ColorID LEFT JOIN Clerk SP ON SP.ClerkID = G.ClerkID "
                "ORDER BY G.SellDate, G.MerchandiseID, G.StorehouseID")
                .arg(shareOf(QStringLiteral("G.SellCost"), QStringLiteral("G.AllSell")), groups),
            p.params()};
}

// ClerkID compares against g.salesperson, which only the sale part sets. A part without colour
// gets an empty ColorID column.
QList<RowKey> rowKeys(const GoodsPart &g)
{
    return {
        {.field = QStringLiteral("ClientID"), .column = g.part.partner, .text = true},
        {.field = QStringLiteral("SellDate"), .column = g.part.dateColumn()},
        {.field = QStringLiteral("StorehouseID"), .column = QStringLiteral("B.StorehouseID")},
        {.field = QStringLiteral("MerchandiseID"), .column = QStringLiteral("B.MerchandiseID"), .text = true},
        {.field = QStringLiteral("ColorID"),
         .column = g.colour ? QStringLiteral("B.MerchandiseColorID") : QString()},
        {.field = QStringLiteral("ClerkID"), .column = g.salesperson, .text = true}};
}

// Lists the bill lines behind one selected summary row (q.row must be set). It also computes each
// line's share of the profit of all lines under the same filters, not just this row's lines.
Statement salesDetail(const ReportQuery &q)
{
    Database &db = q.data.ADOConnection1;
    SqlParams p(db.engine());
    const DataSet &row = *q.row;
    // A NULL cast to the dialect's date-time type stands in for parts with no collection date, so
    // PaidDate has one type in every branch.
    const QString noDate = QStringLiteral("CAST(NULL AS %1)").arg(db.dialect().dateTimeType());
    const QString lines = goodsUnion(
        db, outflowParts(db.engine()), salesFilters(), q.filters, p,
        [&](const PartQuery &pq, const GoodsPart &g) {
            // The second string restarts at %1, so its four arguments are counted on their own.
            // Parts without a salesperson column get a NULL cast to VARCHAR(25), so the
            // Salesperson column keeps one type across the branches.
            return QStringLiteral(
                       "SELECT %1 AS BillType, B.OrderID AS OrderID, %2 AS SellDate, %3 AS ClientName, "
                       "S.StorehouseName AS StorehouseName, K.ClerkName AS ClerkName, "
                       "B.MerchandiseID AS MerchandiseID, M.MerchandiseName AS MerchandiseName, B.Spec AS "
                       "Spec, "
                       "%4, B.Amount AS Amount, %5 AS UnitCost, %6 AS InTotalCost, "
                       "%7 AS SellPrice, %8 AS SellCost, %9 AS LargessCost, ")
                       .arg(pq.quotedName(), pq.part.dateColumn(), partnerNameOf(g), colourAndImeiOf(g),
                            g.unitCost, g.cost, g.price, g.amount, g.gift) +
                   QStringLiteral("%1 AS MarginCost, %2 AS Salesperson, %3 AS PaidState, %4 AS PaidDate, "
                                  "B.Resume AS Resume, B.RecordID AS RecordID")
                       .arg(g.profit,
                            g.salesperson.isEmpty() ? QStringLiteral("CAST(NULL AS VARCHAR(25))")
                                                    : QStringLiteral("SP.ClerkName"),
                            g.paidState.isEmpty() ? QStringLiteral("CAST(NULL AS INTEGER)") : g.paidState,
                            g.paidDate.isEmpty() ? noDate : g.paidDate) +
                   partSource(pq, g, q.filters, kCustomer, true) +
                   rowKeyConditions(rowKeys(g), row, pq.params);
        },
        [&](const GoodsPart &g) { return partHoldsRow(g, rowKeys(g), row); });
    // If no part holds the row, the detail is empty and the profit total is never built.
    if (lines.isEmpty())
        return {};
    // 占总利润的%: over the profit of the whole summary under the same filters.
    const QString profits = goodsUnion(
        db, outflowParts(db.engine()), salesFilters(), q.filters, p,
        [&](const PartQuery &pq, const GoodsPart &g) {
            // This union has no row-key conditions, so it covers every line the filters leave. The
            // second callback keeps only parts whose profit is not the literal 0. Its bound values
            // go into the same p as the lines.
            return QStringLiteral("SELECT %1 AS MarginCost").arg(g.profit) +
                   partSource(pq, g, q.filters, kCustomer, false);
        },
        [](const GoodsPart &g) { return g.profit != QLatin1String("0"); });
    // If no part has a profit column, the total is the constant 0. COALESCE turns a sum over no
    // rows into 0 as well.
    const QString total =
        profits.isEmpty()
            ? QStringLiteral("SELECT 0 AS AllMargin")
            : QStringLiteral("SELECT COALESCE(SUM(P.MarginCost), 0) AS AllMargin FROM (%1) P").arg(profits);
    // The CROSS JOIN attaches the single total row to every line. MarginRate is 0 when profit or
    // sale is 0, which also avoids dividing by zero. For example, a profit of 150 on a sale of 600
    // gives ROUND(15000 / 600, 2) = 25.00.
    return {QStringLiteral(
                "SELECT L.*, %1 AS MarginShare, CASE WHEN L.MarginCost = 0 OR L.SellCost = 0 THEN 0 ELSE "
                "ROUND(L.MarginCost * 100.0 / L.SellCost, 2) END AS MarginRate, "
                "CASE WHEN L.PaidState = 1 THEN '已付' ELSE '未付' END AS PaidText, "
                "CASE WHEN L.PaidState = 1 THEN L.PaidDate END AS PaidOn FROM (%2) L CROSS JOIN (%3) A "
                "ORDER BY L.SellDate, L.OrderID, L.RecordID")
                .arg(shareOf(QStringLiteral("L.MarginCost"), QStringLiteral("A.AllMargin")), lines, total),
            p.params()};
}

// The parts list is picked from the connection's engine each time the chart runs, so the sale
// part's gift expression matches the database.
ReportGrouping bars(const QString &caption, const GoodsChartKey &key)
{
    return {.caption = caption, .build = [key](TFData &data, const ReportFilters &f) {
                return goodsChart(data, outflowParts(data.ADOConnection1.engine()), salesFilters(), f, kCustomer, key);
            }};
}

ReportColumn column(const char *field, const char *caption, ColumnFormat format = ColumnFormat::Text)
{
    // ASCII field names and UTF-8 Chinese captions, converted separately.
    return {.field = QString::fromLatin1(field), .caption = QString::fromUtf8(caption), .format = format};
}

} // namespace

// The salesperson key returns g.salesperson, which is set only on the sale part.
ReportDef salesStatReport()
{
    // Only sales lines with a salesperson, "name--code".
    const GoodsChartKey bySalesperson{.key = [](const GoodsPart &g) { return g.salesperson; },
                                      .joins = QStringLiteral("JOIN Clerk C ON C.ClerkID = G.K"),
                                      .label =
                                          QStringLiteral("COALESCE(C.ClerkName, '') || '--' || C.ClerkID")};
    // The summary, the chart and the detail share outflowParts and salesFilters. The detail gets
    // the selected summary row and lists the bill lines behind it.
    return {
        .objectName = QStringLiteral("TFStat_sell"),
        .caption = QStringLiteral("销售统计"),
        .filters = salesFilters(),
        .groupings = {bars(QStringLiteral("按发货仓库"), chartByStore()),
                      bars(QStringLiteral("按客户名称"), chartByPartner(true)),
                      bars(QStringLiteral("按商品类别"), chartByCategory()),
                      bars(QStringLiteral("按商品名称"), chartByGoodsName()),
                      bars(QStringLiteral("按业务员"), bySalesperson)},
        .wait = true,
        .emptyMessage = QStringLiteral("没有符合条件的数据。"),
        .pages = {{.kind = PageKind::List,
                   .caption = QStringLiteral("销售统计表"),
                   .list = {.objectName = QStringLiteral("DBGridEh1"),
                            .statement = [](const ReportQuery &q) { return salesSummary(q.data, q.filters); },
                            .columns = {column("ClientName", "客户名称"),
                                        column("SellDate", "销售日期", ColumnFormat::DateTime),
                                        column("StorehouseName", "发货仓库"),
                                        column("MerchandiseTypeName", "商品类别"),
                                        column("MerchandiseID", "商品编号"),
                                        column("MerchandiseName", "商品名称"), column("ColorName", "颜色"),
                                        column("Amount", "数量", ColumnFormat::Count),
                                        column("InTotalCost", "总成本", ColumnFormat::Total),
                                        column("SellCost", "销售总金额", ColumnFormat::Total),
                                        column("MarginCost", "销售利润", ColumnFormat::Total),
                                        column("LargessCost", "赠品总金额", ColumnFormat::Price),
                                        column("Share", "占销售总金额%", ColumnFormat::Percent),
                                        column("ClerkName", "业务员")}},
                   .print = {.templateName = QStringLiteral("xstj")}},
                  {.kind = PageKind::Chart, .caption = QStringLiteral("销售统计图")},
                  {.kind = PageKind::Detail,
                   .caption = QStringLiteral("销售明细"),
                   .list = {.objectName = QStringLiteral("DBGridEh2"),
                            .statement = salesDetail,
                            .columns = {column("BillType", "单据类型"),
                                        column("OrderID", "单据号"),
                                        column("SellDate", "销售日期", ColumnFormat::DateTime),
                                        column("ClientName", "客户名称"),
                                        column("StorehouseName", "发货仓库"),
                                        column("ClerkName", "经手人"),
                                        column("MerchandiseID", "商品编号"),
                                        column("MerchandiseName", "商品名称"),
                                        column("Spec", "规格"),
                                        column("ColorName", "颜色"),
                                        column("IMEI", "IMEI号"),
                                        column("Amount", "数量", ColumnFormat::Count),
                                        column("UnitCost", "成本单价", ColumnFormat::Price),
                                        column("InTotalCost", "总成本", ColumnFormat::Amount),
                                        column("SellPrice", "销售单价", ColumnFormat::Price),
                                        column("SellCost", "销售总金额", ColumnFormat::Amount),
                                        column("LargessCost", "赠品总金额", ColumnFormat::Amount),
                                        column("MarginCost", "销售利润", ColumnFormat::Amount),
                                        column("MarginShare", "占总利润的%", ColumnFormat::Percent),
                                        column("MarginRate", "利润率%", ColumnFormat::Percent),
                                        column("Salesperson", "业务员"),
                                        column("PaidText", "收款状态"),
                                        column("PaidOn", "收款日期", ColumnFormat::Date),
                                        column("Resume", "摘要")}},
                   .lazy = true,
                   .print = {.templateName = QStringLiteral("xstjmx")}}},
        .chartTitle = QStringLiteral("销售统计图"),
        .printKey = KeyTarget::Summary,
        .chartKeysAnyPage = true,
    };
}
