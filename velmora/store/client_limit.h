#pragma once
// A partner's credit limit, Client.ClientUpper (0: none), as 往来限额 reads
// and writes it. The system partners have none.
#include "database.h"
#include "money.h"

#include <QString>
#include <optional>

namespace store {

struct ClientLimit {
    QString clientId;
    QString clientName;
    Money upper;
};

// The partner's name and limit; nothing when no partner has that number.
std::optional<ClientLimit> ReadClientLimit(Database &db, const QString &clientId);

// Stores the limit. Throws DbError when the server refuses it or the partner
// is gone, so the amount typed is kept for another try.
void SetClientLimit(Database &db, const QString &clientId, Money upper);

} // namespace store
