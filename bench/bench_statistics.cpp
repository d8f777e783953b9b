// The purchase, sales and money statistics on the bulk shop, each the
// window's own statement against one hand-written aggregate of the same rows
// (goal <= 1.5 x): 销售统计 for a month, a year and all dates, 进货统计 and
// 业绩排行 for a year, 资金帐户 (every account) and 收支对比 for a year. The
// shop is made once per engine and size and kept (SQLite in the temporary
// folder, PostgreSQL as its own database when VELMORA_BENCH_PG is set to
// host:port,user,password); VELMORA_BENCH_LINES sets its size (bill lines,
// 1 000 000 by default), with three thousand number sales added.
// VELMORA_BENCH_PG_JIT turns the server's JIT compilation back on (every
// connection turns it off);
// VELMORA_BENCH_EXPLAIN prints each statement's plan once (PostgreSQL's as
// run, with its timings).
#include "bench_engine.h"
#include "bulk_shop.h"
#include "bill_kinds.h"
#include "database.h"
#include "dataset.h"
#include "report_sql.h"
#include "schema/schema.h"
#include "shopgen.h"
#include "stat_goods.h"
#include "stat_money.h"
#include "tfdata.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace {

// Read through here everywhere, so the shop's key and its filler use the same line count.
int shopLines() { return benchLines("VELMORA_BENCH_LINES"); }

// Number sales spread over the shop's three years, into every account in turn.
void addNumberSales(Database &db, int bills)
{
    // Builds the same two inserts in each engine's dialect; both forms yield i from 0 to bills -
    // 1, so 0 to 2999 for 3000 bills.
    const bool lite = db.engine() == Engine::SQLite;
    // The series text goes in front of each insert, since the CTE belongs to the statement that
    // follows it and each execRaw call is a statement of its own.
    const QString series = lite ? QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < %1) ")
                                      .arg(bills - 1)
                                : QString();
    const QString from = lite ? QStringLiteral("k") : QStringLiteral("generate_series(0, %1) AS k(i)").arg(bills - 1);
    // Dates cycle through 1095 days from 2024-01-01 10:00: i = 1100 gives 1100 % 1095 = 5, so
    // 2024-01-06 10:00.
    const QString day = lite ? QStringLiteral("datetime('2024-01-01 10:00:00', '+' || (i % 1095) || ' days')")
                             : QStringLiteral("TIMESTAMP '2024-01-01 10:00:00' + (i % 1095) * INTERVAL '1 day'");
    // Accounts are numbered 0 to n - 1 by ROW_NUMBER over AccountID, and bill i joins account i %
    // n, so with four accounts bill 6 goes to the third. Amount is 1 and the price is 50 + i %
    // 100, from 50 to 149; storehouse and clerk are the lowest ids.
    db.execRaw(series +
               QStringLiteral("INSERT INTO NumberSellMaster(OrderID, BuyDate, StorehouseID, Amount, Cost, TotalCost, "
                              "AccountID, ClerkID) SELECT 'NS' || i, %1, (SELECT MIN(StorehouseID) FROM Storehouse), 1, "
                              "50 + i % 100, 0, A.AccountID, (SELECT MIN(ClerkID) FROM Clerk) FROM %2 JOIN (SELECT "
                              "AccountID, ROW_NUMBER() OVER (ORDER BY AccountID) - 1 AS n FROM CostAccount) A ON A.n = "
                              "i % (SELECT COUNT(*) FROM CostAccount)")
                   .arg(day, from));
    // Each detail row carries its master's id 'NS' || i and the same price, so every number sale
    // gets one line with its own number.
    db.execRaw(series + QStringLiteral("INSERT INTO NumberSellDetail(OrderID, Number, Cost, TotalCost) SELECT 'NS' || i, "
                                       "'139' || (10000000 + i), 50 + i % 100, 0 FROM %1")
                            .arg(from));
}

// The number sales are added after the bulk lines when the shop is made. The JIT setting is issued
// on every call, so each benchmark sets it again after its connection has turned it off.
TFData &shop(Engine engine)
{
    TFData &data = bulkShop(engine, QStringLiteral("velmora_bench_statistics"), shopLines(), [](Database &db) {
        BulkShopSize size;
        size.lines = shopLines();
        generateBulkShop(db, size);
        addNumberSales(db, 3000);
    });
    // As a server that compiles statements would run them.
    if (engine == Engine::PostgreSQL && qEnvironmentVariableIsSet("VELMORA_BENCH_PG_JIT"))
        data.ADOConnection1.execRaw(QStringLiteral("SET jit = on"));
    return data;
}

// Both days are inclusive; runBare's dated turns them into a half-open range up to midnight after
// to.
struct Days {
    QDate from, to;
};
const Days kMonth{QDate(2025, 6, 1), QDate(2025, 6, 30)};
const Days kYear{QDate(2025, 1, 1), QDate(2025, 12, 31)};

// The panel with only its date range ticked (none: every date).
ReportFilters datesTicked(const std::optional<Days> &days)
{
    ReportFilters f;
    // With no days the map stays empty, so the report gets no date entry at all rather than an
    // unticked one.
    if (days) {
        ReportFilterValue v;
        v.ticked = true;
        v.from = days->from;
        v.to = days->to;
        f.insert(QStringLiteral("dates"), v);
    }
    return f;
}

// The statement of the window's first page.
Statement firstPage(TFData &data, const ReportDef &def, const ReportFilters &f)
{
    static const QList<PivotColumn> noPivot;
    // A report with a summary uses it; otherwise the first page's list statement is used with no
    // pivot columns, which needs at least one page.
    if (def.summary)
        return def.summary(data, f);
    return def.pages.first().list.statement(ReportQuery{data, f, nullptr, noPivot});
}

// Descriptor and bare rows of the last run, per benchmark name, to compare.
std::map<std::string, int> &rowsSeen()
{
    // One map for the whole process, shared by both benchmarks of a pair through the same key.
    static std::map<std::string, int> seen;
    return seen;
}

// The first run of a pair stores its count, and later runs are checked against it; the stored
// value is never replaced. Descriptors are registered before their bare twins, so 1200 stored and
// then 1198 from the bare run reports 'rows differ: 1198 against 1200'.
void finish(benchmark::State &state, const std::string &pair, int rows)
{
    state.counters["rows"] = rows;
    auto &seen = rowsSeen();
    const auto other = seen.find(pair);
    if (other == seen.end())
        seen[pair] = rows;
    else if (other->second != rows)
        state.SkipWithError(QStringLiteral("rows differ: %1 against %2").arg(rows).arg(other->second).toStdString().c_str());
}

void explain(const std::string &label, Database &db, QString sql, const Params &params)
{
    static std::set<std::string> shown;
    // Works only with VELMORA_BENCH_EXPLAIN set, and once per label: insert().second is false when
    // the label is already in the set.
    if (!qEnvironmentVariableIsSet("VELMORA_BENCH_EXPLAIN") || !shown.insert(label).second)
        return;
    QStringList lines;
    if (db.engine() == Engine::SQLite) {
        // SQLite's plan rows hold id, parent, an unused column and the detail; the unused third
        // column is skipped.
        for (const QVariantList &row : db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params).rows)
            lines << QStringLiteral("%1 %2 %3").arg(row.value(0).toString(), row.value(1).toString(),
                                                    row.value(3).toString());
    } else {
        // The server prepares no EXPLAIN: the bench's own dates go in as text, longest name first.
        Params byLength = params;
        // Longest name first, so replacing :a can't eat the start of a longer name such as :ab
        // before that one is replaced.
        std::sort(byLength.begin(), byLength.end(),
                  [](const Param &a, const Param &b) { return a.name.size() > b.name.size(); });
        // sql was taken by value, so the inlined values never reach the caller's statement.
        for (const Param &p : byLength)
            sql.replace(QLatin1Char(':') + p.name,
                        QLatin1Char('\'') + sqlvalue::toBind(p.value).toString() + QLatin1Char('\''));
        QSqlQuery q(db.handle());
        // ANALYZE really runs the statement; this happens once, before the timed loop, so its cost
        // stays outside the measurement.
        q.exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS OFF) ") + sql);
        while (q.next())
            lines << q.value(0).toString();
    }
    // Goes to stderr, leaving stdout to the benchmark report.
    fprintf(stderr, "== %s\n%s\n%s\n", label.c_str(), qPrintable(sql), qPrintable(lines.join(u'\n')));
}

// `rowsOnly`: the statement alone through Database::query, to tell the data
// set's reading from the statement's own time.
void runDescriptor(benchmark::State &state, Engine engine, const ReportDef &def, const std::optional<Days> &days,
                   const char *pair, bool rowsOnly = false)
{
    if (skip(state, engine))
        return;
    TFData &data = shop(engine);
    Database &db = data.ADOConnection1;
    const ReportFilters f = datesTicked(days);
    // Built once, only for explain; the loop builds its own statement in each iteration, so
    // building counts in the time.
    const Statement shown = firstPage(data, def, f);
    explain(std::string(pair) + (rowsOnly ? " rows " : " ") + (engine == Engine::SQLite ? "sqlite" : "postgres"), db,
            shown.sql, shown.params);
    int rows = 0;
    for (auto _ : state) {
        const Statement st = firstPage(data, def, f);
        // rowsOnly counts the rows from Database::query; otherwise the count comes from
        // openDataSet, which also reads them into the data set.
        rows = rowsOnly ? db.query(st.sql, st.params).size() : openDataSet(db, st);
    }
    // The key carries the engine, so SQLite and PostgreSQL counts are compared separately.
    finish(state, std::string(pair) + (engine == Engine::SQLite ? "/sqlite" : "/postgres"), rows);
}

// `build` gives the statement for the date range, its values bound in p.
template <typename Build>
void runBare(benchmark::State &state, Engine engine, const std::optional<Days> &days, const char *pair, Build build)
{
    if (skip(state, engine))
        return;
    Database &db = shop(engine).ADOConnection1;
    // p collects every value bound while the statement is built; it is filled once before the loop
    // and read in each iteration.
    SqlParams p(engine);
    // Each call binds two new values, so a union of six branches carries twelve; with no days it
    // binds nothing, and the branch keeps its bare WHERE 1=1.
    const auto dated = [&](const QString &column) {
        if (!days)
            return QString();
        return QStringLiteral(" AND %1 >= %2 AND %1 < %3")
            .arg(column, p.bind(QDateTime(days->from, QTime(0, 0))), p.bind(QDateTime(days->to.addDays(1), QTime(0, 0))));
    };
    // The statement is built once, outside the timed loop.
    const QString sql = build(dated, p);
    explain(std::string(pair) + (engine == Engine::SQLite ? " bare sqlite" : " bare postgres"), db, sql, p.params());
    int rows = 0;
    for (auto _ : state)
        rows = db.query(sql, p.params()).size();
    finish(state, std::string(pair) + (engine == Engine::SQLite ? "/sqlite" : "/postgres"), rows);
}

// The kind's date column, qualified with the alias B that every bare branch gives its main table.
QString dateOf(BillKindId kind)
{
    return QStringLiteral("B.") + billKind(kind).dateColumn;
}

// 销售统计 by hand: the six outflow kinds' lines grouped on the same keys.
template <typename Dated>
QString bareSales(const Dated &dated)
{
    using enum BillKindId;
    // The gift value of a sale line is the summed TotalCost of gift-given lines with the same
    // IMEI; it is 0 when the sale line has no IMEI or no gift matches.
    const QString gift = QStringLiteral("CASE WHEN B.IMEI IS NULL OR B.IMEI = '' THEN 0 ELSE COALESCE((SELECT SUM(L.TotalCost) "
                                        "FROM %1 L WHERE L.IMEI = B.IMEI), 0) END")
                             .arg(billKind(GiftGiven).detail);
    // One entry per outflow kind, holding the SQL text of each output column: NULL where the kind
    // has no such value, and fixed is a quoted label for kinds without a client. Only Sale has a
    // clerk, a real profit and the gift sum.
    struct Out {
        BillKindId kind;
        const char *client, *fixed, *colour, *clerk, *amount, *cost, *profit;
        bool gift;
    };
    const Out outs[] = {
        {Sale, "B.ClientID", "NULL", "B.MerchandiseColorID", "B.DClerkID", "B.DTotalCost", "COALESCE(B.InCost, 0)",
         "B.DTotalCost - COALESCE(B.InCost, 0)", true},
        {PurchaseReturn, "B.ClientID", "NULL", "B.MerchandiseColorID", "NULL", "B.DTotalCost", "B.DTotalCost", "0", false},
        {Loss, "NULL", "'仓库报损'", "B.MerchandiseColorID", "NULL", "B.TotalCost", "B.TotalCost", "0", false},
        {GiftGiven, "B.ClientID", "NULL", "B.MerchandiseColorID", "NULL", "B.TotalCost", "B.TotalCost", "0", false},
        {PartsConsumption, "NULL", "'零件消耗'", "NULL", "NULL", "B.TotalCost", "B.TotalCost", "0", false},
        {PartsReturn, "B.ClientID", "NULL", "NULL", "NULL", "B.DTotalCost", "B.DTotalCost", "0", false},
    };
    QStringList parts;
    // client and fixed go through fromUtf8 because fixed can hold non-Latin text; the rest is
    // plain column text. %10 is filled by a second arg call after the first nine.
    for (const Out &o : outs)
        parts << QStringLiteral("SELECT %1 AS C, %2 AS F, %3 AS D, B.StorehouseID AS S, B.MerchandiseID AS G, %4 AS CO, "
                                "%5 AS K, B.Amount AS A, %6 AS Sell, %7 AS Cost, %8 AS Profit, %9 AS Gift FROM %10 B WHERE 1=1")
                         .arg(QString::fromUtf8(o.client), QString::fromUtf8(o.fixed), dateOf(o.kind),
                              QLatin1String(o.colour), QLatin1String(o.clerk), QLatin1String(o.amount),
                              QLatin1String(o.cost), QLatin1String(o.profit), o.gift ? gift : QStringLiteral("0"))
                         .arg(billKind(o.kind).view) +
                     dated(dateOf(o.kind));
    // Groups the union on the seven keys and sums amount, sale value, cost, profit and gift.
    return QStringLiteral("SELECT C, F, D, S, G, CO, K, SUM(A), SUM(Sell), SUM(Cost), SUM(Profit), SUM(Gift) FROM (%1) U "
                          "GROUP BY C, F, D, S, G, CO, K")
        .arg(parts.join(QStringLiteral(" UNION ALL ")));
}

template <typename Dated>
QString barePurchases(const Dated &dated)
{
    using enum BillKindId;
    // Inflow kinds. The price is one of the group keys, so the same goods bought at two prices
    // stay two rows.
    struct In {
        BillKindId kind;
        const char *client, *fixed, *price, *amount;
    };
    const In ins[] = {{Purchase, "B.ClientID", "NULL", "B.DCost", "B.DTotalCost"},
                      {SaleReturn, "B.ClientID", "NULL", "B.DCost", "B.DTotalCost"},
                      {Overflow, "NULL", "'仓库报溢'", "B.Cost", "B.TotalCost"},
                      {GiftReceived, "B.ClientID", "NULL", "B.Cost", "B.TotalCost"}};
    QStringList parts;
    // COALESCE puts a NULL Spec and an empty one into the same group.
    for (const In &i : ins)
        parts << QStringLiteral("SELECT %1 AS C, %2 AS F, %3 AS D, B.StorehouseID AS S, B.MerchandiseID AS G, "
                                "COALESCE(B.Spec, '') AS SP, B.MerchandiseColorID AS CO, %4 AS P, B.Amount AS A, %5 AS T "
                                "FROM %6 B WHERE 1=1")
                         .arg(QString::fromUtf8(i.client), QString::fromUtf8(i.fixed), dateOf(i.kind),
                              QLatin1String(i.price), QLatin1String(i.amount), billKind(i.kind).view) +
                     dated(dateOf(i.kind));
    return QStringLiteral("SELECT C, F, D, S, G, SP, CO, P, SUM(A), SUM(T) FROM (%1) U GROUP BY C, F, D, S, G, SP, CO, P")
        .arg(parts.join(QStringLiteral(" UNION ALL ")));
}

template <typename Dated>
QString bareRanking(const Dated &dated)
{
    // Counts only sale lines with a clerk. Commission is TotalCost times the StockMaster rate for
    // that goods and storehouse, taken as a percent: 200 at rate 5 gives 10, and no matching rate
    // gives 0.
    return QStringLiteral("SELECT B.StorehouseID, D.MerchandiseID, D.ClerkID, SUM(D.Amount), SUM(D.TotalCost), "
                          "SUM(D.TotalCost - COALESCE(D.InCost, 0)), SUM(D.TotalCost * CAST(COALESCE(R.Rate, 0) AS NUMERIC) "
                          "/ 100.0) FROM SellMaster B JOIN SellDetail D ON D.OrderID = B.OrderID LEFT JOIN StockMaster R "
                          "ON R.MerchandiseID = D.MerchandiseID AND R.StorehouseID = B.StorehouseID AND R.NumberType IS "
                          "NULL WHERE D.ClerkID IS NOT NULL") +
           dated(QStringLiteral("B.SellDate")) + QStringLiteral(" GROUP BY B.StorehouseID, D.MerchandiseID, D.ClerkID");
}

// 收支对比 by hand: one sum per kind.
template <typename Dated>
QString bareBalance(const Dated &dated)
{
    using enum BillKindId;
    // lines picks master rows alone or master joined to detail; where narrows the rows, here
    // keeping only receipts and payments without an IMEI.
    struct Kind {
        BillKindId kind;
        const char *amount;
        bool lines;
        const char *where;
    };
    const Kind kinds[] = {{Purchase, "B.Cost", false, ""},
                          {PurchaseReturn, "B.Cost", false, ""},
                          {Sale, "B.Cost", false, ""},
                          {SaleReturn, "B.Cost", false, ""},
                          {Receipt, "D.Cost", true, " AND COALESCE(D.IMEI, '') = ''"},
                          {Payment, "D.Cost", true, " AND COALESCE(D.IMEI, '') = ''"},
                          {OtherIncome, "D.Cost", true, ""},
                          {Expense, "D.Cost", true, ""},
                          {RepairIncome, "D.EarningCost", true, ""},
                          {NumberSale, "D.Cost", true, ""}};
    QStringList parts;
    for (const Kind &k : kinds) {
        const BillKindTables &t = billKind(k.kind);
        const QString from = k.lines ? QStringLiteral("%1 B JOIN %2 D ON D.OrderID = B.OrderID").arg(t.master, t.detail)
                                     : t.master + QStringLiteral(" B");
        // Seq is the kind's enum value, so each of the ten rows says which kind it sums. %1 is
        // filled first, then %2 to %4 by the next call, and the date condition is appended after.
        parts << QStringLiteral("SELECT %1 AS Seq, SUM(%2) AS Total FROM %3 WHERE 1=1%4")
                         .arg(int(k.kind))
                         .arg(QLatin1String(k.amount), from, QLatin1String(k.where)) +
                     dated(dateOf(k.kind));
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

// 资金帐户 by hand: every movement signed, per account, before the year and in it.
QString bareAccounts(const Days &days, SqlParams &p)
{
    using enum BillKindId;
    // income gives the sign, with 1 adding and 0 subtracting. MoneyTransfer appears twice: as an
    // outflow from OutAccountID and an inflow to InAccountID.
    struct Move {
        BillKindId kind;
        const char *account, *amount;
        bool lines, income;
        const char *where;
    };
    const Move moves[] = {{Purchase, "B.AccountID", "B.Cost", false, false, ""},
                          {PurchaseReturn, "B.AccountID", "B.Cost", false, true, ""},
                          {Sale, "B.AccountID", "B.Cost", false, true, ""},
                          {SaleReturn, "B.AccountID", "B.Cost", false, false, ""},
                          {Receipt, "D.AccountID", "D.Cost", true, true, " AND COALESCE(D.IMEI, '') = ''"},
                          {Payment, "D.AccountID", "D.Cost", true, false, " AND COALESCE(D.IMEI, '') = ''"},
                          {OtherIncome, "D.AccountID", "D.Cost", true, true, ""},
                          {Expense, "D.AccountID", "D.Cost", true, false, ""},
                          {MoneyTransfer, "D.OutAccountID", "D.Cost", true, false, ""},
                          {MoneyTransfer, "D.InAccountID", "D.Cost", true, true, ""},
                          {RepairIncome, "D.AccountID", "D.EarningCost", true, true, ""},
                          {NumberSale, "B.AccountID", "B.Cost", false, true, ""}};
    // Both bounds are bound once and shared by every branch and by the outer query.
    const QString from = p.bind(QDateTime(days.from, QTime(0, 0)));
    const QString upto = p.bind(QDateTime(days.to.addDays(1), QTime(0, 0)));
    QStringList parts;
    for (const Move &m : moves) {
        const BillKindTables &t = billKind(m.kind);
        const QString tables = m.lines ? QStringLiteral("%1 B JOIN %2 D ON D.OrderID = B.OrderID").arg(t.master, t.detail)
                                       : t.master + QStringLiteral(" B");
        // Each branch keeps every movement before the year's end, earlier years included, because
        // the opening balance needs them.
        parts << QStringLiteral("SELECT %1 AS AccountID, %2 AS D, %3 AS I, COALESCE(%4, 0) AS A FROM %5 WHERE %2 < %6%7")
                     .arg(QLatin1String(m.account), dateOf(m.kind), m.income ? QStringLiteral("1") : QStringLiteral("0"),
                          QLatin1String(m.amount), tables, upto, QLatin1String(m.where));
    }
    // Per account, the opening balance is Cost plus the signed movements before the year, followed
    // by income and outgo within it; Cost 100 with 50 in and 20 out before the year gives 130.
    // LEFT JOIN keeps accounts that have no movements, with opening Cost and zero sums.
    return QStringLiteral("SELECT C.AccountID, COALESCE(C.Cost, 0) + COALESCE(SUM(CASE WHEN M.D < %1 THEN "
                          "CASE WHEN M.I = 1 THEN M.A ELSE -M.A END END), 0), "
                          "COALESCE(SUM(CASE WHEN M.D >= %1 AND M.I = 1 THEN M.A END), 0), "
                          "COALESCE(SUM(CASE WHEN M.D >= %1 AND M.I = 0 THEN M.A END), 0) FROM CostAccount C "
                          "LEFT JOIN (%2) M ON M.AccountID = C.AccountID GROUP BY C.AccountID, C.Cost")
        .arg(from, parts.join(QStringLiteral(" UNION ALL ")));
}

// The pair name ties each descriptor benchmark to its bare twin in finish.
void BM_SalesMonth(benchmark::State &s, Engine e) { runDescriptor(s, e, salesStatReport(), kMonth, "salesMonth"); }
void BM_SalesYear(benchmark::State &s, Engine e) { runDescriptor(s, e, salesStatReport(), kYear, "salesYear"); }
void BM_SalesYearRows(benchmark::State &s, Engine e)
{
    // Shares the salesYear pair, so its count must match the window's and the bare one's.
    runDescriptor(s, e, salesStatReport(), kYear, "salesYear", true);
}
void BM_SalesAll(benchmark::State &s, Engine e) { runDescriptor(s, e, salesStatReport(), std::nullopt, "salesAll"); }
void BM_PurchaseYear(benchmark::State &s, Engine e) { runDescriptor(s, e, purchaseStatReport(), kYear, "purchaseYear"); }
void BM_RankingYear(benchmark::State &s, Engine e) { runDescriptor(s, e, salesRankingReport(), kYear, "rankingYear"); }
void BM_AccountsYear(benchmark::State &s, Engine e) { runDescriptor(s, e, accountReport(), kYear, "accountsYear"); }
void BM_BalanceYear(benchmark::State &s, Engine e) { runDescriptor(s, e, balanceReport(), kYear, "balanceYear"); }

void BM_BareSalesMonth(benchmark::State &s, Engine e)
{
    runBare(s, e, kMonth, "salesMonth", [](const auto &dated, SqlParams &) { return bareSales(dated); });
}
void BM_BareSalesYear(benchmark::State &s, Engine e)
{
    runBare(s, e, kYear, "salesYear", [](const auto &dated, SqlParams &) { return bareSales(dated); });
}
void BM_BareSalesAll(benchmark::State &s, Engine e)
{
    runBare(s, e, std::nullopt, "salesAll", [](const auto &dated, SqlParams &) { return bareSales(dated); });
}
void BM_BarePurchaseYear(benchmark::State &s, Engine e)
{
    runBare(s, e, kYear, "purchaseYear", [](const auto &dated, SqlParams &) { return barePurchases(dated); });
}
void BM_BareRankingYear(benchmark::State &s, Engine e)
{
    runBare(s, e, kYear, "rankingYear", [](const auto &dated, SqlParams &) { return bareRanking(dated); });
}
void BM_BareAccountsYear(benchmark::State &s, Engine e)
{
    // No days are passed, so dated adds nothing; bareAccounts binds kYear itself, since it also
    // needs rows from before the year.
    runBare(s, e, std::nullopt, "accountsYear", [](const auto &, SqlParams &p) { return bareAccounts(kYear, p); });
}
void BM_BareBalanceYear(benchmark::State &s, Engine e)
{
    runBare(s, e, kYear, "balanceYear", [](const auto &dated, SqlParams &) { return bareBalance(dated); });
}

} // namespace

// Registers each benchmark once per engine, in the order below, which runs each descriptor ahead
// of its bare twin for finish.
#define STAT_BENCH(fn)                                                                                                 \
    BENCHMARK_CAPTURE(fn, sqlite, Engine::SQLite)->Unit(benchmark::kMillisecond);                                    \
    BENCHMARK_CAPTURE(fn, postgres, Engine::PostgreSQL)->Unit(benchmark::kMillisecond)

STAT_BENCH(BM_SalesMonth);
STAT_BENCH(BM_BareSalesMonth);
STAT_BENCH(BM_SalesYear);
STAT_BENCH(BM_BareSalesYear);
STAT_BENCH(BM_SalesYearRows);
STAT_BENCH(BM_SalesAll);
STAT_BENCH(BM_BareSalesAll);
STAT_BENCH(BM_PurchaseYear);
STAT_BENCH(BM_BarePurchaseYear);
STAT_BENCH(BM_RankingYear);
STAT_BENCH(BM_BareRankingYear);
STAT_BENCH(BM_AccountsYear);
STAT_BENCH(BM_BareAccountsYear);
STAT_BENCH(BM_BalanceYear);
STAT_BENCH(BM_BareBalanceYear);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
