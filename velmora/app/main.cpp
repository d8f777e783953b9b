/*
 * Starts the desktop program: it creates the application object and the shared services, gathers
 * them into one AppContext, and fills a WindowCatalog with every window group. It then hands
 * context and catalog to RunStartup. If startup returns a main window, that window is shown and
 * the Qt event loop runs until the program quits. If it returns none, the program ends at once.
 * Both ways out pass through SmokeExitStatus.
 */
#include "database.h"
#include "app_context.h"
#include "basedata_windows.h"
#include "dialogs.h"
#include "goods_bill_window.h"
#include "guarded_application.h"
#include "mainwindow.h"
#include "money_bill_window.h"
#include "number_windows.h"
#include "repair_windows.h"
#include "reports.h"
#include "smoke.h"
#include "startup.h"
#include "tfdata.h"
#include "wage_windows.h"
#include "window_catalog.h"

#include <QApplication>

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    GuardedApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quenlo"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    RegSetting settings;
    QtDialogService dialogs;
    app.setDialogs(&dialogs); // what slips past every window is told, and the program goes on
    Clock clock;
    TFData data;
    // The services are locals of main, so they stay alive for as long as the event loop and every
    // window run.
    AppContext context{data, dialogs, settings, clock, {}, QApplication::applicationDirPath(), {}};
    WindowCatalog catalog;
    // Every group is registered before RunStartup, so the catalog is complete before any window
    // can be opened through it.
    registerShellWindows(catalog);
    registerBasedataWindows(catalog);
    registerGoodsWindows(catalog);
    registerMoneyWindows(catalog);
    registerReportWindows(catalog);
    registerRepairWindows(catalog);
    registerNumberWindows(catalog);
    registerWagesWindows(catalog);

    StartSmokeDriver(); // only for the desktop smoke test
    std::unique_ptr<TFmain> main = RunStartup(context, catalog);
    // Startup gave no main window, so the event loop never starts and the program ends with status
    // 0 passed through SmokeExitStatus.
    if (!main)
        return SmokeExitStatus(0);
    main->showMaximized();
    // Panels are restored only after the window is shown maximized, so they are laid out against
    // the final window size.
    main->restorePanels();
    return SmokeExitStatus(app.exec());
}
