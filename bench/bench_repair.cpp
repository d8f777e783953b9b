// The ticket list and entry dialog on many tickets: the list's search for
// today and for an IMEI fragment against the bare statement on wxd_view with
// the same condition (goal <= 1.5 x), and 修改, the dialog reading one ticket,
// on the large shop against a thousand tickets (goal <= 2 x). Shops are made
// once per size and day and kept in the temporary folder (SQLite).
// VELMORA_BENCH_TICKETS sets the large size (1 000 000 by default).
#include "database.h"
#include "app_context.h"
#include "dataset.h"
#include "dialogs.h"
#include "maintain_add_form.h"
#include "maintain_form.h"
#include "report_panel.h"
#include "shopgen.h"
#include "tfdata.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

int largeSize()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELMORA_BENCH_TICKETS", &ok);
    return ok && n > 0 ? n : 1000000;
}

// A program context over a shop of `tickets` tickets, the last of them today.
struct Shop {
    explicit Shop(int tickets) : settings(dir.filePath(QStringLiteral("settings.ini")))
    {
        const QDate today = QDate::currentDate();
        const QString file = QDir::temp().filePath(
            QStringLiteral("velmora_bench_repair_%1_%2.db").arg(tickets).arg(today.toString(QStringLiteral("yyyyMMdd"))));
        const bool made = QFile::exists(file);
        data.ADOConnection1.openSqlite(file);
        if (!made)
            generateTickets(data.ADOConnection1, tickets, today);
    }
    QTemporaryDir dir;
    TFData data;
    ScriptedDialogService dialogs;
    RegSetting settings;
    Clock clock;
    AppContext ctx{data, dialogs, settings, clock, {}, QString(), {}};
};

Shop &shop(int tickets)
{
    // Kept to the end of the program: connections must not outlive Qt.
    static auto *shops = new std::map<int, std::unique_ptr<Shop>>;
    auto &slot = (*shops)[tickets];
    if (!slot)
        slot = std::make_unique<Shop>(tickets);
    return *slot;
}

enum Search { Today, ImeiFragment };

// The search as the window sets it up: today only (its default), or an IMEI
// fragment over all dates.
void setUp(TFMaintain_form &w, Search s)
{
    if (s == ImeiFragment) {
        w.search()->filter(u"dates")->check->setChecked(false);
        w.search()->filter(u"imei")->check->setChecked(true);
        w.search()->filter(u"imei")->edit->setText(QStringLiteral("12345"));
    }
}

void BM_ListSearch(benchmark::State &state)
{
    Shop &s = shop(largeSize());
    TFMaintain_form w(s.ctx);
    setUp(w, Search(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(w.find());
    state.counters["rows"] = w.ADOQuery2->recordCount();
}

void BM_BareSelect(benchmark::State &state)
{
    Shop &s = shop(largeSize());
    TFMaintain_form w(s.ctx);
    setUp(w, Search(state.range(0)));
    Params params;
    const QString sql = QStringLiteral("SELECT * FROM wxd_view") + w.condition(params) +
                        QStringLiteral(" ORDER BY MaintainDate, OrderID");
    int rows = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rows = s.data.ADOConnection1.query(sql, params).size());
    state.counters["rows"] = rows;
}

// 修改: the dialog opened on a ticket in the middle of the table and closed.
void BM_Modify(benchmark::State &state)
{
    const int tickets = state.range(0) == 0 ? 1000 : largeSize();
    Shop &s = shop(tickets);
    const QString id = QStringLiteral("%1").arg(tickets / 2, 8, 10, QLatin1Char('0'));
    for (auto _ : state) {
        TFMaintain_add_form f(s.ctx, id);
        benchmark::DoNotOptimize(f.ADOQuery1->recordCount());
        f.reject();
    }
    state.counters["tickets"] = tickets;
}

} // namespace

BENCHMARK(BM_ListSearch)->Arg(Today)->Arg(ImeiFragment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelect)->Arg(Today)->Arg(ImeiFragment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Modify)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
