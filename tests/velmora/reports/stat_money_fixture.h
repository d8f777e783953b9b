/*
 * Builds on the shop fixture with helpers that write the records the money reports read. Goods and
 * money bills go through the base fixture's write, while transfers, number sales and repair income
 * are inserted straight into their master and detail tables. SetUp adds a second account and keeps
 * its id in bank, so money can move between it and the cash account. Every helper takes its time
 * from at, which counts whole days from the fixture's today, so tests can place rows on either
 * side of a day's edge. shown turns a data set into pipe-joined rows of display text that compare
 * directly with expected lists.
 */
#pragma once
// The shop of the report tests with what the money statistics add: a second
// account, number sales and repair income, paid goods lines, and the grids
// read as shown.
#include "shop_fixture.h"

#include "dataset.h"
#include "report_window.h"

class MoneyStatTest : public ShopTest
{
protected:
    // The base setup runs first, because the database the account is inserted into comes from it.
    void SetUp() override
    {
        ShopTest::SetUp();
        app->ctx.programFolder = QStringLiteral(VELMORA_REPORT_DIR "/..");
        app->db().exec(QStringLiteral("INSERT INTO CostAccount(AccountName, Cost, FactCost) VALUES('银行', 0, 0)"));
        // The id is looked up by name because the insert lets the database assign it; the new
        // account starts with zero Cost and FactCost.
        bank = id(QStringLiteral("SELECT AccountID FROM CostAccount WHERE AccountName='银行'"));
    }

    // A goods bill of kind 1-4 whose master settled `cost` into `account` (0: cash).
    void goodsBill(int kind, const char *orderId, const QDateTime &when, const char *cost, qlonglong store = 0,
                   qlonglong account = 0)
    {
        Bill b;
        b.kind = kind;
        b.orderId = QString::fromLatin1(orderId);
        b.when = when;
        // One store is used for both sides of the bill.
        b.inStore = b.outStore = store;
        b.cost = QString::fromLatin1(cost);
        write(b);
        // The account is changed only when one is given; 0 keeps whatever write stored. The master
        // table comes from the kind's search description, so kind must be one that billSearchKind
        // knows.
        if (account)
            app->db().exec(QStringLiteral("UPDATE %1 SET AccountID = :a WHERE OrderID = :o")
                               .arg(billSearchKind(kind)->master),
                           {{QStringLiteral("a"), account}, {QStringLiteral("o"), b.orderId}});
    }
    // A money bill of kind 10-13 with lines of (amount, IMEI or item).
    void moneyBill(int kind, const char *orderId, const QDateTime &when, QList<std::pair<const char *, const char *>> lines,
                   qlonglong store = 0)
    {
        Bill b;
        b.kind = kind;
        b.orderId = QString::fromLatin1(orderId);
        b.when = when;
        b.inStore = b.outStore = store;
        // Cleared so that the bill holds exactly the lines given.
        b.lines.clear();
        for (const auto &[amount, extra] : lines) {
            Line l;
            l.amount = QString::fromLatin1(amount);
            // Kinds 10 and 11 read the second value as an IMEI, and kinds 12 and 13 read it as an
            // item name. For example, {"15", "35IMEI"} on a kind-10 bill becomes a line whose imei
            // is set.
            if (kind <= 11)
                l.imei = QString::fromUtf8(extra);
            else
                l.item = QString::fromUtf8(extra);
            b.lines << l;
        }
        write(b);
    }
    void transfer(const char *orderId, const QDateTime &when, const char *amount, qlonglong from, qlonglong to)
    {
        Database &db = app->db();
        // The master holds only the date and the clerk; the accounts and the amount go on the
        // detail.
        db.exec(QStringLiteral("INSERT INTO ChangeMoneyMaster(OrderID, ChangeMoneyDate, ClerkID) VALUES(:o, :d, 'E1')"),
                {{QStringLiteral("o"), QString::fromLatin1(orderId)}, {QStringLiteral("d"), when}});
        // Each account's id and name are copied from a join of CostAccount with itself, so a
        // detail row is inserted only when both from and to exist.
        db.exec(QStringLiteral("INSERT INTO ChangeMoneyDetail(OrderID, OutAccountID, OutAccountName, Cost, InAccountID, "
                               "InAccountName) SELECT :o, F.AccountID, F.AccountName, :a, T.AccountID, T.AccountName "
                               "FROM CostAccount F, CostAccount T WHERE F.AccountID = :f AND T.AccountID = :t"),
                {{QStringLiteral("o"), QString::fromLatin1(orderId)}, {QStringLiteral("a"), QString::fromLatin1(amount)},
                 {QStringLiteral("f"), from}, {QStringLiteral("t"), to}});
    }
    void numberSale(const char *orderId, const QDateTime &when, const char *amount, qlonglong store, qlonglong account)
    {
        Database &db = app->db();
        const Params p{{QStringLiteral("o"), QString::fromLatin1(orderId)}, {QStringLiteral("d"), when},
                       {QStringLiteral("a"), QString::fromLatin1(amount)}, {QStringLiteral("s"), store},
                       {QStringLiteral("ac"), account}};
        // The master stores Amount 1, Cost as the given amount, TotalCost 0 and the receiving
        // account.
        db.exec(QStringLiteral("INSERT INTO NumberSellMaster(OrderID, BuyDate, StorehouseID, Amount, Cost, TotalCost, "
                               "AccountID, ClerkID) VALUES(:o, :d, :s, 1, :a, 0, :ac, 'E1')"),
                p);
        // Only two of p's parameters are passed, picked by position: p[0] is :o and p[2] is :a.
        db.exec(QStringLiteral("INSERT INTO NumberSellDetail(OrderID, Number, Cost, TotalCost) VALUES(:o, '13900000000', :a, 0)"),
                {p[0], p[2]});
    }
    void repairIncome(const char *orderId, const QDateTime &when, const char *amount, qlonglong account)
    {
        Database &db = app->db();
        db.exec(QStringLiteral("INSERT INTO MaintainEarningMaster(OrderID, GatheringDate, ClerkID) VALUES(:o, :d, 'E1')"),
                {{QStringLiteral("o"), QString::fromLatin1(orderId)}, {QStringLiteral("d"), when}});
        // Every repair line gets the same MaintainID, and its account is stored on the detail
        // line, not on the master.
        db.exec(QStringLiteral("INSERT INTO MaintainEarningDetail(OrderID, MaintainID, EarningCost, AccountID) "
                               "VALUES(:o, 'W1', :a, :ac)"),
                {{QStringLiteral("o"), QString::fromLatin1(orderId)}, {QStringLiteral("a"), QString::fromLatin1(amount)},
                 {QStringLiteral("ac"), account}});
    }

    // The grid's rows as shown, the fields joined by "|".
    static QStringList shown(const DataSet &ds, const QStringList &fields)
    {
        QStringList out;
        // Reading stops as soon as the set is not active, so a report that never ran gives an
        // empty list.
        for (int r = 0; ds.isActive() && r < ds.recordCount(); ++r) {
            QStringList cells;
            // Display text is used so that figures compare as the grid formats them, for example
            // "150.00" or ".00".
            for (const QString &f : fields)
                cells << ds.displayText(r, ds.fieldIndex(f));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Id of the second account; it stays zero until SetUp assigns it.
    qlonglong bank = 0;
    // Calendar date of the base fixture's today; at builds every time from it.
    const QDate day = today.date();
    // at(0, 23, 59) is the last minute of the day and at(1, 0) the first minute of the next, which
    // are the edges the whole-day ranges are tested against.
    QDateTime at(int daysFromToday, int hour, int minute = 0) const
    {
        return QDateTime(day.addDays(daysFromToday), QTime(hour, minute));
    }
};
