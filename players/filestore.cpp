#include "filestore.h"

#include "failure.h"
#include "pupilfile.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace players {

namespace {
QString lockKey(const QString &name)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Replaces the file through Qt's own safe save, which writes beside the
// file's final target: for a pupil's file that is a link to another place.
void saveThroughLink(const QString &path, const std::function<void(FileSink &)> &fill)
{
    QByteArray bytes;
    FileSink memory(path, -1, &bytes);
    fill(memory);
    QSaveFile file(path);
    // Unbuffered: a buffer flushed by commit() would lose a failing write
    // and put the truncated copy in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(QStringLiteral("Impossible de cr\u00e9er le fichier"), path, file.errorString());
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            fail(QStringLiteral("Impossible d'\u00e9crire le fichier"), path, why);
        }
        done += written;
    }
    if (!file.commit())
        fail(QStringLiteral("Impossible d'enregistrer le fichier"), path, file.errorString());
}
} // namespace

PupilLock::PupilLock(const QString &dataDir, const QString &name)
{
    const QString dir = dataDir + QString::fromUtf16(lockDirectory);
    const QString key = lockKey(name);
    temporary = dir + u'/' + key + QStringLiteral(".tmp");
    const QString lockPath = dir + u'/' + key + QStringLiteral(".lock");
    ::mkdir(QFile::encodeName(dir).constData(), 0777); // most times it is already there
    // Read access is all a lock needs: a lock file made by another account
    // of a shared class folder still serves.
    fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(QStringLiteral("Impossible de verrouiller le fichier"), pupilPath(dataDir, name),
             QStringLiteral("le verrou %1 ne peut pas \u00eatre cr\u00e9\u00e9")
                 .arg(quoted(lockPath)));
    // A recording holds the lock for milliseconds; the wait is for another
    // copy of the program recording the same pupil.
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
            fail(QStringLiteral("Le fichier est occup\u00e9"), pupilPath(dataDir, name),
                 QStringLiteral("un autre enregistrement est en cours"));
        }
        QThread::msleep(pause);
        pause = qMin(pause * 2, 50ul);
    }
}

PupilLock::~PupilLock()
{
    ::close(fd); // releases the lock
}

void FileSink::write(QByteArrayView bytes)
{
    constexpr qsizetype gathered = 16 * 1024;
    if (memory) {
        memory->append(bytes);
    } else if (pending.size() + bytes.size() <= gathered) {
        pending.append(bytes);
    } else {
        flush();
        if (bytes.size() < gathered)
            pending.append(bytes);
        else
            send(bytes);
    }
}

void FileSink::flush()
{
    send(pending);
    pending.clear();
}

void FileSink::send(QByteArrayView bytes)
{
    // Short writes are retried: the retry yields the system's reason (a
    // full disk, a size limit).
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(QStringLiteral("Impossible d'\u00e9crire le fichier"), path,
                 qt_error_string(written < 0 ? errno : ENOSPC));
        done += written;
    }
}

void replaceFile(const PupilLock &lock, const QString &path,
                 const std::function<void(FileSink &)> &fill)
{
    if (QFileInfo(path).isSymLink()) {
        saveThroughLink(path, fill);
        return;
    }
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = QFile::encodeName(lock.temporaryPath());
    ::unlink(temporary.constData()); // a copy left by a program stopped half way
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(QStringLiteral("Impossible de cr\u00e9er le fichier"), path, qt_error_string(errno));
    // A file made read-only or private by hand stays so.
    struct stat old;
    if (::stat(target.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    try {
        FileSink sink(path, fd, nullptr);
        fill(sink);
        sink.flush();
        if (::fsync(fd) != 0)
            fail(QStringLiteral("Impossible d'enregistrer le fichier"), path,
                 qt_error_string(errno));
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.constData());
        throw;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        fail(QStringLiteral("Impossible d'enregistrer le fichier"), path, qt_error_string(error));
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        // The lock directory on another file system (a link made by hand).
        if (error == EXDEV) {
            saveThroughLink(path, fill);
            return;
        }
        fail(QStringLiteral("Impossible d'enregistrer le fichier"), path, qt_error_string(error));
    }
}

} // namespace players
