// Capital figures: any amount, the extremes included, is written without harm,
// and the figures read back digit by digit give the amount in whole fen.
#include "money_words.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::int64_t raw = 0;
    std::memcpy(&raw, data, size < sizeof raw ? size : sizeof raw);
    const QString words = MoneyToChinese(Money::fromRaw(raw));
    const bool negative = raw < 0;
    if (words.startsWith(QStringLiteral("负")) != negative)
        std::abort();
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    std::uint64_t read = 0;
    bool digitNext = true;
    for (qsizetype i = negative ? 1 : 0; i < words.size(); ++i) {
        const qsizetype d = digits.indexOf(words[i]);
        if (digitNext != (d >= 0))
            std::abort();
        if (d >= 0)
            read = read * 10 + std::uint64_t(d);
        digitNext = d < 0;
    }
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
    if (!digitNext || !words.endsWith(QStringLiteral("分")))
        std::abort();
    if (read != (magnitude + 10) / 100)
        std::abort();
    return 0;
}
