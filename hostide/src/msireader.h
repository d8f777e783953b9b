// Reads the table list of an installer database (kept apart from Qt:
// the library's headers and Qt's keywords do not mix).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hostide {

struct MsiTables {
    bool opened = false;
    std::string error;
    // Table names sorted, each with its row count.
    std::vector<std::pair<std::string, int>> tables;
};

// Opens the database read-only.
MsiTables readMsiTables(const std::string &path);

} // namespace hostide
