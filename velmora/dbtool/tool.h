#pragma once
// velmora-db's pieces: where the database is, how to reach it, and the
// commands beyond init/check/upgrade. Each command returns the exit status.
#include "connection_string.h"

#include <QString>

class Database;

struct ToolLogin {
    bool sqlite = true;
    QString file;        // SQLite: absolute path
    ServerTarget server; // PostgreSQL
    QString serverText;
    QString user;
    QString password;

    QString where() const { return sqlite ? file : serverText; }
    // Opens the shop's database; create makes a missing file or database.
    void open(Database &db, bool create) const;
};

void say(const QString &s);
void complain(const QString &s);

// Runs check and reports it; 0 when sound.
int reportCheck(Database &db, bool saySound);

int backupDatabase(const ToolLogin &login, const QString &file);
int restoreDatabase(const ToolLogin &login, const QString &file, bool replace);
