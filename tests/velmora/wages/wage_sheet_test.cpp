// A window's wage sheet on both engines: zeros first, typed values computed
// through the seeded formulas, all or nothing, sheets of two windows apart,
// the archive replaced a month at a time.
#include "testdb.h"
#include "wage_sheet.h"

using namespace wages;

class WageSheetTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<ScratchDatabase>(GetParam());
        db().exec(QStringLiteral("DELETE FROM Temp_Wage"));
        for (const char *id : {"A01", "A02"})
            db().exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName) VALUES(:c, :c)"),
                      {{QStringLiteral("c"), QString::fromLatin1(id)}});
        clerks = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Clerk")).toInt();
    }
    Database &db() { return scratch->db(); }
    Money value(const QString &key, const char *clerk, const char *column)
    {
        return Money::fromVariant(db().scalar(
            QStringLiteral("SELECT %1 FROM Temp_Wage WHERE SessionKey = :k AND ClerkID = :c").arg(QLatin1String(column)),
            {{QStringLiteral("k"), key}, {QStringLiteral("c"), QString::fromLatin1(clerk)}}));
    }
    void type(const QString &key, const char *clerk, const char *column, int amount)
    {
        db().exec(QStringLiteral("UPDATE Temp_Wage SET %1 = :v WHERE SessionKey = :k AND ClerkID = :c")
                      .arg(QLatin1String(column)),
                  {{QStringLiteral("v"), amount},
                   {QStringLiteral("k"), key},
                   {QStringLiteral("c"), QString::fromLatin1(clerk)}});
    }
    int rows(const QString &table, const QString &where = QStringLiteral("1=1"))
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
    const SheetMonth november{2026, 11, QDate(2026, 11, 1), QDate(2026, 11, 30)};
    std::unique_ptr<ScratchDatabase> scratch;
    int clerks = 0;
};

TEST_P(WageSheetTest, ZerosFirstThenTypedValuesComputeThroughTheFormulas)
{
    const QString key = NewSheetKey();
    ASSERT_TRUE(ComputeSheet(db(), key, november).ok);
    EXPECT_EQ(rows(QStringLiteral("Temp_Wage")), clerks);
    EXPECT_EQ(value(key, "A01", "Wage01"), Money());
    EXPECT_EQ(value(key, "A01", "Wage20"), Money());

    type(key, "A01", "Wage01", 3000);
    type(key, "A01", "Wage07", 100);
    type(key, "A01", "Wage20", 99); // a stale net pay is recomputed
    ASSERT_TRUE(ComputeSheet(db(), key, {2027, 1, {}, {}}).ok);
    EXPECT_EQ(value(key, "A01", "Wage19"), Money::fromUnits(3000));
    EXPECT_EQ(value(key, "A01", "Wage20"), Money::fromUnits(2900));
    EXPECT_EQ(value(key, "A01", "PracticalWage"), Money::fromUnits(2900));
    EXPECT_EQ(value(key, "A02", "Wage20"), Money());
    // The sheet keeps the month it was made for.
    EXPECT_EQ(rows(QStringLiteral("Temp_Wage"), QStringLiteral("PutCostMonth = 11")), clerks);
}

TEST_P(WageSheetTest, AFailingFormulaChangesNothingAndOtherSheetsStayApart)
{
    const QString mine = NewSheetKey(), theirs = NewSheetKey();
    ASSERT_TRUE(ComputeSheet(db(), mine, november).ok);
    ASSERT_TRUE(ComputeSheet(db(), theirs, november).ok);
    type(mine, "A01", "Wage01", 3000);
    type(theirs, "A01", "Wage01", 500);

    db().exec(QStringLiteral("UPDATE WageItem SET ItemDetail = 'Wage01/Wage02' WHERE ItemID = 'Wage19'"));
    const SheetComputation failed = ComputeSheet(db(), mine, november);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.failure.failedItem, QStringLiteral("Wage19"));
    EXPECT_EQ(value(mine, "A01", "Wage19"), Money());

    db().exec(QStringLiteral("UPDATE WageItem SET ItemDetail = 'Wage01*2' WHERE ItemID = 'Wage19'"));
    ASSERT_TRUE(ComputeSheet(db(), mine, november).ok);
    EXPECT_EQ(value(mine, "A01", "Wage19"), Money::fromUnits(6000));
    EXPECT_EQ(value(theirs, "A01", "Wage19"), Money()); // the other window's sheet untouched

    DropSheet(db(), mine);
    EXPECT_EQ(rows(QStringLiteral("Temp_Wage")), clerks);
}

TEST_P(WageSheetTest, SavingReplacesTheMonthInOneStep)
{
    const QString key = NewSheetKey();
    EXPECT_EQ(SaveSheet(db(), key), SheetSave::Empty);
    ASSERT_TRUE(ComputeSheet(db(), key, november).ok);
    type(key, "A01", "Wage01", 3000);
    ASSERT_TRUE(ComputeSheet(db(), key, november).ok);
    EXPECT_FALSE(MonthArchived(db(), 2026, 11));
    EXPECT_EQ(SaveSheet(db(), key), SheetSave::Saved);
    EXPECT_EQ(SaveSheet(db(), key), SheetSave::Saved); // again: replaced, not doubled
    EXPECT_TRUE(MonthArchived(db(), 2026, 11));
    EXPECT_EQ(rows(QStringLiteral("Wage")), clerks);
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT PracticalWage FROM Wage WHERE ClerkID = 'A01'"))),
              Money::fromUnits(3000));

    // A clerk twice in the sheet is refused and the archive stays.
    db().exec(QStringLiteral("INSERT INTO Temp_Wage(SessionKey, ClerkID, PutCostYear, PutCostMonth) "
                             "VALUES(:k, 'A01', 2026, 11)"),
              {{QStringLiteral("k"), key}});
    EXPECT_EQ(SaveSheet(db(), key), SheetSave::ClerkTwice);
    EXPECT_EQ(rows(QStringLiteral("Wage")), clerks);
}

VELMORA_ON_BOTH_ENGINES(WageSheetTest);
