// Importing 1 000 and 10 000 goods and handsets from CSV files through the
// import (every row checked, one transaction, the handsets as an overflow bill
// through the bill save) against bare multi-row INSERTs of the same rows; on
// the embedded engine and, when VELMORA_BENCH_PG is set, on PostgreSQL. The
// peak resident memory after a run is reported as maxrss_kb; run one size per
// process to read it per size.
#include "bench_engine.h"
#include "import.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace {

// A shop with a category, a warehouse and a handler.
std::unique_ptr<BenchDb> shop(Engine engine)
{
    // Each call makes the database velmora_bench_import again through freshDb, so every iteration
    // starts empty. The seeded storehouse is the only one, and the bare handset rows address it as
    // StorehouseID 1.
    auto b = freshDb(engine, QStringLiteral("velmora_bench_import"));
    b->db.execRaw(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName, UpMerchandiseTypeID) "
                                 "VALUES('001','手机','')"));
    b->db.execRaw(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName, UpDepartID) VALUES('001','门市部','')"));
    b->db.execRaw(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, DepartID) VALUES('E01','张三','001')"));
    b->db.execRaw(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('门市')"));
    return b;
}

// Writes text as UTF-8 to name inside dir and returns the full path.
QString writeCsv(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return path;
}

// A header row, then n goods G0 to G(n-1), whose index also fills the name and spec.
QString goodsSheet(int n)
{
    QString s = QStringLiteral("商品编号,商品名称,单位,规格\n");
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("G%1,商品%1,部,型号%1\n").arg(i);
    return s;
}

// n handsets of 50 goods, each with its IMEI and cost.
QString stockSheet(int n)
{
    // Row i is goods G(i mod 50) with IMEI 86 followed by i padded to 13 digits, so i=51 gives G1
    // and 860000000000051, unique per row.
    QString s = QStringLiteral("商品编号,IMEI号,进价\n");
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("G%1,86%2,1000\n").arg(i % 50).arg(i, 13, 10, QLatin1Char('0'));
    return s;
}

// ru_maxrss is the peak of the whole process so far, in kilobytes on Linux, so it never falls
// between benches run in one process.
void reportMemory(benchmark::State &state)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["maxrss_kb"] = double(u.ru_maxrss);
}

void BM_ImportGoods(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    const int n = int(state.range(0));
    // The CSV is written once, outside the loop; every iteration imports the same file into a new
    // shop.
    QTemporaryDir dir;
    const QString path = writeCsv(dir, QStringLiteral("goods.csv"), goodsSheet(n));
    for (auto _ : state) {
        // The shop is rebuilt with the timer paused, so only runImport is timed.
        state.PauseTiming();
        auto b = shop(engine);
        state.ResumeTiming();
        const importer::ImportResult r = importer::runImport(
            b->db, path, importer::ImportOptions{.kind = importer::ImportKind::Goods, .category = QStringLiteral("手机")});
        // Any refused row leaves rowsWritten below n and flags the run with an error.
        if (r.rowsWritten != n)
            state.SkipWithError("rows refused");
    }
    // Items are rows, so the report shows rows per second.
    state.SetItemsProcessed(state.iterations() * n);
    reportMemory(state);
}

void BM_BareGoods(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // The same untimed rebuild, then the rows are inserted by hand in one transaction.
        auto b = shop(engine);
        state.ResumeTiming();
        Transaction tx(b->db);
        // Rows go 500 per multi-row INSERT: 1000 goods take 2 statements and 10000 take 20, all in
        // one transaction.
        for (int from = 0; from < n; from += 500) {
            QStringList rows;
            for (int i = from; i < std::min(n, from + 500); ++i)
                rows << QStringLiteral("('G%1','001','商品%1','部','型号%1',0)").arg(i);
            b->db.execRaw(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName, Unit, Spec, "
                                         "Magistral) VALUES ") +
                          rows.join(u','));
        }
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// n handsets imported into a shop that has their goods; `dryRun` reads and
// checks the file without writing: what the preview costs and how much of an
// import is spent before its transaction.
void importHandsets(benchmark::State &state, Engine engine, bool dryRun)
{
    if (skip(state, engine))
        return;
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString goods = writeCsv(dir, QStringLiteral("goods.csv"), goodsSheet(50));
    // Both files are written once, outside the loop.
    const QString path = writeCsv(dir, QStringLiteral("stock.csv"), stockSheet(n));
    for (auto _ : state) {
        state.PauseTiming();
        // The 50 goods are imported untimed, since the stock rows refer to them.
        auto b = shop(engine);
        importer::runImport(b->db, goods, importer::ImportOptions{.kind = importer::ImportKind::Goods, .category = QStringLiteral("手机")});
        state.ResumeTiming();
        // With dryRun the file is read and checked but nothing is written, which the check below
        // expects as rowsWritten 0.
        const importer::ImportResult r = importer::runImport(b->db, path,
                                                             importer::ImportOptions{.kind = importer::ImportKind::Stock,
                                                                                     .warehouse = QStringLiteral("门市"),
                                                                                     .clerk = QStringLiteral("E01"),
                                                                                     .dryRun = dryRun});
        // Every row must be read and none refused; rowsWritten must be n, or 0 on a dry run.
        if (r.rowsRead != n || !r.refusals.isEmpty() || r.rowsWritten != (dryRun ? 0 : n))
            state.SkipWithError("rows refused");
    }
    state.SetItemsProcessed(state.iterations() * n);
    // reportMemory runs once, after the last iteration.
    reportMemory(state);
}

// The two registered variants differ only in dryRun.
void BM_ImportHandsets(benchmark::State &state, Engine engine) { importHandsets(state, engine, false); }
void BM_CheckHandsets(benchmark::State &state, Engine engine) { importHandsets(state, engine, true); }

// The rows the import writes for the handsets, by hand: the bill, its lines,
// the head rows, a unit and a cost layer per handset.
void BM_BareHandsets(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString goods = writeCsv(dir, QStringLiteral("goods.csv"), goodsSheet(50));
    for (auto _ : state) {
        state.PauseTiming();
        auto b = shop(engine);
        importer::runImport(b->db, goods, importer::ImportOptions{.kind = importer::ImportKind::Goods, .category = QStringLiteral("手机")});
        state.ResumeTiming();
        Database &db = b->db;
        Transaction tx(db);
        // One overflow bill numbered 00000001 holds every handset line.
        db.execRaw(QStringLiteral("INSERT INTO SpillMaster(OrderID, SpillDate, StorehouseID, ClerkID, Resume) "
                                  "VALUES('00000001', CURRENT_TIMESTAMP, 1, 'E01', '期初库存')"));
        QStringList heads;
        // Head g counts n/50 handsets plus one for the first n%50 goods, matching i%50 below:
        // n=1000 gives 20 each, and n=1025 would give 21 to G0 through G24.
        for (int g = 0; g < 50; ++g)
            heads << QStringLiteral("('G%1',1,%2)").arg(g).arg(n / 50 + (g < n % 50 ? 1 : 0));
        // All 50 heads go in one INSERT with their final amounts up front.
        db.execRaw(QStringLiteral("INSERT INTO StockMaster(MerchandiseID, StorehouseID, StockAmount) VALUES ") + heads.join(u','));
        // The fresh shop holds only these 50 heads, so reading all of StockMaster maps each goods
        // to its RecordID.
        const RowSet ids = db.query(QStringLiteral("SELECT MerchandiseID, RecordID FROM StockMaster"));
        QHash<QString, QString> headOf;
        for (int i = 0; i < ids.size(); ++i)
            headOf.insert(ids.value(i, 0).toString(), sqlvalue::toString(ids.value(i, 1)));
        // Chunks of 500 rows, with three multi-row INSERTs each: lines, units and cost layers.
        for (int from = 0; from < n; from += 500) {
            QStringList lines, units, layers;
            for (int i = from; i < std::min(n, from + 500); ++i) {
                const QString g = QStringLiteral("G%1").arg(i % 50);
                const QString imei = QStringLiteral("86%1").arg(i, 13, 10, QLatin1Char('0'));
                // The goods id doubles as the name; amount 1 and cost and total 1000, as in
                // stockSheet.
                lines << QStringLiteral("('00000001','%1','%1','%2',1,1000,1000)").arg(g, imei);
                units << QStringLiteral("(%1,'%2',1)").arg(headOf.value(g), imei);
                layers << QStringLiteral("(%1,1000)").arg(headOf.value(g));
            }
            db.execRaw(QStringLiteral("INSERT INTO SpillDetail(OrderID, MerchandiseID, MerchandiseName, IMEI, Amount, Cost, TotalCost) "
                                      "VALUES ") +
                       lines.join(u','));
            // The OrderID of a unit and of a layer is the RecordID of its goods' head, not the
            // bill number.
            db.execRaw(QStringLiteral("INSERT INTO StockDetail(OrderID, IMEI, Amount) VALUES ") + units.join(u','));
            db.execRaw(QStringLiteral("INSERT INTO StockCost(OrderID, InCost) VALUES ") + layers.join(u','));
        }
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

// Iterations(2) fixes two runs per size, each building its own database.
BENCHMARK_CAPTURE(BM_ImportGoods, sqlite, Engine::SQLite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_BareGoods, sqlite, Engine::SQLite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_ImportHandsets, sqlite, Engine::SQLite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_CheckHandsets, sqlite, Engine::SQLite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_BareHandsets, sqlite, Engine::SQLite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_ImportGoods, postgres, Engine::PostgreSQL)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_BareGoods, postgres, Engine::PostgreSQL)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_ImportHandsets, postgres, Engine::PostgreSQL)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_CheckHandsets, postgres, Engine::PostgreSQL)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_BareHandsets, postgres, Engine::PostgreSQL)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    // The application object exists before any benchmark opens a database.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
