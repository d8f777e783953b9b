/*
 * Gives each parameterised test a fresh TestApp on the chosen engine, with fixed warehouses,
 * clerks and number types, then lets tests lay down bills row by row. buy writes a bill and stocks
 * each number under the head row that head finds or makes for its type and warehouse. sell, lose
 * and transfer go through takeOut, which copies the number's stocked type onto the bill line
 * before dropping its stock row; transfer then stocks the number again under the destination's
 * head. setFilter, untickAll, rows and said drive a TFReport and read back its summary and any
 * messages.
 */
#pragma once
// A shop for the number search and statistics tests: three warehouses (one
// named as the start of another), two clerks, two number types, and helpers
// that write number bills and their stock rows straight into the tables.
#include "dataset.h"
#include "report_window.h"
#include "testapp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

// Each test runs once per Engine value, and GetParam hands that engine to the TestApp built in
// SetUp.
class NumberReportTest : public testing::TestWithParam<Engine>
{
protected:
    // The values equal the StorehouseIDs inserted in SetUp, so a Store can be written wherever a
    // warehouse ID goes; OneUpstairs is the warehouse whose name starts with One's name.
    enum Store { One = 1, OneUpstairs = 2, Two = 3 };

    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        Database &db = app->db();
        // Empties Storehouse first so the three explicit IDs cannot clash with rows already there.
        db.exec(QStringLiteral("DELETE FROM Storehouse"));
        // Explicit IDs: the warehouses are named by number in the bills below.
        db.exec(QStringLiteral("INSERT INTO Storehouse(StorehouseID, StorehouseName) "
                               "VALUES(1,'一店'),(2,'一店二楼'),(3,'二店')"));
        db.exec(
            QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001','门市部')"));
        db.exec(QStringLiteral(
            "INSERT INTO Clerk(ClerkID, ClerkName, Pass, DepartID) VALUES('E1','张三','1','001'),"
            "('E2','李四','1','001')"));
        db.exec(QStringLiteral("INSERT INTO NumberType(NumberType, Remark) VALUES('移动',''),('联通','')"));
    }

    Database &db() { return app->db(); }
    // Example: day(3) is the third day of the fixture's month at 10:00; the statistics tests rely
    // on whole-day date filters taking in such times.
    static QDateTime day(int d, int hour = 10) { return QDateTime(QDate(2026, 12, d), QTime(hour, 0)); }

    // The head row of a type in a warehouse, made on first use.
    int head(const QString &type, int store)
    {
        const Params p{{QStringLiteral("t"), type}, {QStringLiteral("s"), store}};
        const QString find =
            QStringLiteral("SELECT RecordID FROM StockMaster WHERE NumberType=:t AND StorehouseID=:s");
        QVariant id = db().scalar(find, p);
        // scalar gives an invalid QVariant when no row matches, so a missing head is inserted with
        // StockAmount 0 and its new RecordID is read back with the same query.
        if (!id.isValid() || id.isNull()) {
            db().exec(QStringLiteral(
                          "INSERT INTO StockMaster(NumberType, StorehouseID, StockAmount) VALUES(:t,:s,0)"),
                      p);
            id = db().scalar(find, p);
        }
        return id.toInt();
    }
    // Stock rows point at their head through OrderID, which holds the StockMaster RecordID; the
    // result is an empty string when the number is not in stock.
    QString typeInStock(const QString &number)
    {
        return db()
            .scalar(
                QStringLiteral(
                    "SELECT SM.NumberType FROM StockDetail SD JOIN StockMaster SM ON SM.RecordID=SD.OrderID "
                    "WHERE SD.IMEI=:n"),
                {{QStringLiteral("n"), number}})
            .toString();
    }
    // Writes one bill master row. `columns` starts with a comma, and each entry of `more` adds a
    // `:name` mark in the same order, so column names and params must be listed alike. For
    // example, buy's ",NumberType,StorehouseID,Amount" with t, s, a yields ",:t,:s,:a". The clerk
    // is always E1 and the summary always 摘要.
    void master(const QString &table, const QString &dateColumn, const QString &order, const QDateTime &when,
                const QString &columns, const Params &more)
    {
        Params p{{QStringLiteral("o"), order}, {QStringLiteral("d"), when}};
        QString marks;
        for (const Param &m : more) {
            marks += QStringLiteral(",:") + m.name;
            p << m;
        }
        db().exec(QStringLiteral("INSERT INTO %1(OrderID,%2,ClerkID,Resume%3) VALUES(:o,:d,'E1','摘要'%4)")
                      .arg(table, dateColumn, columns, marks),
                  p);
    }

    // Amount is the count of numbers and each line costs 10, so R1 with two numbers prints 20.00;
    // each SN is "SN" plus the number.
    void buy(const QString &order, const QDateTime &when, const QString &type, int store,
             const QStringList &numbers, const QString &remark = {})
    {
        master(QStringLiteral("NumberBuyMaster"), QStringLiteral("BuyDate"), order, when,
               QStringLiteral(",NumberType,StorehouseID,Amount"),
               {{QStringLiteral("t"), type},
                {QStringLiteral("s"), store},
                {QStringLiteral("a"), int(numbers.size())}});
        for (const QString &n : numbers) {
            db().exec(
                QStringLiteral(
                    "INSERT INTO NumberBuyDetail(OrderID,Number,SN,Cost,Remark) VALUES(:o,:n,:sn,10,:r)"),
                {{QStringLiteral("o"), order},
                 {QStringLiteral("n"), n},
                 {QStringLiteral("sn"), QStringLiteral("SN") + n},
                 {QStringLiteral("r"), remark}});
            // The stock row hangs under the head for this type and warehouse, which the first
            // number bought creates.
            db().exec(QStringLiteral("INSERT INTO StockDetail(OrderID,IMEI,SN) VALUES(:h,:n,:sn)"),
                      {{QStringLiteral("h"), head(type, store)},
                       {QStringLiteral("n"), n},
                       {QStringLiteral("sn"), QStringLiteral("SN") + n}});
        }
    }
    // Each line keeps the type it had in stock; the stock row goes.
    void takeOut(const QString &table, const QString &order, const QString &n, const QString &more = {},
                 const QString &values = {})
    {
        // `more` names extra columns and `values` is the matching literal SQL, each starting with
        // a comma. The type must be read here, before the delete below removes the row it is found
        // through.
        db().exec(QStringLiteral("INSERT INTO %1(OrderID,Number,SN,NumberType%2) VALUES(:o,:n,:sn,:t%3)")
                      .arg(table, more, values),
                  {{QStringLiteral("o"), order},
                   {QStringLiteral("n"), n},
                   {QStringLiteral("sn"), QStringLiteral("SN") + n},
                   {QStringLiteral("t"), typeInStock(n)}});
        db().exec(QStringLiteral("DELETE FROM StockDetail WHERE IMEI=:n"), {{QStringLiteral("n"), n}});
    }
    // Master Cost and TotalCost are the per-number cost and rebate times the count, so two numbers
    // at 100 and 5 give 200 and 10. Each line carries the cost and rebate once, and the
    // salesperson goes only on the lines while the master keeps E1.
    void sell(const QString &order, const QDateTime &when, int store, const QStringList &numbers,
              const char *salesperson = "E2", int cost = 100, int rebate = 5)
    {
        master(QStringLiteral("NumberSellMaster"), QStringLiteral("BuyDate"), order, when,
               QStringLiteral(",StorehouseID,Amount,Cost,TotalCost"),
               {{QStringLiteral("s"), store},
                {QStringLiteral("a"), int(numbers.size())},
                {QStringLiteral("c"), cost * int(numbers.size())},
                {QStringLiteral("r"), rebate * int(numbers.size())}});
        for (const QString &n : numbers)
            takeOut(
                QStringLiteral("NumberSellDetail"), order, n, QStringLiteral(",ClerkID,Cost,TotalCost"),
                QStringLiteral(",'%1',%2,%3").arg(QString::fromLatin1(salesperson)).arg(cost).arg(rebate));
    }
    // A loss master records only its warehouse, with no amount column.
    void lose(const QString &order, const QDateTime &when, int store, const QStringList &numbers)
    {
        master(QStringLiteral("NumberLoseMaster"), QStringLiteral("LoseDate"), order, when,
               QStringLiteral(",StorehouseID"), {{QStringLiteral("s"), store}});
        for (const QString &n : numbers)
            takeOut(QStringLiteral("NumberLoseDetail"), order, n);
    }
    void transfer(const QString &order, const QDateTime &when, int from, int to, const QStringList &numbers)
    {
        master(QStringLiteral("NumberExchangeMaster"), QStringLiteral("ExchangeDate"), order, when,
               QStringLiteral(",OutStorehouseID,InStorehouseID,Amount"),
               {{QStringLiteral("f"), from},
                {QStringLiteral("t"), to},
                {QStringLiteral("a"), int(numbers.size())}});
        for (const QString &n : numbers) {
            // Read before takeOut deletes the stock row; afterwards typeInStock would give an
            // empty type and head would make a head row for that empty type.
            const QString type = typeInStock(n);
            takeOut(QStringLiteral("NumberExchangeDetail"), order, n);
            db().exec(QStringLiteral("INSERT INTO StockDetail(OrderID,IMEI,SN) VALUES(:h,:n,:sn)"),
                      {{QStringLiteral("h"), head(type, to)},
                       {QStringLiteral("n"), n},
                       {QStringLiteral("sn"), QStringLiteral("SN") + n}});
        }
    }

    // Ticks filter `key` and puts text in its box (a pick list takes the item).
    static void setFilter(TFReport &w, QStringView key, const QString &text = {})
    {
        // A gtest ASSERT here returns from this helper only, so a missing key or item stops the
        // helper while the calling test goes on.
        TFReport::FilterWidgets *found = w.filter(key);
        ASSERT_NE(found, nullptr) << key.toString().toStdString();
        TFReport::FilterWidgets &f = *found;
        f.check->setChecked(true);
        if (f.edit)
            f.edit->setText(text);
        // A pick list must hold the exact text; otherwise findText gives -1 and the assertion
        // fails.
        if (f.combo) {
            const int k = f.combo->findText(text);
            ASSERT_GE(k, 0) << text.toStdString();
            f.combo->setCurrentIndex(k);
        }
    }
    static void untickAll(TFReport &w)
    {
        // Only the check boxes change; texts and picks stay, so ticking a box again later reuses
        // what was set before.
        for (TFReport::FilterWidgets &f : w.filterWidgets())
            f.check->setChecked(false);
    }
    // The summary's rows as "field|field|..." texts, in order.
    static QStringList rows(TFReport &w, const QStringList &fields)
    {
        QStringList out;
        // displayText gives cells as shown, so zero money reads ".00"; each field is looked up by
        // name on every row.
        const DataSet &ds = *w.summary;
        for (int r = 0; r < ds.recordCount(); ++r) {
            QStringList cells;
            for (const QString &f : fields)
                cells << ds.displayText(r, ds.fieldIndex(f));
            out << cells.join(u'|');
        }
        return out;
    }
    QStringList said() const
    {
        QStringList out;
        // Gathers every message text the app has shown through its dialogs since SetUp; tests
        // expect it to be empty when nothing should have been said.
        for (const AskedMessage &m : app->dialogs.asked)
            out << m.text;
        return out;
    }

    // Made anew in each SetUp; db() and every helper reach the database through it.
    std::unique_ptr<TestApp> app;
};
