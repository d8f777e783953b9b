#include "level_codes.h"

QString nextLevelCode(Database &db, const LevelTable &t, const QString &parentCode, QString *refusal)
{
    if (parentCode.size() + 3 > t.idWidth) {
        *refusal = QStringLiteral("类别已经达到最多级数，不能再增加下级类别。");
        return {};
    }
    // Codes have three digits per level, so the greatest is the last in code order.
    // The top level's parent is the empty text, never NULL.
    const QString up = parentCode.isNull() ? QStringLiteral("") : parentCode;
    const QString last = sqlvalue::toString(db.scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3 = :up").arg(t.idColumn, t.table, t.upColumn),
                                                      {{QStringLiteral("up"), up}}));
    const int n = last.isEmpty() ? 1 : last.mid(parentCode.size(), 3).toInt() + 1;
    if (n > 999) {
        *refusal = QStringLiteral("该类别下已经有999个下级类别，不能再增加。");
        return {};
    }
    return parentCode + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}
