/*
 * Checks a fixed-point money type whose raw() count is the value times 10000, so "1234.5" is held
 * as 12345000. Values are made through parse, fromRaw, fromUnits and fromDouble, then compared by
 * raw count, by equality or by printed text. Printing covers the plain four-decimal form, fewer
 * decimals, the grouped display form and custom formats, with halves rounded away from zero.
 * Arithmetic tests show that sums stay exact and that products are rounded back to four decimals.
 * A last test reads money back from the QVariant shapes a database driver may return.
 */
#include "money.h"

#include <QVariant>
#include <gtest/gtest.h>

TEST(Money, ParsesAndPrintsExactly)
{
    // Each case gives the input text, the expected raw count, the plain text at four decimals and
    // the grouped display at two decimals. For example "1,234,567.891" shows that grouping commas
    // are accepted on input and that the missing fourth decimal is padded with a zero.
    struct Case {
        const char *text;
        std::int64_t raw;
        const char *plain;
        const char *display;
    } cases[] = {
        {"0", 0, "0.0000", ".00"},
        {"1234.5", 12345000, "1234.5000", "1,234.50"},
        {"-0.25", -2500, "-0.2500", "-.25"},
        {"1,234,567.891", 12345678910, "1234567.8910", "1,234,567.89"},
        {"0.00005", 1, "0.0001", ".00"},   // fifth decimal rounds half away from zero
        {"-0.00005", -1, "-0.0001", ".00"},
        {"1e3", 10000000, "1000.0000", "1,000.00"},
        {"+7", 70000, "7.0000", "7.00"},
        {"999999.995", 9999999950, "999999.9950", "1,000,000.00"},
    };
    // In the last case, 999999.995 shown at two decimals rounds half away from zero to
    // 1,000,000.00. The carry adds a new thousands group.
    for (const Case &c : cases) {
        bool ok = false;
        const Money m = Money::parse(QString::fromUtf8(c.text), &ok);
        EXPECT_TRUE(ok) << c.text;
        EXPECT_EQ(m.raw(), c.raw) << c.text;
        EXPECT_EQ(m.toString().toStdString(), c.plain) << c.text;
        EXPECT_EQ(m.toDisplay().toStdString(), c.display) << c.text;
    }
}

TEST(Money, PrintsAtFewerDecimalsRoundingHalfAwayFromZero)
{
    // Raw counts are ten-thousandths. So -40 at 2 decimals is -0.004 and prints "0.00" with no
    // minus, while -50 is -0.005 and prints "-0.01". A minus sign appears only when the rounded
    // value is not zero.
    struct Case {
        std::int64_t raw;
        int decimals;
        const char *plain;
    } cases[] = {
        {12345678910, 0, "1234568"}, {12345, 2, "1.23"}, {12350, 2, "1.24"},  {-12350, 2, "-1.24"},
        {-40, 2, "0.00"},            {-50, 2, "-0.01"},  {5, 3, "0.001"},     {0, 0, "0"},
        {-9, 0, "0"},                {90000, 1, "9.0"},  {-1, 4, "-0.0001"},  {10000000, 4, "1000.0000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Money::fromRaw(c.raw).toString(c.decimals).toStdString(), c.plain) << c.raw << " at " << c.decimals;
}

TEST(Money, DisplayFormatsKeepOrDropTheLeadingZero)
{
    // A "0" before the decimal point in the format keeps the leading zero, and "#" alone drops it.
    // An empty format gives two decimals with no grouping.
    struct Case {
        const char *text;
        const char *format;
        const char *shown;
    } cases[] = {
        {"0.5", "#,###.00", ".50"},       {"0.5", "#,###,##0.00", "0.50"},
        {"-0.25", "#,###,##0.00", "-0.25"}, {"0", "#,###,##0.00", "0.00"},
        {"1234567.891", "#,###,##0.00", "1,234,567.89"},
        {"1234.5", "", "1234.50"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Money::parse(QString::fromUtf8(c.text)).toFormat(QString::fromUtf8(c.format)).toStdString(), c.shown)
            << c.text << " " << c.format;
}

TEST(Money, RefusesWhatIsNoNumber)
{
    for (const char *text : {"", "abc", "1.2.3", "12a", "-", "."}) {
        // ok starts true, so a parse that never writes to it fails the check.
        bool ok = true;
        Money::parse(QString::fromUtf8(text), &ok);
        EXPECT_FALSE(ok) << text;
    }
}

TEST(Money, SumsDoNotDrift)
{
    // Adding 0.1 a thousand times in fixed point gives exactly 100 units. fromDouble must round
    // away the binary error in 0.1 + 0.2 so the result equals 0.3.
    Money total;
    for (int i = 0; i < 1000; ++i)
        total += Money::parse(QStringLiteral("0.1"));
    EXPECT_EQ(total, Money::fromUnits(100));
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2), Money::parse(QStringLiteral("0.3")));
}

TEST(Money, ProductsRoundToFourDecimals)
{
    // 0.3333 × 0.5 is 0.16665, which rounds half away from zero to 0.1667. The negative product
    // gives -0.1667, so rounding is symmetric around zero.
    EXPECT_EQ((Money::parse(QStringLiteral("100")) * 3).toString(), QStringLiteral("300.0000"));
    EXPECT_EQ((Money::parse(QStringLiteral("0.3333")) * Money::parse(QStringLiteral("0.5"))).toString(),
              QStringLiteral("0.1667"));
    EXPECT_EQ((Money::parse(QStringLiteral("-0.3333")) * Money::parse(QStringLiteral("0.5"))).toString(),
              QStringLiteral("-0.1667"));
}

TEST(Money, ReadsEveryShapeTheDriversHandBack)
{
    // A null variant and an empty string both read as zero money. A string keeps its decimals, an
    // int counts whole units, and a double is converted.
    EXPECT_EQ(Money::fromVariant(QVariant()), Money());
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral("12.3400"))), Money::parse(QStringLiteral("12.34")));
    EXPECT_EQ(Money::fromVariant(QVariant(12)), Money::fromUnits(12));
    EXPECT_EQ(Money::fromVariant(QVariant(12.34)), Money::parse(QStringLiteral("12.34")));
    EXPECT_EQ(Money::fromVariant(QVariant::fromValue(Money::fromUnits(5))), Money::fromUnits(5));
    EXPECT_EQ(Money::fromVariant(QVariant(QStringLiteral(""))), Money());
    bool ok = true;
    // Text that is not a number sets ok to false.
    Money::fromVariant(QVariant(QStringLiteral("x")), &ok);
    EXPECT_FALSE(ok);
}
