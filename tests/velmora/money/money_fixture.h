/*
 * Builds, for each engine, a shop database holding one clerk with password 1, the receivable
 * customer K1 and the payable supplier S1 (both at 200 with no limit), the bank account, one
 * income item and two expense items. It also provides helpers that money bill tests combine in a
 * fixed order. open() makes the window and types the partner, and line() appends and fills a grid
 * line. answerSave() queues the answers the next save will ask for, so it has to come just before
 * save(). count(), money(), accountId() and itemId() read single values back from the database for
 * checks.
 */
#pragma once
// A shop for the money bill tests: one clerk, a receivable customer, a payable
// supplier (both owing 200), the cash and bank accounts, an income and two
// expense items.
#include "dataset.h"
#include "dbgrid.h"
#include "money_bill_window.h"
#include "small_dialogs.h"
#include "testapp.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class MoneyBillTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // Each test gets its own TestApp for the engine under test, and the rows below are added
        // to its database.
        app = std::make_unique<TestApp>(GetParam());
        Database &db = app->db();
        db.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
        db.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001')"));
        // K1 (CostType 1) is the customer and S1 (CostType 0) the supplier. Both start at FactCost
        // 200 with ClientUpper 0, which the bill tests treat as no limit.
        db.exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES"
                               "('K1','02','客户乙',1,200,0),('S1','01','供应商甲',0,200,0)"));
        db.exec(QStringLiteral("INSERT INTO CostAccount(AccountName, Cost, FactCost) VALUES('银行',0,0)"));
        // ItemTypeID 0 holds the one income item and 1 holds the two expense items. The item
        // dialog tests expect exactly these lists per kind.
        db.exec(QStringLiteral("INSERT INTO CostItem(ItemTypeID, ItemName, Remark) VALUES(0,'100%返利',''),(1,'房租',''),(1,'水电','')"));
        // The cash account is not inserted here, so it is looked up from what the database already
        // holds; bank is the row added above.
        cash = accountId("现金");
        bank = accountId("银行");
    }
    int count(const QString &sql) { return app->db().scalar(sql).toInt(); }
    // Converts the single scalar result to Money, so sums and FactCost values compare exactly with
    // Money::parse.
    Money money(const QString &sql, const Params &params = {}) { return Money::fromVariant(app->db().scalar(sql, params)); }
    QString accountId(const char *name)
    {
        return app->db().scalar(QStringLiteral("SELECT AccountID FROM CostAccount WHERE AccountName=:n"),
                                {{QStringLiteral("n"), QString::fromUtf8(name)}}).toString();
    }
    QString itemId(const char *name)
    {
        return app->db().scalar(QStringLiteral("SELECT ItemID FROM CostItem WHERE ItemName=:n"),
                                {{QStringLiteral("n"), QString::fromUtf8(name)}}).toString();
    }

    // The answers a save asks for: 是否确定保存? and, when asked, the handler's password.
    void answerSave(bool password = true)
    {
        // The first Ok is for the save confirmation.
        app->dialogs.answer(Answer::Ok);
        if (password)
            app->dialogs.onDialog([](QDialog *d) {
                // Assumes the next dialog opened is the password dialog. The "1" typed matches
                // clerk E1's Pass.
                auto *p = static_cast<TFInput_password *>(d);
                p->Edit1->setText(QStringLiteral("1"));
                QTest::mouseClick(p->Button1, Qt::LeftButton);
                return -1;
            });
    }
    // A finished line: item (income and expense), account and amount, left in edit.
    void line(TFMoneyBill &bill, const QString &account, const char *amount, const char *item = nullptr)
    {
        DataSet *l = bill.lines();
        // The transfer window starts with its single line, so a line is appended only when the
        // grid is empty. Other kinds post any line still in edit and then append a new one.
        if (bill.kind().shape == MoneyLineShape::TwoAccounts) {
            if (l->isEmpty())
                l->append();
        } else {
            if (l->isEditing())
                l->post();
            l->append();
        }
        if (item)
            bill.setLineItem(itemId(item), QString::fromUtf8(item));
        // Any account other than cash is given the bank name, so only these two accounts suit this
        // helper.
        const QString name = account == cash ? QStringLiteral("现金") : QStringLiteral("银行");
        // For a transfer this fills only the outgoing account; tests set InAccountName themselves.
        bill.setLineAccount(bill.kind().shape == MoneyLineShape::TwoAccounts ? QStringLiteral("OutAccountName")
                                                                             : QStringLiteral("AccountName"),
                            account, name);
        // The amount is set last and the line is left in edit; save() or the next line() posts it.
        l->setValue(QStringLiteral("Cost"), QString::fromLatin1(amount));
    }
    std::unique_ptr<TFMoneyBill> open(const MoneyBillKind &kind, const char *partner = "客户乙")
    {
        // The partner name is typed only for kinds that have a partner box. The default resolves
        // to K1.
        auto w = std::make_unique<TFMoneyBill>(app->ctx, kind);
        if (kind.hasPartner())
            w->Edit1->setText(QString::fromUtf8(partner));
        return w;
    }
    // True if the text appeared in any dialog since the list was last cleared, not only the last
    // one.
    bool asked(const QString &text) const { return app->dialogs.texts().contains(text); }

    std::unique_ptr<TestApp> app;
    QString cash, bank;
};
