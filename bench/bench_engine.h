#pragma once
// What the benches on both engines share: a PostgreSQL run only when
// VELMORA_BENCH_PG (host:port,user,password) is set, and a fresh database
// with the program's schema per engine and purpose.
#include "connection_string.h"
#include "database.h"
#include "schema/schema.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

inline bool skip(benchmark::State &state, Engine engine)
{
    if (engine == Engine::PostgreSQL && qEnvironmentVariableIsEmpty("VELMORA_BENCH_PG")) {
        state.SkipWithError("VELMORA_BENCH_PG not set");
        return true;
    }
    return false;
}

struct BenchDb {
    QTemporaryDir dir;
    Database db;
};

// A new database named `name`: a file on SQLite, a database dropped and made
// again on PostgreSQL.
inline std::unique_ptr<BenchDb> freshDb(Engine engine, const QString &name)
{
    auto b = std::make_unique<BenchDb>();
    if (engine == Engine::SQLite) {
        b->db.openSqlite(b->dir.filePath(name + QStringLiteral(".db")));
    } else {
        const QStringList p = qEnvironmentVariable("VELMORA_BENCH_PG").split(QLatin1Char(','));
        const ServerTarget t = ServerTarget::fromServerText(p.value(0));
        {
            Database admin;
            admin.openPostgres(t.host, t.port, p.value(1), p.value(2), QStringLiteral("postgres"), false);
            admin.execRaw(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        }
        b->db.openPostgres(t.host, t.port, p.value(1), p.value(2), name, true);
    }
    schema::create(b->db);
    return b;
}
