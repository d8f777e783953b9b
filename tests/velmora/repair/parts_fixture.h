/*
 * Gives each test a fresh TestApp on the parameter's engine, seeded with the rows SetUp inserts,
 * and helpers that drive the parts bills the way the windows are used. receive posts stock in
 * through store::PostStockIn, and stock reads it back as "on hand:amount@cost,..." so one string
 * compares a warehouse's whole state. answerSave and pick queue answers on app->dialogs, so they
 * must be called before the save or add that shows the dialog. line appends and posts a line,
 * turning a refusal into false. Calling SetUp again replaces app and with it the database.
 */
#pragma once
// A shop with two warehouses, two clerks, a supplier, two parts and a handset
// model, and the parts bills' templates beside the program.
#include "dataset.h"
#include "dbgrid.h"
#include "parts_bills.h"
#include "report_preview.h"
#include "select_goods.h"
#include "small_dialogs.h"
#include "stock_ledger.h"
#include "testapp.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

constexpr int kShop = 1;   // 门市
constexpr int kSecond = 2; // 二仓

class PartsFixture : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        // 门市 is storehouse kShop; this one is expected to be kSecond.
        db().exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('二仓')"));
        db().exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
        // The passwords '1' and '2' are the ones answerSave and the password test type.
        db().exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001'),('E2','李四','2','001')"));
        db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType, FactCost, ClientUpper) VALUES"
                                 "('S1','01','供应商甲',0,0,0)"));
        db().exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','配件')"));
        // PHONE is in the parts type like the others; only receiving it with an IMEI sets it
        // apart.
        db().exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName, Unit, Spec) VALUES"
                                 "('CABLE','001','数据线','根','USB'),('SCREEN','001','屏幕','块','2.4寸'),"
                                 "('PHONE','001','甲机','台','')"));
        // Print needs the two bill templates under report/ in the app's folder.
        QDir(app->dir.path()).mkpath(QStringLiteral("report"));
        for (const char *name : {"wx_ljxh.html", "wx_ljtj.html"})
            QFile::copy(QStringLiteral(VELMORA_REPORT_DIR "/") + QString::fromLatin1(name),
                        app->dir.filePath(QStringLiteral("report/")) + QString::fromLatin1(name));
    }
    Database &db() { return app->db(); }
    // A result that is not a number gives 0.
    int count(const QString &sql) { return db().scalar(sql).toInt(); }
    QString scalar(const QString &sql) { return sqlvalue::toString(db().scalar(sql)); }

    // One stock-in of amount units at cost; an empty imei makes it plain stock.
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
    // On hand, then each batch as "amount@cost of the layer beside it", oldest first.
    QString stock(int storehouse, const char *goods = "CABLE")
    {
        // The StockMaster row of this goods in this warehouse, as a subquery placed in each
        // statement below.
        const QString head = QStringLiteral("(SELECT RecordID FROM StockMaster WHERE MerchandiseID='%1' AND StorehouseID=%2)")
                                 .arg(QString::fromLatin1(goods))
                                 .arg(storehouse);
        const RowSet b = db().query(QStringLiteral("SELECT Amount FROM StockDetail WHERE OrderID=%1 ORDER BY RecordID").arg(head));
        const RowSet l = db().query(QStringLiteral("SELECT InCost FROM StockCost WHERE OrderID=%1 ORDER BY RecordID").arg(head));
        QStringList out;
        // Batches and cost layers are paired by position, and "-" marks a side that has run out.
        // Example: "4:4@20" is 4 on hand in one batch of 4 beside a layer at 20.
        for (int i = 0; i < std::max(b.size(), l.size()); ++i)
            out << (i < b.size() ? b.value(i, 0).toString() : QStringLiteral("-")) + QLatin1Char('@') +
                       (i < l.size() ? Money::fromVariant(l.value(i, 0)).toString(0) : QStringLiteral("-"));
        // No StockMaster row counts as 0 on hand, followed by an empty list, as in "0:".
        return QString::number(count(QStringLiteral("SELECT StockAmount FROM StockMaster WHERE RecordID=%1").arg(head))) +
               QLatin1Char(':') + out.join(u',');
    }

    // The consumption bill, or the return with its supplier filled in.
    std::unique_ptr<TFGoodsBill> bill(bool returning)
    {
        if (!returning)
            return std::make_unique<TFMaintain_consume>(app->ctx);
        auto w = std::make_unique<TFMaintain_accessory>(app->ctx);
        // The return's save refuses a bill with no supplier.
        w->Edit1->setText(QStringLiteral("供应商甲"));
        return w;
    }
    // 是否确定保存？ answered OK and, unless null, the handler's password typed.
    void answerSave(const char *password = "1")
    {
        // OK answers the save question. The password handler is only queued when a password is
        // given.
        app->dialogs.answer(Answer::Ok);
        if (password)
            app->dialogs.onDialog([password](QDialog *d) {
                auto *p = static_cast<TFInput_password *>(d);
                p->Edit1->setText(QString::fromLatin1(password));
                QTest::mouseClick(p->Button1, Qt::LeftButton);
                return -1;
            });
    }
    // A line stored as the grid stores it when the cursor leaves it.
    bool line(TFGoodsBill &w, const char *goods, int amount)
    {
        // Posting runs the line checks, and a refused line throws AbortError, which turns into
        // false.
        w.appendLine(QString::fromLatin1(goods));
        w.lines()->setValue(QStringLiteral("Amount"), amount);
        try {
            w.lines()->post();
            return true;
        } catch (const AbortError &) {
            return false;
        }
    }
    Money lineMoney(TFGoodsBill &w, int row, const char *field = "Cost")
    {
        return Money::fromVariant(w.lines()->valueAt(row, w.lines()->fieldIndex(QString::fromLatin1(field))));
    }
    QString lineText(TFGoodsBill &w, int row, const char *field)
    {
        return sqlvalue::toString(w.lines()->valueAt(row, w.lines()->fieldIndex(QString::fromLatin1(field))));
    }
    // The catalogue picker answers with this goods, or is cancelled for none.
    void pick(const char *goods)
    {
        // The picker's query is moved to the matching goods before OK is clicked; when none
        // matches the cursor is left on the last record.
        app->dialogs.onDialog([goods](QDialog *d) {
            auto *p = static_cast<TFSelect_commodity *>(d);
            if (!goods)
                return int(QDialog::Rejected);
            for (int r = 0; r < p->query->recordCount(); ++r) {
                p->query->moveTo(r);
                if (p->goodsId() == QLatin1String(goods))
                    break;
            }
            QTest::mouseClick(p->OkButton, Qt::LeftButton);
            return -1;
        });
    }
    std::unique_ptr<TestApp> app;
};
