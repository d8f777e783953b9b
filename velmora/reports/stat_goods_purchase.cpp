// 进货统计: the bills that bring goods in, summed per supplier, bill date,
// warehouse, goods, 规格, colour and unit price, a row's lines on the detail.
#include "stat_goods.h"

#include "dataset.h"
#include "stat_goods_parts.h"
#include "tfdata.h"

namespace
{

// Key of the supplier filter. The same constant goes to partSource and goodsChart, so the filter
// that is read always matches the filter that is defined. It also appears in the overflow part's
// leftOutBy list.
const QString kSupplier = QStringLiteral("supplier");

// Lists the four kinds of bill that bring goods in. The list is built once, on the first call, and
// returned by reference, so every statement and chart of this report works from the same parts.
// Purchases and sale returns read the D-prefixed price and amount columns and carry a payment
// state and date. Overflows and gifts received read B.Cost and B.TotalCost and carry neither.
const QList<GoodsPart> &inflowParts()
{
    const QString partner = QStringLiteral("B.ClientID");
    // The two payment filters. They are listed in leftOutBy for exactly the two parts that have no
    // PaymentStates or PaymentDate column.
    const QStringList unpaid{QStringLiteral("paid"), QStringLiteral("paidDates")};
    // The locals partner and unpaid are read only while this static is first initialised.
    // Overflows have no partner column, only the fixed text in partnerText. For that reason they
    // also list the supplier filter in leftOutBy.
    static const QList<GoodsPart> parts{
        {.part = {.key = QStringLiteral("purchase"), .kind = BillKindId::Purchase, .partner = partner},
         .price = QStringLiteral("B.DCost"),
         .amount = QStringLiteral("B.DTotalCost"),
         .paidState = QStringLiteral("B.PaymentStates"),
         .paidDate = QStringLiteral("B.PaymentDate")},
        {.part = {.key = QStringLiteral("saleReturn"),
                  .kind = BillKindId::SaleReturn,
                  .label = QStringLiteral("销退单"),
                  .partner = partner},
         .price = QStringLiteral("B.DCost"),
         .amount = QStringLiteral("B.DTotalCost"),
         .paidState = QStringLiteral("B.PaymentStates"),
         .paidDate = QStringLiteral("B.PaymentDate")},
        {.part = {.key = QStringLiteral("overflow"),
                  .kind = BillKindId::Overflow,
                  .partnerText = QStringLiteral("仓库报溢"),
                  .leftOutBy = QStringList{kSupplier} + unpaid},
         .price = QStringLiteral("B.Cost"),
         .amount = QStringLiteral("B.TotalCost")},
        {.part = {.key = QStringLiteral("giftReceived"),
                  .kind = BillKindId::GiftReceived,
                  .partner = partner,
                  .leftOutBy = unpaid},
         .price = QStringLiteral("B.Cost"),
         .amount = QStringLiteral("B.TotalCost")},
    };
    return parts;
}

// The filter definitions are built once and shared by the report definition, the summary, the
// detail and every chart, so the keys that goodsUnion reads are the keys the report offers.
const QList<ReportFilterDef> &purchaseFilters()
{
    // The bill-kind labels, in the same order as the parts in inflowParts. The supplier link below
    // uses this full list as its unticked set.
    const QStringList kinds{QStringLiteral("进货单"), QStringLiteral("销退单"), QStringLiteral("报溢单"),
                            QStringLiteral("获赠单")};
    // For 付款状态, option 0 requires B.PaymentStates = 1. Option 1 uses COALESCE so that a NULL state
    // counts as unpaid. 付款日期 starts unticked. Neither condition can apply to overflows or gifts
    // received, because those parts lack the columns.
    static const QList<ReportFilterDef> defs{
        dateFilter(QStringLiteral("进货日期：")),
        goodsNumberFilter(),
        goodsNameFilter(),
        categoryFilter(),
        storeFilter(QStringLiteral("收货仓库：")),
        // Overflows have no supplier: with one typed they leave the list of kinds.
        {.key = kSupplier,
         .caption = QStringLiteral("供应商："),
         .kind = ReportFilterDef::Partner,
         .onTick = {{.target = QStringLiteral("kind"),
                     .itemsTicked = {QStringLiteral("进货单"), QStringLiteral("销退单"),
                                     QStringLiteral("获赠单")},
                     .itemsUnticked = kinds}}},
        {.key = QStringLiteral("paid"),
         .caption = QStringLiteral("付款状态："),
         .kind = ReportFilterDef::Radio,
         .options = {QStringLiteral("已付款"), QStringLiteral("未付款")},
         .optionSql = {QStringLiteral("B.PaymentStates = 1"),
                       QStringLiteral("COALESCE(B.PaymentStates, 0) = 0")}},
        {.key = QStringLiteral("paidDates"),
         .caption = QStringLiteral("付款日期："),
         .kind = ReportFilterDef::Dates,
         .column = QStringLiteral("B.PaymentDate"),
         .tick = ReportFilterDef::Unticked},
        {.key = QStringLiteral("kind"),
         .caption = QStringLiteral("单据类型："),
         .kind = ReportFilterDef::Choice,
         .options = kinds},
        colourFilter(),
    };
    return defs;
}

// Builds the summary page's statement. goodsUnion produces one SELECT per inflow part, and every
// branch has the same ten columns. That union is grouped on all keys, and the names are then
// joined on. The filter values bound while building go into p and are returned with the SQL.
Statement purchaseSummary(TFData &data, const ReportFilters &f)
{
    Database &db = data.ADOConnection1;
    // p collects the values bound by every part's conditions. The SQL text and p.params() must
    // come from this same build.
    SqlParams p(db.engine());
    const QString lines =
        goodsUnion(db, inflowParts(), purchaseFilters(), f, p, [&](const PartQuery &q, const GoodsPart &g) {
            // The column list and its order must match for every part, because the branches are
            // combined. partnerKeyOf, fixedTextOf and colourKeyOf give per-part expressions. Price
            // and amount use the part's own columns, for example B.DCost for purchases and B.Cost
            // for overflows.
            return QStringLiteral(
                       "SELECT %1 AS ClientID, %2 AS Fixed, %3 AS BuyDate, B.StorehouseID AS StorehouseID, "
                       "B.MerchandiseID AS MerchandiseID, COALESCE(B.Spec, '') AS Spec, %4 AS ColorID, "
                       "%5 AS Price, B.Amount AS Amount, %6 AS TotalCost")
                       .arg(partnerKeyOf(g), fixedTextOf(g), q.part.dateColumn(), colourKeyOf(g), g.price,
                            g.amount) +
                   partSource(q, g, f, kSupplier, false);
        });
    // When goodsUnion returns no SQL, the result is an empty Statement. Wrapping an empty text as
    // the subquery below would not be valid SQL.
    if (lines.isEmpty())
        return {};
    // Grouped on keys, the grand total over the groups, names joined to them.
    const QString keys =
        QStringLiteral("U.ClientID, U.Fixed, U.BuyDate, U.StorehouseID, U.MerchandiseID, U.Spec, "
                       "U.ColorID, U.Price");
    // Price is a grouping key, so the same goods bought on one date at two prices give two rows.
    // SUM(SUM(U.TotalCost)) OVER () is evaluated after GROUP BY and adds up the group totals. For
    // example, groups of 30 and 70 each carry AllTotal 100, which is the base for Share.
    const QString groups =
        QStringLiteral("SELECT %1, SUM(U.Amount) AS Amount, SUM(U.TotalCost) AS TotalCost, "
                       "SUM(SUM(U.TotalCost)) OVER () AS AllTotal FROM (%2) U GROUP BY %1")
            .arg(keys, lines);
    // Client, Storehouse and Color use LEFT JOIN, so rows with no matching name stay in the
    // result. Merchandise and MerchandiseType use inner joins, so a group whose goods or category
    // row is missing drops out. The name is taken from Fixed first, then the client's name, then
    // the raw ClientID. The key columns at the end carry the row's values for the detail page.
    return {QStringLiteral(
                "SELECT COALESCE(G.Fixed, CL.ClientName, G.ClientID) AS ClientName, G.BuyDate AS BuyDate, "
                "S.StorehouseName AS StorehouseName, T.MerchandiseTypeName AS MerchandiseTypeName, "
                "G.MerchandiseID AS MerchandiseID, M.MerchandiseName AS MerchandiseName, G.Spec AS Spec, "
                "CO.ColorName AS ColorName, G.Amount AS Amount, G.Price AS Price, G.TotalCost AS TotalCost, "
                "%1 AS Share, G.ClientID AS ClientID, G.Fixed AS Fixed, G.StorehouseID AS StorehouseID, "
                "G.ColorID AS ColorID FROM (%2) G LEFT JOIN Client CL ON CL.ClientID = G.ClientID "
                "LEFT JOIN Storehouse S ON S.StorehouseID = G.StorehouseID "
                "JOIN Merchandise M ON M.MerchandiseID = G.MerchandiseID "
                "JOIN MerchandiseType T ON T.MerchandiseTypeID = M.MerchandiseTypeID "
                "LEFT JOIN Color CO ON CO.ColorID = G.ColorID "
                "ORDER BY G.BuyDate, G.MerchandiseID, G.Price, G.StorehouseID")
                .arg(shareOf(QStringLiteral("G.TotalCost"), QStringLiteral("G.AllTotal")), groups),
            p.params()};
}

// Every key of a summary row on the part's own columns.
QList<RowKey> rowKeys(const GoodsPart &g)
{
    // Each entry pairs a summary-row field with the part column it is compared to. A part without
    // colour gets an empty column for ColorID. For overflows, g.part.partner is not set. Price
    // compares against g.price, which is B.DCost or B.Cost depending on the part.
    return {
        {.field = QStringLiteral("ClientID"), .column = g.part.partner, .text = true},
        {.field = QStringLiteral("BuyDate"), .column = g.part.dateColumn()},
        {.field = QStringLiteral("StorehouseID"), .column = QStringLiteral("B.StorehouseID")},
        {.field = QStringLiteral("MerchandiseID"), .column = QStringLiteral("B.MerchandiseID"), .text = true},
        {.field = QStringLiteral("Spec"), .column = QStringLiteral("B.Spec"), .text = true},
        {.field = QStringLiteral("ColorID"),
         .column = g.colour ? QStringLiteral("B.MerchandiseColorID") : QString()},
        {.field = QStringLiteral("Price"), .column = g.price}};
}

// Lists the bill lines behind one selected summary row. The same parts and filters are used, and
// each part's SELECT is narrowed by rowKeyConditions to that row's values. The second callback,
// built on partHoldsRow, lets goodsUnion judge each part against the row.
Statement purchaseDetail(const ReportQuery &q)
{
    Database &db = q.data.ADOConnection1;
    SqlParams p(db.engine());
    // q.row is dereferenced without a check, so this statement may only be built while a summary
    // row is selected.
    const DataSet &row = *q.row;
    // A NULL cast to the dialect's date-time type. Parts without a payment date then still yield a
    // date-typed PaidDate column in every branch.
    const QString noDate = QStringLiteral("CAST(NULL AS %1)").arg(db.dialect().dateTimeType());
    const QString lines = goodsUnion(
        db, inflowParts(), purchaseFilters(), q.filters, p,
        [&](const PartQuery &pq, const GoodsPart &g) {
            // A part with no payment state gets a NULL cast to INTEGER, so PaidState has one type
            // across the branches. The key conditions bind their values into pq.params.
            return QStringLiteral(
                       "SELECT %1 AS BillType, B.OrderID AS OrderID, %2 AS BuyDate, %3 AS ClientName, "
                       "S.StorehouseName AS StorehouseName, K.ClerkName AS ClerkName, "
                       "B.MerchandiseID AS MerchandiseID, M.MerchandiseName AS MerchandiseName, B.Spec AS "
                       "Spec, "
                       "%4, B.Amount AS Amount, %5 AS Price, %6 AS TotalCost, "
                       "%7 AS PaidState, %8 AS PaidDate, B.Resume AS Resume, B.RecordID AS RecordID")
                       .arg(pq.quotedName(), pq.part.dateColumn(), partnerNameOf(g), colourAndImeiOf(g),
                            g.price, g.amount,
                            g.paidState.isEmpty() ? QStringLiteral("CAST(NULL AS INTEGER)") : g.paidState,
                            g.paidDate.isEmpty() ? noDate : g.paidDate) +
                   partSource(pq, g, q.filters, kSupplier, true) +
                   rowKeyConditions(rowKeys(g), row, pq.params);
        },
        [&](const GoodsPart &g) { return partHoldsRow(g, rowKeys(g), row); });
    // If no part is left for this row, there is nothing to list.
    if (lines.isEmpty())
        return {};
    // Every line whose PaidState is not 1 shows 未付, including overflows and gifts received, whose
    // state is always NULL here. PaidOn is filled only for paid lines. Sorting on RecordID last
    // keeps the lines of one bill in a fixed order.
    return {QStringLiteral("SELECT L.*, CASE WHEN L.PaidState = 1 THEN '已付' ELSE '未付' END AS PaidText, "
                           "CASE WHEN L.PaidState = 1 THEN L.PaidDate END AS PaidOn FROM (%1) L "
                           "ORDER BY L.BuyDate, L.OrderID, L.RecordID")
                .arg(lines),
            p.params()};
}

// Builds a chart grouping whose statement is made when the chart runs. The key function receives
// the connection's dialect at that moment, which chartByDay needs.
ReportGrouping bars(const QString &caption, std::function<GoodsChartKey(const Dialect &)> key)
{
    return {.caption = caption, .build = [key](TFData &data, const ReportFilters &f) {
                return goodsChart(data, inflowParts(), purchaseFilters(), f, kSupplier,
                                  key(data.ADOConnection1.dialect()));
            }};
}

// Field names are plain ASCII, so they are read with fromLatin1. The captions are Chinese text in
// a UTF-8 source file, so they are read with fromUtf8.
ReportColumn column(const char *field, const char *caption, ColumnFormat format = ColumnFormat::Text)
{
    return {.field = QString::fromLatin1(field), .caption = QString::fromUtf8(caption), .format = format};
}

} // namespace

// The summary list, the chart and the detail all run over inflowParts and purchaseFilters. The
// detail's statement receives the selected summary row through ReportQuery.
ReportDef purchaseStatReport()
{
    return {
        .objectName = QStringLiteral("TFStat_stock"),
        .caption = QStringLiteral("进货统计"),
        .filters = purchaseFilters(),
        .groupings = {bars(QStringLiteral("按收货仓库"), [](const Dialect &) { return chartByStore(); }),
                      // Overflows name no supplier.
                      bars(QStringLiteral("按供应商"), [](const Dialect &) { return chartByPartner(false); }),
                      bars(QStringLiteral("按商品类别"), [](const Dialect &) { return chartByCategory(); }),
                      bars(QStringLiteral("按商品名称"), [](const Dialect &) { return chartByGoodsName(); }),
                      bars(QStringLiteral("按日期"), [](const Dialect &d) { return chartByDay(d); })},
        .wait = true,
        .emptyMessage = QStringLiteral("没有符合条件的数据。"),
        .pages =
            {{.kind = PageKind::List,
              .caption = QStringLiteral("进货统计表"),
              .list = {.objectName = QStringLiteral("DBGridEh1"),
                       .statement = [](const ReportQuery &q) { return purchaseSummary(q.data, q.filters); },
                       .columns = {column("ClientName", "供应商"),
                                   column("BuyDate", "进货日期", ColumnFormat::DateTime),
                                   column("StorehouseName", "收货仓库"),
                                   column("MerchandiseTypeName", "商品类别"),
                                   column("MerchandiseID", "商品编号"), column("MerchandiseName", "商品名称"),
                                   column("Spec", "规格"), column("ColorName", "颜色"),
                                   column("Amount", "数量", ColumnFormat::Count),
                                   column("Price", "单价", ColumnFormat::Price),
                                   column("TotalCost", "总金额", ColumnFormat::Total),
                                   column("Share", "占进货总金额%", ColumnFormat::Percent)}},
              .print = {.templateName = QStringLiteral("jhtj")}},
             {.kind = PageKind::Chart, .caption = QStringLiteral("进货统计图")},
             {.kind = PageKind::Detail,
              .caption = QStringLiteral("进货明细"),
              .list = {.objectName = QStringLiteral("DBGridEh2"),
                       .statement = purchaseDetail,
                       .columns = {column("BillType", "单据类型"), column("OrderID", "单据号"),
                                   column("BuyDate", "进货日期", ColumnFormat::DateTime),
                                   column("ClientName", "供应商"), column("StorehouseName", "收货仓库"),
                                   column("ClerkName", "经手人"), column("MerchandiseID", "商品编号"),
                                   column("MerchandiseName", "商品名称"), column("Spec", "规格"),
                                   column("ColorName", "颜色"), column("IMEI", "IMEI号"),
                                   column("Amount", "数量", ColumnFormat::Count),
                                   column("Price", "单价", ColumnFormat::Price),
                                   column("TotalCost", "总金额", ColumnFormat::Total),
                                   column("Resume", "摘要")}},
              .lazy = true,
              .print = {.templateName = QStringLiteral("jhtjmx")}}},
        .chartTitle = QStringLiteral("进货统计图"),
        .printKey = KeyTarget::Summary,
        .chartKeysAnyPage = true,
    };
}
