// Saving a sales bill of 1, 10 and 50 lines through the bill code (header
// resolution, balance, stock ledger, lines) against the same save written by
// hand in the fewest statements (BareSale) and against bare INSERTs of its
// master and lines; the same saves through a slow link (0.5 and 2 ms each
// way); proposing a bill number on 1 000 and on 1 000 000 bills. On the
// embedded engine and, when VELMORA_BENCH_PG is set (host:port,user,password),
// on PostgreSQL. Counters: statements per save (SQLite) and round trips per
// save (through the link).
#include "bare_sale.h"
#include "bench_engine.h"
#include "slow_link.h"
#include "statement_count.h"
#include "dataset.h"
#include "goods_bill_kind.h"
#include "goods_bill_save.h"
#include "order_number.h"
#include "shopgen.h"

#include <QCoreApplication>
#include <algorithm>
#include <QSqlQuery>
#include <map>

namespace {

Database &shop(Engine engine)
{
    static std::map<Engine, std::unique_ptr<BenchDb>> dbs;
    auto &slot = dbs[engine];
    if (!slot) {
        slot = freshDb(engine, QStringLiteral("velmora_bench_shop"));
        ShopSize size;
        generateShop(slot->db, size);
        topUpPlainStock(slot->db, 1000000);
    }
    return slot->db;
}

QStringList accessories(Database &db)
{
    QStringList out;
    const RowSet rs = db.query(QStringLiteral("SELECT MerchandiseID FROM Merchandise WHERE MerchandiseTypeID='002' ORDER BY MerchandiseID"));
    for (int i = 0; i < rs.size(); ++i)
        out << rs.value(i, 0).toString();
    return out;
}

// One credit sale of n accessories, its number proposed and its lines
// entered: what the user does before 保存, outside the timing.
struct Sale {
    std::unique_ptr<DataSet> lines;
    GoodsBillHeader header;
    QList<BareSaleLine> bare;
};

Sale enterSale(Database &db, const QStringList &goods, int n)
{
    Sale s;
    s.lines = std::make_unique<DataSet>(&db);
    DataSet &lines = *s.lines;
    lines.setSql(QStringLiteral("Select * From SellDetail Where OrderID=''"));
    lines.setUpdateTable(QStringLiteral("SellDetail"), {QStringLiteral("RecordID")});
    lines.setBatchMode(true);
    lines.open();
    const Money price = Money::parse(QStringLiteral("19.9"));
    Money total;
    for (int i = 0; i < n; ++i) {
        const QString g = goods[i % goods.size()];
        lines.append();
        lines.setValue(QStringLiteral("MerchandiseID"), g);
        lines.setValue(QStringLiteral("MerchandiseName"), g);
        lines.setValue(QStringLiteral("Amount"), 1);
        lines.setValue(QStringLiteral("Cost"), QStringLiteral("19.9"));
        lines.setValue(QStringLiteral("TotalCost"), QStringLiteral("19.9"));
        lines.setValue(QStringLiteral("ClerkID"), QStringLiteral("E001"));
        s.bare.append({g, 1, price});
        total += price;
    }
    lines.post();
    GoodsBillHeader &h = s.header;
    h.orderId = NextOrderID(db, QStringLiteral("SellMaster"));
    h.date = QDateTime::currentDateTime();
    h.partnerName = QStringLiteral("往来单位1");
    h.storehouseName = QStringLiteral("门市");
    h.clerkId = QStringLiteral("E001");
    h.accountName = QStringLiteral("现金");
    h.settled = total - Money::fromUnits(5);
    h.open = Money::fromUnits(5);
    return s;
}

// 保存 through the bill code: header checks to COMMIT.
void saveSale(Database &db, Sale &s)
{
    const ResolvedBill bill = resolveGoodsBill(db, salesBill(), s.header, int(s.bare.size()));
    postGoodsBill(db, salesBill(), bill, *s.lines, nullptr);
}

// The same save by hand.
void saveBare(BareSale &bare, Sale &s)
{
    const GoodsBillHeader &h = s.header;
    bare.save(h.orderId, h.storehouseName, h.accountName, h.partnerName, h.clerkId, h.open, s.bare);
}

// Times `save` alone; the sale is entered with the timer and the counters
// stopped. Counters: statements per save (SQLite), round trips per save
// (through a link).
template <typename Save>
void timeSaves(benchmark::State &state, Database &db, const QStringList &goods, Save save, SlowLink *link = nullptr)
{
    const int n = int(state.range(0));
    StatementCount count(db);
    long long statements = 0, trips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Sale s = enterSale(db, goods, n);
        const long long before = count.value();
        const std::uint64_t sent = link ? link->chunksSent() : 0;
        state.ResumeTiming();
        save(s);
        state.PauseTiming();
        statements += count.value() - before;
        trips += link ? (long long)(link->chunksSent() - sent) : 0;
        state.ResumeTiming();
    }
    if (count.counting())
        state.counters["statements"] = benchmark::Counter(double(statements), benchmark::Counter::kAvgIterations);
    if (link)
        state.counters["trips"] = benchmark::Counter(double(trips), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_SaveSalesBill(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine);
    timeSaves(state, db, accessories(db), [&db](Sale &s) { saveSale(db, s); });
}

void BM_BareSave(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine);
    const QStringList goods = accessories(db);
    BareSale bare(db);
    Sale first = enterSale(db, goods, int(state.range(0)));
    saveBare(bare, first); // prepares the statements
    timeSaves(state, db, goods, [&bare](Sale &s) { saveBare(bare, s); });
}

// A fresh connection to the bench shop through a link delaying each way by
// range(1) microseconds, once a plain query takes twice the delay (± 10 %).
struct SlowShop {
    std::unique_ptr<SlowLink> link;
    Database db;
};

std::unique_ptr<SlowShop> slowShop(benchmark::State &state)
{
    shop(Engine::PostgreSQL); // made directly, once
    const QStringList p = qEnvironmentVariable("VELMORA_BENCH_PG").split(QLatin1Char(','));
    const ServerTarget t = ServerTarget::fromServerText(p.value(0));
    auto s = std::make_unique<SlowShop>();
    const std::chrono::microseconds delay(state.range(1));
    s->link = std::make_unique<SlowLink>(t.host.toStdString(), t.port, delay);
    s->db.openPostgres(QStringLiteral("127.0.0.1"), s->link->port(), p.value(1), p.value(2), QStringLiteral("velmora_bench_shop"), false);
    // What the link adds to a plain query is twice its delay, within 10 %: the
    // median of 21 through it against the median of 21 straight to the server,
    // so that one late wake-up on a busy machine does not count.
    const auto median = [](const QSqlDatabase &handle) {
        QSqlQuery q(handle);
        std::vector<double> took;
        for (int i = 0; i < 21; ++i) {
            const auto start = std::chrono::steady_clock::now();
            q.exec(QStringLiteral("SELECT 1"));
            took.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        std::nth_element(took.begin(), took.begin() + 10, took.end());
        return took[10];
    };
    const double ratio = (median(s->db.handle()) - median(shop(Engine::PostgreSQL).handle())) / (2.0 * double(delay.count()));
    state.counters["select1_vs_2delay"] = ratio;
    if (ratio < 0.9 || ratio > 1.1) {
        static std::string why; // the message must outlive the call
        why = QStringLiteral("SELECT 1 took %1 times twice the delay").arg(ratio).toStdString();
        state.SkipWithError(why.c_str());
        return nullptr;
    }
    return s;
}

// The first save on the fresh connection is reported beside the timed ones.
template <typename Save>
void slowRun(benchmark::State &state, Save save)
{
    if (skip(state, Engine::PostgreSQL))
        return;
    const QStringList goods = accessories(shop(Engine::PostgreSQL));
    auto s = slowShop(state);
    if (!s)
        return;
    Sale first = enterSale(s->db, goods, int(state.range(0)));
    s->link->resetCount();
    const auto start = std::chrono::steady_clock::now();
    save(s->db, first);
    state.counters["first_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["first_trips"] = double(s->link->chunksSent());
    timeSaves(state, s->db, goods, [&](Sale &sale) { save(s->db, sale); }, s->link.get());
}

void BM_SaveSalesBillSlow(benchmark::State &state)
{
    slowRun(state, [](Database &db, Sale &s) { saveSale(db, s); });
}

void BM_BareSaveSlow(benchmark::State &state)
{
    std::unique_ptr<BareSale> bare;
    slowRun(state, [&bare](Database &db, Sale &s) {
        if (!bare)
            bare = std::make_unique<BareSale>(db);
        saveBare(*bare, s);
    });
}

void BM_BareInserts(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine);
    const QStringList goods = accessories(db);
    const int n = int(state.range(0));
    static int bill = 0; // unique across the runs of every size
    for (auto _ : state) {
        const QString order = QStringLiteral("BARE%1").arg(++bill, 8, 10, QLatin1Char('0'));
        Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO SellMaster(OrderID,SellDate,StorehouseID,ClientID,ClerkID,AccountID,Cost,TotalCost,Resume) "
                               "VALUES(:o,:d,1,'P0001','E001',1,:c,5,'')"),
                {{QStringLiteral("o"), order}, {QStringLiteral("d"), QDateTime::currentDateTime()}, {QStringLiteral("c"), QStringLiteral("14.9")}});
        for (int i = 0; i < n; ++i)
            db.exec(QStringLiteral("INSERT INTO SellDetail(OrderID,MerchandiseID,MerchandiseName,Amount,Cost,TotalCost,ClerkID,InCost) "
                                   "VALUES(:o,:g,:g,1,:c,:c,'E001',10)"),
                    {{QStringLiteral("o"), order}, {QStringLiteral("g"), goods[i % goods.size()]}, {QStringLiteral("c"), QStringLiteral("19.9")}});
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_NextOrderID(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    const qlonglong n = state.range(0);
    static std::map<std::pair<Engine, qlonglong>, std::unique_ptr<BenchDb>> dbs;
    auto &slot = dbs[{engine, n}];
    if (!slot) {
        slot = freshDb(engine, QStringLiteral("velmora_bench_numbers_%1").arg(n));
        const QString fill = engine == Engine::SQLite
                                 ? QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i < %1) "
                                                  "INSERT INTO SpillMaster(OrderID) SELECT substr('00000000' || i, -8, 8) FROM k")
                                 : QStringLiteral("INSERT INTO SpillMaster(OrderID) SELECT lpad(i::text, 8, '0') FROM generate_series(1, %1) AS i");
        slot->db.execRaw(fill.arg(n));
        if (engine == Engine::PostgreSQL)
            slot->db.execRaw(QStringLiteral("ANALYZE SpillMaster"));
    }
    QString next;
    for (auto _ : state)
        benchmark::DoNotOptimize(next = NextOrderID(slot->db, QStringLiteral("SpillMaster")));
    if (next != QString::number(n + 1).rightJustified(8, QLatin1Char('0')))
        state.SkipWithError("wrong proposal");
}

} // namespace

BENCHMARK_CAPTURE(BM_SaveSalesBill, sqlite, Engine::SQLite)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSave, sqlite, Engine::SQLite)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareInserts, sqlite, Engine::SQLite)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveSalesBill, postgres, Engine::PostgreSQL)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSave, postgres, Engine::PostgreSQL)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareInserts, postgres, Engine::PostgreSQL)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
// Lines × delay each way in microseconds.
BENCHMARK(BM_SaveSalesBillSlow)->ArgsProduct({{1, 10, 50}, {500, 2000}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSaveSlow)->ArgsProduct({{1, 10, 50}, {500, 2000}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_NextOrderID, sqlite, Engine::SQLite)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NextOrderID, postgres, Engine::PostgreSQL)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
