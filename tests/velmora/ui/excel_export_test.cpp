/*
 * Tests the spreadsheet export. writeWorkbook writes the visible fields of an open DataSet into an
 * .xlsx file. ExportToExcel writes such a file into a temporary folder and asks the dialog service
 * to open it. The fixture seeds three Client rows, labels some fields, hides Remark, gives
 * CreateDate tag 7 and leaves the cursor on record 1, so each test can check labels, the tag
 * limit, display text and that the cursor comes back. Files are read back by running the external
 * unzip program on single members and parsing their XML. The last two tests point TMPDIR elsewhere
 * around one export call and restore it right after.
 */
#include "excel_export.h"

#include "app_context.h"
#include "dataset.h"
#include "dialogs.h"
#include "testdb.h"
#include "tfdata.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <sys/time.h>

#include <ctime>

namespace
{

// Runs "unzip -p", which prints one archive member to standard output, and waits with no time
// limit. If the process does not finish or exits non-zero, for example because the member is
// missing, this returns an empty array, so the XML reader sees no elements and the caller gets
// nothing.
QByteArray unzipped(const QString &xlsx, const QString &member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, member});
    if (!unzip.waitForFinished(-1) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// One cell read back from the sheet. number is true only when the v element held the value itself,
// not an index into the shared strings.
struct Cell {
    QString value; // the text, or the number as written
    bool number = false;
};

// The first sheet as cell reference ("B2") → cell, shared strings resolved.
QMap<QString, Cell> readSheet(const QString &xlsx)
{
    // Shared strings are collected in document order, because a t="s" cell stores the position of
    // its si element. IncludeChildElements joins the text of any runs nested inside an si.
    QStringList strings;
    QXmlStreamReader ss(unzipped(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    while (!ss.atEnd())
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == QLatin1String("si"))
            strings << ss.readElementText(QXmlStreamReader::IncludeChildElements);

    QMap<QString, Cell> cells;
    QXmlStreamReader sheet(unzipped(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    // ref and shared remember the last c element until its v child arrives. A c with no v never
    // reaches the map, which is how the tests tell an empty cell from an empty string.
    QString ref;
    bool shared = false;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            shared = sheet.attributes().value(QLatin1String("t")) == QLatin1String("s");
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            // QStringList::value gives an empty string for an out-of-range index instead of
            // failing.
            cells.insert(ref, shared ? Cell{strings.value(v.toInt()), false} : Cell{v, true});
        }
    }
    return cells;
}

} // namespace

// Members are built in declaration order. db comes before ds, which keeps a pointer into it.
// settingsDir comes before settings, whose file lives there. ctx refers only to members declared
// above it.
class ExcelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Any dialog the code shows that the test did not script fails the test with its
        // description.
        dialogs.onUnexpected = [](const QString &what) { ADD_FAILURE() << what.toStdString(); };
        // '00012' has a name with XML-special characters, a positive amount and a date. '00013'
        // has a NULL amount and a NULL date. '00014' has a negative amount. The leading zeros
        // check that codes stay text.
        db->execRaw(QStringLiteral(
            "INSERT INTO Client (ClientID, ClientName, CostType, Cost, CreateDate, Remark) VALUES "
            "('00012', '甲<&>', 1, 1234.5, '2024-03-05 00:00:00', 'r1'),"
            "('00013', '乙', 0, NULL, NULL, 'r2'),"
            "('00014', '丙', 1, -0.25, '2024-03-06 00:00:00', 'r3')"));
        ds.setSql(
            QStringLiteral("SELECT ClientID, ClientName, CostType, Cost, CreateDate, Remark FROM Client "
                           "WHERE ClientID LIKE '000%' ORDER BY ClientID"));
        ds.open();
        ds.field(QStringLiteral("ClientID")).displayLabel = QStringLiteral("编号");
        ds.field(QStringLiteral("ClientName")).displayLabel = QStringLiteral("名称");
        ds.field(QStringLiteral("CostType")).displayLabel = QStringLiteral("应收");
        ds.field(QStringLiteral("Cost")).displayLabel = QStringLiteral("期初金额");
        // Remark is hidden, so it never gets a column. CreateDate's tag 7 lets it in only when the
        // limit given to writeWorkbook is at least 7.
        ds.field(QStringLiteral("Remark")).visible = false;
        ds.field(QStringLiteral("CreateDate")).tag = 7;
        // The cursor is left off the first row so the tests can check that an export, which walks
        // every row, puts it back on record 1.
        ds.moveTo(1);
    }

    ScratchDatabase db{Engine::SQLite};
    DataSet ds{&db.db()};
    QTemporaryDir dir;
    QTemporaryDir settingsDir;
    TFData data;
    ScriptedDialogService dialogs;
    RegSetting settings{settingsDir.filePath(QStringLiteral("reg.ini"))};
    Clock clock;
    AppContext ctx{data, dialogs, settings, clock, {}, {}, {}};
};

// With limit 6, ClientID, ClientName, CostType and Cost fill columns A to D, and E1 stays empty.
// CostType 1 and 0 are written as their display labels. The NULL Cost of '00013' leaves D3 without
// any cell. Only three data rows follow the header, so nothing exists in row 5.
TEST_F(ExcelTest, WorkbookHoldsWhatTheGridShows)
{
    const QString file = dir.filePath(QStringLiteral("out.xlsx"));
    ASSERT_TRUE(writeWorkbook(ds, 6, file));
    EXPECT_EQ(ds.recNo(), 1);

    const QMap<QString, Cell> cells = readSheet(file);
    struct Expect {
        const char *ref;
        const char *value; // nullptr: the cell is empty
        bool number;
    } expected[] = {
        {"A1", "编号", false},     {"B1", "名称", false},  {"C1", "应收", false},
        {"D1", "期初金额", false}, {"E1", nullptr, false}, // CreateDate: tag above the limit; Remark: hidden
        {"A2", "00012", false},                            // a code keeps its leading zeros
        {"B2", "甲<&>", false},    {"C2", "是", false},    {"D2", "1234.5", true},
        {"A3", "00013", false},    {"C3", "否", false},    {"D3", nullptr, false},
        {"C4", "是", false},       {"D4", "-0.25", true},  {"A5", nullptr, false},
    };
    // A null expectation checks that the cell is absent. Any other expectation requires the cell
    // and compares both its text and its number flag.
    for (const Expect &e : expected) {
        const QString ref = QString::fromLatin1(e.ref);
        if (!e.value) {
            EXPECT_FALSE(cells.contains(ref)) << e.ref << " = " << cells.value(ref).value.toStdString();
            continue;
        }
        ASSERT_TRUE(cells.contains(ref)) << e.ref;
        EXPECT_EQ(cells.value(ref).value, QString::fromUtf8(e.value)) << e.ref;
        EXPECT_EQ(cells.value(ref).number, e.number) << e.ref;
    }
    // Amounts keep the grid's look in the spreadsheet.
    EXPECT_TRUE(unzipped(file, QStringLiteral("xl/styles.xml")).contains("formatCode=\"#,###.00\""));
}

// Limit 7 admits CreateDate into column E. Its header falls back to the field name, and its value
// is the dataset's display text for row 0, a date without a time. F1 stays empty because Remark is
// still hidden.
TEST_F(ExcelTest, TagLimitAndDisplayTextOfDates)
{
    const QString file = dir.filePath(QStringLiteral("dates.xlsx"));
    ASSERT_TRUE(writeWorkbook(ds, 7, file));
    const QMap<QString, Cell> cells = readSheet(file);
    EXPECT_EQ(cells.value(QStringLiteral("E1")).value, QStringLiteral("CreateDate")); // no label: the name
    EXPECT_EQ(cells.value(QStringLiteral("E2")).value,
              ds.displayText(0, ds.fieldIndex(QStringLiteral("CreateDate"))));
    EXPECT_EQ(cells.value(QStringLiteral("E2")).value, QStringLiteral("2024-03-05"));
    EXPECT_FALSE(cells.contains(QStringLiteral("F1")));

    // A field is written only when its tag is at most the limit. With limit 0, ClientName (tag 1)
    // and CreateDate (tag 7) drop out. Columns are packed, so CostType's label moves into B1.
    ds.field(QStringLiteral("ClientName")).tag = 1;
    ASSERT_TRUE(writeWorkbook(ds, 0, file));
    const QMap<QString, Cell> narrow = readSheet(file);
    EXPECT_EQ(narrow.value(QStringLiteral("B1")).value, QStringLiteral("应收"));
}

// A query with no rows still produces the header row, one label per selected field, and nothing
// else.
TEST_F(ExcelTest, WorkbookOfAnEmptyListHasTheLabelsOnly)
{
    ds.setSql(QStringLiteral("SELECT ClientID, CostType FROM Client WHERE 1=0"));
    ds.open();
    const QString file = dir.filePath(QStringLiteral("empty.xlsx"));
    ASSERT_TRUE(writeWorkbook(ds, 0, file));
    const QMap<QString, Cell> cells = readSheet(file);
    EXPECT_EQ(cells.keys(), QStringList({QStringLiteral("A1"), QStringLiteral("B1")}));
}

// writeWorkbook does not create a missing parent folder; it returns false.
TEST_F(ExcelTest, UnwritablePlaceFails)
{
    EXPECT_FALSE(writeWorkbook(ds, 6, dir.filePath(QStringLiteral("no/such/folder/x.xlsx"))));
}

// ExportToExcel opens the written file through openUrl exactly once, asks no questions and leaves
// the cursor where it was.
TEST_F(ExcelTest, ExportOpensTheWorkbook)
{
    ASSERT_TRUE(ExportToExcel(ctx, nullptr, ds, 6));
    ASSERT_EQ(dialogs.openedUrls.size(), 1);
    const QString file = dialogs.openedUrls[0];
    EXPECT_TRUE(file.endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(readSheet(file).value(QStringLiteral("C2")).value, QStringLiteral("是"));
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(ds.recNo(), 1);
    // The export folder outlives the call, so the test removes it itself.
    QDir(QFileInfo(file).absolutePath()).removeRecursively();

    // A closed dataset makes the export return false without opening anything or showing a
    // message.
    ds.close();
    EXPECT_FALSE(ExportToExcel(ctx, nullptr, ds, 6));
    EXPECT_EQ(dialogs.openedUrls.size(), 1);
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

namespace
{
// A desktop without a program for .xlsx.
class NoSpreadsheet : public ScriptedDialogService
{
public:
    // The call is recorded through the base class, so openedUrls still lists the file, and then
    // failure is reported.
    bool openUrl(const QString &fileOrUrl) override
    {
        ScriptedDialogService::openUrl(fileOrUrl);
        return false;
    }
};
} // namespace

// Two failures produce the same message. In the first, the desktop cannot open the file. In the
// second, the temporary folder cannot be created.
TEST_F(ExcelTest, NoProgramOrNoFolderShowsTheMissingExcelMessage)
{
    const QString message =
        QStringLiteral("无法调用Mircorsoft Excel! \r\n请检查是否安装了Mircorsoft Excel。");

    NoSpreadsheet none;
    AppContext noProgram{data, none, settings, clock, {}, {}, {}};
    EXPECT_FALSE(ExportToExcel(noProgram, nullptr, ds, 6));
    ASSERT_EQ(none.asked.size(), 1);
    EXPECT_EQ(none.asked[0].text, message);
    EXPECT_EQ(none.asked[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(none.asked[0].icon, MsgIcon::Information);
    ASSERT_EQ(none.openedUrls.size(), 1);
    // In the first failure the workbook was still written, so its folder is removed here.
    QDir(QFileInfo(none.openedUrls[0]).absolutePath()).removeRecursively();

    // The temporary folder cannot be made.
    const QByteArray tmp = qgetenv("TMPDIR");
    // QDir::tempPath reads TMPDIR on Unix. This path has no existing parent, so the export's
    // folder cannot be made under it.
    qputenv("TMPDIR", dir.filePath(QStringLiteral("gone/away")).toUtf8());
    const bool ok = ExportToExcel(ctx, nullptr, ds, 6);
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(dialogs.openedUrls.isEmpty());
    // No file was opened, and exactly one message, the same one, was shown.
    EXPECT_EQ(dialogs.texts(), QStringList{message});
}

// The export removes folders named with its own velmora-export- prefix once they are older than a
// day. It leaves its recent folders and any other folder alone.
TEST_F(ExcelTest, AnExportClearsThoseADayOldAndKeepsTheRecentOnes)
{
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    QDir(dir.path()).mkpath(QStringLiteral("velmora-export-old"));
    QDir(dir.path()).mkpath(QStringLiteral("velmora-export-recent"));
    QDir(dir.path()).mkpath(QStringLiteral("someone-elses"));
    // Two days old, as the spreadsheet program left it.
    const struct timeval old[2] = {{time(nullptr) - 2 * 86400, 0}, {time(nullptr) - 2 * 86400, 0}};
    for (const char *name : {"velmora-export-old", "someone-elses"})
        ASSERT_EQ(utimes(QFile::encodeName(dir.filePath(QString::fromLatin1(name))).constData(), old), 0);
    const bool ok = ExportToExcel(ctx, nullptr, ds, 6);
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("velmora-export-old"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("velmora-export-recent"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("someone-elses"))));
    // The folder of the export just made is recent, so it survives its own clean-up.
    EXPECT_TRUE(QFileInfo::exists(dialogs.openedUrls.value(0))); // this one stays for the program to read
}
