/*
 * Implements the formula evaluator's scalar arithmetic on GMP integers. A Scalar keeps its value
 * as digits scaled by 10^scale, so each operation is exact integer work followed by a check that
 * the result fits. Literals and stored amounts enter through the Scalar factories. apply uses Int
 * arithmetic when both sides are Int; otherwise it widens the Int to a decimal and derives the
 * result's precision and scale from the operands. toMoney brings a result back to four decimals.
 * Overflow, division by zero and out-of-range literals throw ScalarError, and NULL on either side
 * of apply gives NULL.
 */
#include "sql_scalar.h"

#include <algorithm>
#include <climits>

namespace wages::detail {

namespace {

// Ceiling on precision for every decimal made here: longer literals are refused and derived
// precisions are clamped to it.
constexpr int MaxPrecision = 38;
// Precision an Int takes when widened, since 10 digits cover every 32-bit value, e.g. 2147483647.
constexpr int IntPrecision = 10;

// n must not be negative; every caller passes a difference already known to be at least 0.
mpz_class pow10(int n)
{
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 10, static_cast<unsigned long>(n));
    return r;
}

[[noreturn]] void fail(const char *what)
{
    throw ScalarError{QString::fromLatin1(what)};
}

// Truncating division, as the server's integer and decimal quotients are.
mpz_class quotient(const mpz_class &a, const mpz_class &b)
{
    mpz_class q;
    mpz_tdiv_q(q.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return q;
}

// Digits held at scale `from` brought to scale `to`, half away from zero.
mpz_class rescale(const mpz_class &v, int from, int to)
{
    // Raising the scale is exact: 12.5 at scale 1 (digits 125) brought to scale 3 gives 12500.
    if (to >= from)
        return v * pow10(to - from);
    // Lowering rounds: digits 125 from scale 2 to 1 gives q 12 and r 5 with d 10, and since 2*5 >=
    // 10, q becomes 13. For -125 the truncated q is -12 and sgn pulls it to -13.
    const mpz_class d = pow10(from - to);
    mpz_class q = quotient(v, d);
    const mpz_class r = v - q * d;
    if (2 * abs(r) >= d)
        q += sgn(v);
    return q;
}

int digitCount(const mpz_class &v)
{
    // Counts the magnitude's digits without the sign; 0 counts as one digit.
    if (v == 0)
        return 1;
    return int(mpz_class(abs(v)).get_str().size());
}

Scalar asDecimal(const Scalar &a)
{
    if (a.kind != Scalar::Kind::Int)
        return a;
    Scalar d = a;
    d.kind = Scalar::Kind::Decimal;
    d.precision = IntPrecision;
    d.scale = 0;
    return d;
}

Scalar checkedInt(const mpz_class &v)
{
    // Int results stay within INT_MIN..INT_MAX and throw rather than wrap; INT_MIN / -1 fails here
    // too.
    if (v > INT_MAX || v < INT_MIN)
        fail("arithmetic overflow converting expression to data type int");
    Scalar r;
    r.kind = Scalar::Kind::Int;
    r.digits = v;
    return r;
}

Scalar checkedDecimal(const mpz_class &v, int precision, int scale)
{
    // Precision p allows at most p digits in all, so |digits| must stay below 10^p; precision 5
    // allows up to 99999 whatever the scale.
    if (abs(v) >= pow10(precision))
        fail("arithmetic overflow converting expression to data type numeric");
    Scalar r;
    r.kind = Scalar::Kind::Decimal;
    r.digits = v;
    r.precision = precision;
    r.scale = scale;
    return r;
}

// The scale a product or quotient keeps when its precision passes 38.
int reducedScale(int precision, int scale)
{
    // Results within 38 digits keep their scale. Below 32 integral digits the scale shrinks just
    // enough to fit: precision 45, scale 20 has 25 integral digits, so scale becomes 38-25 = 13.
    // From 32 on, scale is capped at 6, and a smaller scale is kept.
    if (precision <= MaxPrecision)
        return scale;
    const int integral = precision - scale;
    if (integral < 32)
        return std::min(scale, MaxPrecision - integral);
    return scale < 6 ? scale : 6;
}

Scalar intArithmetic(char op, const mpz_class &a, const mpz_class &b)
{
    // The quotient truncates toward zero (-7 / 2 is -3), and the remainder takes the dividend's
    // sign (-7 % 2 is -1).
    switch (op) {
    case '+':
        return checkedInt(a + b);
    case '-':
        return checkedInt(a - b);
    case '*':
        return checkedInt(a * b);
    case '/':
        if (b == 0)
            fail("divide by zero");
        return checkedInt(quotient(a, b));
    // Any op other than + - * / lands here and is taken as %.
    default:
        if (b == 0)
            fail("divide by zero");
        mpz_class r;
        mpz_tdiv_r(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
        return checkedInt(r);
    }
}

Scalar decimalArithmetic(char op, const Scalar &x, const Scalar &y)
{
    const int p1 = x.precision, s1 = x.scale, p2 = y.precision, s2 = y.scale;
    switch (op) {
    case '+':
    case '-': {
        // Sum width: the wider integral part plus the larger scale plus one carry digit. (19,4) +
        // (10,0) gives integral 15, scale 4, precision 20. Past 38, the scale gives way to the
        // integral part.
        const int integral = std::max(p1 - s1, p2 - s2);
        int scale = std::max(s1, s2);
        int precision = integral + scale + 1;
        if (precision > MaxPrecision) {
            precision = MaxPrecision;
            scale = std::max(0, MaxPrecision - integral);
        }
        const int common = std::max(s1, s2);
        // Both sides reach the common scale exactly; only the final rescale can round, when scale
        // was reduced.
        const mpz_class a = rescale(x.digits, s1, common), b = rescale(y.digits, s2, common);
        return checkedDecimal(rescale(op == '+' ? mpz_class(a + b) : mpz_class(a - b), common, scale), precision,
                              scale);
    }
    case '*': {
        // Two (19,4) amounts give precision 39, scale 8, which is 31 integral digits. So the scale
        // becomes min(8, 38-31) = 7 and the product is rounded to 7 decimals at precision 38.
        const int precision = p1 + p2 + 1;
        const int scale = reducedScale(precision, s1 + s2);
        return checkedDecimal(rescale(x.digits * y.digits, s1 + s2, scale), std::min(precision, MaxPrecision),
                              scale);
    }
    case '/': {
        if (y.digits == 0)
            fail("divide by zero");
        // (19,4) / (10,0) wants max(6, 4+10+1) = 15 decimals at precision 15+0+15 = 30, which
        // fits, so the scale is 15.
        const int wanted = std::max(6, s1 + p2 + 1);
        const int precision = p1 - s1 + s2 + wanted;
        const int scale = reducedScale(precision, wanted);
        // x / y at `scale` decimals: (x.digits / 10^s1) / (y.digits / 10^s2) * 10^scale.
        const int shift = scale - s1 + s2;
        // Shifting one side keeps the division in integers, and the result is truncated, not
        // rounded. 1.0 (2,1) / 3 gets scale 12 and shift 11, so 10*10^11 / 3 gives 0.333333333333.
        mpz_class num = x.digits, den = y.digits;
        if (shift >= 0)
            num *= pow10(shift);
        else
            den *= pow10(-shift);
        return checkedDecimal(quotient(num, den), std::min(precision, MaxPrecision), scale);
    }
    default: {
        if (y.digits == 0)
            fail("divide by zero");
        // Modulo at the larger scale: 5.5 % 2 is 55 % 20 = 15, that is 1.5, at precision
        // min(1,10)+1 = 2.
        const int scale = std::max(s1, s2);
        const int precision = std::min(MaxPrecision, std::min(p1 - s1, p2 - s2) + scale);
        mpz_class r;
        const mpz_class a = rescale(x.digits, s1, scale), b = rescale(y.digits, s2, scale);
        mpz_tdiv_r(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
        return checkedDecimal(r, std::max(precision, 1), scale);
    }
    }
}

} // namespace

// A long outside the 32-bit range throws like any Int overflow.
Scalar Scalar::fromInt(long value)
{
    return checkedInt(mpz_class(value));
}

Scalar Scalar::fromMoney(Money value)
{
    // Stored amounts are NUMERIC(19,4).
    Scalar r;
    r.kind = Kind::Decimal;
    // raw() is the amount times 10^4, which is exactly its digits at scale 4, the same scale
    // toMoney writes back.
    r.digits = mpz_class(static_cast<long>(value.raw()));
    r.precision = 19;
    r.scale = 4;
    return r;
}

// Leading zeros before the point are dropped from the mantissa, while every digit after the point
// counts toward the scale. "007.50" gives mantissa 750 with scale 2; "0.05" keeps "05".
Scalar Scalar::literal(QStringView text)
{
    QString mantissa;
    int scale = 0;
    long long exponent = 0;
    bool point = false, anyDigit = false;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            anyDigit = true;
            if (!(mantissa.isEmpty() && c == u'0' && !point))
                mantissa += c;
            if (point)
                ++scale;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A lone point has no digit and is refused.
    if (!anyDigit)
        fail("incorrect syntax near '.'");
    const bool hasExponent = i < text.size();
    if (hasExponent) {
        ++i; // the e or E the tokenizer saw
        bool negative = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            negative = text[i++] == u'-';
        for (; i < text.size(); ++i) {
            // The 1000 limit fails at once, which also keeps the long long from overflowing on a
            // long exponent.
            exponent = exponent * 10 + (text[i].unicode() - '0');
            if (exponent > 1000)
                fail("the number is out of range for numeric representation");
        }
        if (negative)
            exponent = -exponent;
    }
    mpz_class digits(mantissa.isEmpty() ? std::string("0") : mantissa.toStdString(), 10);
    // A plain integer stays Int while it fits: 2147483647 is Int, while 2147483648 becomes a
    // decimal (10,0).
    if (!point && !hasExponent) {
        if (digits <= INT_MAX)
            return checkedInt(digits);
        if (mantissa.size() > MaxPrecision)
            fail("the number is out of range for numeric representation");
        return checkedDecimal(digits, int(mantissa.size()), 0);
    }
    // An exponent moves the point; the value stays exact.
    long long s = scale - exponent;
    // s is scale minus exponent: 1.5e3 gives -2 and 15e-3 gives 3. A zero accepts any exponent,
    // its s clamped into 0..38 instead of failing.
    if (digits == 0)
        s = std::clamp<long long>(s, 0, MaxPrecision);
    // A negative s scales the digits up to scale 0, so 1.5e3 becomes digits 1500.
    if (s < 0) {
        if (-s > MaxPrecision)
            fail("the number is out of range for numeric representation");
        digits *= pow10(int(-s));
        s = 0;
    }
    if (s > MaxPrecision)
        fail("the number is out of range for numeric representation");
    // Precision covers both the digits and the scale: 0.015 (digits 15, scale 3) gets precision 3.
    const int precision = std::max({digitCount(digits), int(s), 1});
    if (precision > MaxPrecision)
        fail("the number is out of range for numeric representation");
    return checkedDecimal(digits, precision, int(s));
}

// Negating an Int can overflow: -(-2147483648) throws. A decimal's magnitude is unchanged, so its
// precision still holds.
Scalar negate(const Scalar &a)
{
    if (a.kind == Scalar::Kind::Null)
        return a;
    if (a.kind == Scalar::Kind::Int)
        return checkedInt(-a.digits);
    Scalar r = a;
    r.digits = -a.digits;
    return r;
}

Scalar apply(char op, const Scalar &a, const Scalar &b)
{
    if (a.kind == Scalar::Kind::Null || b.kind == Scalar::Kind::Null)
        return Scalar::null();
    if (a.kind == Scalar::Kind::Int && b.kind == Scalar::Kind::Int)
        return intArithmetic(op, a.digits, b.digits);
    return decimalArithmetic(op, asDecimal(a), asDecimal(b));
}

Money toMoney(const Scalar &a)
{
    if (a.kind == Scalar::Kind::Null)
        return Money();
    // An Int counts as scale 0. 1.23456 (digits 123456, scale 5) becomes raw 12346, that is
    // 1.2346.
    const mpz_class raw = rescale(a.digits, a.kind == Scalar::Kind::Int ? 0 : a.scale, 4);
    if (!raw.fits_slong_p())
        fail("arithmetic overflow converting the result to an amount");
    return Money::fromRaw(raw.get_si());
}

} // namespace wages::detail
