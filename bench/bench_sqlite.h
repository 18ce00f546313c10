#pragma once

// What the benchmark programs share: preparing their data straight on sqlite3,
// and the process's peak memory.

#include <sqlite3.h>
#include <sys/resource.h>

#include <stdexcept>
#include <string>

namespace bench {

// Runs SQLite statements; an error is thrown with SQLite's message.
inline void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// The process's peak resident memory so far, in kilobytes.
inline long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace bench
