#pragma once
// Running bill_worker processes on a scratch database and reading back what
// they did: the racing and the killed-save tests share it.
#include "bill_drive.h"
#include "books_check.h"
#include "testdb.h"

#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <memory>

namespace workstations {

// A bound from the environment (reliability.sh raises them), else the CI value.
int bound(const char *variable, int ciValue);

// The shop prepared and stocked with a first round of receipts.
std::unique_ptr<ScratchDatabase> stockedShop(Engine engine);

// The arguments that point a worker at this database.
QStringList target(const ScratchDatabase &s, Engine engine);

std::unique_ptr<QProcess> start(const QStringList &args);

struct Tally {
    int saved = 0, tried = 0, errors = 0;
    QMap<QString, int> refused;
    void add(const QString &summaryLine); // a worker's "saved N tried N [reason]=N error=N"
    QString text() const;
};

// Every bill number in any master table.
QSet<QString> billNumbers(Database &db);
// The bill numbers a worker listed in its --saved file.
QStringList listed(const QString &file);
// The check's findings, one per line (empty when the books agree).
QString disagreements(Database &db);

} // namespace workstations
