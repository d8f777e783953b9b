// The stand-in IDE: serves its host objects, registers the components it
// finds and runs them from its menu.
#include "mainwindow.h"

#include "hostide/host.h"

#include "com/registry.h"
#include "com/util.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QStandardPaths>

#include <dlfcn.h>

#include <cstdio>

namespace {

// Loads the library, runs its DllRegisterServer, then unloads it again, so only the registration
// it wrote lasts. RTLD_NOW resolves every symbol at load time, so a missing dependency fails here
// with dlerror's text. A library that lacks the entry point gives CO_E_ERRORINDLL.
HRESULT registerComponent(const QString &path)
{
    void *lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "hostide: cannot load %s: %s\n", qPrintable(path), dlerror());
        return CO_E_DLLNOTFOUND;
    }
    auto reg = reinterpret_cast<PFN_DllRegisterServer>(dlsym(lib, "DllRegisterServer"));
    const HRESULT hr = reg ? reg() : CO_E_ERRORINDLL;
    dlclose(lib);
    return hr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // These names must be set before any QStandardPaths::writableLocation call below, because
    // those paths are built from them.
    QApplication::setOrganizationName(QStringLiteral("Karrowin"));
    QApplication::setApplicationName(QStringLiteral("hostide"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in IDE for the Karrowin Developer components"));
    parser.addHelpOption();
    QCommandLineOption settings(QStringLiteral("settings"), QStringLiteral("The IDE's settings file."),
                                QStringLiteral("file"));
    QCommandLineOption reg(QStringLiteral("register"), QStringLiteral("Register a component library (repeatable)."),
                           QStringLiteral("library"));
    parser.addOption(settings);
    parser.addOption(reg);
    parser.process(app);

    // COM is set up before Host is constructed, since the host registers class objects.
    CoInitialize(nullptr);
    // Precedence is the --settings option, then HOSTIDE_SETTINGS, then hostide.ini in the
    // application's config folder. mkpath makes sure that folder exists.
    QString settingsFile = parser.value(settings);
    if (settingsFile.isEmpty())
        settingsFile = qEnvironmentVariable("HOSTIDE_SETTINGS");
    if (settingsFile.isEmpty())
        settingsFile = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                       QStringLiteral("/hostide.ini");
    QDir().mkpath(QFileInfo(settingsFile).absolutePath());

    int rc = 0;
    {
        hostide::Host host(settingsFile);
        // Each default is written only when the setting is empty, so values the user has set
        // survive restarts.
        if (host.text(QStringLiteral("ProgramFolder")).isEmpty())
            host.setValue(QStringLiteral("ProgramFolder"), QApplication::applicationDirPath() + QStringLiteral("/program"));
        if (host.text(QStringLiteral("ValidationFolder")).isEmpty())
            host.setValue(QStringLiteral("ValidationFolder"),
                          QApplication::applicationDirPath() + QStringLiteral("/program/validation"));
        // A fresh IDE searches one merge module folder of its own.
        if (host.text(QStringLiteral("MsmLocations")).isEmpty()) {
            const QString msm =
                QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/MergeModules");
            QDir().mkpath(msm);
            host.setValue(QStringLiteral("MsmLocations"), msm);
        }
        // Returns nullopt when the dialog is cancelled. executeCommand then leaves the text and
        // its result flag unchanged.
        host.chooseCrossmendDatabase = [](const QString &current) -> std::optional<QString> {
            bool ok = false;
            const QString chosen = QInputDialog::getText(nullptr, QStringLiteral("Crossmend"),
                                                         QStringLiteral("Conflict database connection:"),
                                                         QLineEdit::Normal, current, &ok);
            return ok ? std::optional<QString>(chosen) : std::nullopt;
        };
        if (host.text(QStringLiteral("TemplateFolder")).isEmpty())
            host.setValue(QStringLiteral("TemplateFolder"), QApplication::applicationDirPath() + QStringLiteral("/templates"));
        if (host.text(QStringLiteral("ProjectLocation")).isEmpty())
            host.setValue(QStringLiteral("ProjectLocation"),
                          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                              QStringLiteral("/Karrowin Projects"));
        // Created even when the user set the location, so the folder is always there.
        QDir().mkpath(host.text(QStringLiteral("ProjectLocation")));
        QString logFolder = host.text(QStringLiteral("LogFolder"));
        if (logFolder.isEmpty()) {
            logFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/log");
            host.setValue(QStringLiteral("LogFolder"), logFolder);
        }
        QDir().mkpath(logFolder);
        // Where the components append their log "kride.log".
        com::registry::writeString(HKEY_LOCAL_MACHINE, "Software\\Karrowin\\Developer\\8.0", "Install Location",
                                   logFolder.toStdString());
        host.registerObjects(QApplication::applicationFilePath().toStdString());
        host.failFromText(qEnvironmentVariable("HOSTIDE_FAIL"));

        // A built library is added only when no --register option was given, its ProgID is not yet
        // registered, and the file exists. The second test checks parser.values(reg) rather than
        // components, so adding the first library does not block the second.
        QStringList components = parser.values(reg);
        const QString built = QStringLiteral(HOSTIDE_COMPONENT_DIR "/dorvane.so");
        if (components.isEmpty() && !com::registry::keyExists(HKEY_CLASSES_ROOT, "KRWI.ToolsOptions") &&
            QFileInfo::exists(built))
            components << built;
        const QString wizard = QStringLiteral(HOSTIDE_QUISTRAL_DIR "/quistral.so");
        if (parser.values(reg).isEmpty() && !com::registry::keyExists(HKEY_CLASSES_ROOT, "KRWI.MSIWizard") &&
            QFileInfo::exists(wizard))
            components << wizard;

        // The window is created before registering, so every result appears in its output pane.
        // Each code prints as eight hex digits; S_OK prints as 00000000.
        MainWindow window(host);
        for (const QString &c : components) {
            const HRESULT hr = registerComponent(QFileInfo(c).absoluteFilePath());
            window.output(QStringLiteral("Registering %1: 0x%2").arg(c).arg(quint32(hr), 8, 16, QLatin1Char('0')));
        }
        window.output(QStringLiteral("Settings: %1").arg(settingsFile));
        window.output(QStringLiteral("Log folder: %1").arg(logFolder));
        window.output(QStringLiteral("Registry: %1").arg(QString::fromStdString(com::registry::filePath())));
        window.show();
        rc = app.exec();
        // Revoked after the event loop ends and while the host is still alive.
        host.revoke();
    }
    // Unloads the component libraries that COM no longer needs, before COM is shut down.
    CoFreeUnusedLibraries();
    CoUninitialize();
    return rc;
}
