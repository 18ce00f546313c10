#pragma once

#include <QDateTime>

#include <functional>

namespace qz {

// The one clock the program reads ("today", "now"). Tests pin it.
QDateTime now();
QDate today();
void setClockForTesting(std::function<QDateTime()> clock); // empty function: the system clock

} // namespace qz

namespace qz {

// Ends the program at once: no window's closing handler runs and nothing more
// is written. Tests replace it to record the request instead.
[[noreturn]] void endProgram();
void setEndProgramForTesting(std::function<void()> handler); // must throw to unwind the test's call
// What must still happen when the program ends (the database files closed, so
// that the database file alone holds every change). It must not show anything.
void setBeforeEndProgram(std::function<void()> handler);
} // namespace qz
