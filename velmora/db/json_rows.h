#pragma once
// Many rows in one statement whose text does not depend on their number: the
// rows travel as one bound JSON text (an array of arrays, values in column
// order) and a row source turns it back into typed columns. Both engines then
// keep one prepared statement for a bill of 1 line or 200.
#include "dialect.h"

#include <QList>
#include <QString>
#include <QVariant>

enum class ColumnKind;

namespace jsonrows {

enum class Type { Int, Text, Money, DateTime };

// How a column of this kind travels.
Type typeOf(ColumnKind kind);

struct Column {
    QString name;
    Type type = Type::Text;
};

// "(SELECT ... ) alias": the columns by their names plus N, each row's position
// from 0; `param` is the placeholder name without the colon.
QString source(Engine engine, const QList<Column> &columns, const QString &param, const QString &alias);

// The JSON text of rows: values as they would be bound (amounts as exact text,
// date-times as text, Booleans as 0/1), null as null.
QString encode(const QList<QVariantList> &rows);

} // namespace jsonrows
