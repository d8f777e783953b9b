// The host program end to end: its menu opens the options sheet of the
// real component, which reads and writes the host's settings file.
#include "mainwindow.h"

#include "hostide/host.h"

#include "com/registry.h"
#include "com/tempregistry.h"
#include "fakedialogs.h"
#include "modal.h"
#include "plinth/propsheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <gtest/gtest.h>

// Registers the component, opens the options sheet from the main window's menu, and changes one
// control before OK. The test then checks that the settings file and the log show the result, and
// that a missing component is reported.
TEST(HostProgram, OptionsMenuOpensTheSheetAndSavesToTheSettingsFile)
{
    TempRegistry registry;
    QTemporaryDir dir;
    FakeDialogs dialogs;
    hostide::Host host(dir.filePath("ide.ini"));
    ASSERT_EQ(host.registerObjects("hostide"), S_OK);
    com::registry::writeString(HKEY_LOCAL_MACHINE, "Software\\Karrowin\\Developer\\8.0", "Install Location",
                               dir.path().toStdString());
    host.setValue("ProgramFolder", dir.path());
    // The library is closed right after registering. The window reaches the component only through
    // the registered class.
    void *lib = dlopen(DORVANE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(reinterpret_cast<PFN_DllRegisterServer>(dlsym(lib, "DllRegisterServer"))(), S_OK);
    dlclose(lib);

    MainWindow window(host);
    auto *action = window.findChild<QAction *>(QStringLiteral("actionOptions"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Main"))->text(), QStringLiteral("Ready"));

    // Makes the StopBuildOnError write fail. Its message must end the log while the HelpOnTop
    // change still reaches the file.
    host.failOn("OptionSettings.put_StopBuildOnError", MAKE_HRESULT(1, FACILITY_ITF, 1999), "store offline");
    runModal([&] { action->trigger(); return 0; }, [&](QWidget *w) {
        auto *sheet = qobject_cast<CKRPropertySheetEx *>(w);
        ASSERT_NE(sheet, nullptr);
        // Clicks control 202 on the active page, then presses button 1, the IDOK value.
        qobject_cast<QAbstractButton *>(sheet->GetActivePage()->GetDlgItem(202))->click();
        sheet->PressButton(1);
    });
    // A second Host reads the settings file again, which shows the value was saved to disk, not
    // only held in memory.
    hostide::Host reread(dir.filePath("ide.ini"));
    EXPECT_EQ(reread.number("HelpOnTop"), -1);
    QFile log(dir.filePath("kride.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().endsWith(": store offline\n"));

    // Without the component the menu reports why.
    RegDeleteTree(HKEY_CLASSES_ROOT, "KRWI.ToolsOptions");
    action->trigger();
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_TRUE(dialogs.messages().back().text.contains(QStringLiteral("Invalid class string")));
    EXPECT_TRUE(window.findChild<QPlainTextEdit *>(QStringLiteral("output"))->toPlainText().contains(
        QStringLiteral("Finding KRWI.ToolsOptions failed")));
}
