// The repair bills on a large shop: 维修通用查找 for one month over all four
// kinds against a bare SELECT DISTINCT over the same views with the same date
// condition (goal <= 1.5 x), and saving a 零件消耗单 of 1, 10 and 50 lines
// through the bill code (header resolution and post) against bare inserts and
// stock updates of the same rows (goal <= 2 x). The shop is made once per
// engine and size and kept (SQLite in the temporary folder, PostgreSQL as its
// own database when VELMORA_BENCH_PG is set to host:port,user,password).
// The search is also timed as a bare query (BM_RepairFindQuery).
// VELMORA_BENCH_REPAIR_LINES sets the size (bill lines over the four kinds,
// 1 000 000 by default).
#include "bench_engine.h"
#include "bulk_shop.h"
#include "bulk_table.h"
#include "database.h"
#include "dataset.h"
#include "goods_bill_save.h"
#include "order_number.h"
#include "parts_bills.h"
#include "repair_find.h"
#include "schema/schema.h"
#include "shopgen.h"
#include "tfdata.h"

#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>

namespace {

int shopLines() { return benchLines("VELMORA_BENCH_REPAIR_LINES"); }

QStringList column(const RowSet &rs)
{
    QStringList out;
    for (int i = 0; i < rs.size(); ++i)
        out << sqlvalue::toString(rs.value(i, 0));
    return out;
}

// About `lines` lines, four a bill, a quarter of them of each repair kind,
// spread evenly over 2023 to 2025. The values are the generator's own
// numbers and codes, never typed text.
void generateRepairBills(Database &db, int lines)
{
    const QStringList stores = column(db.query(QStringLiteral("SELECT StorehouseID FROM Storehouse ORDER BY StorehouseID")));
    const QStringList clerks = column(db.query(QStringLiteral("SELECT ClerkID FROM Clerk ORDER BY ClerkID")));
    const QStringList clients = column(db.query(QStringLiteral("SELECT ClientID FROM Client ORDER BY ClientID")));
    const QStringList parts = column(
        db.query(QStringLiteral("SELECT MerchandiseID FROM Merchandise WHERE MerchandiseTypeID='002' ORDER BY MerchandiseID")));
    const QStringList models = column(
        db.query(QStringLiteral("SELECT MerchandiseID FROM Merchandise WHERE MerchandiseTypeID='001' ORDER BY MerchandiseID")));
    const QString account = sqlvalue::toString(db.scalar(QStringLiteral("SELECT min(AccountID) FROM CostAccount")));
    const int perBill = 4;
    const int bills = std::max(1, lines / perBill / 4); // of each kind
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0));
    const qint64 span = qint64(3 * 365) * 86400;

    Transaction tx(db);
    {
        BulkTable usedM(db, QStringLiteral("INSERT INTO PartExpendMaster(OrderID, ExpendDate, StorehouseID, ClerkID, Resume)"));
        BulkTable usedD(db, QStringLiteral("INSERT INTO PartExpendDetail(OrderID, MerchandiseID, MerchandiseName, Unit, Spec, "
                                           "Amount, Cost, TotalCost, Remark)"), &usedM);
        BulkTable backM(db, QStringLiteral("INSERT INTO PartReturnMaster(OrderID, ReturnDate, StorehouseID, ClientID, ClerkID, "
                                           "AccountID, Number, Resume)"));
        BulkTable backD(db, QStringLiteral("INSERT INTO PartReturnDetail(OrderID, MerchandiseID, MerchandiseName, Unit, Spec, "
                                           "Amount, Cost, TotalCost, MaintainID, Remark)"), &backM);
        BulkTable sendM(db, QStringLiteral("INSERT INTO SendMaintainMaster(Orderid, gaindate, clientid, clerkid)"));
        BulkTable sendD(db, QStringLiteral("INSERT INTO SendMaintainDetail(OrderID, MaintainID, BuyerID, telkh, MerchandiseID, "
                                           "SN, IMEI, BXZK, MaintainAmount, GZQK, ReturnStates, ReturnDate, Remark)"), &sendM);
        BulkTable earnM(db, QStringLiteral("INSERT INTO MaintainEarningMaster(OrderID, GatheringDate, ClerkID, Resume, fwwd)"));
        BulkTable earnD(db, QStringLiteral("INSERT INTO MaintainEarningDetail(OrderID, MaintainID, MerchandiseID, Cost, "
                                           "EarningCost, Gain, AccountName, AccountID, Remark)"), &earnM);
        for (int b = 0; b < bills; ++b) {
            const QDateTime when = start.addSecs(qint64(b) * span / bills);
            const QString at = q(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            const QString back = q(when.addDays(7).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            const QString id = q(QStringLiteral("%1").arg(b + 1, 8, 10, QLatin1Char('0')));
            const QString store = stores[b % stores.size()];
            const QString clerk = q(clerks[b % clerks.size()]);
            const QString client = q(clients[b % clients.size()]);
            usedM.add(QStringLiteral("(%1,%2,%3,%4,'')").arg(id, at, store, clerk));
            backM.add(QStringLiteral("(%1,%2,%3,%4,%5,NULL,'Z1','')").arg(id, at, store, client, clerk));
            sendM.add(QStringLiteral("(%1,%2,%3,%4)").arg(id, at, client, clerk));
            earnM.add(QStringLiteral("(%1,%2,%3,'','网点1')").arg(id, at, clerk));
            for (int l = 0; l < perBill; ++l) {
                const int n = b * perBill + l;
                const QString part = q(parts[n % parts.size()]);
                const QString model = q(models[n % models.size()]);
                const QString ticket = q(QStringLiteral("%1").arg(n % 1000000 + 1, 8, 10, QLatin1Char('0')));
                usedD.add(QStringLiteral("(%1,%2,%2,'个','',1,10,10,'')").arg(id, part));
                backD.add(QStringLiteral("(%1,%2,%2,'个','',1,10,10,%3,'')").arg(id, part, ticket));
                sendD.add(QStringLiteral("(%1,%2,'顾客%3','1380000%4',%5,'SN%6','%7','保修期内',0,'不开机','已返回',%8,'')")
                              .arg(id, ticket)
                              .arg(n % 50000)
                              .arg(n % 10000, 4, 10, QLatin1Char('0'))
                              .arg(model)
                              .arg(n)
                              .arg(860000000000000LL + n)
                              .arg(back));
                earnD.add(QStringLiteral("(%1,%2,%3,40,100,60,'现金',%4,'')").arg(id, ticket, model, account));
            }
        }
    }
    tx.commit();
}

TFData &shop(Engine engine)
{
    return bulkShop(engine, QStringLiteral("velmora_bench_repair_bills"), shopLines(), [](Database &db) {
        generateShop(db, ShopSize{});
        topUpPlainStock(db, 1000000);
        generateRepairBills(db, shopLines());
    });
}

const QDate kFrom(2025, 6, 1), kTo(2025, 6, 30);

// The four views, one bill a row, the month on each view's date column.
int bareSearch(Database &db)
{
    static const char *const parts[][3] = {{"wxty4_view", "消耗日期", "''"},
                                           {"wxty3_view", "退件日期", "往来单位"},
                                           {"wxty2_view", "发机日期", "往来单位"},
                                           {"wxty1_view", "收款日期", "''"}};
    QStringList selects;
    for (int i = 0; i < 4; ++i)
        selects << QStringLiteral("SELECT DISTINCT %1 AS k, 单据号, %2 AS p, %3 AS d FROM %4 WHERE %3 >= :a AND %3 < :b")
                       .arg(i + 1)
                       .arg(QString::fromUtf8(parts[i][2]), QString::fromUtf8(parts[i][1]), QString::fromUtf8(parts[i][0]));
    const QString sql = selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2");
    const Params params{{QStringLiteral("a"), QDateTime(kFrom, QTime(0, 0))},
                        {QStringLiteral("b"), QDateTime(kTo.addDays(1), QTime(0, 0))}};
    return db.query(sql, params).size();
}

void BM_RepairFind(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    ReportFilterValue month;
    month.ticked = true;
    month.from = kFrom;
    month.to = kTo;
    ReportFilters f;
    f.insert(QStringLiteral("dates"), month);
    int rows = 0;
    for (auto _ : state)
        rows = openDataSet(db, repairFindStatement(engine, f));
    state.counters["rows"] = rows;
    if (rows != bareSearch(db) || rows == 0)
        state.SkipWithError("the search and the bare statement found different rows");
}

// The same statement read as the bare one is, without the data set: how much
// of the gap is the statement and how much the window's read.
void BM_RepairFindQuery(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    ReportFilterValue month;
    month.ticked = true;
    month.from = kFrom;
    month.to = kTo;
    ReportFilters f;
    f.insert(QStringLiteral("dates"), month);
    int rows = 0;
    for (auto _ : state) {
        const Statement st = repairFindStatement(engine, f);
        rows = db.query(st.sql, st.params).size();
    }
    state.counters["rows"] = rows;
}

void BM_BareFind(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    int rows = 0;
    for (auto _ : state)
        rows = bareSearch(db);
    state.counters["rows"] = rows;
}

// One consumption bill of n different parts, a unit each, its number proposed
// and its lines entered: what the user does before 保存, outside the timing.
struct Consumption {
    std::unique_ptr<DataSet> lines;
    GoodsBillHeader header;
    QStringList goods;
};

QString firstStore(Database &db)
{
    return sqlvalue::toString(
        db.scalar(QStringLiteral("SELECT StorehouseName FROM Storehouse WHERE StorehouseID = (SELECT min(StorehouseID) FROM Storehouse)")));
}

QStringList partsInStock(Database &db)
{
    return column(db.query(QStringLiteral("SELECT MerchandiseID FROM Merchandise WHERE MerchandiseTypeID='002' ORDER BY MerchandiseID")));
}

Consumption enterConsumption(Database &db, const QString &store, const QStringList &parts, int n)
{
    Consumption c;
    c.lines = std::make_unique<DataSet>(&db);
    DataSet &lines = *c.lines;
    lines.setSql(QStringLiteral("SELECT * FROM PartExpendDetail WHERE OrderID = ''"));
    lines.setUpdateTable(QStringLiteral("PartExpendDetail"), {QStringLiteral("RecordID")});
    lines.setBatchMode(true);
    lines.open();
    for (int i = 0; i < n; ++i) {
        const QString g = parts[i % parts.size()];
        lines.append();
        lines.setValue(QStringLiteral("MerchandiseID"), g);
        lines.setValue(QStringLiteral("MerchandiseName"), g);
        lines.setValue(QStringLiteral("Amount"), 1);
        c.goods << g;
    }
    lines.post();
    c.header.orderId = NextOrderID(db, QStringLiteral("PartExpendMaster"));
    c.header.date = QDateTime::currentDateTime();
    c.header.storehouseName = store;
    c.header.clerkId = QStringLiteral("E001");
    return c;
}

// The same rows written by hand, each statement prepared once: the master,
// the lines, the head and a batch of each goods. The batch is the top-up
// (the newest, which never empties), so the bare saves leave no empty batch
// in the way of the bill code's oldest-first.
class BareConsumption
{
public:
    explicit BareConsumption(Database &db) : db_(db) {}
    void save(const Consumption &c)
    {
        Transaction tx(db_);
        QSqlQuery &store = prepared(0, QStringLiteral("SELECT StorehouseID FROM Storehouse WHERE StorehouseName = ?"));
        run(store, {c.header.storehouseName});
        if (!store.next())
            throw DbError(QStringLiteral("no warehouse"));
        const QVariant storeId = store.value(0);
        store.finish();
        run(prepared(1, QStringLiteral("INSERT INTO PartExpendMaster(OrderID, ExpendDate, StorehouseID, ClerkID, Resume) "
                                       "VALUES(?, ?, ?, ?, '')")),
            {c.header.orderId, c.header.date, storeId, c.header.clerkId});
        QSqlQuery &line = prepared(2, QStringLiteral("INSERT INTO PartExpendDetail(OrderID, MerchandiseID, MerchandiseName, "
                                                     "Amount, Cost, TotalCost) VALUES(?, ?, ?, 1, 10, 10)"));
        QSqlQuery &head = prepared(3, QStringLiteral("UPDATE StockMaster SET StockAmount = StockAmount - 1 "
                                                     "WHERE StorehouseID = ? AND MerchandiseID = ?"));
        QSqlQuery &batch = prepared(4, QStringLiteral("UPDATE StockDetail SET Amount = Amount - 1 WHERE RecordID = "
                                                      "(SELECT max(RecordID) FROM StockDetail WHERE OrderID = "
                                                      "(SELECT RecordID FROM StockMaster WHERE StorehouseID = ? AND MerchandiseID = ?))"));
        for (const QString &g : c.goods) {
            run(line, {c.header.orderId, g, g});
            run(head, {storeId, g});
            run(batch, {storeId, g});
        }
        tx.commit();
    }

private:
    QSqlQuery &prepared(int key, const QString &sql)
    {
        auto &slot = queries_[key];
        if (!slot) {
            slot = std::make_unique<QSqlQuery>(db_.handle());
            if (!slot->prepare(sql))
                throw DbError(slot->lastError().text(), sql);
        }
        return *slot;
    }
    static void run(QSqlQuery &q, const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            throw DbError(q.lastError().text(), q.lastQuery());
    }

    Database &db_;
    std::map<int, std::unique_ptr<QSqlQuery>> queries_;
};

// Times `save` alone; the bill is entered with the timer stopped. The rows
// each save wrote are checked against the bill's lines.
template <typename Save>
void timeSaves(benchmark::State &state, Database &db, Save save)
{
    const int n = int(state.range(0));
    const QString store = firstStore(db);
    const QStringList parts = partsInStock(db);
    if (parts.size() < n) {
        state.SkipWithError("too few parts");
        return;
    }
    // Saves update the same stock rows run after run: each measurement starts
    // from a vacuumed shop, or the dead rows of earlier runs decide it.
    if (db.engine() == Engine::PostgreSQL)
        db.execRaw(QStringLiteral("VACUUM ANALYZE StockMaster, StockDetail, StockCost, PartExpendMaster, PartExpendDetail"));
    QString last;
    for (auto _ : state) {
        state.PauseTiming();
        Consumption c = enterConsumption(db, store, parts, n);
        last = c.header.orderId;
        state.ResumeTiming();
        save(c);
    }
    const qlonglong written = sqlvalue::toInt(db.scalar(QStringLiteral("SELECT count(*) FROM PartExpendDetail WHERE OrderID = :o"),
                                                        {{QStringLiteral("o"), last}}));
    if (written != n)
        state.SkipWithError("a save wrote another number of lines");
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_SaveConsumption(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    timeSaves(state, db, [&db](Consumption &c) {
        const ResolvedBill bill = resolveGoodsBill(db, partsConsumptionBill(), c.header, c.lines->recordCount());
        postGoodsBill(db, partsConsumptionBill(), bill, *c.lines, nullptr);
    });
}

void BM_BareConsumption(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    BareConsumption bare(db);
    timeSaves(state, db, [&bare](Consumption &c) { bare.save(c); });
}

} // namespace

#define SEARCH_BENCH(fn)                                                                                               \
    BENCHMARK_CAPTURE(fn, sqlite, Engine::SQLite)->Unit(benchmark::kMillisecond);                                    \
    BENCHMARK_CAPTURE(fn, postgres, Engine::PostgreSQL)->Unit(benchmark::kMillisecond)
#define SAVE_BENCH(fn)                                                                                                 \
    BENCHMARK_CAPTURE(fn, sqlite, Engine::SQLite)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);          \
    BENCHMARK_CAPTURE(fn, postgres, Engine::PostgreSQL)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)

SEARCH_BENCH(BM_RepairFind);
SEARCH_BENCH(BM_RepairFindQuery);
SEARCH_BENCH(BM_BareFind);
SAVE_BENCH(BM_SaveConsumption);
SAVE_BENCH(BM_BareConsumption);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
