#include "order_number.h"

#include "database.h"

namespace {
// Only ASCII digits count: a number typed with full-width digits ends in no digit.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// How many proposals are tried before the last one is handed over as it is
// (the save then refuses it as a duplicate).
constexpr int kMaxProposals = 1000;
} // namespace

QString NextOrderIDAfter(const QString &greatest, qlonglong rowCount)
{
    const QString s = greatest.trimmed();
    if (s.isEmpty() || !isDigit(s.back()))
        return QString::number(rowCount + 1).rightJustified(8, QLatin1Char('0'));
    int start = int(s.size());
    while (start > 0 && isDigit(s[start - 1]))
        --start;
    const QString run = s.mid(start);
    QString digits;
    if (run.size() < 9) {
        digits = QString::number(run.toLongLong() + 1);
    } else {
        // Long runs: the first eight digits stay, the rest counts up as text at its width.
        QString next = run.mid(8);
        int i = int(next.size()) - 1;
        while (i >= 0 && next[i] == QLatin1Char('9'))
            next[i--] = QLatin1Char('0');
        if (i >= 0)
            next[i] = QChar(next[i].unicode() + 1);
        else
            next.prepend(QLatin1Char('1'));
        digits = run.left(8) + next;
    }
    return s.left(std::max<qsizetype>(0, s.size() - digits.size())) + digits;
}

QString NextOrderID(Database &db, const QString &masterTable)
{
    const QString greatest = sqlvalue::toString(db.scalar(QStringLiteral("SELECT max(OrderID) FROM %1").arg(masterTable))).trimmed();
    qlonglong count = 0;
    if (greatest.isEmpty() || !isDigit(greatest.back()))
        count = sqlvalue::toInt(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(masterTable)));
    QString proposal = NextOrderIDAfter(greatest, count);
    // Text order is not number order ("9" above "10", "JH99" above "J100"): the
    // proposal may be taken already, so the rule goes on from it.
    const QString taken = QStringLiteral("SELECT 1 FROM %1 WHERE OrderID = :P_OrderID").arg(masterTable);
    for (int i = 1; i < kMaxProposals && !db.query(taken, {{QStringLiteral("P_OrderID"), proposal}}).isEmpty(); ++i)
        proposal = NextOrderIDAfter(proposal, count);
    return proposal;
}
