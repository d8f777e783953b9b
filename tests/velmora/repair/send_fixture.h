/*
 * Builds a fresh TestApp for each engine parameter and seeds its database with a department, two
 * clerks whose passwords are 1 and 2, one repairer client and four repair tickets, only the last
 * of them closed. It also copies two report templates into the app's own report folder. bill()
 * makes a send-bill dialog with a partner name typed in. choose() and answerSave() register
 * responses for the dialogs a call will show, so they must be set up before addLine() or save()
 * runs. saveWith() chains them, and scalar, count and lineText read the results back from the
 * database or from the bill's lines.
 */
#pragma once
// A shop with two clerks, a repairer, and four repair tickets (the last one
// closed), for the sent-for-repair bill and its list.
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "maintain_select.h"
#include "send_bill.h"
#include "small_dialogs.h"
#include "testapp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class SendFixture : public testing::TestWithParam<Engine> {
protected:
    // Runs before each test, so every test starts from only these rows on its own engine.
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        Database &db = app->db();
        db.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
        db.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001'),('E2','李四','2','001')"));
        db.exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES"
                               "('R1','01','维修站',0,0,0)"));
        // T1's fault and phone are longer than the bill's columns.
        ticket("T1", "王五", QString(50, QLatin1Char('8')), "N95", QString(60, QChar(0x574F)), 0, true);
        // SFBX takes 0, 1 and 2 across T1 to T3; the bill turns it into its warranty text.
        ticket("T2", "赵六", QStringLiteral("139"), "E71", QStringLiteral("不开机"), 1, true);
        ticket("T3", "孙七", QStringLiteral("137"), "K1", QStringLiteral("进水"), 2, true);
        ticket("T4", "周八", QStringLiteral("136"), "V3", QStringLiteral("花屏"), 0, false);
        // The templates are copied under report/ in the app's own directory.
        QDir(app->dir.path()).mkpath(QStringLiteral("report"));
        for (const char *name : {"wx_ljsx.html", "sxd_frf.html"})
            QFile::copy(QStringLiteral(VELMORA_REPORT_DIR "/") + QString::fromLatin1(name),
                        app->dir.filePath(QStringLiteral("report/")) + QString::fromLatin1(name));
    }
    Database &db() { return app->db(); }
    // Inserts one ticket dated 9:00. open stores States as 1 and closed as 0; the phone goes into
    // telxh and the fault into GZXX.
    void ticket(const char *id, const char *customer, const QString &phone, const char *model, const QString &fault, int sfbx,
                bool open)
    {
        db().exec(QStringLiteral("INSERT INTO Maintain(OrderID, BuyerID, telxh, MerchandiseID, GZXX, SFBX, States, MaintainDate) "
                                 "VALUES(:o,:b,:t,:m,:g,:s,:st,:d)"),
                  {{QStringLiteral("o"), QString::fromLatin1(id)},
                   {QStringLiteral("b"), QString::fromUtf8(customer)},
                   {QStringLiteral("t"), phone},
                   {QStringLiteral("m"), QString::fromLatin1(model)},
                   {QStringLiteral("g"), fault},
                   {QStringLiteral("s"), sfbx},
                   {QStringLiteral("st"), open ? 1 : 0},
                   {QStringLiteral("d"), QDateTime(QDate(2026, 12, 1), QTime(9, 0))}});
    }
    // scalar returns the first value as text, and count returns it as an integer.
    QString scalar(const QString &sql, const Params &params = {}) { return db().scalar(sql, params).toString(); }
    int count(const QString &sql) { return db().scalar(sql).toInt(); }

    // Makes a new send bill with the partner text filled in but not resolved. bill("") leaves the
    // box empty so that openSaved can fill it.
    std::unique_ptr<TFMaintain_return> bill(const char *partner = "维修站")
    {
        auto w = std::make_unique<TFMaintain_return>(app->ctx);
        w->Edit1->setText(QString::fromUtf8(partner));
        return w;
    }
    // The selection dialog answers with these rows of its grid chosen.
    void choose(QList<int> rows)
    {
        // rows is captured by value, so the list is still there when the dialog runs later.
        app->dialogs.onDialog([rows](QDialog *d) {
            auto *s = static_cast<TFMaintain_select_form *>(d);
            QItemSelectionModel *sel = s->DBGridEh1->view()->selectionModel();
            for (int r : rows)
                sel->select(s->DBGridEh1->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            s->accept();
            return -1;
        });
    }
    // 是否确定保存？ and, when asked, the handler's password.
    void answerSave(bool password)
    {
        app->dialogs.answer(Answer::Ok);
        if (password)
            app->dialogs.onDialog([](QDialog *d) {
                auto *p = static_cast<TFInput_password *>(d);
                p->Edit1->setText(QStringLiteral("1"));
                QTest::mouseClick(p->Button1, Qt::LeftButton);
                return -1;
            });
    }
    // 增加 with these tickets chosen, and the bill saved.
    void saveWith(TFMaintain_return &w, QList<int> rows, bool password = true)
    {
        if (!rows.isEmpty()) {
            choose(rows);
            w.addLine();
        }
        answerSave(password);
        ASSERT_TRUE(w.save()) << app->dialogs.lastText().toStdString();
    }
    // Reads one field of a line as text, by field name, from the bill's lines data set.
    QString lineText(TFGoodsBill &w, int row, const char *field)
    {
        return sqlvalue::toString(w.lines()->valueAt(row, w.lines()->fieldIndex(QString::fromLatin1(field))));
    }
    std::unique_ptr<TestApp> app;
};
