/*
 * Keeps the clock and the program's end behind replaceable functions held in function-local
 * statics, which exist from their first use. endProgram runs the replacement first, which leaves
 * by throwing; otherwise the closing work runs and the process exits.
 */
#include "clock.h"

namespace qz {

namespace {
std::function<QDateTime()> &clockOverride()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime now()
{
    const auto &clock = clockOverride();
    if (clock)
        return clock();
    const QDateTime local = QDateTime::currentDateTime();
    // Wall-clock time, held as UTC like every other date of the program.
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

QDate today()
{
    return now().date();
}

void setClockForTesting(std::function<QDateTime()> clock)
{
    clockOverride() = std::move(clock);
}

} // namespace qz

#include <cstdio>
#include <cstdlib>

namespace qz {

namespace {
std::function<void()> &endOverride()
{
    static std::function<void()> handler;
    return handler;
}

std::function<void()> &beforeEnd()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

void endProgram()
{
    if (endOverride())
        endOverride()();
    if (beforeEnd())
        beforeEnd()();
    // _Exit runs no destructors or atexit handlers and may leave C streams unflushed, so they are
    // flushed by hand.
    std::fflush(nullptr);
    std::_Exit(0);
}

void setEndProgramForTesting(std::function<void()> handler)
{
    endOverride() = std::move(handler);
}

void setBeforeEndProgram(std::function<void()> handler)
{
    beforeEnd() = std::move(handler);
}

} // namespace qz
