#pragma once
// The wage sheet of one window: its rows in Temp_Wage under the window's own
// key (a sheet elsewhere is never touched), computed in memory and written in
// one transaction, archived a month at a time. Domain operations on Database.
#include "wage_row.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class Database;

namespace wages {

struct SheetMonth {
    int year = 0;
    int month = 0;
    QDate from, to;
};

// A key of its own for a window's sheet.
QString NewSheetKey();
// The wage items in their stored order.
QList<WageItemDef> ReadWageItems(Database &db);

// An item column of the sheet and the archive as the lists show it.
struct WageColumn {
    QString id;   // trimmed ItemID: the column
    QString name; // ItemName: the heading
    bool shown = false;
};
// The items in the lists' column order: Wage10 … Wage20, then Wage01 … Wage09.
QList<WageColumn> WageColumns(Database &db);
// Removes a window's sheet (when it opens and when it closes).
void DropSheet(Database &db, const QString &key);
bool MonthArchived(Database &db, int year, int month);

struct SheetComputation {
    bool ok = false;
    QString clerkId; // the row whose item failed
    WageRowResult failure;
};
// 生成/计算: an empty sheet gets a row per clerk with every item 0 for the
// month; a sheet with rows has each row computed from its own values and keeps
// its month and dates. All rows or none. progress hears how many rows are
// done so far (a wait dialog's bar).
SheetComputation ComputeSheet(Database &db, const QString &key, const SheetMonth &month,
                              const std::function<void(int rows)> &progress = {});

enum class SheetSave { Saved, Empty, ClerkTwice };
// 保存: the given month replaced in the archive by the sheet's rows, every row
// archived under that month whatever month it was made for, in one transaction.
SheetSave SaveSheet(Database &db, const QString &key, int year, int month);

// 打开: the sheet becomes the month's archived rows. The rows taken.
int OpenArchivedMonth(Database &db, const QString &key, int year, int month);

// 查找 over every archived month; an unset condition is not ticked.
struct SheetSearch {
    std::optional<QString> clerkId, clerkName; // contains the typed text
    std::optional<QString> department, duty;   // by name
};
// The sheet becomes the archived rows that match. The rows taken.
int FindArchived(Database &db, const QString &key, const SheetSearch &search);

} // namespace wages
