// 号码顾客资料 on both engines: the sold numbers with a customer found by
// whole days and literal text, the customer corrected in Buyer, and the sale
// shown read-only.
#include "dataset.h"
#include "date_range.h"
#include "dbgrid.h"
#include "list_window.h"
#include "number_client.h"
#include "report_panel.h"
#include "testapp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

// Each test gets a fresh TestApp on the engine in GetParam(), seeded with the rows below.
// VELMORA_ON_BOTH_ENGINES at the end runs every case once per engine.
class NumberClientTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        // Seed rows: two number types, one department and clerk E1, and two buyers, one of whose
        // names holds an underscore so that literal matching can be checked. There are two sale
        // headers: S1 late on 10 Dec with a Resume, and S2 on the morning of 11 Dec.
        for (const char *sql : {
                 "INSERT INTO NumberType(NumberType) VALUES('神州行')",
                 "INSERT INTO NumberType(NumberType) VALUES('全球通')",
                 "INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')",
                 "INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001')",
                 "INSERT INTO Buyer(BuyerName, IDCard, Phone) VALUES('王五', '110', '8888')",
                 "INSERT INTO Buyer(BuyerName, IDCard, Phone) VALUES('赵_六', '120', '9999')",
                 "INSERT INTO NumberSellMaster(OrderID, BuyDate, StorehouseID, ClerkID, Resume) "
                 "VALUES('S1', '2026-12-10 23:30:00', 1, 'E1', '上午')",
                 "INSERT INTO NumberSellMaster(OrderID, BuyDate, StorehouseID, ClerkID) VALUES('S2', '2026-12-11 09:00:00', 1, 'E1')",
             })
            app->db().exec(QString::fromUtf8(sql));
        // Three sale lines. 13900000002 has no buyer and must stay out of the list. 1390000%003
        // holds a percent sign and belongs to the underscore buyer.
        line("S1", "13900000001", "神州行", "王五", "50");
        line("S1", "13900000002", "全球通", nullptr, "60");
        line("S2", "1390000%003", "神州行", "赵_六", "70");
    }
    // Inserts one NumberSellDetail row with SN 'K' and clerk E1, taking BuyerID from the Buyer row
    // with the given name. With a null buyer no Buyer row matches, so the subquery leaves BuyerID
    // NULL.
    void line(const char *order, const char *number, const char *type, const char *buyer, const char *cost)
    {
        app->db().exec(QStringLiteral("INSERT INTO NumberSellDetail(OrderID, Number, SN, NumberType, ClerkID, Cost, BuyerID) "
                                      "VALUES(:o, :n, 'K', :t, 'E1', :c, (SELECT BuyerID FROM Buyer WHERE BuyerName = :b))"),
                       {{QStringLiteral("o"), QString::fromLatin1(order)},
                        {QStringLiteral("n"), QString::fromLatin1(number)},
                        {QStringLiteral("t"), QString::fromUtf8(type)},
                        {QStringLiteral("c"), QString::fromLatin1(cost)},
                        {QStringLiteral("b"), buyer ? QVariant(QString::fromUtf8(buyer)) : QVariant(QString())}});
    }
    // Returns the Number column of every record in the window's clients() dataset, in dataset
    // order, as the list the tests compare against.
    QStringList found(TFNumber_operation_client &w)
    {
        QStringList out;
        DataSet *ds = w.clients();
        for (int r = 0; r < ds->recordCount(); ++r)
            out << sqlvalue::toString(ds->valueAt(r, ds->fieldIndex(QStringLiteral("Number"))));
        return out;
    }

    std::unique_ptr<TestApp> app;
};

// Opening the window with no filter touched lists only the two lines that have a customer, and
// asks no dialog on the way.
TEST_P(NumberClientTest, OpensListingEverySoldNumberWithACustomer)
{
    TFNumber_operation_client w(app->ctx);
    EXPECT_EQ(found(w), (QStringList{"13900000001", "1390000%003"}));
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
}

TEST_P(NumberClientTest, SearchesByWholeDaysAndLiteralText)
{
    TFNumber_operation_client w(app->ctx);
    ReportPanel *s = w.search();
    // The same DateRangeEntry is reset for every case; its filter's check box is never touched by
    // the loop below.
    DateRangeEntry *dates = s->filter(u"dates")->dates;
    dates->setDates(QDate(2026, 12, 10), QDate(2026, 12, 10));
    // key names the one filter ticked for the case (nullptr ticks none), and text goes into that
    // filter's combo or edit. wholeRange picks 10–11 Dec instead of 10 Dec alone. For example, 10
    // Dec alone must still take in S1 at 23:30, so the end bound covers the whole last day, while
    // S2 at 09:00 on the 11th stays out.
    struct Case {
        const char *name;
        const char *key; // the ticked filter, if any
        const char *text;
        bool wholeRange;
        QStringList numbers;
    } cases[] = {
        {"the last day to its end", nullptr, "", false, {"13900000001"}},
        {"both days", nullptr, "", true, {"13900000001", "1390000%003"}},
        {"percent literally", "number", "%", true, {"1390000%003"}},
        {"number fragment", "number", "0001", true, {"13900000001"}},
        {"Latin case ignored", "sn", "k", true, {"13900000001", "1390000%003"}},
        {"underscore literally", "buyer", "_", true, {"1390000%003"}},
        {"quote", "buyer", "王'", true, {}},
        {"type", "type", "神州行", true, {"13900000001", "1390000%003"}},
        {"clerk", "clerk", "张", true, {"13900000001", "1390000%003"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dates->setDates(QDate(2026, 12, 10), c.wholeRange ? QDate(2026, 12, 11) : QDate(2026, 12, 10));
        // Ticks only the case's filter and unticks every other one, so a condition from an earlier
        // case cannot carry over.
        for (const ReportPanel::FilterWidgets &f : s->widgets)
            if (f.key != QLatin1String("dates"))
                f.check->setChecked(c.key && f.key == QLatin1String(c.key));
        // A filter with a combo gets the text as its current text, and any other filter gets it in
        // its line edit; with no key nothing is typed.
        if (ReportPanel::FilterWidgets *f = c.key ? s->filter(QString::fromLatin1(c.key)) : nullptr) {
            if (f->combo)
                f->combo->setCurrentText(QString::fromUtf8(c.text));
            else
                f->edit->setText(QString::fromUtf8(c.text));
        }
        // Cleared so that lastText() reflects only the dialogs raised by this find.
        app->dialogs.asked.clear();
        w.find();
        EXPECT_EQ(found(w), c.numbers);
        // A search with no rows must raise the no-records message, as in the quote case. One that
        // finds rows must leave lastText() empty.
        EXPECT_EQ(app->dialogs.lastText(), c.numbers.isEmpty() ? QStringLiteral("没有符合条件的记录。") : QString());
    }
}

TEST_P(NumberClientTest, SavesTheCustomerAndShowsTheSale)
{
    TFNumber_operation_client w(app->ctx);
    // The whole of December covers both sale headers, so every line with a customer is listed.
    w.search()->filter(u"dates")->dates->setDates(QDate(2026, 12, 1), QDate(2026, 12, 31));
    w.find();
    DataSet *ds = w.clients();
    // The edit goes into the dataset row of 王五's number. saveClients() then has to write the Phone
    // back to that buyer's Buyer row and leave the other buyer's Phone at 9999.
    ASSERT_TRUE(ds->locate(QStringLiteral("Number"), QStringLiteral("13900000001")));
    ds->edit();
    ds->setValue(QStringLiteral("Phone"), QStringLiteral("6666"));
    ds->post();
    EXPECT_TRUE(w.saveClients());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("保存成功。"));
    EXPECT_EQ(app->db().scalar(QStringLiteral("SELECT Phone FROM Buyer WHERE BuyerName='王五'")).toString(), QStringLiteral("6666"));
    EXPECT_EQ(app->db().scalar(QStringLiteral("SELECT Phone FROM Buyer WHERE BuyerName='赵_六'")).toString(), QStringLiteral("9999"));

    // showBill() acts on the current record, so the cursor is placed on 13900000001 again before
    // the bill is opened.
    ASSERT_TRUE(ds->locate(QStringLiteral("Number"), QStringLiteral("13900000001")));
    int lines = -1;
    QString header;
    // The dialog hook treats the shown dialog as a Tdjzl_Form and reads its line count and four
    // header fields. It then returns Rejected so that showBill() returns and the checks can run.
    app->dialogs.onDialog([&](QDialog *d) {
        auto *f = static_cast<Tdjzl_Form *>(d);
        lines = f->lines()->recordCount();
        header = f->shown(QStringLiteral("单据号")) + u'|' + f->shown(QStringLiteral("销售日期")) + u'|' +
                 f->shown(QStringLiteral("经手人")) + u'|' + f->shown(QStringLiteral("摘要"));
        return int(QDialog::Rejected);
    });
    w.showBill();
    // S1 has two lines, the buyerless one included. The header joins the order ID, the date
    // without its 23:30 time, the clerk name found through E1, and the Resume text.
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(header, QStringLiteral("S1|2026-12-10|张三|上午"));
}

} // namespace

// Instantiates every TEST_P above once per engine.
VELMORA_ON_BOTH_ENGINES(NumberClientTest);
