#pragma once
// The wage sheet of one window: its rows in Temp_Wage under the window's own
// key (a sheet elsewhere is never touched), computed in memory and written in
// one transaction, archived a month at a time. Domain operations on Database.
#include "wage_row.h"

#include <QDate>
#include <QString>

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
// its month and dates. All rows or none.
SheetComputation ComputeSheet(Database &db, const QString &key, const SheetMonth &month);

enum class SheetSave { Saved, Empty, ClerkTwice };
// 保存: the sheet's month replaced in the archive by the sheet's rows, in one
// transaction.
SheetSave SaveSheet(Database &db, const QString &key);

} // namespace wages
