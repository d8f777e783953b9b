#include "money_words.h"

#include <QStringList>
#include <cstdint>

QString MoneyToChinese(Money amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // Place units from the right; past 亿 the pattern goes on (拾亿 … 万亿 … 亿亿).
    static const QStringList units{
        QStringLiteral("分"), QStringLiteral("角"), QStringLiteral("元"), QStringLiteral("拾"),
        QStringLiteral("佰"), QStringLiteral("仟"), QStringLiteral("万"), QStringLiteral("拾"),
        QStringLiteral("佰"), QStringLiteral("仟"), QStringLiteral("亿"), QStringLiteral("拾"),
        QStringLiteral("佰"), QStringLiteral("仟"), QStringLiteral("万"), QStringLiteral("拾"),
        QStringLiteral("佰"), QStringLiteral("仟"), QStringLiteral("亿")};
    const bool negative = amount.raw() < 0;
    // Unsigned, so the smallest amount has a magnitude and the rounding cannot overflow.
    const std::uint64_t raw = negative ? 0 - std::uint64_t(amount.raw()) : std::uint64_t(amount.raw());
    // + 0.001, then whole fen, toward zero.
    const QString fen = QString::number((raw + 10) / 100);
    QString out = negative ? QStringLiteral("负") : QString();
    const int n = int(fen.size());
    for (int i = 0; i < n; ++i) {
        const int place = n - i - 1;
        out += digits[fen[i].digitValue()];
        out += place < units.size() ? units[place] : QString();
    }
    return out;
}
