#pragma once
// velmora-db import: the options and the run, printing what the window shows.
#include "import.h"

class Database;

// Takes the import option at args[i] (and its value); false when it is none.
bool importOption(const QStringList &args, int &i, importer::ImportOptions &o, bool &haveKind);
// 0 when every row was taken, 1 when a row was refused or the file could not be read.
int runImportCommand(Database &db, const QString &file, const importer::ImportOptions &o);
