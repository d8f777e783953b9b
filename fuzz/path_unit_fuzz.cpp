// One file or folder name: any text is judged without harm, the verdict never
// changes, and an accepted name holds no separator, wildcard or control
// character, is not "." or "..", does not end in a blank or a point and fits
// in 255 characters; joining a separator to it makes it two names, refused.
#include "plinth/path_unit.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool accepted = IsValidPathUnit(name);
    if (IsValidPathUnit(name) != accepted)
        std::abort();
    if (!accepted)
        return 0;
    if (name.size() > 255 || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('.')))
        std::abort();
    for (const QChar c : name)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c))
            std::abort();
    if (IsValidPathUnit(name + QLatin1Char('/') + name) || IsValidPathUnit(name + QLatin1Char('\\')))
        std::abort();
    return 0;
}
