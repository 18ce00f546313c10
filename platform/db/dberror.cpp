/*
 * Builds the layer's exception with its what() text ready made, as "description (number)",
 * composed last from the members initialized before it.
 */
#include "dberror.h"

namespace db {

DbError::DbError(int number, QString description, QString source, Cause cause)
    : m_number(number)
    , m_cause(cause)
    , m_source(std::move(source))
    , m_description(std::move(description))
    , m_what(QStringLiteral("%1 (%2)").arg(m_description).arg(m_number).toStdString())
{}

QString DbError::defaultSource()
{
    return QStringLiteral("Quarzel.Database");
}

} // namespace db
