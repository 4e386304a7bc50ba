// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/store.h"

#include <QString>

#include <optional>

// Looking after the pupils' files for the teacher: renaming a pupil,
// setting a level, removing a pupil who left, repairing a file whose level
// does not read. Each works under the data directory's lock, puts whole
// files in place, keeps every line of the history, and refuses with a
// FileError in plain French when it cannot act safely: the pupil plays now
// in another window, the file changed since the teacher looked at it, or it
// is no regular file of the folder's own (a link made by another account or
// leading out of the folder, a pipe).
namespace players {

SeenPupil seePupil(const QString &dataDir, const QString &name, const QByteArray &fileName = {});

// The French words for a refused name, as the teacher reads them, when the
// pupil named renamed takes it (registrationRefusal says why that matters).
QString refusalText(const QString &dataDir, const QString &name, const QString &renamed);

// Gives the pupil a new name; the same names are refused as at
// registration. Never replaces a file, even one made a moment ago.
void renamePupil(const SeenPupil &pupil, const QString &newName);

// Sets the level, 1 to 16, keeping every line of the history. A file whose
// level does not read is repaired the same way (see repairedLines). A file
// that would grow past maxPupilFileBytes is left as it is.
void setPupilLevel(const SeenPupil &pupil, qint32 level);

// Moves the pupil's file to the desktop's trash, where it can be restored.
// A file that the trash cannot take or record stays where it is.
void removePupil(const SeenPupil &pupil);

// Gives the pupil's file in the folder the merged history and level of
// itself and the other files of the same child (see mergeHistories), or
// makes it when the folder has none: for one child who played on several
// computers. Reads the file again under the folder's lock, so that a series
// recorded since the others were read is kept; refused while the pupil
// plays there, and for a name the folder would not register (a look-alike
// of a pupil it has). True when the file changed; run again, nothing does.
bool reunitePupil(const QString &dataDir, const QString &name, const QList<PupilRead> &others);

RepairProposal proposeRepair(const SeenPupil &pupil);

// The lines a file holds once its level is set: the heading, the level, the
// results heading and every other line it held, in order. Only a level line
// that holds no result is left out.
Lines repairedLines(const Lines &lines, qint32 level);

} // namespace players
