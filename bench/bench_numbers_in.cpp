// A stock-in of 1 000 numbers through the bill save against the bare inserts
// of the same rows (one stock row and one bill line per number). Each run is
// rolled back, so every iteration finds the same stock. On the embedded
// engine and, when VELMORA_BENCH_PG is set (host:port,user,password), on
// PostgreSQL.
#include "database.h"
#include "connection_string.h"
#include "dataset.h"
#include "number_bill_save.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

namespace {

// Each iteration stocks in this many numbers, and the items counter multiplies by it, so 1 000
// numbers over 5 iterations reports 5 000 items.
constexpr int kNumbers = 1000;

// The SQLite file lives inside dir; for PostgreSQL dir stays unused.
struct BenchDb {
    QTemporaryDir dir;
    Database db;
};

// Marks the run as skipped and returns true only for PostgreSQL without VELMORA_BENCH_PG; SQLite
// runs are never skipped.
bool skip(benchmark::State &state, Engine engine)
{
    if (engine == Engine::PostgreSQL && qEnvironmentVariableIsEmpty("VELMORA_BENCH_PG")) {
        state.SkipWithError("VELMORA_BENCH_PG not set");
        return true;
    }
    return false;
}

// One database per engine, built on the first call and then shared by both benchmarks and every
// iteration, so schema and seed rows are made once per program run.
Database &numbersDb(Engine engine)
{
    // Never destroyed: the connections must not close after the application object is gone.
    static auto *dbs = new std::map<Engine, std::unique_ptr<BenchDb>>;
    auto &slot = (*dbs)[engine];
    if (!slot) {
        slot = std::make_unique<BenchDb>();
        if (engine == Engine::SQLite) {
            slot->db.openSqlite(slot->dir.filePath(QStringLiteral("numbers_in.db")));
        } else {
            // VELMORA_BENCH_PG reads as host:port,user,password; a missing field comes back from
            // value() as an empty string.
            const QStringList p = qEnvironmentVariable("VELMORA_BENCH_PG").split(QLatin1Char(','));
            const ServerTarget t = ServerTarget::fromServerText(p.value(0));
            {
                // A short-lived admin connection drops the bench database, so every program run
                // starts from an empty one; the scope closes it before the bench database is
                // opened.
                Database admin;
                admin.openPostgres(t.host, t.port, p.value(1), p.value(2), QStringLiteral("postgres"), false);
                admin.execRaw(QStringLiteral("DROP DATABASE IF EXISTS velmora_bench_numbers_in WITH (FORCE)"));
            }
            slot->db.openPostgres(t.host, t.port, p.value(1), p.value(2), QStringLiteral("velmora_bench_numbers_in"), true);
        }
        // The seed rows give the bill a number type, a department and the clerk E1 that the header
        // names.
        schema::create(slot->db);
        slot->db.exec(QStringLiteral("INSERT INTO NumberType(NumberType) VALUES('神州行')"));
        slot->db.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
        slot->db.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001')"));
        // The head row exists, as it does in a shop that has stocked this type before.
        slot->db.exec(QStringLiteral("INSERT INTO StockMaster(NumberType, StorehouseID, StockAmount) VALUES('神州行', 1, 0)"));
    }
    return slot->db;
}

// "139" followed by i padded to eight digits, so 42 gives 13900000042.
QString numberAt(int i) { return QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')); }

// Times the whole bill path: entering the lines in a data set, resolving the header and posting.
void BM_StockInBill(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = numbersDb(engine);
    for (auto _ : state) {
        Transaction outer(db);
        DataSet lines(&db);
        // OrderID '' matches no line, so the set opens empty with the table's columns, ready for
        // appending.
        lines.setSql(QStringLiteral("Select * From NumberBuyDetail Where OrderID=''"));
        lines.setUpdateTable(QStringLiteral("NumberBuyDetail"), {QStringLiteral("RecordID")});
        lines.setBatchMode(true);
        lines.open();
        for (int i = 0; i < kNumbers; ++i) {
            lines.append();
            lines.setValue(QStringLiteral("Number"), numberAt(i));
            lines.setValue(QStringLiteral("SN"), QString::number(i));
            lines.setValue(QStringLiteral("Cost"), QStringLiteral("12.5"));
            lines.post();
        }
        NumberBillHeader h;
        h.orderId = QStringLiteral("BENCH");
        h.date = QDateTime::currentDateTime();
        h.numberType = QStringLiteral("神州行");
        h.storehouseName = QStringLiteral("门市");
        h.clerkId = QStringLiteral("E1");
        // The same bill kind goes to both calls, so the header is resolved and posted under one
        // definition.
        postNumberBill(db, numberStockInBill(), resolveNumberBill(db, numberStockInBill(), h, lines), lines);
        // `outer` rolls everything back.
    }
    // Counts numbers, not bills, so the rate compares directly with BM_BareInserts.
    state.SetItemsProcessed(state.iterations() * kNumbers);
}

// Writes the same rows by hand: the master once, then per number one StockDetail row under the
// existing head and one NumberBuyDetail line, each its own statement.
void BM_BareInserts(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = numbersDb(engine);
    // Read once outside the timing; the seed makes a single StockMaster row, and the rollback of
    // every iteration keeps it the only one.
    const qlonglong head = db.scalar(QStringLiteral("SELECT RecordID FROM StockMaster")).toLongLong();
    for (auto _ : state) {
        Transaction outer(db);
        db.exec(QStringLiteral("INSERT INTO NumberBuyMaster(OrderID, BuyDate, NumberType, StorehouseID, ClerkID, Amount) "
                               "VALUES('BENCH', :d, '神州行', 1, 'E1', :n)"),
                {{QStringLiteral("d"), QDateTime::currentDateTime()}, {QStringLiteral("n"), kNumbers}});
        for (int i = 0; i < kNumbers; ++i) {
            // StockDetail.OrderID takes the head row's RecordID, not the bill number.
            db.exec(QStringLiteral("INSERT INTO StockDetail(OrderID, IMEI, SN, Amount) VALUES(:h, :n, :s, 1)"),
                    {{QStringLiteral("h"), head}, {QStringLiteral("n"), numberAt(i)}, {QStringLiteral("s"), QString::number(i)}});
            db.exec(QStringLiteral("INSERT INTO NumberBuyDetail(OrderID, Number, SN, Cost) VALUES('BENCH', :n, :s, 12.5)"),
                    {{QStringLiteral("n"), numberAt(i)}, {QStringLiteral("s"), QString::number(i)}});
        }
    }
    state.SetItemsProcessed(state.iterations() * kNumbers);
}

} // namespace

// Each benchmark is registered for both engines; the PostgreSQL ones skip themselves when the
// variable is unset.
BENCHMARK_CAPTURE(BM_StockInBill, sqlite, Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareInserts, sqlite, Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StockInBill, postgres, Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareInserts, postgres, Engine::PostgreSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    // No widgets are used, so a core application is enough; it exists before any benchmark opens a
    // database.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
