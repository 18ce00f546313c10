/*
 * Couples a recordset to signals: each move runs in the base class first and then emits the
 * owner's MoveComplete, so listeners find the new row current. Refresh connects if needed and
 * reloads the rows.
 */
#include "datacontrol.h"

namespace kit {

namespace {

// One provider is shared by all controls and created on first use.
std::function<QString()> &provider()
{
    static std::function<QString()> theProvider;
    return theProvider;
}

} // namespace

void DataRecordset::moveFirst()
{
    // The qualified name reaches the base class; unqualified, the method would call itself.
    db::Recordset::moveFirst();
    emit m_owner->MoveComplete();
}

void DataRecordset::moveLast()
{
    db::Recordset::moveLast();
    emit m_owner->MoveComplete();
}

void DataRecordset::moveNext()
{
    db::Recordset::moveNext();
    emit m_owner->MoveComplete();
}

void DataRecordset::movePrevious()
{
    db::Recordset::movePrevious();
    emit m_owner->MoveComplete();
}

void DataRecordset::moveTo(int row)
{
    db::Recordset::moveTo(row);
    emit m_owner->MoveComplete();
}

void DataRecordset::find(const QString &criterion, int skipRecords, bool forward)
{
    db::Recordset::find(criterion, skipRecords, forward);
    emit m_owner->MoveComplete();
}

DataControl::DataControl(QObject *parent)
    : QObject(parent)
    , m_recordset(this)
{}

void DataControl::setConnectionStringProvider(std::function<QString()> connectionString)
{
    provider() = std::move(connectionString);
}

void DataControl::connectOnce()
{
    // An open connection is reused by later refreshes.
    if (m_connection.isOpen())
        return;
    m_connection.open(provider() ? provider()() : QString());
}

void DataControl::Refresh()
{
    try {
        connectOnce();
        m_recordset.open(m_recordSource, m_connection);
    } catch (...) {
        // Rows are dropped before Refreshed is emitted, so listeners do not see stale data;
        // MoveComplete is not raised on this path.
        m_recordset.close();
        emit Refreshed();
        throw;
    }
    emit Refreshed();
    emit MoveComplete();
}

} // namespace kit
