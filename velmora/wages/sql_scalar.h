#pragma once
// A scalar as the shop's original server computed formulas: NULL, a 32-bit
// integer or an exact decimal of at most 38 digits with its precision and
// scale. Only the formula evaluator uses it.
#include "money.h"

#include <QString>
#include <gmpxx.h>

namespace wages::detail {

// A value the arithmetic cannot give (overflow, division by zero, a literal
// out of range).
struct ScalarError {
    QString what;
};

struct Scalar {
    enum class Kind { Null, Int, Decimal };
    Kind kind = Kind::Null;
    mpz_class digits; // the value times 10^scale
    int precision = 10;
    int scale = 0;

    static Scalar null() { return {}; }
    static Scalar fromInt(long value);
    static Scalar fromMoney(Money value);
    // A literal as written: digits with an optional point and exponent.
    static Scalar literal(QStringView text);
};

Scalar negate(const Scalar &a);
// op is one of + - * / %.
Scalar apply(char op, const Scalar &a, const Scalar &b);
// Half away from zero to four decimals; NULL gives 0.
Money toMoney(const Scalar &a);

} // namespace wages::detail
