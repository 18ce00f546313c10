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
