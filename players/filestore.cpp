#include "filestore.h"

#include "failure.h"
#include "pupilfile.h"

#include <QDeadlineTimer>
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
// Sends every byte, retrying short writes: the retry yields the system's
// reason (a full disk, a size limit).
void writeAll(int fd, QByteArrayView bytes, const QString &path)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(QStringLiteral("Impossible d'\u00e9crire le fichier"), path,
                 written < 0 ? errno : ENOSPC);
        done += written;
    }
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

// Writes the pieces into the new file open at fd, whole on disk, then puts
// it in the place of target. Throws FileError naming path, the file the
// user knows, and removes the new file on any failure. Returns false, with
// the new file removed, when it lies on another file system than target.
bool putInPlace(int fd, const QByteArray &temporary, const QByteArray &target,
                const QList<QByteArrayView> &pieces, const QString &path)
{
    const QString cannotSave = QStringLiteral("Impossible d'enregistrer le fichier");
    // A file made read-only or private by hand stays so; a new one gets
    // the usual permissions.
    struct stat old;
    if (::stat(target.constData(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    fillNewFile(fd, temporary, pieces, path, cannotSave);
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        if (error == EXDEV)
            return false;
        fail(cannotSave, path, error);
    }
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

} // namespace

DirectoryLock::DirectoryLock(const QString &dataDir)
{
    const QString dir = dataDir + QString::fromUtf16(lockDirectory);
    lockPath = dir + QStringLiteral("/dossier.lock");
    temporary = dir + QStringLiteral("/enregistrement.tmp");
    const QByteArray encoded = QFile::encodeName(lockPath);
    // Most times it is already there.
    if (::mkdir(QFile::encodeName(dir).constData(), 0777) != 0 && errno != EEXIST)
        fail(QStringLiteral("Impossible de cr\u00e9er le dossier de verrouillage"), dir, errno);
    // Open for writing: over NFS an exclusive lock needs it. A lock file that
    // this account may only read (made by another account of a shared
    // folder) still locks on a local disk.
    fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        // No lock file to read: the reason is that it cannot be made.
        const int cannotWrite = errno;
        fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT)
            errno = cannotWrite;
    }
    if (fd < 0)
        fail(QStringLiteral("Impossible de cr\u00e9er le verrou"), lockPath, errno);
    // A recording holds the lock for milliseconds; the wait is for another
    // copy of the program recording in the same directory.
    const QDeadlineTimer deadline(10000);
    unsigned long pause = 1;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // A file system that cannot lock: the series is still written, whole.
        if (errno != EWOULDBLOCK)
            break;
        if (deadline.hasExpired()) {
            ::close(fd);
            fail(QStringLiteral("Le dossier est occup\u00e9"), dataDir,
                 QStringLiteral("un autre enregistrement est en cours"));
        }
        QThread::msleep(pause);
        pause = qMin(pause * 2, 50ul);
    }
}

DirectoryLock::~DirectoryLock()
{
    ::close(fd); // releases the lock
}

void replaceFile(const DirectoryLock &lock, const QString &path,
                 const QList<QByteArrayView> &pieces)
{
    if (QFileInfo(path).isSymLink()) {
        saveFile(path, pieces);
        return;
    }
    const QByteArray temporary = QFile::encodeName(lock.temporaryPath());
    ::unlink(temporary.constData()); // a copy left by a program stopped half way
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // The lock directory may belong to another account: the pupil's file
    // is not at fault then.
    if (fd < 0)
        fail(QStringLiteral("Impossible d'\u00e9crire dans le dossier de verrouillage"),
             QFileInfo(lock.temporaryPath()).path(), errno);
    // The lock directory on another file system (a link made by hand).
    if (!putInPlace(fd, temporary, QFile::encodeName(path), pieces, path))
        saveFile(path, pieces);
}

void saveFile(const QString &path, const QList<QByteArrayView> &pieces)
{
    const QByteArray target = QFile::encodeName(finalTarget(path));
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("Impossible d'\u00e9crire le fichier"), path, errno);
    putInPlace(fd, temporary, target, pieces, path);
}

namespace {
[[noreturn]] void failToCreate(const QString &path, int error)
{
    fail(QStringLiteral("Impossible de cr\u00e9er le fichier"), path,
         error == EEXIST ? QStringLiteral("un fichier de ce nom existe d\u00e9j\u00e0")
                         : systemError(error));
}
} // namespace

void createFile(const DirectoryLock &lock, const QString &path, QByteArrayView bytes)
{
    const QString cannotCreate = QStringLiteral("Impossible de cr\u00e9er le fichier");
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = QFile::encodeName(lock.temporaryPath());
    ::unlink(temporary.constData()); // a copy left by a program stopped half way
    int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(QStringLiteral("Impossible d'\u00e9crire dans le dossier de verrouillage"),
             QFileInfo(lock.temporaryPath()).path(), errno);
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
    fillNewFile(fd, target, {bytes}, path, cannotCreate);
}

} // namespace players
