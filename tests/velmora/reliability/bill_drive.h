#pragma once
// Saving bills of every kind as a window does (resolve, then post), drawing on
// one shared shop: goods, handsets, partners and accounts. The suite's table
// of kinds: a new bill kind joins it with one entry.
#include "database.h"

#include <QString>
#include <functional>
#include <random>
#include <vector>

namespace drive {

// The shop every process of a run shares; made once per database.
void prepareShop(Database &db);

struct Context {
    Database &db;
    std::mt19937 &rng;
    QString orderId; // unique per save attempt
    QString tag;     // unique per process: new handsets' IMEIs
};

struct Kind {
    const char *name;
    std::function<void(Context &)> save; // throws a refusal or DbError when not saved
};

// Every bill kind that exists.
const std::vector<Kind> &kinds();

// Why a save did not happen, for the summary; empty for an unexpected error.
QString refusalReason(const std::exception_ptr &e);

} // namespace drive
