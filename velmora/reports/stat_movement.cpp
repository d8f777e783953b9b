// 库存状况变动表: one union of every stock movement, a part per bill kind (a
// transfer twice, once for each warehouse), summed in one pass; and the
// registration of the stock movement, price and compensation windows.
#include "stat_movement.h"

#include "report_union.h"

#include "reports.h"

#include <QRadioButton>
#include "stat_compensate.h"
#include "stat_prices.h"
#include "tfdata.h"
#include "window_catalog.h"

namespace
{

using Id = BillKindId;

// Where a movement counts in the summary: 进货数, 调入数, 调出数 or 销售数.
enum class Block { Buy, In, Out, Sell };

// One branch of the union. part goes to unionStatement; store and coloured choose the SID and CID
// expressions; block sets the sign and the summary column; dayColumn names the 按明细 output column.
struct Movement {
    ReportPart part;
    QString store;      // its warehouse column
    bool coloured;      // the view has a colour
    Block block;
    QString dayColumn;  // 按明细's column
};

// Buy and In add stock; Out and Sell remove it. summarySelect uses this sign to turn each line
// into a stock change, and summarySums applies it again so each block column comes out positive.
// Example: a sale of 3 becomes A = -3, and SS sums -(-3) = 3.
int signOf(Block b)
{
    return b == Block::Buy || b == Block::In ? 1 : -1;
}

// The kind's line view with the goods as the goods list names them now.
QString withGoods(Id kind)
{
    // The aliases B and GM are the ones the filters name: B.StorehouseID, B.MerchandiseColorID and
    // GM.MerchandiseName.
    return billKind(kind).view + QStringLiteral(" B LEFT JOIN Merchandise GM ON GM.MerchandiseID = B.MerchandiseID");
}

// For an uncoloured kind, the part is listed as left out by the color filter, so ticking a colour
// drops that whole branch instead of matching a column it lacks.
Movement movement(Id kind, Block block, const char *dayColumn, bool coloured = true)
{
    const BillKindTables &t = billKind(kind);
    return {.part = {.key = t.key,
                     .kind = kind,
                     .from = withGoods(kind),
                     .leftOutBy = coloured ? QStringList{} : QStringList{QStringLiteral("color")}},
            .store = QStringLiteral("B.StorehouseID"),
            .coloured = coloured,
            .block = block,
            .dayColumn = QString::fromUtf8(dayColumn)};
}

// A transfer bill feeds two parts with distinct keys, which is how movementOf tells them apart,
// since both share Id::Transfer. Each part remaps the store filter to its own warehouse column, so
// a store filter counts transfers into it as In and out of it as Out.
Movement transfer(bool in)
{
    const QString store = in ? QStringLiteral("B.InStorehouseID") : QStringLiteral("B.OutStorehouseID");
    return {.part = {.key = in ? QStringLiteral("transferIn") : QStringLiteral("transferOut"),
                     .kind = Id::Transfer,
                     .from = withGoods(Id::Transfer),
                     .columns = {{QStringLiteral("store"), {store}}}},
            .store = store,
            .coloured = true,
            .block = in ? Block::In : Block::Out,
            .dayColumn = in ? QStringLiteral("调入数") : QStringLiteral("调出数")};
}

// In the order of 按明细's columns.
const QList<Movement> &movements()
{
    // Order matters: index k is column K<k> in daySelect and the position of dayColumn in the 按明细
    // sums, and both loops walk this list. Returns land in the opposite summary block: 进退 counts
    // in 销售数, 销退 in 进货数, and parts lines count in 销售数.
    static const QList<Movement> all{
        movement(Id::Purchase, Block::Buy, "进货数"),
        movement(Id::PurchaseReturn, Block::Sell, "进退数"),
        movement(Id::Sale, Block::Sell, "销售数"),
        movement(Id::SaleReturn, Block::Buy, "销退数"),
        transfer(true),
        transfer(false),
        movement(Id::Overflow, Block::Buy, "报溢数"),
        movement(Id::Loss, Block::Sell, "报损数"),
        movement(Id::GiftReceived, Block::Buy, "获赠数"),
        movement(Id::GiftGiven, Block::Sell, "赠送数"),
        // Parts have no colour: under the empty name, left out by a colour.
        movement(Id::PartsConsumption, Block::Sell, "消耗数", false),
        movement(Id::PartsReturn, Block::Sell, "退件数", false),
    };
    return all;
}

const QList<ReportPart> &movementParts()
{
    // Derived once from movements(), in the same order, for unionStatement.
    static const QList<ReportPart> parts = [] {
        QList<ReportPart> out;
        for (const Movement &m : movements())
            out << m.part;
        return out;
    }();
    return parts;
}

// Matches on the part key because the two transfer parts share their kind.
const Movement &movementOf(const ReportPart &part)
{
    for (const Movement &m : movements())
        if (m.part.key == part.key)
            return m;
    // An unmatched key falls back to the first entry, purchase.
    return movements().first();
}

QString colourOf(const Movement &m)
{
    // A typed NULL keeps the CID column's type consistent across the union's branches. It joins no
    // Color row, so kColour shows ''.
    return m.coloured ? QStringLiteral("B.MerchandiseColorID") : QStringLiteral("CAST(NULL AS INTEGER)");
}

// 按汇总: each line's signed quantity, its block and whether it falls before
// the first day; the summing sorts them into the columns. Every date
// condition is on the bill's own column, inside the part, and the lines stay
// narrow for the grouping.
QString summarySelect(const PartQuery &q, const ReportFilterValue &dates)
{
    // P is 1 for lines dated before the first day. Those lines are kept rather than bounded below,
    // because they make up 期初数.
    const Movement &m = movementOf(q.part);
    const QString date = q.part.dateColumn();
    const QString signedAmount = signOf(m.block) > 0 ? QStringLiteral("B.Amount") : QStringLiteral("-B.Amount");
    // Without dates, P stays 0 and no bound is added, so every line falls into the block columns
    // and into 期末数.
    QString before = QStringLiteral("0");
    QString bound;
    if (dates.ticked) {
        before = QStringLiteral("CASE WHEN %1 < %2 THEN 1 ELSE 0 END")
                     .arg(date, q.params.bind(QDateTime(dates.from, QTime(0, 0))));
        // The upper bound is midnight after the last day, so the whole last day is included.
        // Example: with dates up to the 31st, a line on the 31st at 18:00 is inside and one on the
        // 1st of the next month is not.
        bound = QStringLiteral(" and %1 < %2").arg(date, q.params.bind(QDateTime(dates.to.addDays(1), QTime(0, 0))));
    }
    return QStringLiteral("SELECT %1 AS SID, B.MerchandiseID AS GID, %2 AS CID, %3 AS P, %4 AS K, %5 AS A FROM %6 "
                          "WHERE 1=1")
               .arg(m.store, colourOf(m), before)
               .arg(int(m.block))
               .arg(signedAmount, q.part.fromClause()) +
           bound + q.conditions();
}

// The first summing, by keys: 期初数 (none without dates), each block's
// quantity inside the days as a positive number, 期末数.
QString summarySums(bool dated)
{
    // QC sums the signed changes before the first day, giving the opening stock. Without dates it
    // is a typed NULL sum, so 期初数 is empty.
    QStringList sums{dated ? QStringLiteral("SUM(CASE WHEN L.P = 1 THEN L.A ELSE 0 END) AS QC")
                           : QStringLiteral("SUM(CAST(NULL AS INTEGER)) AS QC")};
    // Indexed by int(b), so this order must follow the Block enumerators.
    const char *const names[] = {"JH", "DL", "DC", "SS"};
    for (const Block b : {Block::Buy, Block::In, Block::Out, Block::Sell})
        sums << QStringLiteral("SUM(CASE WHEN L.P = 0 AND L.K = %1 THEN %2L.A ELSE 0 END) AS %3")
                    .arg(int(b))
                    .arg(signOf(b) > 0 ? QString() : QStringLiteral("-"), QLatin1String(names[int(b)]));
    // QM sums every line, earlier ones included, giving the closing stock. Example: earlier +10
    // and -4 give QC 6; inside the range, a purchase of 5 and a sale of 2 give JH 5 and SS 2, and
    // QM 6+5-2 = 9.
    sums << QStringLiteral("SUM(L.A) AS QM");
    return sums.join(QStringLiteral(", "));
}

// 按明细: each line's quantity under its kind's column, on its day.
QString daySelect(const PartQuery &q, const ReportFilterValue &dates, const Dialect &dialect)
{
    // The quantities here are unsigned, unlike the summary.
    const Movement &m = movementOf(q.part);
    const QString date = q.part.dateColumn();
    QStringList kinds;
    // One column per movement, with B.Amount only at this part's own index and 0 elsewhere.
    // Summing the union then leaves each kind's quantity in its own column. Example: for a sale at
    // index 2, K2 is the amount and K0–K1 and K3–K11 are 0.
    for (int k = 0; k < movements().size(); ++k)
        kinds << QStringLiteral("%1 AS K%2").arg(movements().at(k).part.key == m.part.key ? QStringLiteral("B.Amount")
                                                                                          : QStringLiteral("0"))
                     .arg(k);
    QString bound;
    // Both ends are bounded here, since the day view has no opening quantity.
    if (dates.ticked)
        bound = QStringLiteral(" and ") + dateRangeSql(date, dates.from, dates.to, q.params);
    // StatDate is the dialect's text form of the part's own date column; the outer query groups
    // and sorts on it.
    return QStringLiteral("SELECT %1 AS StatDate, %2 AS SID, B.MerchandiseID AS GID, %3 AS CID, %4 FROM %5 WHERE 1=1")
               .arg(dialect.dateText(date), m.store, colourOf(m), kinds.join(QStringLiteral(", ")),
                    q.part.fromClause()) +
           bound + q.conditions();
}

// Names looked up for the 按明细 result, joined from the union's keys.
const QString kNames = QStringLiteral(
    " LEFT JOIN Storehouse S ON S.StorehouseID = U.SID LEFT JOIN Merchandise G ON G.MerchandiseID = U.GID "
    "LEFT JOIN Color C ON C.ColorID = U.CID");
// Used in the select, the GROUP BY and the ORDER BY alike. Uncoloured lines therefore group
// together under '', and two colour IDs that share a name merge.
const QString kColour = QStringLiteral("COALESCE(C.ColorName, '')");

} // namespace

const QList<ReportFilterDef> &stockChangeFilters()
{
    // The mode radio cannot be unticked: choice 0 is 按明细 and 1 is 按汇总. The store and colour
    // choices match on keys listed by fillSql; keyOf maps a typed name to the lowest matching ID.
    // The colour list omits empty names.
    static const QList<ReportFilterDef> filters{
        {.key = QStringLiteral("mode"),
         .kind = ReportFilterDef::Radio,
         .options = {QStringLiteral("按明细"), QStringLiteral("按汇总")},
         .checkable = false},
        // Each part bounds its own date column.
        {.key = QStringLiteral("dates"), .caption = QStringLiteral("日期："), .kind = ReportFilterDef::Dates},
        {.key = QStringLiteral("store"),
         .caption = QStringLiteral("仓库："),
         .kind = ReportFilterDef::Choice,
         .column = QStringLiteral("B.StorehouseID"),
         .match = ReportFilterDef::Key,
         .fillSql = QStringLiteral("SELECT StorehouseName, StorehouseID FROM Storehouse ORDER BY StorehouseID"),
         .keyOf = QStringLiteral("SELECT MIN(StorehouseID) FROM Storehouse WHERE StorehouseName = %1")},
        {.key = QStringLiteral("name"),
         .caption = QStringLiteral("商品名称："),
         .kind = ReportFilterDef::Goods,
         .column = QStringLiteral("GM.MerchandiseName")},
        {.key = QStringLiteral("color"),
         .caption = QStringLiteral("颜  色："),
         .kind = ReportFilterDef::Choice,
         .column = QStringLiteral("B.MerchandiseColorID"),
         .match = ReportFilterDef::Key,
         .fillSql = QStringLiteral("SELECT ColorName, ColorID FROM Color WHERE ColorName <> '' ORDER BY ColorID"),
         .keyOf = QStringLiteral("SELECT MIN(ColorID) FROM Color WHERE ColorName = %1")},
    };
    return filters;
}

Statement stockChangeStatement(Database &db, const ReportFilters &values)
{
    const ReportFilterValue dates = values[QStringLiteral("dates")];
    // Picks the day view from mode's choice alone.
    const bool byDay = values[QStringLiteral("mode")].choice == 0;
    Statement st;
    if (byDay) {
        const Dialect &dialect = db.dialect();
        st = unionStatement(&db, db.engine(), movementParts(), stockChangeFilters(), values,
                            [&](const PartQuery &q) { return daySelect(q, dates, dialect); });
        // An empty statement from unionStatement is returned unchanged, without the outer
        // wrapping.
        if (st.sql.isEmpty())
            return st;
        QStringList sums;
        // Walks movements() in the same order as daySelect's K columns, so K<k> is summed under
        // that movement's column title.
        for (int k = 0; k < movements().size(); ++k)
            sums << QStringLiteral("SUM(U.K%1) AS %2").arg(k).arg(movements().at(k).dayColumn);
        // Grouped per day, warehouse, goods and colour name. U.SID and U.GID are grouped along
        // with their names, so warehouses or goods that share a name stay apart.
        st.sql = QStringLiteral("SELECT U.StatDate AS 日期, S.StorehouseName AS 仓库, U.GID AS 商品编号, "
                                "G.MerchandiseName AS 商品名称, %1 AS 颜色, %2 FROM (%3) U")
                     .arg(kColour, sums.join(QStringLiteral(", ")), st.sql) +
                 kNames +
                 QStringLiteral(" GROUP BY U.StatDate, U.SID, S.StorehouseName, U.GID, G.MerchandiseName, %1 "
                                "ORDER BY U.StatDate, U.SID, U.GID, %1")
                     .arg(kColour);
        return st;
    }
    // summarySums takes dates.ticked from the same value summarySelect read, so QC is a sum
    // exactly when P was set from a date.
    st = unionStatement(&db, db.engine(), movementParts(), stockChangeFilters(), values,
                        [&](const PartQuery &q) { return summarySelect(q, dates); });
    if (st.sql.isEmpty())
        return st;
    // Summed by keys first, then by the colour's name (two colours may share
    // one); the names are looked up once a result row, not once a line, and
    // the lines are sorted on narrow keys.
    st.sql = QStringLiteral("SELECT S.StorehouseName AS 仓库, V.GID AS 商品编号, G.MerchandiseName AS 商品名称, "
                            "V.CN AS 颜色, V.QC AS 期初数, V.JH AS 进货数, V.DL AS 调入数, V.DC AS 调出数, V.SS AS 销售数, "
                            "V.QM AS 期末数 FROM (SELECT U.SID, U.GID, %1 AS CN, SUM(U.QC) AS QC, SUM(U.JH) AS JH, "
                            "SUM(U.DL) AS DL, SUM(U.DC) AS DC, SUM(U.SS) AS SS, SUM(U.QM) AS QM FROM (SELECT L.SID, "
                            "L.GID, L.CID, %2 FROM (%3) L GROUP BY L.SID, L.GID, L.CID) U LEFT JOIN Color C ON "
                            "C.ColorID = U.CID GROUP BY U.SID, U.GID, %1) V LEFT JOIN Storehouse S ON "
                            "S.StorehouseID = V.SID LEFT JOIN Merchandise G ON G.MerchandiseID = V.GID "
                            "ORDER BY V.SID, V.GID, V.CN")
                 .arg(kColour, summarySums(dates.ticked), st.sql);
    // The inner GROUP BY sums on the narrow keys; the middle one merges by colour name; the outer
    // only adds names and sorts.
    return st;
}

ReportDef stockChangeReport()
{
    return {
        .objectName = QStringLiteral("TFStat_change"),
        .caption = QStringLiteral("库存状况变动表"),
        .filters = stockChangeFilters(),
        .emptyMessage = QStringLiteral("没有符合条件的数据。"),
        .pages = {{
            .list = {.objectName = QStringLiteral("DBGridEh1"),
                     .statement = [](const ReportQuery &q) {
                         return stockChangeStatement(q.data.ADOConnection1, q.filters);
                     },
                     .statementColumns = true,
                     .titleFormats = {{.text = QStringLiteral("数"), .format = ColumnFormat::Count},
                                      {.text = QStringLiteral("金额"), .format = ColumnFormat::Amount}}},
            .print = {.templateFor = [](const ReportFilters &f) {
                // The template follows the mode at print time: kcbdmx for 按明细, kcbdhz for 按汇总.
                return f[QStringLiteral("mode")].choice == 0 ? QStringLiteral("kcbdmx") : QStringLiteral("kcbdhz");
            }},
        }},
        // Opens on 按汇总.
        .onOpening = {.action = [](TFReport &w) {
            // Ticks 按汇总 only when the mode widget exists and has a second radio.
            if (ReportPanel::FilterWidgets *mode = w.filter(QStringLiteral("mode")); mode && mode->radios.size() > 1)
                mode->radios.at(1)->setChecked(true);
        }},
    };
}

// Each window is registered under its caption with the function that builds its definition; the
// compensation window registers itself.
void registerStockMovementReports(WindowCatalog &catalog)
{
    addReportWindow(catalog, QStringLiteral("库存状况变动表"), stockChangeReport);
    addReportWindow(catalog, QStringLiteral("商品分布"), goodsDistributionReport);
    addReportWindow(catalog, QStringLiteral("经理价格表"), managerPriceList);
    addReportWindow(catalog, QStringLiteral("批发价格表"), wholesalePriceList);
    addReportWindow(catalog, QStringLiteral("零售价格表"), counterPriceList);
    addReportWindow(catalog, QStringLiteral("调价统计"), adjustTableReport);
    registerCompensateWindow(catalog);
}
