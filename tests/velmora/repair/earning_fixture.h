/*
 * Test fixture for the repair income bill window on each engine. SetUp builds a TestApp for the
 * engine parameter, seeds the rows the tests rely on and copies the income report templates into
 * the application directory. The helpers drive a window the way a user would: line() appends a
 * grid line and stores it, while answerSave, typePassword and pickTickets queue handlers for the
 * dialogs that the next action opens, so they must be called before that action. states(), count()
 * and account() then read the database back for comparison.
 */
#pragma once
// A shop with two clerks, two service points, two fund accounts and four
// repair tickets (W9 already closed), and the income templates beside the program.
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "earning_bill.h"
#include "maintain_select.h"
#include "report_preview.h"
#include "small_dialogs.h"
#include "testapp.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class EarningFixture : public testing::TestWithParam<Engine> {
protected:
    // Each call replaces app, so a test may call SetUp again to start over on a new TestApp.
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        db().exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
        // The passwords are '1' for E1 and '2' for E2; answerSave's default matches E1.
        db().exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001'),('E2','李四','2','001')"));
        db().exec(QStringLiteral("INSERT INTO KHFWWD(KHFWWD) VALUES('东区网点'),('西区网点')"));
        db().exec(QStringLiteral("INSERT INTO CostAccount(AccountName, Cost, FactCost) VALUES('现金',0,0),('银行',0,0)"));
        // States is 1 for an open ticket and 0 for a closed one; W9 starts closed.
        db().exec(QStringLiteral("INSERT INTO Maintain(OrderID, BuyerID, MerchandiseID, States, MaintainDate) VALUES"
                                 "('W1','王五','N95',1,'2026-12-01 09:00:00'),('W2','赵六','E71',1,'2026-12-01 09:00:00'),"
                                 "('W3','孙七','K1',1,'2026-12-01 09:00:00'),('W9','周八','V3',0,'2026-12-01 09:00:00')"));
        // The templates go into report/ under the app directory; a failed copy is not checked.
        QDir(app->dir.path()).mkpath(QStringLiteral("report"));
        for (const char *name : {"wx_sr.html", "wxsr_frf.html", "wx_ljxh.html", "wx_ljtj.html", "ljxh_frf.html", "ljtj_frf.html"})
            QFile::copy(QStringLiteral(VELMORA_REPORT_DIR "/") + QString::fromLatin1(name),
                        app->dir.filePath(QStringLiteral("report/")) + QString::fromLatin1(name));
    }

public:
    // Public so that the CheckCase lambdas, which take the fixture by reference, can reach the
    // database.
    Database &db() { return app->db(); }

protected:
    // The first column of the first row of the query as an int.
    int count(const QString &sql) { return db().scalar(sql).toInt(); }
    qlonglong account(const char *name)
    {
        return db().scalar(QStringLiteral("SELECT AccountID FROM CostAccount WHERE AccountName=:n"),
                           {{QStringLiteral("n"), QString::fromUtf8(name)}})
            .toLongLong();
    }
    // Each ticket with 1 when open, 0 when closed: "W1:1,W2:0,...".
    QString states()
    {
        QStringList out;
        // Ordered by OrderID, so the string is the same on every run and compares as text.
        for (const QVariantList &r : db().query(QStringLiteral("SELECT OrderID, States FROM Maintain ORDER BY OrderID")).rows)
            out << sqlvalue::toString(r.value(0)) + QLatin1Char(':') + QString::number(sqlvalue::toInt(r.value(1)));
        return out.join(u',');
    }

    // The question answered OK and, unless null, the handler's password typed.
    void answerSave(const char *password = "1")
    {
        // OK answers the save confirmation; the password is typed only if a dialog for it comes
        // up.
        app->dialogs.answer(Answer::Ok);
        if (password)
            typePassword(password);
    }
    void typePassword(const char *password)
    {
        // The handler types the password and presses Button1, the one that accepts it.
        app->dialogs.onDialog([password](QDialog *d) {
            auto *p = static_cast<TFInput_password *>(d);
            p->Edit1->setText(QString::fromLatin1(password));
            QTest::mouseClick(p->Button1, Qt::LeftButton);
            return -1;
        });
    }
    // A line as the grid stores it when the cursor leaves it; empty texts leave a cell alone.
    bool line(TFMoneyBill &w, const char *ticket, const char *cost = "", const char *earning = "", const char *accountName = "")
    {
        DataSet &ds = *w.lines();
        // A line still in editing is stored first; if that store is refused, no new line is
        // appended.
        if (ds.isEditing() && !w.storeLine())
            return false;
        ds.append();
        // Empty texts leave the cell as it was, so cost "" keeps Cost empty rather than 0.
        if (*ticket)
            ds.setValue(QStringLiteral("MaintainID"), QString::fromLatin1(ticket));
        if (*cost)
            ds.setValue(QStringLiteral("Cost"), QString::fromLatin1(cost));
        if (*earning)
            ds.setValue(QStringLiteral("EarningCost"), QString::fromLatin1(earning));
        if (*accountName)
            w.setLineAccount(QStringLiteral("AccountName"), QString::number(account(accountName)), QString::fromUtf8(accountName));
        // false when the window refuses the line, e.g. for an unknown ticket.
        return w.storeLine();
    }
    QString lineText(TFMoneyBill &w, int row, const char *field)
    {
        // Reads the field by row and column index and gives it as text.
        return sqlvalue::toString(w.lines()->valueAt(row, w.lines()->fieldIndex(QString::fromLatin1(field))));
    }
    // The selection dialog answers with these rows of its list (open tickets by number).
    void pickTickets(QList<int> rows, int *offered = nullptr, int *tag = nullptr)
    {
        // rows is captured by value because the handler runs later; offered and tag must outlive
        // the dialog. The rows are selected as whole rows before accepting.
        app->dialogs.onDialog([rows, offered, tag](QDialog *d) {
            auto *s = static_cast<TFMaintain_select_form *>(d);
            if (offered)
                *offered = s->ADOQuery1->recordCount();
            if (tag)
                *tag = s->tag();
            for (int r : rows)
                s->DBGridEh1->view()->selectionModel()->select(s->DBGridEh1->model()->index(r, 0),
                                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
            s->accept();
            return -1;
        });
    }
    std::unique_ptr<TestApp> app;
};
