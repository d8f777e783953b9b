/*
 * Exercises DataSet, a cached row set read through a Database, once for each engine the
 * parameterized fixture is instantiated with. Each test gets a scratch database seeded with two
 * Storehouse rows, opens a DataSet over a query, and moves and edits through append, setValue,
 * post, remove and cancel. It then checks both the cache and the tables, the tables through direct
 * queries. Batch-mode tests hold changes until applyUpdates and expect a failure to leave the
 * cache and its pending changes ready for a retry, whether it comes from a foreign key, a width
 * check or a failed outer commit. Later tests cover calculated fields shown through DataSetModel,
 * display formatting, aliases, dates and repeated amounts.
 */
#include "dataset.h"
#include "dataset_model.h"
#include "testdb.h"
#include "text_width.h"

// Parameterized by Engine, so every TEST_P here runs once per engine registered by the macro at
// the end of the file.
class DataSetTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // A fresh scratch database per test; scratch owns it, so the Database returned by db()
        // stays valid for the whole test.
        scratch = std::make_unique<ScratchDatabase>(GetParam());
        db().exec(QStringLiteral("DELETE FROM Storehouse")); // the initial shop front
        // Inserted in this order, so with ORDER BY StorehouseID the first name is row 0 and the
        // second is row 1; tests that call first() or next() rely on that order.
        for (const char *name : {"北仓", "南仓"})
            db().exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES(:n)"), {{QStringLiteral("n"), QString::fromUtf8(name)}});
    }
    Database &db() { return scratch->db(); }
    // Counts straight from the table, not from any DataSet cache, so it shows only what was
    // actually written.
    int count(const QString &table) { return db().scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }

    // Returns an open, editable DataSet over every storehouse in identity order, with Storehouse
    // as the table that post and applyUpdates write to.
    std::unique_ptr<DataSet> storehouses()
    {
        auto ds = std::make_unique<DataSet>(&db());
        ds->setSql(QStringLiteral("SELECT * FROM Storehouse ORDER BY StorehouseID"));
        ds->setUpdateTable(QStringLiteral("Storehouse"), {});
        ds->open();
        return ds;
    }
    std::unique_ptr<ScratchDatabase> scratch;
};

// The lookup with a lower-case name still finds StorehouseName, so text() matches field names
// without regard to case, while fields() keeps the schema's spelling.
TEST_P(DataSetTest, OpensWithCanonicalNamesAndMovesThroughRows)
{
    auto ds = storehouses();
    ASSERT_EQ(ds->recordCount(), 2);
    EXPECT_EQ(ds->fields()[0].name, QStringLiteral("StorehouseID"));
    EXPECT_EQ(ds->state(), DataSet::State::Browse);
    EXPECT_EQ(ds->text(QStringLiteral("storehousename")), QStringLiteral("北仓"));
    ds->next();
    EXPECT_EQ(ds->text(QStringLiteral("StorehouseName")), QStringLiteral("南仓"));
    EXPECT_FALSE(ds->eof());
    ds->next();
    EXPECT_TRUE(ds->eof());
    // Stepping past the last row sets eof but leaves the record number on the last row, index 1 of
    // 2, rather than moving it to 2.
    EXPECT_EQ(ds->recNo(), 1);
    ds->first();
    // Searching from the first row finds the second name and moves the cursor there, as the next
    // check shows.
    EXPECT_TRUE(ds->locate(QStringLiteral("StorehouseName"), QStringLiteral("南仓")));
    EXPECT_EQ(ds->recNo(), 1);
}

// Aliases read back as the statement wrote them on both engines (PostgreSQL
// folds unquoted ones to lower case); schema columns keep their own spelling.
TEST_P(DataSetTest, AliasesKeepTheirSpelling)
{
    // The third column is written in lower case yet is expected back as StorehouseName, while the
    // aliases ID and MyKey keep their mixed case; the non-ASCII alias works as a lookup name.
    DataSet ds(&db());
    ds.setSql(QStringLiteral("SELECT StorehouseID AS ID, StorehouseName AS IMEI号, storehousename, "
                             "StorehouseID AS MyKey FROM Storehouse ORDER BY StorehouseID"));
    ds.open();
    QStringList names;
    for (const Field &f : ds.fields())
        names << f.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("ID"), QStringLiteral("IMEI号"), QStringLiteral("StorehouseName"),
                                  QStringLiteral("MyKey")}));
    EXPECT_EQ(ds.text(QStringLiteral("IMEI号")), QStringLiteral("北仓"));
}

// Outside batch mode each post and remove reaches the table at once, which the direct count()
// checks confirm after each step.
TEST_P(DataSetTest, PostWritesAtOnceOutsideBatchMode)
{
    auto ds = storehouses();
    ds->append();
    EXPECT_EQ(ds->state(), DataSet::State::Insert);
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("东仓"));
    ds->post();
    EXPECT_EQ(ds->state(), DataSet::State::Browse);
    // A value above both seeded identities shows the database-generated key was copied back into
    // the cached row on post.
    EXPECT_GT(ds->integer(QStringLiteral("StorehouseID")), 2); // identity came back
    EXPECT_EQ(count(QStringLiteral("Storehouse")), 3);

    ds->first();
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("北仓一"));
    // Setting a value while browsing switches the set to Edit by itself; no explicit edit call is
    // needed.
    EXPECT_EQ(ds->state(), DataSet::State::Edit);
    ds->post();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT StorehouseName FROM Storehouse WHERE StorehouseID = :i"),
                          {{QStringLiteral("i"), ds->integer(QStringLiteral("StorehouseID"))}})
                  .toString(),
              QStringLiteral("北仓一"));

    // Deletes the current row, the one just edited, from table and cache together, leaving two
    // rows in each.
    ds->remove();
    EXPECT_EQ(count(QStringLiteral("Storehouse")), 2);
    EXPECT_EQ(ds->recordCount(), 2);
}

// Cancel in Edit restores the value as read; cancel in Insert drops the appended row, so
// recordCount returns to 2 and nothing reaches the table.
TEST_P(DataSetTest, CancelRestoresAndDiscards)
{
    auto ds = storehouses();
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("changed"));
    ds->cancel();
    EXPECT_EQ(ds->text(QStringLiteral("StorehouseName")), QStringLiteral("北仓"));
    ds->append();
    ds->cancel();
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_EQ(count(QStringLiteral("Storehouse")), 2);
}

TEST_P(DataSetTest, BeforePostRefusesAndNewRecordSetsDefaults)
{
    auto ds = storehouses();
    // onNewRecord runs on append and fills a default name, which the check after append sees
    // before any user input.
    ds->onNewRecord = [](DataSet &d) { d.setValue(QStringLiteral("StorehouseName"), QStringLiteral("新仓库")); };
    // beforePost runs before the write, and throwing AbortError vetoes it; trimmed() makes a name
    // of only spaces count as empty.
    ds->beforePost = [](DataSet &d) {
        if (d.text(QStringLiteral("StorehouseName")).trimmed().isEmpty())
            throw AbortError();
    };
    ds->append();
    EXPECT_EQ(ds->text(QStringLiteral("StorehouseName")), QStringLiteral("新仓库"));
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("  "));
    EXPECT_THROW(ds->post(), AbortError);
    EXPECT_EQ(ds->state(), DataSet::State::Insert); // still there for correction
    EXPECT_EQ(count(QStringLiteral("Storehouse")), 2);
    // After the refused post the same insert row is corrected and posted, and only then does the
    // table grow to three.
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("西仓"));
    ds->post();
    EXPECT_EQ(count(QStringLiteral("Storehouse")), 3);
}

// In batch mode post only settles the row in the cache: an insert, an edit and a delete all queue
// while the table keeps its two original rows.
TEST_P(DataSetTest, BatchModeKeepsEverythingUntilOneWrite)
{
    auto ds = storehouses();
    ds->setBatchMode(true);
    ds->append();
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("东仓"));
    ds->post();
    ds->first();
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("北仓改"));
    ds->post();
    ds->next();
    ds->remove(); // 南仓
    EXPECT_TRUE(ds->hasPendingUpdates());
    EXPECT_EQ(count(QStringLiteral("Storehouse")), 2);
    // The removed row is still in the table, proving remove() only queued the delete.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Storehouse WHERE StorehouseName='南仓'")).toInt(), 1);

    ds->applyUpdates();
    EXPECT_FALSE(ds->hasPendingUpdates());
    // After applyUpdates the edited first row comes first and the new row second by identity, and
    // the removed one is gone.
    const RowSet rs = db().query(QStringLiteral("SELECT StorehouseName FROM Storehouse ORDER BY StorehouseID"));
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs.value(0, 0).toString(), QStringLiteral("北仓改"));
    EXPECT_EQ(rs.value(1, 0).toString(), QStringLiteral("东仓"));
}

// cancelUpdates drops every queued change, the append, the edit and the remove alike, and restores
// both rows as they were read.
TEST_P(DataSetTest, CancelUpdatesBringsBackTheRowsAsRead)
{
    auto ds = storehouses();
    ds->setBatchMode(true);
    ds->append();
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("东仓"));
    ds->first();
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("x"));
    ds->last();
    ds->remove();
    ds->cancelUpdates();
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_FALSE(ds->hasPendingUpdates());
    EXPECT_TRUE(ds->locate(QStringLiteral("StorehouseName"), QStringLiteral("北仓")));
    EXPECT_TRUE(ds->locate(QStringLiteral("StorehouseName"), QStringLiteral("南仓")));
}

TEST_P(DataSetTest, AFailedBatchWriteLeavesNothingAndKeepsTheCache)
{
    // The type, merchandise and master rows let the first detail line satisfy its foreign keys;
    // the second names merchandise that does not exist.
    db().exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','手机')"));
    db().exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) VALUES('M1','001','甲')"));
    db().exec(QStringLiteral("INSERT INTO BuyMaster(OrderID, StorehouseID) SELECT '00000001', min(StorehouseID) FROM Storehouse"));
    DataSet lines(&db());
    lines.setSql(QStringLiteral("SELECT * FROM BuyDetail WHERE OrderID = :o"));
    lines.setParam(QStringLiteral("o"), QStringLiteral("00000001"));
    lines.setUpdateTable(QStringLiteral("BuyDetail"), {});
    lines.setBatchMode(true);
    lines.open();
    lines.append();
    lines.setValue(QStringLiteral("OrderID"), QStringLiteral("00000001"));
    lines.setValue(QStringLiteral("MerchandiseID"), QStringLiteral("M1"));
    lines.setValue(QStringLiteral("Amount"), 2);
    lines.setValue(QStringLiteral("Cost"), QStringLiteral("10.5"));
    lines.append();
    lines.setValue(QStringLiteral("OrderID"), QStringLiteral("00000001"));
    lines.setValue(QStringLiteral("MerchandiseID"), QStringLiteral("NO-SUCH-GOODS"));
    lines.post();
    // The bad line makes the write throw DbError, and the good line is not stored either, so the
    // batch goes in as one unit.
    EXPECT_THROW(lines.applyUpdates(), DbError);
    EXPECT_EQ(count(QStringLiteral("BuyDetail")), 0);
    EXPECT_EQ(lines.recordCount(), 2);
    EXPECT_TRUE(lines.hasPendingUpdates());
    // The first line's RecordID is still null, so no identity from the rolled-back insert was kept
    // in the cache.
    EXPECT_TRUE(lines.valueAt(0, lines.fieldIndex(QStringLiteral("RecordID"))).isNull());

    lines.last();
    // Fixing only the bad line and retrying writes both; the Cost sum equals the first line's 10.5
    // alone because the second line never set a Cost.
    lines.setValue(QStringLiteral("MerchandiseID"), QStringLiteral("M1"));
    lines.applyUpdates();
    EXPECT_EQ(count(QStringLiteral("BuyDetail")), 2);
    EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT sum(Cost) FROM BuyDetail"))), Money::parse(QStringLiteral("10.5")));
}

// A batch's new rows go in one statement whatever their number: the save
// sends as many statements for one line as for thirty, each row keeps its
// own identity, and a null leaves the column to its default.
TEST_P(DataSetTest, NewRowsGoInOneStatementWithTheirIdentitiesInRowOrder)
{
    db().exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','手机')"));
    db().exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) VALUES('M1','001','甲')"));
    db().exec(QStringLiteral("INSERT INTO BuyMaster(OrderID, StorehouseID) SELECT '00000001', min(StorehouseID) FROM Storehouse"));
    QList<qint64> sent;
    // Runs with one row and then with thirty; the statement counts collected in sent must match,
    // so the insert count does not grow with the row count.
    for (int n : {1, 30}) {
        SCOPED_TRACE(n);
        db().exec(QStringLiteral("DELETE FROM BuyDetail"));
        DataSet lines(&db());
        lines.setSql(QStringLiteral("SELECT * FROM BuyDetail WHERE OrderID = '00000001' ORDER BY RecordID"));
        lines.setUpdateTable(QStringLiteral("BuyDetail"), {QStringLiteral("RecordID")});
        lines.setBatchMode(true);
        lines.open();
        for (int i = 0; i < n; ++i) {
            lines.append();
            lines.setValue(QStringLiteral("OrderID"), QStringLiteral("00000001"));
            lines.setValue(QStringLiteral("MerchandiseID"), QStringLiteral("M1"));
            lines.setValue(QStringLiteral("IMEI"), QStringLiteral("IMEI-%1").arg(i));
            // Even rows set Amount and Cost, odd rows leave both unset; for i = 2 Amount is 3 and
            // Cost 10.0001, for i = 3 the checks expect 0 and an empty Money.
            if (i % 2 == 0) {
                lines.setValue(QStringLiteral("Amount"), i + 1);
                lines.setValue(QStringLiteral("Cost"), QStringLiteral("10.0001"));
            }
            lines.post();
        }
        // Reset after every post, so only statements sent by applyUpdates are counted.
        db().resetStatementCount();
        lines.applyUpdates();
        sent << db().statementCount();
        EXPECT_FALSE(lines.hasPendingUpdates());
        const RowSet stored = db().query(
            QStringLiteral("SELECT RecordID, IMEI, Amount, Cost FROM BuyDetail ORDER BY RecordID"));
        ASSERT_EQ(stored.size(), n);
        const int id = lines.fieldIndex(QStringLiteral("RecordID"));
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(stored.value(i, 1).toString(), QStringLiteral("IMEI-%1").arg(i));
            // Each cached RecordID equals the stored one at the same position in RecordID order,
            // so identities came back matched to their rows.
            EXPECT_EQ(lines.valueAt(i, id).toLongLong(), sqlvalue::toInt(stored.value(i, 0)));
            EXPECT_EQ(sqlvalue::toInt(stored.value(i, 2)), i % 2 == 0 ? i + 1 : 0);
            EXPECT_EQ(Money::fromVariant(stored.value(i, 3)),
                      i % 2 == 0 ? Money::parse(QStringLiteral("10.0001")) : Money());
        }
    }
    EXPECT_EQ(sent, (QList<qint64>{3, 3})) << "BEGIN, one INSERT, COMMIT";
}

// Every row is checked against its columns' widths before anything is sent.
TEST_P(DataSetTest, ATooWideTextInTheLastNewRowRefusesTheWholeBatch)
{
    auto ds = storehouses();
    ds->setBatchMode(true);
    // The third name is 31 characters; the expected message names a limit of 30 and a length of
    // 31.
    for (const QString &name : {QStringLiteral("东仓"), QStringLiteral("西仓"), QString(31, u'仓')}) {
        ds->append();
        ds->setValue(QStringLiteral("StorehouseName"), name);
    }
    ds->post();
    try {
        ds->applyUpdates();
        FAIL() << "stored an over-long name";
    } catch (const DbError &e) {
        EXPECT_EQ(e.message(), textwidth::message(QStringLiteral("StorehouseName"), 30, 31));
    }
    // The over-wide last row refuses all three inserts: the table keeps its two rows and that row
    // gets no identity.
    EXPECT_EQ(count(QStringLiteral("Storehouse")), 2);
    EXPECT_TRUE(ds->hasPendingUpdates());
    EXPECT_TRUE(ds->valueAt(2, ds->fieldIndex(QStringLiteral("StorehouseID"))).isNull());
    ds->last();
    // Exactly 30 characters passes the width check, and all three new rows go in, giving five.
    ds->setValue(QStringLiteral("StorehouseName"), QString(30, u'仓'));
    ds->post();
    ds->applyUpdates();
    EXPECT_EQ(count(QStringLiteral("Storehouse")), 5);
}

// A batch written inside a caller's transaction is not written until that
// transaction commits: a failed COMMIT leaves every change pending, and the
// retry writes each once.
TEST_P(DataSetTest, AFailedCommitLeavesEveryChangePendingForTheRetry)
{
    // A deferred foreign key is checked at COMMIT on both engines.
    db().execRaw(QStringLiteral("CREATE TABLE CommitGate(StorehouseID INTEGER REFERENCES Storehouse(StorehouseID) "
                                "DEFERRABLE INITIALLY DEFERRED)"));
    // Two inserts, an edit of the first seeded row and a delete of the second, all queued in batch
    // mode.
    auto ds = storehouses();
    ds->setBatchMode(true);
    ds->append();
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("东仓"));
    ds->append();
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("西仓"));
    ds->first();
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("北仓改"));
    ds->next();
    ds->remove(); // 南仓

    db().begin();
    // With a caller's transaction open, applyUpdates sends its statements but keeps the changes
    // pending, since the outcome is only known at the outer commit.
    ds->applyUpdates();
    EXPECT_TRUE(ds->hasPendingUpdates()) << "written before the outer commit";
    // A key of -1 matches no storehouse, so the deferred check fails at commit, which must throw
    // and leave no transaction open.
    db().exec(QStringLiteral("INSERT INTO CommitGate(StorehouseID) VALUES(-1)"));
    EXPECT_THROW(db().commit(), DbError);
    EXPECT_FALSE(db().inTransaction());

    auto names = [&] {
        QStringList out;
        for (const QVariantList &row : db().query(QStringLiteral("SELECT StorehouseName FROM Storehouse ORDER BY StorehouseID")).rows)
            out << row.at(0).toString();
        return out.join(u',');
    };
    // The failed commit undid the batch's writes as well, so the table shows both original names
    // and the cache still holds its three rows.
    EXPECT_EQ(names(), QStringLiteral("北仓,南仓"));
    EXPECT_TRUE(ds->hasPendingUpdates());
    ASSERT_EQ(ds->recordCount(), 3);
    const int id = ds->fieldIndex(QStringLiteral("StorehouseID"));
    // Rows 1 and 2 are the two inserts; their identities stay null, so the retry inserts them
    // afresh.
    EXPECT_TRUE(ds->valueAt(1, id).isNull()) << "identity of a rolled-back insert kept";
    EXPECT_TRUE(ds->valueAt(2, id).isNull());

    db().begin();
    // Retried inside a transaction that commits, each change is written once: the edited name
    // first, then the two new ones, with identities filled in.
    ds->applyUpdates();
    db().commit();
    EXPECT_FALSE(ds->hasPendingUpdates());
    EXPECT_EQ(names(), QStringLiteral("北仓改,东仓,西仓"));
    EXPECT_FALSE(ds->valueAt(1, id).isNull());

    // An outer rollback also leaves the changes pending.
    ds->first();
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("北仓"));
    db().begin();
    ds->applyUpdates();
    db().rollback();
    EXPECT_TRUE(ds->hasPendingUpdates());
    // After the outer rollback the change is still pending; applied with no outer transaction it
    // is written directly.
    ds->applyUpdates();
    EXPECT_EQ(names(), QStringLiteral("北仓,东仓,西仓"));
}

TEST_P(DataSetTest, CalculatedLineNumbersAndTheGridModel)
{
    DataSet ds(&db());
    ds.setSql(QStringLiteral("SELECT * FROM Storehouse ORDER BY StorehouseID"));
    ds.setUpdateTable(QStringLiteral("Storehouse"), {});
    // LineID is not in the SQL; onCalcFields fills it per row with row + 1, so row 1 shows 2.
    ds.addCalculatedField(QStringLiteral("LineID"), QStringLiteral("序号"));
    ds.onCalcFields = [](DataSet &d, int row) { d.setValueAt(row, d.fieldIndex(QStringLiteral("LineID")), row + 1); };
    ds.open();
    // Hiding StorehouseID leaves two model columns: the name under its display label, then the
    // calculated field, which the model marks read-only.
    ds.field(QStringLiteral("StorehouseID")).visible = false;
    ds.field(QStringLiteral("StorehouseName")).displayLabel = QStringLiteral("仓库名称");
    DataSetModel model(&ds);
    model.rebuild();
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("仓库名称"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("序号"));
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("2"));
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    ds.append();
    // Appending through the dataset adds a model row, and its line number is calculated as 3.
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("3"));
    // Editing the name column through the model writes into the pending insert row, which post
    // then stores.
    EXPECT_TRUE(model.setData(model.index(2, 0), QStringLiteral("东仓"), Qt::EditRole));
    ds.post();
    EXPECT_EQ(count(QStringLiteral("Storehouse")), 3);

    // With editing turned off, setData refuses even an ordinary data column.
    model.setEditable(false);
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x"), Qt::EditRole));
}

TEST_P(DataSetTest, AmountsBooleansAndDatesShowAsTheWindowsWant)
{
    db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientName, CostType, Cost, CreateDate) VALUES('C1','甲', 1, 1234.5, :d)"),
              {{QStringLiteral("d"), QDate(2026, 1, 2)}});
    DataSet ds(&db());
    ds.setSql(QStringLiteral("SELECT ClientID, CostType, Cost, CreateDate FROM Client WHERE ClientID='C1'"));
    ds.open();
    EXPECT_EQ(ds.money(QStringLiteral("Cost")), Money::parse(QStringLiteral("1234.5")));
    // Cost shows with a thousands separator and two decimals, 1234.5 becoming 1,234.50.
    EXPECT_EQ(ds.displayText(0, ds.fieldIndex(QStringLiteral("Cost"))), QStringLiteral("1,234.50"));
    // A CostType of 1 shows the default text for a true value; a displayFormat of two parts split
    // by a semicolon shows the first part instead.
    EXPECT_EQ(ds.displayText(0, ds.fieldIndex(QStringLiteral("CostType"))), QStringLiteral("是"));
    ds.field(QStringLiteral("CostType")).displayFormat = QStringLiteral("应收;应付");
    EXPECT_EQ(ds.displayText(0, ds.fieldIndex(QStringLiteral("CostType"))), QStringLiteral("应收"));
    // Dates show in ISO year-month-day form without a time.
    EXPECT_EQ(ds.displayText(0, ds.fieldIndex(QStringLiteral("CreateDate"))), QStringLiteral("2026-01-02"));
}

// A report names a date under its own alias: the value stays the date it was
// (on PostgreSQL it came back as ISO text with a "T"), and reads as a date.
TEST_P(DataSetTest, ADateUnderAnAliasReadsAsThatDate)
{
    const QDateTime when(QDate(2026, 1, 2), QTime(9, 30));
    db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientName, CreateDate) VALUES('C1','甲', :d)"), {{QStringLiteral("d"), when}});
    DataSet ds(&db());
    // Read-only is set before the SQL; no update table is named for this report query.
    ds.setReadOnly(true);
    ds.setSql(QStringLiteral("SELECT CreateDate AS 日期, ClientName AS 名称 FROM Client WHERE ClientID='C1'"));
    ds.open();
    // The aliased column keeps both date and time, and text() renders them with seconds after a
    // space.
    EXPECT_EQ(ds.dateTime(QStringLiteral("日期")), when);
    EXPECT_EQ(ds.text(QStringLiteral("日期")), QStringLiteral("2026-01-02 09:30:00"));
    EXPECT_EQ(ds.text(QStringLiteral("名称")), QStringLiteral("甲"));
}

TEST_P(DataSetTest, ARowChangedElsewhereIsNotOverwrittenSilently)
{
    auto ds = storehouses();
    db().exec(QStringLiteral("DELETE FROM Storehouse WHERE StorehouseName = '北仓'"));
    // The row behind the cached first row was deleted elsewhere, so the update matches nothing;
    // post throws DbError and stays in Edit, keeping the change for the user.
    ds->setValue(QStringLiteral("StorehouseName"), QStringLiteral("x"));
    EXPECT_THROW(ds->post(), DbError);
    EXPECT_EQ(ds->state(), DataSet::State::Edit);
}

// Reading reuses a value repeated from the row before: amounts a
// ten-thousandth apart, a null between equal values and dates must each stay
// as read.
TEST_P(DataSetTest, RepeatedAmountsAndDatesReadAsEachRowHasThem)
{
    // d1 and d2 differ by one second, so rows that repeat or differ only slightly test values that
    // change between rows.
    const QDateTime d1(QDate(2025, 1, 1), QTime(10, 0)), d2(QDate(2025, 1, 1), QTime(10, 0, 1));
    struct Row {
        const char *amount; // null: none
        QDateTime date;
    };
    const Row rows[] = {{"1.0001", d1}, {"1.0001", d1}, {"1.0002", d1}, {nullptr, d2}, {"1.0002", {}},
                        {"1.0002", d2}, {"100000000.0001", d2}, {"100000000.0002", d2}};
    QStringList selects;
    Params params;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const QString n = QString::number(i);
        // Each row is a one-row SELECT with parameters a0, d0, a1 and so on; UNION ALL joins them
        // and ORDER BY N restores their order. The cast gives the amounts four decimals.
        selects << QStringLiteral("SELECT %1 AS N, CAST(:a%1 AS NUMERIC(19,4)) AS TotalCost, :d%1 AS SellDate").arg(n);
        params << Param{QStringLiteral("a") + n, rows[i].amount ? QVariant(QString::fromLatin1(rows[i].amount)) : QVariant()}
               << Param{QStringLiteral("d") + n, rows[i].date.isValid() ? QVariant(rows[i].date) : QVariant()};
    }
    DataSet ds(&db());
    ds.setSql(QStringLiteral("SELECT * FROM (%1) R ORDER BY N").arg(selects.join(QStringLiteral(" UNION ALL "))));
    for (const Param &p : params)
        ds.setParam(p.name, p.value);
    ds.open();
    ASSERT_EQ(ds.recordCount(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(i);
        ds.moveTo(i);
        EXPECT_EQ(ds.value(QStringLiteral("TotalCost")).isNull(), rows[i].amount == nullptr);
        if (rows[i].amount) {
            // toString(4) must match the source text exactly, so a row reading 1.0002 cannot keep
            // the previous row's 1.0001, nor can the large amounts lose their last decimal.
            EXPECT_EQ(ds.money(QStringLiteral("TotalCost")).toString(4), QString::fromLatin1(rows[i].amount));
        }
        EXPECT_EQ(ds.dateTime(QStringLiteral("SellDate")), rows[i].date);
    }
}

// Instantiates every DataSetTest case for each engine.
VELMORA_ON_BOTH_ENGINES(DataSetTest);
