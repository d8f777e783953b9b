#pragma once
// Condition pieces the reports share. Every typed value is bound; a
// contains-match takes "%", "_" and "\" literally and ignores Latin case on
// both engines; a date range covers whole days on the bill's own column.
#include "database.h"

#include <QDate>

class DataSet;

// A statement with its values bound; an empty text is nothing to run.
struct Statement {
    QString sql;
    Params params;
};

class SqlParams {
public:
    explicit SqlParams(Engine engine = Engine::SQLite) : engine(engine) {}
    // The engine the statement is for: it decides how case is ignored.
    const Engine engine;
    // A fresh placeholder (":r0", ":r1", ...) bound to value.
    QString bind(const QVariant &value);
    const Params &params() const { return params_; }

private:
    Params params_;
};

// A contains-match with the typed text between "%": LIKE on SQLite (which
// ignores Latin case itself), ILIKE on PostgreSQL, so the column is read as it is.
QString containsSql(const QString &column, const QString &typed, SqlParams &p);
// "(column >= :from and column < :dayAfterTo)": from the first day's 00:00 to
// before the day after the second; the column itself, so its index serves.
QString dateRangeSql(const QString &column, const QDate &from, const QDate &to, SqlParams &p);

// Amount columns the schema cannot name (aliases): read as money, shown
// "#,###.00" unless another format is given.
void showAsMoney(DataSet &ds, const QStringList &fields, const QString &format = QStringLiteral("#,###.00"));
// Date columns of a list read from a view or a union: shown as the bills show
// dates ("yyyy-MM-dd HH:mm:ss", or `format`), whichever form the server hands them in.
void showAsDateTime(DataSet &ds, const QStringList &fields, const QString &format = {});

// A typed partner: the first ClientID whose name contains the text, else the
// text itself.
QString typedPartnerId(Database &db, const QString &typed);
