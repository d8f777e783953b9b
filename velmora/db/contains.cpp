/*
 * Builds a "column contains text" condition with its bound pattern, and uses it to turn typed text
 * into a partner's ClientID.
 */
#include "contains.h"

#include "database.h"

// The pattern gets its "%" on both sides after escaping. On PostgreSQL, "abc" differs in lower and
// upper case and gets ILIKE, while "860012" does not and keeps LIKE.
ContainsMatch::ContainsMatch(Engine engine, const QString &column, const QString &typed)
    : column_(column), pattern_(QLatin1Char('%') + Database::likeEscape(typed) + QLatin1Char('%')),
      // SQLite's LIKE ignores Latin case itself; PostgreSQL's needs ILIKE,
      // which text without two cases does not need.
      ilike_(engine == Engine::PostgreSQL && typed.toLower() != typed.toUpper())
{
}

QString ContainsMatch::condition(const QString &mark) const
{
    // For example, ClientName with ":name" gives "(ClientName LIKE :name ESCAPE '\')".
    return QStringLiteral("(%1 %2 %3 ESCAPE '\\')")
        .arg(column_, ilike_ ? QStringLiteral("ILIKE") : QStringLiteral("LIKE"), mark);
}

QString partnerIdContaining(Database &db, const QString &typed)
{
    const ContainsMatch m(db.engine(), QStringLiteral("ClientName"), typed);
    const QVariant id =
        db.scalar(QStringLiteral("SELECT ClientID FROM Client WHERE ") +
                      m.condition(QStringLiteral(":name")) + QStringLiteral(" ORDER BY ClientID"),
                  {{QStringLiteral("name"), m.pattern()}});
    // The match with the lowest ClientID wins. With no match, or a NULL ID, the typed text comes
    // back unchanged.
    return id.isValid() && !id.isNull() ? sqlvalue::toString(id) : typed;
}
