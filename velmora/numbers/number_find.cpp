/*
 * Defines the three number searches as report definitions: each pairs a filter list with a
 * statement builder that turns the filled filters into parameterised SQL, and `search` wraps both
 * with the settings they share. The stock search works out each stock-in line's state and
 * warehouse from sales, losses and the current stock. The bill search unions one select per wanted
 * bill kind, and its rows open the bill viewer. The general search unions the sold and lost views,
 * and the stock search writes edited remarks back to their stock-in lines.
 */
#include "number_find.h"

#include "dataset.h"
#include "number_details.h"
#include "report_sql.h"
#include "tfdata.h"

#include <iterator>

namespace
{

// An extra option of the stock search's warehouse box, which stockFilters pairs with an empty
// optionSql entry.
const QString kAllStorehouses = QStringLiteral("所有仓库");
// Fill queries for the warehouse and type boxes, ordered by warehouse id and by type name.
const QString kStorehouses = QStringLiteral("SELECT StorehouseName FROM Storehouse ORDER BY StorehouseID");
const QString kTypes = QStringLiteral("SELECT NumberType FROM NumberType ORDER BY NumberType");

// Filters of the number searches compare their text without surrounding blanks.
ReportFilterDef trimmed(ReportFilterDef d)
{
    d.trim = true;
    return d;
}

// Where each stock-in line's number is now. A number's stock-in lines are its
// cycles in saved order. A sale or loss line names the stock-in line it ended
// (BuyRecordID); lines saved before that was kept have none, and the i-th of
// those (by bill date, then saved order) ends the number's i-th cycle. The
// latest line of a number in stock now lies where the stock row is, moved by
// every transfer.
const char *const kStockCycles =
    "WITH L AS (SELECT D.RecordID, D.Number, D.SN, D.Remark, M.BuyDate, M.NumberType, M.StorehouseID, "
    "ROW_NUMBER() OVER (PARTITION BY D.Number ORDER BY D.RecordID) AS Cycle, "
    "COUNT(*) OVER (PARTITION BY D.Number) AS Cycles "
    "FROM NumberBuyMaster M JOIN NumberBuyDetail D ON D.OrderID = M.OrderID WHERE 1=1%1), "
    "E AS (SELECT * FROM (SELECT D.Number, D.BuyRecordID, M.StorehouseID, '已销售' AS zt, "
    "M.BuyDate AS ExitDate, 1 AS Kind, D.RecordID "
    "FROM NumberSellMaster M JOIN NumberSellDetail D ON D.OrderID = M.OrderID "
    "UNION ALL SELECT D.Number, D.BuyRecordID, M.StorehouseID, '已报损', M.LoseDate, 2, D.RecordID "
    "FROM NumberLoseMaster M JOIN NumberLoseDetail D ON D.OrderID = M.OrderID) U WHERE 1=1%2), "
    // one exit per stock-in line, as the stock allows; MIN keeps a damaged
    // database from listing a line twice
    "XK AS (SELECT E.BuyRecordID, MIN(E.StorehouseID) AS StorehouseID, MIN(E.zt) AS zt FROM E "
    "WHERE E.BuyRecordID IS NOT NULL GROUP BY E.BuyRecordID), "
    "XD AS (SELECT E.Number, E.StorehouseID, E.zt, "
    "ROW_NUMBER() OVER (PARTITION BY E.Number ORDER BY E.ExitDate, E.Kind, E.RecordID) AS Cycle FROM E "
    "WHERE E.BuyRecordID IS NULL), "
    "R AS (SELECT L.RecordID, L.Number, L.SN, L.Remark, L.BuyDate, L.NumberType, "
    "CASE WHEN SM.RecordID IS NOT NULL THEN '未销售' ELSE COALESCE(XK.zt, XD.zt, '未销售') END AS zt, "
    "COALESCE(SM.StorehouseID, XK.StorehouseID, XD.StorehouseID, L.StorehouseID) AS StorehouseID FROM L "
    // the stock's IMEI index is partial: the ON clause says what it covers
    "LEFT JOIN StockDetail SD ON SD.IMEI = L.Number AND SD.IMEI <> '' AND L.Cycle = L.Cycles "
    "LEFT JOIN StockMaster SM ON SM.RecordID = SD.OrderID AND SM.NumberType IS NOT NULL "
    "LEFT JOIN XK ON XK.BuyRecordID = L.RecordID "
    "LEFT JOIN XD ON XK.BuyRecordID IS NULL AND XD.Number = L.Number AND XD.Cycle = L.Cycle) "
    "SELECT R.RecordID, R.Number, R.SN, S.StorehouseName, R.BuyDate, R.zt, R.Remark, R.NumberType "
    "FROM R LEFT JOIN Storehouse S ON S.StorehouseID = R.StorehouseID WHERE 1=1";

// The keys are what stockStatement sorts the filters by. `number` goes into the stock-in and exit
// parts of kStockCycles, and D.Number is the stock-in lines' alias there. The other four follow
// the final WHERE on the R and S aliases. The state box offers exactly the three values the query
// writes into zt.
QList<ReportFilterDef> stockFilters()
{
    const QStringList all{kAllStorehouses};
    return {trimmed({.key = QStringLiteral("number"),
                     .caption = QStringLiteral("号码："),
                     .kind = ReportFilterDef::Text,
                     .column = QStringLiteral("D.Number")}),
            trimmed({.key = QStringLiteral("sn"),
                     .caption = QStringLiteral("卡号："),
                     .kind = ReportFilterDef::Text,
                     .column = QStringLiteral("R.SN")}),
            // Warehouses and types added meanwhile show up when the box is entered.
            trimmed({.key = QStringLiteral("store"),
                     .caption = QStringLiteral("仓库："),
                     .kind = ReportFilterDef::Choice,
                     .column = QStringLiteral("S.StorehouseName"),
                     .fillSql = kStorehouses,
                     .options = all,
                     .optionSql = {QString()},
                     .refillOnEntry = true}),
            trimmed({.key = QStringLiteral("type"),
                     .caption = QStringLiteral("类型："),
                     .kind = ReportFilterDef::Choice,
                     .column = QStringLiteral("R.NumberType"),
                     .fillSql = kTypes,
                     .refillOnEntry = true}),
            trimmed({.key = QStringLiteral("state"),
                     .caption = QStringLiteral("状态："),
                     .kind = ReportFilterDef::Choice,
                     .column = QStringLiteral("R.zt"),
                     .options = {QStringLiteral("未销售"), QStringLiteral("已销售"), QStringLiteral("已报损")}})};
}

// The three condition groups are built in the order they land in the text (%1, %2, then the tail),
// so the values collected in `p` follow that order too. Rows come unsold first, then lost, then
// sold: the CASE maps 未销售 to 0, 已报损 to 1 and 已销售 to 2. Within each group they are ordered by
// number, then by stock-in line.
Statement stockStatement(TFData &data, const QList<ReportFilterDef> &defs, const ReportFilters &f)
{
    Database &db = data.ADOConnection1;
    SqlParams p(db.engine());
    // A number's condition keeps all of its lines, so it narrows the cycles
    // on both their stock-in lines and their exits.
    const QString lines = filterConditions(db, defs, f, p, {QStringLiteral("number")});
    // The number condition is applied to the exits as well, on U.Number. It keeps or drops all
    // lines of a number together, and XD and L both count cycles per number. So a number's i-th
    // unlinked exit still pairs with its i-th stock-in line.
    const QString exits = filterConditionOn(db, defs, f, p, u"number", QStringLiteral("U.Number"));
    const QString outer = filterConditions(
        db, defs, f, p, {QStringLiteral("sn"), QStringLiteral("store"), QStringLiteral("type"), QStringLiteral("state")});
    const QString sql =
        QString::fromUtf8(kStockCycles).arg(lines, exits) + outer +
        QStringLiteral(" ORDER BY CASE R.zt WHEN '未销售' THEN 0 WHEN '已报损' THEN 1 ELSE 2 END, "
                       "R.Number, R.RecordID");
    return {sql, p.params()};
}

// One bill kind of the bill search: its master, lines, date and warehouse.
// The key of its check box is the part's name.
struct BillKind {
    // `prefix` completes the Number<prefix>Master and Number<prefix>Detail table names. `date` and
    // `storehouse` are master columns, and `storehouse` is the one joined as S, which for a
    // transfer is the sending warehouse. `transfer` adds the receiving warehouse as SI.
    QString key, caption, prefix, date, storehouse;
    bool transfer = false;
};

// Each entry's index becomes the Kind of its rows, so bills on the same date sort in, loss,
// transfer, sale. The keys double as the flag filters' keys and as part names. Example: a transfer
// reads NumberExchangeMaster by ExchangeDate and joins OutStorehouseID as S.
const BillKind kBillKinds[] = {
    {QStringLiteral("in"), QStringLiteral("号码入库单"), QStringLiteral("Buy"), QStringLiteral("BuyDate"),
     QStringLiteral("StorehouseID")},
    {QStringLiteral("loss"), QStringLiteral("号码报损单"), QStringLiteral("Lose"), QStringLiteral("LoseDate"),
     QStringLiteral("StorehouseID")},
    {QStringLiteral("transfer"), QStringLiteral("号码调拨单"), QStringLiteral("Exchange"),
     QStringLiteral("ExchangeDate"), QStringLiteral("OutStorehouseID"), true},
    {QStringLiteral("sale"), QStringLiteral("号码销售单"), QStringLiteral("Sell"), QStringLiteral("BuyDate"),
     QStringLiteral("StorehouseID")},
};

// The kind flags are listed in display order (in, transfer, loss, sale), which is not kBillKinds'
// order; only their keys tie the two together. `order`, `store` and `handler` test the master and
// its S and C joins. `sn`, `number` and `salesperson` test a line N, and `dates` gets its column
// in billSelect.
QList<ReportFilterDef> billFilters()
{
    QList<ReportFilterDef> d;
    for (const auto &[key, caption] : {std::pair{"in", "号码入库单"}, std::pair{"transfer", "号码调拨单"},
                                       std::pair{"loss", "号码报损单"}, std::pair{"sale", "号码销售单"}})
        d << ReportFilterDef{
            .key = QLatin1String(key), .caption = QString::fromUtf8(caption), .kind = ReportFilterDef::Flag};
    // The date is each kind's own column.
    d << trimmed({.key = QStringLiteral("order"),
                  .caption = QStringLiteral("单据号："),
                  .kind = ReportFilterDef::Text,
                  .column = QStringLiteral("M.OrderID")})
      << ReportFilterDef{.key = QStringLiteral("dates"), .caption = QStringLiteral("日期："), .kind = ReportFilterDef::Dates}
      << trimmed({.key = QStringLiteral("store"),
                  .caption = QStringLiteral("仓库："),
                  .kind = ReportFilterDef::Choice,
                  .column = QStringLiteral("S.StorehouseName"),
                  .fillSql = kStorehouses})
      << trimmed({.key = QStringLiteral("handler"),
                  .caption = QStringLiteral("经手人："),
                  .kind = ReportFilterDef::Text,
                  .column = QStringLiteral("C.ClerkName")})
      // Line conditions: the bill has a line that meets them all.
      << trimmed({.key = QStringLiteral("sn"),
                  .caption = QStringLiteral("卡号："),
                  .kind = ReportFilterDef::Text,
                  .column = QStringLiteral("N.SN")})
      << trimmed({.key = QStringLiteral("number"),
                  .caption = QStringLiteral("号码："),
                  .kind = ReportFilterDef::Text,
                  .column = QStringLiteral("N.Number")})
      // A salesperson is only on sales.
      << trimmed({.key = QStringLiteral("salesperson"),
                  .caption = QStringLiteral("业务员："),
                  .kind = ReportFilterDef::Choice,
                  .column = QStringLiteral("N.ClerkID"),
                  .match = ReportFilterDef::Key,
                  .fillSql = QStringLiteral("SELECT ClerkName FROM Clerk ORDER BY ClerkID"),
                  .keyOf = QStringLiteral("SELECT MIN(ClerkID) FROM Clerk WHERE ClerkName = %1"),
                  .parts = {QStringLiteral("sale")}});
    return d;
}

// Builds one kind's part of the union with the columns the summary reads: Kind is the kind's index
// and djlx its caption. BuyDate is whatever that kind's date column is, and sl counts the bill's
// lines. The int arg fills %1, then the multi-argument arg fills %2 to %7 in turn, with %6
// replaced in both places.
QString billSelect(Database &db, const QList<ReportFilterDef> &defs, const BillKind &k, int order,
                   const ReportFilters &f, SqlParams &p)
{
    // Receiving warehouse, then sending: a transfer sends from its out warehouse.
    const QString shck =
        k.transfer ? QStringLiteral("SI.StorehouseName") : QStringLiteral("S.StorehouseName");
    // Only a transfer has a sender; every other kind gives a typed NULL, so fhck has one type
    // across all parts of the union.
    const QString fhck =
        k.transfer ? QStringLiteral("S.StorehouseName") : QStringLiteral("CAST(NULL AS VARCHAR(30))");
    QString sql =
        QStringLiteral("SELECT %1 AS Kind, '%2' AS djlx, M.OrderID AS djh, M.%3 AS BuyDate, %4 AS shck, "
                       "%5 AS fhck, C.ClerkName AS jsr, "
                       "(SELECT COUNT(*) FROM Number%6Detail N WHERE N.OrderID = M.OrderID) AS sl "
                       "FROM Number%6Master M LEFT JOIN Storehouse S ON S.StorehouseID = M.%7 "
                       "LEFT JOIN Clerk C ON C.ClerkID = M.ClerkID")
            .arg(order)
            .arg(k.caption, k.date, shck, fhck, k.prefix, k.storehouse);
    // Appended after the Clerk join and before WHERE, so that shck can name SI.
    if (k.transfer)
        sql += QStringLiteral(" LEFT JOIN Storehouse SI ON SI.StorehouseID = M.InStorehouseID");
    // Header conditions use the master's aliases. The date range goes on this kind's own column,
    // e.g. M.ExchangeDate for a transfer.
    sql += QStringLiteral(" WHERE 1=1") +
           filterConditions(db, defs, f, p, {QStringLiteral("order"), QStringLiteral("store"), QStringLiteral("handler")}) +
           filterConditionOn(db, defs, f, p, u"dates", QStringLiteral("M.") + k.date);
    // The kind's key is passed along because the salesperson filter is limited to the sale part.
    const QString line = filterConditions(
        db, defs, f, p, {QStringLiteral("sn"), QStringLiteral("number"), QStringLiteral("salesperson")}, k.key);
    // Without a line condition there is no EXISTS, so a bill with no lines (sl 0) is still listed.
    // With line conditions, one single line must meet all of them together.
    if (!line.isEmpty())
        sql += QStringLiteral(" and EXISTS (SELECT 1 FROM Number%1Detail N WHERE N.OrderID = M.OrderID%2)")
                   .arg(k.prefix, line);
    return sql;
}

Statement billStatement(TFData &data, const QList<ReportFilterDef> &defs, const ReportFilters &f)
{
    // One parameter list serves the whole union, and each wanted kind adds its own copies of the
    // condition values.
    SqlParams p(data.ADOConnection1.engine());
    bool anyKind = false;
    for (const BillKind &k : kBillKinds)
        anyKind = anyKind || f[k.key].ticked;
    QStringList parts;
    for (int i = 0; i < int(std::size(kBillKinds)); ++i) {
        const BillKind &k = kBillKinds[i];
        // No kind ticked searches all four; a salesperson searches the part he is on.
        const bool wanted = f[u"salesperson"].ticked ? filtersAllowPart(defs, f, k.key) : !anyKind || f[k.key].ticked;
        if (wanted)
            parts << billSelect(data.ADOConnection1, defs, k, i, f, p);
    }
    // Sorts the union as a whole: by date, then by kind index, then by bill number.
    const QString sql = QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
                        QStringLiteral(") B ORDER BY B.BuyDate, B.Kind, B.djh");
    return {sql, p.params()};
}

QList<ReportFilterDef> generalFilters()
{
    // generalStatement passes no key list, so all four filters apply to the unioned G rows. The
    // type matches with Contains, and the state box offers only the two states the views give.
    return {trimmed({.key = QStringLiteral("number"),
                     .caption = QStringLiteral("号码："),
                     .kind = ReportFilterDef::Text,
                     .column = QStringLiteral("G.Number")}),
            trimmed({.key = QStringLiteral("sn"),
                     .caption = QStringLiteral("卡号："),
                     .kind = ReportFilterDef::Text,
                     .column = QStringLiteral("G.SN")}),
            trimmed({.key = QStringLiteral("type"),
                     .caption = QStringLiteral("类型："),
                     .kind = ReportFilterDef::Choice,
                     .column = QStringLiteral("G.NumberType"),
                     .match = ReportFilterDef::Contains,
                     .fillSql = kTypes}),
            trimmed({.key = QStringLiteral("state"),
                     .caption = QStringLiteral("状态："),
                     .kind = ReportFilterDef::Choice,
                     .column = QStringLiteral("G.zt"),
                     .options = {QStringLiteral("已销售"), QStringLiteral("已报损")}})};
}

// Sold and lost numbers, each with the state of its own bill.
Statement generalStatement(TFData &data, const QList<ReportFilterDef> &defs, const ReportFilters &f)
{
    SqlParams p(data.ADOConnection1.engine());
    // Both views supply the same named columns. The warehouse fills both ccck and xsck, and cost
    // becomes 返利 for sales only, with a typed NULL for losses. Kind 1 or 2 puts a sale before a
    // loss on the same date.
    const QString sql =
        QStringLiteral("SELECT * FROM (SELECT RecordID, 1 AS Kind, Number, SN, StorehouseName AS ccck, "
                       "'已销售' AS zt, BuyDate, "
                       "StorehouseName AS xsck, ClerkName AS ywy, cost AS fl, NumberType FROM hmty1_View "
                       "UNION ALL SELECT RecordID, 2, Number, SN, StorehouseName, '已报损', BuyDate, "
                       "StorehouseName, ClerkName, "
                       "CAST(NULL AS NUMERIC(19,4)), NumberType FROM hmty2_View) G WHERE 1=1") +
        filterConditions(data.ADOConnection1, defs, f, p) +
        QStringLiteral(" ORDER BY G.BuyDate, G.Kind, G.RecordID");
    return {sql, p.params()};
}

// What the three searches share: 查找, the empty-result message, the wait dialog.
ReportDef search(const QString &objectName, const QString &caption, QList<ReportFilterDef> filters,
                 FilterStatement statement)
{
    ReportDef d;
    d.objectName = objectName;
    d.caption = caption;
    d.filters = std::move(filters);
    // Reads d.filters rather than `filters`, which is empty once moved.
    d.summary = overFilters(d.filters, statement);
    d.runCaption = QStringLiteral("查找");
    d.emptyMessage = QStringLiteral("没有符合条件的记录。");
    d.wait = true;
    return d;
}

} // namespace

ReportDef numberStockReport()
{
    // RecordID and NumberType come from the statement but get no column below. RecordID is the
    // stock-in line that the remark edits are keyed by.
    ReportDef d = search(QStringLiteral("TFNumber_find_repertory"), QStringLiteral("号码库存"), stockFilters(),
                         stockStatement);
    d.summaryColumns = {{.field = QStringLiteral("Number"), .caption = QStringLiteral("号码"), .width = 80},
                        {.field = QStringLiteral("SN"), .caption = QStringLiteral("卡号"), .width = 150},
                        {.field = QStringLiteral("StorehouseName"), .caption = QStringLiteral("仓库名称"), .width = 100},
                        {.field = QStringLiteral("BuyDate"), .caption = QStringLiteral("日期"), .width = 70},
                        {.field = QStringLiteral("zt"), .caption = QStringLiteral("状态"), .width = 55},
                        {.field = QStringLiteral("Remark"), .caption = QStringLiteral("备注"), .width = 200}};
    d.summaryTemplate = QStringLiteral("hmkc");
    // Each edited remark goes to its own stock-in line.
    d.edits = ReportEdits{
        QStringLiteral("NumberBuyDetail"), {QStringLiteral("RecordID")}, {QStringLiteral("Remark")}};
    return d;
}

ReportDef numberBillSearchReport()
{
    ReportDef d = search(QStringLiteral("TFNumber_find_form"), QStringLiteral("号码单据查找"), billFilters(),
                         billStatement);
    d.summaryColumns = {{.field = QStringLiteral("djlx"), .caption = QStringLiteral("单据类型")},
                        {.field = QStringLiteral("djh"), .caption = QStringLiteral("单据号")},
                        {.field = QStringLiteral("BuyDate"), .caption = QStringLiteral("日期")},
                        {.field = QStringLiteral("shck"), .caption = QStringLiteral("收货仓库")},
                        {.field = QStringLiteral("fhck"), .caption = QStringLiteral("发货仓库")},
                        {.field = QStringLiteral("jsr"), .caption = QStringLiteral("经手人")},
                        {.field = QStringLiteral("sl"), .caption = QStringLiteral("数量"), .format = ColumnFormat::Count}};
    d.summaryTemplate = QStringLiteral("hmdjcx");
    d.rowButtons = {{.objectName = QStringLiteral("DetailButton"),
                     .caption = QStringLiteral("单据资料"),
                     .run = [](TFReport &w, const DataSet &row) {
                         // djlx carries a kBillKinds caption and djh the OrderID. showNumberBill
                         // reports a bill it cannot read itself, so its result is not used here.
                         showNumberBill(w.app(), &w, row.text(QStringLiteral("djlx")), row.text(QStringLiteral("djh")));
                     },
                     .onDoubleClick = true}};
    return d;
}

// 销售日期 also shows the loss date for lost numbers, since generalStatement puts each view's BuyDate
// in that column.
ReportDef numberGeneralSearchReport()
{
    ReportDef d = search(QStringLiteral("TFNumber_find_currency"), QStringLiteral("号码通用查找"), generalFilters(),
                         generalStatement);
    d.summaryColumns = {{.field = QStringLiteral("Number"), .caption = QStringLiteral("号码")},
                        {.field = QStringLiteral("SN"), .caption = QStringLiteral("卡号")},
                        {.field = QStringLiteral("ccck"), .caption = QStringLiteral("存储仓库")},
                        {.field = QStringLiteral("zt"), .caption = QStringLiteral("状态")},
                        {.field = QStringLiteral("BuyDate"), .caption = QStringLiteral("销售日期")},
                        {.field = QStringLiteral("xsck"), .caption = QStringLiteral("销售仓库")},
                        {.field = QStringLiteral("ywy"), .caption = QStringLiteral("业务员")},
                        {.field = QStringLiteral("fl"), .caption = QStringLiteral("返利"), .format = ColumnFormat::Decimal}};
    d.summaryTemplate = QStringLiteral("hmxgzl");
    return d;
}
