#pragma once
// Runs velmora-db as a separate program, as an administrator would.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace {
struct ToolRun {
    int status;
    QString out;
};

// stdinText is what the tool may read (a password); PGPASSWORD is set when given.
inline ToolRun runTool(const QStringList &args, const QByteArray &stdinText = {}, const QString &pgPassword = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    if (!pgPassword.isNull())
        env.insert(QStringLiteral("PGPASSWORD"), pgPassword);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMORA_DB_TOOL), args);
    p.write(stdinText);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}
} // namespace
