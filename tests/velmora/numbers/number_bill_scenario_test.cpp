// A day with the number bills through their windows, on both engines: a type
// set up, 20 numbers stocked in by batch, 5 transferred, 3 sold with a
// salesperson and a customer, 1 written off; the searches and the stock
// statistics then agree with it, and a second sale of a sold number is refused.
#include "dataset.h"
#include "dbgrid.h"
#include "number_add.h"
#include "number_bill_window.h"
#include "number_find.h"
#include "number_select.h"
#include "number_stat.h"
#include "number_type.h"
#include "small_dialogs.h"
#include "testapp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Each test gets a TestApp on its engine, plus the rows the day needs: the transfer target 一店二楼,
// department 001, clerk E1 with password '1', and customer 王五.
class NumberBillScenarioTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        for (const char *sql : {"INSERT INTO Storehouse(StorehouseName) VALUES('一店二楼')",
                                "INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')",
                                "INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001')",
                                "INSERT INTO Buyer(BuyerName) VALUES('王五')"})
            app->db().exec(QString::fromUtf8(sql));
    }
    // Queues an Ok answer for the save question and handles the password dialog by typing E1's
    // password '1' and clicking Button1.
    void answerSave()
    {
        app->dialogs.answer(Answer::Ok);
        app->dialogs.onDialog([](QDialog *d) {
            auto *p = static_cast<TFInput_password *>(d);
            p->Edit1->setText(QStringLiteral("1"));
            QTest::mouseClick(p->Button1, Qt::LeftButton);
            return -1;
        });
    }
    // The selection dialog with its first `n` numbers chosen.
    void choose(TFNumberBill &w, int n)
    {
        app->dialogs.onDialog([n](QDialog *d) {
            auto *s = static_cast<TFNumber_select_number *>(d);
            auto *view = s->DBGridEh1->view();
            // The selection is cleared first so that exactly rows 0 to n-1 are chosen.
            view->clearSelection();
            for (int r = 0; r < n; ++r)
                view->selectionModel()->select(view->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            QTest::mouseClick(s->OkButton, Qt::LeftButton);
            return -1;
        });
        w.addLine();
    }
    void save(TFNumberBill &w)
    {
        answerSave();
        // On failure, every dialog text shown is joined with '|' into the message, to show why the
        // save stopped.
        ASSERT_TRUE(w.save()) << app->dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("单据保存成功。"));
    }
    // Unticks every filter checkbox that has one, so the report runs over all rows.
    static void runUnticked(TFReport &w)
    {
        w.show();
        for (TFReport::FilterWidgets &f : w.filterWidgets())
            if (f.check)
                f.check->setChecked(false);
        w.run();
    }
    // Collects one field's display text from every summary row, in row order.
    static QStringList column(TFReport &w, const char *field)
    {
        QStringList out;
        for (int r = 0; r < w.summary->recordCount(); ++r)
            out << w.summary->displayText(r, w.summary->fieldIndex(QString::fromLatin1(field)));
        return out;
    }

    std::unique_ptr<TestApp> app;
};

TEST_P(NumberBillScenarioTest, ADayOfNumberBillsAddsUpEverywhere)
{
    {
        TFNumber_type types(app->ctx);
        types.types()->append();
        types.types()->setValue(QStringLiteral("NumberType"), QStringLiteral("神州行"));
        // The type window is scoped so it is gone before the bill windows read the type list.
        ASSERT_TRUE(types.saveType());
    }
    TFNumber_operation_stock in(app->ctx);
    ASSERT_EQ(in.TypeBox->currentText(), QStringLiteral("神州行"));
    // The batch dialog enters 20 numbers from prefix 139 and start 1, giving 13900000001 to
    // 13900000020, with cards counted on from 0001.
    app->dialogs.onDialog([](QDialog *d) {
        auto *b = static_cast<TFNumber_operation_add *>(d);
        b->Edit1->setText(QStringLiteral("139"));
        b->Edit2->setText(QStringLiteral("1"));
        b->Edit3->setText(QStringLiteral("0001"));
        b->Edit4->setText(QStringLiteral("10"));
        b->Edit5->setText(QStringLiteral("20"));
        QTest::mouseClick(b->OkButton, Qt::LeftButton);
        return -1;
    });
    in.addLine();
    ASSERT_EQ(in.lines()->recordCount(), 20);
    save(in);

    TFNumber_operation_remove transfer(app->ctx);
    transfer.InStoreBox->setCurrentText(QStringLiteral("一店二楼"));
    choose(transfer, 5);
    save(transfer);

    TFNumber_operation_sell sale(app->ctx);
    choose(sale, 3);
    // Only the current line is edited, to give one of the three sold lines a clerk, customer and
    // cost.
    sale.lines()->edit();
    sale.lines()->setValue(QStringLiteral("ClerkID"), QStringLiteral("E1"));
    sale.lines()->setValue(QStringLiteral("BuyerID"), app->db().scalar(QStringLiteral("SELECT BuyerID FROM Buyer")));
    sale.lines()->setValue(QStringLiteral("Cost"), QStringLiteral("100"));
    sale.lines()->post();
    save(sale);

    TFNumber_operation_loss loss(app->ctx);
    loss.ComboBox1->setCurrentText(QStringLiteral("一店二楼"));
    choose(loss, 1);
    save(loss);

    // Every bill found with no kind ticked.
    TFReport bills(app->ctx, numberBillSearchReport());
    runUnticked(bills);
    QStringList kinds = column(bills, "djlx");
    kinds.removeDuplicates();
    kinds.sort();
    QStringList expected{QStringLiteral("号码入库单"), QStringLiteral("号码调拨单"), QStringLiteral("号码销售单"), QStringLiteral("号码报损单")};
    expected.sort();
    EXPECT_EQ(kinds, expected);

    // Every state in the stock search: 16 unsold, 3 sold, 1 lost.
    TFReport stock(app->ctx, numberStockReport());
    runUnticked(stock);
    const QStringList states = column(stock, "zt");
    // 20 were stocked in, 3 sold and 1 lost, which leaves 16. A transfer changes the storehouse
    // but not the state.
    EXPECT_EQ(states.count(QStringLiteral("未销售")), 16);
    EXPECT_EQ(states.count(QStringLiteral("已销售")), 3);
    EXPECT_EQ(states.count(QStringLiteral("已报损")), 1);

    TFReport stat(app->ctx, numberStockStatReport());
    runUnticked(stat);
    int held = 0;
    // The per-row counts are summed, so the total is 16 whichever storehouses the sales and the
    // loss took their numbers from.
    for (const QString &kcs : column(stat, "kcs"))
        held += kcs.toInt();
    EXPECT_EQ(held, 16);

    // Two workstations chose the same number; the second to save is told.
    TFNumber_operation_sell first(app->ctx), second(app->ctx);
    choose(first, 1);
    choose(second, 1);
    ASSERT_EQ(first.lines()->text(QStringLiteral("Number")), second.lines()->text(QStringLiteral("Number")));
    save(first);
    second.Enumber->setText(QStringLiteral("X0000001")); // both proposed the same number; this one took another
    answerSave();
    // The second save is refused once the first has taken the number, leaving the earlier sale
    // plus this first one as 2 sale bills.
    EXPECT_FALSE(second.save());
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("库存中没有该号码。"));
    EXPECT_EQ(app->db().scalar(QStringLiteral("SELECT count(*) FROM NumberSellMaster")).toInt(), 2);
}

} // namespace

VELMORA_ON_BOTH_ENGINES(NumberBillScenarioTest);
