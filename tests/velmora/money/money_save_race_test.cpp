// Two workstations saving receipts under the one proposed number on
// PostgreSQL: the second is refused and leaves nothing half-written.
#include "dataset.h"
#include "money_bill_save.h"
#include "testdb.h"

namespace {

// Builds a lines set on the given connection holding one receipt line of the given amount, for
// account 1. The query runs with an empty OrderID, so the set starts with no stored rows. The
// caller owns the returned set and later passes it to postMoneyBill.
std::unique_ptr<DataSet> receiptLines(Database &db, const char *amount)
{
    auto ds = std::make_unique<DataSet>(&db);
    ds->setSql(QStringLiteral("SELECT * FROM GatheringDetail WHERE OrderID = :o"));
    ds->setParam(QStringLiteral("o"), QString());
    ds->setUpdateTable(QStringLiteral("GatheringDetail"), {QStringLiteral("RecordID")});
    ds->setBatchMode(true);
    ds->open();
    ds->append();
    ds->setValue(QStringLiteral("AccountID"), 1);
    ds->setValue(QStringLiteral("AccountName"), QStringLiteral("现金"));
    // The amount goes in as text, so "100" here is the 100 that the detail sum and the client
    // balance are checked against.
    ds->setValue(QStringLiteral("Cost"), QString::fromLatin1(amount));
    ds->post();
    return ds;
}

} // namespace

TEST(MoneySaveRaceTest, TheSecondSaveOfOneProposedNumberIsRefusedWhole)
{
    ScratchDatabase scratch(Engine::PostgreSQL);
    Database &a = scratch.db();
    a.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
    a.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001')"));
    // Client K1 starts with FactCost 1000. One receipt of 100 brings it to the 900 expected below.
    // If B's 250 also got through, the balance would read 650.
    a.exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES('K1','02','客户乙',1,1000,0)"));
    // A second connection to the same scratch database plays the second workstation. Its
    // transaction state is separate from a's.
    std::unique_ptr<Database> b = scratch.connectAgain();

    MoneyBillHeader h;
    h.orderId = QStringLiteral("00000001");
    h.date = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    h.partnerName = QStringLiteral("客户乙");
    h.storehouseName = QStringLiteral("门市");
    h.clerkId = QStringLiteral("E1");
    auto linesA = receiptLines(a, "100");
    auto linesB = receiptLines(*b, "250");
    // Both checked the number before either saved.
    const ResolvedMoneyBill billA = resolveMoneyBill(a, gatheringBill(), h, *linesA);
    // Both bills share the header h, so they carry the same number 00000001.
    const ResolvedMoneyBill billB = resolveMoneyBill(*b, gatheringBill(), h, *linesB);
    postMoneyBill(a, gatheringBill(), billA, *linesA);
    // A has already stored master 00000001, so posting the same number through b must throw
    // DbError.
    EXPECT_THROW(postMoneyBill(*b, gatheringBill(), billB, *linesB), DbError);

    // One master, a detail sum of 100 and a FactCost of 900 show that none of B's master, line or
    // balance change remained.
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT count(*) FROM GatheringMaster")).toInt(), 1);
    EXPECT_EQ(Money::fromVariant(a.scalar(QStringLiteral("SELECT sum(Cost) FROM GatheringDetail"))), Money::parse(QStringLiteral("100")));
    EXPECT_EQ(Money::fromVariant(a.scalar(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='K1'"))),
              Money::parse(QStringLiteral("900")));
    // The refused bill keeps its line for another try.
    EXPECT_EQ(linesB->recordCount(), 1);
    // b has no transaction left open, so the connection can be used again straight away.
    EXPECT_FALSE(b->inTransaction());
}
