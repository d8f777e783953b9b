// Comma-, semicolon- or tab-separated text in UTF-8 or GB18030, decoded and
// split as it is read.
#include "sheet_reader.h"

#include <QFile>
#include <QStringDecoder>

namespace importer::detail {

namespace {

// The same 64 KiB step is used both when sniffing the encoding and when decoding.
constexpr qint64 kChunk = 64 * 1024;

// Whether the bytes are well-formed UTF-8, a piece at a time.
class Utf8Check
{
public:
    // pending_ counts the continuation bytes a lead byte still needs. C2–DF, E0–EF and F0–F4 ask
    // for 1, 2 and 3 of them. A stray continuation byte, C0, C1 or F5 and above makes the data
    // invalid. For example, E4 B8 AD sets pending_ to 2, and B8 and AD then pay it off. pending_
    // carries over between calls, so a character split across two reads is still checked as one.
    bool feed(const QByteArray &bytes)
    {
        for (const char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            if (pending_ > 0) {
                if ((b & 0xC0) != 0x80)
                    return valid_ = false;
                --pending_;
            } else if (b >= 0xC2 && b <= 0xDF) {
                pending_ = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                pending_ = 2;
            } else if (b >= 0xF0 && b <= 0xF4) {
                pending_ = 3;
            } else if (b >= 0x80) {
                return valid_ = false;
            }
        }
        return true;
    }
    // The data also has to end with no multibyte sequence left unfinished.
    bool valid() const { return valid_ && pending_ == 0; }

private:
    int pending_ = 0;
    bool valid_ = true;
};

// UTF-8 when the file says so with a BOM or is valid UTF-8 throughout;
// otherwise the GB18030 that Chinese spreadsheets save by default.
QStringDecoder decoderFor(QFile &f)
{
    // peek leaves the read position where it is.
    const QByteArray head = f.peek(3);
    if (head.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8);
    Utf8Check check;
    // The whole file is read until its end or until the first invalid piece, which returns false
    // and stops the loop.
    while (!f.atEnd() && check.feed(f.read(kChunk))) {
    }
    const bool utf8 = check.valid();
    // The file is rewound so that readCsv decodes it from the first byte.
    f.seek(0);
    if (utf8)
        return QStringDecoder(QStringDecoder::Utf8);
    QStringDecoder gb("GB18030");
    if (!gb.isValid())
        throw SheetError(QStringLiteral("不能识别文件的编码。"));
    return gb;
}

// The separator the first line uses most, outside quotes.
QChar separatorOf(const QString &text)
{
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\n' || c == u'\r')
            break;
        else if (c == u',')
            ++comma;
        else if (c == u';')
            ++semicolon;
        else if (c == u'\t')
            ++tab;
    }
    // Tab wins only when it beats the comma count and at least equals the semicolon count, and
    // semicolon needs strictly more than comma. So "a;b;c,d" gives ';', and a line with no
    // separator at all falls back to ','.
    if (tab > comma && tab >= semicolon)
        return u'\t';
    if (semicolon > comma)
        return u';';
    return u',';
}

// All parsing state lives in members, so a quote, a CR LF pair or a field split across chunk
// boundaries parses exactly as if it had arrived in one piece.
class Splitter
{
public:
    Splitter(QChar separator, const RowSink &sink) : sep_(separator), sink_(sink) {}

    // False once the sink asked to stop.
    bool feed(const QString &text)
    {
        for (const QChar c : text) {
            if (afterCr_) {
                afterCr_ = false;
                if (c == u'\n')
                    continue; // the second half of CR LF
            }
            if (quoted_) {
                if (quoteSeen_) {
                    quoteSeen_ = false;
                    if (c == u'"') {
                        field_ += c; // "" inside quotes
                        continue;
                    }
                    // The character after a closing quote falls through, so a separator or newline
                    // ends the field and anything else is appended. For example, "ab"c gives abc.
                    quoted_ = false; // the closing quote; c is read below
                } else if (c == u'"') {
                    quoteSeen_ = true;
                    continue;
                } else {
                    field_ += c;
                    continue;
                }
            }
            // Only a quote at the very start of a field opens quoting. A quote later in the field,
            // or after a quoted part, is kept as a literal.
            if (c == u'"' && field_.isEmpty() && !fieldQuoted_) {
                quoted_ = fieldQuoted_ = true;
            } else if (c == sep_) {
                endField();
            } else if (c == u'\n' || c == u'\r') {
                // A lone CR, a lone LF and a CR LF pair each end exactly one row.
                afterCr_ = c == u'\r';
                if (!endRow())
                    return false;
            } else {
                field_ += c;
            }
        }
        return true;
    }

    // A file that ends right after a closing quote still has quoteSeen_ set. A last row with no
    // trailing newline is still emitted.
    void finish()
    {
        if (quoted_ && quoteSeen_)
            quoted_ = false;
        if (!field_.isEmpty() || !cells_.isEmpty() || fieldQuoted_)
            endRow();
    }

private:
    void endField()
    {
        cells_ << field_;
        field_.clear();
        fieldQuoted_ = false;
    }
    bool endRow()
    {
        endField();
        ++row_;
        // A blank line yields a single empty cell and never reaches the sink, but row_ still
        // counts it, so the numbers passed on include blank rows.
        const bool blank = cells_.size() == 1 && cells_.first().isEmpty();
        const bool go = blank || sink_(row_, cells_);
        cells_.clear();
        return go;
    }

    QChar sep_;
    const RowSink &sink_;
    QString field_;
    QStringList cells_;
    int row_ = 0;
    bool quoted_ = false, quoteSeen_ = false, fieldQuoted_ = false, afterCr_ = false;
};

} // namespace

void readCsv(const QString &path, const RowSink &onRow)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("不能打开文件：%1").arg(path));
    QStringDecoder decode = decoderFor(f);
    QString text = decode.decode(f.read(kChunk));
    // A leading U+FEFF is dropped so that it does not join the first header cell.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The separator is picked from the first line of the first decoded chunk only.
    Splitter split(separatorOf(text), onRow);
    // The loop stops as soon as the sink asks to stop, and finish is then skipped.
    while (split.feed(text)) {
        if (f.atEnd()) {
            // Decoding an empty array flushes any bytes the decoder is still holding from a
            // character cut off at the end of the file.
            text = decode.decode(QByteArray()); // what the decoder still holds
            if (split.feed(text))
                split.finish();
            return;
        }
        text = decode.decode(f.read(kChunk));
    }
}

} // namespace importer::detail
