#pragma once
// What a bill kind, goods or money, tells the shared bill frame: lines filled
// from a picker of its own (repair tickets), the checks of a line before it is
// stored, and the order of the save's checks.
#include <QList>
#include <QStringList>
#include <functional>

class BillFrame;
class DataSet;
class QWidget;
struct AppContext;

// The steps of 保存 before the bill is written, in the order a kind asks them.
enum class SaveStep {
    Question,   // 是否确定保存？ or the save confirmation window
    Partner,    // the partner box not empty
    Handler,    // the handler box resolves to a clerk
    Password,   // the handler's password when not yet given
    EditedLine, // the line being edited is stored (an unfinished line dropped)
    // The header checks. Those a goods kind does not list run after its steps,
    // in kHeaderChecks' order; a money kind's run in the save's own order.
    Number,            // a bill number
    Storehouse,        // a warehouse named
    ToStorehouse,      // the transfer's receiving warehouse named
    Account,           // an account named
    Lines,             // at least one line
    Unused,            // the number not used by a saved bill
    StorehouseKnown,   // the warehouse exists
    ToStorehouseKnown, // the receiving warehouse exists
    AccountKnown,      // the account exists
    PartnerKnown,      // the partner exists (the one picked, or one of that name)
    Choice             // the header choice box (a money kind's, in place of a partner) not empty
};

struct BillKindHooks {
    // 增加 appends a line and this fills it (and appends more) from the kind's
    // own picker; false when nothing was picked. Unset: the kind's usual lines.
    std::function<bool(AppContext &, BillFrame &)> pickLines;
    QStringList pickFields; // a double click in these columns picks again
    // Checks of this kind before a line is stored; false keeps the line from being stored.
    std::function<bool(AppContext &, QWidget *, DataSet &)> lineChecks;
    bool addNeedsNumber = false; // 增加 refuses while the number is empty
    QList<SaveStep> saveSteps{SaveStep::Question, SaveStep::Handler, SaveStep::Password, SaveStep::EditedLine};
};
