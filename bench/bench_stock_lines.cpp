// One line of a goods held as 10 or as 10 000 batches (or handsets) in the
// warehouse: valuing it from the cost layers, saving it on a loss bill and
// moving it on a transfer. A line should cost the same whatever else lies in
// the warehouse. Each save runs in a transaction that is rolled back, so every
// iteration finds the same stock. On the embedded engine and, when
// VELMORA_BENCH_PG is set (host:port,user,password), on PostgreSQL.
#include "database.h"
#include "dataset.h"
#include "goods_bill_kind.h"
#include "goods_bill_save.h"
#include "schema/schema.h"
#include "stock_value.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

// dir is declared before db, so db is destroyed first and closes before the folder holding its
// SQLite file is removed.
struct BenchDb {
    QTemporaryDir dir;
    Database db;
};

// Marks a PostgreSQL run as skipped when VELMORA_BENCH_PG is unset or empty. Callers must return
// at once when this yields true, before stockDb reads that setting.
bool skip(benchmark::State &state, Engine engine)
{
    if (engine == Engine::PostgreSQL && qEnvironmentVariableIsEmpty("VELMORA_BENCH_PG")) {
        state.SkipWithError("VELMORA_BENCH_PG not set");
        return true;
    }
    return false;
}

// Goods P10/P10000 (plain batches of 3) and H10/H10000 (handsets) in 门市.
void fillStock(Database &db, Engine engine)
{
    // The second warehouse is the transfer target named in saveOneLine's header, and the
    // department and clerk E1 back its clerk and receiver. The stock rows below all go to
    // StorehouseID 1.
    db.exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('二仓')"));
    db.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
    db.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001')"));
    // Rows i = 1 … n come from a recursive CTE prepended on SQLite and from generate_series in the
    // FROM clause on PostgreSQL. %1 is left open for n.
    const QString series = engine == Engine::SQLite
                               ? QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i < %1) ")
                               : QString();
    const QString from = engine == Engine::SQLite ? QStringLiteral("FROM k") : QStringLiteral("FROM generate_series(1, %1) AS k(i)");
    // Both sizes and both kinds go into the same database, so each run works beside 10 000-batch
    // goods it does not touch.
    for (int n : {10, 10000})
        for (const char *kind : {"P", "H"}) {
            const QString goods = QString::fromLatin1(kind) + QString::number(n);
            const bool handsets = *kind == 'H';
            db.exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseName) VALUES(:g, :g)"), {{QStringLiteral("g"), goods}});
            // The head row's total matches its batches: 3 × n for plain goods (30 for P10) and n
            // for handsets (10 for H10).
            db.exec(QStringLiteral("INSERT INTO StockMaster(MerchandiseID, StorehouseID, StockAmount) VALUES(:g, 1, :a)"),
                    {{QStringLiteral("g"), goods}, {QStringLiteral("a"), handsets ? n : 3 * n}});
            // Subquery for the head row's RecordID, which the batch and cost rows link to. There
            // is one head row per goods, because each goods is inserted once.
            const QString head = QStringLiteral("(SELECT RecordID FROM StockMaster WHERE MerchandiseID='%1')").arg(goods);
            // Handsets get IMEIs of the form goods-i, such as H10-1 … H10-10. Plain batches get an
            // empty IMEI.
            const QString imei = handsets ? QStringLiteral("'%1-' || i").arg(goods) : QStringLiteral("''");
            const QString with = series.arg(n), rows = from.arg(n);
            // n batches under the same head row, each holding 3 units or one handset.
            db.execRaw(with + QStringLiteral("INSERT INTO StockDetail(OrderID, IMEI, SN, Amount) SELECT %1, %2, '', %3 ")
                                  .arg(head, imei, handsets ? QStringLiteral("1") : QStringLiteral("3")) + rows);
            // One cost layer per batch, priced 101 … 100 + n, so no two layers of a goods share a
            // cost.
            db.execRaw(with + QStringLiteral("INSERT INTO StockCost(OrderID, InCost) SELECT %1, 100 + i ").arg(head) + rows);
        }
    // Refreshes the planner's statistics after the bulk inserts, so PostgreSQL plans the timed
    // queries for the real row counts.
    if (engine == Engine::PostgreSQL)
        db.execRaw(QStringLiteral("ANALYZE"));
}

// Builds each engine's database once, on first use, and returns that same database to every
// benchmark and both sizes afterwards.
Database &stockDb(Engine engine)
{
    // Never destroyed: the connections must not close after the application object is gone.
    static auto *dbs = new std::map<Engine, std::unique_ptr<BenchDb>>;
    auto &slot = (*dbs)[engine];
    if (!slot) {
        slot = std::make_unique<BenchDb>();
        if (engine == Engine::SQLite) {
            slot->db.openSqlite(slot->dir.filePath(QStringLiteral("lines.db")));
        } else {
            // Read as host:port,user,password. A missing part comes back from QStringList::value
            // as an empty string.
            const QStringList p = qEnvironmentVariable("VELMORA_BENCH_PG").split(QLatin1Char(','));
            const ServerTarget t = ServerTarget::fromServerText(p.value(0));
            {
                Database admin;
                admin.openPostgres(t.host, t.port, p.value(1), p.value(2), QStringLiteral("postgres"), false);
                admin.execRaw(QStringLiteral("DROP DATABASE IF EXISTS velmora_bench_lines WITH (FORCE)"));
            }
            slot->db.openPostgres(t.host, t.port, p.value(1), p.value(2), QStringLiteral("velmora_bench_lines"), true);
        }
        // The schema is created first, because fillStock needs its tables.
        schema::create(slot->db);
        fillStock(slot->db, engine);
    }
    return slot->db;
}

// Builds the goods code from the run's Arg. Handsets at Arg(10000) give "H10000", and plain goods
// at Arg(10) give "P10".
QString goodsOf(const benchmark::State &state, bool handsets)
{
    return QString::fromLatin1(handsets ? "H" : "P") + QString::number(state.range(0));
}

// The newest handset: found by its IMEI, whichever it is.
QString imeiOf(const benchmark::State &state, bool handsets)
{
    // For H10 this is "H10-10", the IMEI fillStock gave to i = n, the last row of its series.
    // Plain goods get an empty IMEI.
    return handsets ? goodsOf(state, true) + QLatin1Char('-') + QString::number(state.range(0)) : QString();
}

void BM_ValueLine(benchmark::State &state, Engine engine, bool handsets)
{
    if (skip(state, engine))
        return;
    Database &db = stockDb(engine);
    // The line is built once, outside the timed loop, so only the valuation is timed.
    const store::StockOutLine line{goodsOf(state, handsets), 1, imeiOf(state, handsets), handsets ? 1 : 2, QStringLiteral("x")};
    for (auto _ : state)
        benchmark::DoNotOptimize(store::ValueStockLine(db, line, handsets ? 0 : 2, true));
}

// Saves a one-line bill of the kind and rolls it back.
void saveOneLine(benchmark::State &state, Engine engine, bool handsets, const GoodsBillKind &kind)
{
    if (skip(state, engine))
        return;
    Database &db = stockDb(engine);
    for (auto _ : state) {
        // Opened before the line set, so every write made by the set and the posting falls inside
        // it.
        Transaction outer(db);
        DataSet lines(&db);
        // The empty OrderID selects no saved lines, which leaves just the detail table's columns
        // for the appended line.
        lines.setSql(QStringLiteral("Select * From %1 Where OrderID=''").arg(kind.detailTable));
        lines.setUpdateTable(kind.detailTable, {QStringLiteral("RecordID")});
        lines.setBatchMode(true);
        lines.open();
        lines.append();
        lines.setValue(QStringLiteral("MerchandiseID"), goodsOf(state, handsets));
        lines.setValue(QStringLiteral("MerchandiseName"), goodsOf(state, handsets));
        lines.setValue(QStringLiteral("IMEI"), imeiOf(state, handsets));
        // Four plain units are more than one batch of 3 holds, so the line cannot be met from a
        // single batch. A handset line takes its one unit, named by IMEI.
        lines.setValue(QStringLiteral("Amount"), handsets ? 1 : 4);
        lines.post();
        GoodsBillHeader h;
        h.orderId = QStringLiteral("BENCH");
        h.date = QDateTime::currentDateTime();
        h.storehouseName = QStringLiteral("门市");
        h.toStorehouseName = QStringLiteral("二仓");
        h.clerkId = QStringLiteral("E1");
        h.receiverId = QStringLiteral("E1");
        // The header is resolved on every iteration, so its cost is timed together with the
        // posting.
        const ResolvedBill bill = resolveGoodsBill(db, kind, h, 1);
        postGoodsBill(db, kind, bill, lines, nullptr);
        // `outer` rolls everything back: the next iteration finds the same stock.
    }
}

// Loss and transfer differ only in the bill kind they pass down. Both post the same one-line set.
void BM_SaveLoss(benchmark::State &state, Engine engine, bool handsets) { saveOneLine(state, engine, handsets, lossBill()); }
void BM_Transfer(benchmark::State &state, Engine engine, bool handsets) { saveOneLine(state, engine, handsets, transferBill()); }

} // namespace

// Each use registers four variants, one per engine and stock kind, each at 10 and at 10 000. One
// function therefore yields eight runs, reported in microseconds.
#define LINE_BENCH(fn)                                                                                                          \
    BENCHMARK_CAPTURE(fn, sqlite_batches, Engine::SQLite, false)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);           \
    BENCHMARK_CAPTURE(fn, sqlite_handsets, Engine::SQLite, true)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);           \
    BENCHMARK_CAPTURE(fn, postgres_batches, Engine::PostgreSQL, false)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);     \
    BENCHMARK_CAPTURE(fn, postgres_handsets, Engine::PostgreSQL, true)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond)

LINE_BENCH(BM_ValueLine);
LINE_BENCH(BM_SaveLoss);
LINE_BENCH(BM_Transfer);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    // The application object exists before any benchmark opens a connection. The connections kept
    // in stockDb's map are never closed after it is gone.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
