/*
 * Checks, reading only, that the stock and the partner balances agree with what the bills wrote.
 * CheckBooks opens a Snapshot, then a Checker runs five passes in a fixed order: goods stock,
 * handsets, phone numbers, partner balances, and bills against their lines. Each pass appends
 * BookDisagreement rows to one shared list. The BookKind list drives every pass, and movements()
 * turns each stock-moving kind into signed quantities per warehouse and key for the stock and unit
 * passes.
 */
#include "books_check.h"

#include "bill_kinds.h"

#include <QMap>
#include <utility>

namespace store
{

namespace
{

using Stock = BookKind::Stock;
using Dir = BalanceDirection;
using Id = BillKindId;

// Fills only the table names, so every other field keeps its BookKind default: no stock, no
// balance, lines required.
BookKind tables(Id id)
{
    BookKind k;
    k.masterTable = billKind(id).master;
    k.detailTable = billKind(id).detail;
    return k;
}

// A goods bill that posts does so once per bill, from the master's TotalCost. The direction only
// matters when posts is true.
BookKind goods(Id id, Stock stock, bool posts, Dir dir = Dir::Credit)
{
    BookKind k = tables(id);
    k.stock = stock;
    k.postsBalance = posts;
    k.direction = dir;
    if (posts)
        k.masterAmountColumn = QStringLiteral("TotalCost"); // the amount left owing
    return k;
}

// Stock stays None, so movements() never reads a money bill. When it posts, each joined line's
// Cost is one posting, which comes to the same as their sum.
BookKind money(Id id, bool posts, Dir dir)
{
    BookKind k = tables(id);
    k.postsBalance = posts;
    k.direction = dir;
    if (posts)
        k.lineAmountColumn = QStringLiteral("Cost");
    return k;
}

// Setting numberColumn moves the kind to the numbers side of movements(), where each line counts
// as one unit instead of its Amount.
BookKind numbers(Id id, Stock stock)
{
    BookKind k = goods(id, stock, false);
    k.numberColumn = QStringLiteral("Number");
    return k;
}

// This order is the order every pass walks the kinds, and so the order of reports within a pass.
// MoneyTransfer posts nothing, so only its master and lines are checked.
QList<BookKind> makeKinds()
{
    // Handsets sent out for repair move no stock; a dispatch stays when its
    // lines are all taken back.
    BookKind sendForRepair = tables(Id::SendForRepair);
    // Skips only the bill-without-lines query; lines whose bill is missing are still reported.
    sendForRepair.linesOptional = true;
    BookKind numberTransfer = numbers(Id::NumberTransfer, Stock::Move);
    numberTransfer.storehouseColumn = QStringLiteral("OutStorehouseID");
    numberTransfer.toStorehouseColumn = QStringLiteral("InStorehouseID");
    // Parts are taken out as plain stock.
    BookKind partsUsed = goods(Id::PartsConsumption, Stock::Out, false);
    // Leaves this kind out of the handset count, whose query would name D.IMEI. It still counts in
    // the stock pass, which is keyed by MerchandiseID.
    partsUsed.handsetLines = false;
    BookKind partsBack = goods(Id::PartsReturn, Stock::Out, false);
    partsBack.handsetLines = false;
    // Repair income moves no stock and no balance; its list deletes single lines.
    BookKind repairIncome = tables(Id::RepairIncome);
    repairIncome.linesOptional = true;
    BookKind transfer = goods(Id::Transfer, Stock::Move, false);
    transfer.storehouseColumn = QStringLiteral("OutStorehouseID");
    transfer.toStorehouseColumn = QStringLiteral("InStorehouseID");
    return {goods(Id::Purchase, Stock::In, true, Dir::Credit),
            goods(Id::Sale, Stock::Out, true, Dir::Debit),
            goods(Id::PurchaseReturn, Stock::Out, true, Dir::Debit),
            goods(Id::SaleReturn, Stock::In, true, Dir::Credit),
            transfer,
            goods(Id::Overflow, Stock::In, false),
            goods(Id::Loss, Stock::Out, false),
            goods(Id::GiftReceived, Stock::In, false),
            goods(Id::GiftGiven, Stock::Out, false),
            money(Id::Receipt, true, Dir::Credit),
            money(Id::Payment, true, Dir::Debit),
            money(Id::OtherIncome, true, Dir::Credit),
            money(Id::Expense, true, Dir::Debit),
            money(Id::MoneyTransfer, false, Dir::Credit),
            numbers(Id::NumberIn, Stock::In),
            numbers(Id::NumberSale, Stock::Out),
            numberTransfer,
            numbers(Id::NumberLoss, Stock::Out),
            sendForRepair,
            partsUsed,
            partsBack,
            repairIncome};
}

using Place = std::pair<qlonglong, QString>; // warehouse, goods or IMEI

// place("goods", {3, "A12"}) gives "goods A12, StorehouseID 3": the first arg fills %1 and %2, the
// second fills %3.
QString place(const char *what, const Place &p)
{
    return QStringLiteral("%1 %2, StorehouseID %3").arg(QLatin1String(what), p.second).arg(p.first);
}

// Holds references to the database and the kind list, so both must outlive it.
class Checker
{
public:
    Checker(Database &db, const QList<BookKind> &kinds) : db_(db), kinds_(kinds) {}

    QList<BookDisagreement> run()
    {
        stock();
        units("handset", "IMEI", false);
        units("phone number", "number", true);
        balances();
        masterAndLines();
        return found_;
    }

private:
    void add(const QString &what, const QString &where, const QString &expected, const QString &found)
    {
        found_.append({what, where, expected, found});
    }

    // Σ over every stock-moving kind of goods (or of numbers) of a line column,
    // per warehouse and key. A number line moves one number.
    QMap<Place, qlonglong> movements(const QString &keyColumn, const QString &lineFilter,
                                     bool ofNumbers = false)
    {
        QMap<Place, qlonglong> net;
        for (const BookKind &k : kinds_) {
            // Skips kinds that move no stock, and kinds on the other side: for goods, those with a
            // numberColumn; for numbers, those without one.
            if (k.stock == Stock::None || k.numberColumn.isEmpty() == ofNumbers)
                continue;
            if (keyColumn == QLatin1String("IMEI") && !k.handsetLines)
                continue;
            // Number kinds key by their own column and count lines; goods kinds key by the column
            // asked for and sum Amount.
            const QString key = ofNumbers ? k.numberColumn : keyColumn;
            const QString units = ofNumbers ? QStringLiteral("COUNT(*)") : QStringLiteral("SUM(D.Amount)");
            // Runs one grouped query per warehouse column. lineFilter is SQL text placed in the
            // WHERE clause. Rows come back as key, warehouse, units, while Place is (warehouse,
            // key).
            auto sum = [&](const QString &storeColumn, int sign) {
                const RowSet rs = db_.query(
                    QStringLiteral("SELECT D.%1, M.%2, %6 FROM %3 D JOIN %4 M ON M.OrderID = D.OrderID "
                                   "WHERE %5 GROUP BY D.%1, M.%2")
                        .arg(key, storeColumn, k.detailTable, k.masterTable, lineFilter, units));
                for (const QVariantList &r : rs.rows)
                    net[{sqlvalue::toInt(r.at(1)), sqlvalue::toString(r.at(0))}] +=
                        sign * sqlvalue::toInt(r.at(2));
            };
            // A transfer of 5 of goods G from warehouse 1 to 2 gives net[{1, G}] -= 5 and net[{2,
            // G}] += 5.
            if (k.stock == Stock::In)
                sum(k.storehouseColumn, 1);
            else if (k.stock == Stock::Out)
                sum(k.storehouseColumn, -1);
            else {
                sum(k.storehouseColumn, -1);
                sum(k.toStorehouseColumn, 1);
            }
        }
        // Entries can end at zero, for example 5 bought and 5 sold at one warehouse; the callers
        // ignore zero leftovers.
        return net;
    }

    // Checks each goods head row (NumberType NULL) three ways: its StockAmount against the bills'
    // net, its StockAmount against the sum of its batches, and its batch count against its
    // StockCost count. Then it reports places the bills moved but no head holds, and batches with
    // no units.
    void stock()
    {
        QMap<Place, qlonglong> expected = movements(QStringLiteral("MerchandiseID"), QStringLiteral("1 = 1"));
        // Columns are warehouse, goods, StockAmount, batch Amount sum (0 with no batches), batch
        // count and cost-layer count.
        const RowSet heads = db_.query(QStringLiteral(
            "SELECT SM.StorehouseID, SM.MerchandiseID, SM.StockAmount, "
            "(SELECT COALESCE(SUM(SD.Amount), 0) FROM StockDetail SD WHERE SD.OrderID = SM.RecordID), "
            "(SELECT COUNT(*) FROM StockDetail SD WHERE SD.OrderID = SM.RecordID), "
            "(SELECT COUNT(*) FROM StockCost SC WHERE SC.OrderID = SM.RecordID) "
            "FROM StockMaster SM WHERE SM.NumberType IS NULL ORDER BY SM.StorehouseID, SM.MerchandiseID"));
        for (const QVariantList &r : heads.rows) {
            const Place p{sqlvalue::toInt(r.at(0)), sqlvalue::toString(r.at(1))};
            const qlonglong quantity = sqlvalue::toInt(r.at(2));
            // take removes the place, so only places without a head row remain after the loop. A
            // place no bill touched gives 0.
            const qlonglong moved = expected.take(p);
            const QString where = place("goods", p);
            if (quantity != moved)
                add(QStringLiteral("stock quantity against the bills"), where, QString::number(moved),
                    QString::number(quantity));
            if (quantity != sqlvalue::toInt(r.at(3)))
                add(QStringLiteral("stock quantity against its batches"), where, QString::number(quantity),
                    QString::number(sqlvalue::toInt(r.at(3))));
            // Layers are counted per head, not matched to batches: 3 batches with 2 layers reports
            // expected 3, found 2.
            if (sqlvalue::toInt(r.at(4)) != sqlvalue::toInt(r.at(5)))
                add(QStringLiteral("cost layers against batches"), where,
                    QString::number(sqlvalue::toInt(r.at(4))), QString::number(sqlvalue::toInt(r.at(5))));
        }
        // A zero net means the goods came and went, so no head row is needed.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (it.value() != 0)
                add(QStringLiteral("stock quantity against the bills"), place("goods", it.key()),
                    QString::number(it.value()), QStringLiteral("no stock row"));
        const RowSet empty =
            db_.query(QStringLiteral("SELECT RecordID, Amount FROM StockDetail WHERE Amount <= 0"));
        for (const QVariantList &r : empty.rows)
            add(QStringLiteral("batch without units"),
                QStringLiteral("StockDetail %1").arg(sqlvalue::toInt(r.at(0))), QStringLiteral("> 0"),
                QString::number(sqlvalue::toInt(r.at(1))));
    }

    // Handsets (goods rows with an IMEI) and phone numbers (rows under a
    // number type, the number in IMEI): each in stock once, where the bills left it.
    void units(const char *noun, const char *key, bool ofNumbers)
    {
        const QString handset = QString::fromLatin1(noun);
        // Handsets count only lines with a non-blank IMEI, so plain goods lines stay out. Every
        // number line counts.
        QMap<Place, qlonglong> expected =
            movements(QStringLiteral("IMEI"),
                      ofNumbers ? QStringLiteral("1 = 1") : QStringLiteral("D.IMEI <> ''"), ofNumbers);
        // %1 becomes NOT for numbers, so handsets come from goods heads and numbers from number
        // heads.
        const RowSet rs = db_.query(
            QStringLiteral(
                "SELECT SM.StorehouseID, SD.IMEI, COUNT(*) FROM StockDetail SD JOIN StockMaster SM ON "
                "SM.RecordID = SD.OrderID "
                "WHERE SD.IMEI <> '' AND SM.NumberType IS %1 NULL GROUP BY SM.StorehouseID, SD.IMEI")
                .arg(ofNumbers ? QStringLiteral("NOT") : QString()));
        // Totals per IMEI across warehouses. A handset held once in warehouse 1 and once in 2 sums
        // to 2 and is reported, even if each place matches its bills.
        QMap<QString, qlonglong> everywhere;
        for (const QVariantList &r : rs.rows) {
            const Place p{sqlvalue::toInt(r.at(0)), sqlvalue::toString(r.at(1))};
            const qlonglong count = sqlvalue::toInt(r.at(2));
            everywhere[p.second] += count;
            const qlonglong moved = expected.take(p);
            if (count != moved)
                add(handset + QStringLiteral(" in stock against the bills"), place(key, p),
                    QString::number(moved), QString::number(count));
        }
        // A leftover of 1 is a unit the bills left here with none in stock; -1 is one that left
        // more often than it came.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (it.value() != 0)
                add(handset + QStringLiteral(" in stock against the bills"), place(key, it.key()),
                    QString::number(it.value()), QStringLiteral("0"));
        for (auto it = everywhere.cbegin(); it != everywhere.cend(); ++it)
            if (it.value() > 1)
                add(handset + QStringLiteral(" in stock more than once"),
                    QStringLiteral("%1 %2").arg(QLatin1String(key), it.key()), QStringLiteral("1"),
                    QString::number(it.value()));
    }

    // Starts each partner from Client.Cost, applies every posting with balanceAfter, and compares
    // the result with FactCost. A receivable partner at 100 reaches 130 after a Sale of 30, then
    // 80 after a Receipt of 50.
    void balances()
    {
        struct Partner {
            bool receivable = false;
            Money expected, found;
        };
        QMap<QString, Partner> partners;
        const RowSet clients =
            db_.query(QStringLiteral("SELECT ClientID, CostType, Cost, FactCost FROM Client"));
        for (const QVariantList &r : clients.rows) {
            const QString id = sqlvalue::toString(r.at(0));
            if (!isSystemPartner(id))
                partners.insert(id, {sqlvalue::toBool(r.at(1)), Money::fromVariant(r.at(2)),
                                     Money::fromVariant(r.at(3))});
        }
        for (const BookKind &k : kinds_) {
            if (!k.postsBalance)
                continue;
            const RowSet rs =
                !k.masterAmountColumn.isEmpty()
                    ? db_.query(QStringLiteral("SELECT ClientID, %1 FROM %2")
                                    .arg(k.masterAmountColumn, k.masterTable))
                    : db_.query(QStringLiteral(
                                    "SELECT M.ClientID, D.%1 FROM %2 M JOIN %3 D ON D.OrderID = M.OrderID")
                                    .arg(k.lineAmountColumn, k.masterTable, k.detailTable));
            for (const QVariantList &r : rs.rows) {
                // Postings for ClientIDs not in the map are skipped: system partners and partners
                // missing from Client.
                auto it = partners.find(sqlvalue::toString(r.at(0)));
                if (it != partners.end())
                    it->expected =
                        balanceAfter(it->receivable, it->expected, k.direction, Money::fromVariant(r.at(1)));
            }
        }
        // 调价 posts its whole difference, to the cent, once per adjustment; its
        // rows share the partner, goods, moment, new cost and difference.
        const RowSet adjusted = db_.query(QStringLiteral(
            "SELECT ClientID, Margin FROM Adjust GROUP BY ClientID, MerchandiseID, AdjustDate, Cost, Margin"));
        // Each grouped row is one Debit posting, whatever the partner's kind. Margin goes through
        // its two-place text form before it is applied.
        for (const QVariantList &r : adjusted.rows) {
            auto it = partners.find(sqlvalue::toString(r.at(0)));
            if (it != partners.end())
                it->expected = balanceAfter(it->receivable, it->expected, BalanceDirection::Debit,
                                            Money::parse(Money::fromVariant(r.at(1)).toString(2)));
        }
        for (auto it = partners.cbegin(); it != partners.cend(); ++it)
            if (it->expected != it->found)
                add(QStringLiteral("partner balance FactCost"), QStringLiteral("ClientID %1").arg(it.key()),
                    it->expected.toString(2), it->found.toString(2));
    }

    void masterAndLines()
    {
        for (const BookKind &k : kinds_) {
            // A default RowSet has no rows, so nothing is reported for kinds whose lines are
            // optional.
            const RowSet bare =
                k.linesOptional
                    ? RowSet()
                    : db_.query(QStringLiteral(
                                    "SELECT M.OrderID FROM %1 M WHERE NOT EXISTS "
                                    "(SELECT 1 FROM %2 D WHERE D.OrderID = M.OrderID) ORDER BY M.OrderID")
                                    .arg(k.masterTable, k.detailTable));
            for (const QVariantList &r : bare.rows)
                add(QStringLiteral("bill without lines"),
                    QStringLiteral("%1 %2").arg(k.masterTable, sqlvalue::toString(r.at(0))),
                    QStringLiteral("lines"), QStringLiteral("none"));
            const RowSet orphans =
                db_.query(QStringLiteral("SELECT D.OrderID, COUNT(*) FROM %1 D WHERE NOT EXISTS "
                                         "(SELECT 1 FROM %2 M WHERE M.OrderID = D.OrderID) "
                                         "GROUP BY D.OrderID ORDER BY D.OrderID")
                              .arg(k.detailTable, k.masterTable));
            for (const QVariantList &r : orphans.rows)
                add(QStringLiteral("lines without a bill"),
                    QStringLiteral("%1 %2").arg(k.detailTable, sqlvalue::toString(r.at(0))),
                    QStringLiteral("a bill"),
                    QStringLiteral("%1 lines without one").arg(sqlvalue::toInt(r.at(1))));
        }
    }

    Database &db_;
    const QList<BookKind> &kinds_;
    QList<BookDisagreement> found_;
};

// One read-only snapshot: nothing the check reads is changed by a bill saved
// meanwhile, and it takes no write lock (SQLite's own begin would).
class Snapshot
{
public:
    // Inside a caller's transaction, the check uses that transaction and neither begins nor ends
    // one. Otherwise PostgreSQL gets one read-only, repeatable-read snapshot, and the other engine
    // a deferred begin that locks nothing until the first read.
    explicit Snapshot(Database &db) : db_(db), own_(!db.inTransaction())
    {
        if (own_)
            db_.execRaw(db_.engine() == Engine::PostgreSQL
                            ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                            : QStringLiteral("BEGIN DEFERRED"));
    }
    // Rolls back, since nothing was written. An exception is swallowed here because one escaping a
    // destructor during unwinding would end the program.
    ~Snapshot()
    {
        if (own_) {
            try {
                db_.execRaw(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
        }
    }
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;

private:
    Database &db_;
    bool own_;
};

} // namespace

// Built on the first call and kept for the program's life; C++ initialises a function-local static
// once, even with concurrent callers.
const QList<BookKind> &billBookKinds()
{
    static const QList<BookKind> kinds = makeKinds();
    return kinds;
}

QString BookDisagreement::text() const
{
    return QStringLiteral("%1 at %2: expected %3, found %4").arg(what, where, expected, found);
}

QList<BookDisagreement> CheckBooks(Database &db, const QList<BookKind> &kinds)
{
    // Declared before the Checker runs, so every pass reads inside it, and it is rolled back on
    // return or when a query throws.
    Snapshot snapshot(db);
    return Checker(db, kinds).run();
}

} // namespace store
