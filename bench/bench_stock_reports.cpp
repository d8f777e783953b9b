// The stock reports on a large shop against one hand-written statement over
// the same base tables: 库存状况变动表 按汇总 for one year and for all dates,
// opening 库存状况, 库存盘点 (batches paired with their cost layers), 商品分布
// over every warehouse. The shop is made once per engine and size and kept
// (SQLite in the temporary folder, PostgreSQL as its own database when
// VELMORA_BENCH_PG is set to host:port,user,password). VELMORA_BENCH_LINES
// sets the size (bill lines, 1 000 000 by default).
#include "bench_engine.h"
#include "bulk_shop.h"
#include "bench_engine.h"
#include "bill_kinds.h"
#include "dataset.h"
#include "shopgen.h"
#include "stat_movement.h"
#include "stat_stock.h"
#include "tfdata.h"

#include <QApplication>
#include <QDir>
#include <map>

namespace {

// Bill-line count for the shop, read from VELMORA_BENCH_LINES through benchLines. Every benchmark
// in this file uses the same value.
int shopLines() { return benchLines("VELMORA_BENCH_LINES"); }

// Returns the shop for the engine. The lambda fills a new database with generateBulkShop at that
// same line count.
TFData &shop(Engine engine)
{
    return bulkShop(engine, QStringLiteral("velmora_bench_stock"), shopLines(), [](Database &db) {
        BulkShopSize size;
        size.lines = shopLines();
        generateBulkShop(db, size);
    });
}

// The year used by the year variants. BM_BareChange turns the end date into an exclusive bound at
// the following midnight.
const QDate kYearFrom(2025, 1, 1), kYearTo(2025, 12, 31);

// The mode is always choice 1. A ticked date range is added only for the year variant; without it
// the report covers all dates.
ReportFilters changeFilters(bool year)
{
    ReportFilters f;
    ReportFilterValue mode;
    mode.choice = 1; // 按汇总
    f.insert(QStringLiteral("mode"), mode);
    if (year) {
        ReportFilterValue dates;
        dates.ticked = true;
        dates.from = kYearFrom;
        dates.to = kYearTo;
        f.insert(QStringLiteral("dates"), dates);
    }
    return f;
}

// The number openDataSet returns on the last iteration becomes the rows counter, so it can be set
// beside BM_BareChange's count.
void BM_ChangeSummary(benchmark::State &state, Engine engine, bool year)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    const ReportFilters f = changeFilters(year);
    int rows = 0;
    for (auto _ : state)
        rows = openDataSet(db, stockChangeStatement(db, f));
    state.counters["rows"] = rows;
}

// Every line that moves stock, signed, with a block number (0 in, 1 transfer
// in, 2 transfer out, 3 out), summed in one pass.
QString bareMovements(bool year)
{
    // One member of the union: the bill kind, its block, the master column that names the
    // warehouse, and whether the detail table has a colour.
    struct Part {
        BillKindId kind;
        int block;
        const char *store;
        bool coloured;
    };
    // A transfer appears twice: once for its receiving warehouse (block 1, added) and once for its
    // sending one (block 2, subtracted). Blocks 2 and 3 get a minus sign, so A is the signed
    // change in stock.
    const Part parts[] = {
        {BillKindId::Purchase, 0, "StorehouseID", true},       {BillKindId::PurchaseReturn, 3, "StorehouseID", true},
        {BillKindId::Sale, 3, "StorehouseID", true},           {BillKindId::SaleReturn, 0, "StorehouseID", true},
        {BillKindId::Transfer, 1, "InStorehouseID", true},     {BillKindId::Transfer, 2, "OutStorehouseID", true},
        {BillKindId::Overflow, 0, "StorehouseID", true},       {BillKindId::Loss, 3, "StorehouseID", true},
        {BillKindId::GiftReceived, 0, "StorehouseID", true},   {BillKindId::GiftGiven, 3, "StorehouseID", true},
        {BillKindId::PartsConsumption, 3, "StorehouseID", false}, {BillKindId::PartsReturn, 3, "StorehouseID", false},
    };
    QStringList selects;
    for (const Part &p : parts) {
        const BillKindTables &t = billKind(p.kind);
        // The first arg fills %1 to %4, the next fills %5, and the last fills %6 to %8. Uncoloured
        // kinds give a typed NULL colour, so every member of the UNION ALL has the same column
        // types. The year variant drops lines on or after :b here but keeps earlier ones for the
        // opening balance.
        selects << QStringLiteral("SELECT M.%1 AS SID, D.MerchandiseID AS GID, %2 AS CID, M.%3 AS T, %4D.Amount AS A, %5 AS K "
                                  "FROM %6 M JOIN %7 D ON D.OrderID = M.OrderID%8")
                       .arg(QLatin1String(p.store),
                            p.coloured ? QStringLiteral("D.MerchandiseColorID") : QStringLiteral("CAST(NULL AS INTEGER)"),
                            t.dateColumn, p.block >= 2 ? QStringLiteral("-") : QString())
                       .arg(p.block)
                       .arg(t.master, t.detail, year ? QStringLiteral(" WHERE M.%1 < :b").arg(t.dateColumn) : QString());
    }
    // The opening balance is the signed sum of everything before :a. It is NULL when no dates
    // apply.
    const QString opening = year ? QStringLiteral("SUM(CASE WHEN U.T < :a THEN U.A ELSE 0 END)") : QStringLiteral("NULL");
    const QString inPeriod = year ? QStringLiteral("U.T >= :a AND ") : QString();
    QStringList blocks;
    // The four period columns, limited to T >= :a in the year variant. Blocks 2 and 3 are negated
    // back so they show positive quantities: a loss of 5 is stored as A = -5 with K = 3, its
    // column shows 5, and the closing sum takes -5.
    for (int k = 0; k < 4; ++k)
        blocks << QStringLiteral("SUM(CASE WHEN %1U.K = %2 THEN %3U.A ELSE 0 END)").arg(inPeriod).arg(k).arg(k >= 2 ? "-" : "");
    // The last column, SUM(U.A) over every kept line, is the closing balance: up to :b for the
    // year, or over all dates.
    return QStringLiteral("SELECT U.SID, U.GID, U.CID, %1, %2, SUM(U.A) FROM (%3) U GROUP BY U.SID, U.GID, U.CID "
                          "ORDER BY U.SID, U.GID, U.CID")
        .arg(opening, blocks.join(QStringLiteral(", ")), selects.join(QStringLiteral(" UNION ALL ")));
}

void BM_BareChange(benchmark::State &state, Engine engine, bool year)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    const QString sql = bareMovements(year);
    Params params;
    // Bound only for the year variant, the only text that names :a and :b. Because :b is the
    // midnight after 31 December, a line at 2025-12-31 18:00 still falls in the year.
    if (year)
        params = {{QStringLiteral("a"), QDateTime(kYearFrom, QTime(0, 0))},
                  {QStringLiteral("b"), QDateTime(kYearTo.addDays(1), QTime(0, 0))}};
    int rows = 0;
    for (auto _ : state)
        rows = db.query(sql, params).size();
    state.counters["rows"] = rows;
}

// Each batch with the layer at its position within its head row, as the
// picture pairs them.
const QString kBatchesWithLayers = QStringLiteral(
    "FROM StockMaster SM JOIN (SELECT OrderID, Amount, MerchandiseColorID, ROW_NUMBER() OVER (PARTITION BY OrderID "
    "ORDER BY RecordID) AS Pos FROM StockDetail) D ON D.OrderID = SM.RecordID LEFT JOIN (SELECT OrderID, InCost, "
    "ROW_NUMBER() OVER (PARTITION BY OrderID ORDER BY RecordID) AS Pos FROM StockCost) C ON C.OrderID = D.OrderID "
    "AND C.Pos = D.Pos WHERE SM.NumberType IS NULL");

// Opening 库存状况: the search over all warehouses and the units of the row
// it lands on (a row's units are read when it is chosen).
void BM_StatusOpening(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    TFData &data = shop(engine);
    Database &db = data.ADOConnection1;
    const ReportDef def = stockStatusReport();
    const ReportFilters none;
    const QList<PivotColumn> noPivot;
    int rows = 0;
    // Two steps are timed together: opening the list, then the detail for the row the list is on,
    // which the statement reads through &list.
    for (auto _ : state) {
        DataSet list(&db);
        list.setReadOnly(true);
        list.setSql(stockStatusStatement(db, none).sql); // unfiltered: nothing bound
        list.open();
        rows = list.recordCount();
        // Page 0's detail statement gets the shop data, no filters, the open list and no pivot
        // columns.
        benchmark::DoNotOptimize(openDataSet(db, def.pages.at(0).detail.statement({data, none, &list, noPivot})));
    }
    state.counters["rows"] = rows;
}

// The list from the base tables.
void BM_BareStatus(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    // The LEFT JOIN keeps stock rows that have no goods row. NumberType IS NULL picks the same
    // head rows as the batch pairing.
    const QString list = QStringLiteral(
        "SELECT SM.RecordID, SM.StorehouseID, SM.MerchandiseID, M.MerchandiseName, M.Unit, M.Spec, M.ProducingArea, M.Rank, "
        "SM.StockAmount, SM.StockUpper, SM.StockLower, SM.Rate, M.Magistral, M.Remark FROM StockMaster SM LEFT JOIN "
        "Merchandise M ON M.MerchandiseID = SM.MerchandiseID WHERE SM.NumberType IS NULL ORDER BY SM.MerchandiseID, "
        "SM.StorehouseID");
    int rows = 0;
    for (auto _ : state)
        rows = db.query(list).size();
    state.counters["rows"] = rows;
}

// 库存盘点 unfiltered: the batches paired with their layers in place.
void BM_CheckOpening(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    TFData &data = shop(engine);
    const ReportDef def = stockCheckReport();
    const ReportFilters none;
    const QList<PivotColumn> noPivot;
    int rows = 0;
    for (auto _ : state)
        rows = openDataSet(data.ADOConnection1, def.pages.at(0).list.statement({data, none, nullptr, noPivot}));
    state.counters["rows"] = rows;
}

void BM_BareCheck(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    // The pairing numbers each head row's batches and its cost layers by RecordID and joins equal
    // positions, so the second batch meets the second layer. A batch with no layer at its position
    // gets a NULL cost. Grouping by cost then merges batches of equal cost: two batches of 3 at
    // cost 101 become one row of 6 worth 606.
    const QString sql = QStringLiteral("SELECT SM.StorehouseID, SM.MerchandiseID, D.MerchandiseColorID, C.InCost, SUM(D.Amount), "
                                       "SUM(C.InCost * D.Amount) ") +
                        kBatchesWithLayers +
                        QStringLiteral(" GROUP BY SM.StorehouseID, SM.MerchandiseID, D.MerchandiseColorID, C.InCost "
                                       "ORDER BY 1, 2, 3, 4");
    int rows = 0;
    for (auto _ : state)
        rows = db.query(sql).size();
    state.counters["rows"] = rows;
}

// The grid's pivot: a column per warehouse by its key.
QList<PivotColumn> storeColumns(Database &db)
{
    QList<PivotColumn> out;
    // Ordered by key, so the pivot columns follow warehouse order; warehouse 3 gets the field c3.
    const RowSet r = db.query(QStringLiteral("SELECT StorehouseID, StorehouseName FROM Storehouse ORDER BY StorehouseID"));
    for (int i = 0; i < r.size(); ++i) {
        const qlonglong id = sqlvalue::toInt(r.value(i, 0));
        out << PivotColumn{.id = id, .field = QStringLiteral("c%1").arg(id), .title = r.value(i, 1).toString()};
    }
    return out;
}

void BM_Distribution(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    // Read once, outside the timing. The stores counter records how many columns the grid had.
    const QList<PivotColumn> stores = storeColumns(db);
    const ReportFilters none;
    int rows = 0;
    for (auto _ : state)
        rows = openDataSet(db, distributionStatement(engine, none, stores));
    state.counters["rows"] = rows;
    state.counters["stores"] = stores.size();
}

void BM_BareDistribution(benchmark::State &state, Engine engine)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    QString columns;
    // One sum per warehouse. With no ELSE, a goods with no stock in a warehouse shows NULL there
    // rather than 0. Each piece ends in ", " so the total column follows straight after.
    for (const PivotColumn &c : storeColumns(db))
        columns += QStringLiteral("SUM(CASE WHEN SM.StorehouseID = %1 THEN SM.StockAmount END), ").arg(c.id);
    // The goods' name as the grid shows it.
    const QString sql = QStringLiteral("SELECT SM.MerchandiseID, M.MerchandiseName, %1SUM(SM.StockAmount) FROM StockMaster SM "
                                       "JOIN Merchandise M ON M.MerchandiseID = SM.MerchandiseID WHERE SM.NumberType IS NULL "
                                       "GROUP BY SM.MerchandiseID, M.MerchandiseName HAVING SUM(SM.StockAmount) > 0 "
                                       "ORDER BY SM.MerchandiseID")
                            .arg(columns);
    int rows = 0;
    // The inner JOIN drops stock rows with no goods row, and HAVING leaves out goods whose total
    // stock is zero or less.
    for (auto _ : state)
        rows = db.query(sql).size();
    state.counters["rows"] = rows;
}

} // namespace

// Two runs per function, one per engine, reported in milliseconds.
#define STOCK_BENCH(fn)                                                                                                \
    BENCHMARK_CAPTURE(fn, sqlite, Engine::SQLite)->Unit(benchmark::kMillisecond);                                    \
    BENCHMARK_CAPTURE(fn, postgres, Engine::PostgreSQL)->Unit(benchmark::kMillisecond)
// Four runs per function: the year and all-dates variants on each engine.
#define CHANGE_BENCH(fn)                                                                                               \
    BENCHMARK_CAPTURE(fn, sqlite_year, Engine::SQLite, true)->Unit(benchmark::kMillisecond);                         \
    BENCHMARK_CAPTURE(fn, postgres_year, Engine::PostgreSQL, true)->Unit(benchmark::kMillisecond);                   \
    BENCHMARK_CAPTURE(fn, sqlite_all, Engine::SQLite, false)->Unit(benchmark::kMillisecond);                         \
    BENCHMARK_CAPTURE(fn, postgres_all, Engine::PostgreSQL, false)->Unit(benchmark::kMillisecond)

CHANGE_BENCH(BM_ChangeSummary);
CHANGE_BENCH(BM_BareChange);
STOCK_BENCH(BM_StatusOpening);
STOCK_BENCH(BM_BareStatus);
STOCK_BENCH(BM_CheckOpening);
STOCK_BENCH(BM_BareCheck);
STOCK_BENCH(BM_Distribution);
STOCK_BENCH(BM_BareDistribution);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    // The application object exists before any benchmark reaches the shop's database.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
