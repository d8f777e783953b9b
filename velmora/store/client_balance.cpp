/*
 * Holds the partner balance rules: which partners are exempt, how one posting moves a balance, and
 * the credit-limit test. balanceAfter is the one rule that withinClientUpper, and through it
 * CheckClientUpper, applies. The UPDATE in PostClientBalance computes the same rule in SQL.
 */
#include "client_balance.h"

namespace store {

bool isSystemPartner(const QString &clientId)
{
    return clientId == QLatin1String("1000") || clientId == QLatin1String("2000") || clientId == QLatin1String("3000");
}

// A posting lowers the balance when receivable matches Credit. A payable partner at 200 given a
// Debit of 50 goes to 150; a receivable one goes to 250.
Money balanceAfter(bool receivable, Money factCost, BalanceDirection direction, Money amount)
{
    const bool lowers = receivable == (direction == BalanceDirection::Credit);
    return lowers ? factCost - amount : factCost + amount;
}

void PostClientBalance(Database &db, const QString &clientId, BalanceDirection direction, Money amount)
{
    if (isSystemPartner(clientId))
        return;
    // One statement locks the row and moves the balance; rounded to the
    // column's four places, as the exact sum would be stored (SQLite adds in
    // floating point).
    const int changed = db.exec(
        QStringLiteral("UPDATE Client SET FactCost = ROUND(COALESCE(FactCost, 0) + CASE WHEN "
                       "(CASE WHEN CostType <> 0 THEN 1 ELSE 0 END) = :P_Credit THEN -CAST(:P_Amount AS NUMERIC) "
                       "ELSE CAST(:P_Amount AS NUMERIC) END, 4) WHERE ClientID = :P_ClientID"),
        {{QStringLiteral("P_Credit"), direction == BalanceDirection::Credit ? 1 : 0},
         {QStringLiteral("P_Amount"), QVariant::fromValue(amount)},
         {QStringLiteral("P_ClientID"), clientId}});
    // A bill naming a partner that is gone must not save as if it had posted.
    if (changed != 1)
        throw DbError(QStringLiteral("partner %1 not found").arg(clientId));
}

void LockClient(Database &db, const QString &clientId)
{
    if (isSystemPartner(clientId))
        return;
    // The dialect's row-lock suffix does the work; the row read is discarded.
    db.query(QStringLiteral("SELECT ClientID FROM Client WHERE ClientID = :P_ClientID") + db.dialect().forUpdate(),
             {{QStringLiteral("P_ClientID"), clientId}});
}

bool CheckClientUpper(Database &db, const QString &clientId, BalanceDirection direction, Money amount)
{
    const RowSet rs = db.query(QStringLiteral("SELECT CostType, ClientUpper, FactCost FROM Client WHERE ClientID = :P_ClientID"),
                               {{QStringLiteral("P_ClientID"), clientId}});
    // A partner not found passes, as if it had no limit.
    if (rs.isEmpty())
        return true;
    return withinClientUpper(sqlvalue::toBool(rs.value(0, 0)), Money::fromVariant(rs.value(0, 2)),
                             Money::fromVariant(rs.value(0, 1)), direction, amount);
}

// With an upper of 1000, a receivable partner at 900 given a Debit of 150 would stand at 1050, so
// it is refused.
bool withinClientUpper(bool receivable, Money factCost, Money upper, BalanceDirection direction, Money amount)
{
    return upper.isZero() || balanceAfter(receivable, factCost, direction, amount) <= upper;
}

} // namespace store
