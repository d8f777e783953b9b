/*
 * Implements Money's conversions and rounding on its raw count of ten-thousandths. Text is parsed
 * digit by digit into that count without passing through double, except for exponent forms.
 * Doubles, including exponent text, are scaled and rounded half away from zero. toString writes
 * fixed-point text straight from the raw count, and toDisplay and toFormat add thousands
 * separators on top of it. The product of two amounts is rounded back to four decimals through a
 * 128-bit intermediate.
 */
#include "money.h"

#include <QVariant>
#include <cmath>

namespace {
std::int64_t roundHalfAway(long double v) { return std::int64_t(v < 0 ? v - 0.5L : v + 0.5L); }
} // namespace

Money Money::fromDouble(double value) { return fromRaw(roundHalfAway((long double)value * Scale)); }

Money Money::parse(const QString &input, bool *ok)
{
    QString text = input.trimmed();
    // Commas are dropped wherever they stand, so "1,234.50" and "12,34.5" both read as 1234.5.
    text.remove(QLatin1Char(','));
    auto fail = [&] {
        if (ok)
            *ok = false;
        return Money();
    };
    if (text.isEmpty())
        return fail();
    // The exponent bound is INT64_MAX divided by Scale, so the scaled raw count still fits in
    // int64.
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool dok = false;
        const double d = text.toDouble(&dok);
        // Beyond the range of an amount the conversion would be undefined, not an amount.
        if (!dok || !std::isfinite(d) || std::fabs(d) >= 922337203685477.0)
            return fail();
        if (ok)
            *ok = true;
        return fromDouble(d);
    }
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    std::int64_t whole = 0;
    std::int64_t frac = 0;
    int fracDigits = 0;
    bool digits = false, point = false, roundUp = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (!c.isDigit())
            return fail();
        digits = true;
        const int d = c.digitValue();
        if (!point) {
            // The cap on the whole part keeps whole × Scale, plus a four-digit fraction and a
            // round-up of one, inside int64.
            if (whole > (INT64_MAX / Scale - 9) / 10)
                return fail();
            whole = whole * 10 + d;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (fracDigits == 4) {
            roundUp = d >= 5;
            ++fracDigits;
        }
    }
    // A lone sign or point fails, while "5." and ".5" pass; a second point is not a digit and
    // fails in the loop above.
    if (!digits)
        return fail();
    // Pads the fraction to four digits: ".5" read frac 5 with one digit, which becomes 5000.
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    std::int64_t raw = whole * Scale + frac + (roundUp ? 1 : 0);
    if (ok)
        *ok = true;
    return fromRaw(negative ? -raw : raw);
}

Money Money::fromVariant(const QVariant &value, bool *ok)
{
    if (ok)
        *ok = true;
    // Invalid and null variants give zero with ok left true.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    // Integers and Bool count whole units, so true gives raw 10000, one unit.
    case QMetaType::Bool:
        return fromUnits(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default: {
        const QString s = value.toString();
        // Blank text gives zero rather than a failure, the same as null.
        if (s.trimmed().isEmpty())
            return {};
        return parse(s, ok);
    }
    }
}

QString Money::toString(int decimals) const
{
    // div is the power of ten dropped from the raw count. At two decimals raw 123456 (12.3456)
    // gives (123456 + 50) / 100 = 1235, written "12.35".
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t div = 1;
    for (int k = decimals; k < 4; ++k)
        div *= 10;
    std::int64_t a = raw_ < 0 ? -raw_ : raw_;
    a = (a + div / 2) / div; // half away from zero
    // The sign is written only when something nonzero remains, so raw -1 at two decimals prints
    // "0.00", not "-0.00".
    const bool negative = raw_ < 0 && a != 0;
    // Written from the right into one buffer: every amount a save binds passes here.
    char buf[32];
    char *const end = buf + sizeof buf;
    char *p = end;
    for (int k = 0; k < decimals; ++k, a /= 10)
        *--p = char('0' + a % 10);
    if (decimals > 0)
        *--p = '.';
    // The do loop writes at least one whole digit, so 0.5 at two decimals is "0.50"; toDisplay may
    // drop that zero later.
    do {
        *--p = char('0' + a % 10);
        a /= 10;
    } while (a > 0);
    if (negative)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

QString Money::toFormat(const QString &format) const
{
    // Any other format, including an empty one, falls back to plain two-decimal text without
    // separators.
    if (format == QLatin1String("#,###.00"))
        return toDisplay(false);
    if (format == QLatin1String("#,###,##0.00"))
        return toDisplay(true);
    return toString(2);
}

QString Money::toDisplay(bool leadingZero) const
{
    const QString plain = toString(2);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const int point = plain.indexOf(QLatin1Char('.'));
    // toString(2) always writes a point, so point is never -1 here and frac is ".xx".
    QString whole = plain.mid(negative ? 1 : 0, point - (negative ? 1 : 0));
    const QString frac = plain.mid(point);
    // Without leadingZero a zero whole part is dropped: 0.5 shows ".50" and -0.5 shows "-.50".
    if (whole == QLatin1String("0") && !leadingZero)
        whole.clear();
    // Commas go in from the right every three digits: "1234567" becomes "1234,567", then
    // "1,234,567".
    for (int pos = whole.size() - 3; pos > 0; pos -= 3)
        whole.insert(pos, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + frac;
}

Money Money::operator*(Money o) const
{
    // Both raws carry Scale, so their product carries Scale squared, and one division by Scale
    // with half added away from zero brings it back. For 2.5 × 0.3333, 25000 × 3333 = 83325000,
    // and (83325000 + 5000) / 10000 = 8333, that is 0.8333.
    const __int128 p = (__int128)raw_ * o.raw_;
    const __int128 half = Scale / 2;
    const __int128 r = p < 0 ? (p - half) / Scale : (p + half) / Scale;
    return fromRaw(std::int64_t(r));
}
