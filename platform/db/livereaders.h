#pragma once

// Internal to the database layer: the statements still stepping through their
// rows, and how they let go of the file.

#include <vector>

namespace db::detail {

struct Handle;

// A recordset whose statement is still stepping through its rows.
struct LiveReader
{
    // Stops stepping, so that the statement holds no lock and sees no write.
    virtual void letGo() = 0;
    // The database it reads.
    virtual const Handle *database() const = 0;

protected:
    ~LiveReader() = default;
};

// The readers whose statement is stepping, for the whole program. SQLite lets a
// connection write while its own statements read, but such a statement could
// then see rows it should not (or miss rows moved behind it), and in
// rollback-journal mode its read lock keeps every other connection from
// committing. So before any write, before another read starts on the same
// connection, and whenever the program goes back to its event loop, each one
// lets its statement go. The database layer is used from the GUI thread alone:
// so is this registry.
class LiveReaders
{
public:
    // Never destroyed: a recordset may outlive main() and end with the other statics.
    static LiveReaders &instance();

    // A reader starts stepping; it lets go at the latest once the program is idle.
    void add(LiveReader *reader);
    void remove(LiveReader *reader);

    // Every reader but `except` lets go.
    void releaseAll(LiveReader *except);
    // The readers of one database let go, unless a ReadBatch is alive.
    void releaseReading(const Handle *handle);

    void enterBatch();
    // True once the last batch has ended.
    bool leaveBatch();
    bool inBatch() const { return m_batchDepth > 0; }
    const std::vector<LiveReader *> &readers() const { return m_live; }

private:
    LiveReaders() = default;
    void releaseWhenIdle();
    void requireGuiThread() const;

    std::vector<LiveReader *> m_live;
    int m_batchDepth = 0;
    bool m_releasePending = false;
};

// Every stepping statement but the writer's own lets go before a write.
void beforeWrite(LiveReader *writer = nullptr);
// Before a read starts on a connection, the statements still stepping there
// (in the connection's read of the file as it stood when they started) let go,
// so that the read sees the file as it stands; not within a ReadBatch, whose
// queries share one read.
void beforeRead(const Handle *handle);

} // namespace db::detail
