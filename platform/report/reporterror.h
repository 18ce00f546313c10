#pragma once

#include "platform/db/dberror.h"

#include <QString>

namespace report {

// Error numbers of the report engine, as the calling code sees them.
namespace err {
constexpr int FileNotFound = 53;     // the layout file does not exist or cannot be read
constexpr int FileAccess = 75;       // an export file cannot be written
constexpr int InvalidLayout = 31037; // the file is not a layout of this engine
constexpr int NoSuchProperty = 438;  // a property the control does not have
constexpr int InvalidValue = 380;    // a property value the control cannot take
constexpr int PageTooSmall = 31038;  // the margins and fixed sections leave no room on the page
} // namespace err

// The engine raises the database layer's error type, so that one handler
// serves statements, recordsets and reports alike.
class ReportError : public db::DbError
{
public:
    ReportError(int number, const QString &description);
};

} // namespace report
