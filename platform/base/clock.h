#pragma once

#include <QDateTime>

#include <functional>

namespace qz {

// The one clock the program reads ("today", "now"). Tests pin it.
QDateTime now();
QDate today();
void setClockForTesting(std::function<QDateTime()> clock); // empty function: the system clock

} // namespace qz
