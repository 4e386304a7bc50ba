// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/store.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <sys/types.h>

// Writing a pupil's file safely: one writer at a time per data directory,
// also across processes, and a file replaced only once its new content is
// whole on disk.
namespace players {

// Who the data directory belongs to. A new entry that the program makes in
// it (the lock directory, a lock file, a pupil's file written anew) takes the
// directory's owner and group, and its group-write bit: a teacher's window
// run as root, or as another member of a class group, leaves files that the
// pupils' account can still write.
struct FolderOwner
{
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
};

// Gives the entry open at fd, just made at path by this program in a
// directory that owner describes, that directory's owner (as root), its
// group (as a member of it), and the permissions given, with the group's
// write bit where the directory has it and the group may read. Throws FileError naming path when it
// cannot.
void fitToFolder(int fd, const FolderOwner &owner, mode_t permissions, const QString &path);

// Holds the lock of a data directory for its lifetime. One lock for the
// whole directory, not one per name: two names of one file (a link) are
// written one after the other too, and a recording takes milliseconds. The
// lock lives in the lock subdirectory, which the pupil list never shows; the
// system releases it when its holder ends, however it ends. Waits up to ten
// seconds for another recording to finish, then throws FileError, as it does
// when the lock cannot be made at all.
//
// Some shared file systems take the lock on each computer alone (sshfs, NFS
// mounted without locking): two writers may then hold it at once. Each
// writes its own temporary file, and replaceFile puts it in place only over
// the file that its writer read.
class DirectoryLock
{
public:
    explicit DirectoryLock(const QString &dataDir);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock &) = delete;
    DirectoryLock &operator=(const DirectoryLock &) = delete;

    // The lock file.
    const QString &path() const { return lockPath; }
    // The lock subdirectory, where the new content of a file is written
    // before it takes the file's place, so that a program stopped half way
    // leaves nothing in the data directory.
    const QString &directory() const { return lockDir; }
    const FolderOwner &folder() const { return owner; }

private:
    QString lockPath;
    QString lockDir;
    FolderOwner owner;
    int fd = -1;
};

// Opens, for reading and writing where it may (read-only where another
// account's file allows only that), the lock file at path inside the lock
// subdirectory of dataDir, making the subdirectory and the file as needed,
// both fitted to the data directory. Returns the descriptor, or -1 with errno
// set; throws FileError when a new entry cannot be given the directory's
// owner.
int openLockFile(const QString &dataDir, const QString &path);

// The file a writer read before writing it anew: its identity and bytes, or
// no identity when there was no file.
struct Original
{
    std::optional<FileIdentity> identity;
    QByteArray bytes;
};

// Reads the file at path for a writer that will replace it; no file there
// gives an Original without identity. Throws FileError as readFile does.
Original readOriginal(const QString &path);

// Puts the pieces, one after the other, in the place of the file at path,
// under the lock: the old content, if any, stays whole until the new one is
// on disk. Only over the original: when the file at path is not the one the
// writer read (another computer wrote it meanwhile), or a file appeared
// where there was none, nothing is replaced and FileError says so. Throws
// FileError and leaves the old file as it was.
void replaceFile(const DirectoryLock &lock, const QString &path, const Original &original,
                 const QList<QByteArrayView> &pieces);

// Puts a new file at path holding the bytes, under the lock, only if no
// entry of that name exists (a link that leads nowhere included): the file
// is written beside it, then linked in its place, which fails rather than
// replace anything. Throws FileError, leaving what was there untouched.
void createFile(const DirectoryLock &lock, const QString &path, QByteArrayView bytes);

} // namespace players
