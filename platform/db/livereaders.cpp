/*
 * Keeps the list of stepping readers and tells them to let go at three moments: before a write,
 * before a read on the same connection, and when the event loop next runs. Adding a reader also
 * schedules that last release, so a reader need not be told to stop by its owner. ReadBatch
 * objects raise a shared depth that suspends only the release before reads; writes and the idle
 * release still reach all readers.
 */
#include "livereaders.h"

#include "querycache.h"
#include "recordset.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace db::detail {

LiveReaders &LiveReaders::instance()
{
    static auto *registry = new LiveReaders;
    return *registry;
}

void LiveReaders::requireGuiThread() const
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Before the application object exists there is no GUI thread to compare with, so the check
    // passes.
    Q_ASSERT_X(!app || QThread::currentThread() == app->thread(), "db::detail::LiveReaders",
               "the database layer is used from the GUI thread alone");
    Q_UNUSED(app);
}

void LiveReaders::add(LiveReader *reader)
{
    requireGuiThread();
    m_live.push_back(reader);
    releaseWhenIdle();
}

void LiveReaders::remove(LiveReader *reader)
{
    requireGuiThread();
    m_live.erase(std::remove(m_live.begin(), m_live.end(), reader), m_live.end());
}

void LiveReaders::releaseAll(LiveReader *except)
{
    requireGuiThread();
    // Iterates over a copy because letGo() may call remove(), as QueryCache does, and erasing from
    // m_live would invalidate the loop's iterators.
    const std::vector<LiveReader *> live = m_live;
    for (LiveReader *reader : live) {
        if (reader != except)
            reader->letGo();
    }
}

void LiveReaders::releaseReading(const Handle *handle)
{
    requireGuiThread();
    if (m_batchDepth > 0)
        return;
    const std::vector<LiveReader *> live = m_live;
    for (LiveReader *reader : live) {
        if (reader->database() == handle)
            reader->letGo();
    }
}

void LiveReaders::enterBatch()
{
    requireGuiThread();
    ++m_batchDepth;
}

bool LiveReaders::leaveBatch()
{
    requireGuiThread();
    // With two nested batches the inner one takes the depth from 2 to 1 and gets false; only the
    // outer one, reaching 0, gets true.
    return --m_batchDepth == 0;
}

void LiveReaders::releaseWhenIdle()
{
    QCoreApplication *app = QCoreApplication::instance();
    // One pending timer serves all readers added before it fires. Without an application there is
    // no event loop to run it, so nothing is scheduled.
    if (m_releasePending || !app || QThread::currentThread() != app->thread())
        return;
    m_releasePending = true;
    QTimer::singleShot(0, app, [this] {
        // Cleared before the release, so that a reader added from then on can schedule a new one.
        m_releasePending = false;
        releaseAll(nullptr);
    });
}

void beforeWrite(LiveReader *writer)
{
    LiveReaders::instance().releaseAll(writer);
}

void beforeRead(const Handle *handle)
{
    LiveReaders::instance().releaseReading(handle);
}

} // namespace db::detail

namespace db {

ReadBatch::ReadBatch()
{
    detail::LiveReaders::instance().enterBatch();
}

ReadBatch::~ReadBatch()
{
    detail::LiveReaders &registry = detail::LiveReaders::instance();
    if (!registry.leaveBatch())
        return;
    const std::vector<detail::LiveReader *> live = registry.readers();
    for (detail::LiveReader *reader : live) {
        // Only the caches' held reads end with the batch; other readers may still be stepping
        // through rows and stay registered until a later release.
        if (auto *cache = dynamic_cast<detail::QueryCache *>(reader))
            cache->letGo();
    }
}

} // namespace db
