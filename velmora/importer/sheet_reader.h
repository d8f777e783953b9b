#pragma once
// Reading a shop's existing lists: the rows of an .xlsx sheet or a .csv file
// as text, one row at a time, so that a long sheet is never held whole.
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace importer {

// What a file may hold before it is refused unread: a spreadsheet is a zip,
// and a small zip can unpack to gigabytes.
struct SheetLimits {
    qint64 maxEntries = 1000;
    qint64 maxUnpackedBytes = qint64(256) << 20;
};

// A file that cannot be read; the message is the user's.
class SheetError : public std::runtime_error
{
public:
    explicit SheetError(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

// A row: its number in the file (1 for the first) and its cells as text.
// Numbers as written (an IMEI stored as a number keeps every digit), booleans
// as 是/否, dates as yyyy-MM-dd (with the time when there is one). Return
// false to stop reading.
using RowSink = std::function<bool(int row, const QStringList &cells)>;

// The sheets of an .xlsx file in their order; a .csv file has none.
QStringList sheetNames(const QString &path, const SheetLimits &limits = {});

// Reads the named sheet (the first when the name is empty) of an .xlsx file,
// or a .csv file (UTF-8 when it has a BOM or is valid UTF-8, else GB18030;
// comma, semicolon or tab, told by the first line).
void readSheet(const QString &path, const QString &sheet, const RowSink &onRow, const SheetLimits &limits = {});

namespace detail {
void readCsv(const QString &path, const RowSink &onRow);
void readXlsx(const QString &path, const QString &sheet, const RowSink &onRow, const SheetLimits &limits);
QStringList xlsxSheetNames(const QString &path, const SheetLimits &limits);
} // namespace detail

} // namespace importer
