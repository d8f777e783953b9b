/*
 * Checks the stock reports built over StockMaster, StockDetail and StockCost. CreateStockDetail
 * and EnsureStockDetail fill StockDetailFull, a per-connection picture that pairs each detail row
 * with a cost layer by position within its head. PairedBatches produces the same pairing as SQL
 * for one head. Other tests read the StockStatus views and check a schema upgrade that drops a
 * shared StockDetailFull table. Stock is usually posted in a committed transaction first, and the
 * picture must be built before StockDetailFull is read. Some tests open a second connection to
 * show that each connection keeps its own picture and never blocks on the other's writes.
 */
#include "schema/schema.h"
#include "stock_report.h"
#include "store_fixture.h"

using namespace store;

class StockReportTest : public StoreTest {};

TEST_P(StockReportTest, DetailRowsArePairedWithLayersByPosition)
{
    const int red = color(QStringLiteral("红"));
    {
        Transaction tx(db());
        PostStockIn(db(), {QStringLiteral("G1"), shop, {}, QStringLiteral("s1"), 3, red, M("100"), QStringLiteral("甲")});
        PostStockIn(db(), {QStringLiteral("G1"), shop, {}, {}, 4, 0, M("120"), QStringLiteral("甲")});
        for (const char *imei : {"X", "Y", "Z"})
            PostStockIn(db(), {QStringLiteral("P1"), depot, QString::fromLatin1(imei), {}, 1, 0,
                               M(imei[0] == 'X' ? "50" : imei[0] == 'Y' ? "60" : "70"), QStringLiteral("乙")});
        // Selling Y leaves handsets X and Z with layers 60 and 70, so pairing goes by position and
        // not by the layer each handset came in with.
        PostStockOut(db(), {QStringLiteral("P1"), depot, QStringLiteral("Y"), 1, QStringLiteral("乙")}); // layer 50 goes
        tx.commit();
    }
    // Sets Cost and CounterCost on Z directly so that the picture can be seen carrying them over.
    db().exec(QStringLiteral("UPDATE StockDetail SET Cost = 199.5, CounterCost = 180 WHERE IMEI = 'Z'"));
    // A number row: a batch without any layer.
    const qlonglong numberHead = db().insertReturningId(
        QStringLiteral("INSERT INTO StockMaster(StorehouseID, NumberType) VALUES(:s, '神州行')"), {{QStringLiteral("s"), shop}},
        QStringLiteral("RecordID"));
    db().exec(QStringLiteral("INSERT INTO StockDetail(OrderID, IMEI, SN) VALUES(:o, '13900000000', '')"),
              {{QStringLiteral("o"), numberHead}});

    CreateStockDetail(db());
    CreateStockDetail(db()); // a rebuild replaces, never adds

    // The eighth column looks up the StockCost row that holds this row's InCost under the same
    // head, so it can be compared with RecordID1. The join keeps only picture rows that match a
    // real detail row.
    const RowSet rs = db().query(QStringLiteral(
        "SELECT F.IMEI, F.Amount, F.ColorName, F.InCost, F.RecordID1, F.Cost, F.CounterCost, "
        "(SELECT CAST(SC.RecordID AS VARCHAR(10)) FROM StockCost SC WHERE SC.InCost = F.InCost AND SC.OrderID = F.OrderID), "
        "F.MerchandiseColorID "
        "FROM StockDetailFull F JOIN StockDetail SD ON SD.RecordID = F.RecordID AND SD.OrderID = F.OrderID "
        "ORDER BY F.RecordID"));
    struct Row {
        const char *imei;
        int amount;
        const char *color;
        const char *inCost; // nullptr: no layer
        const char *cost, *counter;
    };
    // In RecordID order: G1's two batches, then handsets X and Z, then the number row.
    const Row expected[] = {
        {"", 3, "红", "100", "0", "0"},
        {"", 4, "", "120", "0", "0"},
        {"X", 1, "", "60", "0", "0"}, // the oldest handset left takes the oldest layer left
        {"Z", 1, "", "70", "199.5", "180"},
        {"13900000000", 1, "", nullptr, "0", "0"},
    };
    ASSERT_EQ(rs.size(), int(std::size(expected)));
    for (int i = 0; i < rs.size(); ++i) {
        const Row &e = expected[i];
        SCOPED_TRACE(e.imei);
        EXPECT_EQ(rs.value(i, 0).toString(), QString::fromLatin1(e.imei));
        EXPECT_EQ(rs.value(i, 1).toInt(), e.amount);
        EXPECT_EQ(rs.value(i, 2).toString(), QString::fromUtf8(e.color));
        EXPECT_EQ(Money::fromVariant(rs.value(i, 5)), M(e.cost));
        EXPECT_EQ(Money::fromVariant(rs.value(i, 6)), M(e.counter));
        EXPECT_EQ(sqlvalue::toInt(rs.value(i, 8)), i == 0 ? red : 0); // the colour a count joins on
        if (e.inCost) {
            EXPECT_EQ(Money::fromVariant(rs.value(i, 3)), M(e.inCost));
            EXPECT_EQ(rs.value(i, 4).toString(), rs.value(i, 7).toString()); // RecordID1 names that layer
            EXPECT_FALSE(rs.value(i, 4).toString().isEmpty());
        } else {
            EXPECT_TRUE(rs.value(i, 3).isNull());
            EXPECT_TRUE(rs.value(i, 4).isNull());
        }
    }
}

// One head row's units read in place pair as the whole picture pairs them,
// other head rows' batches and layers left out.
TEST_P(StockReportTest, OneHeadRowIsPairedInPlaceAsInThePicture)
{
    {
        Transaction tx(db());
        PostStockIn(db(), {QStringLiteral("G1"), shop, {}, {}, 3, 0, M("100"), QStringLiteral("甲")});
        PostStockIn(db(), {QStringLiteral("G1"), shop, {}, {}, 4, 0, M("120"), QStringLiteral("甲")});
        for (const char *imei : {"X", "Y", "Z"})
            PostStockIn(db(), {QStringLiteral("P1"), depot, QString::fromLatin1(imei), {}, 1, 0,
                               M(imei[0] == 'X' ? "50" : imei[0] == 'Y' ? "60" : "70"), QStringLiteral("乙")});
        PostStockOut(db(), {QStringLiteral("P1"), depot, QStringLiteral("Y"), 1, QStringLiteral("乙")});
        tx.commit();
    }
    // The whole picture is built once and then compared head by head with the pairing read in
    // place.
    CreateStockDetail(db());
    // Turns each row into id:cost:layer text, with the cost to two decimals, so that the two
    // queries compare as equal strings whatever column types they return.
    const auto pairs = [&](const QString &sql, const QVariant &head) {
        QStringList out;
        for (const QVariantList &r : db().query(sql, {{QStringLiteral("o"), head}}).rows)
            out << QStringLiteral("%1:%2:%3")
                       .arg(sqlvalue::toInt(r.at(0)))
                       .arg(Money::fromVariant(r.at(1)).toString(2), r.at(2).toString());
        return out;
    };
    // Two heads: G1 at the shop and P1 at the depot.
    const RowSet heads = db().query(QStringLiteral("SELECT RecordID FROM StockMaster ORDER BY RecordID"));
    ASSERT_EQ(heads.size(), 2);
    for (const QVariantList &h : heads.rows) {
        const QStringList inPlace =
            pairs(QStringLiteral("SELECT D.RecordID, C.InCost, CAST(C.RecordID AS VARCHAR(10)) FROM ") +
                      PairedBatches(QStringLiteral("SD.RecordID, SD.OrderID"), QStringLiteral("= :o")) +
                      QStringLiteral(" ORDER BY D.RecordID"),
                  h.at(0));
        // Each head pairs two rows: G1's two batches, and P1's X and Z.
        EXPECT_EQ(inPlace.size(), 2);
        EXPECT_EQ(inPlace, pairs(QStringLiteral("SELECT RecordID, InCost, RecordID1 FROM StockDetailFull WHERE "
                                                "OrderID = :o ORDER BY RecordID"),
                                 h.at(0)));
    }
}

TEST_P(StockReportTest, StatusViewsShowEveryHeadAndDetailRow)
{
    const int red = color(QStringLiteral("红"));
    // Gives P1 a type, a config, the Magistral flag and a unit, so that each joined name in
    // StockStatus can be checked.
    db().exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001', '手机')"));
    const qlonglong cfg = db().insertReturningId(QStringLiteral("INSERT INTO Config(ConfigName) VALUES('标配')"), {},
                                                 QStringLiteral("ConfigID"));
    db().exec(QStringLiteral("UPDATE Merchandise SET MerchandiseTypeID = '001', MerchandiseConfigID = :c, Magistral = 1, "
                             "Unit = '台' WHERE MerchandiseID = 'P1'"),
              {{QStringLiteral("c"), cfg}});
    {
        Transaction tx(db());
        PostStockIn(db(), {QStringLiteral("P1"), shop, QStringLiteral("X"), {}, 1, red, M("50"), QStringLiteral("乙")});
        PostStockIn(db(), {QStringLiteral("G1"), shop, {}, {}, 2, 0, M("5"), QStringLiteral("甲")});
        tx.commit();
    }
    // A head with only a number type and no merchandise; StockStatus must still list it.
    db().exec(QStringLiteral("INSERT INTO StockMaster(StorehouseID, NumberType) VALUES(:s, '神州行')"),
              {{QStringLiteral("s"), shop}});

    const RowSet s = db().query(QStringLiteral(
        "SELECT MerchandiseID, MerchandiseName, Unit, ConfigName, MerchandiseTypeName, StockAmount, Magistral, Remind, "
        "NumberType, StorehouseID, StockUpper, StockLower, Rate, Spec, ProducingArea, Rank, Remark, RecordID "
        "FROM StockStatus ORDER BY RecordID"));
    // Three heads in RecordID order: P1, G1 and then the number head.
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s.value(0, 1).toString(), QStringLiteral("乙"));
    EXPECT_EQ(s.value(0, 2).toString(), QStringLiteral("台"));
    EXPECT_EQ(s.value(0, 3).toString(), QStringLiteral("标配"));
    EXPECT_EQ(s.value(0, 4).toString(), QStringLiteral("手机"));
    EXPECT_EQ(s.value(0, 6).toInt(), 1);
    EXPECT_EQ(s.value(1, 5).toInt(), 2);
    EXPECT_EQ(s.value(1, 6).toInt(), 0);
    EXPECT_TRUE(s.value(1, 8).isNull()); // goods rows have no number type
    EXPECT_EQ(s.value(2, 8).toString(), QStringLiteral("神州行"));
    EXPECT_EQ(s.value(2, 9).toInt(), shop);

    // Two detail rows; G1's batch, which has no IMEI, sorts ahead of X.
    const RowSet d = db().query(QStringLiteral("SELECT IMEI FROM StockStatusDetail ORDER BY IMEI"));
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d.value(1, 0).toString(), QStringLiteral("X"));
    // P1's red detail comes first by OrderID; G1's uncoloured detail gives a null colour name.
    const RowSet c = db().query(QStringLiteral("SELECT ColorName FROM StockStatusDetail1 ORDER BY OrderID"));
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c.value(0, 0).toString(), QStringLiteral("红"));
    EXPECT_TRUE(c.value(1, 0).isNull());
}

// Two workstations: one takes its stock picture while the other saves a
// receipt; neither waits, and a picture taken elsewhere leaves this one alone.
TEST_P(StockReportTest, EachConnectionKeepsItsOwnPictureAndNeitherWaits)
{
    receive(QStringLiteral("G1"), shop, 5, M("10"));
    // A second connection to the same scratch database, standing for the other workstation.
    std::unique_ptr<Database> other = scratch->connectAgain();
    // A wait would end in an error at once rather than pass unseen.
    other->execRaw(GetParam() == Engine::SQLite ? QStringLiteral("PRAGMA busy_timeout = 200")
                                                : QStringLiteral("SET lock_timeout = 200"));
    const auto pictured = [](Database &db) {
        return int(sqlvalue::toInt(db.scalar(QStringLiteral("SELECT COUNT(*) FROM StockDetailFull"))));
    };
    // The first connection builds its picture before the sale begins.
    CreateStockDetail(db());
    {
        Transaction sale(db()); // a bill being saved holds the write lock
        PostStockIn(db(), {QStringLiteral("G1"), shop, {}, {}, 2, 0, M("11"), QStringLiteral("甲")});
        // The other connection builds its picture while this one holds an uncommitted receipt. It
        // neither blocks nor sees the two new units.
        ASSERT_NO_THROW(CreateStockDetail(*other));
        EXPECT_EQ(pictured(*other), 1); // what was committed
        sale.commit();
    }
    // After the commit, only the connection that rebuilds sees the second batch.
    CreateStockDetail(db());
    EXPECT_EQ(pictured(db()), 2);
    EXPECT_EQ(pictured(*other), 1); // until it takes its own again
    // Nothing shared was written: no table of that name outside the connection.
    EXPECT_FALSE(schema::existingTables(db()).contains(QStringLiteral("stockdetailfull")));
}

// A PostgreSQL connection the data layer opened again has lost its temporary
// table; a reader finds the picture there again.
TEST_P(StockReportTest, APictureLostWithItsConnectionIsTakenAgain)
{
    receive(QStringLiteral("G1"), shop, 5, M("10"));
    EnsureStockDetail(db());
    EnsureStockDetail(db()); // there already: not refilled
    receive(QStringLiteral("G1"), shop, 1, M("12"));
    // Still 1 after the second receipt, which shows the earlier EnsureStockDetail call did not
    // refill.
    EXPECT_EQ(sqlvalue::toInt(db().scalar(QStringLiteral("SELECT COUNT(*) FROM StockDetailFull"))), 1);
    if (GetParam() == Engine::PostgreSQL) {
        std::unique_ptr<Database> admin = scratch->connectAgain();
        const QVariant pid = db().scalar(QStringLiteral("SELECT pg_backend_pid()"));
        // Ends this connection's server process; the temporary table is lost with it.
        admin->query(QStringLiteral("SELECT pg_terminate_backend(:p)"), {{QStringLiteral("p"), pid}});
        EXPECT_ANY_THROW(db().scalar(QStringLiteral("SELECT 1"))); // the loss is noticed here
    } else {
        // On SQLite the same loss is made by dropping the temporary table directly.
        db().execRaw(QStringLiteral("DROP TABLE temp.StockDetailFull"));
    }
    EnsureStockDetail(db());
    // 2 means the picture was rebuilt and now includes the later receipt.
    EXPECT_EQ(sqlvalue::toInt(db().scalar(QStringLiteral("SELECT COUNT(*) FROM StockDetailFull"))), 2);
}

// A database of the version that shared the picture loses that table on
// upgrade; the connection's own picture is left as it was.
TEST_P(StockReportTest, UpgradeDropsTheSharedPicture)
{
    receive(QStringLiteral("G1"), shop, 5, M("10"));
    // A plain StockDetailFull table with version set back to 6 stands for a database that still
    // has the shared picture.
    db().execRaw(QStringLiteral("CREATE TABLE StockDetailFull (RecordID INTEGER NOT NULL PRIMARY KEY, OrderID INTEGER)"));
    db().exec(QStringLiteral("UPDATE SchemaInfo SET Version = 6"));
    // Builds this connection's picture before the upgrade, so the test can see that it survives.
    CreateStockDetail(db());
    schema::ensure(db());
    EXPECT_FALSE(schema::existingTables(db()).contains(QStringLiteral("stockdetailfull")));
    EXPECT_TRUE(schema::check(db()).isEmpty()) << schema::check(db()).join(u'\n').toStdString();
    // The connection's picture is still readable after the shared table is dropped.
    EXPECT_EQ(sqlvalue::toInt(db().scalar(QStringLiteral("SELECT COUNT(*) FROM StockDetailFull"))), 1);
}

VELMORA_ON_BOTH_ENGINES(StockReportTest);
