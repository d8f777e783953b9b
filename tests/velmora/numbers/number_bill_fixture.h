/*
 * Shared fixture for the number bill window tests, run once per engine. SetUp builds a fresh
 * TestApp and seeds one warehouse, two number types, one department and two clerks. The answer
 * helpers register scripted replies to dialogs the window shows later, so tests call them before
 * the action that opens the dialog. stock posts a stock-in bill straight through resolveNumberBill
 * and postNumberBill, without a window. count and text read a single value back to check what was
 * written.
 */
#pragma once
// The number bill windows on both engines: a shop with two warehouses, two
// number types and two clerks, and the scripted answers the bills ask for.
#include "dataset.h"
#include "dbgrid.h"
#include "number_add.h"
#include "number_bill_save.h"
#include "number_bill_window.h"
#include "number_select.h"
#include "small_dialogs.h"
#include "testapp.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

class NumberBillWindowTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        for (const char *sql : {"INSERT INTO Storehouse(StorehouseName) VALUES('一店二楼')",
                                "INSERT INTO NumberType(NumberType, Remark) VALUES('神州行', '')",
                                "INSERT INTO NumberType(NumberType, Remark) VALUES('全球通', '')",
                                "INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')",
                                "INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001')",
                                "INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E2','李四','2','001')"})
            app->db().exec(QString::fromUtf8(sql));
    }
    // Both take the query's single scalar: count as an int, text as a string.
    int count(const QString &sql) { return app->db().scalar(sql).toInt(); }
    QString text(const QString &sql) { return app->db().scalar(sql).toString(); }

    // 是否确定保存？ and the handler's password (once per handler).
    void answerSave(bool password = true)
    {
        // Answers the save confirmation with Ok. The optional password handler then types "1", the
        // Pass seeded for clerk E1, and clicks the button.
        app->dialogs.answer(Answer::Ok);
        if (password)
            app->dialogs.onDialog([](QDialog *d) {
                auto *p = static_cast<TFInput_password *>(d);
                p->Edit1->setText(QStringLiteral("1"));
                QTest::mouseClick(p->Button1, Qt::LeftButton);
                return -1;
            });
    }
    // The batch dialog filled in and confirmed.
    void answerBatch(const char *prefix, const char *first, const char *card, const char *price, const char *count)
    {
        app->dialogs.onDialog([=](QDialog *d) {
            auto *b = static_cast<TFNumber_operation_add *>(d);
            b->Edit1->setText(QString::fromLatin1(prefix));
            b->Edit2->setText(QString::fromLatin1(first));
            b->Edit3->setText(QString::fromLatin1(card));
            b->Edit4->setText(QString::fromLatin1(price));
            b->Edit5->setText(QString::fromLatin1(count));
            QTest::mouseClick(b->OkButton, Qt::LeftButton);
            return -1;
        });
    }
    // The selection dialog: the listed numbers are recorded, the given rows chosen.
    void answerSelect(QStringList *listed, QList<int> rows, int *tag = nullptr)
    {
        // Captures by value because the handler runs later, after this call has returned. The
        // listed and tag pointers must stay valid until the dialog has been shown.
        app->dialogs.onDialog([=](QDialog *d) {
            auto *s = static_cast<TFNumber_select_number *>(d);
            if (tag)
                *tag = s->Tag();
            // Every row the dialog lists is recorded before any choice is made. An empty rows list
            // then rejects the dialog without choosing.
            for (int r = 0; r < s->query->recordCount(); ++r)
                *listed << sqlvalue::toString(s->query->valueAt(r, s->query->fieldIndex(QStringLiteral("Number"))));
            if (rows.isEmpty())
                return int(QDialog::Rejected);
            auto *view = s->DBGridEh1->view();
            view->clearSelection();
            // Selects whole rows by their indexes in the dialog's grid, then clicks OK.
            for (int r : rows)
                view->selectionModel()->select(view->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
            QTest::mouseClick(s->OkButton, Qt::LeftButton);
            return -1;
        });
    }
    // Returns the Number of every line on the bill, in row order.
    QStringList numbersOn(TFNumberBill &w)
    {
        QStringList out;
        DataSet *l = w.lines();
        for (int r = 0; r < l->recordCount(); ++r)
            out << sqlvalue::toString(l->valueAt(r, l->fieldIndex(QStringLiteral("Number"))));
        return out;
    }
    // Numbers in stock, saved without a window.
    void stock(const char *store, const char *type, const QStringList &numbers)
    {
        // Works like a bill's lines set: opened with an empty OrderID, then one line appended per
        // number.
        DataSet ds(&app->db());
        ds.setSql(QStringLiteral("SELECT * FROM NumberBuyDetail WHERE OrderID = :o"));
        ds.setParam(QStringLiteral("o"), QString());
        ds.setUpdateTable(QStringLiteral("NumberBuyDetail"), {QStringLiteral("RecordID")});
        ds.setBatchMode(true);
        ds.open();
        for (const QString &n : numbers) {
            ds.append();
            ds.setValue(QStringLiteral("Number"), n);
            // SN and Remark take the number's last two digits. For example, 13900000001 gets SN
            // "K01".
            ds.setValue(QStringLiteral("SN"), QStringLiteral("K") + n.right(2));
            ds.setValue(QStringLiteral("Remark"), QStringLiteral("备注") + n.right(2));
            ds.post();
        }
        NumberBillHeader h;
        // The counter gives each stocking its own order number: P1, then P2.
        h.orderId = QStringLiteral("P%1").arg(++stocked);
        h.date = app->clock.now();
        h.numberType = QString::fromUtf8(type);
        h.storehouseName = QString::fromUtf8(store);
        h.clerkId = QStringLiteral("E1");
        // Resolves and posts on the same connection the windows use, so the stock is visible to
        // them.
        postNumberBill(app->db(), numberStockInBill(), resolveNumberBill(app->db(), numberStockInBill(), h, ds), ds);
    }

    std::unique_ptr<TestApp> app;
    // Starts at 0 and counts up in stock().
    int stocked = 0;
};
