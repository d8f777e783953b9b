// Commission and the wage sheet at shop scale, on the embedded engine and,
// when VELMORA_BENCH_PG is set (host:port,user,password), on PostgreSQL:
// 按提成率计算 for 200 clerks over VELMORA_BENCH_SALES sales lines (1 000 000
// by default) against the same figures as one hand-written statement (goal <= 1.5 x);
// 生成/计算 for 2 000 clerks with a ten-link formula chain against bare reads
// and writes of the same rows (goal <= 2 x).
#include "bench_engine.h"
#include "commission.h"
#include "wage_sheet.h"

#include <QCoreApplication>
#include <map>

namespace {

// An unset, non-numeric, zero or negative VELMORA_BENCH_SALES falls back to 1 000 000 lines.
int salesLines()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELMORA_BENCH_SALES", &ok);
    return ok && n > 0 ? n : 1000000;
}

// INSERT … SELECT over i = 0 … n-1; `select` names i.
void fill(Database &db, const QString &insert, const QString &select, int n)
{
    // Both branches give i = 0 … n-1: the CTE stops once i reaches n-1, and generate_series
    // includes both ends. For n = 200 that is 'C0' … 'C199'. The arg order differs because a
    // one-number arg fills the lowest placeholder left: on SQLite it must take %1 first, on
    // PostgreSQL %3 last.
    if (db.engine() == Engine::SQLite)
        db.execRaw(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < %1) %2 %3 FROM k")
                       .arg(n - 1)
                       .arg(insert, select));
    else
        db.execRaw(QStringLiteral("%1 %2 FROM generate_series(0, %3) AS k(i)").arg(insert, select).arg(n - 1));
}

// Builds an expression for 10:00 on 1 November 2026 plus offset days. Offsets 0 … 29 give 1 … 30
// November, all inside the period below.
QString day(Engine engine, const QString &offset)
{
    return engine == Engine::SQLite
               ? QStringLiteral("datetime('2026-11-01 10:00:00', '+' || (%1) || ' days')").arg(offset)
               : QStringLiteral("TIMESTAMP '2026-11-01 10:00:00' + (%1) * INTERVAL '1 day'").arg(offset);
}

// 200 clerks, 100 goods (half main models, rates 0-9 %), five lines a bill
// spread over November, two lines in three handsets.
Database &salesShop(Engine engine)
{
    // Kept to the end of the program: connections must not outlive Qt.
    static auto *dbs = new std::map<Engine, std::unique_ptr<BenchDb>>;
    // Built once per engine, on first use, and shared by the commission and aggregate runs.
    auto &slot = (*dbs)[engine];
    if (!slot) {
        slot = freshDb(engine, QStringLiteral("velmora_bench_wages_sales"));
        Database &db = slot->db;
        const int n = salesLines();
        // Clerks C0 … C199 and goods G0 … G99, where odd goods get Magistral 1.
        fill(db, QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName)"), QStringLiteral("SELECT 'C' || i, 'C' || i"), 200);
        fill(db, QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseName, Magistral)"),
             QStringLiteral("SELECT 'G' || i, 'G' || i, i % 2"), 100);
        // One head row per goods in warehouse 1, with rate i % 10 (G37 gets 7).
        fill(db, QStringLiteral("INSERT INTO StockMaster(MerchandiseID, StorehouseID, StockAmount, Rate)"),
             QStringLiteral("SELECT 'G' || i, 1, 0, i % 10"), 100);
        // n / 5 bills, with bill Bk dated k % 30 days after 1 November.
        fill(db, QStringLiteral("INSERT INTO SellMaster(OrderID, SellDate, StorehouseID)"),
             QStringLiteral("SELECT 'B' || i, %1, 1").arg(day(engine, QStringLiteral("i % 30"))), n / 5);
        // Line i goes to bill B(i/5), five lines per bill, with goods i % 100, clerk i % 200, and
        // no IMEI when i % 3 is 0. Every line sells one unit at 100 with InCost 80, a profit of
        // 20.
        fill(db,
             QStringLiteral("INSERT INTO SellDetail(OrderID, MerchandiseID, IMEI, Amount, Cost, TotalCost, InCost, ClerkID)"),
             QStringLiteral("SELECT 'B' || (i / 5), 'G' || (i % 100), CASE WHEN i % 3 = 0 THEN NULL ELSE 'I' || i END, "
                            "1, 100, 100, 80, 'C' || (i % 200)"),
             n);
        if (engine == Engine::PostgreSQL)
            db.execRaw(QStringLiteral("ANALYZE"));
    }
    return slot->db;
}

const wages::CommissionPeriod november{2026, 11, QDate(2026, 11, 1), QDate(2026, 11, 30)};

void BM_CommissionByRate(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = salesShop(engine);
    for (auto _ : state)
        wages::ComputeCommissionByRate(db, november, wages::CommissionBase::Profit);
    state.counters["lines"] = salesLines();
}

void BM_BareSalesAggregate(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = salesShop(engine);
    // upto is midnight on 1 December, an exclusive bound, so a sale at 10:00 on 30 November still
    // counts.
    const Params p{{QStringLiteral("from"), november.from.startOfDay()},
                   {QStringLiteral("upto"), november.to.addDays(1).startOfDay()}};
    // The figures the computation stores, written by hand as one statement.
    const QString figures = QStringLiteral(
        "SELECT S.ClerkID, SUM(CASE WHEN (S.IMEI IS NOT NULL AND S.IMEI <> '') AND G.Magistral = 1 THEN S.Amount ELSE 0 END), "
        "SUM(CASE WHEN (S.IMEI IS NOT NULL AND S.IMEI <> '') AND G.Magistral = 0 THEN S.Amount ELSE 0 END), "
        "SUM(CASE WHEN (S.IMEI IS NOT NULL AND S.IMEI <> '') THEN 0 ELSE S.TotalCost END), SUM(CASE WHEN (S.IMEI IS NOT NULL AND S.IMEI <> '') THEN S.TotalCost ELSE 0 END), "
        "SUM(S.Cost * S.Amount - S.InCost), SUM((S.Cost * S.Amount - S.InCost) * CAST(COALESCE(K.Rate, 0) AS NUMERIC) / 100) "
        "FROM SellDetail S JOIN SellMaster SM ON SM.OrderID = S.OrderID JOIN Merchandise G ON G.MerchandiseID = "
        "S.MerchandiseID LEFT JOIN StockMaster K ON K.MerchandiseID = S.MerchandiseID AND K.StorehouseID = "
        "SM.StorehouseID AND K.NumberType IS NULL WHERE SM.SellDate >= :from AND SM.SellDate < :upto GROUP BY S.ClerkID");
    // Per clerk, the statement sums units of main-model handsets and of other handsets, takings
    // without and with an IMEI, profit, and profit times the goods' rate over 100. Only a
    // non-empty IMEI makes a line a handset. The LEFT JOIN with COALESCE gives rate 0 to goods
    // with no head row in the bill's warehouse.
    for (auto _ : state)
        benchmark::DoNotOptimize(db.query(figures, p));
}

// 2 000 clerks and a sheet of them; Wage10 … Wage18 a chain from 基本工资,
// then 应发工资 and 实发工资 as seeded.
struct Sheet {
    std::unique_ptr<BenchDb> b;
    // The sheet's session key, which its rows carry in Temp_Wage.SessionKey.
    QString key;
};

Sheet &sheet(Engine engine)
{
    // Never destroyed, like the map in salesShop.
    static auto *sheets = new std::map<Engine, Sheet>;
    Sheet &s = (*sheets)[engine];
    if (!s.b) {
        s.b = freshDb(engine, QStringLiteral("velmora_bench_wages_sheet"));
        Database &db = s.b->db;
        fill(db, QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName)"), QStringLiteral("SELECT 'C' || i, 'C' || i"), 2000);
        // Each item adds 1 to the one before it: Wage10 = Wage01+1, Wage11 = Wage10+1 … Wage18 =
        // Wage17+1. So each link depends on its predecessor, and with Wage01 at 3000, Wage18 comes
        // to 3009.
        db.exec(QStringLiteral("UPDATE WageItem SET ItemDetail = 'Wage01+1' WHERE ItemID = 'Wage10'"));
        for (int n = 11; n <= 18; ++n)
            db.exec(QStringLiteral("UPDATE WageItem SET ItemDetail = :f WHERE ItemID = :i"),
                    {{QStringLiteral("f"), QStringLiteral("Wage%1+1").arg(n - 1)}, {QStringLiteral("i"), QStringLiteral("Wage%1").arg(n)}});
        // The first computation, given the period, creates the rows. Wage01 is then set on every
        // row of Temp_Wage.
        s.key = wages::NewSheetKey();
        wages::ComputeSheet(db, s.key, {2026, 11, november.from, november.to}); // the rows, all zero
        db.exec(QStringLiteral("UPDATE Temp_Wage SET Wage01 = 3000"));
    }
    return s;
}

void BM_ComputeSheet(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Sheet &s = sheet(engine);
    // Recomputes the existing sheet with an empty period. A failed result marks the run as an
    // error.
    for (auto _ : state)
        if (!wages::ComputeSheet(s.b->db, s.key, {}).ok)
            state.SkipWithError("computation failed");
}

// Gives "Wage01, Wage02, …, Wage20", since arg pads n to two digits (7 becomes "07").
QString wageList()
{
    QStringList names;
    for (int n = 1; n <= 20; ++n)
        names << QStringLiteral("Wage%1").arg(n, 2, 10, QLatin1Char('0'));
    return names.join(QStringLiteral(", "));
}

void BM_BareSheetReadWrite(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Sheet &s = sheet(engine);
    Database &db = s.b->db;
    QStringList sets;
    for (int n = 1; n <= 20; ++n)
        sets << QStringLiteral("Wage%1 = :w%1").arg(n, 2, 10, QLatin1Char('0'));
    const QString update = QStringLiteral("UPDATE Temp_Wage SET %1 WHERE RecordID = :id").arg(sets.join(QStringLiteral(", ")));
    // Each iteration reads the whole sheet and writes every row back with its own values, one
    // UPDATE per row (2 000 in all), in a transaction that is committed. The values never change,
    // so every iteration finds the same data.
    for (auto _ : state) {
        Transaction tx(db);
        const RowSet rows = db.query(QStringLiteral("SELECT RecordID, %1 FROM Temp_Wage WHERE SessionKey = :k").arg(wageList()),
                                     {{QStringLiteral("k"), s.key}});
        for (int r = 0; r < rows.rows.size(); ++r) {
            Params p{{QStringLiteral("id"), rows.value(r, QStringLiteral("RecordID"))}};
            for (int n = 1; n <= 20; ++n) {
                const QString w = QStringLiteral("Wage%1").arg(n, 2, 10, QLatin1Char('0'));
                p << Param{QStringLiteral("w%1").arg(n, 2, 10, QLatin1Char('0')), rows.value(r, w)};
            }
            db.exec(update, p);
        }
        tx.commit();
    }
}

} // namespace

// Each computation is registered beside its hand-written counterpart on the same engine, so the
// two times can be compared directly.
BENCHMARK_CAPTURE(BM_CommissionByRate, sqlite, Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSalesAggregate, sqlite, Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CommissionByRate, postgres, Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSalesAggregate, postgres, Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeSheet, sqlite, Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSheetReadWrite, sqlite, Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeSheet, postgres, Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSheetReadWrite, postgres, Engine::PostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    // The application object exists before freshDb opens any connection.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
