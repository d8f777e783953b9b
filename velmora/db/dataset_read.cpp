// Reading a statement's rows into a data set: the columns' names as written
// and their kinds, and each value turned into what its kind wants.
#include "dataset.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {
bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

// Exactly the value read before, of the same type (no numeric or fuzzy
// comparison: two amounts apart by a ten-thousandth must stay apart).
bool sameRead(const QVariant &a, const QVariant &b)
{
    if (isNull(a) || isNull(b) || a.metaType() != b.metaType())
        return false;
    switch (a.metaType().id()) {
    case QMetaType::QString:
        return *static_cast<const QString *>(a.constData()) == *static_cast<const QString *>(b.constData());
    case QMetaType::QDateTime:
        return *static_cast<const QDateTime *>(a.constData()) == *static_cast<const QDateTime *>(b.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(a.constData()) == *static_cast<const qlonglong *>(b.constData());
    case QMetaType::Int:
        return *static_cast<const int *>(a.constData()) == *static_cast<const int *>(b.constData());
    case QMetaType::Double:
        return *static_cast<const double *>(a.constData()) == *static_cast<const double *>(b.constData());
    default:
        return false;
    }
}

// The first value that is not null tells.
bool isDateColumn(const RowSet &rs, qsizetype column)
{
    for (const QVariantList &row : rs.rows)
        if (!row[column].isNull()) {
            const int type = row[column].metaType().id();
            return type == QMetaType::QDateTime || type == QMetaType::QDate;
        }
    return false;
}

// PostgreSQL folds an unquoted alias to lower case; the statement still holds
// it as written ("M.IMEI AS IMEI号" comes back as "imei号").
QString aliasAsWritten(const QString &sql, const QString &folded)
{
    const QRegularExpression as(QStringLiteral("\\bAS\\s+(%1)(?!\\w)").arg(QRegularExpression::escape(folded)),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = as.match(sql);
    return m.hasMatch() ? m.captured(1) : folded;
}
} // namespace

// ---- opening ----------------------------------------------------------------

void DataSet::open()
{
    if (isActive())
        close();
    RowSet rs = db_->query(sql_, params_);
    const QList<Field> previous = fields_;
    fields_.clear();
    auto carry = [&](Field f) {
        for (const Field &old : previous)
            if (old.name.compare(f.name, Qt::CaseInsensitive) == 0) {
                const ColumnKind kind = f.kind;
                f = old;
                f.kind = kind;
            }
        fields_.append(f);
    };
    for (qsizetype c = 0; c < rs.columns.size(); ++c) {
        const QString &column = rs.columns[c];
        Field f;
        f.name = schema::canonicalColumn(column);
        if (f.name == column && db_->engine() == Engine::PostgreSQL)
            f.name = aliasAsWritten(sql_, column);
        bool known = true;
        f.kind = schema::columnKind(updateTable_, f.name, &known);
        // A column no table names (a report's alias) stays a date when the
        // engine hands over dates: turning each into text cost a large
        // list a third of its opening, and the window turned it back.
        if (!known && isDateColumn(rs, c))
            f.kind = ColumnKind::DateTime;
        if (f.kind == ColumnKind::Identity)
            f.kind = ColumnKind::Int;
        if (f.kind == ColumnKind::Money)
            f.displayFormat = QStringLiteral("#,###.00");
        carry(f);
    }
    for (const Field &f : calcFields_)
        carry(f);

    const int stored = int(rs.columns.size());
    const int width = int(fields_.size());
    // Per column the last value read and what it became: a list repeats dates
    // and amounts row after row, and turning each into a date or an amount
    // again costs more than comparing it.
    QVariantList lastRead(stored), lastValue(stored);
    rows_.clear();
    rows_.reserve(rs.size());
    for (QVariantList &raw : rs.rows) {
        // Each row's list becomes the record's: values are turned in place.
        for (int i = 0; i < stored; ++i) {
            QVariant &v = raw[i];
            const ColumnKind kind = fields_[i].kind;
            if (kind == ColumnKind::DateTime || kind == ColumnKind::Money) {
                if (sameRead(v, lastRead[i])) {
                    v = lastValue[i];
                    continue;
                }
                lastRead[i] = v;
                v = lastValue[i] = normalize(v, kind);
            } else {
                normalizeInPlace(v, kind);
            }
        }
        raw.resize(width);
        Record r;
        r.values = std::move(raw);
        r.original = r.values;
        rows_.append(std::move(r));
    }
    deleted_.clear();
    state_ = State::Browse;
    for (int i = 0; i < rows_.size(); ++i)
        calc(i);
    current_ = rows_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
    emit dataReset();
    emit stateChanged();
    emit currentChanged(current_);
}

QVariant DataSet::normalize(const QVariant &v, ColumnKind kind) const
{
    if (isNull(v))
        return {};
    switch (kind) {
    case ColumnKind::Money: {
        if (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return {};
        bool ok = false;
        const Money m = Money::fromVariant(v, &ok);
        return ok ? QVariant::fromValue(m) : QVariant();
    }
    case ColumnKind::Bool:
        return sqlvalue::toBool(v);
    case ColumnKind::Int:
    case ColumnKind::Identity: {
        if (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return {};
        const qlonglong n = sqlvalue::toInt(v);
        return (n >= INT_MIN && n <= INT_MAX) ? QVariant(int(n)) : QVariant(n);
    }
    case ColumnKind::DateTime: {
        const QDateTime dt = sqlvalue::toDateTime(v);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ColumnKind::Real:
        return v.toDouble();
    case ColumnKind::Text:
        break;
    }
    return v.metaType() == QMetaType::fromType<Money>() ? QVariant(v.value<Money>().toString(4)) : QVariant(v.toString());
}

// A value as the engine handed it over, left as it is when it already is what
// normalize() would make of it.
void DataSet::normalizeInPlace(QVariant &v, ColumnKind kind) const
{
    if (isNull(v)) {
        v = QVariant();
        return;
    }
    const int type = v.metaType().id();
    if ((kind == ColumnKind::Text && type == QMetaType::QString) ||
        ((kind == ColumnKind::Int || kind == ColumnKind::Identity) && type == QMetaType::Int) ||
        (kind == ColumnKind::Real && type == QMetaType::Double))
        return;
    v = normalize(v, kind);
}

