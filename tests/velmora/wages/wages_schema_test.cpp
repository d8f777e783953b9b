// The wage tables as a new shop gets them, on both engines.
#include "formula.h"
#include "testdb.h"
#include "wage_row.h"

using namespace wages;

// Each test runs once for every Engine parameter given to the fixture.
class WagesSchemaTest : public testing::TestWithParam<Engine> {
protected:
    // Each test gets a new scratch database for its engine, so no rows carry over between tests.
    void SetUp() override { scratch = std::make_unique<ScratchDatabase>(GetParam()); }
    Database &db() { return scratch->db(); }
    // Inserts one archived wage row for the given clerk and name in month 11 of 2026, with Wage20
    // set to 1. Repeated calls therefore always hit the same year and month.
    void archive(const QString &clerk, const QString &name)
    {
        db().exec(QStringLiteral("INSERT INTO Wage(ClerkID, ClerkName, PutCostYear, PutCostMonth, Wage20) "
                                 "VALUES(:c, :n, 2026, 11, 1)"),
                  {{QStringLiteral("c"), clerk}, {QStringLiteral("n"), name}});
    }
    std::unique_ptr<ScratchDatabase> scratch;
};

// Twenty items in their stored order; the seeded formulas check and give net pay.
TEST_P(WagesSchemaTest, SeededItemsComputeNetPay)
{
    // Rows are taken in ItemID order, so ids and defs line up with the stored item order.
    const RowSet items = db().query(QStringLiteral("SELECT ItemID, ItemDetail, States FROM WageItem ORDER BY ItemID"));
    ASSERT_EQ(items.rows.size(), 20);
    QStringList ids;
    QList<WageItemDef> defs;
    for (int r = 0; r < items.rows.size(); ++r) {
        // The ID is trimmed before it is used, so padding on the stored value cannot break the
        // string comparisons that follow.
        ids << items.value(r, QStringLiteral("ItemID")).toString().trimmed();
        defs << WageItemDef{ids.last(), items.value(r, QStringLiteral("ItemDetail")).toString()};
    }
    EXPECT_EQ(ids.first(), QStringLiteral("Wage01"));
    EXPECT_EQ(ids.last(), QStringLiteral("Wage20"));
    // Every item must either have a formula that checks once the item names are substituted, or be
    // entered by hand. The failure message names the item.
    for (const WageItemDef &d : defs)
        EXPECT_TRUE(Formula::check(SubstituteWageItems(ids, d.formula)).ok || d.entered()) << d.id.toStdString();

    // A new sheet row holds 0 in every item; the clerk's figures are typed over it.
    WageValues sheet;
    // Every item starts at a default Money before the three typed figures are written over it, so
    // each formula finds each of its inputs.
    for (const QString &id : ids)
        sheet.insert(id, Money());
    sheet[QStringLiteral("Wage01")] = Money::fromUnits(3000);
    sheet[QStringLiteral("Wage03")] = Money::fromUnits(450);
    sheet[QStringLiteral("Wage07")] = Money::fromUnits(50);
    const WageRowResult row = ComputeWageRow(defs, sheet);
    ASSERT_TRUE(row.ok) << row.error.toStdString();
    // With 3000, 450 and 50 typed in and every other item at 0, the seeded formulas must bring
    // Wage20 to 3400.
    EXPECT_EQ(row.values[QStringLiteral("Wage20")], Money::fromUnits(3400));
}

TEST_P(WagesSchemaTest, OneArchivedRowPerClerkAndMonthWithTheWholeName)
{
    const QString longName = QStringLiteral("欧阳娜娜欧阳娜娜欧阳娜娜欧阳娜娜欧阳娜娜");
    // The name is 20 UTF-16 units long. The round trip checks that the column keeps all of it on
    // both engines.
    ASSERT_EQ(longName.size(), 20);
    archive(QStringLiteral("001"), longName);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ClerkName FROM Wage WHERE ClerkID = '001'")).toString(), longName);
    // A second row for the same clerk, year and month must be refused with DbError, even with a
    // different name.
    EXPECT_THROW(archive(QStringLiteral("001"), QStringLiteral("x")), DbError);
    // A different clerk in the same month is accepted, so the refusal above applies to each clerk,
    // not to the month.
    archive(QStringLiteral("002"), QStringLiteral("y"));
}

VELMORA_ON_BOTH_ENGINES(WagesSchemaTest);
