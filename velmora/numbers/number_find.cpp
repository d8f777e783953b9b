#include "number_find.h"

#include "dataset.h"
#include "helpers.h"
#include "number_details.h"
#include "report_sql.h"
#include "tfdata.h"

#include <iterator>

namespace
{

const QString kAllStorehouses = QStringLiteral("所有仓库");
const QString kStorehouses = QStringLiteral("SELECT StorehouseName FROM Storehouse ORDER BY StorehouseID");
const QString kTypes = QStringLiteral("SELECT NumberType FROM NumberType ORDER BY NumberType");

bool ticked(const ReportFilters &f, int i)
{
    return f.value(i).ticked;
}
QString trimmed(const ReportFilters &f, int i)
{
    return f.value(i).text.trimmed();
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

Statement stockStatement(TFData &data, const ReportFilters &f)
{
    SqlParams p(data.ADOConnection1.engine());
    // A number's condition keeps all of its lines, so it may narrow the cycles.
    QString lines, exits, outer;
    if (ticked(f, StockNumber) && !trimmed(f, StockNumber).isEmpty()) {
        lines = QStringLiteral(" and ") + containsSql(QStringLiteral("D.Number"), trimmed(f, StockNumber), p);
        exits = QStringLiteral(" and ") + containsSql(QStringLiteral("U.Number"), trimmed(f, StockNumber), p);
    }
    if (ticked(f, StockStorehouse) && trimmed(f, StockStorehouse) != kAllStorehouses)
        outer += QStringLiteral(" and S.StorehouseName = ") + p.bind(trimmed(f, StockStorehouse));
    if (ticked(f, StockSn) && !trimmed(f, StockSn).isEmpty())
        outer += QStringLiteral(" and ") + containsSql(QStringLiteral("R.SN"), trimmed(f, StockSn), p);
    if (ticked(f, StockType))
        outer += QStringLiteral(" and R.NumberType = ") + p.bind(trimmed(f, StockType));
    if (ticked(f, StockState))
        outer += QStringLiteral(" and R.zt = ") + p.bind(trimmed(f, StockState));
    const QString sql =
        QString::fromUtf8(kStockCycles).arg(lines, exits) + outer +
        QStringLiteral(" ORDER BY CASE R.zt WHEN '未销售' THEN 0 WHEN '已报损' THEN 1 ELSE 2 END, "
                       "R.Number, R.RecordID");
    return {sql, p.params()};
}

// One bill kind of the bill search: its master, lines, date and warehouse.
struct BillKind {
    int filter;
    QString caption, prefix, date, storehouse;
    bool transfer = false;
};

const BillKind kBillKinds[] = {
    {BillKindIn, QStringLiteral("号码入库单"), QStringLiteral("Buy"), QStringLiteral("BuyDate"),
     QStringLiteral("StorehouseID")},
    {BillKindLoss, QStringLiteral("号码报损单"), QStringLiteral("Lose"), QStringLiteral("LoseDate"),
     QStringLiteral("StorehouseID")},
    {BillKindTransfer, QStringLiteral("号码调拨单"), QStringLiteral("Exchange"),
     QStringLiteral("ExchangeDate"), QStringLiteral("OutStorehouseID"), true},
    {BillKindSale, QStringLiteral("号码销售单"), QStringLiteral("Sell"), QStringLiteral("BuyDate"),
     QStringLiteral("StorehouseID")},
};

QString billSelect(TFData &data, const BillKind &k, int order, const ReportFilters &f, SqlParams &p)
{
    // Receiving warehouse, then sending: a transfer sends from its out warehouse.
    const QString shck =
        k.transfer ? QStringLiteral("SI.StorehouseName") : QStringLiteral("S.StorehouseName");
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
    if (k.transfer)
        sql += QStringLiteral(" LEFT JOIN Storehouse SI ON SI.StorehouseID = M.InStorehouseID");
    sql += QStringLiteral(" WHERE 1=1");
    if (ticked(f, BillOrder) && !trimmed(f, BillOrder).isEmpty())
        sql += QStringLiteral(" and ") + containsSql(QStringLiteral("M.OrderID"), trimmed(f, BillOrder), p);
    if (ticked(f, BillDates))
        sql += QStringLiteral(" and ") +
               dateRangeSql(QStringLiteral("M.") + k.date, f[BillDates].from, f[BillDates].to, p);
    if (ticked(f, BillStorehouse))
        sql += QStringLiteral(" and S.StorehouseName = ") + p.bind(trimmed(f, BillStorehouse));
    if (ticked(f, BillHandler) && !trimmed(f, BillHandler).isEmpty())
        sql +=
            QStringLiteral(" and ") + containsSql(QStringLiteral("C.ClerkName"), trimmed(f, BillHandler), p);
    // Line conditions: the bill has a line that meets them all.
    QString line;
    if (ticked(f, BillSn) && !trimmed(f, BillSn).isEmpty())
        line += QStringLiteral(" and ") + containsSql(QStringLiteral("N.SN"), trimmed(f, BillSn), p);
    if (ticked(f, BillNumber) && !trimmed(f, BillNumber).isEmpty())
        line += QStringLiteral(" and ") + containsSql(QStringLiteral("N.Number"), trimmed(f, BillNumber), p);
    if (ticked(f, BillSalesperson))
        line +=
            QStringLiteral(" and N.ClerkID = ") + p.bind(LookupClerkID(data, trimmed(f, BillSalesperson)));
    if (!line.isEmpty())
        sql += QStringLiteral(" and EXISTS (SELECT 1 FROM Number%1Detail N WHERE N.OrderID = M.OrderID%2)")
                   .arg(k.prefix, line);
    return sql;
}

Statement billStatement(TFData &data, const ReportFilters &f)
{
    SqlParams p(data.ADOConnection1.engine());
    bool anyKind = false;
    for (const BillKind &k : kBillKinds)
        anyKind = anyKind || ticked(f, k.filter);
    QStringList parts;
    for (int i = 0; i < int(std::size(kBillKinds)); ++i) {
        const BillKind &k = kBillKinds[i];
        // A salesperson is only on sales; no kind ticked searches all four.
        const bool wanted =
            ticked(f, BillSalesperson) ? k.filter == BillKindSale : !anyKind || ticked(f, k.filter);
        if (wanted)
            parts << billSelect(data, k, i, f, p);
    }
    const QString sql = QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
                        QStringLiteral(") B ORDER BY B.BuyDate, B.Kind, B.djh");
    return {sql, p.params()};
}

// Sold and lost numbers, each with the state of its own bill.
Statement generalStatement(TFData &data, const ReportFilters &f)
{
    SqlParams p(data.ADOConnection1.engine());
    QString sql =
        QStringLiteral("SELECT * FROM (SELECT RecordID, 1 AS Kind, Number, SN, StorehouseName AS ccck, "
                       "'已销售' AS zt, BuyDate, "
                       "StorehouseName AS xsck, ClerkName AS ywy, cost AS fl, NumberType FROM hmty1_View "
                       "UNION ALL SELECT RecordID, 2, Number, SN, StorehouseName, '已报损', BuyDate, "
                       "StorehouseName, ClerkName, "
                       "CAST(NULL AS NUMERIC(19,4)), NumberType FROM hmty2_View) G WHERE 1=1");
    const std::pair<int, const char *> contains[] = {
        {GeneralNumber, "G.Number"}, {GeneralSn, "G.SN"}, {GeneralType, "G.NumberType"}};
    for (const auto &[filter, column] : contains)
        if (ticked(f, filter) && !trimmed(f, filter).isEmpty())
            sql += QStringLiteral(" and ") + containsSql(QString::fromLatin1(column), trimmed(f, filter), p);
    if (ticked(f, GeneralState))
        sql += QStringLiteral(" and G.zt = ") + p.bind(trimmed(f, GeneralState));
    sql += QStringLiteral(" ORDER BY G.BuyDate, G.Kind, G.RecordID");
    return {sql, p.params()};
}

} // namespace

ReportDef numberStockReport()
{
    ReportDef d;
    d.objectName = QStringLiteral("TFNumber_find_repertory");
    d.caption = QStringLiteral("号码库存");
    d.filters = {{QStringLiteral("号码："), ReportFilterDef::Text, {}},
                 {QStringLiteral("卡号："), ReportFilterDef::Text, {}},
                 {QStringLiteral("仓库："), ReportFilterDef::Choice, kStorehouses, {}, {kAllStorehouses}},
                 {QStringLiteral("类型："), ReportFilterDef::Choice, kTypes},
                 {QStringLiteral("状态："),
                  ReportFilterDef::Choice,
                  {},
                  {},
                  {QStringLiteral("未销售"), QStringLiteral("已销售"), QStringLiteral("已报损")}}};
    // Warehouses and types added meanwhile show up when the box is entered.
    d.filters[StockStorehouse].refillOnEntry = d.filters[StockType].refillOnEntry = true;
    d.summary = stockStatement;
    d.summaryColumns = {{QStringLiteral("Number"), QStringLiteral("号码")},
                        {QStringLiteral("SN"), QStringLiteral("卡号")},
                        {QStringLiteral("StorehouseName"), QStringLiteral("仓库名称")},
                        {QStringLiteral("BuyDate"), QStringLiteral("日期")},
                        {QStringLiteral("zt"), QStringLiteral("状态")},
                        {QStringLiteral("Remark"), QStringLiteral("备注")}};
    d.summaryWidths = {30, 80, 150, 100, 70, 55, 200};
    d.summaryTemplate = QStringLiteral("hmkc");
    d.runCaption = QStringLiteral("查找");
    d.emptyMessage = QStringLiteral("没有符合条件的记录。");
    d.wait = true;
    // Each edited remark goes to its own stock-in line.
    d.edits = ReportEdits{
        QStringLiteral("NumberBuyDetail"), {QStringLiteral("RecordID")}, {QStringLiteral("Remark")}};
    return d;
}

ReportDef numberBillSearchReport()
{
    ReportDef d;
    d.objectName = QStringLiteral("TFNumber_find_form");
    d.caption = QStringLiteral("号码单据查找");
    for (const char *kind : {"号码入库单", "号码调拨单", "号码报损单", "号码销售单"})
        d.filters << ReportFilterDef{QString::fromUtf8(kind), ReportFilterDef::Flag, {}};
    d.filters << ReportFilterDef{QStringLiteral("单据号："), ReportFilterDef::Text, {}}
              << ReportFilterDef{QStringLiteral("日期："), ReportFilterDef::Dates, {}}
              << ReportFilterDef{QStringLiteral("仓库："), ReportFilterDef::Choice, kStorehouses}
              << ReportFilterDef{QStringLiteral("经手人："), ReportFilterDef::Text, {}}
              << ReportFilterDef{QStringLiteral("卡号："), ReportFilterDef::Text, {}}
              << ReportFilterDef{QStringLiteral("号码："), ReportFilterDef::Text, {}}
              << ReportFilterDef{QStringLiteral("业务员："), ReportFilterDef::Choice,
                                 QStringLiteral("SELECT ClerkName FROM Clerk ORDER BY ClerkID")};
    d.summary = billStatement;
    d.summaryColumns = {{QStringLiteral("djlx"), QStringLiteral("单据类型")},
                        {QStringLiteral("djh"), QStringLiteral("单据号")},
                        {QStringLiteral("BuyDate"), QStringLiteral("日期")},
                        {QStringLiteral("shck"), QStringLiteral("收货仓库")},
                        {QStringLiteral("fhck"), QStringLiteral("发货仓库")},
                        {QStringLiteral("jsr"), QStringLiteral("经手人")},
                        {QStringLiteral("sl"), QStringLiteral("数量"), false, true}};
    d.summaryTemplate = QStringLiteral("hmdjcx");
    d.runCaption = QStringLiteral("查找");
    d.emptyMessage = QStringLiteral("没有符合条件的记录。");
    d.wait = true;
    d.rowAction = ReportRowAction{
        QStringLiteral("DetailButton"), QStringLiteral("单据资料"), [](TFReport &w, const DataSet &row) {
            showNumberBill(w.app(), &w, row.text(QStringLiteral("djlx")), row.text(QStringLiteral("djh")));
        }};
    return d;
}

ReportDef numberGeneralSearchReport()
{
    ReportDef d;
    d.objectName = QStringLiteral("TFNumber_find_currency");
    d.caption = QStringLiteral("号码通用查找");
    d.filters = {{QStringLiteral("号码："), ReportFilterDef::Text, {}},
                 {QStringLiteral("卡号："), ReportFilterDef::Text, {}},
                 {QStringLiteral("类型："), ReportFilterDef::Choice, kTypes},
                 {QStringLiteral("状态："),
                  ReportFilterDef::Choice,
                  {},
                  {},
                  {QStringLiteral("已销售"), QStringLiteral("已报损")}}};
    d.summary = generalStatement;
    d.summaryColumns = {{QStringLiteral("Number"), QStringLiteral("号码")},
                        {QStringLiteral("SN"), QStringLiteral("卡号")},
                        {QStringLiteral("ccck"), QStringLiteral("存储仓库")},
                        {QStringLiteral("zt"), QStringLiteral("状态")},
                        {QStringLiteral("BuyDate"), QStringLiteral("销售日期")},
                        {QStringLiteral("xsck"), QStringLiteral("销售仓库")},
                        {QStringLiteral("ywy"), QStringLiteral("业务员")},
                        {QStringLiteral("fl"), QStringLiteral("返利"), false, false, true}};
    d.summaryTemplate = QStringLiteral("hmxgzl");
    d.runCaption = QStringLiteral("查找");
    d.emptyMessage = QStringLiteral("没有符合条件的记录。");
    d.wait = true;
    return d;
}

TFNumber_find_repertory::TFNumber_find_repertory(AppContext &app, QWidget *parent)
    : TFReport(app, numberStockReport(), parent)
{
}

TFNumber_find_form::TFNumber_find_form(AppContext &app, QWidget *parent)
    : TFReport(app, numberBillSearchReport(), parent)
{
}

TFNumber_find_currency::TFNumber_find_currency(AppContext &app, QWidget *parent)
    : TFReport(app, numberGeneralSearchReport(), parent)
{
}
