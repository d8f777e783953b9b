/*
 * Schema tests run on each engine against a scratch database, with no window involved. They check
 * that the five phrase tables reject a repeated phrase and that wxfs comes seeded with one phrase.
 * They check that the ticket views show the goods name for a known MerchandiseID and the raw value
 * otherwise. They also check that an upgrade recreates dropped phrase tables and seeds a table
 * only when it creates it.
 */
#include "schema/schema.h"
#include "testdb.h"

class TicketSchemaTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override { scratch = std::make_unique<ScratchDatabase>(GetParam()); }
    Database &db() { return scratch->db(); }
    // Reads the scalar with toInt directly, where the window fixture goes through sqlvalue.
    int count(const QString &sql) { return db().scalar(sql).toInt(); }
    std::unique_ptr<ScratchDatabase> scratch;
};

TEST_P(TicketSchemaTest, PhraseListsStartWithTheFactoryRepairAndHoldEachPhraseOnce)
{
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM wxfs WHERE WXFS = '返厂维修'")), 1);
    for (const char *table : {"WGSM", "sjfj", "gzxx", "wxfs", "KHFWWD"}) {
        const QString t = QString::fromLatin1(table);
        // Each phrase table has a single column named like the table; a second equal phrase must
        // throw, so both engines enforce uniqueness.
        db().exec(QStringLiteral("INSERT INTO %1(%1) VALUES('划痕')").arg(t));
        EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO %1(%1) VALUES('划痕')").arg(t)), DbError) << table;
    }
    // The phrase column and the ticket column have equal widths, so any stored phrase fits the
    // ticket.
    EXPECT_EQ(schema::columnWidth(QStringLiteral("KHFWWD"), QStringLiteral("KHFWWD")),
              schema::columnWidth(QStringLiteral("Maintain"), QStringLiteral("KHFWWD")));
}

TEST_P(TicketSchemaTest, TicketViewsShowTheModelNameOrTheModelAsTyped)
{
    db().exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','手机')"));
    db().exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) VALUES('M1','001','星河 S1')"));
    // No foreign key on the model: an unknown one is stored as typed.
    db().exec(QStringLiteral("INSERT INTO Maintain(OrderID, MerchandiseID, IMEI, States, SFBX, SFTGBJ) "
                             "VALUES('00000001','M1','351',1,0,2), ('00000002','旧款X','352',0,1,1)"));
    const RowSet list = db().query(QStringLiteral("SELECT OrderID, MerchandiseName FROM wxd_view ORDER BY OrderID"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.value(0, 1).toString(), QStringLiteral("星河 S1"));
    EXPECT_EQ(list.value(1, 1).toString(), QStringLiteral("旧款X"));
    for (const char *v : {"wxjlList_view", "wxjlList2_view"}) {
        // The Chinese column names need double-quoted identifiers on both engines.
        const RowSet h = db().query(QStringLiteral("SELECT \"维修单号\", \"手机型号\", \"是否提供备机\" FROM %1 "
                                                   "WHERE \"IMEI号\" = :i")
                                        .arg(QLatin1String(v)),
                                    {{QStringLiteral("i"), QStringLiteral("351")}});
        ASSERT_EQ(h.size(), 1) << v;
        EXPECT_EQ(h.value(0, 1).toString(), QStringLiteral("星河 S1"));
        EXPECT_EQ(h.value(0, 2).toInt(), 2);
    }
    // No purchase of 351 was inserted, so the purchase-history view has no row for it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM wxjhList_view WHERE \"IMEI号\" = '351'")), 0);
}

TEST_P(TicketSchemaTest, UpgradeSeedsANewPhraseListOnceAndLeavesADeletedPhraseDeleted)
{
    // Dropping all five tables imitates a database from before the phrase lists existed.
    for (const char *t : {"WGSM", "sjfj", "gzxx", "wxfs", "KHFWWD"})
        db().execRaw(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
    schema::upgrade(db());
    EXPECT_TRUE(schema::check(db()).isEmpty()) << schema::check(db()).join(u'\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM wxfs")), 1);
    db().exec(QStringLiteral("DELETE FROM wxfs"));
    // A second upgrade leaves the emptied wxfs empty, so seeding happens only when a table is
    // created.
    schema::upgrade(db());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM wxfs")), 0);
}

VELMORA_ON_BOTH_ENGINES(TicketSchemaTest);
