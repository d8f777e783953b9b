// Reading spreadsheets: CSV in either encoding and any of three separators,
// xlsx cells of every kind, the limits that refuse a file before unpacking it.
#include "imei_check.h"
#include "sheet_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace importer;

namespace {

// Keeps the row numbers and cells in the order the reader delivered them, so a skipped blank row
// shows as a gap in rows.
struct Read {
    QList<int> rows;
    QList<QStringList> cells;
};

// Collects every row: the callback returns true to keep reading. An empty sheet name and default
// limits are passed unless a test gives others.
Read readAll(const QString &path, const QString &sheet = {}, const SheetLimits &limits = {})
{
    Read r;
    readSheet(path, sheet, [&r](int row, const QStringList &cells) {
        r.rows << row;
        r.cells << cells;
        return true;
    }, limits);
    return r;
}

class SheetReaderTest : public ::testing::Test
{
protected:
    // Writes the bytes unchanged, unlike a text helper, so each case picks its own encoding and
    // line endings.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

QByteArray gb18030(const QString &text)
{
    QStringEncoder enc("GB18030");
    // The test fails if this Qt build has no GB18030 codec.
    EXPECT_TRUE(enc.isValid());
    return enc.encode(text);
}

TEST_F(SheetReaderTest, CsvEncodingsSeparatorsAndQuotes)
{
    const QString text = QStringLiteral("商品编号,商品名称\n");
    struct Case {
        const char *what;
        QByteArray bytes;
        QList<int> rows;
        QList<QStringList> cells;
    };
    // The BOM is not part of the first cell. Semicolons and tabs are found as separators without
    // being named. The blank third line of the quoted case gives no callback but row 4 keeps its
    // number, and "last," gives a trailing empty cell.
    const QList<Case> cases{
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + text.toUtf8() + QStringLiteral("G1,诺基亚N70\n").toUtf8(), {1, 2},
         {{"商品编号", "商品名称"}, {"G1", "诺基亚N70"}}},
        {"UTF-8 without BOM, semicolons, CR LF, no final line break",
         QStringLiteral("编号;名称\r\nG1;摩托罗拉\r\nG2;\"a;b\"").toUtf8(), {1, 2, 3},
         {{"编号", "名称"}, {"G1", "摩托罗拉"}, {"G2", "a;b"}}},
        {"GB18030, tabs", gb18030(QStringLiteral("编号\t名称\nG1\t三星 E708\n")), {1, 2}, {{"编号", "名称"}, {"G1", "三星 E708"}}},
        {"quotes holding separators, doubled quotes and line breaks; a blank line keeps its number",
         QStringLiteral("a,b\n\"x, \"\"y\"\"\",\"two\nlines\"\n\nlast,\n").toUtf8(), {1, 2, 4},
         {{"a", "b"}, {"x, \"y\"", "two\nlines"}, {"last", ""}}},
        {"an empty quoted field", QByteArray("a,\"\",c\n"), {1}, {{"a", "", "c"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = readAll(write(QStringLiteral("t.csv"), c.bytes));
        EXPECT_EQ(r.rows, c.rows);
        EXPECT_EQ(r.cells, c.cells);
    }
}

TEST_F(SheetReaderTest, CsvLongerThanOneReadAndStoppedEarly)
{
    // Rows straddle the reader's 64 KB pieces, a GB18030 character among them.
    QString text = QStringLiteral("编号,名称\n");
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("G%1,手机型号%1\n").arg(i);
    const QString path = write(QStringLiteral("long.csv"), gb18030(text));
    const Read r = readAll(path);
    // 5000 data rows plus the header. Index 4000 holds G3999 because index 0 is the header.
    ASSERT_EQ(r.rows.size(), 5001);
    EXPECT_EQ(r.cells[4000], (QStringList{"G3999", "手机型号3999"}));

    int seen = 0;
    // The callback returns false once seen reaches 3, so reading stops there instead of running to
    // 5001.
    readSheet(path, {}, [&seen](int, const QStringList &) { return ++seen < 3; });
    EXPECT_EQ(seen, 3);
}

// A workbook as a spreadsheet program writes it; `inlineStrings` as one that
// streams its rows does.
QString workbook(const QString &path, bool inlineStrings)
{
    // In constant_memory mode libxlsxwriter writes strings inline and needs rows in increasing
    // order, which is why the cells below are written row by row.
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new_opt(file.constData(), &options);
    lxw_worksheet *first = workbook_add_worksheet(wb, "商品");
    lxw_worksheet *stock = workbook_add_worksheet(wb, "库存");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *stamp = workbook_add_format(wb);
    format_set_num_format(stamp, "yyyy/m/d h:mm");
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");

    worksheet_write_string(first, 0, 0, "IMEI号", nullptr);
    worksheet_write_string(first, 0, 1, "进价", nullptr);
    worksheet_write_string(first, 0, 2, "主推机型", nullptr);
    worksheet_write_string(first, 0, 3, "日期", nullptr);
    worksheet_write_string(first, 0, 4, "时间", nullptr);
    // The IMEI is stored as a number and is expected back as all 15 digits.
    worksheet_write_number(first, 1, 0, 490154203237518.0, nullptr);
    worksheet_write_number(first, 1, 1, 1499.5, money);
    // Booleans are expected back as 是 and 否.
    worksheet_write_boolean(first, 1, 2, 1, nullptr);
    lxw_datetime day{2026, 3, 5, 0, 0, 0};
    worksheet_write_datetime(first, 1, 3, &day, date);
    lxw_datetime at{2026, 3, 5, 18, 30, 0};
    worksheet_write_datetime(first, 1, 4, &at, stamp);
    // Row 3 left empty; row 4 has its only cell in the third column.
    worksheet_write_boolean(first, 3, 2, 0, nullptr);
    worksheet_write_string(stock, 0, 0, "仓库", nullptr);
    worksheet_write_string(stock, 1, 0, "门市", nullptr);
    // The file is only written at close, so the path is valid only if this succeeds.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return path;
}

// The sheet is read both with shared and with inline strings. Reading without a sheet name gives
// the first sheet. The empty row 3 is skipped, and row 4 is padded with empty cells up to its one
// cell in the third column.
TEST_F(SheetReaderTest, XlsxCellsOfEveryKind)
{
    for (const bool inlineStrings : {false, true}) {
        SCOPED_TRACE(inlineStrings ? "inline strings" : "shared strings");
        const QString path = workbook(dir.filePath(QStringLiteral("w%1.xlsx").arg(inlineStrings)), inlineStrings);
        EXPECT_EQ(sheetNames(path), (QStringList{"商品", "库存"}));
        const Read r = readAll(path);
        EXPECT_EQ(r.rows, (QList<int>{1, 2, 4}));
        ASSERT_EQ(r.cells.size(), 3);
        EXPECT_EQ(r.cells[0], (QStringList{"IMEI号", "进价", "主推机型", "日期", "时间"}));
        // The money format is dropped, the date cell comes back as a date only, and the time cell
        // gains seconds.
        EXPECT_EQ(r.cells[1], (QStringList{"490154203237518", "1499.5", "是", "2026-03-05", "2026-03-05 18:30:00"}));
        EXPECT_EQ(r.cells[2], (QStringList{"", "", "否"}));

        const Read stock = readAll(path, QStringLiteral("库存"));
        EXPECT_EQ(stock.cells, (QList<QStringList>{{"仓库"}, {"门市"}}));
    }
}

// The lambda returns an empty string when no SheetError is thrown, so a read that wrongly succeeds
// fails the comparisons. A missing CSV is only required to give some message.
TEST_F(SheetReaderTest, RefusedFiles)
{
    const QString path = workbook(dir.filePath(QStringLiteral("w.xlsx")), false);
    auto refusal = [](const std::function<void()> &read) {
        try {
            read();
        } catch (const SheetError &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal([&] { readAll(path, QStringLiteral("价格")); }), QStringLiteral("文件中没有工作表“价格”。"));
    // Three entries and 200 unpacked bytes are below what this workbook has, so each limit alone
    // refuses it.
    EXPECT_TRUE(refusal([&] { readAll(path, {}, SheetLimits{.maxEntries = 3}); }).contains(QStringLiteral("条目太多")));
    EXPECT_TRUE(refusal([&] { readAll(path, {}, SheetLimits{.maxUnpackedBytes = 200}); }).contains(QStringLiteral("解压后超过")));
    const QString text = write(QStringLiteral("plain.xlsx"), "not a zip at all");
    EXPECT_EQ(refusal([&] { readAll(text); }), QStringLiteral("文件不是有效的Excel文件（.xlsx）。"));
    EXPECT_FALSE(refusal([&] { readAll(dir.filePath(QStringLiteral("missing.csv"))); }).isEmpty());
}

// Only exactly 15 digits after trimming are judged. Shorter, longer, or non-digit input gives -1
// and no warning. A 15-digit value whose last digit differs from the computed one warns, such as
// 490154203237517, whose digit should be 8.
TEST(ImeiCheckDigit, OnlyFifteenDigitsAreJudged)
{
    struct Case {
        const char *imei;
        int digit;
        bool warned;
    };
    const Case cases[] = {
        {"490154203237518", 8, false}, {"490154203237517", 8, true}, {" 490154203237518 ", 8, false},
        {"35209900176148", -1, false},  {"3520990017614823", -1, false}, {"49015420323751X", -1, false},
        {"13800138000", -1, false},     {"", -1, false},                  {"000000000000000", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.imei);
        EXPECT_EQ(imeiCheckDigit(QString::fromLatin1(c.imei)), c.digit);
        EXPECT_EQ(!imeiCheckDigitWarning(QString::fromLatin1(c.imei)).isEmpty(), c.warned);
    }
}

} // namespace
