/*
 * Keeps the rows of a query in memory as records, each holding current values, the values last
 * loaded or saved, and an insert/modify status, together with a current row and a Browse, Edit or
 * Insert state. Moving to another row posts any pending edit first, and setting a value moves to
 * its row, enters Edit and runs the field, calculation and auto-post hooks. post() either only
 * marks the row, in batch mode, or writes it at once inside a Transaction together with the
 * after-post hook, restoring the row if anything throws. cancel() and remove() undo an insert,
 * restore the edit backup or delete, and signals tell views about each change.
 */
#include "dataset.h"

#include <QPointer>

#include <QDateTime>

namespace {
// An invalid QVariant and a typed null both count as null.
bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }
} // namespace

DataSet::DataSet(Database *db, QObject *parent) : QObject(parent), db_(db) {}

DataSet::~DataSet() = default;

void DataSet::setParam(const QString &name, const QVariant &value)
{
    // Names match case-insensitively, so setting "id" after "ID" replaces the value instead of
    // adding a second parameter.
    for (Param &p : params_)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = value;
            return;
        }
    params_.append({name, value});
}

void DataSet::setUpdateTable(const QString &table, const QStringList &keyColumns, const QStringList &columns)
{
    updateTable_ = table;
    keyColumns_ = keyColumns;
    updateColumns_ = columns;
    // With no keys given, the table's primary key is used, but an identity column replaces it (the
    // last one if several); for a table the schema does not know, the keys stay empty.
    if (keyColumns_.isEmpty())
        if (const TableDef *t = schema::table(table)) {
            keyColumns_ = t->primaryKey;
            for (const ColumnDef &c : t->columns)
                if (c.kind == ColumnKind::Identity)
                    keyColumns_ = {c.name};
        }
}

void DataSet::addCalculatedField(const QString &name, const QString &label, ColumnKind kind)
{
    Field f;
    f.name = name;
    f.displayLabel = label;
    f.calculated = true;
    f.readOnly = true;
    f.kind = kind;
    calcFields_.append(f);
}

void DataSet::close()
{
    rows_.clear();
    deleted_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    // Rows are always cleared, but the signals fire only when the set was open.
    if (state_ != State::Inactive) {
        state_ = State::Inactive;
        emit dataReset();
        emit stateChanged();
    }
}

void DataSet::refresh()
{
    // The position is kept by index, not by key, and clamped: on row 7 of a set that reopens with
    // 5 rows, row 4 becomes current.
    const int keep = current_;
    open();
    if (keep >= 0 && !rows_.isEmpty())
        moveTo(std::min(keep, recordCount() - 1));
}

// Runs the data set's SQL and parameters as a statement, without touching the loaded rows.
int DataSet::execSql() { return db_->exec(sql_, params_); }

// ---- moving -------------------------------------------------------------------

void DataSet::requireActive() const
{
    if (state_ == State::Inactive)
        throw DbError(QStringLiteral("data set is closed"));
}

void DataSet::requireCurrent() const
{
    requireActive();
    if (current_ < 0 || current_ >= rows_.size())
        throw DbError(QStringLiteral("no current record"));
}

void DataSet::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged();
}

void DataSet::setCurrent(int row)
{
    // No currentChanged signal when the row stays the same.
    if (row == current_)
        return;
    current_ = row;
    emit currentChanged(row);
}

void DataSet::first()
{
    requireActive();
    if (isEditing())
        post();
    // bof is always set, while eof is set only for an empty set.
    setCurrent(rows_.isEmpty() ? -1 : 0);
    bof_ = true;
    eof_ = rows_.isEmpty();
}

void DataSet::last()
{
    requireActive();
    if (isEditing())
        post();
    setCurrent(int(rows_.size()) - 1);
    eof_ = true;
    bof_ = rows_.isEmpty();
}

void DataSet::next()
{
    requireActive();
    if (isEditing())
        post();
    bof_ = false;
    // At the last row current stays put and only eof is set: with 3 rows and current 2, next()
    // leaves current at 2 and eof true.
    if (current_ + 1 < rows_.size())
        setCurrent(current_ + 1);
    else
        eof_ = true;
}

void DataSet::prior()
{
    requireActive();
    if (isEditing())
        post();
    eof_ = false;
    if (current_ > 0)
        setCurrent(current_ - 1);
    else
        bof_ = true;
}

bool DataSet::moveTo(int row)
{
    requireActive();
    // An out-of-range row returns false without posting; moving to the current row does not post
    // either, so an edit stays open.
    if (row < 0 || row >= rows_.size())
        return false;
    if (row != current_ && isEditing())
        post();
    bof_ = eof_ = false;
    setCurrent(row);
    return true;
}

bool DataSet::locate(const QString &name, const QVariant &value)
{
    const int f = fieldIndex(name);
    if (f < 0)
        return false;
    // The sought value goes through the same normalize() that setValueAt() stores with, so both
    // sides have one form before comparing; the first match becomes current.
    const QVariant want = normalize(value, fields_[f].kind);
    for (int r = 0; r < rows_.size(); ++r)
        if (rows_[r].values[f] == want) {
            moveTo(r);
            return true;
        }
    return false;
}

// ---- fields and values -------------------------------------------------------

int DataSet::fieldIndex(const QString &name) const
{
    // The name as the table spells it first: asked for every cell of a large bill.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name)
            return i;
    // Falls back to a case-insensitive match only after no exact spelling is found.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field &DataSet::field(const QString &name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("field %1 not found").arg(name));
    return fields_[i];
}

QVariant DataSet::value(const QString &name) const
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw DbError(QStringLiteral("field %1 not found").arg(name));
    // An unknown field throws, but a missing current row only gives an invalid value.
    if (current_ < 0 || current_ >= rows_.size())
        return {};
    return rows_[current_].values[f];
}

QVariant DataSet::valueAt(int row, int f) const
{
    if (row < 0 || row >= rows_.size() || f < 0 || f >= fields_.size())
        return {};
    return rows_[row].values[f];
}

QVariant DataSet::oldValue(const QString &name) const
{
    const int f = fieldIndex(name);
    // original holds the values as loaded or last posted; here an unknown field gives an invalid
    // value instead of throwing.
    if (f < 0 || current_ < 0 || current_ >= rows_.size())
        return {};
    return rows_[current_].original[f];
}

QString DataSet::text(const QString &name) const { return sqlvalue::toString(value(name)); }
qlonglong DataSet::integer(const QString &name) const { return sqlvalue::toInt(value(name)); }
Money DataSet::money(const QString &name) const { return Money::fromVariant(value(name)); }
bool DataSet::boolean(const QString &name) const { return sqlvalue::toBool(value(name)); }
QDateTime DataSet::dateTime(const QString &name) const { return sqlvalue::toDateTime(value(name)); }

QString DataSet::displayText(int row, int f) const
{
    const QVariant v = valueAt(row, f);
    const Field &fd = fields_.at(f);
    if (isNull(v))
        return {};
    switch (fd.kind) {
    case ColumnKind::Money:
        return v.value<Money>().toFormat(fd.displayFormat);
    case ColumnKind::Bool: {
        // A two-part format "text for true;text for false" picks one part; any other format falls
        // back to the built-in pair.
        const QStringList names = fd.displayFormat.split(QLatin1Char(';'));
        if (names.size() == 2)
            return v.toBool() ? names[0] : names[1];
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    }
    case ColumnKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!fd.displayFormat.isEmpty())
            return dt.toString(fd.displayFormat);
        // Without a format, a value at exactly 00:00:00 shows only its date, so a real midnight
        // time loses its time part.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        return v.toString();
    }
}

void DataSet::setValue(const QString &name, const QVariant &v)
{
    requireCurrent();
    const int f = fieldIndex(name);
    if (f < 0)
        throw DbError(QStringLiteral("field %1 not found").arg(name));
    setValueAt(current_, f, v);
}

void DataSet::setValueAt(int row, int f, const QVariant &v)
{
    if (row < 0 || row >= rows_.size() || f < 0 || f >= fields_.size())
        throw DbError(QStringLiteral("no such cell"));
    const QVariant n = normalize(v, fields_[f].kind);
    // Calculated fields are stored directly: no read-only check, no edit state, no signal and no
    // hooks.
    if (fields_[f].calculated) {
        rows_[row].values[f] = n;
        return;
    }
    if (readOnly_)
        throw DbError(QStringLiteral("data set is read-only"));
    // Moving may post a pending edit on another row before this one enters Edit.
    if (row != current_)
        moveTo(row);
    if (state_ == State::Browse)
        edit();
    // Equality alone can match a null with a non-null value that compares equal to it; checking
    // nullness too keeps such a switch counted as a change, while a true no-op returns with the
    // row left in Edit.
    if (rows_[row].values[f] == n && isNull(rows_[row].values[f]) == isNull(n))
        return;
    rows_[row].values[f] = n;
    calc(row);
    emit rowChanged(row);
    // inFieldHook_ stops the hook's own setValue calls from running the hook again or
    // auto-posting; it is cleared on both exits.
    if (onFieldChanged && !inFieldHook_) {
        inFieldHook_ = true;
        try {
            onFieldChanged(*this, fields_[f].name);
        } catch (...) {
            inFieldHook_ = false;
            throw;
        }
        inFieldHook_ = false;
    }
    // Only the outermost change auto-posts, and only in Edit, so a freshly appended row is never
    // posted here.
    if (autoPost_ && !inFieldHook_ && state_ == State::Edit)
        post();
}

void DataSet::setValueQuietly(int row, const QString &name, const QVariant &v)
{
    setValueAtQuietly(row, fieldIndex(name), v);
}

void DataSet::setValueAtQuietly(int row, int f, const QVariant &v)
{
    // Unlike setValueAt, this skips the read-only check, edit state, hooks, calculation and
    // auto-post; an Unchanged row becomes Modified while an Inserted one stays Inserted.
    if (row < 0 || row >= rows_.size() || f < 0 || f >= fields_.size())
        throw DbError(QStringLiteral("no such cell"));
    rows_[row].values[f] = normalize(v, fields_[f].kind);
    if (rows_[row].status == Status::Unchanged)
        rows_[row].status = Status::Modified;
    emit rowChanged(row);
}

void DataSet::calc(int row)
{
    // Needs both a hook and at least one calculated field.
    if (onCalcFields && !calcFields_.isEmpty())
        onCalcFields(*this, row);
}

// ---- editing -------------------------------------------------------------------

void DataSet::append()
{
    requireActive();
    if (readOnly_)
        throw DbError(QStringLiteral("data set is read-only"));
    if (isEditing())
        post();
    // The new row starts with an invalid value in every field and original equal to values, so
    // nothing counts as edited yet.
    Record r;
    for (int i = 0; i < fields_.size(); ++i)
        r.values << QVariant();
    r.original = r.values;
    r.status = Status::Inserted;
    rows_.append(r);
    const int row = int(rows_.size()) - 1;
    bof_ = eof_ = false;
    setState(State::Insert);
    // current_ is set directly so rowInserted fires before currentChanged; views learn of the row
    // before it is selected.
    current_ = row;
    emit rowInserted(row);
    emit currentChanged(row);
    // The new-record hook fills defaults before the calculated fields are worked out.
    if (onNewRecord)
        onNewRecord(*this);
    calc(row);
    emit rowChanged(row);
}

void DataSet::edit()
{
    requireCurrent();
    // A second edit() keeps the first backup, so cancel() still returns to the values before the
    // first change.
    if (isEditing())
        return;
    if (readOnly_)
        throw DbError(QStringLiteral("data set is read-only"));
    editBackup_ = rows_[current_].values;
    setState(State::Edit);
}

void DataSet::post()
{
    if (!isEditing())
        return;
    // Batch mode writes nothing: an edited row becomes Modified only when its values differ from
    // original, and an inserted row stays Inserted for a later save.
    if (batch_) {
        if (beforePost)
            beforePost(*this); // AbortError leaves the row in edit
        Record &r = rows_[current_];
        if (state_ == State::Edit && r.status == Status::Unchanged && r.values != r.original)
            r.status = Status::Modified;
        editBackup_.clear();
        setState(State::Browse);
        calc(current_);
        emit rowChanged(current_);
        if (afterPost)
            afterPost(*this);
        return;
    }
    // Checks (which may ask the user) run before the write locks anything; the
    // write and whatever the after-post hook does with it are one unit.
    if (beforePost)
        beforePost(*this); // AbortError leaves the row in edit
    // Copies taken before the write let the catch restore the row and its Edit or Insert state,
    // with editBackup_ still there for cancel().
    const Record before = rows_[current_];
    const State wasState = state_;
    try {
        // If the write or the after-post hook throws, the Transaction's destructor rolls back, so
        // the row and the hook's own writes are undone together.
        Transaction tx(*db_);
        Record &r = rows_[current_];
        if (state_ == State::Insert)
            writeInsert(r);
        else
            writeUpdate(r);
        r.status = Status::Unchanged;
        // From here oldValue() returns the saved values.
        r.original = r.values;
        setState(State::Browse);
        if (afterPost)
            afterPost(*this);
        tx.commit();
    } catch (...) {
        rows_[current_] = before;
        setState(wasState);
        throw;
    }
    editBackup_.clear();
    calc(current_);
    emit rowChanged(current_);
}

void DataSet::cancel()
{
    if (state_ == State::Insert) {
        // The inserted row is the last one, so after removal the clamp selects the previous last
        // row: with 3 rows, append makes row 3 current and cancel returns to row 2.
        const int row = current_;
        rows_.removeAt(row);
        setState(State::Browse);
        emit rowRemoved(row);
        current_ = rows_.isEmpty() ? -1 : std::min(row, int(rows_.size()) - 1);
        eof_ = bof_ = rows_.isEmpty();
        emit currentChanged(current_);
    } else if (state_ == State::Edit) {
        // Only the values are restored; the row's status is left as it was.
        rows_[current_].values = editBackup_;
        editBackup_.clear();
        setState(State::Browse);
        emit rowChanged(current_);
    }
}

void DataSet::remove()
{
    if (state_ == State::Insert) {
        // Removing an unsaved inserted row is the same as cancelling it and never reaches the
        // database.
        cancel();
        return;
    }
    requireCurrent();
    if (readOnly_)
        throw DbError(QStringLiteral("data set is read-only"));
    if (state_ == State::Edit)
        cancel();
    // The before-delete hook runs after any edit is discarded and can stop the delete by throwing.
    if (beforeDelete)
        beforeDelete(*this);
    const int row = current_;
    // Without batch mode the delete is written at once; in batch mode a row inserted but never
    // saved is just dropped, and any other row is kept in deleted_.
    if (!batch_) {
        writeDelete(rows_[row]);
    } else if (rows_[row].status != Status::Inserted) {
        deleted_.append(rows_[row]);
    }
    rows_.removeAt(row);
    emit rowRemoved(row);
    // The same index stays current, clamped: removing row 4 of 5 makes row 3 current.
    current_ = rows_.isEmpty() ? -1 : std::min(row, int(rows_.size()) - 1);
    eof_ = bof_ = rows_.isEmpty();
    emit currentChanged(current_);
}
