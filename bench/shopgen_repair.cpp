// Repair tickets in bulk for the ticket benches: spread evenly over the days
// up to and including `lastDay`, many rows per INSERT in one transaction.
#include "shopgen.h"

#include "database.h"
#include "schema/schema.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>

void generateTickets(Database &db, int tickets, const QDate &lastDay, unsigned seed)
{
    QRandomGenerator rnd(seed);
    schema::ensure(db);
    Transaction tx(db);
    const int perDay = 1000;
    // The first day lies (tickets-1)/perDay days before lastDay, so the last ticket falls on
    // lastDay. Example: 2500 tickets gives 2 days back; tickets 0–999, 1000–1999 and 2000–2499
    // fill three days.
    const QDateTime first(lastDay.addDays(-((tickets - 1) / perDay)), QTime(0, 0));
    QStringList rows;
    const auto flush = [&] {
        if (rows.isEmpty())
            return;
        db.execRaw(QStringLiteral("INSERT INTO Maintain(OrderID, ClerkID, ClerkName, MaintainDate, telxh, BuyerID, IMEI, "
                                  "SN, MerchandiseID, ColorID, SJFJ, GZXX, WXFS, SFBX, SFTGBJ, FTWZ, FWTD, States, DC, CDQ, "
                                  "CXPL) VALUES ") +
                   rows.join(QLatin1Char(',')));
        rows.clear();
    };
    for (int i = 0; i < tickets; ++i) {
        // The values are the generator's own numbers, never typed text.
        const QDateTime when = first.addSecs(qint64(i % perDay) * 80 + qint64(i / perDay) * 86400);
        const qulonglong imei = 350000000000000ULL + rnd.bounded(99999999) * 1000ULL + qulonglong(i % 1000);
        // Every ticket among the last 30 days' worth (30×1000) is open, and about one in twenty
        // earlier tickets is open too.
        const bool open = i >= tickets - 30 * perDay || rnd.bounded(20) == 0;
        rows << QStringLiteral("('%1','E%2','员工%2','%3','1380000%4','顾客%5','%6','SN%7','G%8',NULL,' 电池',' 不开机',"
                               "' 返厂维修',%9,1,0,0,%10,1,1,1)")
                    .arg(i + 1, 8, 10, QLatin1Char('0'))
                    .arg(rnd.bounded(20))
                    .arg(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                    .arg(rnd.bounded(10000), 4, 10, QLatin1Char('0'))
                    .arg(rnd.bounded(50000))
                    .arg(imei)
                    .arg(i)
                    .arg(rnd.bounded(1000))
                    .arg(rnd.bounded(3))
                    .arg(open ? 1 : 0);
        // Rows go out 500 to an INSERT. The flush after the loop sends the remainder, and nothing
        // is committed unless the loop finishes and commit runs.
        if (rows.size() >= 500)
            flush();
    }
    flush();
    tx.commit();
}
