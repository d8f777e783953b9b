#pragma once
// The handset compensation register (Compensate): the search and the 全补
// update share one set of conditions, every typed value bound; an IMEI's
// partner, goods, date and price come from its purchase or its sale; the
// register's rows are written by their key.
#include "database.h"

#include <QDate>
#include <QDateTime>
#include <optional>
#include <utility>

class DataSet;

namespace store {

// The boxes of a search, each set only when ticked.
struct CompensateSearch {
    using Days = std::pair<QDate, QDate>; // both included
    std::optional<QString> imei, client, goodsNumber, goodsName; // contains-matched
    std::optional<Days> inOutDates, checkDates, compensateDates;
    std::optional<bool> settled; // 是: States = 1, 否: States = 0; NULL matches neither
};

// The rows a search lists, oldest purchase or sale first.
QString compensateSelect(Engine engine, const CompensateSearch &search, Params &params);

// 全补: every row the search matches, listed or not, marked settled; the rows changed.
int settleCompensations(Database &db, const CompensateSearch &search);

// Where a handset came from (供应商: purchases and gifts received) or went
// to (客户: sales and gifts given).
struct CompensateSource {
    QString clientName, goodsId, goodsName;
    QVariant inOutDate, cost;
};
enum class CompensateSide { Supplier, Customer };
std::optional<CompensateSource> lookUpImei(Database &db, const QString &imei, CompensateSide side);

// The register's rows are written to Compensate by RecordID, only the columns the user keeps.
void keepCompensateRows(DataSet &rows);

} // namespace store
