// The report statements on a large shop against one hand-written statement
// over the same base tables: the search centre over all kinds for one month,
// the search centre by an IMEI fragment over all dates, other income by item
// for one year. The shop is made once per engine and size and kept (SQLite in
// the temporary folder, PostgreSQL as its own database when VELMORA_BENCH_PG
// is set to host:port,user,password). VELMORA_BENCH_LINES sets the size
// (bill lines, 1 000 000 by default). The peak memory is reported as
// maxrss_kb.
#include "bench_engine.h"
#include "bulk_shop.h"
#include "database.h"
#include "dataset.h"
#include "money_reports.h"
#include "schema/schema.h"
#include "search_kinds.h"
#include "shopgen.h"
#include "tfdata.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <map>
#include <sys/resource.h>

namespace {

// Every use below reads the size through here, so the shop's key, its filler and the IMEI fragment
// all agree on one line count.
int shopLines() { return benchLines("VELMORA_BENCH_LINES"); }

TFData &shop(Engine engine)
{
    // The filler is handed the same count that keys the shop, so the lines it generates match the
    // size in the key.
    return bulkShop(engine, QStringLiteral("velmora_bench_reports"), shopLines(), [](Database &db) {
        BulkShopSize size;
        size.lines = shopLines();
        generateBulkShop(db, size);
    });
}

// ru_maxrss is the process's peak so far, in kilobytes on Linux, so it also covers the shop's
// creation and every benchmark run earlier in the same process.
void report(benchmark::State &state, int rows)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["rows"] = rows;
    state.counters["maxrss_kb"] = double(u.ru_maxrss);
}

// Both ends are inclusive days; the bare statement turns them into a half-open range up to
// midnight after the last day.
const DateRange kMonth{QDate(2025, 6, 1), QDate(2025, 6, 30)};

// Ticks kind ids 1 to 14 and leaves the rest of the search as constructed, so each caller adds
// just its own filter: a month or an IMEI.
CenterSearch allKinds()
{
    CenterSearch s;
    for (int id = 1; id <= 14; ++id)
        s.kinds << id;
    return s;
}

void BM_CenterMonth(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    CenterSearch s = allKinds();
    s.dates = kMonth;
    int rows = 0;
    // The statement is rebuilt inside the timed loop, so building it counts toward the time; rows
    // keeps the count of the last run.
    for (auto _ : state)
        rows = openDataSet(db, buildCenterStatement(s, engine));
    report(state, rows);
}

// Per bill of the month: number, date, amount; the same tables, no names.
void BM_BareMonth(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    QStringList parts;
    // Kinds marked masterAmounts keep the bill amount on the master row as Cost + TotalCost; the
    // others sum their detail lines, grouped so each bill still gives one row.
    for (const BillSearchKind &k : billSearchKinds()) {
        if (k.masterAmounts)
            parts << QStringLiteral("SELECT OrderID, %1 AS d, Cost + TotalCost AS a FROM %2 WHERE %1 >= :a AND %1 < :b")
                         .arg(k.dateColumn, k.master);
        else
            parts << QStringLiteral("SELECT B.OrderID, B.%1 AS d, SUM(D.%2) AS a FROM %3 B JOIN %4 D ON D.OrderID = B.OrderID "
                                    "WHERE B.%1 >= :a AND B.%1 < :b GROUP BY B.OrderID, B.%1")
                         .arg(k.dateColumn, k.lineAmount, k.master, k.detail);
    }
    // ORDER BY 2 sorts the whole union by the date column d.
    const QString sql = parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 2");
    // Half-open range: for June, a is 2025-06-01 00:00 and b is 2025-07-01 00:00, so bills at any
    // time on June 30 are counted.
    const Params params{{QStringLiteral("a"), QDateTime(kMonth.from, QTime(0, 0))},
                        {QStringLiteral("b"), QDateTime(kMonth.to.addDays(1), QTime(0, 0))}};
    int rows = 0;
    for (auto _ : state)
        rows = db.query(sql, params).size();
    report(state, rows);
}

// Eight digits of the IMEI of a line half-way through the shop.
QString imeiFragment() { return QString::number(860000000000000LL + shopLines() / 2).right(8); }

void BM_CenterImei(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    CenterSearch s = allKinds();
    // No date is set, so this search runs over every date.
    s.imei = imeiFragment();
    int rows = 0;
    for (auto _ : state)
        rows = openDataSet(db, buildCenterStatement(s, engine));
    report(state, rows);
}

void BM_BareImei(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    QStringList parts;
    // Only kinds whose honoured flags include ImeiLine are searched; DISTINCT gives each bill once
    // per table even when several of its lines match.
    for (const BillSearchKind &k : billSearchKinds())
        if (k.honoured & ImeiLine)
            parts << QStringLiteral("SELECT DISTINCT OrderID FROM %1 WHERE IMEI LIKE :i").arg(k.detail);
    const QString sql = parts.join(QStringLiteral(" UNION ALL "));
    // The fragment is wrapped in % on both sides, so LIKE finds it anywhere in the IMEI.
    const Params params{{QStringLiteral("i"), QLatin1Char('%') + imeiFragment() + QLatin1Char('%')}};
    int rows = 0;
    for (auto _ : state)
        rows = db.query(sql, params).size();
    report(state, rows);
}

void BM_OtherEarningYear(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    TFData &data = shop(engine);
    ReportFilterValue year;
    year.ticked = true;
    year.from = QDate(2025, 1, 1);
    year.to = QDate(2025, 12, 31);
    ReportFilters f;
    f.insert(QStringLiteral("dates"), year);
    // The definition is built once; its summary statement is rebuilt in each iteration from the
    // data and the ticked year.
    const ReportDef def = otherEarningReport();
    int rows = 0;
    for (auto _ : state)
        rows = openDataSet(data.ADOConnection1, def.summary(data, f));
    report(state, rows);
}

void BM_BareOtherYear(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    const QString sql = QStringLiteral("SELECT D.ItemName, SUM(D.Cost) FROM OtherMaster M JOIN OtherDetail D ON D.OrderID = "
                                       "M.OrderID WHERE M.GatheringDate >= :a AND M.GatheringDate < :b GROUP BY D.ItemName");
    // The year as a half-open range, from 2025-01-01 up to but not including 2026-01-01.
    const Params params{{QStringLiteral("a"), QDateTime(QDate(2025, 1, 1), QTime(0, 0))},
                        {QStringLiteral("b"), QDateTime(QDate(2026, 1, 1), QTime(0, 0))}};
    int rows = 0;
    for (auto _ : state)
        rows = db.query(sql, params).size();
    report(state, rows);
}

} // namespace

// Registers each benchmark once per engine; skip() decides at run time whether that engine's run
// goes ahead.
#define REPORT_BENCH(fn)                                                                                               \
    BENCHMARK_CAPTURE(fn, sqlite, Engine::SQLite)->Unit(benchmark::kMillisecond);                                    \
    BENCHMARK_CAPTURE(fn, postgres, Engine::PostgreSQL)->Unit(benchmark::kMillisecond)

REPORT_BENCH(BM_CenterMonth);
REPORT_BENCH(BM_BareMonth);
REPORT_BENCH(BM_CenterImei);
REPORT_BENCH(BM_BareImei);
REPORT_BENCH(BM_OtherEarningYear);
REPORT_BENCH(BM_BareOtherYear);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
