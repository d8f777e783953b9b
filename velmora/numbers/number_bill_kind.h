#pragma once
// The four number bills described as data on top of the one number-bill
// window: tables, header boxes, line columns, the save's checks and messages
// in order, what the bill does to the number stock, its template.
#include "line_column.h"

#include <QList>
#include <QString>

// What saving the bill does to each line's number.
enum class NumberEffect {
    In,   // stock-in: into the bill's warehouse under the bill's type
    Sell, // out of the warehouse
    Move, // out of one warehouse into the other under its own type
    Lose, // out of the warehouse
};

// The save's checks; each kind lists the ones it makes, in its order.
enum class NumberCheck {
    Number,          // 单据号 empty
    Storehouse,      // the (out-)warehouse box empty
    KnownStorehouse, // the warehouse named does not exist
    InStorehouse,    // the receiving warehouse empty or unknown
    Type,            // the stock-in's type empty or unknown
    Lines,           // no lines
    Clerk,           // 经手人 empty, then the handler's password
    Duplicate,       // the number is taken by a saved bill
    Account,         // the sale's fund account unknown
};

struct NumberCheckStep {
    NumberCheck check;
    QString message; // empty for the password step's own dialog
};

using NumberColumn = LineColumn;

struct NumberBillKind {
    QString windowName; // TFNumber_operation_stock
    QString caption;    // 号码入库单, also the menu command and the permission
    QString masterTable, detailTable, dateColumn;
    QString dateLabel;
    QString storehouseLabel;   // 收货仓库： / 销售仓库： / 调出仓库： / 报损仓库：
    QString inStorehouseLabel; // 调入仓库: the transfer only
    NumberEffect effect = NumberEffect::In;
    QList<NumberColumn> columns;
    QList<NumberCheckStep> checks;

    QString noStorehouse; // the warehouse message of 增加 and Enter in 号码
    int selectTag = 0;    // the selection dialog's Tag: 0 transfer, 1 sale, 2 loss
    // Transfer and loss stop 增加 when the warehouse has no candidates; the
    // sale opens the dialog anyway.
    bool stopsWithoutCandidates = false;
    bool enterInNumberPicks = false; // Enter in 号码 opens the selection (transfer, loss)
    bool copiesRemark = false;       // the loss takes the number's remark

    QString reportName;    // hmsr
    QString dateVariable;  // rkrq
    QString storeVariable; // shck
    QString inStoreVariable;

    bool hasInStorehouse() const { return effect == NumberEffect::Move; }
    bool isStockIn() const { return effect == NumberEffect::In; }
    bool isSale() const { return effect == NumberEffect::Sell; }
    QString messageOf(NumberCheck check) const;
};

const NumberBillKind &numberStockInBill();  // 号码入库单
const NumberBillKind &numberSaleBill();     // 号码销售单
const NumberBillKind &numberTransferBill(); // 号码调拨单
const NumberBillKind &numberLossBill();     // 号码报损单
