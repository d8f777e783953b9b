// The table of bill kinds against the schema and against every list that
// describes bills: a kind added in one place and not in another fails here.
#include "bill_kinds.h"
#include "bill_viewer.h"
#include "books_check.h"
#include "earning_bill.h"
#include "goods_bill_kind.h"
#include "money_bill_kind.h"
#include "money_bill_window.h"
#include "number_bill_kind.h"
#include "number_details.h"
#include "parts_bills.h"
#include "schema/schema.h"
#include "search_kinds.h"
#include "send_bill.h"
#include "testdb.h"

#include <QSet>

namespace {

// Turns a QString into std::string for SCOPED_TRACE and failure messages.
std::string str(const QString &s) { return s.toStdString(); }

// The window, caption, tables and date a bill descriptor carries.
struct Described {
    // Goods, money and number descriptors are different types; this struct holds the five fields
    // they share so that one loop can compare them all with the kinds table.
    QString window, caption, master, detail, date;
};

// Lists every bill descriptor. A descriptor left out of these lists is not compared with the kinds
// table, but its kind then fails the count at the end of the descriptor test.
QList<Described> billDescriptors()
{
    QList<Described> out;
    for (const GoodsBillKind *k : {&purchaseBill(), &salesBill(), &purchaseReturnBill(), &salesReturnBill(), &transferBill(),
                                   &overflowBill(), &lossBill(), &giftReceivedBill(), &giftGivenBill(), &sendForRepairBill(),
                                   &partsConsumptionBill(), &partsReturnBill()})
        out << Described{k->windowName, k->caption, k->masterTable, k->detailTable, k->dateColumn};
    for (const MoneyBillKind *k : {&gatheringBill(), &paymentBill(), &otherEarningBill(), &chargeBill(), &moneyTransferBill(),
                                   &repairIncomeBill()})
        out << Described{k->windowName, k->caption, k->masterTable, k->detailTable, k->dateColumn};
    for (const NumberBillKind *k : {&numberStockInBill(), &numberSaleBill(), &numberTransferBill(), &numberLossBill()})
        out << Described{k->windowName, k->caption, k->masterTable, k->detailTable, k->dateColumn};
    return out;
}

} // namespace

TEST(BillKinds, KeysNamesTablesAndNumbersAreEachUsedOnce)
{
    QSet<QString> keys, names, masters, details, views;
    QSet<int> numbers;
    // Each entry's id must equal its index, and billKind(id) must return that very entry, so an id
    // and a position always agree.
    for (qsizetype i = 0; i < billKinds().size(); ++i) {
        const BillKindTables &k = billKinds().at(i);
        SCOPED_TRACE(str(k.key));
        EXPECT_EQ(qsizetype(k.id), i) << "out of the order of BillKindId";
        EXPECT_EQ(&billKind(k.id), &k);
        // Bill numbers come from the master table: two kinds on one table would share them.
        for (auto [seen, value] : {std::pair{&keys, k.key}, std::pair{&names, k.name}, std::pair{&masters, k.master.toLower()},
                                   std::pair{&details, k.detail.toLower()}}) {
            // Key, name, master and detail must each be non-empty and unique. Table names are
            // lower-cased first, so names that differ only in case count as the same table.
            EXPECT_FALSE(value.isEmpty());
            EXPECT_FALSE(seen->contains(value)) << str(value) << " twice";
            seen->insert(value);
        }
        // View and number are optional, with an empty view or a number of 0 meaning none; only the
        // ones that are set must be unique.
        if (!k.view.isEmpty()) {
            EXPECT_FALSE(views.contains(k.view.toLower()));
            views.insert(k.view.toLower());
        }
        if (k.number != 0) {
            EXPECT_FALSE(numbers.contains(k.number));
            numbers.insert(k.number);
        }
        EXPECT_EQ(billKindByKey(k.key), &k);
        // The master is looked up upper-cased, so billKindByMaster has to ignore case.
        EXPECT_EQ(billKindByMaster(k.master.toUpper()), &k);
        EXPECT_EQ(billKindNamed(k.name), &k);
    }
    EXPECT_EQ(billKindByKey(QStringLiteral("nothing")), nullptr);
    // StockMaster is the one master-named table that is no bill kind, here and in the schema sweep
    // below.
    EXPECT_EQ(billKindByMaster(QStringLiteral("StockMaster")), nullptr);
}

TEST(BillKinds, EveryBillTableOfTheSchemaIsAKindAndEveryKindIsInTheSchema)
{
    QSet<QString> schemaViews;
    for (const SchemaPart &p : schema::parts())
        for (const ViewDef &v : p.views)
            schemaViews.insert(v.name.toLower());
    for (const BillKindTables &k : billKinds()) {
        SCOPED_TRACE(str(k.key));
        const TableDef *master = schema::table(k.master);
        const TableDef *detail = schema::table(k.detail);
        ASSERT_NE(master, nullptr);
        ASSERT_NE(detail, nullptr);
        // The date column must exist and be DateTime; its name is also compared exactly, beyond
        // being found.
        ASSERT_NE(master->column(k.dateColumn), nullptr);
        EXPECT_EQ(master->column(k.dateColumn)->kind, ColumnKind::DateTime);
        EXPECT_EQ(master->column(k.dateColumn)->name, k.dateColumn) << "spelt as the schema spells it";
        // The lines belong to their master.
        bool owned = false;
        // Some foreign key of the detail table must point at the master with cascading delete.
        for (const ForeignKey &fk : detail->foreignKeys)
            owned = owned || (fk.cascadeDelete && fk.refTable == k.master);
        EXPECT_TRUE(owned);
        if (!k.view.isEmpty()) {
            EXPECT_TRUE(schemaViews.contains(k.view.toLower())) << str(k.view);
        }
    }
    // A master with lines that no kind names would be missed by the search
    // centre, the viewers and the deep check.
    for (const SchemaPart &p : schema::parts())
        for (const TableDef &t : p.tables)
            if (t.name.endsWith(QLatin1String("Master")) && t.name != QLatin1String("StockMaster")) {
                EXPECT_NE(billKindByMaster(t.name), nullptr) << str(t.name);
            }
}

TEST(BillKinds, EveryBillDescriptorAgreesWithTheTable)
{
    QSet<QString> described;
    for (const Described &d : billDescriptors()) {
        SCOPED_TRACE(str(d.caption));
        // Descriptors are matched to kinds by their caption against the kind's name.
        const BillKindTables *k = billKindNamed(d.caption);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(d.window, k->window);
        EXPECT_EQ(d.master, k->master);
        EXPECT_EQ(d.detail, k->detail);
        EXPECT_EQ(d.date, k->dateColumn);
        described.insert(k->key);
    }
    // Each matched descriptor adds its kind's key to a set, so equal sizes mean every kind has its
    // descriptor.
    EXPECT_EQ(described.size(), billKinds().size()) << "a kind without its bill window";

    // The search centre's kinds and the viewers, by kind number.
    registerMoneyViewers();
    // Counts the numbered kinds. Each needs a search kind and a viewer with the same tables, and
    // the search centre may hold no more kinds than this count.
    int inCentre = 0;
    for (const BillKindTables &k : billKinds()) {
        SCOPED_TRACE(str(k.key));
        if (k.number == 0)
            continue;
        ++inCentre;
        const BillSearchKind *s = billSearchKind(k.number);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name, k.name);
        EXPECT_EQ(s->master, k.master);
        EXPECT_EQ(s->detail, k.detail);
        EXPECT_EQ(s->dateColumn, k.dateColumn);
        const BillViewerKind *v = billViewerKind(k.number);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->windowName, k.viewer);
        EXPECT_EQ(v->detailTable, k.detail);
    }
    EXPECT_EQ(billSearchKinds().size(), inCentre) << "a search kind the table does not number";
    for (const BillKindTables &k : billKinds())
        if (k.family == BillFamily::Numbers) {
            const BillViewerKind *v = numberBillKind(k.name);
            ASSERT_NE(v, nullptr) << str(k.key);
            EXPECT_EQ(v->windowName, k.viewer);
            EXPECT_EQ(v->detailTable, k.detail);
        }

    // The deep check looks at every kind, once.
    QSet<QString> checked;
    // Each book of the deep check maps to a kind by its master table, with no kind appearing
    // twice; equal sizes then mean no kind is left out.
    for (const store::BookKind &b : store::billBookKinds()) {
        const BillKindTables *k = billKindByMaster(b.masterTable);
        ASSERT_NE(k, nullptr) << str(b.masterTable);
        EXPECT_EQ(b.detailTable, k->detail);
        EXPECT_FALSE(checked.contains(k->key));
        checked.insert(k->key);
    }
    EXPECT_EQ(checked.size(), billKinds().size()) << "a kind the deep check leaves out";
}

class BillKindsOnDatabase : public testing::TestWithParam<Engine> {
};

// The created database answers each kind's tables, date and view as named.
TEST_P(BillKindsOnDatabase, EachKindsTablesDateAndViewCanBeRead)
{
    // Creates a fresh database on the engine given as the parameter.
    ScratchDatabase s(GetParam());
    for (const BillKindTables &k : billKinds()) {
        SCOPED_TRACE(str(k.key));
        try {
            // WHERE 1=0 returns no rows, so only the table and column names are tested. A DbError
            // is recorded with ADD_FAILURE, and the loop goes on to the remaining kinds.
            s->query(QStringLiteral("SELECT OrderID, %1 FROM %2 WHERE 1=0").arg(k.dateColumn, k.master));
            s->query(QStringLiteral("SELECT OrderID FROM %1 WHERE 1=0").arg(k.detail));
            if (!k.view.isEmpty())
                s->query(QStringLiteral("SELECT OrderID, %1 FROM %2 WHERE 1=0").arg(k.dateColumn, k.view));
        } catch (const DbError &e) {
            ADD_FAILURE() << str(e.message());
        }
    }
}

VELMORA_ON_BOTH_ENGINES(BillKindsOnDatabase);
