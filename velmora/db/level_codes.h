#pragma once
// Category and department codes: three digits per level under the parent's
// code ("001", "001002"), the next one after the greatest in use.
#include "database.h"

struct LevelTable {
    QString table, idColumn, upColumn;
    int idWidth = 0; // the code column's width: how many levels fit
};

// The code a new child of `parentCode` takes, or empty with `refusal` saying
// why (the deepest level reached, or 999 children already).
QString nextLevelCode(Database &db, const LevelTable &t, const QString &parentCode, QString *refusal);
