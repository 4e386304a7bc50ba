/*
 * Puts a file in the trash in an order that leaves no file there without its record: the folders,
 * then the record under a free name, synced to disk, then the rename of the file itself. The name
 * is worked out once, and each round of the loop tries it with another number until both places
 * are free.
 */
#include "trash.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace players {

namespace {
// Writes the whole record and puts it on disk; false with errno set.
bool writeTrashInfo(int fd, const QByteArray &text)
{
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno; ENOSPC stands in, so that the caller does not return
        // 0, its sign of success.
        if (n <= 0) {
            errno = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += n;
    }
    return ::fsync(fd) == 0;
}
} // namespace

int moveToTrash(const QByteArray &path)
{
    const QByteArray trash =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
        "/Trash";
    for (const QByteArray &dir : {trash, trash + "/files", trash + "/info"}) {
        if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    // Restored from where it was: a folder named on the command line may be
    // relative.
    char cwd[PATH_MAX];
    const QByteArray from =
        path.startsWith('/') || !::getcwd(cwd, sizeof cwd) ? path : QByteArray(cwd) + '/' + path;
    // Percent-encoding keeps a line feed in the name from starting a new line of the record: "/a/b
    // c" is written "/a/b%20c".
    const QByteArray record =
        "[Trash Info]\nPath=" + from.toPercentEncoding("/") +
        "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1() + '\n';
    for (int copy = 1; copy < 1000; ++copy) {
        const QByteArray kept = copy == 1 ? name : name + " (" + QByteArray::number(copy) + ')';
        const QByteArray info = trash + "/info/" + kept + ".trashinfo";
        const QByteArray file = trash + "/files/" + kept;
        // The record, made exclusively, reserves the name.
        const int fd = ::open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return errno;
        const auto closing = qScopeGuard([fd] { ::close(fd); });
        struct stat st;
        // rename() would silently replace a file already there without a record, so the next
        // number is tried.
        const bool taken = ::lstat(file.constData(), &st) == 0;
        if (taken || !writeTrashInfo(fd, record) ||
            ::rename(path.constData(), file.constData()) != 0) {
            // Kept before unlink(), which may overwrite errno.
            const int error = errno;
            ::unlink(info.constData());
            if (taken)
                continue;
            return error;
        }
        return 0;
    }
    return EEXIST;
}

} // namespace players
