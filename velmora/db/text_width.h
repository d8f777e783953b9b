#pragma once
// Text wider than its column is refused before it reaches either engine
// (SQLite would keep it whole, PostgreSQL refuses without naming the column).
#include "database.h"

namespace textwidth {
// Checks the values an INSERT INTO t(cols) VALUES(:p, ...) or an
// UPDATE t SET col = :p, ... binds to text columns of a known table against
// their width; throws DbError naming the column. Other statements pass.
void check(const QString &sql, const QStringList &names, const Params &params);
// Checks rows going to `table` in one statement (values in the order of
// `columns`): a text too wide in any row is refused as check() refuses it.
// `sql` only travels with the error.
void checkRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows,
               const QString &sql = {});
// "字段 IMEI 最多 25 个字符（现有 30 个），不能保存。"
QString message(const QString &column, int width, int length);
} // namespace textwidth
