/*
 * Describes the purchase and the sale as GoodsBillKind values that the one goods-bill window
 * reads: captions, grid columns, header messages, stock flow, balance side, line defaults, price
 * lookup, extra line checks and print settings. Each kind starts from goodsBillKindOf, which fills
 * window, caption, tables and date column from the shared table of bill kinds, and then changes
 * fields on that copy. purchaseBill and salesBill build their kind once, on the first call, and
 * return the same const object after that.
 */
#include "goods_bill_kind.h"

#include "app_context.h"
#include "bill_kinds.h"
#include "dataset.h"
#include "dialogs.h"
#include "tfdata.h"

namespace {

// Builds a grid column from a Latin-1 field name and a UTF-8 caption, with width 0 unless one is
// given and with neither ellipsis nor summed set. The brace list follows BillColumn's member order
// (field, caption, visible, width, ellipsis, summed), so reordering that struct would mix these
// values up without any error.
BillColumn col(const char *field, const char *caption, int width = 0, bool visible = true)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), visible, width, false, false};
}
// An ellipsis column is a 90-wide column with its ellipsis flag set; here it is used for shown
// names such as ColorName.
BillColumn ellipsis(const char *field, const char *caption)
{
    BillColumn c = col(field, caption, 90);
    c.ellipsis = true;
    return c;
}
// A summed column is 90 wide with its summed flag set; Amount and TotalCost use it.
BillColumn summed(const char *field, const char *caption)
{
    BillColumn c = col(field, caption, 90);
    c.summed = true;
    return c;
}

GoodsBillKind makePurchase()
{
    // Starts from the table's row for Purchase, so only the fields set below differ from what
    // goodsBillKindOf gives.
    GoodsBillKind k = goodsBillKindOf(BillKindId::Purchase);
    k.dateLabel = QStringLiteral("进货日期：");
    k.partnerLabel = QStringLiteral("供应商：");
    k.storehouseLabel = QStringLiteral("收货仓库：");
    k.settledLabel = QStringLiteral("付款金额：");
    k.openLabel = QStringLiteral("应付余额：");
    k.hasBatchEntry = true;
    // The list order is the grid's column order; SN, PaymentStates and PaymentDate are present but
    // hidden (visible is false).
    k.columns = {col("LineID", "行号", 40),
                 col("MerchandiseID", "商品编号", 90),
                 col("MerchandiseName", "商品名称", 120),
                 col("Unit", "单位", 40),
                 col("Spec", "规格", 70),
                 ellipsis("ColorName", "颜色"),
                 col("ConfigName", "配置", 70),
                 col("IMEI", "IMEI号", 130),
                 col("SN", "S/N号", 90, false),
                 summed("Amount", "数量"),
                 col("Cost", "单价", 80),
                 summed("TotalCost", "总金额"),
                 col("PaymentStates", "付款状态", 60, false),
                 col("PaymentDate", "付款日期", 80, false),
                 col("Remark", "备注", 200)};
    k.messages.noPartner = QStringLiteral("请选择供应商，便于应收应付统计。");
    k.messages.noStorehouse = QStringLiteral("请选择收货仓库。");
    k.messages.badStorehouse = QStringLiteral("请选择正确的收货仓库。");
    k.messages.badPartner = QStringLiteral("往来单位中没有该供应商。");
    // Receipts add stock batches and post the partner balance on the credit side, the opposite of
    // the sale.
    k.flow = StockFlow::In;
    k.balance = store::BalanceDirection::Credit;
    // A new line's PaymentStates starts true, or takes the last line's value, and while it is true
    // PaymentDate gets the bill date.
    k.statesWithDates = {{QStringLiteral("PaymentStates"), QStringLiteral("PaymentDate")}};
    // Newly entered goods get the stock in-cost for that goods and the header storehouse name as
    // their unit price.
    k.defaultPrice = [](AppContext &app, const QString &goods, const QString &storehouse) {
        return store::GetInCost(app.data.ADOConnection1, goods, storehouse);
    };
    k.reportName = QStringLiteral("Goods_stock_form");
    k.storehouseVariable = QStringLiteral("StoreName");
    // Print text per line: the variable Payment shows the first text when PaymentStates is true
    // and the second when it is false.
    k.lineTexts = {{QStringLiteral("Payment"), QStringLiteral("PaymentStates"), QStringLiteral("已付"), QStringLiteral("未付")}};
    return k;
}

GoodsBillKind makeSale()
{
    GoodsBillKind k = goodsBillKindOf(BillKindId::Sale);
    k.dateLabel = QStringLiteral("销售日期：");
    k.partnerLabel = QStringLiteral("客户名称：");
    k.storehouseLabel = QStringLiteral("发货仓库：");
    k.settledLabel = QStringLiteral("收款金额：");
    k.openLabel = QStringLiteral("应收余额：");
    k.hasBatchEntry = true;
    k.columns = {col("LineID", "行号", 40),
                 col("MerchandiseID", "商品编号", 90),
                 col("MerchandiseName", "商品名称", 120),
                 col("Unit", "单位", 40),
                 col("Spec", "规格", 70),
                 col("ConfigName", "配置", 70),
                 col("IMEI", "IMEI号", 130),
                 col("SN", "S/N号", 90, false),
                 col("ColorName", "颜色", 60),
                 summed("Amount", "数量"),
                 col("Cost", "单价", 80),
                 summed("TotalCost", "总金额"),
                 col("Largess", "赠品", 40),
                 col("GatheringStates", "收款状态", 60, false),
                 col("GatheringDate", "收款日期", 80, false),
                 ellipsis("SalesmanName", "业务员"),
                 ellipsis("BuyerName", "顾客资料"),
                 col("Remark", "备注", 160)};
    k.messages.noPartner = QStringLiteral("请选择客户名称，便于应收应付统计。");
    k.messages.noStorehouse = QStringLiteral("请选择发货仓库。");
    k.messages.badStorehouse = QStringLiteral("请选择正确的发货仓库。");
    k.messages.badPartner = QStringLiteral("往来单位中没有该客户名称。");
    k.flow = StockFlow::Out;
    // An issuing kind takes the oldest stock; the sale also keeps the units' cost on the line
    // (storesInCost) and posts the balance on the debit side.
    k.ending = store::RefusalEnding::OneBlank;
    k.storesInCost = true;
    k.balance = store::BalanceDirection::Debit;
    k.statesWithDates = {{QStringLiteral("GatheringStates"), QStringLiteral("GatheringDate")}};
    // Largess starts true on a new line unless an earlier line changed it; ClerkID is copied from
    // the last line only once some line has set it.
    k.trueByDefault = {QStringLiteral("Largess")};
    k.copiedFromLastLine = {QStringLiteral("ClerkID"), QStringLiteral("Largess")};
    k.imeiFillsSerialAndColour = true;
    k.defaultPrice = [](AppContext &app, const QString &goods, const QString &storehouse) {
        // The retail price of the goods' first batch in that warehouse.
        return Money::fromVariant(app.data.ADOConnection1.scalar(
            QStringLiteral("Select SD.Cost From StockMaster SM JOIN StockDetail SD ON SM.RecordID=SD.OrderID "
                           "JOIN Storehouse Sh ON SM.StorehouseID=Sh.StorehouseID "
                           "Where SM.MerchandiseID=:g and Sh.StorehouseName=:s ORDER BY SD.RecordID LIMIT 1"),
            {{QStringLiteral("g"), goods}, {QStringLiteral("s"), storehouse}}));
    };
    // Extra checks before a sale line is stored: a nonblank ClerkID must exist in Clerk and a
    // non-null BuyerID must exist in Buyer. The first miss warns and returns false, and the line
    // is refused.
    k.lineChecks = [](AppContext &app, QWidget *parent, DataSet &line) {
        Database &db = app.data.ADOConnection1;
        // A blank or all-whitespace clerk skips the lookup, so a line without a salesman passes.
        const QString clerk = line.text(QStringLiteral("ClerkID")).trimmed();
        if (!clerk.isEmpty() &&
            db.query(QStringLiteral("Select ClerkID From Clerk where ClerkID=:id"), {{QStringLiteral("id"), clerk}}).isEmpty()) {
            app.dialogs.warn(parent, QStringLiteral("员工资料中没有该业务员。"));
            return false;
        }
        const QVariant buyer = line.value(QStringLiteral("BuyerID"));
        if (!buyer.isNull() &&
            db.query(QStringLiteral("Select BuyerID From Buyer where BuyerID=:id"), {{QStringLiteral("id"), buyer}}).isEmpty()) {
            app.dialogs.warn(parent, QStringLiteral("顾客资料中没有该顾客。"));
            return false;
        }
        return true;
    };
    k.reportName = QStringLiteral("Goods_sell");
    k.storehouseVariable = QStringLiteral("Storehouse");
    k.lineTexts = {{QStringLiteral("payment"), QStringLiteral("GatheringStates"), QStringLiteral("已付"), QStringLiteral("未付")},
                   {QStringLiteral("Largess"), QStringLiteral("Largess"), QStringLiteral("有"), QStringLiteral("无")}};
    return k;
}

} // namespace

// Copies the row for id from the shared table of bill kinds; the callers then change what differs.
GoodsBillKind goodsBillKindOf(BillKindId id) { return kindFromTable<GoodsBillKind>(id); }

const GoodsBillKind &purchaseBill()
{
    // Built once on the first call as a function-local static, so every caller sees the same kind,
    // and it cannot be changed afterwards.
    static const GoodsBillKind k = makePurchase();
    return k;
}

const GoodsBillKind &salesBill()
{
    static const GoodsBillKind k = makeSale();
    return k;
}
