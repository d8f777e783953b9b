/*
 * Computes the IMEI check digit over the first fourteen digits by the Luhn scheme. It reports a
 * mismatch with the fifteenth digit as warning text naming the digit expected; input that is not
 * exactly fifteen digits gets no warning.
 */
#include "imei_check.h"

int imeiCheckDigit(const QString &imei)
{
    const QString s = imei.trimmed();
    if (s.size() != 15)
        return -1;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return -1;
    int sum = 0;
    for (int i = 0; i < 14; ++i) {
        int d = s[i].unicode() - u'0';
        if (i % 2 == 1) { // every second digit, from the second
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    // Reduces the sum to the digit that completes it to a multiple of ten: a sum of 52 gives (10 -
    // 2) % 10 = 8, and a sum of 50 gives 0, not 10.
    return (10 - sum % 10) % 10;
}

QString imeiCheckDigitWarning(const QString &imei)
{
    const int expected = imeiCheckDigit(imei);
    if (expected < 0 || imei.trimmed().back().unicode() - u'0' == expected)
        return {};
    return QStringLiteral("IMEI号的校验位应为%1，请核对。").arg(expected);
}
