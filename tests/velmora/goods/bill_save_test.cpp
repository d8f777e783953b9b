// Saving goods bills without the window: widths on both engines, and two
// bills saved at the same moment on PostgreSQL.
#include "dataset.h"
#include "goods_bill_save.h"
#include "schema/schema.h"
#include "testdb.h"

#include <QThread>
#include <functional>
#include <mutex>
#include <thread>

namespace {

void prepareShop(Database &db)
{
    db.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
    db.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001')"));
    db.exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES"
                           "('S1','01','供应商甲',0,0,0),('K1','02','客户乙',1,200,0)"));
    db.exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','手机')"));
    db.exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName, Unit) VALUES"
                           "('G1','001','甲机','台'),('G2','001','乙机','台')"));
}

int shopId(Database &db) { return db.scalar(QStringLiteral("SELECT min(StorehouseID) FROM Storehouse")).toInt(); }

struct Line {
    Line(const QString &goods, int amount = 1, const QString &column = {}, const QString &text = {})
        : goods(goods), amount(amount), column(column), text(text)
    {
    }
    QString goods;
    int amount;
    QString column; // one more text column to fill
    QString text;
};

std::unique_ptr<DataSet> openLines(Database &db, const GoodsBillKind &kind, const QList<Line> &lines)
{
    auto ds = std::make_unique<DataSet>(&db);
    ds->setSql(QStringLiteral("SELECT * FROM %1 WHERE OrderID = :o").arg(kind.detailTable));
    ds->setParam(QStringLiteral("o"), QString());
    ds->setUpdateTable(kind.detailTable, {QStringLiteral("RecordID")});
    ds->setBatchMode(true);
    ds->open();
    for (const Line &l : lines) {
        ds->append();
        ds->setValue(QStringLiteral("MerchandiseID"), l.goods);
        ds->setValue(QStringLiteral("Amount"), l.amount);
        ds->setValue(QStringLiteral("Cost"), QStringLiteral("10"));
        if (!l.column.isEmpty())
            ds->setValue(l.column, l.text);
        ds->post();
    }
    return ds;
}

ResolvedBill billFor(Database &db, const char *orderId, const char *client, const char *open = "0")
{
    ResolvedBill b;
    b.header.orderId = QString::fromLatin1(orderId);
    b.header.date = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    b.header.clerkId = QStringLiteral("E1");
    b.header.open = Money::parse(QString::fromLatin1(open));
    b.clientId = QString::fromLatin1(client);
    b.storehouseId = shopId(db);
    return b;
}

void save(Database &db, const GoodsBillKind &kind, const ResolvedBill &bill, const QList<Line> &lines)
{
    auto ds = openLines(db, kind, lines);
    postGoodsBill(db, kind, bill, *ds, nullptr);
}

} // namespace

class BillSaveWidthTest : public testing::TestWithParam<Engine> {};

// Every text column of a bill, header and line, refuses a value one character
// too long with the column named, and nothing of the bill is kept.
TEST_P(BillSaveWidthTest, OverLongTextInAnyColumnIsRefusedNamingIt)
{
    ScratchDatabase s(GetParam());
    prepareShop(s.db());
    const GoodsBillKind &kind = purchaseBill();
    auto tooLong = [](const QString &table, const QString &column) {
        return QString(schema::columnWidth(table, column) + 1, u'8');
    };
    QStringList refused;
    for (const QString &column : {QStringLiteral("OrderID"), QStringLiteral("ClientID"), QStringLiteral("ClerkID"),
                                  QStringLiteral("Resume")}) {
        ResolvedBill bill = billFor(s.db(), "00000001", "S1");
        const QString text = tooLong(kind.masterTable, column);
        if (column == QLatin1String("OrderID"))
            bill.header.orderId = text;
        else if (column == QLatin1String("ClientID"))
            bill.clientId = text;
        else if (column == QLatin1String("ClerkID"))
            bill.header.clerkId = text;
        else
            bill.header.resume = text;
        try {
            save(s.db(), kind, bill, {{QStringLiteral("G1")}});
        } catch (const DbError &e) {
            if (e.message().contains(column))
                refused << column;
            else
                ADD_FAILURE() << column.toStdString() << ": " << e.message().toStdString();
        }
    }
    for (const ColumnDef &c : schema::table(kind.detailTable)->columns) {
        if (c.kind != ColumnKind::Text || c.width == 0 || c.name == QLatin1String("OrderID"))
            continue; // the bill's number is the master's
        Line line{QStringLiteral("G1")};
        if (c.name == QLatin1String("MerchandiseID"))
            line.goods = tooLong(kind.detailTable, c.name);
        else
            line = Line(QStringLiteral("G1"), 1, c.name, tooLong(kind.detailTable, c.name));
        try {
            save(s.db(), kind, billFor(s.db(), "00000001", "S1"), {line});
        } catch (const DbError &e) {
            if (e.message().contains(c.name))
                refused << c.name;
            else
                ADD_FAILURE() << c.name.toStdString() << ": " << e.message().toStdString();
        }
    }
    EXPECT_EQ(refused.join(u','), QStringLiteral("OrderID,ClientID,ClerkID,Resume,MerchandiseID,MerchandiseName,Unit,Spec,IMEI,SN,Remark"));
    for (const char *table : {"BuyMaster", "BuyDetail", "StockMaster", "StockDetail"})
        EXPECT_EQ(s->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table))).toInt(), 0) << table;
}

VELMORA_ON_BOTH_ENGINES(BillSaveWidthTest);

class BillSaveImeiTest : public testing::TestWithParam<Engine> {};

// A handset typed with blanks around it, saved without the window: the bill
// line and the ledger hold the same trimmed IMEI through stock-in, transfer
// and sale, so the handset is found by its line.
TEST_P(BillSaveImeiTest, APaddedImeiIsStoredTrimmedOnTheLineAndInTheLedger)
{
    ScratchDatabase s(GetParam());
    prepareShop(s.db());
    s->exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('二仓')"));
    const int shop = shopId(s.db());
    const int second = s->scalar(QStringLiteral("SELECT max(StorehouseID) FROM Storehouse")).toInt();
    struct Step {
        const char *name;
        const GoodsBillKind &kind;
        const char *partner;
        const char *typed;
        int from, to;
        int holder; // the warehouse holding the handset afterwards, 0: none
    };
    const Step steps[] = {
        {"purchase", purchaseBill(), "S1", "  860001  ", shop, 0, shop},
        {"transfer", transferBill(), "", "\t860001 ", shop, second, second},
        {"sale", salesBill(), "K1", " 860001", second, 0, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ResolvedBill bill = billFor(s.db(), "00000001", step.partner);
        bill.storehouseId = step.from;
        bill.toStorehouseId = step.to;
        bill.header.receiverId = QStringLiteral("E1");
        ASSERT_NO_THROW(save(s.db(), step.kind, bill, {Line(QStringLiteral("G1"), 1, QStringLiteral("IMEI"), QString::fromLatin1(step.typed))}));
        EXPECT_EQ(s->scalar(QStringLiteral("SELECT IMEI FROM %1").arg(step.kind.detailTable)).toString(), QStringLiteral("860001"));
        const RowSet held = s->query(QStringLiteral("SELECT SM.StorehouseID FROM StockDetail SD JOIN StockMaster SM ON SM.RecordID = SD.OrderID "
                                                    "WHERE SD.IMEI = '860001'"));
        EXPECT_EQ(held.isEmpty() ? 0 : held.value(0, 0).toInt(), step.holder);
        EXPECT_EQ(s->scalar(QStringLiteral("SELECT count(*) FROM StockDetail WHERE IMEI <> '' AND IMEI <> '860001'")).toInt(), 0);
    }
}

VELMORA_ON_BOTH_ENGINES(BillSaveImeiTest);

class BillSaveStatementsTest : public testing::TestWithParam<Engine> {};

// From the header checks to COMMIT a bill sends the same statements whatever
// its length, and no more than twenty: on a server across the shop's network
// each one is a round trip.
TEST_P(BillSaveStatementsTest, OneLineAndFiftyLinesSendTheSameFewStatements)
{
    ScratchDatabase s(GetParam());
    prepareShop(s.db());
    s->exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('二仓')"));
    for (int i = 0; i < 50; ++i)
        s->exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName, Unit) VALUES(:id,'001',:id,'个')"),
                {{QStringLiteral("id"), QStringLiteral("K%1").arg(i)}});
    const QString shop = s->scalar(QStringLiteral("SELECT StorehouseName FROM Storehouse ORDER BY StorehouseID LIMIT 1")).toString();
    const QString account = s->scalar(QStringLiteral("SELECT AccountName FROM CostAccount ORDER BY AccountID LIMIT 1")).toString();
    int number = 0;
    auto statements = [&](const GoodsBillKind &kind, const char *partner, int n) {
        QList<Line> lines;
        for (int i = 0; i < n; ++i)
            lines << Line(QStringLiteral("K%1").arg(i), 2);
        auto ds = openLines(s.db(), kind, lines);
        GoodsBillHeader h;
        h.orderId = QStringLiteral("%1").arg(++number, 8, 10, QLatin1Char('0'));
        h.date = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
        h.partnerName = QString::fromUtf8(partner);
        h.storehouseName = shop;
        h.toStorehouseName = QStringLiteral("二仓");
        h.clerkId = h.receiverId = QStringLiteral("E1");
        h.accountName = account;
        h.open = kind.hasMoney ? Money::fromUnits(5) : Money();
        s->resetStatementCount();
        postGoodsBill(s.db(), kind, resolveGoodsBill(s.db(), kind, h, n), *ds, nullptr);
        return s->statementCount();
    };
    struct Kind {
        const char *name;
        const GoodsBillKind &kind;
        const char *partner;
    } const kinds[] = {{"purchase", purchaseBill(), "供应商甲"}, {"transfer", transferBill(), ""}, {"sale", salesBill(), "客户乙"}};
    statements(purchaseBill(), "供应商甲", 50); // the head rows are made once, by the first receipt
    statements(purchaseBill(), "供应商甲", 50);
    statements(purchaseBill(), "供应商甲", 50);
    statements(transferBill(), "", 50);
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        const qint64 one = statements(k.kind, k.partner, 1);
        EXPECT_EQ(statements(k.kind, k.partner, 50), one);
        EXPECT_LE(one, 20);
    }
}

VELMORA_ON_BOTH_ENGINES(BillSaveStatementsTest);

// Two workstations saving at the same moment on PostgreSQL. A third
// connection holds a lock both saves need, so that both are under way and
// waiting when it lets go: the order in which each save takes its locks then
// decides whether they deadlock.
class BillSaveRaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<ScratchDatabase>(Engine::PostgreSQL);
        observer = scratch->connectAgain();
        prepareShop(db());
    }
    Database &db() { return scratch->db(); }
    int count(const QString &sql) { return observer->scalar(sql).toInt(); }
    int waiting()
    {
        return count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                    "AND wait_event_type = 'Lock'"));
    }
    void waitUntilWaiting(int n)
    {
        // Not a timing assertion: only how long to look for the waiting saves.
        for (int i = 0; i < 500 && waiting() < n; ++i)
            QThread::msleep(20);
        ASSERT_EQ(waiting(), n) << "the saves did not wait on the held lock";
    }
    void stock(const char *orderId, const QList<Line> &lines)
    {
        save(db(), purchaseBill(), billFor(db(), orderId, "S1"), lines);
    }

    // Runs each save on its own connection, each in a transaction of its own
    // making so that the save cannot run again: a deadlock shows as a failure.
    struct Save {
        const char *orderId;
        const char *open;
        QList<Line> lines;
    };
    void saveAtOnce(const QList<Save> &saves, const std::function<void()> &release)
    {
        QStringList errors;
        std::mutex m;
        std::vector<std::thread> threads;
        for (const Save &sv : saves)
            threads.emplace_back([&, sv] {
                try {
                    std::unique_ptr<Database> other = scratch->connectAgain();
                    Transaction tx(*other);
                    save(*other, salesBill(), billFor(*other, sv.orderId, "K1", sv.open), sv.lines);
                    tx.commit();
                } catch (const std::exception &e) {
                    std::lock_guard<std::mutex> lock(m);
                    errors << QString::fromUtf8(e.what());
                }
            });
        waitUntilWaiting(int(saves.size()));
        release();
        for (std::thread &t : threads)
            t.join();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
    std::unique_ptr<ScratchDatabase> scratch;
    std::unique_ptr<Database> observer;
};

TEST_F(BillSaveRaceTest, TwoSalesLeavingAnAmountOwingToOneCustomer)
{
    stock("P1", {{QStringLiteral("G1"), 5}});
    // The balance row held by another posting.
    db().begin();
    db().query(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID = 'K1' FOR NO KEY UPDATE"));
    saveAtOnce({{"S01", "30", {{QStringLiteral("G1"), 1}}}, {"S02", "40", {{QStringLiteral("G1"), 1}}}}, [&] { db().commit(); });
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SellMaster")), 2);
    EXPECT_EQ(Money::fromVariant(observer->scalar(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID = 'K1'"))),
              Money::parse(QStringLiteral("270")));
    EXPECT_EQ(count(QStringLiteral("SELECT StockAmount FROM StockMaster")), 3);
}

TEST_F(BillSaveRaceTest, TwoSalesOfTwoGoodsInOppositeOrder)
{
    stock("P1", {{QStringLiteral("G1"), 5}, {QStringLiteral("G2"), 5}});
    // The first goods' batch held, so that each save is under way with the
    // first goods of its lines before the other goes on.
    db().begin();
    db().query(QStringLiteral("SELECT SD.RecordID FROM StockDetail SD JOIN StockMaster SM ON SM.RecordID = SD.OrderID "
                              "WHERE SM.MerchandiseID = 'G1' FOR UPDATE OF SD"));
    saveAtOnce({{"S01", "0", {{QStringLiteral("G1"), 1}, {QStringLiteral("G2"), 1}}},
                {"S02", "0", {{QStringLiteral("G2"), 1}, {QStringLiteral("G1"), 1}}}},
               [&] { db().commit(); });
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SellMaster")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SellDetail")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT sum(StockAmount) FROM StockMaster")), 6);
}

// A save the server aborts as a deadlock runs again and is kept once, every
// line with it.
TEST_F(BillSaveRaceTest, ASaveAbortedAsADeadlockIsRunAgain)
{
    stock("P1", {{QStringLiteral("G1"), 5}});
    // This connection waits long before looking for deadlocks, so the save is
    // the one the server aborts.
    db().execRaw(QStringLiteral("SET deadlock_timeout = '20s'"));
    db().begin();
    db().query(QStringLiteral("SELECT RecordID FROM StockMaster WHERE MerchandiseID = 'G1' FOR UPDATE"));
    QString error;
    std::thread saver([&] {
        try {
            std::unique_ptr<Database> other = scratch->connectAgain();
            save(*other, salesBill(), billFor(*other, "S01", "K1", "30"), {{QStringLiteral("G1"), 2}});
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    });
    waitUntilWaiting(1); // the save holds the customer and waits for the goods
    // Closing the circle: this connection now wants the customer.
    db().query(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID = 'K1' FOR UPDATE"));
    db().commit();
    saver.join();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SellMaster")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SellDetail")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT StockAmount FROM StockMaster")), 3);
    EXPECT_EQ(Money::fromVariant(observer->scalar(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID = 'K1'"))),
              Money::parse(QStringLiteral("230")));
}
