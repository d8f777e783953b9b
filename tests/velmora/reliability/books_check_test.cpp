// The deep check of the books: quiet on books the bills wrote, and each kind
// of damage a bare statement can do is named.
#include "bill_drive.h"
#include "books_check.h"
#include "earning_bill.h"
#include "goods_bill_kind.h"
#include "money_bill_kind.h"
#include "number_bill_kind.h"
#include "parts_bills.h"
#include "send_bill.h"
#include "testdb.h"

using store::BookKind;

namespace
{

// Flattens the disagreements to their texts, so a test can compare them against an empty list and,
// on failure, have gtest print each one.
QStringList texts(const QList<store::BookDisagreement> &list)
{
    QStringList out;
    for (const auto &d : list)
        out << d.text();
    return out;
}

// Saves every kind a few times; refusals (no stock yet) are part of the game.
int saveEveryKind(Database &db, int rounds)
{
    // A stream of choices per kind: a kind joining the table changes no other kind's bills.
    std::vector<std::mt19937> rngs;
    // Each kind gets its own generator, seeded 7 plus its index (the third kind gets 9), so a
    // kind's choices never depend on what the other kinds drew.
    for (size_t i = 0; i < drive::kinds().size(); ++i)
        rngs.emplace_back(unsigned(7 + i));
    int saved = 0, n = 0;
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < drive::kinds().size(); ++i) {
            const drive::Kind &k = drive::kinds()[i];
            // Bill numbers are "T" plus a running count zero-padded to seven digits (the 12th save
            // is "T0000012"), so every bill across all rounds and kinds is distinct.
            drive::Context c{db, rngs[i], QStringLiteral("T%1").arg(++n, 7, 10, QLatin1Char('0')),
                             QStringLiteral("0")};
            try {
                k.save(c);
                ++saved;
            } catch (...) {
                // A refusal only passes if refusalReason can name it; an exception with no reason
                // is unexpected and fails, with the kind named.
                const QString reason = drive::refusalReason(std::current_exception());
                EXPECT_FALSE(reason.isEmpty()) << k.name;
            }
        }
    // Counts bills that were saved, not attempts, so refusals lower the result.
    return saved;
}

} // namespace

// A kind the check does not know would let its movements pass unchecked.
TEST(BooksCheckKindsTest, EveryBillKindIsKnownWithItsFlowAndPosting)
{
    // Scans the check's table of book kinds by master table; a null result means the check does
    // not know the bill, and the ASSERT_NE below stops that kind.
    auto find = [](const QString &master) -> const BookKind * {
        for (const BookKind &b : store::billBookKinds())
            if (b.masterTable == master)
                return &b;
        return nullptr;
    };
    for (const GoodsBillKind *k :
         {&purchaseBill(), &salesBill(), &purchaseReturnBill(), &salesReturnBill(), &transferBill(),
          &overflowBill(), &lossBill(), &giftReceivedBill(), &giftGivenBill(), &partsConsumptionBill(),
          &partsReturnBill()}) {
        SCOPED_TRACE(k->masterTable.toStdString());
        const BookKind *b = find(k->masterTable);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->detailTable, k->detailTable);
        // Any flow that is neither In nor Out is taken as Move here, so a flow of None is expected
        // to be a Move in the check.
        const BookKind::Stock flow = k->flow == StockFlow::In    ? BookKind::Stock::In
                                     : k->flow == StockFlow::Out ? BookKind::Stock::Out
                                                                 : BookKind::Stock::Move;
        EXPECT_EQ(b->stock, flow);
        EXPECT_EQ(b->storehouseColumn, k->storehouseColumn);
        // A goods bill posts a partner balance in the check only when it has a partner, posts
        // balance and carries money; the direction is compared only in that case.
        EXPECT_EQ(b->postsBalance, k->hasPartner && k->postsBalance && k->hasMoney);
        if (b->postsBalance) {
            EXPECT_EQ(b->direction, k->balance);
        }
    }
    for (const MoneyBillKind *k : {&gatheringBill(), &paymentBill(), &otherEarningBill(), &chargeBill(),
                                   &moneyTransferBill(), &repairIncomeBill()}) {
        SCOPED_TRACE(k->masterTable.toStdString());
        const BookKind *b = find(k->masterTable);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->detailTable, k->detailTable);
        EXPECT_EQ(b->stock, BookKind::Stock::None);
        // Money bills never move stock; they post a balance only with a partner, and then each
        // line's amount must come from the bill's own amount field.
        EXPECT_EQ(b->postsBalance, k->postsBalance && k->hasPartner());
        if (b->postsBalance) {
            EXPECT_EQ(b->direction, k->balance);
            EXPECT_EQ(b->lineAmountColumn, k->amountField);
        }
    }
    for (const NumberBillKind *k :
         {&numberStockInBill(), &numberSaleBill(), &numberTransferBill(), &numberLossBill()}) {
        SCOPED_TRACE(k->masterTable.toStdString());
        const BookKind *b = find(k->masterTable);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->detailTable, k->detailTable);
        // Number bills are keyed on their Number column and never post a balance.
        EXPECT_EQ(b->numberColumn, QStringLiteral("Number"));
        // Any number effect other than In or Move is expected to be Out.
        EXPECT_EQ(b->stock, k->effect == NumberEffect::In     ? BookKind::Stock::In
                            : k->effect == NumberEffect::Move ? BookKind::Stock::Move
                                                              : BookKind::Stock::Out);
        EXPECT_FALSE(b->postsBalance);
    }
    // The send-for-repair bill moves no stock and posts no balance, and the check lets its lines
    // be missing exactly when the bill does not require them.
    const GoodsBillKind &send = sendForRepairBill();
    const BookKind *b = find(send.masterTable);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->detailTable, send.detailTable);
    EXPECT_EQ(b->stock, BookKind::Stock::None);
    EXPECT_EQ(send.flow, StockFlow::None);
    EXPECT_FALSE(b->postsBalance || send.postsBalance);
    EXPECT_EQ(b->linesOptional, !send.requiresLines);
}

class BooksCheckTest : public testing::TestWithParam<Engine>
{
};

TEST_P(BooksCheckTest, CleanBooksPassAndEveryDamageIsNamed)
{
    ScratchDatabase s(GetParam());
    Database &db = s.db();
    drive::prepareShop(db);
    // Four rounds must save more than 20 bills, so refusals cannot leave the books too thin to
    // test.
    EXPECT_GT(saveEveryKind(db, 4), 20);
    // Each damage below works on rows of these tables, so each must hold at least one row, or its
    // damage could change nothing and pass unnoticed.
    for (const char *table :
         {"SellMaster", "BuyReturnMaster", "SellReturnMaster", "ExchangeMaster", "ChangeMoneyMaster",
          "NumberSellMaster", "NumberExchangeMaster", "NumberLoseMaster", "SendMaintainDetail"})
        ASSERT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0)
            << table;
    // The handset damages need a stock line carrying an IMEI.
    ASSERT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM StockDetail WHERE IMEI <> ''")).toInt(), 0);
    // Books written only by the bills must give no disagreement at all.
    EXPECT_EQ(texts(store::CheckBooks(db)), QStringList());

    // Both settings last only for the current transaction, so the foreign keys return when the
    // damage is rolled back.
    const bool pg = GetParam() == Engine::PostgreSQL;
    // Lines cut from their bill: the foreign keys are put aside for the planting only.
    const QString keysOff = pg ? QStringLiteral("SET LOCAL session_replication_role = replica")
                               : QStringLiteral("PRAGMA defer_foreign_keys = ON");
    // Name labels the trace; the statements run in order in one transaction; what is text that at
    // least one disagreement must contain.
    struct Damage {
        const char *name;
        QStringList sql;
        const char *what;
    } damages[] = {
        {"stock quantity",
         {QStringLiteral("UPDATE StockMaster SET StockAmount = StockAmount + 1 WHERE RecordID = (SELECT "
                         "MIN(RecordID) FROM StockMaster)")},
         "stock quantity against the bills"},
        {"batch units",
         {QStringLiteral("UPDATE StockDetail SET Amount = Amount + 2 WHERE RecordID = (SELECT MIN(RecordID) "
                         "FROM StockDetail)")},
         "stock quantity against its batches"},
        {"cost layer lost",
         {QStringLiteral("DELETE FROM StockCost WHERE RecordID = (SELECT MIN(RecordID) FROM StockCost)")},
         "cost layers against batches"},
        {"handset moved without a bill",
         {QStringLiteral(
             "UPDATE StockDetail SET OrderID = (SELECT MIN(SM.RecordID) FROM StockMaster SM, StockMaster H "
             "WHERE H.RecordID = StockDetail.OrderID AND SM.StorehouseID <> H.StorehouseID) "
             "WHERE RecordID = (SELECT MIN(RecordID) FROM StockDetail WHERE IMEI <> '')")},
         "handset in stock against the bills"},
        {"handset gone",
         {QStringLiteral("DELETE FROM StockCost WHERE RecordID = (SELECT MAX(RecordID) FROM StockCost)"),
          QStringLiteral("DELETE FROM StockDetail WHERE RecordID = (SELECT MIN(RecordID) FROM StockDetail "
                         "WHERE IMEI <> '')")},
         "handset in stock against the bills"},
        {"number gone",
         {QStringLiteral(
             "DELETE FROM StockDetail WHERE RecordID = (SELECT MIN(SD.RecordID) FROM StockDetail SD "
             "JOIN StockMaster SM ON SM.RecordID = SD.OrderID WHERE SM.NumberType IS NOT NULL)")},
         "phone number in stock against the bills"},
        {"number moved without a bill",
         {QStringLiteral(
             "UPDATE StockDetail SET OrderID = (SELECT MIN(SM.RecordID) FROM StockMaster SM, StockMaster H "
             "WHERE H.RecordID = StockDetail.OrderID AND SM.NumberType = H.NumberType AND SM.StorehouseID <> "
             "H.StorehouseID) "
             "WHERE RecordID = (SELECT MIN(SD.RecordID) FROM StockDetail SD JOIN StockMaster SM ON "
             "SM.RecordID = SD.OrderID "
             "WHERE SM.NumberType IS NOT NULL)")},
         "phone number in stock against the bills"},
        {"partner balance",
         {QStringLiteral("UPDATE Client SET FactCost = FactCost + 1 WHERE ClientID = 'K1'")},
         "partner balance FactCost"},
        {"orphan line",
         {keysOff, QStringLiteral("UPDATE ChangeMoneyDetail SET OrderID = 'GONE' WHERE RecordID = (SELECT "
                                  "MIN(RecordID) FROM ChangeMoneyDetail)")},
         "lines without a bill"},
        {"master without lines",
         {QStringLiteral(
             "DELETE FROM ChangeMoneyDetail WHERE OrderID = (SELECT MIN(OrderID) FROM ChangeMoneyMaster)")},
         "bill without lines"},
    };
    // Each damage is planted, checked and rolled back on its own, so damages never stack and each
    // finding belongs to its own damage.
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        db.begin();
        for (const QString &sql : d.sql)
            db.execRaw(sql);
        // The check runs before the rollback, inside the same transaction, so it sees the
        // uncommitted damage.
        const QStringList found = texts(store::CheckBooks(db));
        db.rollback();
        // Matching is by substring; on failure every disagreement found is printed.
        EXPECT_FALSE(found.filter(QString::fromLatin1(d.what)).isEmpty()) << found.join(u'\n').toStdString();
    }
    // Once every damage is rolled back, the books must agree again, showing no damage outlived its
    // transaction.
    EXPECT_EQ(texts(store::CheckBooks(db)), QStringList()) << "the damage was rolled back";
}

// Runs the parameterised test once for each engine.
VELMORA_ON_BOTH_ENGINES(BooksCheckTest);
