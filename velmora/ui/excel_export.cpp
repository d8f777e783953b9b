/*
 * Writes a data set to a new .xlsx file with libxlsxwriter and opens it with the desktop's
 * program. ExportToExcel first clears export folders older than a day. It then makes a fresh
 * folder under the temporary location and has writeWorkbook fill Book1.xlsx in it. The workbook
 * holds a header row of labels, then one row per record for each visible field whose tag is at
 * most tagLimit. Numbers are written as numeric cells in a matching format, and all other values
 * as the grid's display text. Column widths follow the longest text seen in each column. Any
 * failure ends in a single information message.
 */
#include "excel_export.h"

#include "app_context.h"
#include "dataset.h"
#include "dialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>

namespace
{
bool isNumber(const Field &f)
{
    return f.kind == ColumnKind::Money || f.kind == ColumnKind::Int || f.kind == ColumnKind::Real;
}

// The cell format that shows a number as the grid does.
QString excelFormat(const Field &f)
{
    // Money keeps "#,###.00" only when the field uses exactly that format. Any other money format
    // becomes "0.00". Int and Real use their own display format, or General when they have none.
    if (f.kind == ColumnKind::Money)
        return f.displayFormat == QLatin1String("#,###.00") ? f.displayFormat : QStringLiteral("0.00");
    return f.displayFormat.isEmpty() ? QStringLiteral("General") : f.displayFormat;
}

// The wait cursor is restored when the guard leaves scope, including on an early return or an
// exception.
struct CursorGuard {
    CursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorGuard() { QApplication::restoreOverrideCursor(); }
};
} // namespace

bool writeWorkbook(const DataSet &ds, int tagLimit, const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    if (!sheet) {
        workbook_close(book);
        return false;
    }
    bool ok = true;
    // A failed write only clears ok and does not stop. The row loop then stops at the next row,
    // and the workbook is still closed so its memory is freed.
    auto check = [&ok](lxw_error e) {
        if (e != LXW_NO_ERROR)
            ok = false;
    };

    const QList<Field> &fields = ds.fields();
    QList<int> columns;
    // A field with a tag above tagLimit is left out. For example, with tagLimit 0 a field tagged 1
    // never appears.
    for (int f = 0; f < fields.size(); ++f)
        if (fields[f].visible && fields[f].tag <= tagLimit)
            columns << f;

    // Formats belong to the workbook and are freed with it.
    QList<lxw_format *> formats;
    for (int f : columns) {
        // formats runs parallel to columns. A non-number column gets nullptr, which is the default
        // cell format.
        lxw_format *fmt = nullptr;
        if (isNumber(fields[f])) {
            fmt = workbook_add_format(book);
            format_set_num_format(fmt, excelFormat(fields[f]).toUtf8().constData());
        }
        formats << fmt;
    }

    QList<int> widths;
    for (int c = 0; c < columns.size(); ++c) {
        const QByteArray label = fields[columns[c]].label().toUtf8();
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), label.constData(), nullptr));
        widths << int(fields[columns[c]].label().size());
    }
    for (int row = 0; row < ds.recordCount() && ok; ++row) {
        // Data starts on sheet row 1 because row 0 holds the labels.
        const auto r = lxw_row_t(row + 1);
        for (int c = 0; c < columns.size(); ++c) {
            const int f = columns[c];
            const Field &fd = fields[f];
            const auto col = lxw_col_t(c);
            const QVariant v = ds.valueAt(row, f);
            QString text;
            // A null value or an empty string leaves the cell blank and does not change the column
            // width.
            if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
                continue; // an empty cell
            } else if (fd.kind == ColumnKind::Bool) {
                text = v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
            } else if (isNumber(fd)) {
                const double number =
                    fd.kind == ColumnKind::Money ? v.value<Money>().toDouble() : v.toDouble();
                check(worksheet_write_number(sheet, r, col, number, formats[c]));
                // The number is written raw, so the width is measured from the grid's display
                // text, which includes the thousands separators.
                widths[c] = std::max(widths[c], int(ds.displayText(row, f).size()));
                continue;
            } else {
                text = ds.displayText(row, f);
            }
            check(worksheet_write_string(sheet, r, col, text.toUtf8().constData(), nullptr));
            widths[c] = std::max(widths[c], int(text.size()));
        }
    }
    // Width is the longest text length times 1.6 plus 2, clamped to between 8 and 60. For example,
    // 10 characters give 18, 3 give 6.8 (raised to 8), and 50 give 82 (cut to 60).
    for (int c = 0; c < columns.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::clamp(widths[c] * 1.6 + 2, 8.0, 60.0),
                             nullptr);

    // Closing is what writes the file, so its error counts too. The book is freed either way.
    check(workbook_close(book));
    return ok;
}

// Each export stays for the spreadsheet program to read after we return; those
// a day old are read by now, so a program running for weeks does not fill the
// temporary folder.
static void removeOldExports(const QString &temp)
{
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo &old :
         QDir(temp).entryInfoList({QStringLiteral("velmora-export-*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        if (old.lastModified() < dayAgo)
            QDir(old.absoluteFilePath()).removeRecursively();
}

bool ExportToExcel(AppContext &ctx, QWidget *parent, const DataSet &ds, int tagLimit)
{
    // An inactive data set returns false without any message.
    if (!ds.isActive())
        return false;
    bool ok = false;
    {
        // This block keeps the wait cursor's scope, so the cursor is back to normal before any
        // message box appears.
        CursorGuard wait;
        // An unusable TMPDIR gives an empty path, which would mean the current folder.
        const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        if (!temp.isEmpty()) {
            removeOldExports(temp);
            QTemporaryDir dir(QDir(temp).filePath(QStringLiteral("velmora-export-XXXXXX")));
            if (dir.isValid()) {
                // The folder and file stay behind for the spreadsheet program. removeOldExports
                // deletes them after a day.
                dir.setAutoRemove(false); // the spreadsheet program reads it after we return
                const QString path = dir.filePath(QStringLiteral("Book1.xlsx"));
                // The file is only opened if it was written completely, because && skips openUrl
                // after a failed write.
                ok = writeWorkbook(ds, tagLimit, path) && ctx.dialogs.openUrl(path);
            }
        }
    }
    // A missing temporary folder, a write error and a failed open all lead to this same message.
    if (!ok)
        ctx.dialogs.message(
            parent, QStringLiteral("无法调用Mircorsoft Excel! \r\n请检查是否安装了Mircorsoft Excel。"),
            DialogService::caption(), MsgIcon::Information, MsgButtons::Ok);
    return ok;
}
