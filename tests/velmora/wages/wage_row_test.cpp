// A clerk's wage row: entered items stay, formula items settle in dependency
// order whatever their stored order, a 0 result is written, a cycle refused.
#include "wage_row.h"

#include <gtest/gtest.h>

using namespace wages;

namespace {

// Builds an item definition from Latin-1 literals. The tests treat an empty, blank or "0" formula
// as an entered item whose typed value stays.
WageItemDef item(const char *id, const char *formula)
{
    return {QString::fromLatin1(id), QString::fromLatin1(formula)};
}

Money units(int n)
{
    return Money::fromUnits(n);
}

} // namespace

TEST(WageRow, AChainSettlesInOneRunWhateverTheStoredOrder)
{
    // Net pay reads gross pay, which reads the entered items; stored last-first.
    const QList<WageItemDef> items = {item("Wage20", "Wage19-Wage03"), item("Wage19", "Wage01+Wage02"),
                                      item("Wage01", ""), item("Wage02", "0"), item("Wage03", " ")};
    // Wage19 and Wage20 are typed as 1 to show that they get overwritten. Wage01+Wage02 is
    // 3000+500, which gives 3500, and then 3500-200 gives 3300.
    const WageValues typed = {{"Wage01", units(3000)}, {"Wage02", units(500)}, {"Wage03", units(200)},
                              {"Wage19", units(1)}, {"Wage20", units(1)}};
    // Wage20 is stored first but reads Wage19. A pass in stored order would therefore use Wage19's
    // typed 1, and the expected 3300 rules that out.
    const WageRowResult r = ComputeWageRow(items, typed);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.values["Wage19"], units(3500));
    EXPECT_EQ(r.values["Wage20"], units(3300));
    EXPECT_EQ(r.values["Wage01"], units(3000)); // entered values kept
}

TEST(WageRow, ZeroResultIsWrittenAndEmptyCellsReadAsNull)
{
    const QList<WageItemDef> items = {item("Wage01", ""), item("Wage02", ""), item("Wage10", "Wage01-Wage01"),
                                      item("Wage11", "Wage02+1")};
    // Wage02 gets no typed value and stays empty. Wage10, typed as 99, must be replaced by
    // 800-800.
    const WageRowResult r = ComputeWageRow(items, {{"Wage01", units(800)}, {"Wage10", units(99)}});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.values["Wage10"], units(0)); // not the stale 99
    EXPECT_EQ(r.values["Wage11"], units(0)); // NULL + 1 is NULL, read as 0
    EXPECT_FALSE(r.values["Wage02"].has_value());
}

TEST(WageRow, CyclesAndFailingFormulasAreRefused)
{
    struct Case {
        const char *name;
        QList<WageItemDef> items;
        const char *failed;
    };
    // Each case names the first item that cannot settle. In the last case Wage10 settles to 2
    // first, and Wage11 then fails on 2/0, so Wage11 is named rather than Wage10.
    const Case cases[] = {
        {"two-item cycle", {item("Wage01", ""), item("Wage10", "Wage11+1"), item("Wage11", "Wage10+1")}, "Wage10"},
        {"self", {item("Wage10", "Wage10*2")}, "Wage10"},
        {"division by an entered zero", {item("Wage01", ""), item("Wage10", "100/Wage01")}, "Wage10"},
        {"no such item", {item("Wage10", "Wage99+1")}, "Wage10"},
        {"comment hides the end", {item("Wage10", "1 --x")}, "Wage10"},
        {"fails after its input settles", {item("Wage11", "Wage10/0"), item("Wage10", "2")}, "Wage11"},
    };
    for (const Case &c : cases) {
        // Every case gets the same typed values, with Wage01 as 0. That zero is the divisor in the
        // division case.
        const WageRowResult r = ComputeWageRow(c.items, {{"Wage01", units(0)}});
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.failedItem, QString::fromLatin1(c.failed)) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
    }
}
