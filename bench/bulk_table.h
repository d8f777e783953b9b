#pragma once
// Bulk writing for the shop generators.
#include "database.h"

#include <QString>
#include <QStringList>

// Collects rows of one table and writes them many at a time. The values are
// the generator's own numbers and codes, never typed text.
class BulkTable
{
public:
    BulkTable(Database &db, QString head, BulkTable *before = nullptr)
        : db_(db), head_(std::move(head)), before_(before)
    {
    }
    ~BulkTable() { flush(); }
    void add(const QString &row)
    {
        rows_ << row;
        if (rows_.size() >= 500)
            flush();
    }
    // Lines go after their masters: the foreign key wants the master first.
    void flush()
    {
        if (before_)
            before_->flush();
        if (!rows_.isEmpty())
            db_.execRaw(head_ + QStringLiteral(" VALUES ") + rows_.join(QLatin1Char(',')));
        rows_.clear();
    }

private:
    Database &db_;
    QString head_;
    BulkTable *before_;
    QStringList rows_;
};

inline QString q(const QString &s)
{
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}
