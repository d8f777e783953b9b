// Start-up time and memory. The parent times child processes from their start
// to the first window shown: a bare Qt program with one dialog, the server
// dialog, and (after login) the main window on a demo-size and a large shop;
// then the resident memory with the sales bill and the goods catalogue open.
//   bench_startup [--lines N]        (default 1 000 000 bill lines)
#include "app_context.h"
#include "basedata_windows.h"
#include "dialogs.h"
#include "goods_bill_window.h"
#include "login.h"
#include "mainwindow.h"
#include "money_bill_window.h"
#include "reports.h"
#include "schema/schema.h"
#include "shopgen.h"
#include "tfdata.h"
#include "window_catalog.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Five rounds of event processing let the show, layout and paint events queued by show() run
// before the caller reports or measures.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Flushes at once because stdout into the parent's pipe is fully buffered, and the parent stamps
// the time when it reads this word.
void shown() { std::printf("shown\n"), std::fflush(stdout); }

// A status line such as 'VmRSS:   52340 kB' gives 52340; -1 comes back when the file can't be
// opened or has no such line.
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// What a modal bill does in the bench: stays shown while memory is read.
class BenchDialogs : public ScriptedDialogService {
public:
    // Shows the dialog, lets it settle, records memory with it open and returns Rejected at once,
    // so the caller goes on without waiting for a user.
    int exec(QDialog *d) override
    {
        d->show();
        settle();
        rssWithBill = residentKb();
        return QDialog::Rejected;
    }
    // Stays -1 if exec never runs; childMain then falls back to the later reading through
    // std::max.
    long rssWithBill = -1;
};

void registerAll(WindowCatalog &catalog)
{
    registerShellWindows(catalog);
    registerBasedataWindows(catalog);
    registerGoodsWindows(catalog);
    registerMoneyWindows(catalog);
    registerReportWindows(catalog);
}

// Baseline: the cost of starting Qt and showing one empty dialog, with nothing of the application
// loaded.
int childBare(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog d;
    d.show();
    settle();
    shown();
    return 0;
}

int childLogin(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    RegSetting settings(tmp.filePath(QStringLiteral("settings.ini")));
    QtDialogService dialogs;
    WindowCatalog catalog;
    registerAll(catalog);
    TFLogin_server server(settings, dialogs, QApplication::applicationDirPath());
    server.show();
    settle();
    shown();
    return 0;
}

// From the login accepted to the main window shown; then memory.
int childMain(int argc, char **argv, const QString &file)
{
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    RegSetting settings(tmp.filePath(QStringLiteral("settings.ini")));
    BenchDialogs dialogs;
    Clock clock;
    TFData data;
    AppContext ctx{data, dialogs, settings, clock, {}, QApplication::applicationDirPath(), {}};
    WindowCatalog catalog;
    registerAll(catalog);
    // The timer starts after the Qt objects exist, so mainMs covers connecting, building and
    // showing the main window with its panels, not process start.
    QElapsedTimer t;
    t.start();
    data.connect(ConnectionString::fromLogin(file, {}, {}).toString());
    ctx.session = {QStringLiteral("系统管理员"), QStringLiteral("超级用户")};
    TFmain main(ctx, catalog);
    main.show();
    main.restorePanels();
    settle();
    const qint64 mainMs = t.elapsed();
    // Opens the catalogue, then the bill; a modal exec goes through BenchDialogs, which reads
    // memory while it is shown.
    main.run(QStringLiteral("商品资料"));
    settle();
    main.run(QStringLiteral("销售单"));
    // Reports the larger of the reading taken with the bill shown and the one taken now, both in
    // kB.
    std::printf("main %lld\nrss %ld\n", qlonglong(mainMs), std::max(dialogs.rssWithBill, residentKb()));
    return 0;
}

struct Run {
    double ms = 0;
    QByteArray out;
};

Run runChild(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    // The timer starts before the child is launched, so the time includes process start, Qt
    // start-up and the first window.
    t.start();
    p.start(QCoreApplication::applicationFilePath(), args);
    Run r;
    // Loops until the child has exited and its output is drained; each wait returns when data
    // comes or after 50 ms, and only the first sighting of 'shown' sets ms.
    while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
        p.waitForReadyRead(50);
        r.out += p.readAll();
        if (r.ms == 0 && r.out.contains("shown"))
            r.ms = double(t.nsecsElapsed()) / 1e6;
    }
    p.waitForFinished();
    return r;
}

double bestOf(int n, const QStringList &args)
{
    // Keeps the fastest of n runs.
    double best = 1e9;
    for (int i = 0; i < n; ++i)
        best = std::min(best, runChild(args).ms);
    return best;
}

// Gives the text after 'name ' on the first line starting with name ('main 412' gives '412'), or
// '?' when the child printed no such line.
QByteArray field(const QByteArray &out, const char *name)
{
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name)) + 1).trimmed();
    return "?";
}

} // namespace

int main(int argc, char **argv)
{
    // Child modes are checked before any application object exists, since each child builds its
    // own QApplication and a process may hold only one.
    if (argc >= 2 && !qstrcmp(argv[1], "--child-bare"))
        return childBare(argc, argv);
    if (argc >= 2 && !qstrcmp(argv[1], "--child-login"))
        return childLogin(argc, argv);
    if (argc >= 3 && !qstrcmp(argv[1], "--child-main"))
        return childMain(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    int lines = 1000000;
    // --lines N is read only as the first argument; a value atoi can't parse gives 0 lines.
    if (argc >= 3 && !qstrcmp(argv[1], "--lines"))
        lines = std::atoi(argv[2]);
    QTemporaryDir tmp;
    const QString small = tmp.filePath(QStringLiteral("demo.db"));
    const QString large = tmp.filePath(QStringLiteral("large.db"));
    {
        // Each Database lives only inside its block, so it is gone before the children open the
        // file.
        Database db;
        db.openSqlite(small);
        generateShop(db, ShopSize{});
    }
    {
        Database db;
        db.openSqlite(large);
        schema::ensure(db);
        BulkShopSize size;
        size.lines = lines;
        std::fprintf(stderr, "writing a shop of %d bill lines...\n", lines);
        generateBulkShop(db, size);
    }

    // Each child kind is run five times and its best kept; the login time is also shown as a
    // multiple of the bare one.
    const double bare = bestOf(5, {QStringLiteral("--child-bare")});
    const double login = bestOf(5, {QStringLiteral("--child-login")});
    std::printf("bare Qt dialog shown        %8.1f ms\n", bare);
    std::printf("server dialog shown         %8.1f ms  (%.2f x bare; goal <= 500 ms and <= 3 x)\n", login, login / bare);
    for (const auto &[name, file] : {std::pair{"demo shop", small}, std::pair{"large shop", large}}) {
        // The main-window children run once each, and their time is taken inside the child rather
        // than from the marker.
        const Run r = runChild({QStringLiteral("--child-main"), file});
        std::printf("%-11s main window  %8s ms after login (goal <= 1000 ms); resident %s kB with goods and sales bill open"
                    " (goal < 150 MB)\n",
                    name, field(r.out, "main").constData(), field(r.out, "rss").constData());
    }
    return 0;
}
