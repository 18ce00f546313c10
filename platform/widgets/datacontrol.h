#pragma once

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QObject>
#include <QString>

#include <functional>

namespace kit {

class DataControl;

// The rows of a data control. Every move made through it raises the control's
// MoveComplete, as a move of the grid does.
class DataRecordset : public db::Recordset
{
public:
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void moveTo(int row);
    void find(const QString &criterion, int skipRecords = 0, bool forward = true);

private:
    friend class DataControl;
    explicit DataRecordset(DataControl *owner)
        : m_owner(owner)
    {}
    DataControl *m_owner;
};

// An invisible data control: an SQL text in the Jet dialect, the rows it gave
// at the last refresh and a connection of its own to the program's data source.
// It keeps no connection string: it asks the provider when it connects.
class DataControl : public QObject
{
    Q_OBJECT

public:
    explicit DataControl(QObject *parent = nullptr);

    QString recordSource() const { return m_recordSource; }
    void setRecordSource(const QString &sql) { m_recordSource = sql; }

    // Runs the record source again and reads all its rows, so that no lock is
    // left on the file; the first row becomes current (none for an empty
    // result) and MoveComplete is raised before this returns. A query that
    // cannot run raises db::DbError and leaves the control without rows.
    void Refresh();

    DataRecordset &recordset() { return m_recordset; }
    const DataRecordset &recordset() const { return m_recordset; }

    // The program installs the connection string of its data source once at start-up.
    static void setConnectionStringProvider(std::function<QString()> provider);

signals:
    // After every move and after every refresh, also when there are no rows.
    void MoveComplete();
    // The rows were read again (before the MoveComplete of the refresh).
    void Refreshed();

private:
    friend class DataRecordset;
    void connectOnce();

    QString m_recordSource;
    db::Connection m_connection;
    DataRecordset m_recordset;
};

} // namespace kit
