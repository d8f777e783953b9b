// The price-list family and 调价统计. The lists differ only by where the
// units are read from, their price columns and their template.
#include "stat_prices.h"

#include "app_context.h"
#include "dataset.h"
#include "report_preview.h"
#include "stock_report.h"
#include "tfdata.h"

namespace
{

// One price-list variant; priceList turns it into a full master–detail report.
struct PriceListKind {
    QString objectName, caption;
    QString units; // StockDetailFull (with the in-cost) or StockDetail
    QList<ReportColumn> prices;
    QString templateName;
    // Only the manager list sets this; its units table is StockDetailFull.
    bool picture = false; // the connection's stock picture is made on opening
};

ReportColumn price(const char *field, const char *caption, ColumnFormat format = ColumnFormat::Price)
{
    return {.field = QString::fromUtf8(field), .caption = QString::fromUtf8(caption), .format = format};
}

// The units of the stock row, with the row's goods for the print's head.
Statement unitsStatement(const PriceListKind &k, const DataSet &row)
{
    // The price columns come from the units table D. The S fields are added to every unit row for
    // the print's head.
    QStringList fields;
    for (const ReportColumn &c : k.prices)
        fields << QStringLiteral("D.") + c.field;
    // The units are the ones whose OrderID is the selected master row's RecordID; number stock is
    // excluded, as in the master.
    SqlParams p;
    const QString sql =
        QStringLiteral("SELECT D.RecordID, D.IMEI, D.SN, D.Amount, %1, S.MerchandiseID, S.MerchandiseName, "
                       "S.StockAmount FROM %2 D JOIN StockStatus S ON S.RecordID = D.OrderID "
                       "WHERE D.OrderID = %3 and S.NumberType IS NULL ORDER BY D.RecordID")
            .arg(fields.join(QStringLiteral(", ")), k.units, p.bind(row.integer(QStringLiteral("RecordID"))));
    return {sql, p.params()};
}

// Head values are taken from the first unit, since every unit row repeats the same stock row. With
// no units, the variables are left unset.
void printHead(ReportData &data, const DataSet &units, const ReportFilters &)
{
    if (units.isEmpty())
        return;
    for (const char *field : {"MerchandiseID", "MerchandiseName", "StockAmount"}) {
        const QString name = QString::fromLatin1(field);
        data.set(name, sqlvalue::toString(units.valueAt(0, units.fieldIndex(name))));
    }
}

void makePicture(TFReport &w)
{
    try {
        // A database error is shown in a dialog and the window still opens; the detail statement
        // tries again through EnsureStockDetail.
        store::CreateStockDetail(w.app().data.ADOConnection1);
    } catch (const DbError &e) {
        w.app().dialogs.error(&w, e.message());
    }
}

// The unit grid shows IMEI and quantity followed by the variant's own price columns.
ReportDef priceList(const PriceListKind &k)
{
    QList<ReportColumn> units{{.field = QStringLiteral("IMEI"), .caption = QStringLiteral("IMEI号")},
                              {.field = QStringLiteral("Amount"), .caption = QStringLiteral("数量"), .format = ColumnFormat::Count}};
    units << k.prices;
    // All variants share the master list, filters and tree behaviour. The print takes the detail
    // grid and the selected goods' head, while export takes the master list.
    return {
        .objectName = k.objectName,
        .caption = k.caption,
        .filters = priceListFilters(),
        .runCaption = QStringLiteral("查找"),
        .emptyMessage = QStringLiteral("没有符合条件的记录。"),
        .pages = {{
            .kind = PageKind::MasterDetail,
            .list = {.objectName = QStringLiteral("DBGridEh1"),
                     .statement = [](const ReportQuery &q) { return priceListStatement(q.data.ADOConnection1, q.filters); },
                     .columns = {{.field = QStringLiteral("MerchandiseID"), .caption = QStringLiteral("商品编号")},
                                 {.field = QStringLiteral("MerchandiseName"), .caption = QStringLiteral("商品名称")},
                                 {.field = QStringLiteral("StockAmount"),
                                  .caption = QStringLiteral("库存数量"),
                                  .format = ColumnFormat::Count},
                                 {.field = QStringLiteral("Magistral"), .caption = QStringLiteral("主推机型")}},
                     .rowKey = {QStringLiteral("RecordID")}},
            .detail = {.objectName = QStringLiteral("DBGridEh2"),
                       .statement =
                           [k](const ReportQuery &q) {
                               // A reconnected server connection has lost its picture.
                               if (k.picture)
                                   store::EnsureStockDetail(q.data.ADOConnection1);
                               // Runs for the selected master row that q.row points to.
                               return unitsStatement(k, *q.row);
                           },
                       .columns = units},
            // A click lists the node's goods, silently, while 商品类别 is unticked
            // and the list is open.
            .tree = {.filter = QStringLiteral("node"),
                     .yieldsTo = QStringLiteral("category"),
                     .runsSearch = true,
                     .whileListed = true},
            // The selected goods only.
            .print = {.templateName = k.templateName, .variables = printHead},
            .prints = PageGrid::Detail,
            .exports = PageGrid::Master,
        }},
        .onOpening = {.action = k.picture ? std::function<void(TFReport &)>(makePicture) : nullptr, .runSearch = true},
    };
}

} // namespace

const QList<ReportFilterDef> &priceListFilters()
{
    // 所有仓库 is listed before the warehouses and preselected, and its SQL is empty. A typed
    // warehouse name resolves to the lowest ID of that name.
    static const QList<ReportFilterDef> filters{
        // The chosen warehouse by its key: warehouse 1 is not 11.
        {.key = QStringLiteral("store"),
         .caption = QStringLiteral("选择仓库："),
         .kind = ReportFilterDef::Choice,
         .column = QStringLiteral("S.StorehouseID"),
         .match = ReportFilterDef::Key,
         .fillSql = QStringLiteral("SELECT StorehouseName, StorehouseID FROM Storehouse ORDER BY StorehouseID"),
         .options = {QStringLiteral("所有仓库")},
         .optionSql = {QString()},
         .keyOf = QStringLiteral("SELECT MIN(StorehouseID) FROM Storehouse WHERE StorehouseName = %1"),
         .checkable = false,
         .initialChoice = QStringLiteral("所有仓库"),
         .optionsFirst = true},
        {.key = QStringLiteral("category"), .caption = QStringLiteral("商品类别："), .column = QStringLiteral("S.MerchandiseTypeName")},
        // The tree's node: its own category, not those under it.
        {.key = QStringLiteral("node"), .kind = ReportFilterDef::Tree, .column = QStringLiteral("G.MerchandiseTypeID")},
        {.key = QStringLiteral("name"), .caption = QStringLiteral("商品名称："), .column = QStringLiteral("S.MerchandiseName")},
        {.key = QStringLiteral("number"), .caption = QStringLiteral("商品编号："), .column = QStringLiteral("S.MerchandiseID")},
        {.key = QStringLiteral("nonzero"),
         .caption = QStringLiteral("排除零库存"),
         .kind = ReportFilterDef::Flag,
         .optionSql = {QStringLiteral("S.StockAmount > 0")}},
    };
    return filters;
}

// Merchandise is left-joined so the tree filter can use G.MerchandiseTypeID. Sorting by goods and
// then warehouse puts a goods' rows from several warehouses next to each other.
Statement priceListStatement(Database &db, const ReportFilters &values)
{
    // The result is bound with the connection's engine, unlike unitsStatement's default SqlParams.
    SqlParams p(db.engine());
    // Number stock is never listed.
    const QString sql = QStringLiteral("SELECT S.RecordID, S.MerchandiseID, S.MerchandiseName, S.StockAmount, "
                                       "CASE WHEN S.Magistral = 1 THEN '是' ELSE '否' END AS Magistral "
                                       "FROM StockStatus S LEFT JOIN Merchandise G ON G.MerchandiseID = S.MerchandiseID "
                                       "WHERE S.NumberType IS NULL") +
                        filterConditions(db, priceListFilters(), values, p) +
                        QStringLiteral(" ORDER BY S.MerchandiseID, S.StorehouseID");
    return {sql, p.params()};
}

// The only variant with the in-cost and rebate columns; it reads StockDetailFull and builds the
// stock picture on opening.
ReportDef managerPriceList()
{
    return priceList({.objectName = QStringLiteral("TFStat_manager"),
                      .caption = QStringLiteral("经理价格表"),
                      .units = QStringLiteral("StockDetailFull"),
                      .prices = {price("InCost", "进价"), price("ReturnCost", "返利"), price("MGRCost", "经理价"),
                                 price("JobCost", "批发价"), price("CounterCost", "柜台价"), price("Cost", "零售价")},
                      .templateName = QStringLiteral("jljg"),
                      .picture = true});
}

ReportDef wholesalePriceList()
{
    // "#,###.00": the wholesale list shows no leading zero.
    return priceList({.objectName = QStringLiteral("TFStat_wholesale"),
                      .caption = QStringLiteral("批发价格表"),
                      .units = QStringLiteral("StockDetail"),
                      .prices = {price("JobCost", "批发价", ColumnFormat::Decimal),
                                 price("CounterCost", "柜台价", ColumnFormat::Decimal)},
                      .templateName = QStringLiteral("pfjg")});
}

ReportDef counterPriceList()
{
    return priceList({.objectName = QStringLiteral("TFStat_counter"),
                      .caption = QStringLiteral("零售价格表"),
                      .units = QStringLiteral("StockDetail"),
                      .prices = {price("CounterCost", "柜台价"), price("Cost", "零售价")},
                      .templateName = QStringLiteral("lsjg")});
}

// The filter list is built on each call and captured by value, so the statement filters with the
// same list the window shows.
ReportDef adjustTableReport()
{
    const QList<ReportFilterDef> filters{
        {.key = QStringLiteral("number"), .caption = QStringLiteral("商品编号："), .column = QStringLiteral("A.MerchandiseID")},
        {.key = QStringLiteral("name"),
         .caption = QStringLiteral("商品名称："),
         .kind = ReportFilterDef::Goods,
         .column = QStringLiteral("A.MerchandiseName")},
        // The partner's name as shown, contains-matched.
        {.key = QStringLiteral("client"),
         .caption = QStringLiteral("客户名称："),
         .kind = ReportFilterDef::Partner,
         .column = QStringLiteral("A.ClientName"),
         .match = ReportFilterDef::Contains},
        {.key = QStringLiteral("imei"), .caption = QStringLiteral("IMEI号："), .column = QStringLiteral("A.IMEI")},
        {.key = QStringLiteral("dates"),
         .caption = QStringLiteral("调价日期："),
         .kind = ReportFilterDef::Dates,
         .column = QStringLiteral("A.AdjustDate")},
    };
    return {
        .objectName = QStringLiteral("TFStat_adjust_table"),
        .caption = QStringLiteral("调价统计"),
        .filters = filters,
        .emptyMessage = QStringLiteral("没有符合条件的记录"),
        .pages = {{
            .list = {.objectName = QStringLiteral("DBGridEh1"),
                     .statement =
                         [filters](const ReportQuery &q) {
                             Database &db = q.data.ADOConnection1;
                             SqlParams p(db.engine());
                             // Dates bound A.AdjustDate. RecordID breaks ties between adjustments
                             // on the same date, giving a stable order.
                             const QString sql = QStringLiteral("SELECT A.* FROM AdjustView A WHERE 1=1") +
                                                 filterConditions(db, filters, q.filters, p) +
                                                 QStringLiteral(" ORDER BY A.AdjustDate, A.RecordID");
                             return Statement{sql, p.params()};
                         },
                     .columns = {{.field = QStringLiteral("AdjustDate"),
                                  .caption = QStringLiteral("调价日期"),
                                  .format = ColumnFormat::Date},
                                 {.field = QStringLiteral("ClientName"), .caption = QStringLiteral("往来单位")},
                                 {.field = QStringLiteral("MerchandiseID"), .caption = QStringLiteral("商品编号")},
                                 {.field = QStringLiteral("MerchandiseName"), .caption = QStringLiteral("商品名称")},
                                 {.field = QStringLiteral("IMEI"), .caption = QStringLiteral("IMEI号")},
                                 {.field = QStringLiteral("OldCost"),
                                  .caption = QStringLiteral("原进价"),
                                  .format = ColumnFormat::Total},
                                 {.field = QStringLiteral("Cost"), .caption = QStringLiteral("调价"), .format = ColumnFormat::Total},
                                 {.field = QStringLiteral("SMargin"),
                                  .caption = QStringLiteral("差额"),
                                  .format = ColumnFormat::Total}},
                     .rowKey = {QStringLiteral("RecordID")}},
            .print = {.templateName = QStringLiteral("tjtj")},
        }},
    };
}
