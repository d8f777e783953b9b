#pragma once
// One file or folder name, judged without the file system: no Qt widgets, so
// the rule can be fuzzed on its own.
#include <QString>

// True when the text may serve as one file or folder name.
bool IsValidPathUnit(const QString &name);
