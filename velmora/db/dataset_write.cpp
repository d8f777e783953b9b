// The data set's batch of pending changes and how each row is written back:
// one transaction, rows counted as written once the outermost commit is done.
#include "dataset.h"

#include <QPointer>

namespace
{
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}
} // namespace

bool DataSet::hasPendingUpdates() const
{
    if (!deleted_.isEmpty() || isEditing())
        return true;
    for (const Record &r : rows_)
        if (r.status != Status::Unchanged)
            return true;
    return false;
}

bool DataSet::isRowStored(int row) const
{
    return row >= 0 && row < rows_.size() && rows_[row].status != Status::Inserted;
}

void DataSet::applyUpdates()
{
    if (isEditing())
        post();
    if (!hasPendingUpdates())
        return;
    // Rows count as written only once the outermost transaction has committed:
    // after a rollback or a failed COMMIT every change is pending again and the
    // identities a rolled-back insert was given are void.
    const QList<Record> before = rows_;
    QPointer<DataSet> self(this);
    auto undo = [self, before] {
        if (!self)
            return;
        self->rows_ = before;
        emit self->dataReset();
    };
    auto written = [self] {
        if (!self)
            return;
        for (Record &r : self->rows_) {
            r.status = Status::Unchanged;
            r.original = r.values;
        }
        self->deleted_.clear();
        emit self->dataReset();
    };
    bool registered = false;
    try {
        Transaction tx(*db_);
        writePending();
        db_->whenTransactionEnds(written, undo);
        registered = true;
        tx.commit();
    } catch (...) {
        if (!registered)
            undo();
        throw;
    }
}

void DataSet::writePending()
{
    for (const Record &r : deleted_)
        writeDelete(r);
    for (Record &r : rows_) {
        if (r.status == Status::Modified)
            writeUpdate(r);
        else if (r.status == Status::Inserted)
            writeInsert(r);
    }
}

void DataSet::cancelUpdates()
{
    if (isEditing())
        cancel();
    QList<Record> kept;
    for (Record &r : rows_) {
        if (r.status == Status::Inserted)
            continue;
        r.values = r.original;
        r.status = Status::Unchanged;
        kept.append(r);
    }
    kept.append(deleted_);
    rows_ = kept;
    deleted_.clear();
    for (int i = 0; i < rows_.size(); ++i)
        calc(i);
    current_ = rows_.isEmpty() ? -1 : 0;
    emit dataReset();
    emit currentChanged(current_);
}

// ---- writing --------------------------------------------------------------------

void DataSet::checkUpdatable() const
{
    if (updateTable_.isEmpty())
        throw DbError(QStringLiteral("data set has no update table"));
}

QStringList DataSet::writableColumns() const
{
    QStringList out;
    const TableDef *t = schema::table(updateTable_);
    for (const Field &f : fields_) {
        if (f.calculated)
            continue;
        if (!updateColumns_.isEmpty() && !updateColumns_.contains(f.name, Qt::CaseInsensitive))
            continue;
        if (updateColumns_.isEmpty() && t && !t->column(f.name))
            continue;
        out << f.name;
    }
    return out;
}

Params DataSet::keyParams(const Record &r) const
{
    Params p;
    for (int i = 0; i < keyColumns_.size(); ++i) {
        const int f = fieldIndex(keyColumns_[i]);
        if (f < 0)
            throw DbError(QStringLiteral("key field %1 is not in the data set").arg(keyColumns_[i]));
        p.append({QStringLiteral("k%1").arg(i), r.original[f]});
    }
    return p;
}

namespace
{
QString keyWhere(const QStringList &keys)
{
    QStringList parts;
    for (int i = 0; i < keys.size(); ++i)
        parts << QStringLiteral("%1 = :k%2").arg(keys[i]).arg(i);
    return parts.join(QStringLiteral(" AND "));
}
} // namespace

void DataSet::writeInsert(Record &r)
{
    checkUpdatable();
    QStringList cols, marks;
    Params params;
    for (const QString &c : writableColumns()) {
        const QVariant v = r.values[fieldIndex(c)];
        if (isNull(v))
            continue; // the column's default applies
        marks << QStringLiteral(":v%1").arg(params.size());
        params.append({QStringLiteral("v%1").arg(params.size()), v});
        cols << c;
    }
    const QString sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(updateTable_)
                                       : QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                             .arg(updateTable_, cols.join(u','), marks.join(u','));
    QString identity;
    if (const TableDef *t = schema::table(updateTable_))
        for (const ColumnDef &c : t->columns)
            if (c.kind == ColumnKind::Identity && fieldIndex(c.name) >= 0 &&
                isNull(r.values[fieldIndex(c.name)]))
                identity = c.name;
    if (identity.isEmpty()) {
        db_->exec(sql, params);
    } else {
        const qlonglong id = db_->insertReturningId(sql, params, identity);
        r.values[fieldIndex(identity)] = normalize(id, ColumnKind::Int);
    }
}

void DataSet::writeUpdate(Record &r)
{
    checkUpdatable();
    if (keyColumns_.isEmpty())
        throw DbError(QStringLiteral("data set has no key to update by"));
    QStringList sets;
    Params params = keyParams(r);
    for (const QString &c : writableColumns()) {
        const int f = fieldIndex(c);
        if (r.values[f] == r.original[f] && isNull(r.values[f]) == isNull(r.original[f]))
            continue;
        sets << QStringLiteral("%1 = :v%2").arg(c).arg(params.size());
        params.append({QStringLiteral("v%1").arg(params.size()), r.values[f]});
    }
    if (sets.isEmpty())
        return;
    const int n = db_->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(updateTable_, sets.join(QStringLiteral(", ")), keyWhere(keyColumns_)),
                            params);
    // A view written through triggers reports no rows on SQLite; a table must.
    if (n == 0 && schema::table(updateTable_))
        throw DbError(QStringLiteral("记录已被其它用户修改或删除。"));
}

void DataSet::writeDelete(const Record &r)
{
    checkUpdatable();
    if (keyColumns_.isEmpty())
        throw DbError(QStringLiteral("data set has no key to delete by"));
    db_->exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(updateTable_, keyWhere(keyColumns_)),
              keyParams(r));
}
