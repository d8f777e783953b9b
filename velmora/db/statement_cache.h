#pragma once
// Queries kept prepared on one connection, by statement text. When full, the
// least recently used one makes room, so generated texts do not pile up.
#include <QHashFunctions>
#include <QSqlQuery>
#include <optional>
#include <unordered_map>

class StatementCache
{
public:
    explicit StatementCache(std::size_t capacity) : capacity_(capacity) {}

    // The kept query for `sql`, marked as just used; null when there is none.
    QSqlQuery *find(const QString &sql)
    {
        const auto it = entries_.find(sql);
        if (it == entries_.end())
            return nullptr;
        it->second.used = ++clock_;
        return &it->second.query;
    }
    // Keeps a freshly prepared query, dropping the least recently used when full.
    QSqlQuery &insert(const QString &sql, QSqlQuery &&query)
    {
        entries_.erase(sql);
        if (entries_.size() >= capacity_) {
            auto oldest = entries_.begin();
            for (auto it = entries_.begin(); it != entries_.end(); ++it)
                if (it->second.used < oldest->second.used)
                    oldest = it;
            entries_.erase(oldest);
        }
        return entries_.emplace(sql, Entry{std::move(query), ++clock_}).first->second.query;
    }
    std::optional<QSqlQuery> take(const QString &sql)
    {
        const auto it = entries_.find(sql);
        if (it == entries_.end())
            return std::nullopt;
        std::optional<QSqlQuery> q(std::move(it->second.query));
        entries_.erase(it);
        return q;
    }
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        QSqlQuery query;
        quint64 used = 0;
    };
    std::unordered_map<QString, Entry> entries_;
    std::size_t capacity_;
    quint64 clock_ = 0;
};
