// The administrator's tool, run as a separate program as an administrator would.
#include "testdb.h"
#include "tool_run.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

TEST(DbTool, CreatesAndChecksAnEmbeddedDatabase)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    // check on a path that does not exist yet must exit 1, and the next assertion requires that it
    // leaves no file behind; r.out is streamed on failure to show the tool's own message.
    ToolRun r = runTool({QStringLiteral("check"), QStringLiteral("--sqlite"), file});
    EXPECT_EQ(r.status, 1) << r.out.toStdString();
    EXPECT_FALSE(QFile::exists(file)); // check never creates

    r = runTool({QStringLiteral("init"), QStringLiteral("--sqlite"), file});
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("created")));
    r = runTool({QStringLiteral("check"), QStringLiteral("--sqlite"), file});
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("sound")));
    // A second init on a database that is already current still exits 0, but reports it as up to
    // date instead of creating it again.
    r = runTool({QStringLiteral("init"), QStringLiteral("--sqlite"), file});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains(QLatin1String("up to date")));
}

TEST(DbTool, RefusesAFileThatIsNoDatabase)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.db"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A text line followed by 2048 dots gives a file that is neither empty nor a database, so the
    // tool meets existing content it cannot read.
    f.write("this is a text file, not a database\n" + QByteArray(2048, '.'));
    f.close();
    for (const char *command : {"check", "init"}) {
        const ToolRun r = runTool({QString::fromLatin1(command), QStringLiteral("--sqlite"), file});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_TRUE(r.out.contains(QLatin1String("not a database"))) << r.out.toStdString();
    }
}

TEST(DbTool, BadArgumentsShowUsage)
{
    // Four malformed command lines: no arguments, an unknown command, init without a target, and
    // --sqlite without its path. Each must exit 2, which sets it apart from the 1 of a failed
    // command, and print usage.
    for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("frobnicate")},
                                    QStringList{QStringLiteral("init")},
                                    QStringList{QStringLiteral("init"), QStringLiteral("--sqlite")}}) {
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String("usage")));
    }
}

TEST(DbTool, CreatesAndChecksAServerDatabase)
{
    // The server cases need the PostgreSQL server that testPgServer reports; login is appended
    // after the command on each run.
    const PgServer s = testPgServer();
    const QStringList login{QStringLiteral("--server"), s.serverText, QStringLiteral("--user"), s.user,
                            QStringLiteral("--password"), s.password};
    ToolRun r = runTool(QStringList{QStringLiteral("init")} + login);
    ASSERT_EQ(r.status, 0) << r.out.toStdString();
    r = runTool(QStringList{QStringLiteral("check")} + login);
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("sound")));

    // A wrong password must exit 1 and pass the server's authentication message through on a
    // single line.
    r = runTool({QStringLiteral("check"), QStringLiteral("--server"), s.serverText, QStringLiteral("--user"), s.user,
                 QStringLiteral("--password"), QStringLiteral("wrong")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.contains(QLatin1String("password authentication failed"))) << r.out.toStdString();
    // trimmed() drops the trailing newline, so zero newlines left means exactly one line of
    // output.
    EXPECT_EQ(r.out.trimmed().count(u'\n'), 0) << "one line: " << r.out.toStdString();

    // Port 1 on the loopback address has nothing listening, so the connection fails; the message
    // must name the host and again fit on one line.
    r = runTool({QStringLiteral("check"), QStringLiteral("--server"), QStringLiteral("127.0.0.1:1"), QStringLiteral("--user"),
                 s.user, QStringLiteral("--password"), s.password});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.contains(QLatin1String("127.0.0.1"))) << r.out.toStdString();
    EXPECT_EQ(r.out.trimmed().count(u'\n'), 0) << "one line: " << r.out.toStdString();

    // The password need not stand on the command line: PGPASSWORD, or asked for
    // (here from a pipe); --password still wins over both.
    const QStringList bare{QStringLiteral("check"), QStringLiteral("--server"), s.serverText, QStringLiteral("--user"), s.user};
    // Each case holds the arguments, the bytes piped to stdin, a PGPASSWORD value (null leaves it
    // unset) and the expected exit status.
    struct Case {
        const char *what;
        QStringList args;
        QByteArray typed;
        QString pgPassword;
        int status;
    } cases[] = {
        {"from PGPASSWORD", bare, {}, s.password, 0},
        {"typed", bare, s.password.toLocal8Bit() + "\n", {}, 0},
        {"typed wrong", bare, "wrong\n", {}, 1},
        {"--password over PGPASSWORD", bare + QStringList{QStringLiteral("--password"), s.password}, {}, QStringLiteral("wrong"), 0},
    };
    for (const Case &c : cases) {
        r = runTool(c.args, c.typed, c.pgPassword);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.out.toStdString();
    }

    // The handset database that init created stays on the server after the test. It is dropped
    // from the postgres database, and WITH (FORCE) ends any sessions still attached to it.
    Database admin;
    admin.openPostgres(s.host, s.port, s.user, s.password, QStringLiteral("postgres"), false);
    admin.execRaw(QStringLiteral("DROP DATABASE IF EXISTS handset WITH (FORCE)"));
}
