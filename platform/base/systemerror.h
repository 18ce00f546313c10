#pragma once

#include <QString>

class QFileDevice;

namespace qz {

// Why the system refused a file operation, in Italian, for the errors that a
// user meets in practice (a full disk, no right to write, a missing folder);
// any other is named by its number and the system's own words.
QString systemReason(int error);

// The last error of a file, in Italian: the system's reason when Qt passes it
// on, Qt's own words otherwise.
QString fileReason(const QFileDevice &file);

} // namespace qz
