// A window's wage sheet on both engines: zeros first, typed values computed
// through the seeded formulas, all or nothing, sheets of two windows apart,
// the archive replaced a month at a time.
#include "testdb.h"
#include "wage_sheet.h"

using namespace wages;

// Each test gets a scratch database on the parameter's engine, with Temp_Wage emptied and clerks
// A01 and A02 added.
class WageSheetTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<ScratchDatabase>(GetParam());
        db().exec(QStringLiteral("DELETE FROM Temp_Wage"));
        for (const char *id : {"A01", "A02"})
            db().exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName) VALUES(:c, :c)"),
                      {{QStringLiteral("c"), QString::fromLatin1(id)}});
        // Counts every clerk row, seeded ones included. A freshly computed sheet must have exactly
        // this many rows.
        clerks = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Clerk")).toInt();
    }
    Database &db() { return scratch->db(); }
    // Reads one cell of one sheet. The column name is spliced into the SQL, while the sheet key
    // and clerk are bound.
    Money value(const QString &key, const char *clerk, const char *column)
    {
        return Money::fromVariant(db().scalar(
            QStringLiteral("SELECT %1 FROM Temp_Wage WHERE SessionKey = :k AND ClerkID = :c").arg(QLatin1String(column)),
            {{QStringLiteral("k"), key}, {QStringLiteral("c"), QString::fromLatin1(clerk)}}));
    }
    // Writes an amount into one sheet cell as a user's entry would be, without recomputing
    // anything.
    void type(const QString &key, const char *clerk, const char *column, int amount)
    {
        db().exec(QStringLiteral("UPDATE Temp_Wage SET %1 = :v WHERE SessionKey = :k AND ClerkID = :c")
                      .arg(QLatin1String(column)),
                  {{QStringLiteral("v"), amount},
                   {QStringLiteral("k"), key},
                   {QStringLiteral("c"), QString::fromLatin1(clerk)}});
    }
    // The where text is pasted into the SQL as it stands, and the default 1=1 counts every row.
    int rows(const QString &table, const QString &where = QStringLiteral("1=1"))
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
    // November 2026 with its first and last day. Other tests pass empty dates with only a year and
    // month.
    const SheetMonth november{2026, 11, QDate(2026, 11, 1), QDate(2026, 11, 30)};
    std::unique_ptr<ScratchDatabase> scratch;
    int clerks = 0;
};

TEST_P(WageSheetTest, ZerosFirstThenTypedValuesComputeThroughTheFormulas)
{
    const QString key = NewSheetKey();
    // The first computation on a new key writes one zeroed row per clerk.
    ASSERT_TRUE(ComputeSheet(db(), key, november).ok);
    EXPECT_EQ(rows(QStringLiteral("Temp_Wage")), clerks);
    EXPECT_EQ(value(key, "A01", "Wage01"), Money());
    EXPECT_EQ(value(key, "A01", "Wage20"), Money());

    type(key, "A01", "Wage01", 3000);
    type(key, "A01", "Wage07", 100);
    type(key, "A01", "Wage20", 99); // a stale net pay is recomputed
    // The expected numbers show Wage07 deducted: the gross is 3000, the net is 3000-100 or 2900,
    // and PracticalWage repeats the net. The typed 99 is replaced, and the January argument does
    // not change the stored month.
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
    // Two keys act as two windows sharing Temp_Wage.
    const QString mine = NewSheetKey(), theirs = NewSheetKey();
    ASSERT_TRUE(ComputeSheet(db(), mine, november).ok);
    ASSERT_TRUE(ComputeSheet(db(), theirs, november).ok);
    type(mine, "A01", "Wage01", 3000);
    type(theirs, "A01", "Wage01", 500);

    // Wage02 is zero in this sheet, so Wage01/Wage02 fails. The failure names Wage19, and the
    // sheet keeps its earlier value.
    db().exec(QStringLiteral("UPDATE WageItem SET ItemDetail = 'Wage01/Wage02' WHERE ItemID = 'Wage19'"));
    const SheetComputation failed = ComputeSheet(db(), mine, november);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.failure.failedItem, QStringLiteral("Wage19"));
    EXPECT_EQ(value(mine, "A01", "Wage19"), Money());

    // Wage01*2 from 3000 gives 6000 in this sheet. The other sheet, never recomputed, keeps its
    // first value.
    db().exec(QStringLiteral("UPDATE WageItem SET ItemDetail = 'Wage01*2' WHERE ItemID = 'Wage19'"));
    ASSERT_TRUE(ComputeSheet(db(), mine, november).ok);
    EXPECT_EQ(value(mine, "A01", "Wage19"), Money::fromUnits(6000));
    EXPECT_EQ(value(theirs, "A01", "Wage19"), Money()); // the other window's sheet untouched

    // Dropping removes only this key's rows, which leaves one row per clerk from the other sheet.
    DropSheet(db(), mine);
    EXPECT_EQ(rows(QStringLiteral("Temp_Wage")), clerks);
}

TEST_P(WageSheetTest, SavingReplacesTheMonthInOneStep)
{
    const QString key = NewSheetKey();
    // A key with no rows cannot be saved.
    EXPECT_EQ(SaveSheet(db(), key, 2026, 11), SheetSave::Empty);
    ASSERT_TRUE(ComputeSheet(db(), key, november).ok);
    type(key, "A01", "Wage01", 3000);
    ASSERT_TRUE(ComputeSheet(db(), key, november).ok);
    EXPECT_FALSE(MonthArchived(db(), 2026, 11));
    EXPECT_EQ(SaveSheet(db(), key, 2026, 11), SheetSave::Saved);
    // The second save replaces the month, so Wage still holds one row per clerk.
    EXPECT_EQ(SaveSheet(db(), key, 2026, 11), SheetSave::Saved); // again: replaced, not doubled
    EXPECT_TRUE(MonthArchived(db(), 2026, 11));
    EXPECT_EQ(rows(QStringLiteral("Wage")), clerks);
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT PracticalWage FROM Wage WHERE ClerkID = 'A01'"))),
              Money::fromUnits(3000));

    // A clerk twice in the sheet is refused and the archive stays.
    db().exec(QStringLiteral("INSERT INTO Temp_Wage(SessionKey, ClerkID, PutCostYear, PutCostMonth) "
                             "VALUES(:k, 'A01', 2026, 11)"),
              {{QStringLiteral("k"), key}});
    // The added row gives A01 two rows under one key. The save is refused and the archive count is
    // unchanged.
    EXPECT_EQ(SaveSheet(db(), key, 2026, 11), SheetSave::ClerkTwice);
    EXPECT_EQ(rows(QStringLiteral("Wage")), clerks);
}

TEST_P(WageSheetTest, TheComputationCountsItsRowsAndSavingTakesTheGivenMonth)
{
    const QString key = NewSheetKey();
    QList<int> heard;
    // The callback records each row count that the computation reports.
    const auto hear = [&](int rows) { heard << rows; };
    ASSERT_TRUE(ComputeSheet(db(), key, november, hear).ok);
    EXPECT_EQ(heard, QList<int>{clerks}); // the zeros in one statement
    heard.clear();
    type(key, "A01", "Wage01", 1200);
    ASSERT_TRUE(ComputeSheet(db(), key, november, hear).ok);
    // With a typed value present there is one report per clerk, and the last report equals the
    // total.
    ASSERT_EQ(heard.size(), clerks);
    EXPECT_EQ(heard.last(), clerks);

    // A November sheet saved as December: December is written, November stays unarchived.
    EXPECT_EQ(SaveSheet(db(), key, 2026, 12), SheetSave::Saved);
    EXPECT_FALSE(MonthArchived(db(), 2026, 11));
    EXPECT_EQ(rows(QStringLiteral("Wage"), QStringLiteral("PutCostYear = 2026 AND PutCostMonth = 12")), clerks);
    // With no deductions typed, the net equals the 1200 entered.
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT Wage20 FROM Wage WHERE ClerkID = 'A01'"))),
              Money::fromUnits(1200));
}

TEST_P(WageSheetTest, OpeningAndFindingFillOnlyThisSheetFromTheArchive)
{
    db().exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001', '销售部')"));
    db().exec(QStringLiteral("INSERT INTO Affair(AffairName) VALUES('店长')"));
    const QVariant duty = db().scalar(QStringLiteral("SELECT AffairID FROM Affair WHERE AffairName = '店长'"));
    // The name 张% contains a percent sign, so the name search can be checked for matching it
    // literally.
    db().exec(QStringLiteral("UPDATE Clerk SET DepartID = '001', AffairID = :a, ClerkName = '张%' WHERE ClerkID = 'A01'"),
              {{QStringLiteral("a"), duty}});
    const QString key = NewSheetKey(), other = NewSheetKey();
    // October is archived with Wage01 at 1000 and November at 1100. The sheet is dropped between
    // the two months so each save holds one month.
    for (int month : {10, 11}) {
        DropSheet(db(), key);
        ASSERT_TRUE(ComputeSheet(db(), key, {2026, month, {}, {}}).ok);
        type(key, "A01", "Wage01", 100 * month);
        ASSERT_TRUE(ComputeSheet(db(), key, {2026, month, {}, {}}).ok);
        ASSERT_EQ(SaveSheet(db(), key, 2026, month), SheetSave::Saved);
    }
    ASSERT_TRUE(ComputeSheet(db(), other, november).ok);

    // Opening October fills this sheet with one row per clerk, and A01's net is 1000.
    EXPECT_EQ(OpenArchivedMonth(db(), key, 2026, 10), clerks);
    EXPECT_EQ(value(key, "A01", "Wage20"), Money::fromUnits(1000));
    EXPECT_EQ(rows(QStringLiteral("Temp_Wage"), QStringLiteral("PutCostMonth = 10")), clerks);
    // A month that was never archived opens no rows.
    EXPECT_EQ(OpenArchivedMonth(db(), key, 2025, 1), 0);

    const std::optional<QString> none;
    // Two months are archived, so every match counts each clerk twice. A01 matches two rows, and
    // an underscore matches no name.
    const struct {
        const char *name;
        SheetSearch search;
        int found;
    } cases[] = {
        {"every month", {}, 2 * clerks},
        {"code, case ignored", {QStringLiteral("a01"), none, none, none}, 2},
        {"name, wildcard literal", {none, QStringLiteral("%"), none, none}, 2},
        {"name, underscore literal", {none, QStringLiteral("_"), none, none}, 0},
        {"department by name", {none, none, QStringLiteral("销售部"), none}, 2},
        {"no such department", {none, none, QStringLiteral("无此部门"), none}, 0},
        {"duty by name", {none, none, none, QStringLiteral("店长")}, 2},
        {"no such duty", {none, none, none, QStringLiteral("无此职务")}, 0},
        {"all ticked", {QStringLiteral("A0"), QStringLiteral("张"), QStringLiteral("销售部"), QStringLiteral("店长")}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The search returns its count and leaves exactly that many rows under this key.
        EXPECT_EQ(FindArchived(db(), key, c.search), c.found);
        EXPECT_EQ(rows(QStringLiteral("Temp_Wage"), QStringLiteral("SessionKey = '%1'").arg(key)), c.found);
    }
    // The other window's sheet is untouched by either.
    EXPECT_EQ(rows(QStringLiteral("Temp_Wage"), QStringLiteral("SessionKey = '%1'").arg(other)), clerks);
    // Found over two months, a clerk is there twice: not saved.
    FindArchived(db(), key, {QStringLiteral("A01"), none, none, none});
    // A01 found in both months gives one clerk two rows, so the save is refused.
    EXPECT_EQ(SaveSheet(db(), key, 2026, 11), SheetSave::ClerkTwice);
}

VELMORA_ON_BOTH_ENGINES(WageSheetTest);
