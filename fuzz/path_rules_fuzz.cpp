// Base package paths: any text is judged without harm, blanks around it do not
// change the verdict, and a path holding a character no file name may hold is
// never accepted.
#include "PathRules.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool accepted = IsWellFormedPath(path);
    if (IsWellFormedPath(QStringLiteral(" \t") + path + QStringLiteral("\n ")) != accepted)
        std::abort();
    if (accepted) {
        for (const QChar c : path)
            if (QStringLiteral("*?\"<>|").contains(c))
                std::abort();
    }
    return 0;
}
