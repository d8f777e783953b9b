/*
 * Helpers the reliability tests use to prepare a scratch shop database, start external bill worker
 * processes on it and read back what they did. stockedShop builds and stocks the database, target
 * turns it into the worker's command-line arguments, and start launches the worker executable with
 * them. Each worker's trimmed standard output is one summary line for Tally::add, and its --saved
 * file is read with listed. billNumbers and disagreements then inspect the database once every
 * worker has finished. One Tally takes every worker's line, so its counts are sums over all
 * workers.
 */
#include "workstations.h"

#include <QFile>
#include <QRegularExpression>

namespace workstations {

// Only an integer above zero counts; unset, non-numeric, 0 or negative values give ciValue, e.g.
// VELMORA_RACE_WORKERS=0 gives the caller's 4.
int bound(const char *variable, int ciValue)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(variable, &ok);
    return ok && v > 0 ? v : ciValue;
}

std::unique_ptr<ScratchDatabase> stockedShop(Engine engine)
{
    auto s = std::make_unique<ScratchDatabase>(engine);
    drive::prepareShop(s->db());
    // A fixed seed makes the stock the same on every run.
    std::mt19937 rng(11);
    int n = 0;
    // Only the purchase and overflow kinds are saved, six bills each, numbered with ++n
    // zero-padded to six digits: S000001 to S000012 when both kinds exist.
    for (const drive::Kind &k : drive::kinds()) {
        if (QLatin1String(k.name) != QLatin1String("purchase") && QLatin1String(k.name) != QLatin1String("overflow"))
            continue;
        for (int i = 0; i < 6; ++i) {
            drive::Context c{s->db(), rng, QStringLiteral("S%1").arg(++n, 6, 10, QLatin1Char('0')), QStringLiteral("s")};
            k.save(c);
        }
    }
    return s;
}

QStringList target(const ScratchDatabase &s, Engine engine)
{
    // A SQLite worker gets the database file; a PostgreSQL worker gets host, port, user, password
    // and database name, in that order.
    if (engine == Engine::SQLite)
        return {QStringLiteral("--sqlite"), s.sqliteFile()};
    const PgServer pg = testPgServer();
    return {QStringLiteral("--pg"), pg.host, QString::number(pg.port), pg.user, pg.password, s.name()};
}

std::unique_ptr<QProcess> start(const QStringList &args)
{
    auto p = std::make_unique<QProcess>();
    // Separate channels keep the summary on stdout apart from stderr, which the racing test shows
    // when a worker fails.
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QStringLiteral(VELMORA_BILL_WORKER), args);
    // EXPECT, not ASSERT: a failed start is recorded and the process is still returned, so the
    // caller's wait fails next.
    EXPECT_TRUE(p->waitForStarted(30000)) << p->errorString().toStdString();
    return p;
}

void Tally::add(const QString &line)
{
    // Static, so each pattern is compiled once and shared by every call.
    static const QRegularExpression head(QStringLiteral("^saved (\\d+) tried (\\d+)"));
    static const QRegularExpression reason(QStringLiteral("\\[([^\\]]*)\\]=(\\d+)"));
    static const QRegularExpression error(QStringLiteral("error=(\\d+)"));
    const auto h = head.match(line);
    // A line that does not begin with "saved N tried N" is reported as a failure and adds nothing.
    if (!h.hasMatch()) {
        ADD_FAILURE() << "worker said: " << line.toStdString();
        return;
    }
    saved += h.captured(1).toInt();
    tried += h.captured(2).toInt();
    // Every [reason]=N adds to that reason's count, so the same reason from several workers sums.
    for (auto it = reason.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        refused[m.captured(1)] += m.captured(2).toInt();
    }
    // Without error=N the capture is empty and toInt gives 0. Example: "saved 10 tried 12 [x]=2"
    // adds 10 saved, 12 tried, 2 to refused["x"] and no errors.
    errors += error.match(line).captured(1).toInt();
}

QString Tally::text() const
{
    // Reasons come out in QMap key order.
    QString s = QStringLiteral("saved %1 of %2, errors %3, refused:").arg(saved).arg(tried).arg(errors);
    for (auto it = refused.cbegin(); it != refused.cend(); ++it)
        s += QStringLiteral(" %1 ×%2;").arg(it.key()).arg(it.value());
    return s;
}

QSet<QString> billNumbers(Database &db)
{
    QSet<QString> out;
    // Every bill book's master table feeds one set, so a number found in two tables counts once.
    for (const store::BookKind &k : store::billBookKinds()) {
        const RowSet rs = db.query(QStringLiteral("SELECT OrderID FROM %1").arg(k.masterTable));
        for (const QVariantList &r : rs.rows)
            out.insert(sqlvalue::toString(r.at(0)));
    }
    return out;
}

QStringList listed(const QString &file)
{
    QFile f(file);
    // A missing or unreadable file gives an empty list, which counts as zero saves.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One number per line; SkipEmptyParts drops the empty piece after a trailing newline.
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QString disagreements(Database &db)
{
    QStringList out;
    // Each finding becomes one line of the result.
    for (const store::BookDisagreement &d : store::CheckBooks(db))
        out << d.text();
    return out.join(u'\n');
}

} // namespace workstations
