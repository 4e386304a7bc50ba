// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/store/inuse.h"

#include "players/characters.h"
#include "players/failure.h"
#include "players/store/filestore.h"
#include "players/store/pupilfile.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace players {

namespace {
// As long as a recording waits for the directory's lock.
constexpr int careWaitMs = 10000;

// An open file, closed with its owner (which lets go of its lock) unless
// it is kept.
class OpenLock
{
public:
    explicit OpenLock(int fd) : fd(fd) {}
    ~OpenLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OpenLock(const OpenLock &) = delete;
    OpenLock &operator=(const OpenLock &) = delete;
    int get() const { return fd; }
    int keep() { return std::exchange(fd, -1); }

private:
    int fd;
};

// Opens the pupil's lock file, made when missing as the directory's lock is
// (a teacher's window run as another account leaves it to the pupils'
// account): for writing where this account may (an exclusive lock over NFS
// needs it), else for reading, which locks all the same on a local disk; in
// a shared folder the file may be another account's. Returns -1 with the
// reason in error.
int openPlayingLock(const QString &dataDir, const QString &name, int &error)
{
    const int fd = openLockFile(dataDir, playingLockPath(dataDir, name));
    if (fd < 0)
        error = errno;
    return fd;
}

int openFolder(const QString &dataDir, int &error)
{
    const int fd =
        ::open(QFile::encodeName(dataDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        error = errno;
    return fd;
}

// Takes the lock, waiting until the deadline while another program holds it
// the other way. Returns 0, or the reason it could not: EWOULDBLOCK when it
// is still held.
int lockUntil(int fd, int operation, const QDeadlineTimer &deadline)
{
    unsigned long pause = 1;
    while (::flock(fd, operation | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK || deadline.hasExpired())
            return error;
        QThread::msleep(pause);
        pause = qMin(pause * 2, 20ul);
    }
    return 0;
}

// Takes the lock just opened (or not, for openError) exclusively, at once:
// a pupil holds it for a whole game. Throws FileError with busy, where "%1"
// names the pupil, when a pupil holds it, and with the reason when it
// cannot be taken.
int holdForCare(int fd, int openError, const QString &name, const QString &lock,
                const QString &busy)
{
    OpenLock held(fd);
    const int error = fd < 0 ? openError : lockUntil(fd, LOCK_EX, QDeadlineTimer(0));
    if (error == EWOULDBLOCK)
        throw FileError(busy.arg(quotedName(name)));
    if (error != 0)
        throw FileError(QStringLiteral("On ne peut pas savoir si %1 joue en ce moment : le "
                                       "verrou %2 ne peut pas être pris (%3). Rien n'a été "
                                       "changé.")
                            .arg(quotedName(name), quoted(lock), systemError(error)));
    return held.keep();
}
} // namespace

QString playingLockPath(const QString &dataDir, const QString &name)
{
    // A digest: a pupil's name may already be as long as a file name can be.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    return dataDir + QString::fromUtf16(lockDirectory) + QStringLiteral("/joueur-") +
           QString::fromLatin1(digest.toHex());
}

PupilInUse::PupilInUse(const QString &dataDir, const QString &name)
{
    const QDeadlineTimer deadline(careWaitMs);
    int error = 0;
    OpenLock own(openPlayingLock(dataDir, name, error));
    if (own.get() >= 0) {
        error = lockUntil(own.get(), LOCK_SH, deadline);
        if (error == 0) {
            fd = own.keep();
            return;
        }
    }
    if (error != EWOULDBLOCK) {
        OpenLock folder(openFolder(dataDir, error));
        if (folder.get() >= 0) {
            error = lockUntil(folder.get(), LOCK_SH, deadline);
            if (error == 0) {
                fd = folder.keep();
                return;
            }
        }
    }
    if (error == EWOULDBLOCK)
        throw FileError(QStringLiteral("Le fichier de %1 est en train d'être changé "
                                       "par l'enseignant. Choisis ce nom de nouveau dans un "
                                       "moment.")
                            .arg(quotedName(name)));
}

PupilInUse::~PupilInUse()
{
    if (fd >= 0)
        ::close(fd);
}

PupilInCare::PupilInCare(const QString &dataDir, const QString &name)
{
    int error = 0;
    const int own = openPlayingLock(dataDir, name, error);
    OpenLock pupil(holdForCare(own, error, name, playingLockPath(dataDir, name),
                               QStringLiteral("%1 joue en ce moment dans une autre "
                                              "fenêtre. Rien n'a été changé : recommencez "
                                              "quand la partie sera finie.")));
    const int folder = openFolder(dataDir, error);
    folderFd = holdForCare(folder, error, name, dataDir,
                           QStringLiteral("Un élève de ce dossier joue en ce moment sans que son "
                                          "nom ait pu être réservé : ce peut être %1. Rien n'a "
                                          "été changé : recommencez quand la partie sera finie."));
    pupilFd = pupil.keep();
}

PupilInCare::~PupilInCare()
{
    ::close(folderFd);
    ::close(pupilFd);
}

} // namespace players
