// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/store/move.h"

#include "players/failure.h"
#include "players/store/filestore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace players {

namespace {
int linkThenUnlink(const QByteArray &from, const QByteArray &to)
{
    // A new link fails where anything has the name, a link leading nowhere
    // included; a link itself is linked, not what it leads to.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    if (::unlink(from.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

// Where the trash of the account keeps what it holds and what it knows of
// each, and how a record names the place a file came from.
struct Trash
{
    QString files;
    QString info;
    QString topDir; // empty for the home trash, whose records hold whole paths
};

// The reason alone: the caller names the file.
[[noreturn]] void refuseWith(const QString &reason)
{
    throw FileError(reason);
}

[[noreturn]] void cannotMake(const QString &dir, int error)
{
    refuseWith(QStringLiteral("impossible de créer la corbeille %1 : %2")
                   .arg(quoted(dir), systemError(error)));
}

bool makeDirectory(const QString &dir)
{
    return ::mkdir(QFile::encodeName(dir).constData(), 0700) == 0 || errno == EEXIST;
}

quint64 deviceOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_dev) : 0;
}

// A folder of this account's own, not a link: a trash that another account
// made for us could be read or emptied by them.
bool ownFolder(const QString &dir)
{
    struct stat st;
    return ::lstat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid();
}

// The home trash when the file lies on the same disk; else the trash at the
// top of the file's own disk, as desktops make it there: a file goes to the
// trash by a rename, never by a copy.
Trash trashFor(const QString &folder, quint64 device)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!QFileInfo(data).isDir() && !QDir().mkpath(data)) {
        ::mkdir(QFile::encodeName(data).constData(), 0700); // for the reason
        cannotMake(data, errno);
    }
    QString trash = data + QStringLiteral("/Trash");
    QString top;
    if (deviceOf(data) != device) {
        top = QFileInfo(folder).canonicalFilePath();
        while (top != u"/" && deviceOf(QFileInfo(top).path()) == device)
            top = QFileInfo(top).path();
        // A shared trash counts only as an administrator makes it: a real
        // folder with the sticky bit, so that nobody takes another's files.
        const QString uid = QString::number(::geteuid());
        const QString shared = QDir(top).filePath(QStringLiteral(".Trash"));
        struct stat st;
        trash = QDir(top).filePath(QStringLiteral(".Trash-") + uid);
        if (::lstat(QFile::encodeName(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
            (st.st_mode & S_ISVTX) && makeDirectory(shared + u'/' + uid))
            trash = shared + u'/' + uid;
    }
    if (!makeDirectory(trash))
        cannotMake(trash, errno);
    if (!top.isEmpty() && !ownFolder(trash))
        refuseWith(
            QStringLiteral("la corbeille %1 n'est pas un dossier de ce compte").arg(quoted(trash)));
    return {trash + QStringLiteral("/files"), trash + QStringLiteral("/info"), top};
}

// The name the trash gives its n-th entry for a file: the file's own name,
// then numbered, short enough for the record's name to be a file name too.
QByteArray trashedName(const QByteArray &name, int n)
{
    const QByteArray number = n == 0 ? QByteArray() : '.' + QByteArray::number(n + 1);
    constexpr qsizetype longest = 255 - 10; // ".trashinfo"
    qsizetype keep = qMin(name.size(), longest - number.size());
    // Cut between two characters, never inside one.
    while (keep > 0 && keep < name.size() && (quint8(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.first(keep) + number;
}

// Writes the record whole to disk in a file made for it; on failure it is
// removed and the error number returned.
int writeRecord(const QByteArray &at, const QByteArray &record)
{
    const int fd = ::open(at.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = writeEveryByte(fd, record);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (error)
        ::unlink(at.constData());
    return error;
}
} // namespace

int moveWithoutReplacing(const QByteArray &source, const QByteArray &target, MoveWay way)
{
    if (way == MoveWay::LinkThenUnlink)
        return linkThenUnlink(source, target);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return 0;
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
        return linkThenUnlink(source, target);
    return errno;
}

void moveToTrash(const QByteArray &path)
{
    // The folder's name is text; the file's own may not be (a name that is
    // not UTF-8), so it is kept as its bytes.
    const QByteArray from =
        path.startsWith('/') ? path : QFile::encodeName(QDir::currentPath()) + '/' + path;
    const qsizetype slash = from.lastIndexOf('/');
    const QString folder = QFile::decodeName(from.left(qMax(slash, qsizetype(1))));
    const QByteArray name = from.mid(slash + 1);
    struct stat entry;
    if (::lstat(from.constData(), &entry) != 0)
        refuseWith(systemError(errno));
    const Trash trash = trashFor(folder, quint64(entry.st_dev));
    for (const QString &dir : {trash.files, trash.info}) {
        if (!makeDirectory(dir))
            cannotMake(dir, errno);
    }
    const QByteArray origin =
        trash.topDir.isEmpty()
            ? from
            : QFile::encodeName(QDir(trash.topDir).relativeFilePath(folder)) + '/' + name;
    const QByteArray record =
        "[Trash Info]\nPath=" + origin.toPercentEncoding("/") + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() +
        '\n';
    // The record first, whole on disk: a program stopped, or a disk full,
    // before the move leaves the file where it was and at most a record of
    // nothing, which desktops pass over; never a file in the trash that
    // nobody can put back.
    for (int n = 0; n < 1000; ++n) {
        const QByteArray entryName = trashedName(name, n);
        const QByteArray info = QFile::encodeName(trash.info) + '/' + entryName + ".trashinfo";
        if (const int error = writeRecord(info, record)) {
            if (error == EEXIST)
                continue;
            refuseWith(QStringLiteral("impossible d'écrire dans la corbeille %1 : %2")
                           .arg(quoted(trash.info), systemError(error)));
        }
        const int error =
            moveWithoutReplacing(from, QFile::encodeName(trash.files) + '/' + entryName);
        if (error == 0)
            return;
        ::unlink(info.constData());
        if (error != EEXIST)
            refuseWith(systemError(error));
    }
    refuseWith(
        QStringLiteral("la corbeille %1 a déjà mille fichiers de ce nom").arg(quoted(trash.files)));
}

} // namespace players
