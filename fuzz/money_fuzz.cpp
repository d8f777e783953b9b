// Amounts: any text parses or is refused without harm, and an amount that
// parses prints and parses back to itself.
#include "money.h"

#include <QVariant>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    bool ok = false;
    const Money m = Money::parse(text, &ok);
    (void)Money::fromVariant(QVariant(text));
    if (!ok)
        return 0;
    bool again = false;
    if (Money::parse(m.toString(4), &again) != m || !again)
        std::abort();
    return 0;
}
