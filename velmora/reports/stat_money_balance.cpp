// 收支对比: a row per bill kind with what it brought in or paid out, and the
// bills of the chosen kind. Goods bills count what was settled on the spot
// (the master's Cost); their detail lists the lines paid, on the day paid.
#include "stat_money.h"

#include "dataset.h"
#include "report_preview.h"
#include "report_union.h"
#include "tfdata.h"

namespace
{

struct BalanceKind {
    QString key;
    BillKindId kind = BillKindId::Purchase;
    QString label = {}; // empty: the kind's name
    bool income = false;
    QString from, date, amount; // B the master, D its lines
    QString where = {};         // the rows that count
    bool store = false;         // filtered by the warehouse
    // The detail: what it reads, dated and summed, one row per bill and day.
    QString detailFrom = {}, detailDate = {}, detailAmount = {}, detailWhere = {};
    QString item = {}; // the detail's 收支项目 when not the kind's name
};

// A goods bill: the master's amount; in the detail its lines paid, on the day paid.
BalanceKind goods(const char *key, BillKindId kind, bool income, const char *paid, const char *paidDate)
{
    const BillKindTables &t = billKind(kind);
    return {.key = QLatin1String(key),
            .kind = kind,
            .income = income,
            .from = t.master + QStringLiteral(" B"),
            .date = QStringLiteral("B.") + t.dateColumn,
            .amount = QStringLiteral("B.Cost"),
            .store = true,
            .detailFrom = t.view + QStringLiteral(" B"),
            .detailDate = QStringLiteral("B.") + QLatin1String(paidDate),
            .detailAmount = QStringLiteral("B.DTotalCost"),
            .detailWhere = QStringLiteral("B.%1 = 1").arg(QLatin1String(paid))};
}

// A bill whose lines carry the amount.
BalanceKind lines(const char *key, BillKindId kind, bool income, const char *amount)
{
    const BillKindTables &t = billKind(kind);
    return {.key = QLatin1String(key),
            .kind = kind,
            .income = income,
            .from = QStringLiteral("%1 B JOIN %2 D ON D.OrderID = B.OrderID").arg(t.master, t.detail),
            .date = QStringLiteral("B.") + t.dateColumn,
            .amount = QLatin1String(amount)};
}

const QList<BalanceKind> &balanceKinds()
{
    static const QList<BalanceKind> kinds = [] {
        using enum BillKindId;
        QList<BalanceKind> k{goods("purchase", Purchase, false, "PaymentStates", "PaymentDate"),
                             goods("purchaseReturn", PurchaseReturn, true, "GatheringStates", "GatheringDate"),
                             goods("sale", Sale, true, "GatheringStates", "GatheringDate"),
                             goods("saleReturn", SaleReturn, false, "PaymentStates", "PaymentDate")};
        // Receipts and payments count the lines that settle no handset.
        for (const auto &[key, kind, income] : {std::tuple{"receipt", Receipt, true}, std::tuple{"payment", Payment, false}}) {
            BalanceKind m = lines(key, kind, income, "D.Cost");
            m.where = QStringLiteral("COALESCE(D.IMEI, '') = ''");
            m.store = true;
            k << m;
        }
        for (const auto &[key, kind, income] :
             {std::tuple{"otherIncome", OtherIncome, true}, std::tuple{"expense", Expense, false}}) {
            BalanceKind m = lines(key, kind, income, "D.Cost");
            m.item = QStringLiteral("D.ItemName");
            k << m;
        }
        k << lines("repairIncome", RepairIncome, true, "D.EarningCost");
        // Number sales carry a warehouse, but the warehouse filter leaves them be.
        BalanceKind numbers = lines("numberSale", NumberSale, true, "D.Cost");
        numbers.label = QStringLiteral("号码收入单");
        k << numbers;
        for (BalanceKind &m : k)
            if (m.detailFrom.isEmpty()) {
                m.detailFrom = m.from;
                m.detailDate = m.date;
                m.detailAmount = m.amount;
                m.detailWhere = m.where;
            }
        return k;
    }();
    return kinds;
}

const BalanceKind *balanceKind(const QString &key)
{
    for (const BalanceKind &k : balanceKinds())
        if (k.key == key)
            return &k;
    return nullptr;
}

ReportPart part(const BalanceKind &k, bool detail)
{
    return {.key = k.key,
            .kind = k.kind,
            .label = k.label,
            .from = detail ? k.detailFrom : k.from,
            .date = detail ? k.detailDate : k.date,
            .ignores = k.store ? QStringList{} : QStringList{QStringLiteral("store")}};
}

const QList<ReportFilterDef> &balanceFilters()
{
    static const QList<ReportFilterDef> filters{
        {.key = QStringLiteral("dates"), .caption = QStringLiteral("日期："), .kind = ReportFilterDef::Dates,
         .column = QStringLiteral("{date}")},
        // The warehouse chosen by its number; the kinds without one ignore it.
        {.key = QStringLiteral("store"),
         .caption = QStringLiteral("仓库："),
         .kind = ReportFilterDef::Choice,
         .column = QStringLiteral("B.StorehouseID"),
         .match = ReportFilterDef::Key,
         .fillSql = QStringLiteral("SELECT StorehouseName, StorehouseID FROM Storehouse ORDER BY StorehouseID"),
         .keyOf = QStringLiteral("SELECT MIN(StorehouseID) FROM Storehouse WHERE StorehouseName = %1")}};
    return filters;
}

QString sumOf(const QString &amount)
{
    return QStringLiteral("SUM(COALESCE(%1, 0))").arg(amount);
}

// Either side: the kind's sum, the other one NULL.
QString sides(bool income, const QString &sum)
{
    static const QString none = QStringLiteral("CAST(NULL AS NUMERIC(19,4))");
    return QStringLiteral("%1 AS 收入金额, %2 AS 支出金额").arg(income ? sum : none, income ? none : sum);
}

QString rowCondition(const QString &where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" and ") + where;
}

// A kind's row: label, income, expense first, as the chart reads them.
QString summarySelect(const PartQuery &q)
{
    const BalanceKind &k = *balanceKind(q.part.key);
    const QString sum = sumOf(k.amount);
    return QStringLiteral("SELECT %1 AS 收支项目, %2, %3 AS 利润, %4 AS Seq, '%5' AS Kind FROM %6 WHERE 1=1")
               .arg(q.quotedName(), sides(k.income, sum), k.income ? sum : QStringLiteral("-") + sum)
               .arg(&k - balanceKinds().constData())
               .arg(k.key, q.part.fromClause()) +
           rowCondition(k.where) + q.conditions();
}

Statement summaryStatement(TFData &data, const ReportFilters &f)
{
    Database &db = data.ADOConnection1;
    QList<ReportPart> parts;
    for (const BalanceKind &k : balanceKinds())
        parts << part(k, false);
    return unionStatement(&db, db.engine(), parts, balanceFilters(), f, summarySelect, QStringLiteral(" ORDER BY O.Seq"));
}

// The bills of one kind, a row per bill and day (and item).
Statement detailStatement(const ReportQuery &q)
{
    const BalanceKind *k = balanceKind(q.row->text(QStringLiteral("Kind")));
    if (!k)
        return {};
    Database &db = q.data.ADOConnection1;
    const QString day = db.dialect().dateText(k->detailDate);
    const QString &item = k->item;
    const auto select = [&](const PartQuery &pq) {
        return QStringLiteral("SELECT %1 AS 日期, %2 AS 单据类型, B.OrderID AS 单据号, %3 AS 收支项目, %4 FROM %5 WHERE 1=1")
                   .arg(day, pq.quotedName(), item.isEmpty() ? pq.quotedName() : item,
                        sides(k->income, sumOf(k->detailAmount)), pq.part.fromClause()) +
               rowCondition(k->detailWhere) + pq.conditions() +
               QStringLiteral(" GROUP BY %1, B.OrderID%2").arg(day, item.isEmpty() ? QString() : QStringLiteral(", ") + item);
    };
    return unionStatement(&db, db.engine(), {part(*k, true)}, balanceFilters(), q.filters, select,
                          QStringLiteral(" ORDER BY O.日期, O.单据号, O.收支项目"));
}

// The totals the labels show, for the printout.
void totals(ReportData &data, const DataSet &rows, const ReportFilters &)
{
    for (const auto &[field, name] : {std::pair{"收入金额", "SumIn"}, std::pair{"支出金额", "SumOut"}, std::pair{"利润", "Profit"}}) {
        const int f = rows.fieldIndex(QString::fromUtf8(field));
        Money sum;
        for (int r = 0; f >= 0 && r < rows.recordCount(); ++r)
            sum += Money::fromVariant(rows.valueAt(r, f));
        data.set(QLatin1String(name), formattedAmount(sum, ColumnFormat::Total));
    }
}

ReportColumn column(const char *field, ColumnFormat format = ColumnFormat::Text)
{
    return {.field = QString::fromUtf8(field), .caption = QString::fromUtf8(field), .format = format};
}

} // namespace

ReportDef balanceReport()
{
    ReportDef d{.objectName = QStringLiteral("TFStat_balance"), .caption = QStringLiteral("收支对比")};
    d.filters = balanceFilters();
    d.groupings = {{.caption = QStringLiteral("按收支项目"),
                    .build = summaryStatement,
                    .lines = {QStringLiteral("收入金额"), QStringLiteral("支出金额")}}};
    d.pages = {
        {.kind = PageKind::List,
         .caption = QStringLiteral("收支对比表"),
         .list = {.objectName = QStringLiteral("DBGridEh1"),
                  .statement = [](const ReportQuery &q) { return summaryStatement(q.data, q.filters); },
                  .columns = {column("收支项目"), column("收入金额", ColumnFormat::Amount),
                              column("支出金额", ColumnFormat::Amount)}},
         // The footer's sums and their difference.
         .labels = {{.objectName = QStringLiteral("IncomeLabel"), .caption = QStringLiteral("收入总金额："),
                     .field = QStringLiteral("收入金额")},
                    {.objectName = QStringLiteral("ExpenseLabel"), .caption = QStringLiteral("支出总金额："),
                     .field = QStringLiteral("支出金额")},
                    {.objectName = QStringLiteral("ProfitLabel"), .caption = QStringLiteral("利润："),
                     .field = QStringLiteral("利润")}},
         .print = {.templateName = QStringLiteral("Stat_balance"), .variables = totals}},
        {.kind = PageKind::Chart, .caption = QStringLiteral("收支对比图")},
        {.kind = PageKind::Detail,
         .caption = QStringLiteral("收支明细"),
         .list = {.objectName = QStringLiteral("DBGridEh2"),
                  .statement = detailStatement,
                  .columns = {column("日期"), column("单据类型"), column("单据号"), column("收支项目"),
                              column("收入金额", ColumnFormat::Amount), column("支出金额", ColumnFormat::Amount)}},
         .print = {.templateName = QStringLiteral("Stat_balance_digest")}},
    };
    d.exportKey = KeyTarget::CurrentPage;
    return d;
}
