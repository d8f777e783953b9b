#pragma once
// The floor for saving a sale on this schema: the same lookups, locks, reads
// and writes as the bill save, by hand, in the fewest statements each engine
// allows (one per table and kind of change, lists passed as one JSON text so
// that no statement's text depends on the number of lines), prepared once per
// connection, in one transaction. Plain goods only, taken oldest batch first.
#include "database.h"
#include "money.h"

#include <QSqlQuery>
#include <QStringList>
#include <map>
#include <memory>

struct BareSaleLine {
    QString goods;
    int amount = 1;
    Money price;
};

class BareSale
{
public:
    explicit BareSale(Database &db);
    // Saves one credit sale; throws DbError when a lookup or a stock check fails.
    void save(const QString &orderId, const QString &storehouse, const QString &account, const QString &partner,
              const QString &clerk, Money open, const QList<BareSaleLine> &lines);

private:
    QSqlQuery &prepared(const QString &key, const QString &sql);
    void run(QSqlQuery &q, const QVariantList &values);

    Database &db_;
    bool pg_;
    std::map<QString, std::unique_ptr<QSqlQuery>> queries_;
};
