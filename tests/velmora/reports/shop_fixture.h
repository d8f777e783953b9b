/*
 * Builds, on whichever database engine the test is run with, a small shop for the report tests,
 * and writes bills into the tables their kind names. SetUp must run first: it fills the shop and
 * looks up the first warehouse and the cash account, which write() and writeLine() use as
 * defaults. write() takes the master's columns from billSearchKind, adds the partner, warehouses
 * and amounts only where the kind has them, and hands each line to writeLine(). writeLine() picks
 * the shape of the line table by kind number.
 */
#pragma once
// A small shop for the report tests: two warehouses, two clerks, a partner
// with an apostrophe in its name, one goods, the cash account and income and
// expense items; bills of any kind written straight into their tables.
#include "search_kinds.h"
#include "testapp.h"

#include <QDateTime>

class ShopTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        Database &db = app->db();
        db.exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
        db.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, DepartID) VALUES('E1','张三','001'),('E2','李四','001')"));
        // The doubled quote in K1's literal gives O'Neil. K2's name holds % and _, which LIKE
        // reads as wildcards, and K3's name is one those wildcards would match.
        db.exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, CostType) VALUES"
                               "('K1','02','O''Neil 商行',1),('K2','01','100%_供应',0),('K3','01','100ab供应',0)"));
        db.exec(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('二号库')"));
        db.exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName) VALUES('001','手机')"));
        db.exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) VALUES"
                               "('M1','001','Nokia 6600'),('M2','001','Moto V3')"));
        db.exec(QStringLiteral("INSERT INTO CostItem(ItemTypeID, ItemName) VALUES(0,'返利'),(1,'房租')"));
        // 门市 and the cash account are read by name; bills fall back to store1 when no warehouse is
        // given.
        store1 = id(QStringLiteral("SELECT StorehouseID FROM Storehouse WHERE StorehouseName='门市'"));
        store2 = id(QStringLiteral("SELECT StorehouseID FROM Storehouse WHERE StorehouseName='二号库'"));
        cash = id(QStringLiteral("SELECT AccountID FROM CostAccount WHERE AccountName='现金'"));
    }
    qlonglong id(const QString &sql) { return sqlvalue::toInt(app->db().scalar(sql)); }

    struct Line {
        QString goods = QStringLiteral("M1");
        QString imei;
        QString amount = QStringLiteral("40");
        QString salesperson = QStringLiteral("E2"); // sales and returns
        QString item = QStringLiteral("返利");       // other income and expenses
    };
    struct Bill {
        int kind = 1;
        QString orderId;
        QDateTime when;
        QString partner = QStringLiteral("K1");
        qlonglong inStore = 0, outStore = 0; // 0: the first warehouse
        QString clerk = QStringLiteral("E1");
        QString cost = QStringLiteral("30"), totalCost = QStringLiteral("70"); // masters of kinds 1-4
        QList<Line> lines{Line{}};
    };

    // Writes the master and its lines as the kind's tables name them.
    void write(const Bill &b)
    {
        const BillSearchKind &k = *billSearchKind(b.kind);
        Database &db = app->db();
        // The first four columns are bound as p0 to p3.
        QStringList cols{QStringLiteral("OrderID"), k.dateColumn, k.handler, QStringLiteral("Resume")};
        Params p{{QStringLiteral("p0"), b.orderId}, {QStringLiteral("p1"), b.when}, {QStringLiteral("p2"), b.clerk},
                 {QStringLiteral("p3"), QStringLiteral("备注")}};
        // Names the new parameter after the column's position before appending it. So p4 goes with
        // the fifth column, and the marks stay in column order.
        auto add = [&](const QString &col, const QVariant &v) {
            p << Param{QStringLiteral("p%1").arg(cols.size()), v};
            cols << col;
        };
        if (k.partner)
            add(QStringLiteral("ClientID"), b.partner);
        if (!k.inStorehouse.isEmpty())
            add(k.inStorehouse, b.inStore ? b.inStore : store1);
        if (!k.outStorehouse.isEmpty())
            add(k.outStorehouse, b.outStore ? b.outStore : store1);
        if (k.masterAmounts) {
            add(QStringLiteral("AccountID"), cash);
            add(QStringLiteral("Cost"), b.cost);
            add(QStringLiteral("TotalCost"), b.totalCost);
        }
        QStringList marks;
        for (const Param &x : p)
            marks << QLatin1Char(':') + x.name;
        // Table and column names come from the kind's description; every value is bound.
        db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(k.master, cols.join(','), marks.join(',')), p);
        for (const Line &l : b.lines)
            writeLine(k, b.orderId, l);
    }

    // Kinds up to 9 get goods lines, each counting one item with cost and total equal to the
    // line's amount. Kinds 10 and 11 get account lines with IMEI, 12 and 13 get item lines, and
    // any other kind gets a transfer with cash on both sides.
    void writeLine(const BillSearchKind &k, const QString &orderId, const Line &l)
    {
        Database &db = app->db();
        Params p{{QStringLiteral("o"), orderId}, {QStringLiteral("a"), l.amount}, {QStringLiteral("i"), l.imei}};
        if (k.id <= 9) {
            QString cols = QStringLiteral("OrderID, MerchandiseID, MerchandiseName, IMEI, SN, Amount, Cost, TotalCost");
            QString vals = QStringLiteral(":o, :g, :n, :i, :sn, 1, :a, :a");
            p << Param{QStringLiteral("g"), l.goods}
              << Param{QStringLiteral("n"), l.goods == QLatin1String("M1") ? QStringLiteral("Nokia 6600") : QStringLiteral("Moto V3")}
              << Param{QStringLiteral("sn"), l.imei.isEmpty() ? QString() : QStringLiteral("SN") + l.imei};
            if (k.id == 3 || k.id == 4) {
                cols += QStringLiteral(", ClerkID");
                vals += QStringLiteral(", :c");
                // An empty salesperson is bound as a null QVariant.
                p << Param{QStringLiteral("c"), l.salesperson.isEmpty() ? QVariant() : QVariant(l.salesperson)};
            }
            db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(k.detail, cols, vals), p);
        } else if (k.id <= 11) {
            p << Param{QStringLiteral("ac"), cash};
            db.exec(QStringLiteral("INSERT INTO %1(OrderID, AccountID, AccountName, Cost, IMEI) VALUES(:o, :ac, '现金', :a, :i)")
                        .arg(k.detail),
                    p);
        } else if (k.id <= 13) {
            // The ItemID is looked up in CostItem by the item's name.
            p << Param{QStringLiteral("ac"), cash} << Param{QStringLiteral("it"), l.item}
              << Param{QStringLiteral("itid"), app->db().scalar(QStringLiteral("SELECT ItemID FROM CostItem WHERE ItemName=:n"),
                                                                {{QStringLiteral("n"), l.item}})};
            db.exec(QStringLiteral("INSERT INTO %1(OrderID, ItemID, ItemName, AccountID, AccountName, Cost) "
                                   "VALUES(:o, :itid, :it, :ac, '现金', :a)")
                        .arg(k.detail),
                    p);
        } else {
            p << Param{QStringLiteral("ac"), cash};
            db.exec(QStringLiteral("INSERT INTO ChangeMoneyDetail(OrderID, OutAccountID, OutAccountName, Cost, InAccountID, "
                                   "InAccountName) VALUES(:o, :ac, '现金', :a, :ac, '现金')"),
                    p);
        }
    }

    std::unique_ptr<TestApp> app;
    qlonglong store1 = 0, store2 = 0, cash = 0;
    // A fixed today keeps bill dates and date ranges the same on every run.
    const QDateTime today = QDateTime(QDate(2026, 12, 11), QTime(10, 0));
};
