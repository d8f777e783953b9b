/*
 * Sets up the send-for-repair bill as a kind of the generic goods bill: no money, storehouse or
 * stock flow, and one grid line per repair ticket. Keying or picking a ticket fills the line's
 * customer, phone, model, warranty and fault from Maintain and wxsxd_view, each text cut to the
 * detail table's column width. Setting a line's return state to back stamps it with the bill's
 * date and time and unlocks its return date. The kind is built once, on first use, and every
 * TFMaintain_return window shares it.
 */
#include "send_bill.h"

#include "app_context.h"
#include "bill_kinds.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "maintain_select.h"
#include "schema/schema.h"
#include "tfdata.h"

#include <QLineEdit>

namespace {

// This is the detail table of the send-for-repair kind, and its column widths bound every text
// copied from a ticket.
const QString &detailTable() { return billKind(BillKindId::SendForRepair).detail; }

// A copy from the ticket cut to the line's column (a 255-character fault
// into 48, a 50-character phone into 15).
QString fitted(const QString &field, const QString &text)
{
    // A width of zero or less leaves the text uncut.
    const int width = schema::columnWidth(detailTable(), field);
    return width > 0 ? text.left(width) : text;
}

// The line takes what the ticket says; nothing changes when it is not found.
void fillFromTicket(Database &db, DataSet &ds, const QString &ticket)
{
    const Params id{{QStringLiteral("aa"), ticket}};
    // Only the first row is read: column 0 is the fault, and column 1 is the warranty flag, which
    // is turned into its text.
    const RowSet t = db.query(QStringLiteral("select GZXX, SFBX from Maintain where OrderID=:aa"), id);
    if (!t.isEmpty()) {
        ds.setValue(QStringLiteral("BXZK"), warrantyText(int(sqlvalue::toInt(t.value(0, 1)))));
        ds.setValue(QStringLiteral("GZQK"), fitted(QStringLiteral("GZQK"), sqlvalue::toString(t.value(0, 0))));
    }
    // The two lookups stand apart, so a ticket found in Maintain but not in the view fills only
    // the warranty and fault.
    const RowSet v = db.query(QStringLiteral("select 手机类型, 客户姓名, 联系电话 from wxsxd_view where 维修单号=:aa"), id);
    if (!v.isEmpty()) {
        ds.setValue(QStringLiteral("MerchandiseID"), fitted(QStringLiteral("MerchandiseID"), sqlvalue::toString(v.value(0, 0))));
        ds.setValue(QStringLiteral("BuyerID"), fitted(QStringLiteral("BuyerID"), sqlvalue::toString(v.value(0, 1))));
        ds.setValue(QStringLiteral("telkh"), fitted(QStringLiteral("telkh"), sqlvalue::toString(v.value(0, 2))));
    }
}

void lineChanged(AppContext &app, TFGoodsBill &bill, DataSet &ds, const QString &field)
{
    // Field names are matched without regard to case.
    if (field.compare(QLatin1String("MaintainID"), Qt::CaseInsensitive) == 0) {
        const QString ticket = ds.text(field).trimmed();
        // The trimmed text is written back only when it differs, so a repeated notice for the
        // already trimmed ticket writes nothing.
        if (ticket != ds.text(field))
            ds.setValue(field, ticket); // the line names its ticket as the ticket is keyed
        // An empty ticket looks nothing up, and the line's other fields keep their values.
        if (!ticket.isEmpty())
            fillFromTicket(app.data.ADOConnection1, ds, ticket);
    } else if (field.compare(QLatin1String("ReturnStates"), Qt::CaseInsensitive) == 0) {
        // Back: dated by the bill's dispatch date and time until the clerk types
        // another; not back: no return date to show.
        if (ds.text(field) == kBack)
            ds.setValue(QStringLiteral("ReturnDate"), bill.billDateTime());
        else
            ds.setValue(QStringLiteral("ReturnDate"), QVariant());
    }
}

bool checkLine(AppContext &app, QWidget *parent, DataSet &ds)
{
    const QString ticket = ds.text(QStringLiteral("MaintainID")).trimmed();
    // Only a ticket new to the line is looked up: a saved line whose ticket was
    // deleted since can still be marked back.
    if (ticket.isEmpty() || ticket == sqlvalue::toString(ds.oldValue(QStringLiteral("MaintainID"))).trimmed())
        return true;
    // A ticket missing from Maintain gets a warning, and the line's edits are cancelled, so the
    // unknown number is not kept.
    if (!app.data.ADOConnection1.query(QStringLiteral("select OrderID from Maintain where OrderID=:aa"), {{QStringLiteral("aa"), ticket}})
             .isEmpty())
        return true;
    app.dialogs.warn(parent, QStringLiteral("没有该维修单号。"));
    ds.cancel();
    return false;
}

// The chosen tickets: the first into the current line, each further one on a new line.
bool pickTickets(AppContext &app, BillFrame &bill)
{
    // When pickTicketLines returns false, the pick ends here and the current line is not stored.
    if (!pickTicketLines(app, bill, 0, [](DataSet &ds, const ChosenTicket &t) {
            ds.setValue(QStringLiteral("MaintainID"), t.orderId);
            ds.setValue(QStringLiteral("BuyerID"), fitted(QStringLiteral("BuyerID"), t.customer));
            ds.setValue(QStringLiteral("telkh"), fitted(QStringLiteral("telkh"), t.phone));
            ds.setValue(QStringLiteral("BXZK"), warrantyText(t.warranty));
        }))
        return false;
    // The current line is stored after the chosen tickets have been written into it.
    bill.storeLine();
    return true;
}

// Only the field, caption and width vary; the flags are the same for every column built here.
BillColumn col(const char *field, const char *caption, int width)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), true, width, false, false};
}

GoodsBillKind makeSendForRepair()
{
    GoodsBillKind k = goodsBillKindOf(BillKindId::SendForRepair);
    k.clerkColumn = QStringLiteral("clerkid");
    k.dateLabel = QStringLiteral("发机日期：");
    k.partnerLabel = QStringLiteral("往来单位：");
    // With no money, storehouse or summary, and with no stock flow or balance posting below, the
    // bill records handsets only.
    k.hasMoney = false;
    k.hasStorehouse = false;
    k.hasResume = false;
    k.requiresLines = false;
    k.addNeedsNumber = true;
    k.newDateAfterSave = true;
    k.modifiable = true;
    k.flow = StockFlow::None;
    k.postsBalance = false;
    k.plainSaveQuestion = true;
    k.columns = {col("LineID", "行号", 40),          col("MaintainID", "维修单号", 90),  col("BuyerID", "顾客姓名", 70),
                 col("telkh", "联系电话", 90),        col("MerchandiseID", "手机类型", 90), col("SN", "主板/手机", 90),
                 col("IMEI", "IMEI号/机械序号", 120), col("BXZK", "保修状态", 60),     col("MaintainAmount", "返修次数", 60),
                 col("GZQK", "故障现象", 150),         col("ReturnStates", "返回状态", 70), col("ReturnDate", "返回日期", 80),
                 col("Remark", "备注", 150)};
    // An unknown partner is refused like an empty one, not stored as "''".
    k.messages.noPartner = QStringLiteral("请选择往来单位.");
    k.messages.badPartner = k.messages.noPartner;
    // The save checks run in this order: the question, then the partner, the edited line, the
    // handler and last the password.
    k.saveSteps = {SaveStep::Question, SaveStep::Partner, SaveStep::EditedLine, SaveStep::Handler, SaveStep::Password};
    k.pickLines = pickTickets;
    k.pickFields = {QStringLiteral("MaintainID"), QStringLiteral("MerchandiseID")};
    k.lineFieldChanged = lineChanged;
    k.lineChecks = checkLine;
    // A new line starts as not back, so its return date stays locked and empty.
    k.newLineValues = {{QStringLiteral("ReturnStates"), kNotBack}};
    // MaintainID is locked only while an existing bill is being modified. ReturnDate is locked on
    // any row whose state is not exactly 已返回, for example a row reading 未返回. Every other cell
    // stays open.
    k.cellLocked = [](const DataSet &ds, int row, const QString &field, bool modifying) {
        if (field.compare(QLatin1String("MaintainID"), Qt::CaseInsensitive) == 0)
            return modifying;
        if (field.compare(QLatin1String("ReturnDate"), Qt::CaseInsensitive) == 0)
            return sqlvalue::toString(ds.valueAt(row, ds.fieldIndex(QStringLiteral("ReturnStates")))) != kBack;
        return false;
    };
    k.reportName = QStringLiteral("wx_ljsx");
    // The bill's variable names are mapped to the names the wx_ljsx layout uses, and those four
    // mapped names are the variables passed to it.
    k.renamedVariables = {{QStringLiteral("TableID"), QStringLiteral("djh")},
                          {QStringLiteral("TableDate"), QStringLiteral("sjrq")},
                          {QStringLiteral("Client"), QStringLiteral("wldw")},
                          {QStringLiteral("Clerk"), QStringLiteral("jsr")}};
    k.reportVariables = {QStringLiteral("djh"), QStringLiteral("sjrq"), QStringLiteral("wldw"), QStringLiteral("jsr")};
    return k;
}

} // namespace

const GoodsBillKind &sendForRepairBill()
{
    // The kind is built on the first call and then kept; C++ runs this initialisation once, even
    // with several threads.
    static const GoodsBillKind kind = makeSendForRepair();
    return kind;
}

TFMaintain_return::TFMaintain_return(AppContext &app, QWidget *parent) : TFGoodsBill(app, sendForRepairBill(), parent)
{
    // The return-state column offers only the two texts, with not-back first.
    DBGridEh1->setPickList(QStringLiteral("ReturnStates"), {kNotBack, kBack}, true);
    Enumber->setFocus();
}
