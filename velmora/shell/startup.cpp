/*
 * Runs start-up in a fixed order: resolve the program's files, show the splash, run the server
 * login, connect to the database, run the user login, then build the main window. Cancelling
 * either login or any database error returns nullptr, and the caller then ends the program.
 */
#include "startup.h"

#include "app_context.h"
#include "dialogs.h"
#include "login.h"
#include "mainwindow.h"
#include "small_dialogs.h"
#include "tfdata.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

QString FindProgramFiles(const QString &programDir)
{
    const QDir dir(programDir);
    // Either report or help beside the program marks a build tree. Otherwise, for a program in
    // /opt/v/bin the path checked is /opt/v/share/velmora.
    if (dir.exists(QStringLiteral("report")) || dir.exists(QStringLiteral("help")))
        return programDir;
    const QString shared = QDir::cleanPath(dir.filePath(QStringLiteral("../share/velmora")));
    if (QDir(shared).exists())
        return shared;
    return programDir;
}

std::unique_ptr<TFmain> RunStartup(AppContext &app, const WindowCatalog &catalog, const StartupOptions &options)
{
    app.programFolder = FindProgramFiles(app.programFolder);
    {
        // The splash lives only in this block, so it is destroyed before the server login appears.
        // No event loop is running yet, so repaint and processEvents are what draw it before the
        // blocking sleep; a splashMs of 0 or less skips the wait.
        TFlogo logo;
        logo.show();
        logo.repaint();
        QApplication::processEvents();
        if (options.splashMs > 0)
            QThread::msleep(options.splashMs);
    }

    TFLogin_server server(app.settings, app.dialogs, app.programFolder);
    if (app.dialogs.exec(&server) != QDialog::Accepted)
        return nullptr;
    // The try covers both the connection and the user login, so a DbError from either one gives
    // the same message and closes the connection.
    try {
        QApplication::processEvents();
        app.data.connect(server.connectionString());
        TFSystem_enter enter(app);
        if (app.dialogs.exec(&enter) != QDialog::Accepted)
            return nullptr;
    } catch (const DbError &e) {
        app.dialogs.message(nullptr,
                            QStringLiteral("不能打开数据库，请确认网络联接是否正常、或服务器名、用户名、密码是否正确。\r\n\r\n错误信息：") +
                                e.message(),
                            QStringLiteral("提示："), MsgIcon::Error, MsgButtons::Ok);
        app.data.ADOConnection1.close();
        return nullptr;
    }
    return std::make_unique<TFmain>(app, catalog);
}
