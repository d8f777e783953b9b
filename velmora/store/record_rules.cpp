/*
 * Keeps one fixed rule per kind of record (goods, partner, staff), naming its table, key column,
 * name column and refusal texts, and checks a record against one rule in order: key present, name
 * present, then key not already stored.
 */
#include "record_rules.h"

namespace store {

const RecordRule &goodsRule()
{
    static const RecordRule r{QStringLiteral("Merchandise"), QStringLiteral("MerchandiseID"), QStringLiteral("MerchandiseName"),
                              QStringLiteral("请输入商品编号。"), QStringLiteral("请输入商品名称。"), QStringLiteral("商品编号不能相同。")};
    return r;
}

const RecordRule &partnerRule()
{
    static const RecordRule r{QStringLiteral("Client"), QStringLiteral("ClientID"), QStringLiteral("ClientName"),
                              QStringLiteral("请输入单位编号。"), QStringLiteral("请输入单位名称。"), QStringLiteral("单位编号不能相同。")};
    return r;
}

const RecordRule &staffRule()
{
    static const RecordRule r{QStringLiteral("Clerk"), QStringLiteral("ClerkID"), QStringLiteral("ClerkName"),
                              QStringLiteral("请输入员工代号。"), QStringLiteral("请输入员工姓名。"), QStringLiteral("员工代号不能相同。")};
    return r;
}

QString recordRefusal(Database &db, const RecordRule &rule, const QString &id, const QString &name, const QString &oldId)
{
    if (id.trimmed().isEmpty())
        return rule.noId;
    if (name.trimmed().isEmpty())
        return rule.noName;
    // A changed record that keeps its stored key skips the lookup, so it never collides with
    // itself; a new record, or one whose key changes, is refused when any stored row already has
    // that key.
    if ((oldId.isEmpty() || id != oldId)
        && !db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :id").arg(rule.idColumn, rule.table), {{QStringLiteral("id"), id}}).isEmpty())
        return rule.idTaken;
    return {};
}

} // namespace store
