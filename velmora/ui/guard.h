#pragma once
// One guard for every window event: a database error, a ledger refusal or any
// other exception raised while a window handles a click, key or timer is told
// to the user and the window keeps its data; the program never ends on one.
#include <QString>
#include <exception>
#include <functional>

class DialogService;
class QWidget;

namespace guard {

enum class Failure {
    Other,  // the server's (or the refusal's) own text
    Save,   // the fixed save message
    Delete, // the fixed delete message
};

extern const QString kSaveFailed;
extern const QString kDeleteFailed;

// The text an exception carries (a DbError's server text, a refusal's message).
QString textOf(const std::exception &e);
// What the user is told for a failure of that kind.
QString messageFor(const std::exception &e, Failure kind);

// Runs the work; whatever it throws is shown through the dialog service and
// false returned. A quiet refusal (AbortError) shows nothing.
bool run(DialogService &dialogs, QWidget *parent, const std::function<void()> &work, Failure kind = Failure::Other);

// A slot for connect(): the work guarded.
template <typename F>
auto slot(DialogService &dialogs, QWidget *parent, F work, Failure kind = Failure::Other)
{
    return [&dialogs, parent, work, kind] { run(dialogs, parent, [&] { work(); }, kind); };
}

// The last line of defence: one event's dispatch; an exception that slipped
// past every window is told through the dialog service (when there is one)
// and the event counts as not handled.
bool dispatch(DialogService *dialogs, const std::function<bool()> &deliver);
extern const QString kEscaped;

} // namespace guard
