/*
 * Defines two spare-part bill kinds as GoodsBillKind settings, and the two TFGoodsBill windows
 * that use them. partsKind sets what both kinds share. makeConsumption and makeReturn add their
 * own columns, save steps and report variables. Each kind is built once on first use and then
 * shared by every window of that kind. Each window's constructor hooks its lines DataSet and grid:
 * the goods number held when an edit began is kept on the lines, so refuseUnknownGoods can put it
 * back, and leaving 商品编号 jumps to 数量. The return window also adds the 站码 box, writes it into the
 * header's Number column and shows it again for a saved bill.
 */
#include "parts_bills.h"

#include "app_context.h"
#include "bill_kinds.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "numeric_edit.h"
#include "report_preview.h"
#include "schema/schema.h"
#include "tfdata.h"
#include "window_catalog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace {

// The lines field that holds the goods number; the edit hooks and the catalogue check below all
// key on it.
const QString kGoods = QStringLiteral("MerchandiseID");

// Field names are Latin-1, while captions hold Chinese and so are read as UTF-8.
BillColumn col(const char *field, const char *caption, int width)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), true, width, false, false};
}

// A 90-wide column whose values are added up, used here only for 数量.
BillColumn summed(const char *field, const char *caption)
{
    BillColumn c = col(field, caption, 90);
    c.summed = true;
    return c;
}

// The goods a line held when its edit began, kept on the lines: what a
// refused goods number goes back to (a line not yet written has no stored value).
const char *const kGoodsBeforeEdit = "goodsBeforeEdit";

// The connection's context is the lines DataSet itself, so the hook lasts exactly as long as the
// lines do. The value is taken on each change of state that leaves the lines editing, before the
// user types, and it is skipped when the goods field is absent.
void rememberGoodsBeforeEdit(DataSet *lines)
{
    QObject::connect(lines, &DataSet::stateChanged, lines, [lines] {
        if (lines->isEditing() && lines->hasField(kGoods))
            lines->setProperty(kGoodsBeforeEdit, lines->value(kGoods));
    });
}

// Leaving 商品编号 goes on to 数量: name, unit and spec come with the goods.
void leaveGoodsForAmount(DBGrid *grid)
{
    // Reacts to each move of the grid's current cell, whether made by Tab, Enter or a click.
    QObject::connect(grid->view()->selectionModel(), &QItemSelectionModel::currentChanged, grid,
                     [grid](const QModelIndex &now, const QModelIndex &before) {
                         const DataSetModel *m = grid->model();
                         // A grid with no model, or one without a goods column, gets -1 and never
                         // redirects.
                         const int goods = m ? m->columnOfField(kGoods) : -1;
                         // Only a move one column right, from 商品编号 within the same row, redirects.
                         // For example, with goods at model column 1, a move from (row 4, col 1)
                         // to (row 4, col 2) jumps, but a move to (row 5, col 2) or from col 3
                         // does not.
                         if (goods < 0 || before.column() != goods || now.row() != before.row() || now.column() != goods + 1)
                             return;
                         // Deferred to the event loop so the view finishes its own move to the
                         // next cell first; focusing at once would be overridden by that move.
                         QTimer::singleShot(0, grid, [grid] { grid->focusField(QStringLiteral("Amount")); });
                     });
}

// A goods number typed into a line must be in the catalogue; otherwise the
// line keeps the goods it had.
void refuseUnknownGoods(AppContext &app, TFGoodsBill &bill, DataSet &ds, const QString &field)
{
    // Runs for every changed line field, but only the goods field is checked; the match on the
    // name ignores case.
    if (field.compare(kGoods, Qt::CaseInsensitive) != 0)
        return;
    // An emptied goods number is allowed through. A number is accepted as soon as the catalogue
    // query returns any row; only an empty result warns.
    const QString goods = ds.text(kGoods).trimmed();
    if (goods.isEmpty() || !app.data.ADOConnection1
                                .query(QStringLiteral("select MerchandiseID from Merchandise where MerchandiseID=:aa"),
                                       {{QStringLiteral("aa"), goods}})
                                .isEmpty())
        return;
    app.dialogs.warn(&bill, QStringLiteral("商品资料中没有该商品编号。"));
    // Restores the value stored by rememberGoodsBeforeEdit, so this check needs that hook on the
    // same lines DataSet.
    ds.setValue(kGoods, ds.property(kGoodsBeforeEdit));
}

// What both bills share: plain stock taken out of one warehouse as the loss
// bill does, without money or balance and without stock-limit warnings.
GoodsBillKind partsKind(BillKindId id, const char *dateLabel, const char *storehouse)
{
    // Starts from the registered kind for the id, so anything not overridden here keeps that
    // kind's setting.
    GoodsBillKind k = goodsBillKindOf(id);
    const QString where = QString::fromUtf8(storehouse);
    k.dateLabel = QString::fromUtf8(dateLabel);
    k.storehouseLabel = where + QStringLiteral("：");
    // Both messages name the bill's own warehouse caption, e.g. 请选择消耗仓库。 for the consumption bill.
    k.messages.noStorehouse = QStringLiteral("请选择%1。").arg(where);
    k.messages.badStorehouse = QStringLiteral("请选择正确的%1。").arg(where);
    k.hasPartner = false;
    k.hasMoney = false;
    k.postsBalance = false;
    k.plainSaveQuestion = true;
    k.flow = StockFlow::Out;
    k.ending = store::RefusalEnding::WithoutImei;
    k.valuedFromLayers = true;
    k.plainStockOnly = true;
    k.pickFromCatalogue = true;
    k.addNeedsNumber = true;
    k.warnsStockLimits = false;
    // Shown until the line is posted and valued from the layers.
    k.defaultPrice = [](AppContext &app, const QString &goods, const QString &storehouseName) {
        // Looks up the in-cost of the goods in the chosen warehouse through the shared connection.
        return store::GetInCost(app.data.ADOConnection1, goods, storehouseName);
    };
    k.pickFields = {kGoods, QStringLiteral("MerchandiseName"), QStringLiteral("Unit"), QStringLiteral("Spec")};
    // The catalogue check runs on every line field change; refuseUnknownGoods filters for the
    // goods field itself.
    k.lineFieldChanged = refuseUnknownGoods;
    return k;
}

GoodsBillKind makeConsumption()
{
    GoodsBillKind k = partsKind(BillKindId::PartsConsumption, "消耗日期：", "消耗仓库");
    k.columns = {col("LineID", "行号", 40),   col("MerchandiseID", "商品编号", 90), col("MerchandiseName", "商品名称", 150),
                 col("Unit", "单位", 50),     col("Spec", "规格", 90),           summed("Amount", "数量"),
                 col("Remark", "备注", 200)};
    // Listed with handler and password ahead of the warehouse checks. The return bill lists the
    // warehouse and supplier checks first, and handler and password last.
    k.saveSteps = {SaveStep::Question, SaveStep::Number,     SaveStep::Handler,   SaveStep::Password, SaveStep::Storehouse,
                   SaveStep::StorehouseKnown, SaveStep::EditedLine, SaveStep::Lines, SaveStep::Unused};
    k.reportName = QStringLiteral("wx_ljxh");
    k.storehouseVariable = QStringLiteral("xhck");
    // Header values reach the report under these short names, which the report template wx_ljxh
    // uses.
    k.renamedVariables = {{QStringLiteral("TableID"), QStringLiteral("djh")},
                          {QStringLiteral("TableDate"), QStringLiteral("xhrq")},
                          {QStringLiteral("Clerk"), QStringLiteral("gcs")},
                          {QStringLiteral("Resume"), QStringLiteral("bz")}};
    // SumAmount is not a header field; TFMaintain_consume::addReportVariables sets it, under this
    // exact spelling.
    k.reportVariables = {QStringLiteral("djh"), QStringLiteral("xhrq"), QStringLiteral("xhck"),
                         QStringLiteral("gcs"), QStringLiteral("bz"),   QStringLiteral("SumAmount")};
    return k;
}

GoodsBillKind makeReturn()
{
    GoodsBillKind k = partsKind(BillKindId::PartsReturn, "退件日期：", "出货仓库");
    // Turns back on the partner that partsKind switched off, labelled 供应商 with its own messages.
    k.hasPartner = true;
    k.partnerLabel = QStringLiteral("供应商：");
    k.messages.noPartner = QStringLiteral("请选择供应商。");
    k.messages.badPartner = QStringLiteral("往来单位中没有该供应商。");
    k.keepsFirstAccount = true;
    // Unlike consumption, each returned line carries the repair ticket number (维修单号) it belongs
    // to.
    k.columns = {col("LineID", "行号", 40),   col("MerchandiseID", "商品编号", 90), col("MerchandiseName", "商品名称", 150),
                 col("Unit", "单位", 50),     col("Spec", "规格", 90),           summed("Amount", "数量"),
                 col("MaintainID", "维修单号", 90), col("Remark", "备注", 200)};
    // Name, unit and spec come from the goods.
    k.cellLocked = [](const DataSet &, int, const QString &field, bool) {
        // Name, unit and spec are locked whatever the row or state, since they are filled from the
        // catalogue with the goods.
        return field == QLatin1String("MerchandiseName") || field == QLatin1String("Unit") || field == QLatin1String("Spec");
    };
    // Warehouse and supplier are each checked for presence and then for being known, before the
    // lines are checked.
    k.saveSteps = {SaveStep::Question, SaveStep::Number,     SaveStep::Storehouse, SaveStep::StorehouseKnown,
                   SaveStep::Partner,  SaveStep::PartnerKnown, SaveStep::EditedLine, SaveStep::Lines,
                   SaveStep::Handler,  SaveStep::Password,   SaveStep::Unused};
    k.reportName = QStringLiteral("wx_ljtj");
    k.storehouseVariable = QStringLiteral("chck");
    k.renamedVariables = {{QStringLiteral("TableID"), QStringLiteral("djh")},
                          {QStringLiteral("TableDate"), QStringLiteral("lrrq")},
                          {QStringLiteral("Client"), QStringLiteral("gys")},
                          {QStringLiteral("Clerk"), QStringLiteral("jsr")},
                          {QStringLiteral("Resume"), QStringLiteral("bz")},
                          {QStringLiteral("Account"), QStringLiteral("zjzh")}};
    // zm and sumamount are lowercase here and are set by TFMaintain_accessory::addReportVariables
    // under the same spelling; the names must match exactly.
    k.reportVariables = {QStringLiteral("djh"), QStringLiteral("lrrq"), QStringLiteral("chck"), QStringLiteral("zm"),
                         QStringLiteral("gys"), QStringLiteral("jsr"),  QStringLiteral("bz"),   QStringLiteral("zjzh"),
                         QStringLiteral("sumamount")};
    return k;
}

QString sumOfAmounts(const DataSet &lines)
{
    // Summed as a 64-bit integer, so fractional amounts are dropped per line by toInt. For
    // example, lines of 2 and 3 give "5".
    qlonglong sum = 0;
    const int f = lines.fieldIndex(QStringLiteral("Amount"));
    for (int r = 0; r < lines.recordCount(); ++r)
        sum += sqlvalue::toInt(lines.valueAt(r, f));
    return QString::number(sum);
}

} // namespace

const GoodsBillKind &partsConsumptionBill()
{
    // Built on the first call only, so each window of the kind shares one settings object.
    static const GoodsBillKind kind = makeConsumption();
    return kind;
}

const GoodsBillKind &partsReturnBill()
{
    static const GoodsBillKind kind = makeReturn();
    return kind;
}

TFMaintain_consume::TFMaintain_consume(AppContext &app, QWidget *parent) : TFGoodsBill(app, partsConsumptionBill(), parent)
{
    // Both hooks must be attached before the user edits a line; the catalogue check relies on the
    // stored goods value.
    rememberGoodsBeforeEdit(lines_);
    leaveGoodsForAmount(DBGridEh1);
}

void TFMaintain_consume::addReportVariables(ReportData &data)
{
    data.set(QStringLiteral("SumAmount"), sumOfAmounts(*lines_));
}

TFMaintain_accessory::TFMaintain_accessory(AppContext &app, QWidget *parent) : TFGoodsBill(app, partsReturnBill(), parent)
{
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Takes the width from the schema's Number column of the master table; a zero or negative
    // width leaves the box unsized.
    if (const int width = schema::columnWidth(kind().masterTable, QStringLiteral("Number")); width > 0)
        holdTextWidth(Edit2, width);
    // Placed at row 1, columns 4 and 5 of the header grid, after whatever TFGoodsBill put there.
    headerLayout_->addWidget(new QLabel(QStringLiteral("站码："), this), 1, 4);
    headerLayout_->addWidget(Edit2, 1, 5);
    // Tab goes from ComboBox2 into 站码.
    setTabOrder(ComboBox2, Edit2);
    deleteFromTextBoxes({Edit2});
    rememberGoodsBeforeEdit(lines_);
    leaveGoodsForAmount(DBGridEh1);
}

void TFMaintain_accessory::completeHeader(GoodsBillHeader &h)
{
    // Saved alongside the shared header fields as the master's Number column, trimmed.
    h.ownColumns.append({QStringLiteral("Number"), Edit2->text().trimmed()});
}

void TFMaintain_accessory::showSavedHeader(const QVariantMap &master)
{
    // The base fills the shared header fields first; only 站码 is added here.
    TFGoodsBill::showSavedHeader(master);
    Edit2->setText(sqlvalue::toString(master.value(QStringLiteral("number"))));
}

void TFMaintain_accessory::addReportVariables(ReportData &data)
{
    // The same trimmed text that completeHeader saves is printed as zm.
    data.set(QStringLiteral("zm"), Edit2->text().trimmed());
    data.set(QStringLiteral("sumamount"), sumOfAmounts(*lines_));
}

void registerPartsBillWindows(WindowCatalog &catalog)
{
    // Each window is registered under its Chinese bill name with a factory that creates a new
    // window.
    catalog.addBill(QStringLiteral("零件消耗单"), newBill<TFMaintain_consume>);
    catalog.addBill(QStringLiteral("零件退件单"), newBill<TFMaintain_accessory>);
}
