#pragma once
// "Column contains the typed text", read alike by every window on both
// engines: Latin case ignored, "%", "_" and "\" taken literally, the text
// always bound. Text without cased letters (an IMEI, a number) keeps plain
// LIKE on both engines.
#include "connection_string.h"

#include <QString>

class Database;

class ContainsMatch
{
public:
    ContainsMatch(Engine engine, const QString &column, const QString &typed);
    // The value to bind: the typed text between "%", its wildcards escaped.
    const QString &pattern() const { return pattern_; }
    // "(column LIKE :mark ESCAPE '\')", ILIKE on PostgreSQL for cased text;
    // mark is the placeholder the pattern is bound to, as written (":name").
    QString condition(const QString &mark) const;

private:
    QString column_;
    QString pattern_;
    bool ilike_;
};

// A typed partner: the first ClientID whose name contains the text, else the
// text itself.
QString partnerIdContaining(Database &db, const QString &typed);
