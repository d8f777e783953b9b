/*
 * Tests the database layer on both engines, covering SQL handling, value round trips, errors,
 * transactions, identities, text-width checks and opening files and servers. It also covers
 * recovery after PostgreSQL drops a connection. The engine-parameterised tests each work on a
 * scratch database, and DatabaseTest adds a small table t to it. LostConnectionTest keeps a second
 * admin connection that kills the first one's backend and counts rows from outside.
 */
#include "money.h"
#include "text_width.h"
#include "testdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

TEST(PositionalSql, TurnsNamesIntoMarksOutsideQuotesAndComments)
{
    // Each case gives the input SQL, the expected output, and the names found, in order, joined
    // with commas.
    struct Case {
        const char *in, *out, *names;
    } cases[] = {
        {"select * from t where a=:P_A and b = :b", "select * from t where a=? and b = ?", "P_A,b"},
        {"select ':x' , \":y\" from t where c=:c", "select ':x' , \":y\" from t where c=?", "c"},
        {"select 'it''s :no' where a=:a", "select 'it''s :no' where a=?", "a"},
        {"select a::text from t -- :comment\nwhere b=:b", "select a::text from t -- :comment\nwhere b=?",
         "b"},
        {"update t set a=:v where a=:v", "update t set a=? where a=?", "v,v"},
        {"select '12:30' , x from t where y=:1", "select '12:30' , x from t where y=:1", ""},
    };
    // Only :name outside quotes and outside a -- comment becomes ?. A doubled quote stays inside
    // its literal, a::text is a cast, and a repeated :v is listed twice. :1 is no name, so the
    // last statement comes back unchanged with no names.
    for (const Case &c : cases) {
        QStringList names;
        EXPECT_EQ(Database::positionalSql(QString::fromUtf8(c.in), &names).toStdString(), c.out);
        EXPECT_EQ(names.join(u',').toStdString(), c.names) << c.in;
    }
}

TEST(LikeEscape, WildcardsMatchThemselves)
{
    // Each of %, _ and backslash gets a backslash in front of it, for use in a LIKE with backslash
    // as its ESCAPE.
    EXPECT_EQ(Database::likeEscape(QStringLiteral("50%_a\\b")), QStringLiteral("50\\%\\_a\\\\b"));
}

class DatabaseTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        scratch = std::make_unique<ScratchDatabase>(GetParam(), false);
        // Table t has an identity key and a date-time column, each spelt for the engine by its
        // dialect.
        db().execRaw(
            QStringLiteral(
                "CREATE TABLE t (id %1, name VARCHAR(50), amount NUMERIC(19,4), at %2, flag INTEGER)")
                .arg(db().dialect().identityPrimaryKey(), db().dialect().dateTimeType()));
    }
    Database &db() { return scratch->db(); }
    std::unique_ptr<ScratchDatabase> scratch;
};

TEST(SqlValue, StoredDateTimesReadAsTheWallClockTheyHold)
{
    // A valid read must keep the stored date and time as local wall-clock time, and the UTC value
    // reads back as 09:05:07 unshifted. The impossible day expects an invalid result, because
    // QDate(2026, 2, 30) is itself invalid.
    const QDateTime nine(QDate(2026, 12, 1), QTime(9, 5, 7));
    struct Case {
        QVariant stored;
        QDateTime read;
    } cases[] = {
        {QStringLiteral("2026-12-01 09:05:07"), nine},
        {QStringLiteral(" 2026-12-01 09:05:07 "), nine},
        {QStringLiteral("2026-12-01T09:05:07"), nine}, // ISO, as another program may write it
        {QStringLiteral("2026-12-01"), QDate(2026, 12, 1).startOfDay()},
        {QStringLiteral("2026-02-30 09:05:07"), QDate(2026, 2, 30).startOfDay()}, // no such day
        {QStringLiteral("2026-12-01 25:05:07"),
         QDate(2026, 12, 1).startOfDay()}, // no such hour: the day stands
        {QStringLiteral("garbage"), QDateTime()},
        {QVariant(), QDateTime()},
        {QDateTime(QDate(2026, 12, 1), QTime(9, 5, 7), Qt::UTC), nine},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        const QDateTime read = sqlvalue::toDateTime(c.stored);
        // Validity is compared first; date, time and spec are compared only where a valid value is
        // expected.
        EXPECT_EQ(read.isValid(), c.read.isValid());
        if (c.read.isValid()) {
            EXPECT_EQ(read.date(), c.read.date());
            EXPECT_EQ(read.time(), c.read.time());
            EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
        }
    }
}

TEST_P(DatabaseTest, ValuesTravelAsParametersWhateverTheyHold)
{
    // Quotes, SQL text, a colon name, LIKE wildcards and non-ASCII text must each be found exactly
    // once by equality, and t must hold exactly six rows.
    const QStringList nasty{QStringLiteral("O'Brien"),  QStringLiteral("'; DROP TABLE t; --"),
                            QStringLiteral("a\"b"),     QStringLiteral(":name"),
                            QStringLiteral("100%_x\\"), QStringLiteral("手机 “双引号”")};
    for (const QString &s : nasty)
        db().exec(QStringLiteral("INSERT INTO t(name) VALUES(:P_Name)"), {{QStringLiteral("P_Name"), s}});
    for (const QString &s : nasty)
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT count(*) FROM t WHERE name = :n"), {{QStringLiteral("n"), s}})
                .toInt(),
            1)
            << s.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), nasty.size());
}

TEST_P(DatabaseTest, LikePatternsMatchTypedWildcardsLiterally)
{
    for (const char *s : {"50%off", "50 off", "a_b", "axb"})
        db().exec(QStringLiteral("INSERT INTO t(name) VALUES(:n)"),
                  {{QStringLiteral("n"), QString::fromLatin1(s)}});
    // The typed text is escaped and wrapped in % for a substring search: % matches only 50%off, _
    // matches only a_b, and 50 matches both rows that start with 50.
    auto count = [&](const QString &typed) {
        return db()
            .scalar(
                QStringLiteral("SELECT count(*) FROM t WHERE name LIKE :p ESCAPE '\\'"),
                {{QStringLiteral("p"), QLatin1Char('%') + Database::likeEscape(typed) + QLatin1Char('%')}})
            .toInt();
    };
    EXPECT_EQ(count(QStringLiteral("%")), 1);
    EXPECT_EQ(count(QStringLiteral("_")), 1);
    EXPECT_EQ(count(QStringLiteral("50")), 2);
}

TEST_P(DatabaseTest, RepeatedAndMissingParameters)
{
    db().exec(QStringLiteral("INSERT INTO t(name, flag) VALUES(:v, 1)"),
              {{QStringLiteral("v"), QStringLiteral("x")}});
    // Both :v marks get the same value; x joined with y gives xy, which is not stored, so only one
    // row matches.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t WHERE name = :v OR name = :v || 'y'"),
                          {{QStringLiteral("v"), QStringLiteral("x")}})
                  .toInt(),
              1);
    // A name used in the statement with no value given throws DbError.
    EXPECT_THROW(db().exec(QStringLiteral("UPDATE t SET name = :nobody")), DbError);
}

TEST_P(DatabaseTest, MoneyDatesAndBooleansRoundTripExactly)
{
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 30, 5));
    // The amounts 0.1, 0.2, 1234567890.1234 and -0.0001 must sum to exactly 1234567890.4233.
    for (const char *amount : {"0.1", "0.2", "1234567890.1234", "-0.0001"})
        db().exec(QStringLiteral("INSERT INTO t(amount, at, flag) VALUES(:a, :d, :f)"),
                  {{QStringLiteral("a"), QVariant::fromValue(Money::parse(QString::fromLatin1(amount)))},
                   {QStringLiteral("d"), at},
                   {QStringLiteral("f"), true}});
    const Money sum = Money::fromVariant(db().scalar(QStringLiteral("SELECT sum(amount) FROM t")));
    EXPECT_EQ(sum, Money::parse(QStringLiteral("1234567890.4233")));
    const RowSet rs = db().query(QStringLiteral("SELECT amount, at, flag FROM t ORDER BY id"));
    ASSERT_EQ(rs.size(), 4);
    // Row 2 by id is the third amount, and the column is asked for as AMOUNT although it was
    // created as amount.
    EXPECT_EQ(Money::fromVariant(rs.value(2, QStringLiteral("AMOUNT"))),
              Money::parse(QStringLiteral("1234567890.1234")));
    EXPECT_EQ(sqlvalue::toDateTime(rs.value(0, QStringLiteral("at"))), at);
    EXPECT_TRUE(sqlvalue::toBool(rs.value(0, QStringLiteral("flag"))));
    // True is stored in a form that flag = 1 matches for all four rows.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t WHERE flag = 1")).toInt(), 4);
    // A QDate parameter compared with the 09:30 values counts all four as not earlier than that
    // day.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t WHERE at >= :d"),
                          {{QStringLiteral("d"), QDate(2026, 3, 1)}})
                  .toInt(),
              4);
}

TEST_P(DatabaseTest, ServerErrorsCarryTheServersOwnText)
{
    try {
        db().query(QStringLiteral("SELECT nosuchcolumn FROM t"));
        FAIL() << "no error";
    } catch (const DbError &e) {
        // The error carries the server's text, which names the column, and sql() returns the
        // statement exactly as given.
        EXPECT_TRUE(e.message().contains(QLatin1String("nosuchcolumn"))) << e.message().toStdString();
        EXPECT_EQ(e.sql(), QStringLiteral("SELECT nosuchcolumn FROM t"));
    }
}

TEST_P(DatabaseTest, ARolledBackTransactionLeavesNothing)
{
    {
        // A Transaction left without commit() rolls back when it goes out of scope.
        Transaction tx(db());
        db().exec(QStringLiteral("INSERT INTO t(name) VALUES('a')"));
        db().exec(QStringLiteral("INSERT INTO t(name) VALUES('b')"));
    } // no commit
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
    EXPECT_FALSE(db().inTransaction());

    // An error in the middle of a unit of work undoes its earlier statements.
    EXPECT_THROW(
        {
            Transaction tx(db());
            db().exec(QStringLiteral("INSERT INTO t(name) VALUES('c')"));
            db().exec(QStringLiteral("INSERT INTO nosuchtable VALUES(1)"));
            tx.commit();
        },
        DbError);
    // The second insert threw before commit(), so the Transaction's destructor undid the row c as
    // well.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);

    Transaction tx(db());
    db().exec(QStringLiteral("INSERT INTO t(name) VALUES('d')"));
    tx.commit();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
}

TEST_P(DatabaseTest, AnInnerRollbackUndoesTheWholeUnitOfWork)
{
    // begin() opens the unit of work by hand. The nested Transaction, left without commit(), rolls
    // back everything, so the outer commit() throws and the outer row is gone too.
    db().begin();
    db().exec(QStringLiteral("INSERT INTO t(name) VALUES('outer')"));
    {
        Transaction inner(db());
        db().exec(QStringLiteral("INSERT INTO t(name) VALUES('inner')"));
    } // inner rolled back
    EXPECT_THROW(db().commit(), DbError);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
}

TEST_P(DatabaseTest, InsertReturnsItsIdentity)
{
    // The last argument names the identity column whose new value is returned.
    const qlonglong a =
        db().insertReturningId(QStringLiteral("INSERT INTO t(name) VALUES(:n)"),
                               {{QStringLiteral("n"), QStringLiteral("a")}}, QStringLiteral("id"));
    const qlonglong b =
        db().insertReturningId(QStringLiteral("INSERT INTO t(name) VALUES(:n)"),
                               {{QStringLiteral("n"), QStringLiteral("b")}}, QStringLiteral("id"));
    // Identities rise with each insert.
    EXPECT_GT(b, a);
    // Identities keep rising after the newest row is deleted: age order holds.
    db().exec(QStringLiteral("DELETE FROM t WHERE id = :id"), {{QStringLiteral("id"), b}});
    const qlonglong c =
        db().insertReturningId(QStringLiteral("INSERT INTO t(name) VALUES('c')"), {}, QStringLiteral("id"));
    EXPECT_GT(c, b);
}

VELMORA_ON_BOTH_ENGINES(DatabaseTest);

// Both engines refuse text wider than its column, naming the column; none is
// cut short (SQLite would keep it whole, PostgreSQL refuses unnamed).
class TextWidthTest : public testing::TestWithParam<Engine>
{
};

TEST_P(TextWidthTest, OverLongTextIsRefusedNamingTheColumn)
{
    ScratchDatabase s(GetParam());
    // A buyer row for the UPDATE cases, whose id is put into their SQL.
    const qlonglong id = s->insertReturningId(QStringLiteral("INSERT INTO Buyer(BuyerName) VALUES('甲')"), {},
                                              QStringLiteral("BuyerID"));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xB1"); // one character, two UTF-16 units
    // Each case binds its value to :v, and refusedColumn names the column the error must mention.
    // Mail fits 20 characters and BuyerName 48, and twenty emoji fit Mail although they are forty
    // UTF-16 units. Lower-case names, RETURNING and UPDATE all meet the same check.
    struct Case {
        const char *what;
        QString sql;
        QString value;
        const char *refusedColumn; // empty: stored whole
    } cases[] = {
        {"at the width", QStringLiteral("INSERT INTO Buyer(BuyerName, Mail) VALUES('x', :v)"),
         QString(20, u'm'), ""},
        {"one over", QStringLiteral("INSERT INTO Buyer(BuyerName, Mail) VALUES('x', :v)"), QString(21, u'm'),
         "Mail"},
        {"characters, not bytes", QStringLiteral("insert into buyer(BuyerName) values(:v)"),
         QString(48, u'机'), ""},
        {"Chinese one over", QStringLiteral("insert into buyer(BuyerName) values(:v)"), QString(49, u'机'),
         "BuyerName"},
        {"characters, not UTF-16 units", QStringLiteral("INSERT INTO Buyer(Mail) VALUES(:v)"),
         emoji.repeated(20), ""},
        {"returning", QStringLiteral("INSERT INTO Buyer(IDCard) VALUES(:v) RETURNING BuyerID"),
         QString(31, u'1'), "IDCard"},
        {"update", QStringLiteral("UPDATE Buyer SET BuyerName = 'y', Phone = :v WHERE BuyerID = %1").arg(id),
         QString(51, u'1'), "Phone"},
        {"update at the width", QStringLiteral("UPDATE Buyer SET Address = :v WHERE BuyerID = %1").arg(id),
         QString(48, u'a'), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Rows are counted first, so a refused statement can be shown to have added none.
        const int before = s->scalar(QStringLiteral("SELECT count(*) FROM Buyer")).toInt();
        const QString column = QString::fromLatin1(c.refusedColumn);
        // An accepted statement needs an empty refusedColumn, and a refused one needs a message
        // containing that column.
        try {
            s->query(c.sql, {{QStringLiteral("v"), c.value}});
            EXPECT_TRUE(column.isEmpty()) << "stored an over-long value";
        } catch (const DbError &e) {
            EXPECT_FALSE(column.isEmpty()) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(column)) << e.message().toStdString();
        }
        // After a refusal, no row has been added and no row holds the refused value, the UPDATE
        // cases included.
        if (!column.isEmpty()) {
            EXPECT_EQ(s->scalar(QStringLiteral("SELECT count(*) FROM Buyer")).toInt(), before);
            EXPECT_EQ(s->scalar(QStringLiteral("SELECT count(*) FROM Buyer WHERE %1 = :v").arg(column),
                                {{QStringLiteral("v"), c.value}})
                          .toInt(),
                      0);
        }
    }
}

VELMORA_ON_BOTH_ENGINES(TextWidthTest);

// Rows written by one statement are checked each, not only the first.
TEST(TextWidthRows, ATooWideTextInAnyRowIsRefusedNamingTheColumn)
{
    // BuyerID gets a large integer and NoSuchColumn gets 300 characters, yet no case is refused on
    // them; only text columns with a known width are measured.
    const QStringList columns{QStringLiteral("BuyerName"), QStringLiteral("Mail"), QStringLiteral("BuyerID"),
                              QStringLiteral("NoSuchColumn")};
    // The name and mail vary per row, and a null mail passes.
    auto row = [](const QString &name, const QVariant &mail) {
        return QVariantList{name, mail, 123456789012345LL, QString(300, u'x')};
    };
    struct Case {
        const char *what;
        QList<QVariantList> rows;
        const char *refusedColumn; // empty: all fit
    } cases[] = {
        {"all at the width", {row(QString(48, u'机'), QString(20, u'm')), row(QStringLiteral("b"), QVariant())}, ""},
        {"the last of several too wide",
         {row(QStringLiteral("a"), QStringLiteral("a@x")), row(QStringLiteral("b"), QStringLiteral("b@x")),
          row(QStringLiteral("c"), QString(21, u'm'))},
         "Mail"},
        {"Chinese one over in the middle",
         {row(QStringLiteral("a"), QVariant()), row(QString(49, u'机'), QVariant()), row(QStringLiteral("c"), QVariant())},
         "BuyerName"},
        {"no rows", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString column = QString::fromLatin1(c.refusedColumn);
        try {
            textwidth::checkRows(QStringLiteral("Buyer"), columns, c.rows);
            EXPECT_TRUE(column.isEmpty()) << "passed an over-long value";
        } catch (const DbError &e) {
            EXPECT_FALSE(column.isEmpty()) << e.message().toStdString();
            // The message is exactly textwidth::message(column, width, length): 20 and 21 for
            // Mail, and 48 and 49 for BuyerName.
            EXPECT_EQ(e.message(), textwidth::message(column, column == QLatin1String("Mail") ? 20 : 48,
                                                      column == QLatin1String("Mail") ? 21 : 49));
        }
    }
    // A table the schema does not know passes.
    EXPECT_NO_THROW(textwidth::checkRows(QStringLiteral("NoSuchTable"), columns, cases[1].rows));
}

TEST(DatabaseOpen, AFileThatIsNoDatabaseIsRefusedWithSQLitesText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("junk.db"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of x, which SQLite refuses to open with its own text; the Database stays closed
    // afterwards.
    f.write(QByteArray(4096, 'x'));
    f.close();
    Database db;
    try {
        db.openSqlite(path, false);
        FAIL() << "opened";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("not a database"))) << e.message().toStdString();
    }
    EXPECT_FALSE(db.isOpen());
}

TEST(DatabaseOpen, TheEmbeddedEngineIsConfiguredForSafety)
{
    ScratchDatabase s(Engine::SQLite, false);
    EXPECT_EQ(s->scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    EXPECT_EQ(s->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(s->scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
}

TEST(DatabaseOpen, PostgresRefusalsAreClear)
{
    // Requires the test PostgreSQL server.
    const PgServer s = testPgServer();
    Database db;
    try {
        db.openPostgres(s.host, s.port, s.user, QStringLiteral("wrong"), QStringLiteral("postgres"), false);
        FAIL() << "wrong password accepted";
    } catch (const DbError &e) {
        // A wrong password is refused with the server's own text.
        EXPECT_TRUE(e.message().contains(QLatin1String("password authentication failed")))
            << e.message().toStdString();
    }
    try {
        db.openPostgres(s.host, 1, s.user, s.password, QStringLiteral("postgres"), false);
        FAIL() << "connected to port 1";
    } catch (const DbError &e) {
        // On port 1 only a non-empty message is required.
        EXPECT_FALSE(e.message().isEmpty());
    }
    // Through the program's own connection string, password with ";" and "=" included.
    ConnectionString cs = ConnectionString::fromLogin(s.serverText, s.user, s.password);
    Database::Options options;
    options.databaseName = QStringLiteral("postgres");
    options.createIfMissing = false;
    // The connection string is written with toString() and read back with parse() before opening,
    // so the password's ; and = must survive that round trip.
    db.open(ConnectionString::parse(cs.toString()), options);
    EXPECT_EQ(db.engine(), Engine::PostgreSQL);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

TEST(DatabasePostgres, AFailedStatementInATransactionLeavesNoPreparedStatementBehind)
{
    ScratchDatabase s(Engine::PostgreSQL, false);
    // Counts the statements prepared in this session on the server.
    auto prepared = [&] {
        return s->scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")).toInt();
    };
    const int before = prepared();
    // Each round, a statement fails inside a transaction and the Transaction rolls back at the end
    // of scope. Afterwards the session holds no more prepared statements than before.
    for (int i = 0; i < 3; ++i) {
        Transaction tx(s.db());
        EXPECT_THROW(s->query(QStringLiteral("SELECT :a::int"),
                              {{QStringLiteral("a"), QStringLiteral("not a number")}}),
                     DbError);
    }
    EXPECT_EQ(prepared(), before);
}

// The server drops the connection (a restart, an administrator): the command
// that meets it fails with the server's text, the next one outside a
// transaction finds the connection opened again; inside a transaction nothing
// is reopened and the transaction does not count as committed.
class LostConnectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scratch = std::make_unique<ScratchDatabase>(Engine::PostgreSQL);
        admin = scratch->connectAgain();
    }
    Database &db() { return scratch->db(); }
    void dropConnection()
    {
        // Finds this connection's backend, which the admin connection then terminates.
        const int pid = db().scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        admin->scalar(QStringLiteral("SELECT pg_terminate_backend(:p)"), {{QStringLiteral("p"), pid}});
        // Not a timing assertion: the backend leaves asynchronously.
        for (int i = 0; i < 500; ++i) {
            // Polls up to 500 times at 10 ms, about five seconds, until the backend is gone; past
            // that it returns without failing.
            if (admin
                    ->scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = :p"),
                             {{QStringLiteral("p"), pid}})
                    .toInt() == 0)
                return;
            QThread::msleep(10);
        }
    }
    // Rows are counted through admin, so the dropped connection does not affect the count.
    int stores() { return admin->scalar(QStringLiteral("SELECT count(*) FROM Storehouse")).toInt(); }
    std::unique_ptr<ScratchDatabase> scratch;
    std::unique_ptr<Database> admin;
};

TEST_F(LostConnectionTest, TheNextCommandAfterTheFailingOneWorks)
{
    dropConnection();
    // The first command after the drop throws and sets connectionLost(); the next command reopens
    // the connection and clears it.
    EXPECT_THROW(db().query(QStringLiteral("SELECT count(*) FROM Storehouse")), DbError);
    EXPECT_TRUE(db().connectionLost());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Storehouse")).toInt(), stores());
    EXPECT_FALSE(db().connectionLost());
    // Again, and this time the next command is a unit of work.
    dropConnection();
    EXPECT_THROW(db().exec(QStringLiteral("DELETE FROM Storehouse WHERE 1 = 0")), DbError);
    // The failing exec ran outside a transaction, so this Transaction starts on a reopened
    // connection and its commit lands.
    Transaction tx(db());
    db().exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('新仓')"));
    tx.commit();
    EXPECT_EQ(admin->scalar(QStringLiteral("SELECT count(*) FROM Storehouse WHERE StorehouseName = '新仓'"))
                  .toInt(),
              1);
}

TEST_F(LostConnectionTest, InsideATransactionNothingIsReopenedOrCommitted)
{
    const int before = stores();
    // In one round the drop comes before a further statement, and in the other just before
    // commit().
    for (bool lostAtCommit : {false, true}) {
        SCOPED_TRACE(lostAtCommit ? "lost before COMMIT" : "lost before a statement");
        {
            Transaction tx(db());
            // This row is on the session about to be dropped, so it must not be found afterwards.
            db().exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('半途')"));
            dropConnection();
            if (!lostAtCommit) {
                EXPECT_THROW(
                    db().exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('后来')")),
                    DbError);
                // Still inside: not opened again, so nothing can land outside the unit of work.
                EXPECT_THROW(
                    db().exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('再来')")),
                    DbError);
            }
            EXPECT_THROW(tx.commit(), DbError) << "a commit on a dropped connection reported as success";
        }
        // The Transaction has ended, and db() reopens outside it, so the count equals before:
        // neither the half-way row nor any later one landed.
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Storehouse")).toInt(), before);
    }
}

TEST_F(LostConnectionTest, WhileTheServerIsAwayEveryCommandFailsUntilItIsBack)
{
    // Connections to this database refused for a while, as by a server still starting.
    const PgServer s = testPgServer();
    // A separate connection to the postgres database turns connections to the scratch database off
    // and on.
    Database server;
    server.openPostgres(s.host, s.port, s.user, s.password, QStringLiteral("postgres"), false);
    server.execRaw(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(scratch->name()));
    dropConnection();
    // While connections are refused, every command fails, not only the first.
    EXPECT_THROW(db().query(QStringLiteral("SELECT 1")), DbError);
    EXPECT_THROW(db().query(QStringLiteral("SELECT 1")), DbError);
    server.execRaw(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true").arg(scratch->name()));
    // Once connections are allowed again, the next command reconnects.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

// Kept statements belong to the session that prepared them: on the connection
// opened again they are prepared afresh, and its settings are made again.
TEST_F(LostConnectionTest, KeptStatementsAndSettingsAreMadeAgainOnTheNewConnection)
{
    const QString sql = QStringLiteral("SELECT count(*) FROM Storehouse WHERE StorehouseID > :id");
    const Params params{{QStringLiteral("id"), 0}};
    // Runs the statement once so that it is kept before the drop.
    EXPECT_EQ(db().scalar(sql, params).toInt(), stores());
    dropConnection();
    // The kept statement fails once along with the connection, then runs twice on the new session,
    // where it is prepared afresh.
    EXPECT_THROW(db().scalar(sql, params), DbError);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(db().scalar(sql, params).toInt(), stores());
    // JIT compiling cost a statistics query most of its time.
    EXPECT_EQ(db().scalar(QStringLiteral("SHOW jit")).toString(), QStringLiteral("off"));
    // These settings are in force on the reopened session.
    EXPECT_EQ(db().scalar(QStringLiteral("SHOW plan_cache_mode")).toString(), QStringLiteral("force_custom_plan"));
    // The new session lists a single prepared statement.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")).toInt(), 1);
}
