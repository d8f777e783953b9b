#pragma once
// Inside the import: a row as field → text, the checks every kind shares, and
// one checker per kind that gathers what it will write.
#include "import.h"

#include <QDateTime>
#include <QSet>
#include <functional>
#include <memory>

namespace importer {

// A sheet row as the kind's fields: cells in the order of importFields(kind),
// found by a field's name among a dozen short names (no hash per row).
struct Row {
    int number = 0;
    const QList<ImportField> *fields = nullptr;
    QStringList cells; // trimmed text per field; empty where the sheet has no such column
    QString operator[](QStringView field) const
    {
        for (qsizetype i = 0; i < cells.size(); ++i)
            if ((*fields)[i].name == field)
                return cells[i];
        return {};
    }
};

// Thrown by a check: the row is refused with this text.
struct Refusal {
    QString text;
};

// Shared checks; each throws Refusal.
void requireWidth(const QString &table, const QString &column, const QString &caption, const QString &text);
QVariant yesNo(const QString &caption, const QString &text);          // 是/否 → true/false; empty → null
QVariant moneyValue(const QString &caption, const QString &text);     // at most four decimals; empty → null
QVariant dateValue(const QString &caption, const QString &text);      // yyyy-MM-dd[ HH:mm[:ss]], yyyy/M/d; empty → null
int wholeNumber(const QString &caption, const QString &text, int min);

// The rows of `sql` over a page of keys: %1 in it is a row source of the
// keys (column V), so a page is one read however many rows it has.
RowSet readForKeys(Database &db, const QString &sql, const QStringList &keys);

// A record as column → value; empty columns are left out.
using Record = QList<std::pair<QString, QVariant>>;
// Every record in one statement (a missing column is null in that row), each
// with what `extra` adds to it.
void insertRecords(Database &db, const QString &table, const QList<Record> &records,
                   const std::function<Record(int)> &extra = {});

// One kind's rows checked and, all at once, written.
class KindImport
{
public:
    virtual ~KindImport() = default;
    // Reads what the checks of a page of rows ask the database, before they
    // are checked one by one.
    virtual void prefetch(const QList<Row> &) {}
    // Checks the row; a refusal throws Refusal, a warning is added to `warnings`.
    virtual void check(const Row &row, QStringList &warnings) = 0;
    // Writes every accepted row inside the caller's transaction.
    virtual void write() = 0;
    virtual int accepted() const = 0;
    virtual int passed() const { return 0; }
};

std::unique_ptr<KindImport> goodsImport(Database &db, const ImportOptions &o);
std::unique_ptr<KindImport> partnersImport(Database &db, const ImportOptions &o);
std::unique_ptr<KindImport> staffImport(Database &db, const ImportOptions &o);
std::unique_ptr<KindImport> stockImport(Database &db, const ImportOptions &o);

// Names → codes of a level table (categories, departments), making the
// missing ones under a parent by the code rule; written by write().
class LevelNames
{
public:
    LevelNames(Database &db, QString table, QString idColumn, QString nameColumn, QString upColumn, int idWidth);
    QString code(const QString &name) const; // empty when unknown
    // The code `name` has, or the one it will get under `parent`.
    QString codeOrNew(const QString &name, const QString &parent);
    void write();

private:
    Database &db_;
    QString table_, id_, name_, up_;
    int width_;
    QHash<QString, QString> codes_;
    QList<std::pair<QString, QString>> made_; // name, parent
    QHash<QString, QString> madeCode_;        // name → code
    QHash<QString, int> lastUnder_;           // parent → last number given
};

} // namespace importer
