#pragma once
// A goods bill kind described as data on top of the one goods-bill window:
// its tables, captions, grid columns, default line states, messages, the way
// its lines go through the stock ledger and the partner balance.
#include "bill_frame_hooks.h"
#include "client_balance.h"
#include "money.h"
#include "stock_ledger.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class DataSet;
class QWidget;
class TFGoodsBill;
struct AppContext;

struct BillColumn {
    QString field;   // a stored field, or a shown name (ColorName, ConfigName, SalesmanName, BuyerName)
    QString caption;
    bool visible = true;
    int width = 0;
    bool ellipsis = false;
    bool summed = false;
};

// The header checks' messages, in the order the save asks them.
struct BillMessages {
    QString noClerk = QStringLiteral("请选择经手人。");
    QString noNumber = QStringLiteral("请输入单据号。");
    QString noPartner;
    QString noStorehouse;
    QString noAccount = QStringLiteral("请选择资金帐户。");
    QString noLines = QStringLiteral("请输入商品资料。");
    QString duplicate = QStringLiteral("单据号不能相同。");
    QString badStorehouse;
    QString badAccount = QStringLiteral("请选择正确的资金帐户。");
    QString badPartner;
    // The transfer's receiving side.
    QString noReceiver;
    QString noToStorehouse;
    QString badToStorehouse;
};

// Receipts add batches, issues take the oldest, a transfer moves them; a bill
// of tickets touches no stock.
enum class StockFlow { In, Out, Move, None };

// A goods bill's header checks, in the order those its kind does not list run.
inline constexpr SaveStep kHeaderChecks[] = {SaveStep::Number,          SaveStep::Partner,           SaveStep::Storehouse,
                                             SaveStep::ToStorehouse,    SaveStep::Account,           SaveStep::Lines,
                                             SaveStep::Unused,          SaveStep::StorehouseKnown,   SaveStep::ToStorehouseKnown,
                                             SaveStep::AccountKnown,    SaveStep::PartnerKnown};

// A button of one kind only (销售资料 of the sales return): caption and what it
// does with the bill's lines.
struct BillButton {
    QString objectName, caption;
    std::function<void(AppContext &, QWidget *, DataSet &)> action;
};

struct GoodsBillKind : BillKindHooks {
    QString windowName; // TFGoods_stock_form
    QString caption;    // 进货单
    QString masterTable, detailTable, dateColumn;
    QString dateLabel, partnerLabel, storehouseLabel, settledLabel, openLabel;
    bool hasPartner = true;
    bool hasMoney = true;
    bool hasBatchEntry = false;
    QList<BillColumn> columns;
    BillMessages messages;

    StockFlow flow = StockFlow::In;
    store::RefusalEnding ending = store::RefusalEnding::OneBlank;
    bool storesInCost = false; // the line keeps the cost of its units (InCost)
    store::BalanceDirection balance = store::BalanceDirection::Credit;

    // New lines: these Boolean fields start true and copy the last line's value;
    // setting one true dates it (the paired date field gets the bill date).
    QList<QPair<QString, QString>> statesWithDates; // PaymentStates → PaymentDate
    QStringList trueByDefault;                       // Largess
    QStringList copiedFromLastLine;                  // ClerkID
    bool imeiFillsSerialAndColour = false;

    // The unit price a line gets when its goods is entered.
    std::function<Money(AppContext &, const QString &goodsId, const QString &storehouseName)> defaultPrice;

    QString reportName;        // Goods_stock_form
    QString storehouseVariable; // StoreName or Storehouse
    // Per-line texts for the report (Payment → 已付/未付, ...).
    QList<std::tuple<QString, QString, QString, QString>> lineTexts; // variable, field, true text, false text

    // Saving asks the plain "是否确定保存？" instead of the save confirmation window.
    bool plainSaveQuestion = false;
    // The line's Cost is the cost of its units in the header warehouse's layers
    // (oldest first, after the units earlier lines of the bill claim) and its
    // TotalCost is that Cost, not Cost x Amount.
    bool valuedFromLayers = false;
    // A head row without cost layers counts as no stock (the purchase return).
    bool requireCostLayers = false;
    // The partner is looked up but its balance never posted (the gift bills).
    bool postsBalance = true;
    QList<BillButton> extraButtons;
    // 成批增加 of this kind; empty: the handset batch dialog of purchase and sale.
    std::function<void(AppContext &, TFGoodsBill &)> batchEntry;
    // The header variables the print passes; empty: all of them.
    QStringList reportVariables;
    // Header variables under the kind's own names (TableID → djh).
    QList<QPair<QString, QString>> renamedVariables;

    // Kinds whose lines are not goods (the tickets of the sent-for-repair bill)
    // set pickLines; goods kinds with no pickFields pick again in all but a few columns.
    // After a field of a line changed (goods kinds then do their own).
    std::function<void(AppContext &, TFGoodsBill &, DataSet &, const QString &field)> lineFieldChanged;
    QList<QPair<QString, QVariant>> newLineValues; // ReturnStates → 未返回
    // Cells the user may not type into; modifying: a saved bill is open.
    std::function<bool(const DataSet &, int row, const QString &field, bool modifying)> cellLocked;
    bool goodsLines() const { return !pickLines; }

    bool hasStorehouse = true;
    bool hasResume = true;     // the master keeps the summary
    bool requiresLines = true; // a bill without lines is refused
    // Lines of parts kept without IMEI (the lines have no IMEI column): posting
    // a line needs plain stock of it in the warehouse, no handset checks.
    bool plainStockOnly = false;
    // 增加 appends a line (of the goods last accepted) and opens the catalogue
    // picker for it; a double click replaces the goods from the catalogue too.
    bool pickFromCatalogue = false;
    // The save tells of stock crossing its limits; off: no listener is passed.
    bool warnsStockLimits = true;
    // The master keeps the first fund account (null when there is none), though
    // the bill shows no account and moves no money (the parts return).
    bool keepsFirstAccount = false;
    bool newDateAfterSave = false; // the next bill starts today
    // A saved bill may be opened again and changed (modify mode).
    bool modifiable = false;

    // Labels and master columns that differ for the transfer.
    QString clerkLabel = QStringLiteral("经手人：");
    QString storehouseColumn = QStringLiteral("StorehouseID");
    QString clerkColumn = QStringLiteral("ClerkID");
    QString toStorehouseLabel, toStorehouseColumn; // Move: the receiving warehouse
    QString receiverLabel, receiverColumn;         // Move: the receiving clerk

    QString numberSource() const { return masterTable; }
};

// A kind with its window, caption, tables and date column from the table of bill kinds.
enum class BillKindId;
GoodsBillKind goodsBillKindOf(BillKindId id);

const GoodsBillKind &purchaseBill(); // 进货单
const GoodsBillKind &salesBill();    // 销售单
const GoodsBillKind &purchaseReturnBill(); // 进货退货单
const GoodsBillKind &salesReturnBill();    // 销售退货单
const GoodsBillKind &transferBill();       // 调拨单
const GoodsBillKind &overflowBill();       // 报溢单
const GoodsBillKind &lossBill();           // 报损单
const GoodsBillKind &giftReceivedBill();   // 获赠单
const GoodsBillKind &giftGivenBill();      // 赠送单
