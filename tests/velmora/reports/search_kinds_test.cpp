// Which bill kinds the search centre unions under which line conditions.
#include "search_kinds.h"

#include <gtest/gtest.h>

namespace {

// Every bill kind the union can take, 1 to 14.
const QList<int> kAll{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

struct InclusionCase {
    const char *what;
    int conditions;
    QList<int> expected;
};

TEST(SearchKinds, LineConditionsDecideWhichKindsTakePart)
{
    // A line condition keeps only the kinds whose lines carry it: salesperson on kinds 3 and 4,
    // goods fields on 1 to 9, IMEI on 1 to 11. Combined conditions keep only the kinds common to
    // all of them.
    const InclusionCase cases[] = {
        {"no line condition", 0, kAll},
        {"salesperson", SalespersonLine, {3, 4}},
        {"goods number", GoodsNumberLine, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"goods name", GoodsNameLine, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"S/N", SnLine, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"IMEI", ImeiLine, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"IMEI and goods name", ImeiLine | GoodsNameLine, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"IMEI and salesperson", ImeiLine | SalespersonLine, {3, 4}},
        {"all five", 0x1f, {3, 4}},
    };
    for (const InclusionCase &c : cases)
        EXPECT_EQ(kindsInUnion(kAll, c.conditions), c.expected) << c.what;
}

TEST(SearchKinds, OnlyTickedKindsTakePartAndNothingLeftBuildsNothing)
{
    // The ticked kinds come back in ascending order.
    EXPECT_EQ(kindsInUnion({10, 5}, ImeiLine), (QList<int>{5, 10}));
    EXPECT_TRUE(kindsInUnion({}, 0).isEmpty());

    CenterSearch onlyReceipts;
    onlyReceipts.kinds = {10};
    onlyReceipts.goodsName = QStringLiteral("x");
    // Kind 10 is not among the kinds a goods name keeps, so no kind is left and no statement is
    // built.
    EXPECT_TRUE(buildCenterStatement(onlyReceipts).sql.isEmpty());
    CenterSearch none;
    EXPECT_TRUE(buildCenterStatement(none).sql.isEmpty());
}

TEST(SearchKinds, TypedTextIsBoundNeverWrittenIntoTheStatement)
{
    CenterSearch s;
    s.kinds = kAll;
    // Quotes, LIKE wildcards, a backslash and SQL text must appear only among the bound
    // parameters.
    const QString hostile = QStringLiteral("O'Brien%_\\x'; DROP TABLE Client; --");
    s.number = s.partner = s.handler = hostile;
    s.storehouse = hostile;
    s.goodsNumber = s.goodsName = s.imei = s.sn = hostile;
    const Statement st = buildCenterStatement(s);
    EXPECT_FALSE(st.sql.contains(QStringLiteral("Brien")));
    EXPECT_FALSE(st.sql.contains(QStringLiteral("DROP")));
    EXPECT_FALSE(st.params.isEmpty());
}

} // namespace
