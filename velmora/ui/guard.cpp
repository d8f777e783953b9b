/*
 * Turns exceptions thrown by window work into messages shown through the dialog service. run and
 * dispatch catch in the same order. AbortError returns false silently. Any other std::exception is
 * worded by messageFor or textOf, and anything else is shown as kEscaped plus "unknown".
 * GuardedApplication::notify routes every event through dispatch, so an exception escaping a
 * handler becomes a message and the event counts as not handled.
 */
#include "guard.h"
#include "guarded_application.h"

#include "database.h"
#include "dataset.h"
#include "dialogs.h"

namespace guard {

const QString kSaveFailed = QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。");
const QString kDeleteFailed = QStringLiteral("网络故障或者该信息正被其它表单使用，不能删除。");
const QString kEscaped = QStringLiteral("程序遇到一个错误，这次操作没有完成，程序继续运行。\r\n\r\n错误信息：");

QString textOf(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    // Refusals carry their message as UTF-8 in what().
    return QString::fromUtf8(e.what());
}

QString messageFor(const std::exception &e, Failure kind)
{
    const bool dbFault = dynamic_cast<const DbError *>(&e) != nullptr;
    // A database error while saving or deleting gets a fixed text with no server detail. Other
    // database errors append the server's text.
    if (dbFault && kind == Failure::Save)
        return kSaveFailed;
    if (dbFault && kind == Failure::Delete)
        return kDeleteFailed;
    if (dbFault)
        return QStringLiteral("操作没有完成，请确认网络联接是否正常。\r\n\r\n错误信息：") + textOf(e);
    // A refusal's own message says it all.
    return textOf(e);
}

bool run(DialogService &dialogs, QWidget *parent, const std::function<void()> &work, Failure kind)
{
    try {
        work();
        return true;
    } catch (const AbortError &) {
        return false;
    } catch (const std::exception &e) {
        dialogs.error(parent, messageFor(e, kind));
    } catch (...) {
        dialogs.error(parent, kEscaped + QStringLiteral("unknown"));
    }
    return false;
}

bool dispatch(DialogService *dialogs, const std::function<bool()> &deliver)
{
    QString text;
    try {
        return deliver();
    } catch (const AbortError &) {
        return false;
    } catch (const std::exception &e) {
        text = textOf(e);
    } catch (...) {
        text = QStringLiteral("unknown");
    }
    // With no dialog service set, the exception is swallowed and the event simply counts as not
    // handled.
    if (dialogs)
        dialogs->error(nullptr, kEscaped + text);
    return false;
}

} // namespace guard

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    return guard::dispatch(dialogs_, [&] { return QApplication::notify(receiver, event); });
}
