#pragma once
// The large shops the report benches read: made once per name and size (a
// file in the temporary folder, or a database of that name on the server of
// VELMORA_BENCH_PG) and kept for the next run, and the window's way of
// reading a statement.
#include "connection_string.h"
#include "dataset.h"
#include "report_sql.h"
#include "schema/schema.h"
#include "tfdata.h"

#include <QDir>
#include <functional>
#include <map>
#include <memory>

// The size asked for in `variable`, else `fallback`.
inline int benchLines(const char *variable = "VELMORA_BENCH_LINES", int fallback = 1000000)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(variable, &ok);
    return ok && n > 0 ? n : fallback;
}

// The shop `name`_`lines` on `engine`; `make` fills a new one (analysed
// afterwards on PostgreSQL).
inline TFData &bulkShop(Engine engine, const QString &name, int lines, const std::function<void(Database &)> &make)
{
    // Kept to the end of the program: connections must not outlive Qt.
    static auto *shops = new std::map<QString, std::unique_ptr<TFData>>;
    const QString key = QStringLiteral("%1_%2").arg(name).arg(lines);
    auto &slot = (*shops)[key + (engine == Engine::SQLite ? QStringLiteral("@sqlite") : QStringLiteral("@pg"))];
    if (slot)
        return *slot;
    slot = std::make_unique<TFData>();
    Database &db = slot->ADOConnection1;
    if (engine == Engine::SQLite) {
        db.openSqlite(QDir::temp().filePath(key + QStringLiteral(".db")));
    } else {
        const QStringList p = qEnvironmentVariable("VELMORA_BENCH_PG").split(QLatin1Char(','));
        const ServerTarget t = ServerTarget::fromServerText(p.value(0));
        db.openPostgres(t.host, t.port, p.value(1), p.value(2), key, true);
    }
    if (schema::isEmpty(db)) {
        make(db);
        if (engine == Engine::PostgreSQL)
            db.execRaw(QStringLiteral("ANALYZE"));
    }
    return *slot;
}

// The window's way: the statement into a read-only data set; its rows.
inline int openDataSet(Database &db, const Statement &st)
{
    DataSet ds(&db);
    ds.setReadOnly(true);
    ds.setSql(st.sql);
    for (const Param &p : st.params)
        ds.setParam(p.name, p.value);
    ds.open();
    return ds.recordCount();
}
