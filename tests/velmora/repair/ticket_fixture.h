/*
 * Each test builds a new TestApp from the engine parameter, so every test starts from its own
 * database and scripted dialog service. Dialog answers and onDialog handlers have to be queued
 * before the click or call that raises the dialog, since the script is consumed in order. The
 * refuse and allow pair makes the server itself reject a write, letting tests reach error paths
 * that the window's own checks would not produce. Print tests need installReports first, because
 * previews read their templates from the app's directory.
 */
#pragma once
// Ticket window tests: a fresh database on each engine with two clerks, two
// goods and two colours, the window under test with full rights unless said
// otherwise, and the entry dialog driven through the scripted dialog service.
#include "dataset.h"
#include "dbgrid.h"
#include "maintain_add_form.h"
#include "maintain_form.h"
#include "maintain_parameter.h"
#include "report_preview.h"
#include "testapp.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>

// gtest uses this overload to show QString values as quoted readable text in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

template <class W>
class RepairWindowTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        // A dialog or message that no scripted answer or handler covers becomes a non-fatal
        // failure of the running test.
        app->dialogs.onUnexpected = [](const QString &what) { ADD_FAILURE() << what.toStdString(); };
        db().exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName) VALUES('01','张三'), ('02','李四')"));
        db().exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','手机')"));
        db().exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) "
                                 "VALUES('M1','001','星河 S1'), ('M2','001','星河 S2')"));
        db().exec(QStringLiteral("INSERT INTO Color(ColorName) VALUES('黑')"));
        db().exec(QStringLiteral("INSERT INTO Color(ColorName) VALUES('白')"));
    }
    void TearDown() override
    {
        // The window goes before the leftover check; an answer a test queued but never used then
        // fails that test.
        window.reset();
        if (app) {
            EXPECT_FALSE(app->dialogs.pendingAnswers()) << "answers left over";
        }
    }

    W &open(bool full = true)
    {
        window = std::make_unique<W>(app->ctx);
        // Tests pass false to act as a query-only user, for whom the editing commands are
        // disabled.
        window->setFullRights(full);
        window->show();
        return *window;
    }
    Database &db() { return app->db(); }
    int count(const QString &sql, const Params &params = {}) { return int(sqlvalue::toInt(db().scalar(sql, params))); }
    QString value(const QString &sql, const Params &params = {}) { return sqlvalue::toString(db().scalar(sql, params)); }
    QString last() const { return app->dialogs.lastText(); }

    // Makes the server refuse every INSERT, UPDATE or DELETE (op) on the table.
    void refuse(const QString &table, const QString &op)
    {
        // SQLite can raise the error straight from the trigger body; PostgreSQL needs a plpgsql
        // function named refuse_<table>, which the row trigger calls.
        if (GetParam() == Engine::SQLite) {
            db().execRaw(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(table, op));
            return;
        }
        db().execRaw(QStringLiteral("CREATE FUNCTION refuse_%1() RETURNS trigger LANGUAGE plpgsql AS "
                                    "$f$ BEGIN RAISE EXCEPTION 'refused'; END $f$")
                         .arg(table));
        db().execRaw(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1 FOR EACH ROW EXECUTE FUNCTION refuse_%1()")
                         .arg(table, op));
    }
    void allow(const QString &table)
    {
        // PostgreSQL trigger names belong to their table, so its DROP must name the table as well.
        db().execRaw(GetParam() == Engine::SQLite ? QStringLiteral("DROP TRIGGER refuse_%1").arg(table)
                                                  : QStringLiteral("DROP TRIGGER refuse_%1 ON %1").arg(table));
    }

    // Report templates beside the "program" so that printing finds them.
    void installReports()
    {
        // QFile::copy does not overwrite a file that already exists, so calling this twice keeps
        // the first copies.
        QDir(app->dir.path()).mkpath(QStringLiteral("report"));
        const QDir src(QStringLiteral(VELMORA_REPORT_DIR));
        for (const QString &f : src.entryList({QStringLiteral("*.html")}))
            QFile::copy(src.filePath(f), QDir(app->dir.path()).filePath(QStringLiteral("report/") + f));
    }
    // The next print preview's text is kept in *text.
    void capturePreview(QString *text)
    {
        // The handler returns Accepted so the preview closes; a dialog that is not a preview, or
        // has no report, leaves *text unchanged.
        app->dialogs.onDialog([text](QDialog *d) {
            if (auto *p = qobject_cast<TFfrPrview *>(d); p && p->report())
                *text = p->report()->document().toPlainText();
            return int(QDialog::Accepted);
        });
    }

    std::unique_ptr<TestApp> app;
    // Empty until open() is called; open() replaces any earlier window.
    std::unique_ptr<W> window;
};

// Fills the entry dialog's required boxes.
inline void fillTicket(TFMaintain_add_form &f, const QString &imei, const QString &model = QStringLiteral("星河 S1"))
{
    f.box(QStringLiteral("IMEI"))->setText(imei);
    // The default model is the name that SetUp gives goods M1.
    f.DBEdit20->setEditText(model);
}
