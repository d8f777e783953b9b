// The checks every kind of import shares, and new category and department
// codes given by the code rule.
#include "import_rows.h"

#include "json_rows.h"
#include "level_codes.h"
#include "money.h"
#include "schema/schema.h"

namespace importer {

// Refuses text longer than the column allows. A width of zero or less from the schema means no
// limit is checked. With a width of 20, a 21-character value is refused with the caption and 20 in
// its text, and an empty value always passes.
void requireWidth(const QString &table, const QString &column, const QString &caption, const QString &text)
{
    // Asked for every cell: the schema's answer is kept per column.
    thread_local QHash<std::pair<QString, QString>, int> widths;
    // The cache is keyed by table and column, so the schema is asked once per column on each
    // thread, however many cells are checked.
    const std::pair<QString, QString> key{table, column};
    auto it = widths.constFind(key);
    if (it == widths.constEnd())
        it = widths.insert(key, schema::columnWidth(table, column));
    const int width = *it;
    if (width > 0 && text.size() > width)
        throw Refusal{QStringLiteral("%1太长（最多%2个字）。").arg(caption).arg(width)};
}

// Gives three answers. An empty cell gives null, so the caller picks the default. The listed words
// give true or false and are matched without regard to case, so TRUE or Y pass. Any other text
// refuses the row.
QVariant yesNo(const QString &caption, const QString &text)
{
    static const QStringList yes{QStringLiteral("是"), QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("y")};
    static const QStringList no{QStringLiteral("否"), QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("n")};
    if (text.isEmpty())
        return {};
    if (yes.contains(text, Qt::CaseInsensitive))
        return true;
    if (no.contains(text, Qt::CaseInsensitive))
        return false;
    throw Refusal{QStringLiteral("%1应为“是”或“否”。").arg(caption)};
}

// An empty cell gives null, so the caller picks the default. Otherwise Money::parse decides what
// counts as a number, and the decimals are counted on the text itself.
QVariant moneyValue(const QString &caption, const QString &text)
{
    if (text.isEmpty())
        return {};
    bool ok = false;
    const Money m = Money::parse(text, &ok);
    if (!ok)
        throw Refusal{QStringLiteral("%1不是数字。").arg(caption)};
    // Digits after the point are counted only when there is no exponent. For 12.34567 the point is
    // at 2 and 8 - 2 - 1 = 5 digits follow, so the row is refused; 12.3456 passes with 4.
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0 && !text.contains(u'e', Qt::CaseInsensitive) && text.size() - point - 1 > 4)
        throw Refusal{QStringLiteral("%1最多四位小数。").arg(caption)};
    return QVariant::fromValue(m);
}

// The formats are tried in order and the first valid parse wins. A dash date must be zero-padded,
// while the slash forms also take single-digit months, days and hours. Text that none of them
// reads refuses the row.
QVariant dateValue(const QString &caption, const QString &text)
{
    if (text.isEmpty())
        return {};
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm", "yyyy/M/d"}) {
        const QDateTime d = QDateTime::fromString(text, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    throw Refusal{QStringLiteral("%1不是日期。").arg(caption)};
}

// An empty cell fails toInt and is refused, so a caller that allows a blank must decide that
// before calling. For min 1, the values 0 and -3 are refused as well as non-numeric text.
int wholeNumber(const QString &caption, const QString &text, int min)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < min)
        throw Refusal{QStringLiteral("%1应为不小于%2的整数。").arg(caption).arg(min)};
    return n;
}

// Each key becomes a one-column row, and the whole list is sent as one encoded parameter named
// keys. The engine-specific row source replaces %1 in sql, so the read is a single statement for
// the whole page.
RowSet readForKeys(Database &db, const QString &sql, const QStringList &keys)
{
    QList<QVariantList> rows;
    rows.reserve(keys.size());
    for (const QString &k : keys)
        rows << QVariantList{k};
    const QString source = jsonrows::source(db.engine(), {{QStringLiteral("V"), jsonrows::Type::Text}}, QStringLiteral("keys"),
                                            QStringLiteral("K"));
    return db.query(sql.arg(source), {{QStringLiteral("keys"), jsonrows::encode(rows)}});
}

// Works in two passes. The first gathers every column that any record names, typed by the schema's
// column kind. The second lays each record into that column order, leaving null the cells of
// columns the record lacks. Every part then runs the one statement built from those columns.
void insertRecords(Database &db, const QString &table, const QList<Record> &records,
                   const std::function<Record(int)> &extra)
{
    // The columns in the order they first appear, typed as the table has them.
    // Records name their columns alike and mostly in the same order: a column
    // is looked for where the last record had it, then among the dozen others.
    QList<jsonrows::Column> columns;
    // Returns the column's index, or -1 when absent. For records that list A, B, C, the name at
    // position 1 is first compared with columns[1], so the full scan runs only when a record's
    // order differs.
    const auto at = [&columns](const QString &name, qsizetype guess) {
        if (guess < columns.size() && columns[guess].name == name)
            return guess;
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns[i].name == name)
                return i;
        return qsizetype(-1);
    };
    // extra is called twice for each record, once per pass. It must therefore give the same
    // columns both times, or the second pass meets a column the first pass never added.
    const auto whole = [&](qsizetype i) {
        const Record more = extra ? extra(int(i)) : Record();
        return more.isEmpty() ? records[i] : records[i] + more; // shared, not copied, when nothing is added
    };
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record r = whole(i);
        for (qsizetype k = 0; k < r.size(); ++k)
            if (at(r[k].first, k) < 0)
                columns.append({r[k].first, jsonrows::typeOf(schema::columnKind(table, r[k].first))});
    }
    QStringList names;
    for (const jsonrows::Column &c : columns)
        names << c.name;
    const QString sql = QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM %3 ORDER BY N")
                            .arg(table, names.join(u','),
                                 jsonrows::source(db.engine(), columns, QStringLiteral("rows"), QStringLiteral("R")));
    // In parts, so the text of one statement stays a few megabytes.
    constexpr int kPart = 5000;
    // 12000 records run as three statements of 5000, 5000 and 2000 rows. Each uses the same SQL
    // text; only the encoded rows differ.
    for (qsizetype from = 0; from < records.size(); from += kPart) {
        QList<QVariantList> rows;
        rows.reserve(std::min<qsizetype>(kPart, records.size() - from));
        for (qsizetype i = from; i < std::min<qsizetype>(records.size(), from + kPart); ++i) {
            QVariantList row(columns.size());
            const Record r = whole(i);
            for (qsizetype k = 0; k < r.size(); ++k)
                row[at(r[k].first, k)] = r[k].second;
            rows << std::move(row);
        }
        db.exec(sql, {{QStringLiteral("rows"), jsonrows::encode(rows)}});
    }
}

// Loads every name → code pair of the table once. If two stored entries share a name, the one read
// last is kept.
LevelNames::LevelNames(Database &db, QString table, QString idColumn, QString nameColumn, QString upColumn, int idWidth)
    : db_(db), table_(std::move(table)), id_(std::move(idColumn)), name_(std::move(nameColumn)), up_(std::move(upColumn)), width_(idWidth)
{
    const RowSet rs = db_.query(QStringLiteral("SELECT %1, %2 FROM %3").arg(name_, id_, table_));
    for (int i = 0; i < rs.size(); ++i)
        codes_.insert(rs.value(i, 0).toString(), rs.value(i, 1).toString());
}

// Stored codes win. Names made during this import are looked up only when the table has none by
// that name. An unknown name gives an empty string.
QString LevelNames::code(const QString &name) const
{
    return codes_.value(name, madeCode_.value(name));
}

// Nothing is written here. A new name gets its code now and is queued for write(), so later rows
// naming it receive the same code through code().
QString LevelNames::codeOrNew(const QString &name, const QString &parent)
{
    const QString known = code(name);
    if (!known.isEmpty())
        return known;
    requireWidth(table_, name_, QStringLiteral("名称“%1”").arg(name), name);
    QString next;
    // The first new child of a parent asks nextLevelCode for the next free code; later ones count
    // on from it. If that call gives 001004, the next new name under 001 becomes 001005. A 1000th
    // child is refused.
    if (lastUnder_.contains(parent)) {
        const int n = lastUnder_.value(parent) + 1;
        if (n > 999)
            throw Refusal{QStringLiteral("该类别下已经有999个下级类别，不能再增加。")};
        next = parent + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    } else {
        QString refusal;
        next = nextLevelCode(db_, {table_, id_, up_, width_}, parent, &refusal);
        if (next.isEmpty())
            throw Refusal{refusal};
    }
    // The last three characters are taken as the child's number, matching the three-digit part
    // appended above.
    lastUnder_.insert(parent, next.right(3).toInt());
    made_.append({name, parent});
    // madeCode_ is keyed by name alone, so a name met again under another parent keeps its first
    // code.
    madeCode_.insert(name, next);
    return next;
}

// Inserts the made names in the order they were made, storing a null parent as an empty string.
// Callers run it before writing the records that use these codes.
void LevelNames::write()
{
    for (const auto &[name, parent] : made_)
        db_.exec(QStringLiteral("INSERT INTO %1(%2, %3, %4) VALUES(:id, :name, :up)").arg(table_, id_, name_, up_),
                 {{QStringLiteral("id"), madeCode_.value(name)}, {QStringLiteral("name"), name},
                  {QStringLiteral("up"), parent.isNull() ? QStringLiteral("") : parent}});
}

} // namespace importer
