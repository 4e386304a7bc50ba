#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// Writing a pupil's file safely: one writer at a time per data directory,
// also across processes, and a file replaced only once its new content is
// whole on disk.
namespace players {

// Holds the lock of a data directory for its lifetime. One lock for the
// whole directory, not one per name: two names of one file (a link) are
// written one after the other too, and a recording takes milliseconds. The
// lock lives in the lock subdirectory, which the pupil list never shows; the
// system releases it when its holder ends, however it ends. Waits up to ten
// seconds for another recording to finish, then throws FileError, as it does
// when the lock cannot be made at all.
class DirectoryLock
{
public:
    explicit DirectoryLock(const QString &dataDir);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock &) = delete;
    DirectoryLock &operator=(const DirectoryLock &) = delete;

    // The lock file.
    const QString &path() const { return lockPath; }
    // Where the new content of a file is written before it takes the file's
    // place: in the lock subdirectory, so that a program stopped half way
    // leaves nothing in the data directory.
    const QString &temporaryPath() const { return temporary; }

private:
    QString lockPath;
    QString temporary;
    int fd = -1;
};

// Puts the pieces, one after the other, in the place of the file at path,
// under the lock: the old content, if any, stays whole until the new one is
// on disk. Throws FileError and leaves the old file as it was.
void replaceFile(const DirectoryLock &lock, const QString &path,
                 const QList<QByteArrayView> &pieces);

// Puts the pieces in the place of the file at path, or makes it, through a
// new file written beside the file that path finally names (links are
// followed): the old content stays whole until the new one is on disk.
// Needs no lock: for a pupil's file that is a link, and for the files the
// program writes elsewhere. Throws FileError naming path.
void saveFile(const QString &path, const QList<QByteArrayView> &pieces);

// Puts a new file at path holding the bytes, under the lock, only if no
// entry of that name exists (a link that leads nowhere included): the file
// is written beside it, then linked in its place, which fails rather than
// replace anything. Throws FileError, leaving what was there untouched.
void createFile(const DirectoryLock &lock, const QString &path, QByteArrayView bytes);

} // namespace players
