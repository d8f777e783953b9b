/*
 * Tests how Database prepares, keeps and counts statements, on both engines. A parameterised
 * statement is prepared once per connection and reused. Each statement sent is counted once, and
 * the cache is bounded while keeping recently used entries. A schema change or a refused statement
 * must leave no stale or broken prepared statement behind. Tests read prepareCount and
 * statementCount after resetStatementCount, and on PostgreSQL they count the session's entries in
 * pg_prepared_statements. A SQLite-only test checks that a kept select does not hold a read
 * transaction open.
 */
#include "testdb.h"

#include <functional>
#include <optional>

// Statements with parameters are prepared once per connection and reused;
// what the connection sends is counted.
class StatementsTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        scratch = std::make_unique<ScratchDatabase>(GetParam(), false);
        // Each test starts from this two-column table t, made with execRaw.
        db().execRaw(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(50))"));
    }
    Database &db() { return scratch->db(); }
    void insert(int id, const QString &name)
    {
        db().exec(QStringLiteral("INSERT INTO t(id, name) VALUES(:id, :n)"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("n"), name}});
    }
    int rows() { return db().scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(); }
    // Prepared statements the server holds for this session whose text has `marker`.
    int serverPrepared(const QString &marker)
    {
        // This query is itself parameterised and may be kept by the server. The markers passed in
        // must therefore not occur in its own text, or it would count itself.
        return db()
            .scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE strpos(statement, :m) > 0"),
                    {{QStringLiteral("m"), marker}})
            .toInt();
    }
    std::unique_ptr<ScratchDatabase> scratch;
};

TEST_P(StatementsTest, AStatementRunAgainIsPreparedOnceAndTakesItsNewValues)
{
    insert(1, QStringLiteral("a"));
    insert(2, QStringLiteral("b"));
    db().resetStatementCount();
    // The alias kept_marker only serves to find this statement in pg_prepared_statements.
    const QString sql = QStringLiteral("SELECT name AS kept_marker FROM t WHERE id > :id ORDER BY id");
    // With rows 1 and 2 and "id > from", the runs for 0, 1, 2 and 0 return 2, 1, 0 and 2 rows.
    for (int from : {0, 1, 2, 0}) {
        const RowSet rs = db().query(sql, {{QStringLiteral("id"), from}});
        EXPECT_EQ(rs.size(), 2 - from);
        if (from == 1) {
            EXPECT_EQ(rs.value(0, 0).toString(), QStringLiteral("b"));
        }
    }
    // Four runs of the same text give one prepare but four statements sent.
    EXPECT_EQ(db().prepareCount(), 1);
    EXPECT_EQ(db().statementCount(), 4);
    if (GetParam() == Engine::PostgreSQL) {
        EXPECT_EQ(serverPrepared(QStringLiteral("kept_marker")), 1);
    }
}

TEST_P(StatementsTest, EveryStatementSentIsCountedOnce)
{
    struct Case {
        const char *what;
        std::function<void()> run;
        int sent;
    } cases[] = {
        {"with parameters", [&] { db().scalar(QStringLiteral("SELECT count(*) FROM t WHERE id > :i"), {{QStringLiteral("i"), 0}}); }, 1},
        {"without", [&] { db().query(QStringLiteral("SELECT count(*) FROM t")); }, 1},
        {"raw", [&] { db().execRaw(QStringLiteral("DELETE FROM t WHERE 1 = 0")); }, 1},
        {"unit of work",
         [&] {
             Transaction tx(db());
             insert(7, QStringLiteral("x"));
             tx.commit();
         },
         3},
        {"nested units join",
         [&] {
             Transaction outer(db());
             {
                 Transaction inner(db());
                 insert(8, QStringLiteral("y"));
                 inner.commit();
             }
             outer.commit();
         },
         3},
        {"rolled back", [&] { Transaction tx(db()); insert(9, QStringLiteral("z")); }, 3},
        {"refused by the server",
         [&] { EXPECT_THROW(db().query(QStringLiteral("SELECT * FROM no_such_table WHERE id = :i"), {{QStringLiteral("i"), 1}}), DbError); },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The counter is reset for each case so every expectation counts only that case.
        db().resetStatementCount();
        c.run();
        EXPECT_EQ(db().statementCount(), c.sent);
    }
}

// Generated report texts come and go: the connection keeps the most recently
// used ones only.
TEST_P(StatementsTest, KeptStatementsAreBoundedAndTheRecentOnesStay)
{
    // Each i gives a distinct text, so each is a separate cache entry. Table t is empty here, so
    // each query returns i.
    auto nth = [](int i) { return QStringLiteral("SELECT count(*) + %1 FROM t WHERE id > :id").arg(i); };
    db().resetStatementCount();
    for (int i = 0; i < 250; ++i)
        EXPECT_EQ(db().scalar(nth(i), {{QStringLiteral("id"), 0}}).toInt(), i);
    EXPECT_EQ(db().prepareCount(), 250);
    // Statements 249 and 100 are still kept, so running them again prepares nothing.
    db().scalar(nth(249), {{QStringLiteral("id"), 0}});
    db().scalar(nth(100), {{QStringLiteral("id"), 0}});
    EXPECT_EQ(db().prepareCount(), 250);
    // Statement 0, the oldest, was dropped and has to be prepared again, raising the count to 251.
    EXPECT_EQ(db().scalar(nth(0), {{QStringLiteral("id"), 0}}).toInt(), 0);
    EXPECT_EQ(db().prepareCount(), 251);
    if (GetParam() == Engine::PostgreSQL) {
        // The server holds at most 200 prepared statements for this session.
        EXPECT_LE(db().scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")).toInt(), 200);
    }
}

// PostgreSQL refuses a kept plan whose result type changed ("cached plan must
// not change result type").
TEST_P(StatementsTest, ASchemaChangeIsSeenByAStatementRunBefore)
{
    insert(1, QStringLiteral("a"));
    const QString sql = QStringLiteral("SELECT * FROM t WHERE id = :id");
    // SELECT * returns 2 columns now. After the ALTER, the same text must return 3, so the kept
    // statement has to be prepared anew.
    EXPECT_EQ(db().query(sql, {{QStringLiteral("id"), 1}}).columns.size(), 2);
    db().execRaw(QStringLiteral("ALTER TABLE t ADD COLUMN extra INTEGER"));
    const RowSet rs = db().query(sql, {{QStringLiteral("id"), 1}});
    EXPECT_EQ(rs.columns.size(), 3);
    EXPECT_EQ(rs.size(), 1);
}

// A refused statement, inside a unit of work or not, leaves the same statement
// and the others kept before it working, and nothing prepared left over.
TEST_P(StatementsTest, AfterARefusedStatementTheSameAndOtherStatementsWork)
{
    insert(1, QStringLiteral("a"));
    const QString names = QStringLiteral("SELECT name FROM t WHERE id >= :id ORDER BY id");
    EXPECT_EQ(db().query(names, {{QStringLiteral("id"), 1}}).size(), 1);
    for (bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "in a unit of work" : "alone");
        {
            // The optional lets the same block run with and without a unit of work. Leaving the
            // scope without commit rolls it back.
            std::optional<Transaction> tx;
            if (inTransaction)
                tx.emplace(db());
            // Inserting id 1 again breaks the primary key.
            EXPECT_THROW(insert(1, QStringLiteral("twice")), DbError);
            if (inTransaction && GetParam() == Engine::PostgreSQL) { // refused until the end
                // On PostgreSQL a transaction with a failed statement refuses every later
                // statement until it ends.
                EXPECT_THROW(db().query(names, {{QStringLiteral("id"), 1}}), DbError);
            }
        }
        // The refused insert added nothing.
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(db().query(names, {{QStringLiteral("id"), 1}}).size(), 1);
    }
    insert(2, QStringLiteral("b"));
    EXPECT_EQ(db().query(names, {{QStringLiteral("id"), 2}}).value(0, 0).toString(), QStringLiteral("b"));
    if (GetParam() == Engine::PostgreSQL) {
        // The refused inserts and queries left exactly one prepared copy of each statement on the
        // server.
        EXPECT_EQ(serverPrepared(QStringLiteral("INSERT INTO t")), 1);
        EXPECT_EQ(serverPrepared(QStringLiteral("SELECT name FROM t")), 1);
    }
}

VELMORA_ON_BOTH_ENGINES(StatementsTest);

// A kept SQLite statement left unreset would hold its read transaction: the
// connection would go on seeing an old snapshot, could not begin a write after
// another connection wrote, and the WAL could not be checkpointed.
TEST(SqliteStatements, AKeptSelectHoldsNoReadTransaction)
{
    ScratchDatabase s(Engine::SQLite, false);
    s->execRaw(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(50))"));
    // connectAgain opens a second connection to the same database file.
    std::unique_ptr<Database> other = s.connectAgain();
    const QString sql = QStringLiteral("SELECT count(*) FROM t WHERE id > :id");
    EXPECT_EQ(s->scalar(sql, {{QStringLiteral("id"), 0}}).toInt(), 0);
    EXPECT_EQ(s->query(QStringLiteral("SELECT id FROM t WHERE id > :id"), {{QStringLiteral("id"), 0}}).size(), 0);

    other->exec(QStringLiteral("INSERT INTO t(id, name) VALUES(:id, 'b')"), {{QStringLiteral("id"), 1}});
    // The first column of wal_checkpoint is the busy flag. It is 0 only when the checkpoint
    // finished, which a reader still holding an old snapshot would prevent.
    const RowSet checkpoint = other->query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    ASSERT_EQ(checkpoint.size(), 1);
    EXPECT_EQ(checkpoint.value(0, 0).toInt(), 0) << "a reader still holds the WAL";

    // The kept statement sees the other connection's row, so it is not reading an old snapshot.
    EXPECT_EQ(s->scalar(sql, {{QStringLiteral("id"), 0}}).toInt(), 1);
    // This connection can begin a write after the other connection wrote.
    Transaction tx(s.db());
    s->exec(QStringLiteral("INSERT INTO t(id, name) VALUES(:id, 'c')"), {{QStringLiteral("id"), 2}});
    tx.commit();
    EXPECT_EQ(other->scalar(sql, {{QStringLiteral("id"), 0}}).toInt(), 2);
}
