/*
 * Defines the repair income bill kind: a money bill whose lines each name a repair ticket and its
 * phone model, with cost, income and a computed profit. makeIncome starts from the kind table's
 * entry and sets labels, header boxes, columns, messages, save steps and print variable mappings.
 * It also hooks in three functions: pickTickets fills lines from a ticket choice, checkTicket
 * checks each line's ticket, and closeTickets runs after the lines are written. repairIncomeBill
 * builds the kind once and hands out that one object.
 */
#include "earning_bill.h"

#include "app_context.h"
#include "bill_kinds.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "maintain_select.h"
#include "tfdata.h"

namespace {

const QString kTicket = QStringLiteral("MaintainID");
const QString kModel = QStringLiteral("MerchandiseID");

MoneyColumn col(const char *field, const char *caption)
{
    return {.field = QString::fromLatin1(field), .caption = QString::fromUtf8(caption)};
}
MoneyColumn amount(const char *field, const char *caption, bool computed = false)
{
    return {.field = QString::fromLatin1(field), .caption = QString::fromUtf8(caption), .summed = true, .readOnly = computed};
}

// The chosen tickets: the first into the current line, each further one on a
// new line; then the cost is typed.
bool pickTickets(AppContext &app, BillFrame &bill)
{
    // Each chosen ticket sets the line's MaintainID to its order ID and its MerchandiseID to its
    // model.
    if (!pickTicketLines(app, bill, 1, [](DataSet &ds, const ChosenTicket &t) {
            ds.setValue(kTicket, t.orderId);
            ds.setValue(kModel, t.model);
        }))
        return false;
    // The cursor moves to Cost only when the current line was stored.
    if (bill.storeLine())
        bill.grid()->focusField(QStringLiteral("Cost"));
    return true;
}

// A line names an existing ticket or none at all (blanks are none).
bool checkTicket(AppContext &app, QWidget *parent, DataSet &ds)
{
    const QString ticket = ds.text(kTicket).trimmed();
    // A blank ticket becomes NULL; setValue is skipped when the value is already NULL, so an
    // untouched line is not marked as changed.
    if (ticket.isEmpty()) {
        if (!ds.value(kTicket).isNull())
            ds.setValue(kTicket, QVariant());
        return true;
    }
    // Writing back only when trimming changed the text keeps surrounding spaces out of the stored
    // ticket.
    if (ticket != ds.text(kTicket))
        ds.setValue(kTicket, ticket);
    // The ticket must exist as a Maintain OrderID; otherwise the user is warned and the line's
    // edit is cancelled.
    if (!app.data.ADOConnection1.query(QStringLiteral("select OrderID from Maintain where OrderID=:aa"), {{QStringLiteral("aa"), ticket}})
             .isEmpty())
        return true;
    app.dialogs.warn(parent, QStringLiteral("没有该维修单号。"));
    ds.cancel();
    return false;
}

// In the save's transaction: a bill that is undone leaves its tickets open.
void closeTickets(Database &db, const QString &orderId)
{
    // Sets States to 0 on every Maintain row named by any line of this bill in the kind's detail
    // table; 0 is the first 结单状态 answer, 已结, on the ticket form.
    db.exec(QStringLiteral("update Maintain set States=0 where OrderID in "
                           "(select MaintainID from %1 where OrderID=:aa)")
                .arg(billKind(BillKindId::RepairIncome).detail),
            {{QStringLiteral("aa"), orderId}});
}

MoneyBillKind makeIncome()
{
    MoneyBillKind k = kindFromTable<MoneyBillKind>(BillKindId::RepairIncome);
    k.dateLabel = QStringLiteral("收款日期：");
    k.header = {MoneyHeaderBox::Number, MoneyHeaderBox::Date, MoneyHeaderBox::Clerk, MoneyHeaderBox::Choice};
    k.choiceLabel = QStringLiteral("客户服务网点：");
    k.choiceTable = QStringLiteral("KHFWWD");
    k.choiceColumn = QStringLiteral("fwwd");
    k.buttons = {MoneyButton::Delete, MoneyButton::Add,   MoneyButton::Save,
                 MoneyButton::Close,  MoneyButton::Print, MoneyButton::Export};
    k.shape = MoneyLineShape::Tickets;
    k.columns = {{.field = QStringLiteral("LineID"), .caption = QStringLiteral("行号"), .readOnly = true},
                 col("MaintainID", "维修单号"),
                 col("MerchandiseID", "手机型号"),
                 amount("Cost", "成本"),
                 amount("EarningCost", "收入金额"),
                 amount("Gain", "利润", true),
                 {.field = QStringLiteral("AccountName"), .caption = QStringLiteral("资金帐户"), .ellipsis = true},
                 col("Remark", "备注")};
    // Gain is EarningCost less Cost, so an income of 120 on a cost of 80 shows 40.
    k.computed = {{.field = QStringLiteral("Gain"), .from = QStringLiteral("EarningCost"), .less = QStringLiteral("Cost")}};
    k.amountField = QStringLiteral("EarningCost");
    k.postsBalance = false;
    k.messages.noChoice = QStringLiteral("请选择客户服务网点。");
    k.messages.noLines = QStringLiteral("请输入维修单号。");
    k.messages.saveQuestion = QStringLiteral("是否确定保存？?");
    k.addNeedsNumber = true;
    k.pickLines = pickTickets;
    k.pickFields = {kTicket, kModel};
    k.lineChecks = checkTicket;
    k.saveSteps = {SaveStep::Question, SaveStep::Number,  SaveStep::Choice,  SaveStep::EditedLine,
                   SaveStep::Lines,    SaveStep::Unused,  SaveStep::Handler, SaveStep::Password};
    k.afterLines = closeTickets;
    k.reportName = QStringLiteral("wx_sr");
    // Maps the bill's own variable names to the names the wx_sr template reads.
    k.renamedVariables = {{QStringLiteral("TableID"), QStringLiteral("djh")},
                          {QStringLiteral("TableDate"), QStringLiteral("skrq")},
                          {QStringLiteral("Choice"), QStringLiteral("khfwwd")},
                          {QStringLiteral("Clerk"), QStringLiteral("jsr")},
                          {QStringLiteral("Resume"), QStringLiteral("bz")}};
    // Each print variable is the sum of the named line column.
    k.sumVariables = {{QStringLiteral("xfdb"), QStringLiteral("Cost")},
                      {QStringLiteral("xstj"), QStringLiteral("EarningCost")},
                      {QStringLiteral("yjph"), QStringLiteral("Gain")}};
    k.reportVariables = {QStringLiteral("djh"),  QStringLiteral("skrq"), QStringLiteral("khfwwd"),
                         QStringLiteral("jsr"),  QStringLiteral("bz"),   QStringLiteral("xfdb"),
                         QStringLiteral("xstj"), QStringLiteral("yjph"), QStringLiteral("BigMoney")};
    return k;
}

} // namespace

const MoneyBillKind &repairIncomeBill()
{
    // A function-local static is built on the first call only, and C++ makes that first
    // initialization thread-safe.
    static const MoneyBillKind kind = makeIncome();
    return kind;
}
