// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/store.h"

#include <QString>

// Which pupils are playing now, across programs and accounts. The pupils'
// program holds a shared lock on a small file of the lock directory while a
// pupil is loaded or a series of theirs is owed; the teacher's care takes it
// exclusively for the moment of a change, or refuses the change.
//
// Where this account cannot open the pupil's lock file (the lock directory
// was made by another account and is not writable here), the pupils'
// program holds the class folder itself instead, and the care refuses every
// pupil of that folder while it plays: it cannot tell which one it is.
// These are the system's advisory locks: they hold between the programs of
// one computer, and the pupil's own lock also over a network file system
// that locks (NFSv4), where a lock on a folder stays known to one computer.
// A file system that does not lock at all makes the care refuse, having no
// way to check.
namespace players {

// The file whose lock says that the pupil plays.
QString playingLockPath(const QString &dataDir, const QString &name);

// Held by the teacher's care for the moment of one change: no window can
// load the pupil meanwhile. Throws FileError with the French reason, having
// changed nothing, when the pupil plays now in another window, when a pupil
// of the folder plays without a lock of their own, and when the check cannot
// be made.
class PupilInCare
{
public:
    PupilInCare(const QString &dataDir, const QString &name);
    ~PupilInCare();
    PupilInCare(const PupilInCare &) = delete;
    PupilInCare &operator=(const PupilInCare &) = delete;

private:
    int pupilFd = -1;
    int folderFd = -1;
};

} // namespace players
