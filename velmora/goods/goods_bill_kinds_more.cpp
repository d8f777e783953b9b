// The returns, the transfer and the overflow family as bill kinds.
#include "goods_bill_kind.h"

#include "app_context.h"
#include "bill_dialogs.h"
#include "bill_kinds.h"
#include "dataset.h"
#include "dialogs.h"
#include "goods_bills_more.h"
#include "tfdata.h"

namespace {

// Same column builders as the purchase and sale kinds: Latin-1 field, UTF-8 caption, and the brace
// list in BillColumn's member order.
BillColumn col(const char *field, const char *caption, int width = 0, bool visible = true)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), visible, width, false, false};
}
BillColumn ellipsis(const char *field, const char *caption)
{
    BillColumn c = col(field, caption, 90);
    c.ellipsis = true;
    return c;
}
BillColumn summed(const char *field, const char *caption)
{
    BillColumn c = col(field, caption, 90);
    c.summed = true;
    return c;
}

// The stock in-cost of the goods in the named storehouse; the receiving kinds here use it as their
// default unit price.
Money inCost(AppContext &app, const QString &goods, const QString &storehouse)
{
    return store::GetInCost(app.data.ADOConnection1, goods, storehouse);
}

// The head of every kind here: window, caption, tables, date.
GoodsBillKind head(BillKindId id, const char *dateLabel)
{
    // Window, caption, tables and date column come from the table of bill kinds; every kind in
    // this file starts here.
    GoodsBillKind k = goodsBillKindOf(id);
    k.dateLabel = QString::fromUtf8(dateLabel);
    // Drops the first two characters of the window name, so the report name depends on window
    // names keeping that two-letter prefix.
    k.reportName = k.windowName.mid(2); // TFGoods_loss → Goods_loss
    k.storehouseVariable = QStringLiteral("StoreName");
    return k;
}

// Receiving captions and messages plus flow In; callers run it before any setter that changes the
// flow again.
void receiving(GoodsBillKind &k)
{
    k.storehouseLabel = QStringLiteral("收货仓库：");
    k.messages.noStorehouse = QStringLiteral("请选择收货仓库。");
    k.messages.badStorehouse = QStringLiteral("请选择正确的收货仓库。");
    k.flow = StockFlow::In;
}

// Issuing: flow Out, the TwoBlanks refusal ending, and an entered IMEI that fills the line's SN
// and colour from stock.
void issuing(GoodsBillKind &k)
{
    k.storehouseLabel = QStringLiteral("发货仓库：");
    k.messages.noStorehouse = QStringLiteral("请选择发货仓库。");
    k.messages.badStorehouse = QStringLiteral("请选择正确的发货仓库。");
    k.flow = StockFlow::Out;
    k.ending = store::RefusalEnding::TwoBlanks;
    k.imeiFillsSerialAndColour = true;
}

// The overflow family: no account, no amounts, the plain save question.
void withoutMoney(GoodsBillKind &k, const char *partnerLabel = nullptr, const char *partnerName = nullptr)
{
    // Without money the bill shows no account or amounts, and saving asks the plain question
    // instead of the confirmation window.
    k.hasMoney = false;
    k.plainSaveQuestion = true;
    // The partner label decides whether the bill has a partner at all; partnerName is read only
    // when a label is given, so the two are passed together.
    k.hasPartner = partnerLabel != nullptr;
    // The print gets only these five header variables; with a partner, Client is appended, which
    // makes six.
    k.reportVariables = {QStringLiteral("TableID"), QStringLiteral("TableDate"), QStringLiteral("StoreName"),
                         QStringLiteral("Clerk"), QStringLiteral("Resume")};
    if (k.hasPartner) {
        k.partnerLabel = QString::fromUtf8(partnerLabel);
        // The messages are built from the partner name; for example, the name 赠送单位 gives 请选择赠送单位。
        // for a missing partner.
        k.messages.noPartner = QStringLiteral("请选择%1。").arg(QString::fromUtf8(partnerName));
        k.messages.badPartner = QStringLiteral("往来单位中没有该%1。").arg(QString::fromUtf8(partnerName));
        // The gift bills look the partner up but never post its balance.
        k.postsBalance = false;
        k.reportVariables << QStringLiteral("Client");
    }
}

// Receiving columns: thirteen, with Cost and a summed TotalCost before the remark.
QList<BillColumn> inColumns()
{
    return {col("LineID", "行号", 40),          col("MerchandiseID", "商品编号", 90), col("MerchandiseName", "商品名称", 120),
            col("Unit", "单位", 40),            col("Spec", "规格", 70),           ellipsis("ColorName", "颜色"),
            col("ConfigName", "配置", 70),      col("IMEI", "IMEI号", 130),        col("SN", "S/N号", 90, false),
            summed("Amount", "数量"),           col("Cost", "单价", 80),           summed("TotalCost", "总金额"),
            col("Remark", "备注", 200)};
}

// Issuing lines show no amounts: their value is the stock cost, kept hidden.
QList<BillColumn> outColumns()
{
    // Eleven columns, with colour placed after the IMEI and no Cost or TotalCost column.
    return {col("LineID", "行号", 40),     col("MerchandiseID", "商品编号", 90), col("MerchandiseName", "商品名称", 120),
            col("Unit", "单位", 40),       col("Spec", "规格", 70),           col("ConfigName", "配置", 70),
            col("IMEI", "IMEI号", 130),    col("SN", "S/N号", 90, false),      col("ColorName", "颜色", 60),
            summed("Amount", "数量"),      col("Remark", "备注", 200)};
}

GoodsBillKind makePurchaseReturn()
{
    GoodsBillKind k = head(BillKindId::PurchaseReturn, "退货日期：");
    // The purchase return issues stock back, so it takes the issuing messages and the IMEI fill.
    issuing(k);
    k.partnerLabel = QStringLiteral("供应商：");
    k.settledLabel = QStringLiteral("收款金额：");
    k.openLabel = QStringLiteral("应收余额：");
    QList<BillColumn> columns = outColumns();
    // Each insert goes before the last column, Remark: of eleven columns, GatheringStates lands at
    // index 10 and GatheringDate at index 11, which leaves Remark twelfth.
    columns.insert(columns.size() - 1, col("GatheringStates", "收款状态", 60, false));
    columns.insert(columns.size() - 1, col("GatheringDate", "收款日期", 80, false));
    k.columns = columns;
    k.messages.noPartner = QStringLiteral("请选择供应商，便于应收应付统计。");
    k.messages.badPartner = QStringLiteral("往来单位中没有该供应商。");
    // Goods sent back to the supplier put the balance on the debit side, the opposite of the
    // purchase.
    k.balance = store::BalanceDirection::Debit;
    // Line values come from the header warehouse's cost layers, and a head row without layers
    // counts as no stock.
    k.valuedFromLayers = true;
    k.requireCostLayers = true;
    k.statesWithDates = {{QStringLiteral("GatheringStates"), QStringLiteral("GatheringDate")}};
    k.lineTexts = {{QStringLiteral("Payment"), QStringLiteral("GatheringStates"), QStringLiteral("已收"), QStringLiteral("未收")}};
    return k;
}

GoodsBillKind makeSalesReturn()
{
    GoodsBillKind k = head(BillKindId::SaleReturn, "退货日期：");
    // A sales return brings goods back in, so it takes the receiving messages and flow In.
    receiving(k);
    k.partnerLabel = QStringLiteral("客户名称：");
    k.settledLabel = QStringLiteral("付款金额：");
    k.openLabel = QStringLiteral("应付余额：");
    k.columns = {col("LineID", "行号", 40),          col("MerchandiseID", "商品编号", 90),
                 col("MerchandiseName", "商品名称", 120), col("Unit", "单位", 40),
                 col("Spec", "规格", 70),            ellipsis("ColorName", "颜色"),
                 col("ConfigName", "配置", 70),      col("IMEI", "IMEI号", 130),
                 col("SN", "S/N号", 90, false),      summed("Amount", "数量"),
                 col("Cost", "单价", 80),            summed("TotalCost", "总金额"),
                 col("Largess", "赠品", 40),         col("PaymentStates", "付款状态", 60, false),
                 col("PaymentDate", "付款日期", 80, false), ellipsis("SalesmanName", "业务员"),
                 ellipsis("BuyerName", "顾客资料"),  col("Remark", "备注", 160)};
    k.messages.noPartner = QStringLiteral("请选择客户名称，便于应收应付统计。");
    k.messages.badPartner = QStringLiteral("往来单位中没有该客户名称。");
    // Money owed back to the customer puts the balance on the credit side, the opposite of the
    // sale.
    k.balance = store::BalanceDirection::Credit;
    k.statesWithDates = {{QStringLiteral("PaymentStates"), QStringLiteral("PaymentDate")}};
    k.trueByDefault = {QStringLiteral("Largess")};
    k.copiedFromLastLine = {QStringLiteral("ClerkID"), QStringLiteral("Largess")};
    k.defaultPrice = inCost;
    // Calling salesBill() here builds the sales kind first if it does not exist yet.
    k.lineChecks = salesBill().lineChecks; // salesperson and buyer as in the sale
    k.extraButtons = {{QStringLiteral("SellDataButton"), QStringLiteral("销售资料"),
                       [](AppContext &app, QWidget *parent, DataSet &lines) {
                           // With no current line (recNo below 0), the dialog opens with an empty
                           // IMEI.
                           const QString imei = lines.recNo() < 0 ? QString() : lines.text(QStringLiteral("IMEI")).trimmed();
                           // The dialog lives on the stack and is run modally through app.dialogs,
                           // so it is gone once the action returns.
                           TFGoods_client_data dlg(app, imei, parent);
                           app.dialogs.exec(&dlg);
                       }}};
    k.lineTexts = {{QStringLiteral("Payment"), QStringLiteral("PaymentStates"), QStringLiteral("已收"), QStringLiteral("未收")}};
    return k;
}

GoodsBillKind makeTransfer()
{
    GoodsBillKind k = head(BillKindId::Transfer, "调拨日期：");
    issuing(k);
    // issuing set Out; the transfer overrides it to Move but keeps the issuing captions, the
    // TwoBlanks ending and the IMEI fill.
    k.flow = StockFlow::Move;
    k.hasPartner = false;
    k.hasMoney = false;
    k.hasBatchEntry = true;
    k.plainSaveQuestion = true;
    // Replaces the handset batch dialog with TFAdd_remove, which gets the whole bill window.
    k.batchEntry = [](AppContext &app, TFGoodsBill &bill) {
        TFAdd_remove dlg(app, bill);
        app.dialogs.exec(&dlg);
    };
    k.columns = outColumns();
    k.clerkLabel = QStringLiteral("发货人：");
    k.receiverLabel = QStringLiteral("收货人：");
    k.toStorehouseLabel = QStringLiteral("收货仓库：");
    // The master keeps the sending side in Out* columns and the receiving side in In* columns; the
    // shared header code reads these names instead of StorehouseID and ClerkID.
    k.storehouseColumn = QStringLiteral("OutStorehouseID");
    k.toStorehouseColumn = QStringLiteral("InStorehouseID");
    k.clerkColumn = QStringLiteral("OutClerkID");
    k.receiverColumn = QStringLiteral("InClerkID");
    k.messages.noClerk = QStringLiteral("请选择发货人。");
    k.messages.noReceiver = QStringLiteral("请选择收货人。");
    k.messages.noToStorehouse = QStringLiteral("请选择收货仓库。");
    k.messages.badToStorehouse = QStringLiteral("请选择正确的收货仓库。");
    // The transfer prints seven header variables, including Client and Account.
    k.reportVariables = {QStringLiteral("TableID"), QStringLiteral("TableDate"), QStringLiteral("StoreName"),
                         QStringLiteral("Client"), QStringLiteral("Clerk"), QStringLiteral("Resume"), QStringLiteral("Account")};
    return k;
}

GoodsBillKind makeOverflow()
{
    GoodsBillKind k = head(BillKindId::Overflow, "报溢日期：");
    receiving(k);
    // No partner label means no partner, and only the five base report variables.
    withoutMoney(k);
    k.columns = inColumns();
    // The overflow gains stock, so its lines are priced from the in-cost like the other receipts.
    k.defaultPrice = inCost;
    return k;
}

GoodsBillKind makeLoss()
{
    GoodsBillKind k = head(BillKindId::Loss, "报损日期：");
    issuing(k);
    withoutMoney(k);
    k.columns = outColumns();
    // Nothing on a loss line shows an amount; Cost and TotalCost are filled from the cost layers
    // when the line is checked.
    k.valuedFromLayers = true;
    return k;
}

GoodsBillKind makeGiftReceived()
{
    GoodsBillKind k = head(BillKindId::GiftReceived, "获赠日期：");
    receiving(k);
    // The giver is the partner, and its balance is never posted.
    withoutMoney(k, "赠送单位：", "赠送单位");
    k.columns = inColumns();
    k.defaultPrice = inCost;
    return k;
}

GoodsBillKind makeGiftGiven()
{
    GoodsBillKind k = head(BillKindId::GiftGiven, "赠送日期：");
    issuing(k);
    // The receiver is the partner, and its balance is never posted; the lines are valued from the
    // layers as in the loss.
    withoutMoney(k, "获赠单位：", "获赠单位");
    k.columns = outColumns();
    k.valuedFromLayers = true;
    return k;
}

} // namespace

const GoodsBillKind &purchaseReturnBill()
{
    // Each accessor builds its kind once, on the first call, and returns that same const object
    // from then on.
    static const GoodsBillKind k = makePurchaseReturn();
    return k;
}
const GoodsBillKind &salesReturnBill()
{
    static const GoodsBillKind k = makeSalesReturn();
    return k;
}
const GoodsBillKind &transferBill()
{
    static const GoodsBillKind k = makeTransfer();
    return k;
}
const GoodsBillKind &overflowBill()
{
    static const GoodsBillKind k = makeOverflow();
    return k;
}
const GoodsBillKind &lossBill()
{
    static const GoodsBillKind k = makeLoss();
    return k;
}
const GoodsBillKind &giftReceivedBill()
{
    static const GoodsBillKind k = makeGiftReceived();
    return k;
}
const GoodsBillKind &giftGivenBill()
{
    static const GoodsBillKind k = makeGiftGiven();
    return k;
}
