// The data set's batch of pending changes and how each row is written back:
// one transaction, rows counted as written once the outermost commit is done.
#include "dataset.h"

#include "json_rows.h"
#include "text_width.h"

#include <QPointer>
#include <algorithm>

namespace
{
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}
} // namespace

bool DataSet::hasPendingUpdates() const
{
    // An open edit or insert counts as pending even before it is posted.
    if (!deleted_.isEmpty() || isEditing())
        return true;
    for (const Record &r : rows_)
        if (r.status != Status::Unchanged)
            return true;
    return false;
}

bool DataSet::isRowStored(int row) const
{
    // Modified rows still count as stored; only rows inserted in memory and not yet written do
    // not, and rows outside the range give false.
    return row >= 0 && row < rows_.size() && rows_[row].status != Status::Inserted;
}

void DataSet::applyUpdates()
{
    // The open edit joins the batch; if beforePost throws, the exception leaves before anything is
    // written.
    if (isEditing())
        post();
    if (!hasPendingUpdates())
        return;
    // Rows count as written only once the outermost transaction has committed:
    // after a rollback or a failed COMMIT every change is pending again and the
    // identities a rolled-back insert was given are void.
    const QList<Record> before = rows_;
    // The callbacks may run when an outer transaction ends later, after this data set is gone;
    // QPointer turns them into no-ops then.
    QPointer<DataSet> self(this);
    auto undo = [self, before] {
        if (!self)
            return;
        self->rows_ = before;
        emit self->dataReset();
    };
    // Once committed, originals take the written values, so the next update looks keys up by them
    // and the next applyUpdates has nothing to write.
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
    // The catch runs undo itself only when the failure came before whenTransactionEnds was given
    // it; afterwards the transaction's end decides.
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
    // Deletes are written first, then updates in row order, then inserts.
    for (const Record &r : deleted_)
        writeDelete(r);
    QList<int> inserted;
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].status == Status::Modified)
            writeUpdate(rows_[i]);
        else if (rows_[i].status == Status::Inserted)
            inserted << i;
    }
    // New rows last, all in one statement where the table allows it.
    if (inserted.isEmpty() || writeInsertsAtOnce(inserted))
        return;
    // Fallback: each new row gets its own INSERT and, where needed, its own returned identity.
    for (int i : inserted)
        writeInsert(rows_[i]);
}

void DataSet::cancelUpdates()
{
    if (isEditing())
        cancel();
    // New rows are dropped and the others take back their originals; deleted rows return at the
    // end, e.g. rows A, B with C deleted become A, B, C.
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
    // The current row moves to the first row, or -1 when none are left.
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
    // Calculated fields are never written; an explicit column list filters case-insensitively,
    // otherwise only fields the table's schema names are kept, and with no schema entry (a view)
    // every stored field is.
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
        // Keys come from the original values, so a row whose key field was edited is still found
        // under its old key.
        p.append({QStringLiteral("k%1").arg(i), r.original[f]});
    }
    return p;
}

namespace
{
QString keyWhere(const QStringList &keys)
{
    QStringList parts;
    // For keys {"ID","LINE"} this gives "ID = :k0 AND LINE = :k1", matching the names keyParams
    // makes.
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
        // Mark and parameter names both come from params.size() before the append, so they stay
        // paired as v0, v1 and so on.
        marks << QStringLiteral(":v%1").arg(params.size());
        params.append({QStringLiteral("v%1").arg(params.size()), v});
        cols << c;
    }
    // A row with every writable column null inserts with defaults only.
    const QString sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(updateTable_)
                                       : QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                             .arg(updateTable_, cols.join(u','), marks.join(u','));
    QString identity;
    // An identity column is returned only when the data set has it and the row left it null; if
    // several qualify, the last one in the schema is used.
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

bool DataSet::writeInsertsAtOnce(const QList<int> &rows)
{
    checkUpdatable();
    // A writable view has no column types to read the rows back with.
    const TableDef *t = schema::table(updateTable_);
    if (!t)
        return false;
    QStringList cols, selected;
    QList<jsonrows::Column> source;
    QList<int> fields;
    QString identity;
    for (const QString &c : writableColumns()) {
        const ColumnDef *def = t->column(c);
        // A writable column the schema does not describe sends the batch back to row-by-row
        // writing.
        if (!def)
            return false;
        const int f = fieldIndex(c);
        if (def->kind == ColumnKind::Identity) {
            // An identity column left null in every row is numbered by the table and left out of
            // the statement; given in every row, it is written like any other column.
            const auto given = std::count_if(rows.cbegin(), rows.cend(),
                                             [&](int r) { return !isNull(rows_[r].values[f]); });
            if (given == 0) {
                identity = def->name; // the table numbers them
                continue;
            }
            if (given < rows.size())
                return false; // some numbered, some not: as each row says
        }
        cols << def->name;
        source.append(jsonrows::Column{def->name, jsonrows::typeOf(def->kind)});
        fields << f;
        // A null leaves the column to its default, as a row written alone would.
        selected << (def->defaultSql.isEmpty() || def->kind == ColumnKind::Identity
                         ? QStringLiteral("s.%1").arg(def->name)
                         : QStringLiteral("COALESCE(s.%1, %2)").arg(def->name, def->defaultSql));
    }
    // With nothing to select, such as a table whose only writable column is an unnumbered
    // identity, row-by-row writing handles it.
    if (cols.isEmpty())
        return false;
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (int r : rows) {
        QVariantList v;
        v.reserve(fields.size());
        for (int f : fields)
            v << rows_[r].values[f];
        values << v;
    }
    // The text does not depend on the number of rows: one prepared statement
    // serves a bill of one line or two hundred.
    QString sql = QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM %4 ORDER BY s.N")
                      .arg(updateTable_, cols.join(u','), selected.join(u','),
                           jsonrows::source(db_->engine(), source, QStringLiteral("rows"), QStringLiteral("s")));
    textwidth::checkRows(updateTable_, cols, values, sql);
    // The whole batch travels as one parameter, the encoded rows, read back through the source the
    // SELECT names s.
    const Params params{{QStringLiteral("rows"), jsonrows::encode(values)}};
    if (identity.isEmpty()) {
        db_->exec(sql, params);
        return true;
    }
    sql += QStringLiteral(" RETURNING ") + identity;
    const RowSet rs = db_->query(sql, params);
    // A count mismatch throws inside the transaction, so applyUpdates' undo restores the rows.
    if (rs.size() != rows.size())
        throw DbError(QStringLiteral("insert returned %1 rows for %2").arg(rs.size()).arg(rows.size()), sql);
    // Numbers are given in insertion order, which is row order; neither engine
    // promises to return them in it.
    QList<qlonglong> ids;
    ids.reserve(rs.size());
    for (int i = 0; i < rs.size(); ++i)
        ids << sqlvalue::toInt(rs.value(i, 0));
    // After sorting, the smallest number goes to the first new row in row order, and so on.
    std::sort(ids.begin(), ids.end());
    const int f = fieldIndex(identity);
    for (int i = 0; i < rows.size(); ++i)
        rows_[rows[i]].values[f] = normalize(ids[i], ColumnKind::Int);
    return true;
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
        // Unchanged columns are left out; the null test keeps a change between null and a value
        // that compares equal to it from being skipped.
        if (r.values[f] == r.original[f] && isNull(r.values[f]) == isNull(r.original[f]))
            continue;
        sets << QStringLiteral("%1 = :v%2").arg(c).arg(params.size());
        params.append({QStringLiteral("v%1").arg(params.size()), r.values[f]});
    }
    // With no changed column no statement runs, so no row-count check either.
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
    // The row is found by its original key values, as an update would be.
    db_->exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(updateTable_, keyWhere(keyColumns_)),
              keyParams(r));
}
