// Running statements: named placeholders made positional, values bound,
// queries with parameters kept prepared for the connection and reused.
#include "database.h"

#include "statement_cache.h"
#include "text_width.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace
{
// Enough for every statement a window or a save sends again and again; report
// texts built from the filters come and go.
constexpr std::size_t keptStatements = 200;

// A kept plan may no longer fit the tables (PostgreSQL refuses one whose
// result type changed), so schema changes start the cache afresh.
bool changesSchema(const QString &sql)
{
    // Matches only when the statement starts with CREATE, ALTER or DROP (after any leading
    // whitespace) followed by whitespace, so "  alter table t ..." matches but "WITH x AS (...)
    // CREATE ..." or a bare "DROP" does not; the expression is built once and reused.
    static const QRegularExpression re(QStringLiteral("^\\s*(create|alter|drop)\\s"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}
} // namespace

// ---- statements -----------------------------------------------------------

QString Database::positionalSql(const QString &sql, QStringList *names)
{
    // Copies the text one character at a time, so a colon inside quotes or a "--" comment is never
    // taken as a placeholder: "SELECT ':x', a::int FROM t WHERE id = :P_OrderID" becomes "SELECT
    // ':x', a::int FROM t WHERE id = ?" with names ["P_OrderID"].
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text or identifier, doubled quotes included.
            int j = i + 1;
            // A doubled quote ('' or "") is skipped as part of the text; an unterminated quote
            // runs j to n, mid() clamps, and the rest is copied unchanged, which ends the loop.
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            const int stop = end < 0 ? n : end;
            out += sql.mid(i, stop - i);
            // stop - 1 lets the loop's ++i land on the newline itself, which is then copied as an
            // ordinary character.
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char(':')) {
            // Copying both colons at once keeps the second one from starting a placeholder, so
            // "a::int" survives intact.
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) { // PostgreSQL cast
                out += QLatin1String("::");
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            // Needs at least one name character and no leading digit, so ":1" or a lone ":" stays
            // literal; a name used twice gives two "?" and two entries in names.
            if (j > i + 1 && !sql[i + 1].isDigit()) {
                if (names)
                    names->append(sql.mid(i + 1, j - i - 1));
                out += QLatin1Char('?');
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString Database::likeEscape(const QString &typed)
{
    QString s = typed;
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('%'), QLatin1String("\\%"));
    s.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return s;
}

void Database::run(const QString &sql, const Params &params, const std::function<void(QSqlQuery &)> &read)
{
    if (!isOpen())
        throw DbError(QStringLiteral("database not open"), sql);
    QStringList names;
    const QString positional = positionalSql(sql, &names);
    // Without named placeholders the text runs once, unprepared and uncached; fail() is
    // [[noreturn]] and throws.
    if (names.isEmpty()) {
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        ++statements_;
        if (!q.exec(positional))
            fail(q.lastError(), sql);
        if (changesSchema(positional))
            forgetPrepared();
        read(q);
        // Errors raised while read() walks the rows show up only here, after the exec itself
        // succeeded.
        if (q.lastError().isValid())
            fail(q.lastError(), sql);
        return;
    }
    textwidth::check(sql, names, params);
    // Every value is found before anything is prepared or bound.
    QVariantList values;
    values.reserve(names.size());
    // Names match case-insensitively and the first matching Param wins; a missing one throws
    // before anything is counted or prepared.
    for (const QString &name : names) {
        const Param *found = nullptr;
        for (const Param &p : params)
            if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
                found = &p;
                break;
            }
        if (!found)
            throw DbError(QStringLiteral("parameter :%1 has no value").arg(name), sql);
        values << sqlvalue::toBind(found->value);
    }
    // Counted once per run, whether the cache hits or not; prepares_ grows only on a miss.
    ++statements_;
    if (!prepared_)
        prepared_ = std::make_unique<StatementCache>(keptStatements);
    // The key is the positional text, so statements differing only in placeholder names share one
    // prepared query.
    QSqlQuery *q = prepared_->find(positional);
    if (!q) {
        QSqlQuery fresh(handle());
        fresh.setForwardOnly(true);
        ++prepares_;
        if (!fresh.prepare(positional)) {
            // The error is copied before fresh is moved away; if keepUntilTransactionEnds does not
            // keep it, fresh is destroyed as fail() throws.
            const QSqlError error = fresh.lastError();
            noteLostConnection(error);
            keepUntilTransactionEnds(std::move(fresh));
            fail(error, sql);
        }
        // Prepared, so the transaction is not aborted: one pushed out can go now.
        q = &prepared_->insert(positional, std::move(fresh));
    }
    // Position i matches the order names were collected in, so each "?" gets the value of its own
    // name.
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, values[i]);
    if (q->exec())
        read(*q);
    if (const QSqlError error = q->lastError(); error.isValid()) {
        noteLostConnection(error);
        // Dropping it makes the next run with this text prepare afresh.
        dropPrepared(positional);
        fail(error, sql);
    }
    // Reset: an SQLite statement left stepping would keep its read transaction open.
    q->finish();
}

void Database::dropPrepared(const QString &key)
{
    if (!prepared_)
        return;
    if (std::optional<QSqlQuery> q = prepared_->take(key))
        keepUntilTransactionEnds(std::move(*q));
}

void Database::keepUntilTransactionEnds(QSqlQuery &&q)
{
    // Only PostgreSQL inside a transaction or after a lost connection keeps the query; otherwise
    // it is released when the caller's object goes.
    if (engine() == Engine::PostgreSQL && (depth_ > 0 || lost_))
        failedInTransaction_.push_back(std::move(q));
}

void Database::forgetPrepared()
{
    // The cache is created lazily in run(), so it may not exist yet.
    if (prepared_)
        prepared_->clear();
}

RowSet Database::query(const QString &sql, const Params &params)
{
    reconnectIfLost(); // before a query holds the connection
    RowSet rs;
    // Column names come from the record even when no row follows, so an empty result still lists
    // its columns.
    run(sql, params, [&rs](QSqlQuery &q) {
        const QSqlRecord rec = q.record();
        const int cols = rec.count();
        for (int i = 0; i < cols; ++i)
            rs.columns << rec.fieldName(i);
        while (q.next()) {
            QVariantList row;
            row.reserve(cols);
            for (int i = 0; i < cols; ++i)
                row << q.value(i);
            rs.rows << row;
        }
    });
    return rs;
}

QVariant Database::scalar(const QString &sql, const Params &params)
{
    const RowSet rs = query(sql, params);
    // Either no row or no column gives an invalid QVariant rather than throwing.
    if (rs.isEmpty() || rs.columns.isEmpty())
        return {};
    return rs.value(0, 0);
}

int Database::exec(const QString &sql, const Params &params)
{
    reconnectIfLost();
    int changed = 0;
    run(sql, params, [&changed](QSqlQuery &q) { changed = q.numRowsAffected(); });
    return changed;
}

qlonglong Database::insertReturningId(const QString &sql, const Params &params, const QString &idColumn)
{
    // Goes through query(), so named placeholders still work: "INSERT INTO t(a) VALUES(:a)" with
    // idColumn "id" runs as "INSERT INTO t(a) VALUES(?) RETURNING id".
    const RowSet rs = query(sql + QStringLiteral(" RETURNING ") + idColumn, params);
    if (rs.isEmpty())
        throw DbError(QStringLiteral("insert returned no row"), sql);
    return sqlvalue::toInt(rs.value(0, 0));
}

void Database::execRaw(const QString &sql)
{
    reconnectIfLost();
    // No placeholder rewriting or preparing: the text reaches the server exactly as written.
    execControl(sql);
    if (changesSchema(sql))
        forgetPrepared();
}

void Database::execControl(const QString &sql)
{
    if (!isOpen())
        throw DbError(QStringLiteral("database not open"), sql);
    // Unlike run(), this neither reconnects nor marks the query forward-only; it is counted in
    // statements_.
    QSqlQuery q(handle());
    ++statements_;
    if (!q.exec(sql))
        fail(q.lastError(), sql);
}
