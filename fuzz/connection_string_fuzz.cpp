// The connection string: any text parses without harm, and a string the
// server dialog builds reads back field for field whatever the fields hold.
#include "connection_string.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)ConnectionString::parse(text);
    (void)ServerTarget::fromServerText(text);

    // The input cut at NUL bytes gives the server, the user and the password.
    const QStringList parts = text.split(QChar(0));
    // A field that spells out the keys following it ("x;Data Source=y") cannot be
    // told from them in this format; every other text must come back.
    for (const QString &part : parts)
        for (const char *key : {";Persist Security Info=", ";User ID=", ";Initial Catalog=", ";Data Source="})
            if (part.contains(QLatin1String(key), Qt::CaseInsensitive))
                return 0;
    const ConnectionString built = ConnectionString::fromLogin(parts.value(0), parts.value(1), parts.value(2));
    if (ConnectionString::parse(built.toString()) != built)
        std::abort();
    return 0;
}
