/*
 * Implements the two dialog services. QtDialogService maps the icon and button choices onto a
 * QMessageBox with Chinese button texts, and passes file, folder and address requests to Qt's
 * standard dialogs and desktop services. ScriptedDialogService records each question, dialog, file
 * request and address, and answers from queues filled beforehand, so a test never blocks. A
 * question with only an OK button takes no queued answer. A missing answer or dialog handler calls
 * onUnexpected and falls back to Cancel or Rejected. Open, save and folder requests all draw from
 * the one file-name queue.
 */
#include "dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

Answer QtDialogService::message(QWidget *parent, const QString &text, const QString &caption, MsgIcon icon,
                                MsgButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    // YesNo collapses onto Answer: 是 gives Ok, and 否 or Escape gives Cancel, so callers handle it
    // exactly like an OK/Cancel question.
    if (buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? Answer::Ok : Answer::Cancel;
    }
    // Both OkCancel and OkCancelDefaultCancel come here. They differ only in which button Enter
    // presses.
    if (buttons != MsgButtons::Ok) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        box.setDefaultButton(buttons == MsgButtons::OkCancelDefaultCancel ? QMessageBox::Cancel : QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    // Whatever the box returns other than OK, such as a Cancel press, is answered as Cancel.
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

int QtDialogService::exec(QDialog *dialog) { return dialog->exec(); }

QString QtDialogService::openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtDialogService::saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString QtDialogService::folder(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

bool QtDialogService::openUrl(const QString &fileOrUrl)
{
    // Text containing "://" is taken as an address. Anything else, such as "/tmp/a b.xlsx",
    // becomes a file: URL, so a path with spaces opens as a local file.
    const QUrl url = fileOrUrl.contains(QLatin1String("://")) ? QUrl(fileOrUrl) : QUrl::fromLocalFile(fileOrUrl);
    return QDesktopServices::openUrl(url);
}

// ---- scripted -----------------------------------------------------------------

QStringList ScriptedDialogService::texts() const
{
    QStringList out;
    for (const AskedMessage &m : asked)
        out << m.text;
    return out;
}

void ScriptedDialogService::unexpected(const QString &what)
{
    if (onUnexpected)
        onUnexpected(what);
}

Answer ScriptedDialogService::message(QWidget *, const QString &text, const QString &caption, MsgIcon icon,
                                      MsgButtons buttons)
{
    // The message is recorded before any decision is made, so asked and texts() include OK-only
    // notices as well as questions.
    asked.append({text, caption, icon, buttons});
    if (buttons == MsgButtons::Ok)
        return Answer::Ok; // nothing to decide
    // Running out of queued answers is reported once through onUnexpected. Cancel is then
    // returned, so the code under test takes its refusing path rather than stopping.
    if (answers_.isEmpty()) {
        unexpected(QStringLiteral("unanswered question: ") + text);
        return Answer::Cancel;
    }
    return answers_.takeFirst();
}

int ScriptedDialogService::exec(QDialog *dialog)
{
    // The dialog is named before the handler check, so even an unhandled dialog shows up in
    // dialogsShown.
    dialogsShown << (dialog->objectName().isEmpty() ? QString::fromLatin1(dialog->metaObject()->className())
                                                     : dialog->objectName());
    if (handlers_.isEmpty()) {
        unexpected(QStringLiteral("unhandled dialog: ") + dialogsShown.last());
        return QDialog::Rejected;
    }
    DialogHandler h = handlers_.takeFirst();
    // The dialog is shown without a modal loop, so the handler can drive it synchronously and the
    // call returns as soon as the handler does.
    dialog->show();
    QApplication::setActiveWindow(dialog); // keys typed by the handler reach the focused control
    const int result = h(dialog);
    dialog->hide();
    return result < 0 ? dialog->result() : result; // -1: whatever the dialog decided
}

QString ScriptedDialogService::openFileName(QWidget *, const QString &caption, const QString &, const QString &)
{
    // Each file request is logged in asked with its caption as the text and OkCancel buttons. An
    // empty queue returns an empty string, which is what a cancelled QFileDialog gives, and
    // onUnexpected is not called.
    asked.append({caption, caption, MsgIcon::None, MsgButtons::OkCancel});
    return files_.isEmpty() ? QString() : files_.takeFirst();
}

QString ScriptedDialogService::saveFileName(QWidget *p, const QString &c, const QString &d, const QString &f)
{
    return openFileName(p, c, d, f);
}

QString ScriptedDialogService::folder(QWidget *p, const QString &c, const QString &d) { return openFileName(p, c, d, {}); }

bool ScriptedDialogService::openUrl(const QString &fileOrUrl)
{
    // The address is only recorded, and success is always reported, so the export path never sees
    // a failure here.
    openedUrls << fileOrUrl;
    return true;
}
