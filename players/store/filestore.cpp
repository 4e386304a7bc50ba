// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/store/filestore.h"

#include "players/failure.h"
#include "players/store/pupilfile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace players {

namespace {
void writeAll(int fd, QByteArrayView bytes, const QString &path)
{
    if (const int error = writeEveryByte(fd, bytes))
        fail(QStringLiteral("Impossible d'écrire le fichier"), path, error);
}

// Writes the pieces into a file just made at `made`, syncs and closes it;
// on failure the file is removed and FileError names path, with `cannot`
// for a failing sync or close.
void fillNewFile(int fd, const QByteArray &made, const QList<QByteArrayView> &pieces,
                 const QString &path, const QString &cannot)
{
    try {
        for (const QByteArrayView bytes : pieces)
            writeAll(fd, bytes, path);
        if (::fsync(fd) != 0)
            fail(cannot, path, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(made.constData());
        throw;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(made.constData());
        fail(cannot, path, error);
    }
}

// The permissions of a new entry: the usual ones, as the process's mask
// leaves them.
mode_t usualMode(mode_t all)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return all & ~mask;
}

// Where the file a writer read is no longer there as it was: another
// computer wrote it meanwhile, on a shared folder whose locks hold on each
// computer alone.
[[noreturn]] void clash(const QString &path)
{
    fail(QStringLiteral("Impossible d'enregistrer le fichier"), path,
         QStringLiteral("il a changé pendant l'écriture, sans doute enregistré "
                        "en même temps depuis un autre ordinateur (ce dossier partagé "
                        "ne verrouille pas ses fichiers). Rien n'y a été remplacé"));
}

// Whether the file at path is still the one the writer read: the same file
// with the same bytes, or still none. The bytes are compared too: through
// some network file systems a file keeps its number when another computer
// puts a new one in its place.
bool stillOriginal(const QString &path, const Original &original)
{
    const std::optional<FileIdentity> now = identityOf(path);
    if (!original.identity || !now)
        return !original.identity && !now;
    if (!now->isSameFile(*original.identity))
        return false;
    try {
        return readFile(path) == original.bytes;
    } catch (const FileError &) {
        return false;
    }
}

// What putInPlace checks and fits: the writer's original, and the owner of
// the directory the file is put in. Files written elsewhere need neither.
struct Placing
{
    const Original *original = nullptr;
    const FolderOwner *folder = nullptr;
};

// Writes the pieces into the new file open at fd, whole on disk, then puts
// it in the place of target. Throws FileError naming path, the file the
// user knows, and removes the new file on any failure. Returns false, with
// the new file removed, when it lies on another file system than target.
bool putInPlace(int fd, const QByteArray &temporary, const QByteArray &target,
                const QList<QByteArrayView> &pieces, const QString &path, Placing placing = {})
{
    const QString cannotSave = QStringLiteral("Impossible d'enregistrer le fichier");
    // A file made read-only or private by hand stays so; a new one gets
    // the usual permissions.
    struct stat old;
    const mode_t mode =
        ::stat(target.constData(), &old) == 0 ? old.st_mode & 07777 : usualMode(0666);
    if (placing.folder) {
        try {
            fitToFolder(fd, *placing.folder, mode, path);
        } catch (...) {
            ::close(fd);
            ::unlink(temporary.constData());
            throw;
        }
    } else {
        ::fchmod(fd, mode);
    }
    fillNewFile(fd, temporary, pieces, path, cannotSave);
    const auto failWith = [&](int error) {
        ::unlink(temporary.constData());
        if (error == EXDEV)
            return false;
        fail(cannotSave, path, error);
    };
    if (placing.original && !stillOriginal(path, *placing.original)) {
        ::unlink(temporary.constData());
        clash(path);
    }
    // Where there was no file, one made meanwhile stays: a link fails where
    // anything has the name. Without hard links the file is renamed.
    if (placing.original && !placing.original->identity) {
        const int linked = ::link(temporary.constData(), target.constData());
        const int error = errno;
        if (linked == 0) {
            ::unlink(temporary.constData());
            return true;
        }
        if (error == EEXIST) {
            ::unlink(temporary.constData());
            clash(path);
        }
        if (error != EPERM && error != ENOTSUP && error != ENOSYS)
            return failWith(error);
    }
    if (::rename(temporary.constData(), target.constData()) != 0)
        return failWith(errno);
    return true;
}

// The file a link finally names, whether or not it exists yet.
QString finalTarget(const QString &path)
{
    QString target = path;
    for (int hops = 0; hops < 40 && QFileInfo(target).isSymLink(); ++hops)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

// A new file of this writer's own in the lock directory, open at fd: two
// writers that hold the lock at once never write the same file.
QByteArray makeTemporary(const DirectoryLock &lock, int &fd)
{
    QByteArray made =
        QFile::encodeName(lock.directory() + QStringLiteral("/enregistrement-XXXXXX"));
    fd = ::mkostemp(made.data(), O_CLOEXEC);
    // The lock directory may belong to another account: the pupil's file
    // is not at fault then.
    if (fd < 0)
        fail(QStringLiteral("Impossible d'écrire dans le dossier de verrouillage"),
             lock.directory(), errno);
    return made;
}

// The temporary files of programs stopped half way. A day old, none is
// still being written, whatever another computer's clock says.
void removeLeftovers(const QString &lockDir)
{
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    const QFileInfoList found = QDir(lockDir).entryInfoList(
        {QStringLiteral("enregistrement*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &leftover : found)
        if (leftover.lastModified().toUTC() < dayAgo)
            QFile::remove(leftover.filePath());
}

FolderOwner ownerOf(const QString &dataDir)
{
    struct stat st;
    if (::stat(QFile::encodeName(dataDir).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {}; // what follows fails and says why
    return {st.st_uid, st.st_gid, st.st_mode};
}

// Makes the lock directory fitted to the data directory, or finds it there;
// false with errno set when it can be neither.
bool makeLockDirectory(const FolderOwner &owner, const QString &dir)
{
    const QByteArray encoded = QFile::encodeName(dir);
    if (::mkdir(encoded.constData(), 0777) != 0)
        return errno == EEXIST;
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    try {
        if (fd < 0)
            fail(QStringLiteral("Impossible de créer le dossier de verrouillage"), dir, errno);
        fitToFolder(fd, owner, usualMode(0777), dir);
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::rmdir(encoded.constData());
        throw;
    }
    ::close(fd);
    return true;
}

// Opens the lock file at path, making it fitted to the data directory.
int openLock(const FolderOwner &owner, const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    for (int tries = 0; tries < 3; ++tries) {
        int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            try {
                fitToFolder(fd, owner, usualMode(0666), path);
            } catch (...) {
                ::close(fd);
                ::unlink(encoded.constData());
                throw;
            }
            return fd;
        }
        if (errno != EEXIST && errno != EROFS)
            return -1;
        // Open for writing: over NFS an exclusive lock needs it. A lock file
        // that this account may only read (made by another account of a
        // shared folder) still locks on a local disk.
        fd = ::open(encoded.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        // Removed between the two: made anew.
    }
    return -1;
}

} // namespace

int writeEveryByte(int fd, QByteArrayView bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        done += written;
    }
    return 0;
}

void fitToFolder(int fd, const FolderOwner &owner, mode_t permissions, const QString &path)
{
    struct stat st;
    if (owner.mode != 0 && ::fstat(fd, &st) == 0) {
        // Root gives the entry to the directory's owner; another account
        // gives it at least the directory's group, as a setgid directory
        // does by itself.
        if ((st.st_uid != owner.uid || st.st_gid != owner.gid) &&
            ::fchown(fd, owner.uid, owner.gid) != 0 && st.st_gid != owner.gid &&
            ::fchown(fd, uid_t(-1), owner.gid) != 0)
            fail(QStringLiteral("Impossible de donner le propriétaire et le groupe du "
                                "dossier des élèves à"),
                 path, errno);
        // What the group may read, it may write where it writes the
        // directory; a file made private stays so.
        if ((owner.mode & S_IWGRP) && (permissions & S_IWUSR) && (permissions & S_IRGRP))
            permissions |= S_IWGRP | (S_ISDIR(st.st_mode) ? S_IXGRP : 0);
        if (S_ISDIR(st.st_mode))
            permissions |= owner.mode & S_ISGID;
    }
    // A file system without permissions keeps its own.
    ::fchmod(fd, permissions);
}

DirectoryLock::DirectoryLock(const QString &dataDir)
    : lockPath(dataDir + QString::fromUtf16(lockDirectory) + QStringLiteral("/dossier.lock")),
      lockDir(dataDir + QString::fromUtf16(lockDirectory)), owner(ownerOf(dataDir))
{
    // Most times it is already there.
    if (!makeLockDirectory(owner, lockDir))
        fail(QStringLiteral("Impossible de créer le dossier de verrouillage"), lockDir, errno);
    fd = openLock(owner, lockPath);
    if (fd < 0)
        fail(QStringLiteral("Impossible de créer le verrou"), lockPath, errno);
    // A recording holds the lock for milliseconds; the wait is for another
    // copy of the program recording in the same directory.
    const QDeadlineTimer deadline(10000);
    unsigned long pause = 1;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // A file system that cannot lock: the series is still written, whole.
        if (errno != EWOULDBLOCK)
            return;
        if (deadline.hasExpired()) {
            ::close(fd);
            fail(QStringLiteral("Le dossier est occupé"), dataDir,
                 QStringLiteral("un autre enregistrement est en cours"));
        }
        QThread::msleep(pause);
        pause = qMin(pause * 2, 50ul);
    }
    removeLeftovers(lockDir);
}

DirectoryLock::~DirectoryLock()
{
    ::close(fd); // releases the lock
}

int openLockFile(const QString &dataDir, const QString &path)
{
    const FolderOwner owner = ownerOf(dataDir);
    if (!makeLockDirectory(owner, dataDir + QString::fromUtf16(lockDirectory)))
        return -1;
    return openLock(owner, path);
}

Original readOriginal(const QString &path)
{
    std::optional<FileRead> read = readIfPresent(path);
    if (!read)
        return {};
    return {read->identity, std::move(read->bytes)};
}

void replaceFile(const DirectoryLock &lock, const QString &path, const Original &original,
                 const QList<QByteArrayView> &pieces)
{
    if (QFileInfo(path).isSymLink()) {
        saveFile(path, pieces);
        return;
    }
    const Placing placing{&original, &lock.folder()};
    const QByteArray target = QFile::encodeName(path);
    int fd = -1;
    const QByteArray temporary = makeTemporary(lock, fd);
    if (putInPlace(fd, temporary, target, pieces, path, placing))
        return;
    // The lock directory on another file system (a link made by hand): the
    // new file is written beside the old one.
    QByteArray beside = target + ".XXXXXX";
    fd = ::mkostemp(beside.data(), O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("Impossible d'écrire le fichier"), path, errno);
    putInPlace(fd, beside, target, pieces, path, placing);
}

void saveFile(const QString &path, const QList<QByteArrayView> &pieces)
{
    const QByteArray target = QFile::encodeName(finalTarget(path));
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("Impossible d'écrire le fichier"), path, errno);
    putInPlace(fd, temporary, target, pieces, path);
}

namespace {
[[noreturn]] void failToCreate(const QString &path, int error)
{
    fail(QStringLiteral("Impossible de créer le fichier"), path,
         error == EEXIST ? QStringLiteral("un fichier de ce nom existe déjà") : systemError(error));
}
} // namespace

void createFile(const DirectoryLock &lock, const QString &path, QByteArrayView bytes)
{
    const QString cannotCreate = QStringLiteral("Impossible de créer le fichier");
    const QByteArray target = QFile::encodeName(path);
    int fd = -1;
    const QByteArray temporary = makeTemporary(lock, fd);
    const auto fitted = [&](const QByteArray &made) {
        try {
            fitToFolder(fd, lock.folder(), usualMode(0666), path);
        } catch (...) {
            ::close(fd);
            ::unlink(made.constData());
            throw;
        }
    };
    fitted(temporary);
    fillNewFile(fd, temporary, {bytes}, path, cannotCreate);
    // A link fails where anything has the name, and the file appears whole.
    const int linked = ::link(temporary.constData(), target.constData());
    const int error = errno;
    ::unlink(temporary.constData());
    if (linked == 0)
        return;
    // A file system without hard links, or the lock directory on another
    // one: the file is made in place, exclusively.
    if (error != EPERM && error != EXDEV && error != ENOTSUP)
        failToCreate(path, error);
    fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        failToCreate(path, errno);
    fitted(target);
    fillNewFile(fd, target, {bytes}, path, cannotCreate);
}

} // namespace players
