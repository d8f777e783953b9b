#include "stock_report.h"

namespace store
{

namespace
{

bool pictureExists(Database &db)
{
    if (db.engine() == Engine::SQLite)
        return sqlvalue::toInt(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type "
                                                        "= 'table' AND name = 'StockDetailFull'"))) > 0;
    // pg_temp is this connection's own schema: another session's table is not seen.
    return !db.scalar(QStringLiteral("SELECT to_regclass('pg_temp.stockdetailfull')")).isNull();
}

void createPicture(Database &db)
{
    const Dialect &d = db.dialect();
    const QString money = d.moneyType();
    db.execRaw(QStringLiteral(
                   "CREATE TEMPORARY TABLE IF NOT EXISTS StockDetailFull ("
                   "RecordID INTEGER NOT NULL PRIMARY KEY, OrderID INTEGER, IMEI %1, SN %1, ColorName %2, "
                   "MerchandiseColorID INTEGER, Amount INTEGER, Cost %3, ReturnCost %3, MGRCost %3, "
                   "JobCost %3, CounterCost %3, InCost %3, RecordID1 %4)")
                   .arg(d.textType(25), d.textType(20), money, d.textType(10)));
    db.execRaw(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS ix_stockpicture_order ON StockDetailFull(OrderID, RecordID)"));
}

} // namespace

void CreateStockDetail(Database &db)
{
    createPicture(db);
    // Two statements outside a transaction: on SQLite a transaction would take
    // the shared database's write lock, and the table is this connection's alone.
    // PostgreSQL never vacuums a temporary table: deleted rows would pile up
    // over a day's openings, so it is emptied whole.
    db.exec(db.engine() == Engine::PostgreSQL ? QStringLiteral("TRUNCATE TABLE pg_temp.StockDetailFull")
                                              : QStringLiteral("DELETE FROM StockDetailFull"));
    db.exec(QStringLiteral(
        "INSERT INTO StockDetailFull(RecordID, OrderID, IMEI, SN, ColorName, MerchandiseColorID, Amount, "
        "Cost, "
        "ReturnCost, MGRCost, JobCost, CounterCost, InCost, RecordID1) "
        "SELECT D.RecordID, D.OrderID, D.IMEI, D.SN, CL.ColorName, D.MerchandiseColorID, D.Amount, D.Cost, "
        "D.ReturnCost, D.MGRCost, D.JobCost, D.CounterCost, C.InCost, CAST(C.RecordID AS VARCHAR(10)) FROM ") +
            PairedBatches(QStringLiteral("SD.*")) +
            QStringLiteral(" LEFT JOIN Color CL ON CL.ColorID = D.MerchandiseColorID"));
}

void EnsureStockDetail(Database &db)
{
    if (!pictureExists(db))
        CreateStockDetail(db);
}

QString PairedBatches(const QString &batchColumns, const QString &heads)
{
    const QString batchWhere = heads.isEmpty() ? QString() : QStringLiteral(" WHERE SD.OrderID ") + heads;
    const QString layerWhere = heads.isEmpty() ? QString() : QStringLiteral(" WHERE SC.OrderID ") + heads;
    return QStringLiteral("(SELECT %1, ROW_NUMBER() OVER (PARTITION BY SD.OrderID ORDER BY SD.RecordID) AS Pos "
                          "FROM StockDetail SD%2) D LEFT JOIN (SELECT SC.RecordID, SC.OrderID, SC.InCost, "
                          "ROW_NUMBER() OVER (PARTITION BY SC.OrderID ORDER BY SC.RecordID) AS Pos FROM StockCost "
                          "SC%3) C ON C.OrderID = D.OrderID AND C.Pos = D.Pos")
        .arg(batchColumns, batchWhere, layerWhere);
}

} // namespace store
