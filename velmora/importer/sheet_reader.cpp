/*
 * Picks the reader for a file by its suffix: .csv and .txt go to the text reader and have no sheet
 * names, while every other suffix is opened as an .xlsx workbook.
 */
#include "sheet_reader.h"

#include <QFileInfo>

namespace importer {

namespace {
bool isCsv(const QString &path)
{
    // Lowercased, so "DATA.CSV" and "Data.Txt" also count as text files.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("txt");
}
} // namespace

QStringList sheetNames(const QString &path, const SheetLimits &limits)
{
    return isCsv(path) ? QStringList() : detail::xlsxSheetNames(path, limits);
}

void readSheet(const QString &path, const QString &sheet, const RowSink &onRow, const SheetLimits &limits)
{
    // The size limits go only to the workbook reader.
    if (isCsv(path))
        detail::readCsv(path, onRow);
    else
        detail::readXlsx(path, sheet, onRow, limits);
}

} // namespace importer
