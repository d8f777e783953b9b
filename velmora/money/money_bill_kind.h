#pragma once
// A money bill kind described as data on top of the one money-bill window:
// tables, header boxes, line columns, balance direction, the checks and
// messages of its save, its template.
#include "bill_frame_hooks.h"
#include "client_balance.h"
#include "line_column.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

using MoneyColumn = LineColumn;

// What a line names besides its amount.
enum class MoneyLineShape {
    Account,        // a fund account (receipt, payment)
    ItemAndAccount, // an income or expense item and a fund account
    TwoAccounts,    // paying and receiving account (transfer)
    Tickets,        // a repair ticket and its model from the kind's picker, amounts typed
};

// The header boxes and the buttons, each in the order the window shows them.
enum class MoneyHeaderBox { Number, Partner, Date, Clerk, Storehouse, Choice };
enum class MoneyButton { Save, Close, Delete, Add, Print, Export };

struct MoneyBillMessages {
    QString noClerk = QStringLiteral("请选择经手人。");
    QString noNumber = QStringLiteral("请输入单据号。");
    QString noPartner;
    QString noStorehouse = QStringLiteral("请选择仓库。");
    QString noLines = QStringLiteral("请选择资金帐户。");
    QString duplicate = QStringLiteral("单据号不能相同。");
    QString badStorehouse = QStringLiteral("请选择正确的仓库。");
    QString badPartner;
    QString noAccount = QStringLiteral("请选择资金帐户。");
    QString noItem; // 请选择收入项目。 / 请选择支出项目。
    QString badAccount = QStringLiteral("请选择正确的资金帐户。"); // transfer
    QString oneLine = QStringLiteral("只能输入一条记录。");
    QString noChoice; // the header choice box empty
    QString saveQuestion = QStringLiteral("是否确定保存？");
};

// A line amount kept as the difference of two others on every change of
// either; empty while both are empty, one empty counting as 0.
struct MoneyDifference {
    QString field, from, less;
};

struct MoneyBillKind : BillKindHooks {
    QString windowName; // TFMoney_gathering
    QString caption;    // 收款单
    QString masterTable, detailTable, dateColumn;
    QString dateLabel;
    QString partnerLabel; // empty: no partner (transfer)
    bool hasStorehouse = false;
    MoneyLineShape shape = MoneyLineShape::Account;
    int itemType = 0; // the item dialog opens on 0 income or 1 expense
    QList<MoneyHeaderBox> header;
    QList<MoneyButton> buttons;
    QList<MoneyColumn> columns;
    MoneyBillMessages messages;

    bool postsBalance = true;
    store::BalanceDirection balance = store::BalanceDirection::Credit;
    bool checksLimit = false;    // asks before the balance passes the partner's limit
    bool checksAccounts = false; // each line's account must still exist when saving

    // A choice box in place of the partner: its label, the one-column table
    // listing the entries, the master column keeping the chosen text.
    QString choiceLabel, choiceTable, choiceColumn;
    QList<MoneyDifference> computed;
    // Inside the save's transaction, once the lines are written.
    std::function<void(Database &, const QString &orderId)> afterLines;

    QString reportName; // Money_gathering
    QString amountField = QStringLiteral("Cost");
    QString footerCaption = QStringLiteral("合计");
    // Header variables under the kind's own names (TableID → djh), those the
    // print passes (empty: all), and sums of line fields (xstj ← EarningCost).
    QList<QPair<QString, QString>> renamedVariables;
    QStringList reportVariables;
    QList<QPair<QString, QString>> sumVariables;

    bool hasPartner() const { return !partnerLabel.isEmpty(); }
    bool hasAddButton() const { return buttons.contains(MoneyButton::Add); }
    bool hasChoice() const { return !choiceColumn.isEmpty(); }
};

const MoneyBillKind &gatheringBill();     // 收款单
const MoneyBillKind &paymentBill();       // 付款单
const MoneyBillKind &otherEarningBill();  // 其它收入单
const MoneyBillKind &chargeBill();        // 费用单
const MoneyBillKind &moneyTransferBill(); // 提现、存款、转帐单
