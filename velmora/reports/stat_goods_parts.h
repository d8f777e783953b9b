#pragma once
// What 进货统计 and 销售统计 share: each bill kind as a part with the columns
// it has, the union of the parts the filters allow under one set of bound
// values, a summary row's keys matched by value on each part's own columns,
// and shares worked out in decimal.
#include "report_union.h"

#include <functional>

class DataSet;
class TFData;

struct GoodsPart {
    ReportPart part;       // its view, date, partner or fixed text and the filters that leave it out
    QString price = {};    // the unit price
    QString amount = {};   // the line's amount (进货 总金额, 销售 销售总金额)
    QString unitCost = {}; // 销售: the cost as the line stores it (成本单价)
    QString cost = {};     // 销售: the line's cost
    QString profit = QStringLiteral("0"), gift = QStringLiteral("0");
    bool colour = true;                    // its lines name a colour and an IMEI (the parts bills' do not)
    QString salesperson = {};              // its salesperson column; empty: none
    QString paidState = {}, paidDate = {}; // empty: none
};

// The part a union part stands for.
const GoodsPart &goodsPart(const QList<GoodsPart> &parts, const ReportPart &part);

using GoodsSelect = std::function<QString(const PartQuery &, const GoodsPart &)>;
using GoodsPartFilter = std::function<bool(const GoodsPart &)>;

// The selects of the parts the ticked filters allow joined by UNION ALL, all
// values bound in p: of those only the kind chosen in 单据类型 ("kind") while
// it is ticked, and only those `keep` accepts. Empty when no part is left.
QString goodsUnion(Database &db, const QList<GoodsPart> &parts, const QList<ReportFilterDef> &defs,
                   const ReportFilters &f, SqlParams &p, const GoodsSelect &select,
                   const GoodsPartFilter &keep = {});

// " FROM <view> B <joins> WHERE 1=1 <conditions>": every ticked filter on the
// part's own columns, the typed partner (filter `partnerKey`) among the
// partners whose name contains it. The goods are joined as M and their
// category as T when a condition or `names` needs them; with `names` also the
// warehouse S, the bill's clerk K, the partner CL, the colour CO and the
// salesperson SP.
QString partSource(const PartQuery &q, const GoodsPart &g, const ReportFilters &f, const QString &partnerKey,
                   bool names);

// The part's key columns, typed alike on both engines whatever part comes first.
QString partnerKeyOf(const GoodsPart &g);  // its ClientID, or null
QString fixedTextOf(const GoodsPart &g);   // its fixed partner text, or null
QString colourKeyOf(const GoodsPart &g);   // its MerchandiseColorID, or null
QString salespersonOf(const GoodsPart &g); // its salesperson's ClerkID, or null
QString partnerNameOf(const GoodsPart &g); // the name shown (with names joined)
// "<colour name> AS ColorName, <IMEI> AS IMEI" (with names joined).
QString colourAndImeiOf(const GoodsPart &g);

// A summary row's key on one part's column: the field of the row and the
// part's column (empty when the part has none).
struct RowKey {
    QString field;
    QString column;
    bool text = false; // empty text matches a null
};
// False when the part cannot hold the row: its partner text differs, or it
// lacks a column the row has a value in.
bool partHoldsRow(const GoodsPart &g, const QList<RowKey> &keys, const DataSet &row);
// " and ..." for each key, by value, bound.
QString rowKeyConditions(const QList<RowKey> &keys, const DataSet &row, SqlParams &p);

// part / total × 100 to two places, in decimal on both engines; 0 over a total of 0.
QString shareOf(const QString &part, const QString &total);

// A chart grouping over a union: `key` is the part's grouped expression
// (empty leaves the part out), `joins` name the groups G (their key G.K),
// `label` is the bar's text over them.
struct GoodsChartKey {
    std::function<QString(const GoodsPart &)> key;
    QString joins = {};
    QString label = QStringLiteral("G.K");
    bool partner = false; // the fixed partner text stands for the partner
};
Statement goodsChart(TFData &data, const QList<GoodsPart> &parts, const QList<ReportFilterDef> &defs,
                     const ReportFilters &f, const QString &partnerKey, const GoodsChartKey &key);

// The filters both windows share, by key.
ReportFilterDef dateFilter(const QString &caption);
ReportFilterDef storeFilter(const QString &caption);
ReportFilterDef colourFilter();
ReportFilterDef goodsNumberFilter();
ReportFilterDef goodsNameFilter();
ReportFilterDef categoryFilter();
// The clerks as "code--name", each keyed by its code.
ReportFilterDef salespersonFilter(const QString &column);

// The chart groupings both windows offer, on the groups G of goodsChart.
GoodsChartKey chartByStore();
// fixedTexts: a part's fixed partner text is a bar of its own; otherwise such parts stay out.
GoodsChartKey chartByPartner(bool fixedTexts);
GoodsChartKey chartByCategory();
GoodsChartKey chartByGoodsName();
GoodsChartKey chartByDay(const Dialect &dialect);
