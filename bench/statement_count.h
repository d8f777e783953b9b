#pragma once
// Statements a connection runs while this object lives, counted by the
// embedded engine's own trace hook (looked up in the library Qt's driver has
// loaded, so no development files are needed). PostgreSQL's are counted as
// round trips at the slow link instead.
#include "database.h"

#include <QSqlDriver>
#include <dlfcn.h>

class StatementCount
{
public:
    explicit StatementCount(Database &db)
    {
        const QVariant h = db.handle().driver()->handle();
        if (db.engine() != Engine::SQLite || qstrcmp(h.typeName(), "sqlite3*") != 0)
            return;
        void *lib = dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
        trace_ = lib ? reinterpret_cast<TraceFn>(dlsym(lib, "sqlite3_trace_v2")) : nullptr;
        handle_ = *static_cast<void *const *>(h.constData());
        if (trace_ && handle_)
            trace_(handle_, kTraceStmt, &StatementCount::onStatement, this);
    }
    ~StatementCount()
    {
        if (trace_ && handle_)
            trace_(handle_, 0, nullptr, nullptr);
    }
    StatementCount(const StatementCount &) = delete;
    StatementCount &operator=(const StatementCount &) = delete;

    bool counting() const { return trace_ && handle_; }
    long long value() const { return count_; }

private:
    using TraceFn = int (*)(void *, unsigned, int (*)(unsigned, void *, void *, void *), void *);
    static constexpr unsigned kTraceStmt = 0x01;
    static int onStatement(unsigned, void *self, void *, void *)
    {
        ++static_cast<StatementCount *>(self)->count_;
        return 0;
    }

    TraceFn trace_ = nullptr;
    void *handle_ = nullptr;
    long long count_ = 0;
};
