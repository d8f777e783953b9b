// Rows carried as one JSON text come back as the values bound one by one would.
#include "json_rows.h"
#include "money.h"
#include "testdb.h"

using jsonrows::Type;

class JsonRowsTest : public testing::TestWithParam<Engine> {};

TEST_P(JsonRowsTest, EveryValueComesBackAsItWent)
{
    ScratchDatabase s(GetParam());
    const QDateTime when(QDate(2026, 12, 13), QTime(23, 59, 58));
    const QList<QVariantList> rows{
        {qlonglong(9007199254740993LL), QStringLiteral("引号\"与\\反斜杠"), QVariant::fromValue(Money::parse(QStringLiteral("12.3456"))), when},
        {-1, QStringLiteral("行\n换\t表\r\x01控制"), QVariant::fromValue(Money::parse(QStringLiteral("-0.0001"))), QVariant()},
        {0, QStringLiteral("😀 手机 '单引号'"), QVariant(), when},
        {QVariant(), QStringLiteral(""), QVariant::fromValue(Money()), QVariant()},
        {7, QVariant(), QVariant::fromValue(Money::parse(QStringLiteral("100000000.5"))), QVariant()},
    };
    const RowSet rs = s->query(QStringLiteral("SELECT X.i, X.t, X.m, X.d, X.N FROM %1 ORDER BY X.N")
                                   .arg(jsonrows::source(GetParam(),
                                                         {{QStringLiteral("i"), Type::Int},
                                                          {QStringLiteral("t"), Type::Text},
                                                          {QStringLiteral("m"), Type::Money},
                                                          {QStringLiteral("d"), Type::DateTime}},
                                                         QStringLiteral("rows"), QStringLiteral("X"))),
                               {{QStringLiteral("rows"), jsonrows::encode(rows)}});
    ASSERT_EQ(rs.size(), rows.size());
    for (int r = 0; r < rs.size(); ++r) {
        SCOPED_TRACE(r);
        const QVariantList &want = rows[r];
        EXPECT_EQ(rs.value(r, 0).isNull(), want[0].isNull());
        if (!want[0].isNull()) {
            EXPECT_EQ(sqlvalue::toInt(rs.value(r, 0)), want[0].toLongLong());
        }
        EXPECT_EQ(rs.value(r, 1).isNull(), want[1].isNull());
        EXPECT_EQ(sqlvalue::toString(rs.value(r, 1)), want[1].toString());
        EXPECT_EQ(rs.value(r, 2).isNull(), want[2].isNull());
        if (!want[2].isNull()) {
            EXPECT_EQ(Money::fromVariant(rs.value(r, 2)), want[2].value<Money>());
        }
        EXPECT_EQ(sqlvalue::toDateTime(rs.value(r, 3)), want[3].toDateTime());
        EXPECT_EQ(sqlvalue::toInt(rs.value(r, 4)), r);
    }
}

TEST_P(JsonRowsTest, NoRowsIsAnEmptySource)
{
    ScratchDatabase s(GetParam());
    EXPECT_EQ(s->scalar(QStringLiteral("SELECT count(*) FROM %1")
                            .arg(jsonrows::source(GetParam(), {{QStringLiteral("i"), Type::Int}}, QStringLiteral("rows"), QStringLiteral("X"))),
                        {{QStringLiteral("rows"), jsonrows::encode({})}})
                  .toInt(),
              0);
}

VELMORA_ON_BOTH_ENGINES(JsonRowsTest);
