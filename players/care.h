#pragma once

#include "inuse.h"
#include "pupilfile.h"

#include <QString>

// Looking after the pupils' files for the teacher: renaming a pupil,
// setting a level, removing a pupil who left, repairing a file whose level
// does not read. Each works under the data directory's lock, puts whole
// files in place, keeps every line of the history, and refuses with a
// FileError in plain French when it cannot act safely: the pupil plays now
// in another window, or the file changed since the teacher looked at it.
namespace players {

// What a file was when the teacher saw it. Two stamps differ when the file
// was written, replaced, renamed or removed in between.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FileStamp &) const = default;
};
FileStamp stampOf(const QString &path);

// A pupil as the teacher chose them: the data directory, the file's name
// and what the file was at that moment.
struct SeenPupil
{
    QString dataDir;
    QString name;
    FileStamp stamp;
};
SeenPupil seePupil(const QString &dataDir, const QString &name);

// The French words for a refused name, as the teacher reads them, when the
// pupil named renamed takes it (registrationRefusal says why that matters).
QString refusalText(const QString &dataDir, const QString &name, const QString &renamed);

// Gives the pupil a new name; the same names are refused as at
// registration.
void renamePupil(const SeenPupil &pupil, const QString &newName);

// Sets the level, 1 to 16, keeping every line of the history. A file whose
// level does not read is repaired the same way (see repairedLines).
void setPupilLevel(const SeenPupil &pupil, qint32 level);

// Moves the pupil's file to the desktop's trash, where it can be restored.
// A file that cannot go to the trash stays where it is.
void removePupil(const SeenPupil &pupil);

// The lines a file holds once its level is set: the heading, the level, the
// results heading and every other line it held, in order. Only a level line
// that holds no result is left out.
Lines repairedLines(const Lines &lines, qint32 level);

} // namespace players
