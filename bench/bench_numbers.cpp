// 号码库存 and 号码库存统计 on a shop of many numbers (100 000 by default,
// VELMORA_BENCH_NUMBERS) with years of transfers, sales, losses and re-buys,
// against their own set-based statement run bare (goal <= 3 x), and the
// stock list against a plain join of the stock-in lines. The shop is made
// once per size and day and kept in the temporary folder (SQLite).
#include "database.h"
#include "app_context.h"
#include "dataset.h"
#include "dialogs.h"
#include "number_find.h"
#include "number_stat.h"
#include "shopgen_numbers.h"
#include "tfdata.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{

int numbers()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELMORA_BENCH_NUMBERS", &ok);
    return ok && n > 0 ? n : 100000;
}

struct Shop {
    Shop() : settings(dir.filePath(QStringLiteral("settings.ini")))
    {
        const QString file =
            QDir::temp().filePath(QStringLiteral("velmora_bench_numbers_%1_%2.db")
                                      .arg(numbers())
                                      .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
        const bool made = QFile::exists(file);
        data.ADOConnection1.openSqlite(file);
        if (!made) {
            NumberShopSize size;
            size.numbers = numbers();
            generateNumberShop(data.ADOConnection1, size);
        }
    }
    QTemporaryDir dir;
    TFData data;
    ScriptedDialogService dialogs;
    RegSetting settings;
    Clock clock;
    AppContext ctx{data, dialogs, settings, clock, {}, QString(), {}};
};

Shop &shop()
{
    // Kept to the end of the program: connections must not outlive Qt.
    static auto *s = new Shop;
    return *s;
}

// Every number, or the unsold ones of one warehouse.
enum StockCase { AllNumbers, UnsoldInOneWarehouse };

void setUp(TFReport &w, int c)
{
    w.show();
    for (TFReport::FilterWidgets &f : w.filterWidgets())
        f.check->setChecked(false);
    if (c == UnsoldInOneWarehouse) {
        w.filter(u"store")->check->setChecked(true);
        w.filter(u"store")->combo->setCurrentText(QStringLiteral("仓库1"));
        w.filter(u"state")->check->setChecked(true);
        w.filter(u"state")->combo->setCurrentText(QStringLiteral("未销售"));
    }
}

void BM_StockWindow(benchmark::State &state)
{
    Shop &s = shop();
    TFReport w(s.ctx, numberStockReport());
    setUp(w, int(state.range(0)));
    for (auto _ : state)
        w.run();
    state.counters["rows"] = w.summary->recordCount();
}

// The window's own statement run bare: what the window adds on top.
void runBare(benchmark::State &state, TFReport &w)
{
    Shop &s = shop();
    const Statement st = w.def().summary(s.data, w.filters());
    int rows = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rows = s.data.ADOConnection1.query(st.sql, st.params).size());
    state.counters["rows"] = rows;
}

void BM_StockBare(benchmark::State &state)
{
    TFReport w(shop().ctx, numberStockReport());
    setUp(w, int(state.range(0)));
    runBare(state, w);
}

// The floor: the stock-in lines with their warehouse and type, one plain join.
void BM_StockPlainJoin(benchmark::State &state)
{
    Shop &s = shop();
    const QString sql = QStringLiteral(
        "SELECT D.RecordID, D.Number, D.SN, S.StorehouseName, M.BuyDate, D.Remark, M.NumberType "
        "FROM NumberBuyMaster M JOIN NumberBuyDetail D ON D.OrderID = M.OrderID "
        "LEFT JOIN Storehouse S ON S.StorehouseID = M.StorehouseID");
    int rows = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rows = s.data.ADOConnection1.query(sql).size());
    state.counters["rows"] = rows;
}

void BM_StockStatWindow(benchmark::State &state)
{
    Shop &s = shop();
    TFReport w(s.ctx, numberStockStatReport());
    w.show();
    for (TFReport::FilterWidgets &f : w.filterWidgets())
        f.check->setChecked(false);
    for (auto _ : state)
        w.run();
    state.counters["rows"] = w.summary->recordCount();
}

void BM_StockStatBare(benchmark::State &state)
{
    TFReport w(shop().ctx, numberStockStatReport());
    w.show();
    for (TFReport::FilterWidgets &f : w.filterWidgets())
        f.check->setChecked(false);
    runBare(state, w);
}

} // namespace

BENCHMARK(BM_StockWindow)->Arg(AllNumbers)->Arg(UnsoldInOneWarehouse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockBare)->Arg(AllNumbers)->Arg(UnsoldInOneWarehouse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockPlainJoin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockStatWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockStatBare)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
