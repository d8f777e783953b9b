/*
 * Builds the descriptor of the search-centre window. Its panel and statement come from
 * search_kinds, and the list shows each bill with its three amounts. The details button, Ctrl+D or
 * a double click opens the current row's bill in the bill viewer.
 */
#include "stat_center.h"

#include "app_context.h"
#include "bill_viewer.h"
#include "dataset.h"
#include "tfdata.h"

namespace
{

// Copies every field of the current row by name. It passes the ID column, which subSelect fills
// with the kind number, together with that row to the viewer.
void showBill(TFReport &w, const DataSet &rows)
{
    BillListRow row;
    for (const Field &f : rows.fields())
        row.insert(f.name, rows.value(f.name));
    showBillViewer(w.app(), &w, int(rows.integer(QStringLiteral("ID"))), row);
}

} // namespace

ReportDef searchCenterReport()
{
    const auto column = [](const char *field, const char *caption, ColumnFormat format = ColumnFormat::Text) {
        return ReportColumn{.field = QString::fromUtf8(field), .caption = QString::fromUtf8(caption), .format = format};
    };
    return {
        .objectName = QStringLiteral("TFStat_Center"),
        .caption = QStringLiteral("查找中心"),
        .filters = centerFilters(),
        .summary = [](TFData &data, const ReportFilters &f) { return centerStatement(data.ADOConnection1.engine(), f); },
        // The date with its time, as the bills show it.
        .summaryColumns = {column("单据类型", "单据类型"), column("单据号", "单据号"),
                           column("日期", "日期", ColumnFormat::DateTime), column("往来单位", "往来单位"),
                           column("收货仓库", "收货仓库"), column("发货仓库", "发货仓库"), column("经手人", "经手人"),
                           column("总金额", "总金额", ColumnFormat::Amount),
                           column("Cost", "收付款金额", ColumnFormat::Amount),
                           column("TotalCost", "应收应付金额", ColumnFormat::Amount)},
        .summaryTemplate = QStringLiteral("czzx"),
        .runCaption = QStringLiteral("查找"),
        .emptyMessage = QStringLiteral("没有符合条件的记录。"),
        .rowButtons = {{.objectName = QStringLiteral("DetailButton"),
                        .caption = QStringLiteral("单据资料"),
                        .run = showBill,
                        .ctrlKey = Qt::Key_D,
                        .onDoubleClick = true,
                        .onlyWithRows = true,
                        .noRows = QStringLiteral("没有数据。")}},
        .emptyIcon = MsgIcon::None,
    };
}
