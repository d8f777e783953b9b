/*
 * Decides whether a string has the form of an absolute path, without touching the disk. After
 * trimming newlines, tabs and spaces from both ends, a path starting with "/" is checked as it
 * stands. Drive and network paths are first rewritten into "X:\" form and then checked from their
 * third character for doubled separators and refused characters.
 */
#include "PathRules.h"

bool IsWellFormedPath(const QString &given)
{
    auto blank = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char(' ');
    };
    // Each end is trimmed on its own; an all-blank string ends up empty and is refused.
    qsizetype from = 0, to = given.size();
    while (from < to && blank(given[from]))
        ++from;
    while (to > from && blank(given[to - 1]))
        --to;
    QString path = given.mid(from, to - from);
    if (path.isEmpty())
        return false;
    auto restIsClean = [](const QString &rest, QChar separator, const QString &refused) {
        if (rest.contains(QString(2, separator)))
            return false;
        for (const QChar c : rest)
            if (refused.contains(c))
                return false;
        return true;
    };
    auto asciiLetter = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    };
    const QChar slash(QLatin1Char('/')), backslash(QLatin1Char('\\'));
    // This platform's absolute paths: "/" is the separator and the root.
    if (path.front() == slash)
        return restIsClean(path, slash, QStringLiteral("\\:*?\"<>|"));
    // A network path needs an ASCII letter right after its two backslashes, so "\\" alone or
    // "\\1x" is refused.
    if (path.startsWith(QStringLiteral("\\\\"))) {
        if (path.size() < 3 || !asciiLetter(path[2]))
            return false;
    } else {
        // Worked cases: "C" becomes "C:", "C\x" becomes "C:\x", "C:x" becomes "C:\x", and "Cx" is
        // refused.
        if (path.size() == 1)
            path += QLatin1Char(':');
        else if (path[1] == backslash)
            path.insert(1, QLatin1Char(':'));
        else if (path[1] != QLatin1Char(':'))
            return false;
        if (path.size() > 2 && path[2] != backslash)
            path.insert(2, backslash);
        if (!asciiLetter(path[0]))
            return false;
    }
    return restIsClean(path.mid(2), backslash, QStringLiteral("/:*?\"<>|"));
}
