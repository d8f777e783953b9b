#pragma once
// The program's application object: what slipped past every window's guard is
// told through the dialog service, and the program keeps running.
#include <QApplication>

class DialogService;

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    void setDialogs(DialogService *dialogs) { dialogs_ = dialogs; }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    DialogService *dialogs_ = nullptr;
};
