// Formulas are computed here as the shop's server computed them: integer
// division, exact decimals, NULL as 0, and anything else refused.
#include "formula.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <map>

using namespace wages;

namespace {

// Names replaced by 1 when a wage formula is checked.
const QStringList Items = {QStringLiteral("Wage01"), QStringLiteral("Wage02"), QStringLiteral("Wage03")};

// A clerk's row of the wage sheet: Wage01 = 1000, Wage02 = 0, Wage03 empty.
std::optional<std::optional<Money>> sheetValue(const QString &word)
{
    // Wage02 holds 0, Wage03 holds NULL (inner nullopt), and any other word gives the outer
    // nullopt.
    static const std::map<QString, std::optional<Money>> row = {
        {QStringLiteral("Wage01"), Money::fromUnits(1000)},
        {QStringLiteral("Wage02"), Money()},
        {QStringLiteral("Wage03"), std::nullopt},
    };
    const auto it = row.find(word);
    if (it == row.end())
        return std::nullopt;
    return it->second;
}

// Parses an expected value; a text Money cannot parse fails the test instead of giving 0.
Money amount(const char *text)
{
    bool ok = false;
    const Money m = Money::parse(QString::fromLatin1(text), &ok);
    EXPECT_TRUE(ok) << text;
    return m;
}

struct Case {
    const char *text;
    const char *value; // nullptr: refused
};

} // namespace

TEST(Formula, ChecksAsTheServerComputed)
{
    const Case cases[] = {
        {"20/3", "6"},
        {"-7/2", "-3"},
        {"-7%3", "-1"},
        {"7%-3", "1"},
        {"20.0/3", "6.6667"},
        {"2.0/3", "0.6667"},
        {"1e3", "1000"},
        {"1.5E+2", "150"},
        {"25e-1", "2.5"},
        {"2147483647+1", nullptr},
        {"2147483647*2", nullptr},
        {"-2147483647-1", "-2147483648"},
        {"2147483648", "2147483648"},
        {"2147483648+1", "2147483649"},
        {"99999999999999999999999999999999999999*10", nullptr},
        {"123456789012345678901234567890123456789", nullptr},
        {"--1", nullptr},
        {"1 --x", "1"},
        {"/*c*/1", "1"},
        {"/* a /* nested */ comment */ 2", "2"},
        {"/* not closed 1", nullptr},
        {".5+5.", "5.5"},
        {"0.08+.059", "0.139"},
        {"012", "12"},
        {"", nullptr},
        {"   ", nullptr},
        {"(1", nullptr},
        {"1)", nullptr},
        {"()", nullptr},
        {"1/(1-1)", nullptr},
        {"1%0", nullptr},
        {"1.0/0", nullptr},
        {"2*(3+4)-5", "9"},
        {"2*-3", "-6"},
        {"- -1", "1"},
        {"+1", "1"},
        {"1+", nullptr},
        {"1 2", nullptr},
        {"12abc", nullptr},
        {"1..2", nullptr},
        {"NULL+1", "0"},
        {"wage01", nullptr},
        {"abs(1)", nullptr},
        {"'1'", nullptr},
        {"1;", nullptr},
        {"1 & 1", nullptr},
        {"[a]", nullptr},
    };
    for (const Case &c : cases) {
        // check is given text with no variables; identifiers such as wage01 are refused.
        const FormulaResult r = Formula::check(QString::fromLatin1(c.text));
        if (c.value) {
            EXPECT_TRUE(r.ok) << c.text << ": " << r.error.toStdString();
            EXPECT_EQ(r.value, amount(c.value)) << c.text << " gave " << r.value.toString().toStdString();
        } else {
            EXPECT_FALSE(r.ok) << c.text << " gave " << r.value.toString().toStdString();
        }
    }
}

TEST(Formula, RefusesWhatIsNoArithmetic)
{
    // Fullwidth parentheses and plus, a no-break space and a control character are all refused.
    for (const QString &text : {QStringLiteral("手机总销量"), QStringLiteral("（1）"), QStringLiteral("1＋1"),
                                QStringLiteral("1\u00a0+1"), QStringLiteral("1\x01")})
        EXPECT_FALSE(Formula::check(text).ok) << text.toStdString();
}

TEST(Formula, CommissionVariablesAreReplacedAsText)
{
    const QString byButtons = QStringLiteral("主推机型总销量 *3 + 号码总销量 *2");
    // Replacement is plain text: each variable name becomes its figure, and the spaces around it
    // stay.
    EXPECT_EQ(SubstituteBonusVariables("1", "1", "1", byButtons), QStringLiteral("1 *3 + 1 *2"));
    const FormulaResult row = Formula::compute(SubstituteBonusVariables(FigureText(Money::fromUnits(12)), "0",
                                                                        FigureText(Money::fromUnits(5)), byButtons));
    EXPECT_TRUE(row.ok);
    EXPECT_EQ(row.value, Money::fromUnits(46));

    // Inside a longer word too: the variable followed by 2 checks as "12".
    const QString glued = SubstituteBonusVariables("1", "1", "1", QStringLiteral("主推机型总销量2"));
    // The figure "1" runs into the following "2" and reads as the number 12.
    EXPECT_EQ(glued, QStringLiteral("12"));
    EXPECT_EQ(Formula::check(glued).value, Money::fromUnits(12));

    // Whole amounts print without decimals, and negatives keep their sign.
    EXPECT_EQ(FigureText(Money::fromUnits(12)), QStringLiteral("12"));
    EXPECT_EQ(FigureText(amount("12.5")), QStringLiteral("12.5"));
    EXPECT_EQ(FigureText(amount("-3")), QStringLiteral("-3"));
}

// Each text is checked with every item as 1, then computed from sheetValue. "1/3*Wage01" checks
// but computes to 0 because 1/3 is integer 0; Wage03 is NULL, so Wage03+1 gives 0.
TEST(Formula, WageItemsCheckAsOneAndComputeFromTheSheet)
{
    struct WageCase {
        const char *text;
        bool checks;
        const char *computed; // nullptr: the computation fails
    };
    const WageCase cases[] = {
        {"1/3*Wage01", true, "0"},
        {"Wage01/3", true, "333.3333"},
        {"Wage01Wage02", true, nullptr},
        {"Wage01/(Wage02/2)", false, nullptr},
        {"Wage03+1", true, "0"},
        {"Wage01+Wage02*2", true, "1000"},
        {"1 --x", true, nullptr},
        {"1 --x\n", true, "1"},
        {"Wage04", false, nullptr},
    };
    for (const WageCase &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(Formula::check(SubstituteWageItems(Items, text)).ok, c.checks) << c.text;
        const FormulaResult r = Formula::compute(text, sheetValue);
        if (c.computed) {
            EXPECT_TRUE(r.ok) << c.text << ": " << r.error.toStdString();
            EXPECT_EQ(r.value, amount(c.computed)) << c.text << " gave " << r.value.toString().toStdString();
        } else {
            EXPECT_FALSE(r.ok) << c.text;
        }
    }
    // Item names are trimmed and blank ones skipped, so " Wage01 " still replaces Wage01.
    EXPECT_EQ(SubstituteWageItems({QStringLiteral(" Wage01 "), QStringLiteral("  ")}, QStringLiteral("Wage01+2")),
              QStringLiteral("1+2"));
}

// Unlike check, which refuses "", compute takes blank text as 0.
TEST(Formula, BlankComputesToZero)
{
    for (const char *text : {"", "  \n"}) {
        const FormulaResult r = Formula::compute(QString::fromLatin1(text));
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.value, Money());
    }
}

// Whatever the text, a value or an error; deep nesting takes no recursion.
TEST(Formula, AnyTextEndsInAValueOrAnError)
{
    // A million unclosed parentheses fail; 100 000 nested levels compute, with no stack overflow.
    EXPECT_FALSE(Formula::check(QString(1'000'000, u'(')).ok);
    EXPECT_TRUE(Formula::check(QString(100'000, u'(') + u'1' + QString(100'000, u')')).ok);
    QString long_ = QStringLiteral("1");
    for (int i = 0; i < 100'000; ++i)
        long_ += QStringLiteral("+1");
    EXPECT_EQ(Formula::check(long_).value, Money::fromUnits(100'001));
    // 2^20 minus signs make one -- comment with nothing before it, so the text is empty and
    // refused.
    EXPECT_FALSE(Formula::check(QString(1 << 20, u'-')).ok);

    const QStringList pieces = {"1",   "0",    "2147483647", ".5",   "5.",  "1e3", "+", "-", "*", "/",
                                "%",   "(",    ")",          " ",    "--",  "/*",  "*/", "\n", "Wage01",
                                "主推", "机型", "总销量",     "号码", "NULL", "'",   ";",  "（", "\t"};
    // A fixed seed makes every run try the same 20 000 texts.
    QRandomGenerator rng(20261213);
    for (int i = 0; i < 20'000; ++i) {
        QString text;
        const int n = int(rng.bounded(12));
        for (int k = 0; k < n; ++k) {
            // One piece in eight is a random character from U+0001 to U+D7FF, never a lone
            // surrogate.
            if (rng.bounded(8) == 0)
                text += QChar(char16_t(rng.bounded(1, 0xD800)));
            else
                text += pieces[int(rng.bounded(pieces.size()))];
        }
        const FormulaResult checked = Formula::check(text);
        const FormulaResult computed = Formula::compute(text, sheetValue);
        // Any text either checks or fails with a non-empty error.
        EXPECT_TRUE(checked.ok || !checked.error.isEmpty()) << text.toStdString();
        EXPECT_TRUE(computed.ok || !computed.error.isEmpty()) << text.toStdString();
    }
}
