// Stock status and stock count.
#include "stat_stock.h"

#include "app_context.h"
#include "dataset.h"
#include "reports.h"
#include "stat_stock_dialogs.h"
#include "stock_report.h"
#include "tfdata.h"
#include "window_catalog.h"

namespace
{

// Captions and SQL in this file hold Chinese text, so they are decoded as UTF-8. `column` decodes
// its ASCII field names as Latin-1 instead.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// 所有仓库 first, keyless; then each warehouse by its key, so a choice matches
// that warehouse alone.
const char *const kStoresFirstAll = "SELECT N, K FROM (SELECT '所有仓库' AS N, NULL AS K, 0 AS O UNION ALL "
                                    "SELECT StorehouseName, StorehouseID, 1 FROM Storehouse) X ORDER BY O, K";
// Colour choices show the name and keep ColorID as the key, in ColorID order. Both reports' colour
// filters fill from this.
const char *const kColors = "SELECT ColorName, ColorID FROM Color ORDER BY ColorID";

// The chosen item's key, when it has one (所有仓库 has none).
QString chosenKey(const ReportFilterValue &v)
{
    // An unticked filter and the keyless 所有仓库 row both give an empty string, which callers read as
    // no restriction. For example, a ticked warehouse with key 3 gives "3", while 所有仓库 gives ""
    // and adds no warehouse condition.
    return v.ticked && v.key.isValid() ? v.key.toString() : QString();
}

// The units of the row, each with the cost layer at its position, read when
// the row is chosen: the whole stock is not paired to show one row's units.
Statement unitsOfRow(const ReportQuery &q)
{
    // The selected list row's RecordID is bound as :o, and "= :o" is the condition handed to
    // PairedBatches. Colour is a LEFT JOIN, so units without a colour still appear with an empty
    // ColorName. RecordID1 is the layer's RecordID as text. Ordering by D.RecordID keeps the units
    // in the same order on every refresh.
    return {QStringLiteral("SELECT D.RecordID, D.OrderID, D.IMEI, D.SN, CL.ColorName, D.Amount, C.InCost, "
                           "D.ReturnCost, D.MGRCost, D.JobCost, D.CounterCost, D.Cost, "
                           "CAST(C.RecordID AS VARCHAR(10)) AS RecordID1 FROM ") +
                store::PairedBatches(QStringLiteral("SD.*"), QStringLiteral("= :o")) +
                QStringLiteral(" LEFT JOIN Color CL ON CL.ColorID = D.MerchandiseColorID ORDER BY D.RecordID"),
            {{QStringLiteral("o"), q.row->value(QStringLiteral("RecordID"))}}};
}

void adjustUnit(TFReport &w, const DataSet &unit)
{
    // The dialog needs both the list's current stock row (the summary) and the clicked unit, but
    // keeps only their RecordIDs.
    const DataSet *stockRow = w.summary;
    TFStat_adjust dlg(w.app(), *stockRow, unit, &w);
    // The framework reads the units again, with whatever was saved.
    w.app().dialogs.exec(&dlg);
}

void editLimits(TFReport &w, const DataSet &rows)
{
    // The dialog reads the current row and every row the list holds, so 同类商品统一设置 can reach all of
    // them.
    TFStat_status_limitation dlg(w.app(), rows, &w);
    w.app().dialogs.exec(&dlg);
}

void editRate(TFReport &w, const DataSet &rows)
{
    // As with the limits, the dialog takes both the current row and every listed row.
    TFStat_bonus dlg(w.app(), rows, &w);
    w.app().dialogs.exec(&dlg);
}

ReportColumn column(const char *field, const char *caption, ColumnFormat format = ColumnFormat::Text)
{
    // Field names are plain ASCII, while captions go through s. The format defaults to plain text.
    return {.field = QString::fromLatin1(field), .caption = s(caption), .format = format};
}

const QList<ReportFilterDef> &stockCheckFilters()
{
    // The list is built once and shared by the report definition and stockCheckStatement. Its
    // column names use that statement's aliases SM, MT, M and D, so renaming an alias there means
    // changing it here too.
    static const QList<ReportFilterDef> filters{
        {.key = QStringLiteral("store"),
         .caption = s("仓库："),
         .kind = ReportFilterDef::Choice,
         .column = QStringLiteral("SM.StorehouseID"),
         .match = ReportFilterDef::Key,
         .fillSql =
             QStringLiteral("SELECT StorehouseName, StorehouseID FROM Storehouse ORDER BY StorehouseID")},
        {.key = QStringLiteral("category"),
         .caption = s("商品类别："),
         .kind = ReportFilterDef::Category,
         .column = QStringLiteral("MT.MerchandiseTypeName")},
        {.key = QStringLiteral("name"),
         .caption = s("商品名称："),
         .kind = ReportFilterDef::Goods,
         .column = QStringLiteral("M.MerchandiseName")},
        {.key = QStringLiteral("number"),
         .caption = s("商品编号："),
         .kind = ReportFilterDef::Text,
         .column = QStringLiteral("SM.MerchandiseID")},
        // Ticked: only the lines of that colour.
        {.key = QStringLiteral("color"),
         .caption = s("颜  色："),
         .kind = ReportFilterDef::Choice,
         .column = QStringLiteral("D.MerchandiseColorID"),
         .match = ReportFilterDef::Key,
         .fillSql = s(kColors)},
    };
    return filters;
}

// A line per warehouse, goods, colour and unit cost; the batches paired with
// their layers in place, so nothing is written first.
Statement stockCheckStatement(const ReportQuery &q)
{
    Database &db = q.data.ADOConnection1;
    // Values the filters bind are collected in p and returned with the SQL, so the statement and
    // its parameters stay in step.
    SqlParams p(db.engine());
    // Units sharing a warehouse, goods, colour and InCost merge into one line. Amount sums
    // D.Amount, and TotalCost sums InCost × Amount. For example, units of 1, 1 and 2 at cost 100
    // give Amount 4 and TotalCost 400, while a unit at 120 starts its own line. Rows with a
    // NumberType are left out. The MT join is needed only because the category filter's column is
    // MT.MerchandiseTypeName.
    const QString sql =
        QStringLiteral("SELECT S.StorehouseName, SM.MerchandiseID, M.MerchandiseName, CO.ColorName, C.InCost, "
                       "SUM(D.Amount) AS Amount, SUM(C.InCost * D.Amount) AS TotalCost FROM ") +
        store::PairedBatches(QStringLiteral("SD.OrderID, SD.MerchandiseColorID, SD.Amount")) +
        QStringLiteral(" JOIN StockMaster SM ON SM.RecordID = D.OrderID "
                       "JOIN Storehouse S ON S.StorehouseID = SM.StorehouseID "
                       "JOIN Merchandise M ON M.MerchandiseID = SM.MerchandiseID ") +
        // The category is looked up only when it is asked for.
        (q.filters[u"category"].ticked
             ? QStringLiteral("LEFT JOIN MerchandiseType MT ON MT.MerchandiseTypeID = M.MerchandiseTypeID ")
             : QString()) +
        QStringLiteral("LEFT JOIN Color CO ON CO.ColorID = D.MerchandiseColorID WHERE SM.NumberType IS NULL") +
        filterConditions(db, stockCheckFilters(), q.filters, p) +
        QStringLiteral(
            " GROUP BY S.StorehouseID, S.StorehouseName, SM.MerchandiseID, M.MerchandiseName, CO.ColorID, "
            "CO.ColorName, C.InCost ORDER BY S.StorehouseID, SM.MerchandiseID, CO.ColorID, C.InCost");
    // Returns the text together with every value bound while it was built.
    return {sql, p.params()};
}

} // namespace

const QList<ReportFilterDef> &stockStatusFilters()
{
    // store and color have no column, so their conditions are written by stockStatusStatement. The
    // store choice cannot be unticked, starts on 所有仓库, and reruns the search when changed. node
    // has no caption because the category tree drives it. The nonzero flag adds K.StockAmount > 0.
    static const QList<ReportFilterDef> filters{
        // The statement reads the warehouse, the colour and the IMEI itself.
        {.key = QStringLiteral("store"),
         .caption = s("选择仓库："),
         .kind = ReportFilterDef::Choice,
         .fillSql = s(kStoresFirstAll),
         .checkable = false,
         .initialChoice = s("所有仓库"),
         .runOnChange = true},
        {.key = QStringLiteral("category"),
         .caption = s("商品类别："),
         .kind = ReportFilterDef::Text,
         .column = QStringLiteral("K.MerchandiseTypeName")},
        // The tree's node: its own category only.
        {.key = QStringLiteral("node"),
         .kind = ReportFilterDef::Tree,
         .column = QStringLiteral("M.MerchandiseTypeID")},
        {.key = QStringLiteral("number"),
         .caption = s("商品编号："),
         .column = QStringLiteral("K.MerchandiseID")},
        {.key = QStringLiteral("name"),
         .caption = s("商品名称："),
         .column = QStringLiteral("K.MerchandiseName")},
        {.key = QStringLiteral("color"),
         .caption = s("颜  色："),
         .kind = ReportFilterDef::Choice,
         .fillSql = s(kColors)},
        {.key = QStringLiteral("imei"), .caption = s("IMEI号：")},
        {.key = QStringLiteral("nonzero"),
         .caption = s("排除零库存"),
         .kind = ReportFilterDef::Flag,
         .optionSql = {QStringLiteral("K.StockAmount > 0")}},
    };
    return filters;
}

Statement stockStatusStatement(Database &db, const ReportFilters &f)
{
    // Merchandise is joined as M only to give the node filter its M.MerchandiseTypeID column. The
    // generic conditions come first; the warehouse, colour and IMEI conditions are appended after
    // them.
    SqlParams p(db.engine());
    QString sql = QStringLiteral(
        "SELECT K.RecordID, K.StorehouseID, K.MerchandiseID, K.MerchandiseName, K.Unit, K.Spec, "
        "K.ConfigName, "
        "K.ProducingArea, K.Rank, K.StockAmount, K.StockUpper, K.StockLower, K.Rate, K.Magistral, K.Remark "
        "FROM StockStatus K LEFT JOIN Merchandise M ON M.MerchandiseID = K.MerchandiseID "
        "WHERE K.NumberType IS NULL");
    sql += filterConditions(db, stockStatusFilters(), f, p);
    // The key text is bound as a number. For example, warehouse key "3" adds "and K.StorehouseID
    // =" with 3 bound.
    if (const QString store = chosenKey(f[u"store"]); !store.isEmpty())
        sql += QStringLiteral(" and K.StorehouseID = ") + p.bind(store.toLongLong());
    // A stock row qualifies when any of its StockDetail lines has the colour. For example, a row
    // with one red and one black unit matches both colours.
    if (const QString color = chosenKey(f[u"color"]); !color.isEmpty())
        sql +=
            QStringLiteral(
                " and K.RecordID IN (SELECT SD.OrderID FROM StockDetail SD WHERE SD.MerchandiseColorID = %1)")
                .arg(p.bind(color.toLongLong()));
    // filterConditionOn builds the imei filter's condition against SD.IMEI and returns empty when
    // there is nothing to match, in which case no subquery is added. Otherwise its text follows
    // "WHERE 1=1" inside the subquery, so a row matches when one of its units carries the IMEI.
    if (const QString imei =
            filterConditionOn(db, stockStatusFilters(), f, p, u"imei", QStringLiteral("SD.IMEI"));
        !imei.isEmpty())
        sql += QStringLiteral(" and K.RecordID IN (SELECT SD.OrderID FROM StockDetail SD WHERE 1=1%1)")
                   .arg(imei);
    // Ordering by goods, then warehouse, keeps the same goods in different warehouses next to each
    // other.
    sql += QStringLiteral(" ORDER BY K.MerchandiseID, K.StorehouseID");
    return {sql, p.params()};
}

ReportDef stockStatusReport()
{
    // The units grid is filled from the list's current row through rowKey RecordID and unitsOfRow.
    // Exports take the units grid. The window opens with a search already run and shows no icon
    // when that search finds nothing.
    return {
        .objectName = QStringLiteral("TFStat_status"),
        .caption = s("库存状况"),
        .filters = stockStatusFilters(),
        .runCaption = s("查找"),
        .emptyMessage = s("没有符合条件的记录"), // never after a tree click
        .pages = {{
            .kind = PageKind::MasterDetail,
            .list = {.objectName = QStringLiteral("DBGridEh1"),
                     .statement =
                         [](const ReportQuery &q) {
                             // Adapts the exported two-argument builder to the page's statement
                             // signature, using the report's connection.
                             return stockStatusStatement(q.data.ADOConnection1, q.filters);
                         },
                     .columns = {column("MerchandiseID", "商品编号"), column("MerchandiseName", "商品名称"),
                                 column("Unit", "单位"), column("Spec", "规格"), column("ConfigName", "配置"),
                                 column("ProducingArea", "产地"), column("Rank", "等级"),
                                 column("StockAmount", "库存数", ColumnFormat::Count),
                                 column("StockUpper", "库存上限", ColumnFormat::Count),
                                 column("StockLower", "库存下限", ColumnFormat::Count),
                                 column("Rate", "提成率", ColumnFormat::Percent),
                                 column("Magistral", "主推机型"), column("Remark", "备注")},
                     .rowKey = {QStringLiteral("RecordID")}},
            .detail = {.objectName = QStringLiteral("DBGridEh2"),
                       .statement = unitsOfRow,
                       .columns = {column("IMEI", "IMEI号"), column("SN", "S/N号"),
                                   column("ColorName", "颜色"), column("Amount", "数量", ColumnFormat::Count),
                                   column("InCost", "进价", ColumnFormat::Price),
                                   column("ReturnCost", "返利", ColumnFormat::Price),
                                   column("MGRCost", "经理价", ColumnFormat::Price),
                                   column("JobCost", "批发价", ColumnFormat::Price),
                                   column("CounterCost", "柜台价", ColumnFormat::Price),
                                   column("Cost", "零售价", ColumnFormat::Price)},
                       .rowKey = {QStringLiteral("RecordID")}},
            // A click searches while 商品类别 is unticked.
            .tree = {.filter = QStringLiteral("node"),
                     .yieldsTo = QStringLiteral("category"),
                     .runsSearch = true},
            .print = {.templateName = QStringLiteral("kczk")},
            .exports = PageGrid::Detail,
            // Limits and rate reach the rows the list shows (同类) or the selected one.
            .rowButtons = {{.objectName = QStringLiteral("LimitButton"),
                            .caption = s("库存上下限"),
                            .run = editLimits,
                            .rights = Rights::Full,
                            .noRows = s("没有数据。"),
                            .after = AfterButton::SearchKeepingRow},
                           {.objectName = QStringLiteral("RateButton"),
                            .caption = s("提成率"),
                            .run = editRate,
                            .rights = Rights::Full,
                            .noRows = s("没有数据。"),
                            .after = AfterButton::SearchKeepingRow},
                           {.objectName = QStringLiteral("AdjustButton"),
                            .caption = s("调价"),
                            .run = adjustUnit,
                            .grid = PageGrid::Detail,
                            .rights = Rights::Full,
                            .noRows = s("没有数据。"),
                            .after = AfterButton::RenewDetail}},
        }},
        .emptyIcon = MsgIcon::None,
        .onOpening = {.runSearch = true},
    };
}

ReportDef stockCheckReport()
{
    // A single grid with no row key and no buttons, printed with the kcpd template. The search
    // uses the 统计 button and runs only when pressed.
    return {
        .objectName = QStringLiteral("TFStat_check"),
        .caption = s("库存盘点"),
        .filters = stockCheckFilters(),
        .runCaption = s("统计"),
        .emptyMessage = s("没有符合条件的数据。"),
        .pages = {{
            .list = {.objectName = QStringLiteral("DBGridEh1"),
                     .statement = stockCheckStatement,
                     .columns = {column("StorehouseName", "仓库"), column("MerchandiseID", "商品编号"),
                                 column("MerchandiseName", "商品名称"), column("ColorName", "颜色"),
                                 column("InCost", "当前单价", ColumnFormat::Price),
                                 column("Amount", "库存数量", ColumnFormat::Count),
                                 column("TotalCost", "库存金额", ColumnFormat::Total)}},
            .print = {.templateName = QStringLiteral("kcpd")},
        }},
    };
}

void registerStockReports(WindowCatalog &catalog)
{
    // Each window is registered under its caption with the function that builds its definition.
    addReportWindow(catalog, s("库存状况"), stockStatusReport);
    addReportWindow(catalog, s("库存盘点"), stockCheckReport);
}
