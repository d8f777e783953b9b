#pragma once
// Path rules of the wizards, free of the widget layer so they can be checked alone.
#include <QString>

// A base package path as the MST wizard accepts it: a drive or network
// path, or an absolute path of this platform. Nothing is checked on disk.
bool IsWellFormedPath(const QString &path);
