/*
 * Passes report errors to the database error type, marked "Quarzel.Report".
 */
#include "reporterror.h"

namespace report {

ReportError::ReportError(int number, const QString &description)
    : db::DbError(number, description, QStringLiteral("Quarzel.Report"))
{}

} // namespace report
