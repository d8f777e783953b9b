/*
 * Drives the program through a scripted run when VELMORA_SMOKE is set. A 100 ms timer polls the
 * active modal widget and moves a stage machine forward: it fills the server login, then the user
 * login, waits for the main window, collects its menu commands, then opens, screenshots and closes
 * each one before leaving through the exit dialog. Each stage carries its own deadline, so a
 * stalled step is noticed. Faults are counted and printed, and SmokeExitStatus turns them into the
 * exit status. StartSmokeDriver must run before start-up, because the first dialogs open in nested
 * exec loops that the timer has to reach.
 */
#include "smoke.h"

#include "mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kTickMs = 100;
// Covers each of the three start-up stages separately, because enter resets the deadline at every
// step.
constexpr int kStartMs = 90000; // splash, ASan start-up and connecting
constexpr int kWindowMs = 10000;
// With 100 ms ticks this gives at least 300 ms between a window being found and its screenshot.
constexpr int kSettleTicks = 3; // lets the window paint before the shot

// Every step is taken from the timer and every click is queued: a click that
// opens a nested exec() inside the timer's slot would stop the timer.
class SmokeDriver : public QObject {
public:
    explicit SmokeDriver(const QString &folder) : folder_(folder)
    {
        QDir().mkpath(folder_);
        server_ = qEnvironmentVariable("VELMORA_SMOKE_SERVER");
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        deadline_.setRemainingTime(kStartMs);
        timer_.start(kTickMs);
    }

    bool succeeded() const { return stage_ == Stage::Done && faults_ == 0; }

private:
    enum class Stage { Server, User, MainWindow, Next, Opening, Settling, Closing, Exiting, Done };

    void tick()
    {
        // A message box overrides every stage, so an error raised during a login or while opening
        // a window is answered before the stage logic runs.
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messageBox(box);
            return;
        }
        switch (stage_) {
        case Stage::Server:
            if (modal && modal->objectName() == QLatin1String("TFLogin_server")) {
                if (!server_.isEmpty())
                    modal->findChild<QLineEdit *>(QStringLiteral("ServerIP"))->setText(server_);
                shot(modal, QStringLiteral("server"));
                click(modal->findChild<QPushButton *>(QStringLiteral("Button1")));
                enter(Stage::User, kStartMs);
            }
            break;
        case Stage::User:
            if (modal && modal->objectName() == QLatin1String("TFSystem_enter")) {
                modal->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("系统管理员"));
                modal->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("123"));
                shot(modal, QStringLiteral("user"));
                click(modal->findChild<QPushButton *>(QStringLiteral("Button1")));
                enter(Stage::MainWindow, kStartMs);
            }
            break;
        case Stage::MainWindow:
            if (!modal && findMain()) {
                shot(main_, QStringLiteral("main"));
                collectCommands();
                stage_ = Stage::Next;
            }
            break;
        case Stage::Next:
            nextCommand();
            return;
        case Stage::Opening:
            // A new modal dialog other than the main window is a bill window; otherwise the first
            // MDI subwindow counts. When there is neither, the tick falls through to the deadline
            // check, and the timeout then reports that no window opened.
            if (modal && modal != main_) {
                window_ = modal;
                subWindow_ = false;
            } else if (!main_->mdiArea()->subWindowList().isEmpty()) {
                window_ = main_->mdiArea()->subWindowList().constFirst();
                subWindow_ = true;
            } else {
                break;
            }
            settle_ = 0;
            enter(Stage::Settling, kWindowMs);
            return;
        case Stage::Settling:
            // window_ is a QPointer, so it becomes null if the window is deleted before the
            // screenshot is taken.
            if (!window_) {
                fault(QStringLiteral("the window closed by itself"));
                enter(Stage::Next, kWindowMs);
            } else if (++settle_ >= kSettleTicks) {
                // An MDI subwindow is drawn inside the main window, so the screenshot grabs the
                // main window to include its frame and surroundings.
                shot(subWindow_ ? static_cast<QWidget *>(main_) : window_.data(), command_);
                QMetaObject::invokeMethod(window_.data(), &QWidget::close, Qt::QueuedConnection);
                enter(Stage::Closing, kWindowMs);
            }
            return;
        case Stage::Closing:
            // Waits until neither a dialog nor any subwindow remains. A timeout here reaches the
            // default case of timedOut and ends the process.
            if (!modal && main_->mdiArea()->subWindowList().isEmpty()) {
                enter(Stage::Next, kWindowMs);
                return;
            }
            break;
        case Stage::Exiting:
            if (modal && modal->objectName() == QLatin1String("TFSystem_exit")) {
                shot(modal, QStringLiteral("exit"));
                click(modal->findChild<QPushButton *>(QStringLiteral("Button1")));
                // Stopping the timer here leaves stage_ at Done, which is what succeeded checks
                // once the event loop returns.
                timer_.stop();
                stage_ = Stage::Done;
                return;
            }
            break;
        case Stage::Done:
            return;
        }
        if (deadline_.hasExpired())
            timedOut();
    }

    // Every stage change restarts the deadline, so each step gets its own full budget.
    void enter(Stage stage, int ms)
    {
        stage_ = stage;
        deadline_.setRemainingTime(ms);
    }

    bool findMain()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Takes the first visible TFmain among the top-level widgets; an invisible one, such
            // as one still being built, is skipped.
            if (auto *m = qobject_cast<TFmain *>(w); m && m->isVisible()) {
                main_ = m;
                // Bare Xvfb has no window manager to maximise it.
                if (QScreen *screen = m->screen())
                    m->setGeometry(screen->availableGeometry());
                return true;
            }
        }
        return false;
    }

    // Walks only one menu level deep. Submenus, checkable toggles, separators and disabled items
    // are skipped, as are the exit command, which ends the run, and the help command.
    void collectCommands()
    {
        // 帮助主题 hands the manual to the desktop's browser: no window of ours.
        for (QAction *menuAction : main_->menuBar()->actions()) {
            if (!menuAction->menu())
                continue;
            for (QAction *a : menuAction->menu()->actions()) {
                if (a->isSeparator() || a->menu() || a->isCheckable() || !a->isEnabled())
                    continue;
                if (a->objectName() == QStringLiteral("退出系统") || a->objectName() == QStringLiteral("帮助主题"))
                    continue;
                commands_.append(a);
            }
        }
        std::printf("smoke: %lld commands to open\n", static_cast<long long>(commands_.size()));
        std::fflush(stdout);
    }

    // Once the list is empty, the exit command is triggered from the main window by name, and the
    // run ends through its confirmation dialog.
    void nextCommand()
    {
        if (commands_.isEmpty()) {
            command_ = QStringLiteral("退出系统");
            QMetaObject::invokeMethod(main_->command(command_), &QAction::trigger, Qt::QueuedConnection);
            enter(Stage::Exiting, kWindowMs);
            return;
        }
        QPointer<QAction> a = commands_.takeFirst();
        // A deleted or now-disabled action is dropped without a fault. The stage stays Next, so
        // the following tick tries the next command.
        if (!a || !a->isEnabled())
            return;
        command_ = a->text();
        // Cleared so that Opening cannot mistake the previous command's window for the new one.
        window_ = nullptr;
        QMetaObject::invokeMethod(a.data(), &QAction::trigger, Qt::QueuedConnection);
        enter(Stage::Opening, kWindowMs);
    }

    void messageBox(QMessageBox *box)
    {
        // A box whose queued click has not yet run is seen again on the next tick; without this
        // check it would be clicked and counted as a fault twice.
        if (handled_ == box)
            return; // its queued click has not run yet
        handled_ = box;
        // Closing a window may ask whether to save: the answer is No.
        if (stage_ == Stage::Closing && box->button(QMessageBox::Cancel)) {
            std::printf("smoke: %s: answered No to \"%s\"\n", qPrintable(command_), qPrintable(box->text()));
            std::fflush(stdout);
            click(box->button(QMessageBox::Cancel));
            return;
        }
        fault(QStringLiteral("message \"%1\"").arg(box->text().simplified()));
        shot(box, where() + QStringLiteral("_message"));
        // Prefers Cancel so that a question box is declined, and falls back to Ok for plain
        // notices. The deadline is then reset so the wait for this answer does not eat into the
        // stage's time.
        QAbstractButton *b = box->button(QMessageBox::Cancel);
        click(b ? b : box->button(QMessageBox::Ok));
        deadline_.setRemainingTime(kWindowMs);
    }

    void timedOut()
    {
        switch (stage_) {
        // Only a window that never appears can be recovered from, by going on to the next command.
        case Stage::Opening:
            fault(QStringLiteral("no window opened"));
            enter(Stage::Next, kWindowMs);
            return;
        default:
            // Nothing sensible can follow a step that hangs.
            fault(QStringLiteral("stuck waiting (step %1)").arg(static_cast<int>(stage_)));
            // std::_Exit skips destructors and stream flushing, so every stream is flushed first
            // to keep the fault lines already written.
            std::fflush(nullptr);
            std::_Exit(1);
        }
    }

    QString where() const { return command_.isEmpty() ? QStringLiteral("start-up") : command_; }

    void fault(const QString &what)
    {
        ++faults_;
        std::fprintf(stderr, "smoke: FAULT %s: %s\n", qPrintable(where()), qPrintable(what));
        std::fflush(stderr);
    }

    void shot(QWidget *w, const QString &name)
    {
        QString file = name;
        file.replace(QLatin1Char('/'), QLatin1Char('_'));
        // Numbers shots in order with two zero-padded digits, for example the first shot of the
        // server login is saved as 01_server.png. Slashes are replaced because a command text
        // containing '/' would otherwise become a subfolder.
        file = QStringLiteral("%1_%2.png").arg(++shots_, 2, 10, QLatin1Char('0')).arg(file);
        if (!w->grab().save(QDir(folder_).filePath(file)))
            fault(QStringLiteral("screenshot %1 not saved").arg(file));
    }

    // Queued, so the button is clicked after the timer's slot returns and any exec it opens does
    // not block the timer.
    static void click(QAbstractButton *b)
    {
        if (b)
            QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
    }

    QString folder_;
    QString server_;
    QTimer timer_;
    QDeadlineTimer deadline_;
    Stage stage_ = Stage::Server;
    QPointer<TFmain> main_;
    QList<QPointer<QAction>> commands_;
    QString command_;
    QPointer<QWidget> window_;
    QPointer<QMessageBox> handled_;
    bool subWindow_ = false;
    int settle_ = 0;
    int shots_ = 0;
    int faults_ = 0;
};

// Created at most once and never deleted; SmokeExitStatus reads it after the event loop has ended.
SmokeDriver *driver = nullptr;

} // namespace

void StartSmokeDriver()
{
    const QString folder = qEnvironmentVariable("VELMORA_SMOKE");
    // A second call, or a missing or empty folder variable, leaves things as they are.
    if (!folder.isEmpty() && !driver)
        driver = new SmokeDriver(folder);
}

int SmokeExitStatus(int status)
{
    // Without a driver the status passes through unchanged, so ordinary runs are unaffected.
    if (!driver)
        return status;
    if (!driver->succeeded()) {
        std::fprintf(stderr, "smoke: FAILED\n");
        return 1;
    }
    std::printf("smoke: all windows opened and closed\n");
    return status;
}
