#pragma once

#include <QByteArray>

namespace players {

// Moves the file at path, named by its own bytes, to the account's trash
// (under the data folder of the desktop), where a file manager restores it:
// the record of where it came from is written whole first, and taken back
// when the file cannot follow. For the names that no QString holds, which
// QFile::moveToTrash cannot name. Returns 0, or the system's error number.
int moveToTrash(const QByteArray &path);

} // namespace players
