/*
 * Builds the 维修通用查找 report, which searches four repair bill kinds in one union query and opens a
 * read-only viewer per bill. findKinds is the single table behind both the 单据类型 radio options and
 * the union parts, so their order matches. Each part selects from its own view aliased B, with the
 * date and partner columns filled in per kind. The filters a kind has no column for are ignored
 * for that part. A ticked 单据类型 narrows the union to one part. registerRepairViewers registers each
 * kind's header and line queries once, and repairFindReport calls it before any bill can be
 * opened.
 */
#include "repair_find.h"

#include "app_context.h"
#include "bill_kinds.h"
#include "bill_viewer.h"
#include "dataset.h"
#include "tfdata.h"

namespace {

// What a kind shows in the list and how its viewer reads it.
struct RepairFindKind {
    // The bill kind, which also gives the part's key and name.
    BillKindId kind = BillKindId::PartsConsumption;
    // The id under which this kind's viewer is registered. It is also selected as ID in each row,
    // so a row opens its own kind's viewer.
    int viewer = 0;
    // The view that is searched, aliased B in the query.
    const char *view = "";       // the search view
    // The view's date column, prefixed with "B." in the part.
    const char *date = "";       // its date column
    // When set, the part reads B.往来单位; otherwise it has no partner column.
    bool partner = false;        // it has 往来单位
    const char *store = nullptr; // its warehouse column; null: none
    // Filter keys dropped for this kind, so setting them does not narrow its rows.
    QStringList ignores = {};    // conditions it has no column for
};

// Held in a function-static list, so the radio options, the parts and the viewer lookups all read
// one instance.
const QList<RepairFindKind> &findKinds()
{
    // In the order of the 单据类型 radio buttons.
    static const QList<RepairFindKind> kinds{
        {.kind = BillKindId::PartsConsumption, .viewer = ConsumptionViewer, .view = "wxty4_view", .date = "消耗日期",
         .store = "消耗仓库", .ignores = {QStringLiteral("partner"), QStringLiteral("model")}},
        {.kind = BillKindId::PartsReturn, .viewer = PartsReturnViewer, .view = "wxty3_view", .date = "退件日期",
         .partner = true, .store = "出货仓库", .ignores = {QStringLiteral("model")}},
        {.kind = BillKindId::SendForRepair, .viewer = SendViewer, .view = "wxty2_view", .date = "发机日期", .partner = true,
         .ignores = {QStringLiteral("store"), QStringLiteral("goodsNumber"), QStringLiteral("goodsName")}},
        {.kind = BillKindId::RepairIncome, .viewer = IncomeViewer, .view = "wxty1_view", .date = "收款日期",
         .ignores = {QStringLiteral("partner"), QStringLiteral("store"), QStringLiteral("goodsNumber"),
                     QStringLiteral("goodsName")}},
    };
    return kinds;
}

// Linear search over the four kinds; returns null for a kind not in the table.
const RepairFindKind *findKind(BillKindId kind)
{
    for (const RepairFindKind &k : findKinds())
        if (k.kind == kind)
            return &k;
    return nullptr;
}

QList<ReportFilterDef> makeFilters()
{
    // The radio options follow findKinds, so option i is part i; repairFindStatement depends on
    // this.
    QStringList names;
    for (const RepairFindKind &k : findKinds())
        names << billKind(k.kind).name;
    // Text filters here match by Contains and trim the typed text; column names are UTF-8 because
    // they are Chinese.
    const auto text = [](const char *key, const char *caption, const char *column) {
        return ReportFilterDef{.key = QLatin1String(key),
                               .caption = QString::fromUtf8(caption),
                               .kind = ReportFilterDef::Text,
                               .column = QString::fromUtf8(column),
                               .match = ReportFilterDef::Contains,
                               .trim = true};
    };
    // The date filter starts ticked. {date} and {partner} are placeholders that each part fills
    // with its own columns.
    return {
        // Chooses the part; it adds no condition of its own.
        {.key = QStringLiteral("kind"), .caption = QStringLiteral("单据类型："), .kind = ReportFilterDef::Radio,
         .options = names},
        {.key = QStringLiteral("dates"), .caption = QStringLiteral("日期："), .kind = ReportFilterDef::Dates,
         .column = QStringLiteral("{date}"), .tick = ReportFilterDef::Ticked},
        text("number", "单据号：", "B.单据号"),
        text("ticket", "维修单号：", "B.维修单号"),
        text("handler", "经手人：", "B.经手人"),
        text("partner", "往来单位：", "{partner}"),
        text("model", "手机型号：", "B.手机型号"),
        // Each goods box on its own column.
        text("goodsNumber", "商品编号：", "B.编号"),
        text("goodsName", "商品名称：", "B.商品名称"),
        // The part names its warehouse column.
        {.key = QStringLiteral("store"), .caption = QStringLiteral("仓库："), .kind = ReportFilterDef::Choice,
         .match = ReportFilterDef::Contains, .fillSql = QStringLiteral("SELECT StorehouseName FROM Storehouse ORDER BY StorehouseID"),
         .trim = true},
    };
}

// One part per kind, in findKinds order; partSelect's 序号 relies on that order.
QList<ReportPart> makeParts()
{
    QList<ReportPart> parts;
    for (const RepairFindKind &k : findKinds()) {
        // The view is aliased B to match the B.-prefixed filter columns.
        ReportPart part{.key = billKind(k.kind).key,
                        .kind = k.kind,
                        .from = QLatin1String(k.view) + QStringLiteral(" B"),
                        .date = QStringLiteral("B.") + QString::fromUtf8(k.date),
                        .partner = k.partner ? QStringLiteral("B.往来单位") : QString(),
                        .ignores = k.ignores};
        // Consumption names no ticket.
        if (k.kind == BillKindId::PartsConsumption)
            part.leftOutBy << QStringLiteral("ticket");
        // Only kinds with a warehouse map the store filter to a column; the others list store in
        // ignores.
        if (k.store)
            part.columns.insert(QStringLiteral("store"), {QStringLiteral("B.") + QString::fromUtf8(k.store)});
        parts << part;
    }
    return parts;
}

// One row per bill: a bill with several matching lines once.
QString partSelect(const PartQuery &q)
{
    // Finds the part's place in the full list, not in the possibly narrowed one, so a single
    // chosen kind keeps its number.
    const QList<ReportPart> &parts = repairFindParts();
    int place = 0;
    while (place < parts.size() && parts.at(place).key != q.part.key)
        ++place;
    // 序号 is place + 1. PartsReturn, for example, is at index 1 and gives 序号 2, so sorting by 序号
    // groups the rows in radio order. WHERE 1=1 lets each condition be appended after it.
    return QStringLiteral("SELECT DISTINCT %1 AS 序号, %2 AS ID, %3 AS 单据类型, B.单据号 AS 单据号, %4 AS 往来单位, "
                          "%5 AS 日期 FROM %6 WHERE 1=1")
               .arg(place + 1)
               .arg(findKind(q.part.kind)->viewer)
               .arg(q.quotedName(), q.part.partnerColumn(), q.part.dateColumn(), q.part.fromClause()) +
           q.conditions();
}

// Copies every field of the current row into the row passed to the viewer.
void showBill(TFReport &w, const DataSet &rows)
{
    BillListRow row;
    for (const Field &f : rows.fields())
        row.insert(f.name, rows.value(f.name));
    // The ID column holds the viewer id that partSelect selected for the row's kind.
    showBillViewer(w.app(), &w, int(rows.integer(QStringLiteral("ID"))), row);
}

ViewerColumn column(const char *field, const char *caption)
{
    return {.field = QString::fromLatin1(field), .caption = QString::fromUtf8(caption)};
}

ViewerColumn summedColumn(const char *field, const char *caption)
{
    return {.field = QString::fromLatin1(field), .caption = QString::fromUtf8(caption), .summed = true};
}

// A viewer over the kind's header and lines views; the views' columns read
// under the tables' names, so amounts and dates keep their kinds.
BillViewerKind viewer(BillKindId kind, int id, int form, const char *templateName, const QString &headerSql,
                      QList<ViewerColumn> headerColumns, const QString &lineSql, QList<ViewerColumn> columns)
{
    // Header and line tables, and the caption name, come from the bill kind.
    const BillKindTables &t = billKind(kind);
    BillViewerKind k;
    k.id = id;
    // The window name is built from the form number, so form 1 gives "Tdjzl1_Form".
    k.windowName = QStringLiteral("Tdjzl%1_Form").arg(form);
    k.caption = QStringLiteral("单据资料[%1]").arg(t.name);
    k.templateName = QString::fromLatin1(templateName);
    k.headerSql = headerSql;
    k.headerTable = t.master;
    k.headerColumns = std::move(headerColumns);
    k.detailTable = t.detail;
    k.lineSql = lineSql;
    k.columns = std::move(columns);
    return k;
}

} // namespace

void registerRepairViewers()
{
    // The lambda initialises a function-static, so the four kinds are added on the first call
    // only; later calls add nothing.
    static const bool once = [] {
        // The header and line queries alias the views' Chinese columns to the tables' English
        // field names, and :o is the bill number.
        addBillViewerKind(viewer(
            BillKindId::PartsConsumption, ConsumptionViewer, 1, "wx_dyxh",
            QStringLiteral("SELECT 单据号 AS OrderID, 消耗日期 AS ExpendDate, 消耗仓库 AS StorehouseName, 经手人 AS ClerkName, "
                           "备注 AS Resume FROM wxdjzlz1_view WHERE 单据号=:o"),
            {column("OrderID", "单据号"), column("ExpendDate", "消耗日期"), column("StorehouseName", "消耗仓库"),
             column("ClerkName", "经手人"), column("Resume", "备注")},
            QStringLiteral("SELECT 商品编号 AS MerchandiseID, 商品名称 AS MerchandiseName, 单位 AS Unit, 规格 AS Spec, "
                           "数量 AS Amount, 单价 AS Cost, 总金额 AS TotalCost, 备注 AS Remark FROM wxdjzlm1_view "
                           "WHERE OrderID=:o ORDER BY RecordID"),
            {column("MerchandiseID", "商品编号"), column("MerchandiseName", "商品名称"), column("Unit", "单位"),
             column("Spec", "规格"), summedColumn("Amount", "数量"), column("Cost", "单价"),
             summedColumn("TotalCost", "总金额"), column("Remark", "备注")}));
        addBillViewerKind(viewer(
            BillKindId::PartsReturn, PartsReturnViewer, 2, "wx_dytj",
            QStringLiteral("SELECT 单据号 AS OrderID, 录入日期 AS ReturnDate, 出货仓库 AS StorehouseName, 站码 AS Number, "
                           "供应商 AS ClientName, 经手人 AS ClerkName, 资金帐户 AS AccountName, 备注 AS Resume "
                           "FROM wxdjzlz2_view WHERE 单据号=:o"),
            {column("OrderID", "单据号"), column("ReturnDate", "录入日期"), column("StorehouseName", "出货仓库"),
             column("Number", "站码"), column("ClientName", "供应商"), column("ClerkName", "经手人"),
             column("AccountName", "资金帐户"), column("Resume", "备注")},
            QStringLiteral("SELECT 商品编号 AS MerchandiseID, 商品名称 AS MerchandiseName, 单位 AS Unit, 规格 AS Spec, "
                           "数量 AS Amount, 单价 AS Cost, 总金额 AS TotalCost, 维修单号 AS MaintainID, 备注 AS Remark "
                           "FROM wxdjzlm2_view WHERE OrderID=:o ORDER BY RecordID"),
            {column("MerchandiseID", "商品编号"), column("MerchandiseName", "商品名称"), column("Unit", "单位"),
             column("Spec", "规格"), summedColumn("Amount", "数量"), column("Cost", "单价"),
             summedColumn("TotalCost", "总金额"), column("MaintainID", "维修单号"), column("Remark", "备注")}));
        // Column names containing a slash are quoted as identifiers.
        addBillViewerKind(viewer(
            BillKindId::SendForRepair, SendViewer, 3, "wx_dysx",
            QStringLiteral("SELECT 单据号 AS Orderid, 发机日期 AS gaindate, 往来单位 AS ClientName, 经手人 AS ClerkName "
                           "FROM wxdjzlz3_view WHERE 单据号=:o"),
            {column("Orderid", "单据号"), column("gaindate", "发机日期"), column("ClientName", "往来单位"),
             column("ClerkName", "经手人")},
            QStringLiteral("SELECT 维修单号 AS MaintainID, 顾客姓名 AS BuyerID, 联系电话 AS telkh, 手机类型 AS MerchandiseID, "
                           "\"主板机/手机\" AS SN, \"IMEI号/机械序号\" AS IMEI, 保修状态 AS BXZK, 返修次数 AS MaintainAmount, "
                           "故障现象 AS GZQK, 返回状态 AS ReturnStates, 返回日期 AS ReturnDate, 备注 AS Remark "
                           "FROM wxdjzlm3_view WHERE OrderID=:o ORDER BY RecordID"),
            {column("MaintainID", "维修单号"), column("BuyerID", "顾客姓名"), column("telkh", "联系电话"),
             column("MerchandiseID", "手机类型"), column("SN", "主板机/手机"), column("IMEI", "IMEI号/机械序号"),
             column("BXZK", "保修状态"), column("MaintainAmount", "返修次数"), column("GZQK", "故障现象"),
             column("ReturnStates", "返回状态"), column("ReturnDate", "返回日期"), column("Remark", "备注")}));
        // Form 5 is used for income; forms 1 to 3 go to the other three kinds.
        addBillViewerKind(viewer(
            BillKindId::RepairIncome, IncomeViewer, 5, "wx_dysr",
            QStringLiteral("SELECT 单据号 AS OrderID, 收款日期 AS GatheringDate, 服务网点 AS fwwd, 经手人 AS ClerkName, "
                           "备注 AS Resume FROM wxdjzlz4_view WHERE 单据号=:o"),
            {column("OrderID", "单据号"), column("GatheringDate", "收款日期"), column("fwwd", "服务网点"),
             column("ClerkName", "经手人"), column("Resume", "备注")},
            QStringLiteral("SELECT 维修单号 AS MaintainID, 手机型号 AS MerchandiseID, 成本 AS Cost, 收入金额 AS EarningCost, "
                           "利润 AS Gain, 资金帐户 AS AccountName, 备注 AS Remark FROM wxdjzlm4_view "
                           "WHERE OrderID=:o ORDER BY RecordID"),
            {column("MaintainID", "维修单号"), column("MerchandiseID", "手机型号"), summedColumn("Cost", "成本"),
             summedColumn("EarningCost", "收入金额"), summedColumn("Gain", "利润"), column("AccountName", "资金帐户"),
             column("Remark", "备注")}));
        return true;
    }();
    (void)once;
}

const QList<ReportFilterDef> &repairFindFilters()
{
    // Built once; makeFilters and makeParts must agree on filter keys.
    static const QList<ReportFilterDef> filters = makeFilters();
    return filters;
}

const QList<ReportPart> &repairFindParts()
{
    // A copy is taken in repairFindStatement before any narrowing, so this list stays whole.
    static const QList<ReportPart> parts = makeParts();
    return parts;
}

Statement repairFindStatement(Engine engine, const ReportFilters &values)
{
    // A ticked 单据类型 searches the chosen kind alone.
    QList<ReportPart> parts = repairFindParts();
    // Unticked, all four parts are searched.
    if (const ReportFilterValue &kind = values[u"kind"]; kind.ticked) {
        // value() gives a default part for an index out of range, and the bounds check that
        // follows discards it.
        const ReportPart chosen = parts.value(kind.choice);
        parts.clear();
        // An out-of-range choice leaves no part at all.
        if (kind.choice >= 0 && kind.choice < repairFindParts().size())
            parts << chosen;
    }
    // Each part's SELECT comes from partSelect. The union is ordered by kind number, then bill
    // number.
    Statement st = unionStatement(nullptr, engine, parts, repairFindFilters(), values, partSelect,
                                  QStringLiteral(" ORDER BY O.序号, O.单据号"));
    // No kind left to search: an empty list, which is said.
    if (st.sql.isEmpty())
        st.sql = QStringLiteral("SELECT 0 AS 序号, 0 AS ID, '' AS 单据类型, '' AS 单据号, '' AS 往来单位, NULL AS 日期 "
                                "WHERE 1=0");
    return st;
}

ReportDef repairFindReport()
{
    // Registered first so that 单据资料 can find each viewer id.
    registerRepairViewers();
    // Captions equal the Chinese field names here.
    const auto column = [](const char *name, int width, ColumnFormat format = ColumnFormat::Text) {
        return ReportColumn{.field = QString::fromUtf8(name), .caption = QString::fromUtf8(name), .format = format,
                            .width = width};
    };
    return {
        .objectName = QStringLiteral("TFMaintain_find"),
        .caption = QStringLiteral("维修通用查找"),
        .filters = repairFindFilters(),
        .wait = true,
        .runCaption = QStringLiteral("查找"),
        .emptyMessage = QStringLiteral("没有符合条件的记录。"),
        .pages = {{
            .kind = PageKind::List,
            .list = {.objectName = QStringLiteral("DBGridEh1"),
                     .statement = [](const ReportQuery &q) {
                         // Builds the statement for the connection's engine from the panel's
                         // current values.
                         return repairFindStatement(q.data.ADOConnection1.engine(), q.filters);
                     },
                     .columns = {column("单据类型", 70), column("单据号", 100), column("往来单位", 200),
                                 column("日期", 115, ColumnFormat::DateTime)}},
            .rowButtons = {{.objectName = QStringLiteral("DetailButton"),
                            .caption = QStringLiteral("单据资料"),
                            .run = showBill,
                            .ctrlKey = Qt::Key_D,
                            .onDoubleClick = true,
                            .onlyWithRows = true,
                            .noRows = QStringLiteral("没有数据。")}},
        }},
    };
}
