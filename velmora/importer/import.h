#pragma once
// Bringing a shop's goods, partners, staff or opening stock in from a sheet:
// every row checked by the rules the setup windows use, nothing written while
// a row is refused (unless refused rows are to be skipped), and everything of
// one import written in one transaction.
#include "database.h"

#include <QHash>
#include <QStringList>

namespace importer {

enum class ImportKind { Goods, Partners, Staff, Stock };

struct ImportOptions {
    ImportKind kind = ImportKind::Goods;
    QString sheet{};       // empty: the first
    QString category{};    // goods: the category of rows that name none
    QString partnerKind{}; // partners: 供应商, 客户 or 其它单位 for rows that name none
    QString department{};  // staff: the department of rows that name none
    QString warehouse{};   // stock: the warehouse of rows that name none
    QString clerk{};       // stock: the handler (员工代号) of the opening-stock bills
    bool skipRefused = false;
    bool dryRun = false;
    // Header text → field, where the user's choice differs from the match.
    QHash<QString, QString> mapping{};
};

struct RowNote {
    int row = 0; // in the file, 1 for the first
    QString text;
};

struct ImportResult {
    QStringList header;               // as the file has it
    QHash<QString, int> columnOf;     // field → column
    QList<QStringList> preview;       // the first rows as they will be stored
    QStringList previewFields;
    QList<RowNote> refusals, warnings;
    int rowsRead = 0, rowsWritten = 0, rowsPassed = 0; // passed: already there (the system partners)
    bool written = false;
};

// The fields of a kind (their column names) and the captions each is known by.
struct ImportField {
    QString name;
    QStringList captions;
};
const QList<ImportField> &importFields(ImportKind kind);
bool importKindNamed(const QString &name, ImportKind *kind); // goods, partners, staff, stock

// Reads, checks and (unless a dry run, or a row is refused and not to be
// skipped) writes. A file that cannot be read throws SheetError; a database
// failure throws DbError and leaves nothing written.
ImportResult runImport(Database &db, const QString &path, const ImportOptions &options);

// Where the refused rows of `path` are listed when they are skipped.
QString refusalsFileFor(const QString &path);

} // namespace importer
