// Values as they cross to and from the engines: what is bound, and how stored
// text, numbers and date-times read back.
#include "database.h"

#include "money.h"

#include <QDateTime>

namespace
{
// The one text layout every date-time is bound as and read back from; toBind, toString and the
// fast reader below all use it.
const char *kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
} // namespace

QVariant sqlvalue::toBind(const QVariant &v)
{
    // An invalid QVariant becomes a null typed as a string, so the engine receives NULL rather
    // than an untyped value.
    if (!v.isValid())
        return QVariant(QMetaType::fromType<QString>());
    // Money is bound as text with four decimal places.
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString(4);
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        // Booleans are stored as 1 or 0.
        return v.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
        return v.isNull() ? QVariant(QMetaType::fromType<QString>())
                          : QVariant(v.toDateTime().toString(kDateTimeFormat));
    case QMetaType::QDate:
        // A QDate is bound as that day's midnight, in the same layout as full date-times.
        return v.isNull() ? QVariant(QMetaType::fromType<QString>())
                          : QVariant(v.toDate().startOfDay().toString(kDateTimeFormat));
    default:
        return v;
    }
}

QString sqlvalue::toString(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString(4);
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(kDateTimeFormat);
    return v.toString();
}

// Text that is not a whole number is read as a double and cut toward zero: "12.9" gives 12, and
// text that is not a number gives 0.
qlonglong sqlvalue::toInt(const QVariant &v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (ok)
        return n;
    return qlonglong(v.toString().trimmed().toDouble());
}

bool sqlvalue::toBool(const QVariant &v)
{
    if (v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    // Only empty text, "0", "false" or "f" (trimmed, in any case) reads false; "t", "yes" or "2"
    // read true.
    const QString s = v.toString().trimmed().toLower();
    return !(s.isEmpty() || s == QLatin1String("0") || s == QLatin1String("false") ||
             s == QLatin1String("f"));
}

namespace
{
// The stored form "yyyy-MM-dd HH:mm:ss", read without the general parser: a
// list of many rows reads thousands of these.
bool readStoredDateTime(const QString &s, QDateTime &out)
{
    // Only exact 19-character text with its separators at these offsets takes this path; anything
    // else, such as an ISO form with a "T", goes to the general parsers in toDateTime.
    if (s.size() != 19 || s[4] != u'-' || s[7] != u'-' || s[10] != u' ' || s[13] != u':' || s[16] != u':')
        return false;
    int part[6];
    // Start offset and length of year, month, day, hour, minute and second within the fixed
    // layout.
    const int at[6] = {0, 5, 8, 11, 14, 17}, len[6] = {4, 2, 2, 2, 2, 2};
    for (int p = 0; p < 6; ++p) {
        part[p] = 0;
        for (int i = at[p]; i < at[p] + len[p]; ++i) {
            if (s[i] < u'0' || s[i] > u'9')
                return false;
            part[p] = part[p] * 10 + (s[i].unicode() - u'0');
        }
    }
    const QDate date(part[0], part[1], part[2]);
    const QTime time(part[3], part[4], part[5]);
    // Digits that form no real date or time, such as month 13, are turned away here and go on to
    // the general parsers.
    if (!date.isValid() || !time.isValid())
        return false;
    out = QDateTime(date, time);
    return true;
}
} // namespace

void pinLocalTimeZone()
{
    // TZ is set only when the environment has none, so a value that is already set stays.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

QDateTime sqlvalue::toDateTime(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime) {
        // Stored values carry no zone: keep the wall-clock reading as it was written.
        const QDateTime dt = v.toDateTime();
        return QDateTime(dt.date(), dt.time());
    }
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    QDateTime dt;
    if (readStoredDateTime(s, dt))
        return dt;
    // Fallbacks in order: the stored layout through Qt's parser, then ISO with milliseconds, then
    // the first ten characters as an ISO date at midnight; anything else gives an invalid
    // QDateTime.
    dt = QDateTime::fromString(s, QString::fromLatin1(kDateTimeFormat));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDate::fromString(s.left(10), Qt::ISODate).startOfDay();
    return dt.isValid() ? QDateTime(dt.date(), dt.time()) : QDateTime();
}
