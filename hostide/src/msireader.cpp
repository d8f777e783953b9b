/*
 * Opens an installer database read-only through libmsi and names its tables by querying _Tables.
 * It then counts each table's rows with a SELECT * over the sorted names. The first failing query
 * stops the loop. The result keeps the tables read so far, including the failing table with the
 * rows it counted before failing, plus that query's error text.
 */
#include "msireader.h"

#include <libmsi.h>

#include <algorithm>

namespace hostide {

namespace {
std::string take(GError *&error)
{
    // Copies the message before clearing it. g_clear_error also sets the pointer back to null, so
    // the same GError can be used again.
    std::string text = error && error->message ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

// Runs a query and calls row() for each record; false on error.
template <class Row>
bool eachRow(LibmsiDatabase *db, const std::string &sql, std::string *why, Row row)
{
    GError *error = nullptr;
    LibmsiQuery *query = libmsi_query_new(db, sql.c_str(), &error);
    if (!query) {
        *why = take(error);
        return false;
    }
    // Rows are fetched until a null record, which marks both the end of the rows and a fetch
    // error.
    bool ok = libmsi_query_execute(query, nullptr, &error);
    while (ok) {
        LibmsiRecord *rec = libmsi_query_fetch(query, &error);
        if (!rec)
            break;
        row(rec);
        g_object_unref(rec);
    }
    // Fetching past the last row leaves "no more items", which is no error.
    g_clear_error(&error);
    if (!ok)
        *why = "query failed: " + sql;
    libmsi_query_close(query, nullptr);
    g_object_unref(query);
    return ok;
}
} // namespace

MsiTables readMsiTables(const std::string &path)
{
    MsiTables out;
    GError *error = nullptr;
    LibmsiDatabase *db = libmsi_database_new(path.c_str(), LIBMSI_DB_FLAGS_READONLY, nullptr, &error);
    if (!db) {
        out.error = take(error);
        return out;
    }
    std::vector<std::string> names;
    out.opened = eachRow(db, "SELECT `Name` FROM `_Tables`", &out.error, [&](LibmsiRecord *rec) {
        gchar *name = libmsi_record_get_string(rec, 1);
        if (name)
            names.emplace_back(name);
        g_free(name);
    });
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        if (!out.opened)
            break;
        int rows = 0;
        out.opened = eachRow(db, "SELECT * FROM `" + name + "`", &out.error, [&](LibmsiRecord *) { ++rows; });
        out.tables.emplace_back(name, rows);
    }
    g_object_unref(db);
    return out;
}

} // namespace hostide
