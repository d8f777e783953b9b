// The bill number rule on any text: it ends, keeps the text before the digits
// it counts up, and its result counts up again.
#include "order_number.h"

#include "database.h"

#include <cstdint>
#include <cstdlib>

// The rule never reaches the data layer; these stand in for what the lookup
// half of the file names.
QVariant Database::scalar(const QString &, const Params &) { std::abort(); }
RowSet Database::query(const QString &, const Params &) { std::abort(); }
QString sqlvalue::toString(const QVariant &) { std::abort(); }
qlonglong sqlvalue::toInt(const QVariant &) { std::abort(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qlonglong count = data[0] * 1000003LL;
    const QString greatest = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString next = NextOrderIDAfter(greatest, count);
    if (next.isEmpty() || next == greatest.trimmed())
        std::abort();
    const QChar last = next.back();
    if (last < QLatin1Char('0') || last > QLatin1Char('9'))
        std::abort(); // a proposal always ends in a digit
    if (NextOrderIDAfter(next, count) == next)
        std::abort();
    return 0;
}
