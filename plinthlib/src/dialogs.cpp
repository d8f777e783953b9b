/*
 * Implements the dialog service with Qt dialogs, plus the free helpers that send every prompt
 * through it. dialogs() returns the installed service when one is set and the built-in QtDialogs
 * otherwise, so tests can supply their own answers through setDialogService. MessageBox, OpenFile,
 * KRBrowseForFolder and CDragDropExplorerFileFolder all call through dialogs(), converting flags,
 * pipe filters and results on the way.
 */
#include "plinth/dialogs.h"
#include "plinth/module.h"
#include "plinth/propsheet.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace {

class QtDialogs final : public plinth::DialogService {
public:
    int messageBox(QWidget *parent, const QString &text, const QString &caption, unsigned type) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setText(text);
        // The high nibble of type picks the icon. For example, 0x34 (MB_YESNO |
        // MB_ICONEXCLAMATION) gives a warning icon; an unknown value shows no icon.
        switch (type & 0xF0) {
        case plinth::MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
        case plinth::MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case plinth::MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case plinth::MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        // The low nibble picks the buttons; any value other than MB_OKCANCEL or MB_YESNO gets a
        // single OK button.
        switch (type & 0xF) {
        case plinth::MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case plinth::MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        default: box.setStandardButtons(QMessageBox::Ok); break;
        }
        // Any result other than Cancel, Yes or No, Ok included, maps to IDOK.
        switch (box.exec()) {
        case QMessageBox::Cancel: return IDCANCEL;
        case QMessageBox::Yes: return IDYES;
        case QMessageBox::No: return IDNO;
        default: return IDOK;
        }
    }

    std::optional<QString> browseForFolder(QWidget *parent, const QString &title, const QString &folder) override
    {
        // An empty result means the user cancelled; a chosen folder comes back with native
        // separators.
        const QString chosen = QFileDialog::getExistingDirectory(parent, title, folder);
        if (chosen.isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(chosen);
    }

    QStringList openFiles(QWidget *parent, const QString &title, const QString &filter, const QString &initialPath,
                          bool multiple) override
    {
        // In single mode a cancelled dialog yields an empty list, not a list holding one empty
        // string.
        if (multiple)
            return QFileDialog::getOpenFileNames(parent, title, initialPath, filter);
        const QString one = QFileDialog::getOpenFileName(parent, title, initialPath, filter);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }

    std::optional<QString> openFile(QWidget *parent, const plinth::OpenFileRequest &request) override
    {
        QFileDialog dialog(parent, request.title, request.initialPath, plinth::qtFilterFromPipes(request.filter));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // With mustExist only existing files can be picked; otherwise any name, new or not, may be
        // typed.
        dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
        // Qt's dialog offers no read-only choice, so hideReadOnly needs nothing.
        if (!request.defaultExtension.isEmpty())
            dialog.setDefaultSuffix(request.defaultExtension);
        // A rejected dialog and an empty selection both count as cancelled; only the first
        // selected file is returned.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(dialog.selectedFiles().first());
    }

    void showHelp(QWidget *, const QString &topic) override
    {
        if (topic.isEmpty())
            return;
        CTModule *m = CTModule::GetModule();
        // Help files are looked for in a help folder beside the current module's file, or under
        // the working directory when there is no module. An empty topic opens nothing.
        const QString dir = m ? QFileInfo(QString::fromStdString(m->ModulePath())).absolutePath() : QDir::currentPath();
        QDesktopServices::openUrl(QUrl::fromLocalFile(dir + QStringLiteral("/help/") + topic));
    }
};

// Both are process-wide, and g_service stays null until setDialogService installs a service.
QtDialogs g_qtDialogs;
plinth::DialogService *g_service = nullptr;

} // namespace

namespace plinth {

DialogService &dialogs()
{
    return g_service ? *g_service : g_qtDialogs;
}

DialogService *setDialogService(DialogService *service)
{
    // Returns the old pointer so a test can put it back afterwards; the caller keeps ownership of
    // the installed service.
    return std::exchange(g_service, service);
}

int MessageBox(QWidget *parent, const QString &text, unsigned type, const QString &caption)
{
    // With no caption and no current module, the box gets an empty title.
    QString title = caption;
    if (title.isEmpty())
        if (CTModule *m = CTModule::GetModule())
            title = m->AppName();
    return dialogs().messageBox(parent, text, title, type);
}

std::optional<QString> OpenFile(QWidget *parent, const OpenFileRequest &request)
{
    std::optional<QString> chosen = dialogs().openFile(parent, request);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    // The default extension is added only when it is set, the name has no suffix, no such file
    // exists and the name does not end in a dot. So "report" with "txt" becomes "report.txt",
    // while "report." and an existing "notes" stay as typed.
    const QFileInfo info(*chosen);
    // A trailing dot asks for no extension.
    if (!request.defaultExtension.isEmpty() && info.suffix().isEmpty() && !info.exists() &&
        !chosen->endsWith(QLatin1Char('.')))
        *chosen += QLatin1Char('.') + request.defaultExtension;
    return chosen;
}

QString qtFilterFromPipes(const QString &filter)
{
    // Parts pair up as a description and its patterns: "Text|*.txt;*.log|All|*.*||" becomes "Text
    // (*.txt *.log);;All (*.*)". The empty pair ends the loop, and a lone trailing part is
    // ignored.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        QString patterns = parts[i + 1];
        if (description.isEmpty() && patterns.isEmpty())
            break;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace plinth

bool KRBrowseForFolder(QWidget *window, const QString &title, QString &folder)
{
    // folder serves as the starting folder and is overwritten only when the user chose one.
    const auto chosen = plinth::dialogs().browseForFolder(window, title, folder);
    if (!chosen)
        return false;
    folder = *chosen;
    return true;
}

// The fourth argument is ignored.
CDragDropExplorerFileFolder::CDragDropExplorerFileFolder(QWidget *owner, int browseKind, const QString &filter,
                                                         const QString &, const QString &initialPath)
    : m_owner(owner), m_kind(browseKind), m_filter(filter), m_initialPath(initialPath)
{
}

CDragDropExplorerFileFolder::~CDragDropExplorerFileFolder() = default;

QStringList CDragDropExplorerFileFolder::GetArrayOfFiles(bool multiple)
{
    // After the first call the stored result is returned, even if multiple differs or the first
    // dialog was cancelled.
    if (m_shown)
        return m_files;
    m_shown = true;
    // Folder mode ignores both multiple and the filter, and yields at most one folder.
    if (m_kind == BrowseFolders) {
        QString folder = m_initialPath;
        if (KRBrowseForFolder(m_owner, QString(), folder))
            m_files = QStringList{folder};
    } else {
        m_files = plinth::dialogs().openFiles(m_owner, QString(), plinth::qtFilterFromPipes(m_filter), m_initialPath,
                                             multiple);
    }
    return m_files;
}
