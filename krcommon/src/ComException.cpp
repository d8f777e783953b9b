/*
 * Turns failed host calls into CComException with the best text available, and reports exceptions
 * that handlers catch. ReportException shows a message box for a CComException whose HRESULT code
 * lies in 2000 to 2199. Every other exception is appended to kride.log in the folder named by the
 * registry's "Install Location" value, and only when that append fails does it fall back to an
 * error box. AppendToLog trims the log once an append leaves it larger than kLogLimit bytes.
 */
#include "krcommon/ComException.h"

#include "plinth/dialogs.h"

#include "com/registry.h"
#include "com/support.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// Once an append leaves the log above 20000 bytes, only its last 10000 bytes are kept, so the file
// drops to about half the limit.
constexpr qint64 kLogLimit = 20000;
constexpr qint64 kLogKeep = 10000;
constexpr int kMaxPath = 260;
constexpr int kMaxMessage = 512;

// The log folder: "Install Location" of the IDE's key.
bool logFolder(std::string *folder)
{
    HKEY key;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Karrowin\\Developer\\8.0", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char buffer[kMaxPath];
    DWORD size = sizeof buffer, type = 0;
    const LONG rc = RegQueryValueEx(key, "Install Location", nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);
    RegCloseKey(key);
    // A missing key or value counts as no folder, and so does a value of any type other than
    // REG_SZ.
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return false;
    *folder = buffer;
    return true;
}
} // namespace

CComException::CComException(HRESULT hr, const std::string &description) : CException(description, hr) {}

std::string CComException::Describe(HRESULT hr, IUnknown *object, REFIID iid)
{
    // The failing object's own description is tried first; the system text for hr is used only
    // when the object left none.
    std::string text = com::takeErrorDescription(object, iid);
    if (text.empty())
        text = com::systemMessage(hr);
    if (text.empty())
        text = "Unknown error";
    return text;
}

void CheckHost(HRESULT hr, IUnknown *object, REFIID iid)
{
    if (FAILED(hr))
        throw CComException(hr, CComException::Describe(hr, object, iid));
}

bool AppendToLog(const char *file, int line, const QString &message)
{
    std::string folder;
    if (!logFolder(&folder))
        return false;
    QString path = QString::fromStdString(folder);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += QStringLiteral("kride.log");
    // A path of kMaxPath bytes or more in UTF-8 is refused before any file is opened, so the entry
    // is dropped and the caller falls back.
    if (path.toUtf8().size() >= kMaxPath)
        return false;
    // Each entry is the source file's base name, the line, a colon and the message, e.g.
    // "Sheet.cpp 42: Access denied". A newline is added when missing so that each entry ends a
    // line.
    QByteArray entry = QFileInfo(QString::fromUtf8(file)).fileName().toUtf8() + ' ' + QByteArray::number(line) +
                       ": " + message.toUtf8();
    if (!entry.endsWith('\n'))
        entry += '\n';
    {
        // The append handle closes at the end of this block, so the size read below already
        // includes the new entry.
        QFile log(path);
        if (!log.open(QIODevice::Append | QIODevice::Text) || log.write(entry) != entry.size())
            return false;
    }
    QFile log(path);
    // For example, a 20500-byte log seeks to byte 10500 and keeps bytes 10500 to 20499. A failed
    // open or seek still returns true, because the entry itself was written.
    if (log.size() <= kLogLimit)
        return true;
    // Keep only the tail; the rewrite replaces the file in one step.
    if (!log.open(QIODevice::ReadOnly) || !log.seek(log.size() - kLogKeep))
        return true;
    const QByteArray tail = log.read(kLogKeep);
    log.close();
    // QSaveFile writes to a temporary file and replaces the log only on commit, so a failed write
    // leaves the longer log in place.
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(tail);
        out.commit();
    }
    return true;
}

void ReportException(const std::exception &e, const char *file, int line)
{
    if (const auto *com = dynamic_cast<const CComException *>(&e)) {
        // HRESULT_CODE keeps the low 16 bits, so only the code part is compared and the facility
        // and severity are ignored.
        const int code = HRESULT_CODE(com->GetHResult());
        if (code >= 2000 && code <= 2199) {
            // With no caption given, the box takes the current module's name as its title.
            plinth::MessageBox(nullptr, QString::fromStdString(com->GetErrorMessage()), plinth::MB_ICONEXCLAMATION);
            return;
        }
    }
    // The text is cut to kMaxMessage characters, both for the log and for the fallback box.
    const QString message = QString::fromUtf8(e.what()).left(kMaxMessage);
    if (AppendToLog(file, line, message))
        return;
    // Reached only when the entry could not be logged. An empty message, as ReportUnknownException
    // produces, shows a fixed text instead.
    plinth::MessageBox(nullptr,
                       message.isEmpty() ? QStringLiteral("Unknown exception encountered when trying to log exception")
                                         : message,
                       plinth::MB_ICONERROR, QStringLiteral("Error"));
}

void ReportUnknownException(const char *file, int line)
{
    // An empty runtime_error carries no text, so this always takes the log path with an empty
    // message.
    ReportException(std::runtime_error(std::string()), file, line);
}
