/*
 * Reads and stores a partner's credit limit in Client.ClientUpper, each with one statement.
 */
#include "client_limit.h"

namespace store {

std::optional<ClientLimit> ReadClientLimit(Database &db, const QString &clientId)
{
    const RowSet rs = db.query(QStringLiteral("SELECT ClientID, ClientName, ClientUpper FROM Client WHERE ClientID = :ClientID"),
                               {{QStringLiteral("ClientID"), clientId}});
    // An empty optional lets the caller tell "no such partner" from a zero limit.
    if (rs.isEmpty())
        return std::nullopt;
    return ClientLimit{sqlvalue::toString(rs.value(0, 0)), sqlvalue::toString(rs.value(0, 1)),
                       Money::fromVariant(rs.value(0, 2))};
}

void SetClientLimit(Database &db, const QString &clientId, Money upper)
{
    const int changed = db.exec(QStringLiteral("UPDATE Client SET ClientUpper = :ClientUpper WHERE ClientID = :ClientID"),
                                {{QStringLiteral("ClientUpper"), QVariant::fromValue(upper)},
                                 {QStringLiteral("ClientID"), clientId}});
    // A partner deleted meanwhile: nothing was stored, which must not pass for a save.
    if (changed != 1)
        throw DbError(QStringLiteral("partner %1 not found").arg(clientId));
}

} // namespace store
