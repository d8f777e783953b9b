// Formulas: any text ends in a value or an error, checked or computed, and a
// value that checks computes the same when nothing hides the end.
#include "formula.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const wages::FormulaResult checked = wages::Formula::check(text);
    const wages::FormulaResult computed = wages::Formula::compute(text + QLatin1Char('\n'));
    if (checked.ok != computed.ok && !text.trimmed().isEmpty())
        std::abort();
    if (checked.ok && checked.value != computed.value)
        std::abort();
    return 0;
}
