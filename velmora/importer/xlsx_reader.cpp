// An .xlsx workbook: a zip (read with minizip) of XML parts (read with
// QXmlStreamReader). The sheet itself is unpacked and parsed a piece at a time.
#include "sheet_reader.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <minizip/unzip.h>

namespace importer::detail {

namespace {

// Size of each piece asked of a zip part, 64 KiB; read() truncates it to what actually came back.
constexpr int kChunk = 64 * 1024;

// The one refusal for any file that minizip or the XML reader cannot make sense of; its text is
// shown to the user.
SheetError damaged() { return SheetError(QStringLiteral("文件不是有效的Excel文件（.xlsx）。")); }

// Wraps one minizip handle for the life of a read. The constructor refuses the file before
// anything is unpacked, open() makes a part current, and read() hands it out piece by piece.
// unpacked_ is never reset, so rels, workbook, shared strings, styles and the sheet read through
// one Zip share a single maxUnpackedBytes budget.
class Zip
{
public:
    Zip(const QString &path, const SheetLimits &limits) : limits_(limits)
    {
        zip_ = unzOpen64(QFile::encodeName(path).constData());
        if (!zip_)
            throw damaged();
        unz_global_info64 info{};
        if (unzGetGlobalInfo64(zip_, &info) != UNZ_OK)
            throw damaged();
        // Checked before walking the directory, so a zip with a huge entry count is refused
        // without visiting each entry.
        if (qint64(info.number_entry) > limits.maxEntries)
            throw SheetError(QStringLiteral("文件中的条目太多（超过%1个），不能读取。").arg(limits.maxEntries));
        // The sizes the directory declares; what is really unpacked is counted too.
        qint64 declared = 0;
        for (int r = unzGoToFirstFile(zip_); r == UNZ_OK; r = unzGoToNextFile(zip_)) {
            unz_file_info64 f{};
            if (unzGetCurrentFileInfo64(zip_, &f, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
                throw damaged();
            declared += qint64(f.uncompressed_size);
        }
        // With the default 256 MB, three entries declaring 100 MB each sum to 300 MB and the file
        // is refused here.
        if (declared > limits.maxUnpackedBytes)
            throw tooBig();
    }
    ~Zip() { unzClose(zip_); }
    // The destructor closes the handle, so copying is deleted and no two objects close the same
    // one.
    Zip(const Zip &) = delete;
    Zip &operator=(const Zip &) = delete;

    // Returns false only when no entry has that name; an entry that is found but cannot be opened
    // is damage. The entry stays minizip's current file until the next open(), so only one part is
    // read at a time.
    bool open(const QString &name)
    {
        if (unzLocateFile(zip_, name.toUtf8().constData(), 2) != UNZ_OK) // 2: any case
            return false;
        if (unzOpenCurrentFile(zip_) != UNZ_OK)
            throw damaged();
        return true;
    }
    // The next piece of the open part; empty at its end.
    QByteArray read()
    {
        QByteArray buf(kChunk, Qt::Uninitialized);
        // n is the count of bytes unpacked: 0 at the end of the part, negative on a zip error.
        const int n = unzReadCurrentFile(zip_, buf.data(), kChunk);
        if (n < 0)
            throw damaged();
        unpacked_ += n;
        // Counted on real bytes, so an entry that declared a small size is still stopped once its
        // output passes the limit.
        if (unpacked_ > limits_.maxUnpackedBytes)
            throw tooBig();
        buf.truncate(n);
        // Callers stop at the first empty piece, so the part is closed once when it is exhausted.
        if (n == 0)
            unzCloseCurrentFile(zip_);
        return buf;
    }
    QByteArray readAll(const QString &name)
    {
        QByteArray all;
        // A missing part gives an empty array, not an error; each caller decides whether that is
        // damage (workbook.xml) or simply nothing (rels, shared strings, styles).
        if (!open(name))
            return all;
        for (QByteArray piece = read(); !piece.isEmpty(); piece = read())
            all += piece;
        return all;
    }

private:
    SheetError tooBig() const
    {
        // The limit shifted back to MB for the message: 256 << 20 bytes shows as 256.
        return SheetError(QStringLiteral("文件解压后超过%1 MB，不能读取。").arg(limits_.maxUnpackedBytes >> 20));
    }

    unzFile zip_ = nullptr;
    SheetLimits limits_;
    qint64 unpacked_ = 0;
};

// One sheet as the workbook lists it: its shown name and the zip path of its XML part.
struct SheetRef {
    QString name, part;
};

struct Workbook {
    QList<SheetRef> sheets;
    // Chooses the epoch that dateText counts serials from.
    bool date1904 = false;
};

// Reads the relationships first, mapping each Id to its Target, then walks workbook.xml for the
// date system and the sheets in their order, resolving each sheet's r:id through that map.
Workbook workbookOf(Zip &zip)
{
    QHash<QString, QString> targets;
    QXmlStreamReader rels(zip.readAll(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd())
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship")
            targets.insert(rels.attributes().value(QLatin1StringView("Id")).toString(), rels.attributes().value(QLatin1StringView("Target")).toString());
    Workbook wb;
    const QByteArray xml = zip.readAll(QStringLiteral("xl/workbook.xml"));
    // Without workbook.xml there is no sheet list, so the file is damaged; missing rels only leave
    // targets empty.
    if (xml.isEmpty())
        throw damaged();
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == u"workbookPr") {
            const auto v = r.attributes().value(QLatin1StringView("date1904"));
            wb.date1904 = v == u"1" || v == u"true";
        } else if (r.name() == u"sheet") {
            QString id;
            for (const QXmlStreamAttribute &a : r.attributes())
                if (a.name() == u"id") // r:id, whatever the prefix
                    id = a.value().toString();
            QString target = targets.value(id);
            // Targets are relative to xl/ unless they start with '/', which marks a path from the
            // zip root: "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and
            // "/xl/worksheets/sheet1.xml" loses its slash. An id with no relationship gives the
            // bare "xl/", which readXlsx cannot open and refuses as damaged.
            target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
            wb.sheets.append({r.attributes().value(QLatin1StringView("name")).toString(), target});
        }
    }
    if (r.hasError())
        throw damaged();
    return wb;
}

// Builds the shared-string table in file order, so a cell's index picks its text; each si becomes
// the concatenation of its t runs, rich-text runs included. A missing part gives an empty list,
// and every shared-string cell then reads as empty.
QStringList sharedStrings(Zip &zip)
{
    QStringList out;
    QXmlStreamReader r(zip.readAll(QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    bool inPhonetic = false;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (r.name() == u"si")
                current.clear();
            else if (r.name() == u"rPh")
                inPhonetic = true; // reading aids, not the text
            else if (r.name() == u"t" && !inPhonetic)
                current += r.readElementText();
        } else if (t == QXmlStreamReader::EndElement) {
            if (r.name() == u"si")
                out << current;
            else if (r.name() == u"rPh")
                inPhonetic = false;
        }
    }
    return out;
}

// Decides whether a number format shows a date or time: first by the built-in date and time ids,
// then by a custom code stripped of quoted text, escaped, fill and width characters, and bracketed
// sections.
bool isDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // Quoted text, escaped characters and [colour] sections say nothing.
    QString bare;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'[')
            ++bracket;
        else if (c == u']')
            bracket = std::max(0, bracket - 1);
        else if (!bracket)
            bare += c.toLower();
    }
    // y, d, h or s mean a date or time; m alone may be month or minute, so it counts only without
    // the digit placeholders 0 or #. "yyyy-mm-dd" is a date, "mm:ss" has s, and "[Red]0.00" strips
    // to "0.00" and is not.
    return bare.contains(u'y') || bare.contains(u'd') || bare.contains(u'h') || bare.contains(u's')
           || (bare.contains(u'm') && !bare.contains(u'0') && !bare.contains(u'#'));
}

// For each cell style, whether it shows a date.
QList<bool> dateStyles(Zip &zip)
{
    // Holds only the custom numFmt entries met so far; an xf whose id is not among them looks up
    // an empty code and is judged by its id alone.
    QHash<int, QString> codes;
    QList<bool> styles;
    QXmlStreamReader r(zip.readAll(QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (r.name() == u"numFmt")
                codes.insert(r.attributes().value(QLatin1StringView("numFmtId")).toInt(), r.attributes().value(QLatin1StringView("formatCode")).toString());
            else if (r.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && r.name() == u"xf") {
                const int id = r.attributes().value(QLatin1StringView("numFmtId")).toInt();
                // A style's index is its xf's position inside cellXfs, which is what a cell's s
                // attribute counts; xf elements outside cellXfs are passed over through inCellXfs.
                styles << isDateFormat(id, codes.value(id));
            }
        } else if (t == QXmlStreamReader::EndElement && r.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return styles;
}

// A number as its digits: no exponent for a whole number (an IMEI stays whole).
QString numberText(const QString &raw)
{
    bool ok = false;
    const double d = raw.toDouble(&ok);
    // Text that is not a number is given back untouched.
    if (!ok)
        return raw;
    // A short number without an exponent is already its digits and is kept as written, e.g.
    // "123.45".
    if (!raw.contains(u'e', Qt::CaseInsensitive) && raw.size() <= 16)
        return raw;
    // "8.6012345678901e+14" is whole and below 1e17, so it prints through qlonglong as
    // "860123456789010"; the bound keeps the value inside qlonglong.
    if (std::floor(d) == d && std::fabs(d) < 1e17)
        return QString::number(qlonglong(d));
    // Anything else, such as "0.30000000000000004", is rounded to 15 significant digits, giving
    // "0.3".
    return QString::number(d, 'g', 15);
}

QString dateText(const QString &raw, bool date1904)
{
    bool ok = false;
    const double serial = raw.toDouble(&ok);
    // Non-numbers and negative serials are given back as written.
    if (!ok || serial < 0)
        return raw;
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The day count and its fraction become whole seconds past the epoch: 1.5 becomes 129600, one
    // day and 43200 seconds.
    const qint64 seconds = qint64(std::llround(serial * 86400.0));
    const QDateTime when = QDateTime(epoch, QTime(0, 0)).addSecs(seconds);
    // Only a remainder of seconds adds the time: 2.0 prints the date alone, 1.5 prints the date
    // and 12:00:00.
    return seconds % 86400 ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : when.toString(QStringLiteral("yyyy-MM-dd"));
}

// "AB12" → 27 (0-based column), -1 when there are no letters.
int columnOf(QStringView ref)
{
    int col = 0;
    qsizetype i = 0;
    // Letters accumulate in base 26 with A as 1: "C5" gives 3, returned as 2. A reference starting
    // with a digit returns -1, which start() replaces with the next column.
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    return i ? col - 1 : -1;
}

struct SheetContext {
    QStringList shared;
    QList<bool> dates;
    bool date1904 = false;
};

// Turns sheet XML into rows as it arrives in pieces. QXmlStreamReader keeps its place between
// feed() calls, and the row number, column, cell type, date flag and collected value all carry
// across pieces, so a cell split between two pieces is read whole.
class SheetParser
{
public:
    SheetParser(const SheetContext &c, const RowSink &sink) : c_(c), sink_(sink) {}

    // False once the sink asked to stop.
    bool feed(const QByteArray &xml)
    {
        r_.addData(xml);
        while (!r_.atEnd()) {
            const auto t = r_.readNext();
            // Invalid is returned when the data so far runs out mid-document; the loop leaves and
            // the error is examined below.
            if (t == QXmlStreamReader::Invalid)
                break;
            if (t == QXmlStreamReader::StartElement)
                start();
            else if (t == QXmlStreamReader::Characters && inValue_)
                value_ += r_.text();
            else if (t == QXmlStreamReader::EndElement && !end())
                return false;
        }
        // Running out of data is expected before the last piece; any other XML error is damage.
        if (r_.hasError() && r_.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            throw damaged();
        return true;
    }
    // A sheet cut short would lose its last rows without a word.
    void finish() const
    {
        // A document still unclosed after the last piece keeps its premature-end error, so a
        // truncated part fails here.
        if (r_.hasError())
            throw damaged();
    }

private:
    void start()
    {
        const auto n = r_.name();
        if (n == u"row") {
            const int r = r_.attributes().value(QLatin1StringView("r")).toInt();
            // A row without a usable r follows the previous one. col_ is reset so that a first
            // cell with no reference lands in column 0.
            row_ = r > 0 ? r : row_ + 1;
            cells_.clear();
            col_ = -1;
        } else if (n == u"c") {
            const auto a = r_.attributes();
            const int col = columnOf(a.value(QLatin1StringView("r")));
            // Likewise, a cell without a reference takes the column after the last one.
            col_ = col >= 0 ? col : col_ + 1;
            type_ = a.value(QLatin1StringView("t")).toString();
            // A missing s reads as 0, so such a cell takes the first style's date flag; a style
            // beyond the table counts as no date.
            const int style = a.value(QLatin1StringView("s")).toInt();
            date_ = style >= 0 && style < c_.dates.size() && c_.dates[style];
            value_.clear();
        } else if (n == u"v" || (n == u"t" && type_ == u"inlineStr")) {
            inValue_ = true;
        }
    }

    bool end()
    {
        const auto n = r_.name();
        if (n == u"v" || n == u"t") {
            inValue_ = false;
        } else if (n == u"c") {
            // Growing to col_ + 1 fills any skipped columns with empty strings, so cells_[i] is
            // always column i: cells at A and D give four entries.
            if (cells_.size() <= col_)
                cells_.resize(col_ + 1);
            cells_[col_] = cellText();
        } else if (n == u"row") {
            bool blank = true;
            for (const QString &s : cells_)
                blank = blank && s.trimmed().isEmpty();
            // A row whose cells are all blank or whitespace never reaches the sink; row numbers
            // still come from the file, so the sink may see gaps.
            if (!blank && !sink_(row_, cells_))
                return false;
        }
        return true;
    }

    QString cellText() const
    {
        if (type_ == u"s") {
            const int i = value_.toInt();
            // A shared-string index outside the table gives empty text.
            return i >= 0 && i < c_.shared.size() ? c_.shared[i] : QString();
        }
        if (type_ == u"b")
            return value_ == u"1" ? QStringLiteral("是") : QStringLiteral("否");
        // Text types and error values such as #N/A pass as written.
        if (type_ == u"inlineStr" || type_ == u"str" || type_ == u"e")
            return value_;
        // An empty numeric cell stays empty rather than reading as 0 or as a date.
        if (value_.isEmpty())
            return value_;
        return date_ ? dateText(value_, c_.date1904) : numberText(value_);
    }

    // Held by reference, so the context and the sink must outlive the parser, as they do in
    // readXlsx.
    const SheetContext &c_;
    const RowSink &sink_;
    QXmlStreamReader r_;
    QStringList cells_;
    QString type_, value_;
    int row_ = 0, col_ = -1;
    bool date_ = false, inValue_ = false;
};

} // namespace

QStringList xlsxSheetNames(const QString &path, const SheetLimits &limits)
{
    // Building the Zip applies the entry and size limits even when only the names are wanted.
    Zip zip(path, limits);
    QStringList names;
    for (const SheetRef &s : workbookOf(zip).sheets)
        names << s.name;
    return names;
}

void readXlsx(const QString &path, const QString &sheet, const RowSink &onRow, const SheetLimits &limits)
{
    Zip zip(path, limits);
    const Workbook wb = workbookOf(zip);
    const SheetRef *chosen = nullptr;
    for (const SheetRef &s : wb.sheets)
        if (sheet.isEmpty() || s.name == sheet) {
            chosen = &s;
            break;
        }
    if (!chosen)
        throw SheetError(sheet.isEmpty() ? QStringLiteral("文件中没有工作表。") : QStringLiteral("文件中没有工作表“%1”。").arg(sheet));
    // Shared strings and styles are read whole before the sheet is opened, because opening another
    // part would replace the sheet as minizip's current file.
    SheetContext c;
    c.shared = sharedStrings(zip);
    c.dates = dateStyles(zip);
    c.date1904 = wb.date1904;
    if (!zip.open(chosen->part))
        throw damaged();
    SheetParser parser(c, onRow);
    for (QByteArray piece = zip.read(); !piece.isEmpty(); piece = zip.read())
        if (!parser.feed(piece))
            return;
    parser.finish();
}

} // namespace importer::detail
