// 资金帐户: each account's opening balance and movements in whole days, and
// the history of the chosen account. Balances are never stored: each is the
// account's opening amount and every bill that moved money through it.
#include "stat_money.h"

#include "dataset.h"
#include "report_union.h"
#include "tfdata.h"

namespace
{

// One kind of money movement through an account.
struct AccountMove {
    // Names the move uniquely. historyStatement's byKey finds the move again from a part's key, so
    // two moves sharing a key would both resolve to the first.
    QString key;
    BillKindId kind = BillKindId::Purchase;
    QString label = {}; // 单据类型 in the history; empty: the kind's name
    // Sets the sign in movementSelect. Income adds to Before and fills InPeriod. Expense is
    // subtracted from Before and fills OutPeriod.
    bool income = false;
    QString from;      // B the master, D its lines
    QString account;   // the column naming the account moved
    QString amount;
    // Appended with " and " to the balances' WHERE only. The history lists these rows anyway.
    QString settles = {};       // what the balances count of it, besides the history
    bool partner = false;       // the master names a partner (CL)
    QString payer = {}, payee = {}; // the history's 付款单位 and 收款单位
    // When set, the history sums the amount over the bill's lines per bill, date, account and any
    // column-based payer or payee. Otherwise it gives one row per source row.
    bool perBill = false;       // the history sums the lines per bill and account
};

// Wraps the text in single quotes as an SQL literal. Inner quotes are not doubled, so it serves
// only the fixed texts here.
QString quoted(const char *text)
{
    return QStringLiteral("'%1'").arg(QString::fromUtf8(text));
}

const QString kShop = quoted("本单位");
// Uses the partner's name from the Client row that historyStatement LEFT JOINs when partner is
// set, falling back to the bare ClientID when no Client row matches.
const QString kPartner = QStringLiteral("COALESCE(CL.ClientName, B.ClientID)");

// Builds a bill paid on its master alone: one account and one amount per bill, B.AccountID and
// B.Cost. For a sale (income) the partner pays 本单位; for a purchase 本单位 pays the partner.
AccountMove goods(const char *key, BillKindId kind, bool income)
{
    return {.key = QLatin1String(key),
            .kind = kind,
            .income = income,
            .from = billKind(kind).master + QStringLiteral(" B"),
            .account = QStringLiteral("B.AccountID"),
            .amount = QStringLiteral("B.Cost"),
            .partner = true,
            .payer = income ? kPartner : kShop,
            .payee = income ? kShop : kPartner};
}

// Builds the same move read from the lines. Account and amount come from each line, so one bill
// can move several accounts.
AccountMove lines(const char *key, BillKindId kind, bool income)
{
    AccountMove m = goods(key, kind, income);
    m.from = QStringLiteral("%1 B JOIN %2 D ON D.OrderID = B.OrderID").arg(billKind(kind).master, billKind(kind).detail);
    m.account = QStringLiteral("D.AccountID");
    m.amount = QStringLiteral("D.Cost");
    m.perBill = true;
    return m;
}

// Each transfer line is two moves of the same D.Cost: out of OutAccountID and into InAccountID.
// The balances therefore take it from one account and add it to the other. Payer and payee are the
// other account's name or the fixed 本帐户.
AccountMove transfer(bool in)
{
    const BillKindTables &t = billKind(BillKindId::MoneyTransfer);
    return {.key = in ? QStringLiteral("transferIn") : QStringLiteral("transferOut"),
            .kind = BillKindId::MoneyTransfer,
            .label = t.name + (in ? QStringLiteral("(收款)") : QStringLiteral("(付款)")),
            .income = in,
            .from = QStringLiteral("%1 B JOIN %2 D ON D.OrderID = B.OrderID").arg(t.master, t.detail),
            .account = in ? QStringLiteral("D.InAccountID") : QStringLiteral("D.OutAccountID"),
            .amount = QStringLiteral("D.Cost"),
            .payer = in ? QStringLiteral("D.OutAccountName") : quoted("本帐户"),
            .payee = in ? quoted("本帐户") : QStringLiteral("D.InAccountName"),
            .perBill = true};
}

// Built once on first call as a function-local static. Its order is the order of the UNION ALL
// parts in both statements.
const QList<AccountMove> &accountMoves()
{
    static const QList<AccountMove> moves = [] {
        using enum BillKindId;
        QList<AccountMove> m{goods("purchase", Purchase, false), goods("purchaseReturn", PurchaseReturn, true),
                             goods("sale", Sale, true), goods("saleReturn", SaleReturn, false)};
        // A line that settles a handset is listed, but moves no balance.
        for (AccountMove r : {lines("receipt", Receipt, true), lines("payment", Payment, false)}) {
            // Leaves out of the balances any line whose IMEI is set and not empty.
            r.settles = QStringLiteral("COALESCE(D.IMEI, '') = ''");
            m << r;
        }
        m << lines("otherIncome", OtherIncome, true) << lines("expense", Expense, false) << transfer(false)
          << transfer(true);
        // Repair income and number sales are paid by the customer: a repair
        // line into its own account, a number sale into the master's.
        AccountMove repair = lines("repairIncome", RepairIncome, true);
        // Repair lines count their EarningCost. With partner off, no Client join is made and the
        // payer is the fixed 顾客.
        repair.amount = QStringLiteral("D.EarningCost");
        repair.partner = false;
        repair.payer = quoted("顾客");
        // Gives one history row per repair line, not a sum per bill.
        repair.perBill = false;
        m << repair;
        // Uses the goods shape, so the number sale moves the master's B.AccountID by B.Cost.
        AccountMove numbers = goods("numberSale", NumberSale, true);
        numbers.label = QStringLiteral("号码收入单");
        numbers.partner = false;
        numbers.payer = quoted("顾客");
        m << numbers;
        return m;
    }();
    return moves;
}

// Returns each kind's own date column on the master B, used both for the day bounds and as the
// history's 日期.
QString dateOf(const AccountMove &m)
{
    return QStringLiteral("B.") + billKind(m.kind).dateColumn;
}

// Per account: what moved before the start day (signed) and in and out
// from the start day to the end of the end day.
QString movementSelect(const AccountMove &m, const QDate &from, const QDate &to, SqlParams &p)
{
    // Worked example with start day S and end day E. The WHERE keeps rows before E+1 at 00:00, so
    // a bill late on E still counts. Rows before S 00:00 go to Before, the rest to the period. An
    // expense of 50 before S gives Before −50 and OutPeriod 0.
    const QString date = dateOf(m);
    const QString amount = QStringLiteral("COALESCE(%1, 0)").arg(m.amount);
    // Each p.bind adds its own parameter, so the start is bound twice, once for each CASE.
    const QString before =
        QStringLiteral("SUM(CASE WHEN %1 < %2 THEN %3 ELSE 0 END)").arg(date, p.bind(QDateTime(from, QTime(0, 0))), amount);
    const QString within =
        QStringLiteral("SUM(CASE WHEN %1 >= %2 THEN %3 ELSE 0 END)").arg(date, p.bind(QDateTime(from, QTime(0, 0))), amount);
    return QStringLiteral("SELECT %1 AS AccountID, %2 AS Before, %3 AS InPeriod, %4 AS OutPeriod FROM %5 WHERE %6 < %7")
               .arg(m.account, m.income ? before : QStringLiteral("-") + before, m.income ? within : QStringLiteral("0"),
                    m.income ? QStringLiteral("0") : within, m.from, date,
                    p.bind(QDateTime(to.addDays(1), QTime(0, 0)))) +
           (m.settles.isEmpty() ? QString() : QStringLiteral(" and ") + m.settles) +
           QStringLiteral(" GROUP BY %1").arg(m.account);
}

// Per account, the opening is CostAccount.Cost plus every signed Before, and TempCost is opening +
// in − out. With Cost 100, a sale of 30 and an expense of 10 before the start, Yesterday_Cost is
// 120. A receipt of 40 and a payment of 25 in the period then give TempCost 135.
Statement balanceStatement(TFData &data, const ReportFilters &f)
{
    // The dates filter is not checkable on this report, so from and to are always set.
    const ReportFilterValue &days = f[u"dates"];
    // One SqlParams serves every part, so placeholders stay distinct across the whole UNION ALL.
    SqlParams p(data.ADOConnection1.engine());
    QStringList parts;
    for (const AccountMove &m : accountMoves())
        parts << movementSelect(m, days.from, days.to, p);
    const QString opening = QStringLiteral("COALESCE(C.Cost, 0) + COALESCE(SUM(M.Before), 0)");
    const QString in = QStringLiteral("COALESCE(SUM(M.InPeriod), 0)"), out = QStringLiteral("COALESCE(SUM(M.OutPeriod), 0)");
    // The LEFT JOIN keeps accounts with no movement, their sums read as 0 through COALESCE.
    const QString sql =
        QStringLiteral("SELECT C.AccountID, C.AccountName, %1 AS Yesterday_Cost, %2 AS IN_Cost, %3 AS Out_Cost, "
                       "%1 + %2 - %3 AS TempCost FROM CostAccount C LEFT JOIN (%4) M ON M.AccountID = C.AccountID "
                       "GROUP BY C.AccountID, C.AccountName, C.Cost ORDER BY C.AccountID")
            .arg(opening, in, out, parts.join(QStringLiteral(" UNION ALL ")));
    return {sql, p.params()};
}

const QList<ReportFilterDef> &historyFilters()
{
    // The column is the {date} token, not a fixed column, so one filter can stand for each part's
    // own date column.
    static const QList<ReportFilterDef> filters{{.key = QStringLiteral("dates"),
                                                 .caption = QStringLiteral("日期："),
                                                 .kind = ReportFilterDef::Dates,
                                                 .column = QStringLiteral("{date}")}};
    return filters;
}

// The chosen account's movements, every kind on its own dated column.
Statement historyStatement(const ReportQuery &q)
{
    // Returns an empty statement when no account row is chosen.
    if (!q.row)
        return {};
    // Reads the AccountID of the row chosen on the list page, which is that page's rowKey.
    const QVariant account = q.row->value(QStringLiteral("AccountID"));
    QList<ReportPart> parts;
    for (const AccountMove &m : accountMoves())
        parts << ReportPart{.key = m.key,
                            .kind = m.kind,
                            .label = m.label,
                            .from = m.partner ? m.from + QStringLiteral(" LEFT JOIN Client CL ON CL.ClientID = B.ClientID")
                                              : m.from,
                            .date = dateOf(m)};
    // Parts are built from accountMoves with their own keys, so a match is always found. The
    // fallback only keeps a reference to return.
    const auto byKey = [](const QString &key) -> const AccountMove & {
        for (const AccountMove &m : accountMoves())
            if (m.key == key)
                return m;
        return accountMoves().first();
    };
    const auto partSelect = [&](const PartQuery &pq) {
        const AccountMove &m = byKey(pq.part.key);
        QString amount = m.amount;
        QString tail;
        if (m.perBill) {
            // Grouping by bill, date and account keeps the non-summed columns legal in the SELECT.
            QStringList keys{QStringLiteral("B.OrderID"), pq.part.dateColumn(), m.account};
            // Fixed texts group nothing (and PostgreSQL refuses them there).
            for (const QString &name : {m.payer, m.payee})
                if (!name.startsWith(QLatin1Char('\'')))
                    keys << name;
            // A payment with lines of 30 and 20 into the same account shows as one row of 50.
            amount = QStringLiteral("COALESCE(SUM(%1), 0)").arg(m.amount);
            tail = QStringLiteral(" GROUP BY ") + keys.join(QStringLiteral(", "));
        }
        // The account is matched through a bound parameter. The filter conditions follow the WHERE
        // and come before any GROUP BY tail.
        return QStringLiteral("SELECT %1 AS 单据类型, B.OrderID AS 单据号, %2 AS 日期, %3 AS 金额, %4 AS 付款单位, "
                              "%5 AS 收款单位 FROM %6 WHERE %7 = %8")
                   .arg(pq.quotedName(), pq.part.dateColumn(), amount, m.payer, m.payee, pq.part.fromClause(), m.account,
                        pq.params.bind(account)) +
               pq.conditions() + tail;
    };
    Database &db = q.data.ADOConnection1;
    return unionStatement(&db, db.engine(), parts, historyFilters(), q.filters, partSelect,
                          QStringLiteral(" ORDER BY O.日期, O.单据号"));
}

// Field and caption arrive as UTF-8 literals and are converted as such.
ReportColumn column(const char *field, const char *caption, ColumnFormat format = ColumnFormat::Text)
{
    return {.field = QString::fromUtf8(field), .caption = QString::fromUtf8(caption), .format = format};
}

} // namespace

ReportDef accountReport()
{
    ReportDef d{.objectName = QStringLiteral("TFStat_account"), .caption = QStringLiteral("资金帐户")};
    // The start and end day, always both.
    d.filters = {{.key = QStringLiteral("dates"),
                  .caption = QStringLiteral("日期："),
                  .kind = ReportFilterDef::Dates,
                  .checkable = false}};
    d.wait = true;
    d.waitSteps = {30};
    // The list page's rowKey AccountID becomes q.row for the history page, which historyStatement
    // reads.
    d.pages = {
        {.kind = PageKind::List,
         .caption = QStringLiteral("资金帐户"),
         .list = {.objectName = QStringLiteral("DBGridEh1"),
                  .statement = [](const ReportQuery &q) { return balanceStatement(q.data, q.filters); },
                  .columns = {column("AccountName", "资金帐户"),
                              column("Yesterday_Cost", "初值/上日余额", ColumnFormat::Amount),
                              column("IN_Cost", "收入金额", ColumnFormat::Amount),
                              column("Out_Cost", "支出金额", ColumnFormat::Amount),
                              column("TempCost", "余额", ColumnFormat::Amount)},
                  .rowKey = {QStringLiteral("AccountID")}}},
        // Follows the chosen account with its own dates.
        {.kind = PageKind::Detail,
         .caption = QStringLiteral("业务历程"),
         .list = {.objectName = QStringLiteral("DBGridEh2"),
                  .statement = historyStatement,
                  .columns = {column("单据类型", "单据类型"), column("单据号", "单据号"),
                              column("日期", "日期", ColumnFormat::DateTime), column("金额", "金额", ColumnFormat::Amount),
                              column("付款单位", "付款单位"), column("收款单位", "收款单位")}},
         .filters = historyFilters(),
         .print = {.templateName = QStringLiteral("Stat_account")}},
    };
    d.exportKey = KeyTarget::CurrentPage;
    return d;
}
