/*
 * Sets up a shop with two colours and an accessory goods type, then writes bills of any kind
 * straight into the master and detail tables that billKind names for that kind, so each statistics
 * window can be run over lines whose values are known. GoodsLine holds one line's values with
 * defaults. bill() turns a list of them into one master row plus one detail row per line, adding
 * only the columns that kind's tables carry. shown, column and openDetail read what a window's
 * lists display. black and white are filled in by SetUp and are 0 until it has run.
 */
#pragma once
// A shop for the goods statistics: two colours, an accessory beside the two
// handsets, and bills of any goods or parts kind written straight into their
// tables, each line with its own quantity, price, cost, colour, 规格,
// salesperson and payment.
#include "shop_fixture.h"

#include "bill_kinds.h"
#include "dataset.h"
#include "report_window.h"
#include "stat_goods.h"

#include <QTabWidget>

class GoodsStatTest : public ShopTest
{
protected:
    // The shop's own setup runs first, because db() and the window context come from it. The
    // colour IDs are then read back by name, since the inserts leave their values to the database.
    void SetUp() override
    {
        ShopTest::SetUp();
        app->ctx.programFolder = QStringLiteral(VELMORA_REPORT_DIR "/..");
        Database &db = app->db();
        db.exec(QStringLiteral("INSERT INTO Color(ColorName) VALUES('黑'),('白')"));
        db.exec(QStringLiteral(
            "INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('002','配件')"));
        db.exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) "
                               "VALUES('A1','002','耳机')"));
        black = id(QStringLiteral("SELECT ColorID FROM Color WHERE ColorName='黑'"));
        white = id(QStringLiteral("SELECT ColorID FROM Color WHERE ColorName='白'"));
    }

    // Tests set only the fields that matter through designated initialisers; every other field
    // keeps the default shown. So a bare {} is one M1 at 100 with no colour, no IMEI and no
    // payment.
    struct GoodsLine {
        QString goods = QStringLiteral("M1");
        int amount = 1;
        QString price = QStringLiteral("100"); // the unit price
        // Left empty, bill() works out the stored TotalCost itself: amount 3 at price 100 stores
        // 300. A value here is stored as given, even when it differs from that product.
        QString total = {};                    // empty: amount × price
        QString inCost = {};                   // a sale's cost of the whole line
        QString imei = {};
        // bill() writes 0 as a NULL MerchandiseColorID. A real ColorID is written only for
        // goods-kind tables, because repair-family tables get no colour column.
        qlonglong colour = 0; // 0: none
        QString spec = {};
        QString salesperson = {}; // sales lines
        // An invalid date stores state 0 and a NULL date. Any valid date stores state 1 and that
        // date, but only for the kinds that have payment or gathering columns.
        QDateTime paidOn = {};    // null: not paid
    };

    // The bill's master and lines as its kind's tables name them.
    void bill(BillKindId kind, const QString &orderId, const QDateTime &when, const QList<GoodsLine> &lines,
              const QString &partner = QStringLiteral("K2"), qlonglong store = 0)
    {
        using Id = BillKindId;
        // The kind's table names, its date column and its family all come from billKind, so one
        // routine serves every kind.
        const BillKindTables &k = billKind(kind);
        Database &db = app->db();
        // Overflow, loss and parts-consumption masters get no ClientID column at all. Every other
        // kind is written with the partner, which defaults to "K2".
        const bool partnered = kind != Id::Overflow && kind != Id::Loss && kind != Id::PartsConsumption;
        // A store of 0 means store1, so tests pass a store only to move a bill elsewhere.
        Params p{{QStringLiteral("o"), orderId},
                 {QStringLiteral("d"), when},
                 {QStringLiteral("s"), store ? store : store1},
                 {QStringLiteral("c"), QStringLiteral("E1")}};
        QString cols = QStringLiteral("OrderID, %1, StorehouseID, ClerkID, Resume").arg(k.dateColumn);
        QString marks = QStringLiteral(":o, :d, :s, :c, '备注'");
        if (partnered) {
            cols += QStringLiteral(", ClientID");
            marks += QStringLiteral(", :k");
            p << Param{QStringLiteral("k"), partner};
        }
        // Columns and values are built as text with named marks, and the values themselves are
        // bound through p.
        db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(k.master, cols, marks), p);
        // Repair-family detail tables take neither IMEI nor colour, so those two columns are added
        // only for the other families.
        const bool parts = k.family == BillFamily::Repair;
        for (const GoodsLine &l : lines) {
            // Only A1 and M1 are named explicitly; any other goods ID is written as the third
            // name.
            const QString name = l.goods == QLatin1String("A1")   ? QStringLiteral("耳机")
                                 : l.goods == QLatin1String("M1") ? QStringLiteral("Nokia 6600")
                                                                  : QStringLiteral("Moto V3");
            const Money total = l.total.isEmpty() ? Money::parse(l.price) * l.amount : Money::parse(l.total);
            Params lp{{QStringLiteral("o"), orderId},
                      {QStringLiteral("g"), l.goods},
                      {QStringLiteral("n"), name},
                      {QStringLiteral("sp"), l.spec},
                      {QStringLiteral("a"), l.amount},
                      {QStringLiteral("c"), l.price},
                      {QStringLiteral("t"), QVariant::fromValue(total)}};
            QString lc =
                QStringLiteral("OrderID, MerchandiseID, MerchandiseName, Spec, Amount, Cost, TotalCost");
            QString lm = QStringLiteral(":o, :g, :n, :sp, :a, :c, :t");
            // The mark is named after lp's size before the value is appended, so each added column
            // gets a fresh mark. The seven fixed params make the first one p7, then p8, and so on.
            // The column and its mark are appended together so the two lists stay aligned.
            const auto add = [&](const char *column, const QVariant &v) {
                const QString mark = QStringLiteral("p%1").arg(lp.size());
                lc += QStringLiteral(", ") + QLatin1String(column);
                lm += QStringLiteral(", :") + mark;
                lp << Param{mark, v};
            };
            if (!parts) {
                add("IMEI", l.imei);
                add("MerchandiseColorID", l.colour ? QVariant(l.colour) : QVariant());
            }
            // Purchases and sales returns carry Payment columns, while sales and purchase returns
            // carry Gathering columns. All other kinds get neither, so paidOn is ignored for them.
            const bool paidKind = kind == Id::Purchase || kind == Id::SaleReturn;
            const bool gatheredKind = kind == Id::Sale || kind == Id::PurchaseReturn;
            if (paidKind || gatheredKind) {
                add(paidKind ? "PaymentStates" : "GatheringStates", l.paidOn.isValid() ? 1 : 0);
                add(paidKind ? "PaymentDate" : "GatheringDate",
                    l.paidOn.isValid() ? QVariant(l.paidOn) : QVariant());
            }
            // Only sale lines store a salesperson and a line cost. An empty value is written as
            // NULL, so a sale line without a salesperson has no ClerkID.
            if (kind == Id::Sale) {
                add("ClerkID", l.salesperson.isEmpty() ? QVariant() : QVariant(l.salesperson));
                add("InCost", l.inCost.isEmpty() ? QVariant() : QVariant(l.inCost));
            }
            db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(k.detail, lc, lm), lp);
        }
    }

    // The text a column of a list shows on a row.
    static QString shown(const DataSet &ds, int row, const char *field)
    {
        // This reads the formatted text the grid would show, not the raw value, which is why tests
        // compare against strings such as "24.39".
        return ds.displayText(row, ds.fieldIndex(QString::fromLatin1(field)));
    }
    static QStringList column(const DataSet &ds, const char *field)
    {
        QStringList out;
        // Checking isActive in the loop condition makes an inactive list yield an empty list
        // instead of being read.
        for (int r = 0; ds.isActive() && r < ds.recordCount(); ++r)
            out << shown(ds, r, field);
        return out;
    }
    // Opens the detail page, as its tab would, on the summary's row `row`.
    static void openDetail(TFReport &w, int row)
    {
        // Moving to page 0 first means the later switch to page 2 is always a change of page, even
        // when the detail was already open. The detail is then built for the row just chosen.
        w.PageControl1->setCurrentIndex(0);
        w.summary->moveTo(row);
        w.PageControl1->setCurrentIndex(2);
    }

    // These hold the ColorIDs of 黑 and 白 once SetUp has run. They stay 0 before that, which a
    // GoodsLine reads as no colour.
    qlonglong black = 0, white = 0;
};
