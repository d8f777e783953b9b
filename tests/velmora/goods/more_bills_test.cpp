// The returns, the transfer and the overflow family on both engines.
#include "bill_dialogs.h"
#include "dataset.h"
#include "numeric_edit.h"
#include "goods_bills_more.h"
#include "report_preview.h"
#include "small_dialogs.h"
#include "stock_ledger.h"
#include "stock_value.h"
#include "testapp.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

namespace {
// Tests the return, transfer, overflow, loss and gift bills on each engine. It checks stock
// batches, cost layers, partner balances and the master and detail rows a save writes. The fixture
// builds a TestApp for the engine parameter and seeds a second warehouse, clerks E1 and E2 with
// passwords 1 and 2, a supplier S1, a customer K1 whose balance starts at 200, and two goods.
// Helpers post stock in, enter lines as the grid does, queue the save's dialog replies and render
// a warehouse as a string to compare. Replies must be queued before the call that raises those
// dialogs, in the order the dialogs appear.
constexpr int kShop = 1;   // 门市
constexpr int kSecond = 2; // 二仓
} // namespace

// Parameterised by Engine. Each test gets its own TestApp from SetUp, and tests that loop over
// cases call SetUp again to start each case from a fresh shop.
class MoreBillsTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // Assigning a new TestApp destroys the previous one. In the looping tests, the previous
        // case's bill is destroyed at the end of its iteration, before the app it was built on is
        // replaced here.
        app = std::make_unique<TestApp>(GetParam());
        Database &db = app->db();
        // Adds the warehouse that the tests pick by the name 二仓 and address as kSecond.
        db.exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('二仓')"));
        db.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
        // Passwords 1 and 2 are what answerSave and the handler test type. Saved bills are
        // expected to carry E1 unless another clerk is chosen.
        db.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001'),('E2','李四','2','001')"));
        // S1 starts with a balance of 0 and K1 with 200; every balance check in the tests counts
        // from these.
        db.exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES"
                               "('S1','01','供应商甲',0,0,0),('K1','02','客户乙',1,200,0)"));
        db.exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseName, Unit) VALUES"
                               "('PHONE','甲机','台'),('CABLE','数据线','根')"));
        // The print test copies each bill's template into this folder before printing.
        QDir(app->dir.path()).mkpath(QStringLiteral("report"));
    }
    Database &db() { return app->db(); }
    // Posts one incoming batch through the ledger, so each call adds a newer batch and layer after
    // the earlier ones. The handset receipts pass one unit with an IMEI; plain goods leave the
    // IMEI empty.
    void receive(int storehouse, const char *goods, int amount, int cost, const char *imei = "")
    {
        store::StockInLine in;
        in.merchandiseId = QString::fromLatin1(goods);
        in.storehouseId = storehouse;
        in.imei = QString::fromLatin1(imei);
        in.amount = amount;
        in.inCost = Money::fromUnits(cost);
        store::PostStockIn(db(), in);
    }
    // The batches of a goods in a warehouse, oldest first, as "amount@cost" next
    // to the layer of the same position.
    QString stock(int storehouse, const char *goods = "CABLE")
    {
        // Subquery for the head row of these goods in this warehouse. The batch query, the layer
        // query and the on-hand count all key on it.
        const QString head = QStringLiteral("(SELECT RecordID FROM StockMaster WHERE MerchandiseID='%1' AND StorehouseID=%2)")
                                 .arg(QString::fromLatin1(goods))
                                 .arg(storehouse);
        const RowSet b = db().query(QStringLiteral("SELECT Amount, IMEI FROM StockDetail WHERE OrderID=%1 ORDER BY RecordID").arg(head));
        const RowSet l = db().query(QStringLiteral("SELECT InCost FROM StockCost WHERE OrderID=%1 ORDER BY RecordID").arg(head));
        QStringList out;
        // Pairs batch i with layer i and pads the shorter side with '-'. A batch shows its IMEI
        // when it has one, else its amount; a layer shows its cost with no decimals. Receiving 3
        // at 100 and 4 at 120 and then issuing 2 renders as 5:1@100,4@120.
        for (int i = 0; i < std::max(b.size(), l.size()); ++i) {
            const QString imei = i < b.size() ? b.value(i, 1).toString() : QString();
            out << (i < b.size() ? (imei.isEmpty() ? b.value(i, 0).toString() : imei) : QStringLiteral("-")) + QLatin1Char('@') +
                       (i < l.size() ? Money::fromVariant(l.value(i, 0)).toString(0) : QStringLiteral("-"));
        }
        // A missing head row reads as 0, so a warehouse that never held the goods renders as "0:".
        const int onHand = db().scalar(QStringLiteral("SELECT StockAmount FROM StockMaster WHERE RecordID=%1").arg(head)).toInt();
        return QString::number(onHand) + QLatin1Char(':') + out.join(u',');
    }
    // Reads a partner's running balance, which the tests compare with the seeded 0 for S1 and 200
    // for K1.
    Money factCost(const char *client)
    {
        return Money::fromVariant(db().scalar(QStringLiteral("SELECT FactCost FROM Client WHERE ClientID='%1'").arg(QString::fromLatin1(client))));
    }
    // The save's questions: the plain one or the confirmation window, then the password.
    void answerSave(const TFGoodsBill &w, bool password = true)
    {
        // Kinds with plainSaveQuestion ask through a message box, which is answered Ok. The other
        // kinds open a confirmation dialog, which is accepted.
        if (w.kind().plainSaveQuestion)
            app->dialogs.answer(Answer::Ok);
        else
            app->dialogs.onDialog([](QDialog *) { return int(QDialog::Accepted); });
        // The password dialog follows the save question; this types E1's password 1 and clicks
        // Button1. Pass false when no password is asked, as for a transfer whose sending and
        // receiving clerk are the same.
        if (password)
            app->dialogs.onDialog([](QDialog *d) {
                auto *p = static_cast<TFInput_password *>(d);
                p->Edit1->setText(QStringLiteral("1"));
                QTest::mouseClick(p->Button1, Qt::LeftButton);
                return -1;
            });
    }
    // A line stored as the grid stores it when the cursor leaves it.
    bool line(TFGoodsBill &w, const char *goods, int amount, const char *price = nullptr, const char *imei = "")
    {
        w.appendLine(QString::fromLatin1(goods));
        DataSet *l = w.lines();
        // With an IMEI, only the IMEI is set; the sales return test shows the bill then fills
        // Amount with 1 itself.
        if (*imei)
            l->setValue(QStringLiteral("IMEI"), QString::fromLatin1(imei));
        else
            l->setValue(QStringLiteral("Amount"), amount);
        if (price)
            l->setValue(QStringLiteral("Cost"), QString::fromLatin1(price));
        // post throws AbortError when the bill refuses the line. The line stays in edit, which the
        // refusal tests rely on when they correct it or check isEditing.
        try {
            l->post();
            return true;
        } catch (const AbortError &) {
            return false;
        }
    }
    // Cost holds the whole line's value, not a unit price: two units drawn from layers 100 and 120
    // store 220.
    Money lineCost(TFGoodsBill &w, int row)
    {
        return Money::fromVariant(w.lines()->valueAt(row, w.lines()->fieldIndex(QStringLiteral("Cost"))));
    }
    std::unique_ptr<TestApp> app;
};

// One row of the per-kind table: how to build the bill, what to type, and the stock, balances and
// master row expected after the save. The shop and second fields use the stock helper's format.
struct KindCase {
    const char *name;
    std::function<TFGoodsBill *(AppContext &)> make;
    const char *partner; // nullptr: none
    int amount;
    const char *price;   // typed price, nullptr: the default
    const char *settled; // typed settled amount, nullptr: the default
    Money lineValue;     // the stored line's Cost
    const char *shop;    // 门市 after the save
    const char *second;  // 二仓 after the save
    // Balances of S1 and K1 after the save.
    Money supplier, customer;
    const char *master; // a query that finds the master row as written
};

// Every kind starts from 3 units at 100, then 4 at 120, in the shop. Outgoing kinds value the line
// from the oldest layers: a loss of 2 costs 200, and a gift of 4 costs 3×100+120=420, leaving
// 3:3@120. The purchase return settles 50 of 200, so S1 goes to -150. The sales return of 2 at 90
// settles 0, so K1 falls from 200 to 20.
TEST_P(MoreBillsTest, EachKindPostsStockLayersBalanceAndMasterRow)
{
    // s0 and k0 are the untouched starting balances of S1 and K1.
    const Money s0, k0 = Money::fromUnits(200);
    const KindCase cases[] = {
        {"purchase return", [](AppContext &a) -> TFGoodsBill * { return new TFGoods_stock_untread(a); }, "供应商甲", 2, nullptr, "50",
         Money::fromUnits(200), "5:1@100,4@120", "0:", Money::fromUnits(-150), k0,
         "SELECT count(*) FROM BuyReturnMaster WHERE ClientID='S1' AND Cost=50 AND TotalCost=150 AND StorehouseID=1 AND ClerkID='E1'"},
        {"sales return", [](AppContext &a) -> TFGoodsBill * { return new TFGoods_sell_untread(a); }, "客户乙", 2, "90", "0",
         Money::fromUnits(90), "9:3@100,4@120,2@90", "0:", s0, Money::fromUnits(20),
         "SELECT count(*) FROM SellReturnMaster WHERE ClientID='K1' AND Cost=0 AND TotalCost=180"},
        {"transfer", [](AppContext &a) -> TFGoodsBill * { return new TFGoods_remove(a); }, nullptr, 5, nullptr, nullptr, Money(),
         "2:2@120", "5:3@100,2@120", s0, k0,
         "SELECT count(*) FROM ExchangeMaster WHERE OutStorehouseID=1 AND InStorehouseID=2 AND OutClerkID='E1' AND InClerkID='E1'"},
        {"overflow", [](AppContext &a) -> TFGoodsBill * { return new TFGoods_overflow(a); }, nullptr, 2, "80", nullptr,
         Money::fromUnits(80), "9:3@100,4@120,2@80", "0:", s0, k0,
         "SELECT count(*) FROM SpillMaster WHERE StorehouseID=1 AND ClerkID='E1'"},
        {"loss", [](AppContext &a) -> TFGoodsBill * { return new TFGoods_loss(a); }, nullptr, 2, nullptr, nullptr,
         Money::fromUnits(200), "5:1@100,4@120", "0:", s0, k0, "SELECT count(*) FROM LoseMaster WHERE StorehouseID=1"},
        {"gift received", [](AppContext &a) -> TFGoodsBill * { return new TFGoods_gain(a); }, "供应商甲", 1, nullptr, nullptr,
         Money::fromUnits(100), "8:3@100,4@120,1@100", "0:", s0, k0, "SELECT count(*) FROM GainMaster WHERE ClientID='S1'"},
        {"gift given", [](AppContext &a) -> TFGoodsBill * { return new TFGoods_confer(a); }, "客户乙", 4, nullptr, nullptr,
         Money::fromUnits(420), "3:3@120", "0:", s0, k0, "SELECT count(*) FROM LargessMaster WHERE ClientID='K1'"},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the app, so the rows of the previous kind are gone before this kind is seeded.
        SetUp(); // a fresh shop per kind
        receive(kShop, "CABLE", 3, 100);
        receive(kShop, "CABLE", 4, 120);
        std::unique_ptr<TFGoodsBill> w(c.make(app->ctx));
        // Only the transfer receives into the second warehouse. The other kinds leave it at "0:".
        if (auto *t = qobject_cast<TFGoods_remove *>(w.get()))
            t->ComboBox4->setCurrentText(QStringLiteral("二仓"));
        if (c.partner)
            w->Edit1->setText(QString::fromUtf8(c.partner));
        ASSERT_TRUE(line(*w, "CABLE", c.amount, c.price));
        // The line is valued as soon as it is entered, before any save.
        EXPECT_EQ(lineCost(*w, 0), c.lineValue);
        // A typed settled amount replaces the default, which equals the bill total.
        if (c.settled)
            w->NumEdit1->setText(QString::fromLatin1(c.settled));
        answerSave(*w);
        // On failure, the last dialog text is printed to show which check stopped the save.
        ASSERT_TRUE(w->save()) << app->dialogs.lastText().toStdString();
        EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("单据保存成功。"));
        EXPECT_EQ(stock(kShop), QString::fromLatin1(c.shop));
        EXPECT_EQ(stock(kSecond), QString::fromLatin1(c.second));
        EXPECT_EQ(factCost("S1"), c.supplier);
        EXPECT_EQ(factCost("K1"), c.customer);
        // Each master query filters on the columns that kind writes. Exactly one match means the
        // header reached the right table with those values.
        EXPECT_EQ(db().scalar(QString::fromLatin1(c.master)).toInt(), 1);
        const QString detail = w->kind().detailTable;
        // In a fresh database the bill takes the number 00000001, which its detail row carries as
        // OrderID.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE OrderID='00000001' AND Amount=%2").arg(detail).arg(c.amount)).toInt(), 1);
        // Nothing reaches a fund account's own row.
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT FactCost FROM CostAccount"))), Money());
    }
}

// Receipts of 1 at 100 and 4 at 120: a return of 2 spans both layers, 100+120=220, and the settled
// field defaults to that total with two decimals.
TEST_P(MoreBillsTest, IssuingLinesTakeConsecutiveOldestUnits)
{
    receive(kShop, "CABLE", 1, 100);
    receive(kShop, "CABLE", 4, 120);
    {
        TFGoods_stock_untread w(app->ctx);
        w.Edit1->setText(QStringLiteral("供应商甲"));
        ASSERT_TRUE(line(w, "CABLE", 2));
        EXPECT_EQ(lineCost(w, 0), Money::fromUnits(220)); // 100 + 120, the whole line
        EXPECT_EQ(w.NumEdit1->text(), QStringLiteral("220.00"));
    }
    {
        // Two lines of one goods: the second skips the unit the first claims.
        TFGoods_loss w(app->ctx);
        ASSERT_TRUE(line(w, "CABLE", 1));
        ASSERT_TRUE(line(w, "CABLE", 1));
        EXPECT_EQ(lineCost(w, 0), Money::fromUnits(100));
        EXPECT_EQ(lineCost(w, 1), Money::fromUnits(120));
        // The first line grows: the second is valued again.
        w.lines()->moveTo(0);
        w.lines()->edit();
        w.lines()->setValue(QStringLiteral("Amount"), 2);
        w.lines()->post();
        EXPECT_EQ(lineCost(w, 0), Money::fromUnits(220));
        EXPECT_EQ(lineCost(w, 1), Money::fromUnits(120));
        answerSave(w);
        ASSERT_TRUE(w.save());
        // The loss takes 3 of 5 units. The 1-unit batch and the 100 layer go, and 2 units stay
        // against the 120 layer.
        EXPECT_EQ(stock(kShop), QStringLiteral("2:2@120")); // the first layer went with its batch
        // 340 is 220 for the first line plus 120 for the second.
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT sum(TotalCost) FROM LoseDetail"))), Money::fromUnits(340));
    }
}

// Two lines of one unit of the layers 100 and 120; the first is deleted or
// takes other goods: the other line now costs 100, and the bill's total (and
// on the purchase return the amount settled or left owing) is what the save
// takes out.
TEST_P(MoreBillsTest, LinesAfterADeletedOrChangedLineAreValuedAgain)
{
    struct Case {
        const char *name;
        std::function<TFGoodsBill *(AppContext &)> make;
        const char *partner;
        bool changeGoods;    // false: the first line is deleted
        const char *settled; // typed settled amount, nullptr: the default
        Money supplier;      // the supplier's balance after the save
    };
    auto untread = [](AppContext &a) -> TFGoodsBill * { return new TFGoods_stock_untread(a); };
    auto loss = [](AppContext &a) -> TFGoodsBill * { return new TFGoods_loss(a); };
    auto confer = [](AppContext &a) -> TFGoodsBill * { return new TFGoods_confer(a); };
    const Case cases[] = {
        {"purchase return, deleted", untread, "供应商甲", false, nullptr, Money()},
        {"purchase return, deleted, part settled", untread, "供应商甲", false, "30", Money::fromUnits(-70)},
        {"purchase return, other goods", untread, "供应商甲", true, nullptr, Money()},
        {"loss, deleted", loss, nullptr, false, nullptr, Money()},
        {"loss, other goods", loss, nullptr, true, nullptr, Money()},
        {"gift given, deleted", confer, "客户乙", false, nullptr, Money()},
        {"gift given, other goods", confer, "客户乙", true, nullptr, Money()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        receive(kShop, "CABLE", 1, 100);
        receive(kShop, "CABLE", 1, 120);
        // PHONE gives the changed line other goods, valued at its single 1000 layer, so the cable
        // line falls back to the first cable layer.
        receive(kShop, "PHONE", 1, 1000);
        std::unique_ptr<TFGoodsBill> w(c.make(app->ctx));
        w->show();
        if (c.partner)
            w->Edit1->setText(QString::fromUtf8(c.partner));
        ASSERT_TRUE(line(*w, "CABLE", 1));
        ASSERT_TRUE(line(*w, "CABLE", 1));
        ASSERT_EQ(lineCost(*w, 1), Money::fromUnits(120));
        w->lines()->moveTo(0);
        if (c.changeGoods) {
            // setLineGoods followed by storeLine replaces the first line's goods, as the grid
            // would when the row is stored.
            w->setLineGoods(QStringLiteral("PHONE"));
            ASSERT_TRUE(w->storeLine());
            EXPECT_EQ(lineCost(*w, 0), Money::fromUnits(1000));
        } else {
            // The Ok answer is queued for the delete confirmation that the click raises.
            app->dialogs.answer(Answer::Ok);
            QTest::mouseClick(w->DeleteButton, Qt::LeftButton);
            EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("是否确定删除？"));
            ASSERT_EQ(w->lines()->recordCount(), 1);
        }
        // After a goods change the cable line stays at row 1; after a delete it moves up to row 0.
        const int cable = c.changeGoods ? 1 : 0;
        EXPECT_EQ(lineCost(*w, cable), Money::fromUnits(100));
        EXPECT_EQ(Money::fromVariant(w->lines()->valueAt(cable, w->lines()->fieldIndex(QStringLiteral("TotalCost")))),
                  Money::fromUnits(100));
        // 1100 is PHONE's 1000 plus the cable's 100; after a delete only the 100 is left.
        const Money total = Money::fromUnits(c.changeGoods ? 1100 : 100);
        EXPECT_EQ(w->total(), total);
        // The settled field follows the revalued total on kinds that carry money.
        if (w->kind().hasMoney) {
            EXPECT_EQ(w->NumEdit1->text(), total.toString(2));
        }
        if (c.settled)
            w->NumEdit1->setText(QString::fromLatin1(c.settled));
        answerSave(*w);
        ASSERT_TRUE(w->save()) << app->dialogs.lastText().toStdString();
        // In every case one cable unit leaves, from the oldest batch and layer.
        EXPECT_EQ(stock(kShop), QStringLiteral("1:1@120")); // the 100 layer went
        EXPECT_EQ(stock(kShop, "PHONE"), QString::fromLatin1(c.changeGoods ? "0:" : "1:1@1000"));
        const QString detail = w->kind().detailTable;
        EXPECT_EQ(Money::fromVariant(db().scalar(QStringLiteral("SELECT sum(TotalCost) FROM %1").arg(detail))), total);
        EXPECT_EQ(factCost("S1"), c.supplier);
        if (w->kind().hasMoney) {
            // The master stores the settled amount in Cost and the rest in TotalCost. Typing 30
            // against a total of 100 writes Cost=30 and TotalCost=70, and S1 ends at -70.
            const Money settled = c.settled ? Money::parse(QString::fromLatin1(c.settled)) : total;
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Cost=%2 AND TotalCost=%3")
                                      .arg(w->kind().masterTable, settled.toString(2), (total - settled).toString(2)))
                          .toInt(),
                      1);
        }
    }
}

// 150 one-unit receipts, costing 1 to 150, leave 150 batches and 150 layers.
TEST_P(MoreBillsTest, ALineSpanningManyBatchesIsValuedAndPostedWhole)
{
    // More batches than the ledger reads at once.
    for (int cost = 1; cost <= 150; ++cost)
        receive(kShop, "CABLE", 1, cost);
    // An issue of 140 cable units from the shop.
    store::StockOutLine out{QStringLiteral("CABLE"), kShop, QString(), 140, QStringLiteral("数据线")};
    // Units 6..145: costs 6 + ... + 145.
    EXPECT_EQ(store::ValueStockLine(db(), out, 5, false).cost, Money::fromUnits((6 + 145) * 140 / 2));
    // Valued from the first unit: 1+…+140 = 141×140/2 = 9870.
    EXPECT_EQ(store::LineOutCost(db(), out), Money::fromUnits(141 * 140 / 2));
    // The move and the later issue run in one transaction, committed before the stock is read.
    Transaction tx(db());
    store::StockMoveLine move{QStringLiteral("CABLE"), kShop, kSecond, QString(), QString(), 0, 140, QStringLiteral("数据线")};
    // Moving the same 140 units to the second warehouse returns the same 9870.
    EXPECT_EQ(store::MoveStockLine(db(), move), Money::fromUnits(141 * 140 / 2));
    out.amount = 5;
    // The next five units are numbers 141 to 145, 715 in all.
    EXPECT_EQ(store::PostStockOut(db(), out), Money::fromUnits(141 + 142 + 143 + 144 + 145));
    tx.commit();
    // Only the batches and layers costing 146 to 150 stay in the shop.
    EXPECT_EQ(stock(kShop), QStringLiteral("5:1@146,1@147,1@148,1@149,1@150"));
    // The second warehouse receives one layer per moved unit, 140 in all.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM StockCost WHERE OrderID=(SELECT RecordID FROM StockMaster WHERE StorehouseID=2)")).toInt(), 140);
}

// Two handsets costing 1000 and 1100. Returning the younger handset still costs the oldest layer,
// 1000, so the shop keeps handset 860001 paired with the 1100 layer.
TEST_P(MoreBillsTest, AHandsetLineCostsTheOldestLayerWhicheverHandsetGoes)
{
    receive(kShop, "PHONE", 1, 1000, "860001");
    receive(kShop, "PHONE", 1, 1100, "860002");
    TFGoods_stock_untread w(app->ctx);
    w.Edit1->setText(QStringLiteral("供应商甲"));
    ASSERT_TRUE(line(w, "PHONE", 1, nullptr, "860002"));
    EXPECT_EQ(lineCost(w, 0), Money::fromUnits(1000));
    answerSave(w);
    ASSERT_TRUE(w.save());
    EXPECT_EQ(stock(kShop, "PHONE"), QStringLiteral("1:860001@1100"));
}

// Five units at 100 in the shop and five at 150 in the second warehouse. Switching ComboBox1 to
// the second warehouse revalues the 2-unit line from 200 to 300, in Cost and in TotalCost alike.
TEST_P(MoreBillsTest, ChangingTheWarehouseAfterEntryRevaluesTheLines)
{
    receive(kShop, "CABLE", 5, 100);
    receive(kSecond, "CABLE", 5, 150);
    TFGoods_confer w(app->ctx);
    w.Edit1->setText(QStringLiteral("客户乙"));
    ASSERT_TRUE(line(w, "CABLE", 2));
    EXPECT_EQ(lineCost(w, 0), Money::fromUnits(200));
    w.ComboBox1->setCurrentText(QStringLiteral("二仓"));
    EXPECT_EQ(lineCost(w, 0), Money::fromUnits(300));
    EXPECT_EQ(Money::fromVariant(w.lines()->valueAt(0, w.lines()->fieldIndex(QStringLiteral("TotalCost")))), Money::fromUnits(300));
}

TEST_P(MoreBillsTest, GoodsAbsentFromTheWarehouseIsRefusedAtEntryWithTwoBlanks)
{
    // A head row with a batch but no cost layer: the purchase return counts it as absent.
    db().exec(QStringLiteral("INSERT INTO StockMaster(MerchandiseID, StorehouseID, StockAmount) VALUES('CABLE', 1, 3)"));
    // Gives that head row a single 3-unit batch with an empty IMEI and SN.
    db().exec(QStringLiteral("INSERT INTO StockDetail(OrderID, IMEI, SN, Amount) SELECT RecordID, '', '', 3 FROM StockMaster"));
    // The IMEI slot of the refusal is empty, leaving two spaces in the text.
    const QString refusal = QStringLiteral("库存中没有商品名称为数据线,IMEI号为  的商品。");
    struct Case {
        const char *name;
        std::function<TFGoodsBill *(AppContext &)> make;
        int storehouseIndex;
        bool refused;
    } cases[] = {
        {"purchase return, no layers", [](AppContext &a) -> TFGoodsBill * { return new TFGoods_stock_untread(a); }, 0, true},
        {"loss, no layers", [](AppContext &a) -> TFGoodsBill * { return new TFGoods_loss(a); }, 0, false},
        {"gift given, other warehouse", [](AppContext &a) -> TFGoodsBill * { return new TFGoods_confer(a); }, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TFGoodsBill> w(c.make(app->ctx));
        // Index 1 selects the second warehouse, where no cable is held.
        w->ComboBox1->setCurrentIndex(c.storehouseIndex);
        // Clearing the recorded questions makes lastText empty when the line raises no dialog.
        app->dialogs.asked.clear();
        // A refused line returns false and shows the refusal. The loss accepts a batch with no
        // layer and shows nothing.
        EXPECT_EQ(line(*w, "CABLE", 1), !c.refused);
        EXPECT_EQ(app->dialogs.lastText(), c.refused ? refusal : QString());
        EXPECT_EQ(w->lines()->isEditing(), c.refused); // kept in edit for correction
    }
}

TEST_P(MoreBillsTest, ATransferMovesEachLayerTouchedAndAHandsetByItsOldestLayer)
{
    receive(kShop, "PHONE", 1, 1000, "860001");
    receive(kShop, "PHONE", 1, 1100, "860002");
    receive(kShop, "CABLE", 3, 100);
    TFGoods_remove w(app->ctx);
    // The sending warehouse is ComboBox3 and the receiving one ComboBox4.
    EXPECT_EQ(w.sendingStorehouse()->objectName(), QStringLiteral("ComboBox3"));
    EXPECT_EQ(w.ComboBox4->objectName(), QStringLiteral("ComboBox4"));
    // Same warehouse: the units come back as new batches at the end.
    ASSERT_TRUE(line(w, "CABLE", 2));
    ASSERT_TRUE(line(w, "PHONE", 1, nullptr, "860002"));
    answerSave(w);
    ASSERT_TRUE(w.save());
    // Of the 3 at 100, 1 stays in the old batch, and the 2 moved come back as a new batch at 100.
    EXPECT_EQ(stock(kShop), QStringLiteral("3:1@100,2@100"));
    // Handset 860002 leaves with the oldest layer, 1000, and returns as a new batch carrying it.
    // The shop's layers therefore read 1100, then 1000.
    EXPECT_EQ(stock(kShop, "PHONE"), QStringLiteral("2:860001@1100,860002@1000"));

    w.ComboBox4->setCurrentText(QStringLiteral("二仓"));
    // The same window makes a second bill. Handset 860001 now pairs with the oldest layer, 1100,
    // which moves with it.
    ASSERT_TRUE(line(w, "PHONE", 1, nullptr, "860001"));
    answerSave(w, false); // the same clerks: no password
    ASSERT_TRUE(w.save());
    EXPECT_EQ(stock(kSecond, "PHONE"), QStringLiteral("1:860001@1100"));
}

// Four units are asked of three. The save fails with the shortage message, no stock leaves the
// shop, no head row appears in the second warehouse and no transfer master is written. The line
// stays on the bill for correction.
TEST_P(MoreBillsTest, ARefusedTransferLineLeavesBothWarehousesAlone)
{
    receive(kShop, "CABLE", 3, 100);
    TFGoods_remove w(app->ctx);
    w.ComboBox4->setCurrentText(QStringLiteral("二仓"));
    ASSERT_TRUE(line(w, "CABLE", 4));
    answerSave(w);
    EXPECT_FALSE(w.save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("库存商品数据线的数量少于发货数量。"));
    EXPECT_EQ(stock(kShop), QStringLiteral("3:3@100"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM StockMaster WHERE StorehouseID=2")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM ExchangeMaster")).toInt(), 0);
    EXPECT_EQ(w.lines()->recordCount(), 1);
}

TEST_P(MoreBillsTest, TheTransferChecksBothClerksAndAsksAgainWhenEitherChanges)
{
    receive(kShop, "CABLE", 3, 100);
    TFGoods_remove w(app->ctx);
    w.ComboBox4->setCurrentText(QStringLiteral("二仓"));
    ASSERT_TRUE(line(w, "CABLE", 1));
    // An empty receiver fails the header check, raised after the plain save question.
    w.ReceiverBox->setEditText(QString());
    app->dialogs.answer(Answer::Ok);
    EXPECT_FALSE(w.save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("请选择收货人。"));
    EXPECT_EQ(app->dialogs.asked.first().icon, MsgIcon::Information); // the plain question
    EXPECT_EQ(app->dialogs.asked.first().text, QStringLiteral("是否确定保存？"));

    // A receiver typed and saved without leaving the box is the one saved.
    w.ReceiverBox->setEditText(QStringLiteral("E2"));
    // Queues the save question and E1's password.
    answerSave(w);
    ASSERT_TRUE(w.save());
    // The typed ID is resolved at save: E2 is stored, and the box then shows that clerk's name.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT InClerkID FROM ExchangeMaster")).toString(), QStringLiteral("E2"));
    EXPECT_EQ(w.ReceiverBox->currentText(), QStringLiteral("李四"));

    // Changing the receiver after a save asks the sending clerk's password again.
    EXPECT_FALSE(w.passwordPending());
    w.ReceiverBox->setEditText(QStringLiteral("张三"));
    EXPECT_TRUE(w.passwordPending());
}

// Each case leaves a header field empty or names an unknown partner, and expects that kind's own
// wording. A failed check writes no master row.
TEST_P(MoreBillsTest, HeaderChecksSpeakOfEachKindsPartnerAndWarehouse)
{
    receive(kShop, "CABLE", 3, 100);
    struct Case {
        std::function<TFGoodsBill *(AppContext &)> make;
        const char *partner;
        bool withLine;
        const char *message;
    } cases[] = {
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_gain(a); }, "", true, "请选择赠送单位。"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_gain(a); }, "无此单位", true, "往来单位中没有该赠送单位。"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_confer(a); }, "", true, "请选择获赠单位。"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_confer(a); }, "无此单位", true, "往来单位中没有该获赠单位。"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_loss(a); }, "", false, "请输入商品资料。"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_stock_untread(a); }, "", true, "请选择供应商，便于应收应付统计。"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_sell_untread(a); }, "无此单位", true, "往来单位中没有该客户名称。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        std::unique_ptr<TFGoodsBill> w(c.make(app->ctx));
        w->Edit1->setText(QString::fromUtf8(c.partner));
        if (c.withLine) {
            // Incoming kinds get a price of 100 so that the line itself is accepted and only the
            // header check fails.
            ASSERT_TRUE(line(*w, "CABLE", 1, w->kind().flow == StockFlow::In ? "100" : nullptr));
        }
        answerSave(*w);
        EXPECT_FALSE(w->save());
        EXPECT_EQ(app->dialogs.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(w->kind().masterTable)).toInt(), 0);
    }
}

// ComboBox2 holds the handler. The ID typed there is resolved at save, so the password asked for
// is E2's 2 rather than E1's 1, and the master row carries E2.
TEST_P(MoreBillsTest, AHandlerTypedAndSavedAtOnceIsTheOneSaved)
{
    receive(kShop, "CABLE", 3, 100);
    TFGoods_overflow w(app->ctx);
    ASSERT_TRUE(line(w, "CABLE", 1, "100"));
    w.ComboBox2->setEditText(QStringLiteral("E2")); // Ctrl+S without leaving the box
    // The save question is answered Ok before E2's password is typed.
    app->dialogs.answer(Answer::Ok);
    app->dialogs.onDialog([](QDialog *d) {
        auto *p = static_cast<TFInput_password *>(d);
        p->Edit1->setText(QStringLiteral("2")); // 李四's password
        QTest::mouseClick(p->Button1, Qt::LeftButton);
        return -1;
    });
    ASSERT_TRUE(w.save());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ClerkID FROM SpillMaster")).toString(), QStringLiteral("E2"));
    EXPECT_EQ(w.ComboBox2->currentText(), QStringLiteral("李四"));
}

TEST_P(MoreBillsTest, TheTransfersBatchEntryAppendsOneHandsetPerConfirm)
{
    receive(kShop, "PHONE", 1, 1000, "860001");
    receive(kShop, "PHONE", 1, 1100, "860002");
    TFGoods_remove w(app->ctx);
    EXPECT_FALSE(w.BatchButton->isHidden());
    // The callback drives the batch dialog while batchAdd runs it.
    app->dialogs.onDialog([](QDialog *d) {
        auto *dlg = qobject_cast<TFAdd_remove *>(d);
        EXPECT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("增加商品资料"));
        // Confirming without goods is refused and raises the empty-name message checked after
        // batchAdd.
        EXPECT_FALSE(dlg->confirm()); // no goods yet
        dlg->GoodsID->setText(QStringLiteral("PHONE"));
        // goodsChanged looks up the typed ID and fills in the goods name.
        dlg->goodsChanged();
        EXPECT_EQ(dlg->GoodsName->text(), QStringLiteral("甲机"));
        dlg->Memo->setPlainText(QStringLiteral("调往二仓"));
        // Each confirm appends one line with that IMEI, that SN and the shared memo, then clears
        // IMEI and SN for the next handset.
        for (const char *imei : {"860001", "860002"}) {
            dlg->IMEI->setText(QString::fromLatin1(imei));
            dlg->SN->setText(QStringLiteral("S-") + QString::fromLatin1(imei));
            EXPECT_TRUE(dlg->confirm());
            EXPECT_TRUE(dlg->IMEI->text().isEmpty());
            EXPECT_TRUE(dlg->SN->text().isEmpty());
        }
        dlg->IMEI->setText(QStringLiteral("869999")); // not in stock: refused by the line checks
        EXPECT_FALSE(dlg->confirm());
        EXPECT_EQ(dlg->IMEI->text(), QStringLiteral("869999"));
        // Rejecting closes the dialog, and the two confirmed lines stay on the bill.
        return int(QDialog::Rejected);
    });
    w.batchAdd();
    EXPECT_TRUE(app->dialogs.texts().contains(QStringLiteral("商品名称不能为空。")));
    ASSERT_EQ(w.lines()->recordCount(), 2);
    w.lines()->last();
    EXPECT_EQ(w.lines()->text(QStringLiteral("IMEI")), QStringLiteral("860002"));
    EXPECT_EQ(w.lines()->text(QStringLiteral("SN")), QStringLiteral("S-860002"));
    EXPECT_EQ(w.lines()->text(QStringLiteral("Remark")), QStringLiteral("调往二仓"));
    // Each handset line from batch entry has amount 1.
    EXPECT_EQ(w.lines()->integer(QStringLiteral("Amount")), 1);
    // The other bills of this family have no batch entry.
    TFGoods_loss loss(app->ctx);
    EXPECT_TRUE(loss.BatchButton->isHidden());
}

TEST_P(MoreBillsTest, ASalesReturnTakesBackOnlyHandsetsNotInStock)
{
    receive(kShop, "PHONE", 1, 1000, "860001");
    TFGoods_sell_untread w(app->ctx);
    w.Edit1->setText(QStringLiteral("客户乙"));
    // A handset already in stock cannot be taken back. The line is refused and left in edit.
    EXPECT_FALSE(line(w, "PHONE", 1, "800", "860001"));
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("库存中已经有该IMEI号。"));
    // Correcting the IMEI in the still-open line lets it post.
    w.lines()->setValue(QStringLiteral("IMEI"), QStringLiteral("860009"));
    w.lines()->post();
    EXPECT_EQ(w.lines()->integer(QStringLiteral("Amount")), 1);
    EXPECT_TRUE(w.lines()->boolean(QStringLiteral("Largess")));
    EXPECT_TRUE(w.lines()->boolean(QStringLiteral("PaymentStates")));
    // Settling the full 800 leaves K1 at its starting 200.
    w.NumEdit1->setText(QStringLiteral("800"));
    answerSave(w);
    ASSERT_TRUE(w.save());
    EXPECT_EQ(stock(kShop, "PHONE"), QStringLiteral("2:860001@1000,860009@800")); // at the refund price
    EXPECT_EQ(factCost("K1"), Money::fromUnits(200));                                   // paid in full
}

TEST_P(MoreBillsTest, TheSaleRecordButtonShowsTheLatestSaleOfTheLinesHandset)
{
    // Two sales of handset 860001, X1 then X2, both with the same sale date.
    for (const char *bill : {"X1", "X2"}) {
        db().exec(QStringLiteral("INSERT INTO SellMaster(OrderID, SellDate, StorehouseID, ClientID, ClerkID) VALUES(:o, '2026-12-01', 1, 'K1', 'E1')"),
                  {{QStringLiteral("o"), QString::fromLatin1(bill)}});
        db().exec(QStringLiteral("INSERT INTO SellDetail(OrderID, MerchandiseID, MerchandiseName, IMEI, Amount) VALUES(:o, 'PHONE', '甲机', '860001', 1)"),
                  {{QStringLiteral("o"), QString::fromLatin1(bill)}});
    }
    TFGoods_sell_untread w(app->ctx);
    ASSERT_TRUE(line(w, "PHONE", 1, "800", "860001"));
    auto *button = w.findChild<QPushButton *>(QStringLiteral("SellDataButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("销售资料"));
    QString shown;
    app->dialogs.onDialog([&shown](QDialog *d) {
        // Captures the value the client data dialog shows under that caption, then rejects the
        // dialog.
        shown = static_cast<TFGoods_client_data *>(d)->shown(QStringLiteral("销售单据号"));
        return int(QDialog::Rejected);
    });
    button->click();
    // X2, the later of the two bills, is the one shown.
    EXPECT_EQ(shown, QStringLiteral("X2"));
}

TEST_P(MoreBillsTest, EachBillPrintsThroughItsTemplateWithItsHeader)
{
    receive(kShop, "CABLE", 3, 100);
    struct Case {
        std::function<TFGoodsBill *(AppContext &)> make;
        const char *header; // a header text of the printed bill
    } cases[] = {
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_stock_untread(a); }, "发货仓库：门市"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_sell_untread(a); }, "收货仓库：门市"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_overflow(a); }, "收货仓库：门市"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_loss(a); }, "经手人：张三"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_gain(a); }, "赠送单位：供应商甲"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_confer(a); }, "获赠单位：供应商甲"},
        // The transfer: StoreName the receiving side, Client the sending warehouse, Account the sending clerk.
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_remove(a); }, "收货仓库：二仓"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_remove(a); }, "发货仓库：门市"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_remove(a); }, "收货人：李四"},
        {[](AppContext &a) -> TFGoodsBill * { return new TFGoods_remove(a); }, "发货人：张三"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TFGoodsBill> w(c.make(app->ctx));
        SCOPED_TRACE(c.header);
        // The transfer receives into the second warehouse with E2 as receiver, so its headers name
        // both sides.
        if (auto *t = qobject_cast<TFGoods_remove *>(w.get())) {
            t->ComboBox4->setCurrentText(QStringLiteral("二仓"));
            t->ReceiverBox->setCurrentText(QStringLiteral("李四"));
        }
        // Every kind with a partner gets S1 here, so the gift-given header also names the
        // supplier.
        if (w->kind().hasPartner)
            w->Edit1->setText(QStringLiteral("供应商甲"));
        // Incoming kinds get a price of 100 so the line posts.
        ASSERT_TRUE(line(*w, "CABLE", 1, w->kind().flow == StockFlow::In ? "100" : nullptr));
        // Each kind names its own template; the test copies it into the app's report folder before
        // printing.
        const QString file = w->kind().reportName + QStringLiteral(".html");
        QFile::copy(QStringLiteral(VELMORA_REPORT_DIR "/") + file, app->dir.filePath(QStringLiteral("report/")) + file);
        QString text;
        // The preview dialog is intercepted, and its rendered document is read as plain text.
        app->dialogs.onDialog([&text](QDialog *d) {
            text = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
            return int(QDialog::Rejected);
        });
        w->print();
        EXPECT_TRUE(text.contains(QStringLiteral("数据线"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.header))) << text.toStdString();
    }
}

// Instantiates the suite for the engines the macro covers.
VELMORA_ON_BOTH_ENGINES(MoreBillsTest);
