// The stand-in IDE's main window: a menu that runs the components, an
// output pane and a status bar with the pane "Main" and its progress.
#pragma once

#include <QMainWindow>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace hostide {
class Host;
}

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(hostide::Host &host, QWidget *parent = nullptr);
    ~MainWindow() override;

    void showOptions();
    // File -> Open MSI/MSM...: asks for a package, then openPackage().
    void chooseAndOpenPackage();
    // Runs the Open MSI/MSM wizard on a package; returns its lResult (-1
    // when the wizard could not be called).
    int openPackage(const QString &path);
    // File -> Open Transform...: asks for a transform, then openTransform().
    void chooseAndOpenTransform();
    // Runs the Open MST wizard with an empty base package and transform
    // list; prints and returns its lResult (-1 when it could not be called).
    int openTransform(const QString &path);
    void output(const QString &text);

private:
    hostide::Host &m_host;
    QLabel *m_main;
    QProgressBar *m_progress;
    QPlainTextEdit *m_output;
};
