// Folder texts as the location pages treat them. A backslash and "/" both
// separate folders; joins use "/".
#pragma once

#include <QString>
#include <QStringList>

// Blanks trimmed; trailing separators dropped only from a text longer than
// three characters, so a drive root such as C:\ keeps its backslash.
inline QString NormaliseFolder(const QString &text)
{
    QString out = text.trimmed();
    if (out.size() > 3)
        while (out.endsWith(QLatin1Char('\\')) || out.endsWith(QLatin1Char('/')))
            out.chop(1);
    return out;
}

// Every piece between two commas counts, even an empty one; the piece after
// the last comma only when it is not empty.
inline QStringList SplitCommaList(const QString &text)
{
    QStringList pieces = text.split(QLatin1Char(','));
    if (pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

// folder and name with one separator between them.
inline QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// A browsed folder added to a comma list.
inline QString AppendFolder(QString list, const QString &folder)
{
    if (!list.isEmpty() && !list.endsWith(QLatin1Char(',')))
        list += QLatin1Char(',');
    return list + folder;
}
