/*
 * Builds, for the database engine each test is run with, a fresh TestApp that holds a second
 * warehouse, one department, two clerks, supplier S1, customer K1 and two goods, and copies the
 * two report templates into report/ under the app directory. The helpers then drive the bill
 * windows. purchase() opens a purchase bill for a named supplier, and line() fills one grid line.
 * answerSave() queues, in order, the answers a save asks for, and stockUp() saves a purchase so
 * that a sale has stock to draw from. SetUp makes a new app for every test, so no rows carry over
 * from one test to the next.
 */
#pragma once
// A shop with two warehouses, two clerks, a supplier and a customer, and the
// report templates beside the program, for the goods bill tests.
#include "bill_dialogs.h"
#include "dataset.h"
#include "dbgrid.h"
#include "goods_bill_window.h"
#include "report_preview.h"
#include "small_dialogs.h"
#include "testapp.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

class GoodsBillTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // The app is built from the test's engine parameter, and every insert below runs against
        // that app's own database.
        app = std::make_unique<TestApp>(GetParam());
        Database &db = app->db();
        db.exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('二仓')"));
        db.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
        // Pass holds the clerk's password. answerSave("1") matches E1 (张三, the default handler of
        // a new bill), and "2" matches E2.
        db.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001'),('E2','李四','2','001')"));
        // K1 starts owing 200, and the sales tests add their open amounts to that figure, for
        // example 200 + 400 = 600. S1 starts at 0.
        db.exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES"
                               "('S1','01','供应商甲',0,0,0),('K1','02','客户乙',1,200,0)"));
        db.exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','手机')"));
        db.exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName, Unit) VALUES"
                               "('PHONE','001','甲机','台'),('CABLE','001','数据线','根')"));
        // Report templates beside the program.
        QDir(app->dir.path()).mkpath(QStringLiteral("report"));
        // The print tests read these two templates from report/ beside the program, so they are
        // copied before any bill can be printed.
        for (const char *name : {"Goods_stock_form.html", "Goods_sell.html"})
            QFile::copy(QStringLiteral(VELMORA_REPORT_DIR "/") + QString::fromLatin1(name),
                        app->dir.filePath(QStringLiteral("report/")) + QString::fromLatin1(name));
    }
    // Both helpers read the first column of the first row. count() gives 0 when the value does not
    // convert to an int.
    int count(const QString &sql) { return app->db().scalar(sql).toInt(); }
    Money money(const QString &sql) { return Money::fromVariant(app->db().scalar(sql)); }

    // Queues the answers a save asks: 是否保存? and, when asked, the handler's password.
    void answerSave(const QString &password = {})
    {
        // Answers are used in queue order. The save question is accepted first. Then, if a
        // password is given, it is typed into the password dialog and Button1 is clicked. The
        // default null password queues only the question, for a handler who has already given it.
        app->dialogs.onDialog([](QDialog *) { return int(QDialog::Accepted); });
        if (!password.isNull())
            app->dialogs.onDialog([password](QDialog *d) {
                auto *p = static_cast<TFInput_password *>(d);
                p->Edit1->setText(password);
                QTest::mouseClick(p->Button1, Qt::LeftButton);
                return -1;
            });
    }
    void line(TFGoodsBill &bill, const char *goods, int amount, const char *price, const char *imei = "")
    {
        bill.appendLine(QString::fromLatin1(goods));
        DataSet *l = bill.lines();
        // *imei tests for an empty C string. When an IMEI is given, amount is not used, and the
        // bill sets the quantity itself.
        if (*imei)
            l->setValue(QStringLiteral("IMEI"), QString::fromLatin1(imei));
        else
            l->setValue(QStringLiteral("Amount"), amount);
        // The price goes in as text, so values such as "123.45" reach Cost without passing through
        // a float.
        l->setValue(QStringLiteral("Cost"), QString::fromLatin1(price));
    }
    std::unique_ptr<TFGoods_stock_form> purchase(const char *supplier = "供应商甲")
    {
        auto w = std::make_unique<TFGoods_stock_form>(app->ctx);
        // fromUtf8 because partner names are Chinese. An empty name leaves the supplier box empty
        // for the header-check tests.
        w->Edit1->setText(QString::fromUtf8(supplier));
        return w;
    }
    // Stock to sell from: a purchase of the given lines into 门市.
    void stockUp(const std::function<void(TFGoodsBill &)> &lines)
    {
        auto w = purchase();
        lines(*w);
        answerSave(QStringLiteral("1"));
        // ASSERT_TRUE inside a void helper only returns from stockUp. The calling test goes on, so
        // a failed stock-up also shows up as later failures.
        ASSERT_TRUE(w->save());
    }
    std::unique_ptr<TestApp> app;
};

