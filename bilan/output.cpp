// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/output.h"

#include "bilan/french.h"
#include "bilan/names.h"
#include "players/characters.h"
#include "players/failure.h"
#include "players/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bilan {

namespace {
QString quoted(const QString &path)
{
    return players::quotedName(escaped(path));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The path without links in it, or empty when it does not exist.
QByteArray canonical(const QByteArray &path)
{
    char resolved[PATH_MAX];
    return realpath(path.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

// Whether the name leads to the very file this process writes on standard
// output: /dev/stdout, /proc/self/fd/1, or the file the shell redirected it to.
bool isOwnStandardOutput(const QByteArray &path)
{
    struct stat named;
    struct stat out;
    return stat(path.constData(), &named) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
           named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

// Where a write under a name lands once its links are followed, or why it
// may not go there.
struct Resolution
{
    QByteArray path;
    bool loops = false;     // links go round in circles
    QByteArray foreignLink; // a link on the way that this account may not follow
    uid_t foreignOwner = 0;
};

// Whether this account may write through the link, which lies in the
// folder: not when another account made it (it could lead the report onto
// any file of ours), except the system's own links, and in a sticky folder
// that anyone may write (a shared temporary folder) only its own links, as
// the kernel's protected_symlinks has it.
bool mayFollow(const struct stat &link, const QByteArray &folder)
{
    if (link.st_uid == geteuid())
        return true;
    struct stat dir;
    if (stat(folder.isEmpty() ? "/" : folder.constData(), &dir) != 0)
        return false;
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return !shared && link.st_uid == 0;
}

// The entry a writer really replaces when asked for the path: links are
// followed one part at a time, one that leads nowhere included (a writer
// creates what it names), each checked with mayFollow. The path is
// absolute, without links; when a folder on the way is missing, the rest is
// kept as named, and nothing can be written there.
Resolution resolve(const QByteArray &named)
{
    Resolution result;
    QByteArray start = named;
    if (!start.startsWith('/')) {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd))
            start = QByteArray(cwd) + '/' + start;
    }
    QList<QByteArray> pending = start.split('/');
    const QByteArray last = pending.last();
    // A name that ends as a folder's ("classe/", "..") is written as one.
    const bool asFolder = last.isEmpty() || last == "." || last == "..";
    QByteArray done; // empty for the root
    int links = 0;
    while (!pending.isEmpty()) {
        const QByteArray part = pending.takeFirst();
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            done.truncate(qMax<qsizetype>(done.lastIndexOf('/'), 0));
            continue;
        }
        const QByteArray here = done + '/' + part;
        struct stat st;
        if (lstat(here.constData(), &st) != 0) {
            done = here;
            for (const QByteArray &rest : std::as_const(pending))
                done += '/' + rest;
            break;
        }
        char target[PATH_MAX];
        const ssize_t length =
            S_ISLNK(st.st_mode) ? readlink(here.constData(), target, sizeof target - 1) : -1;
        if (length < 0) {
            done = here;
            continue;
        }
        if (++links > 40) {
            result.loops = true;
            return result;
        }
        if (!mayFollow(st, done)) {
            result.foreignLink = here;
            result.foreignOwner = st.st_uid;
            return result;
        }
        const QByteArray next(target, length);
        if (next.startsWith('/'))
            done.clear();
        pending = next.split('/') + pending;
    }
    result.path = done.isEmpty() ? QByteArray("/") : done;
    struct stat st;
    if (asFolder && (stat(result.path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)))
        result.path += '/';
    return result;
}

QString accountName(uid_t uid)
{
    const passwd *account = getpwuid(uid);
    return account ? QString::fromLocal8Bit(account->pw_name) : QString::number(uid);
}

bool isInside(const QByteArray &path, const QByteArray &folder)
{
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + '/'));
}

// " mène à « … » et", when links lead elsewhere than the name says.
QString leadsTo(const QString &named, const QByteArray &written)
{
    const QString path = QFile::decodeName(written);
    if (path == QDir::cleanPath(QFileInfo(named).absoluteFilePath()))
        return {};
    return french(QStringLiteral(" mène à %1 et")).arg(quoted(path));
}

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("un tube");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("un périphérique");
    if (S_ISDIR(mode))
        return QStringLiteral("un dossier");
    return QStringLiteral("une prise réseau");
}

// Why nothing may be written where the name leads: links in a circle, or
// another account's link on the way.
std::optional<QString> linkRefusal(const QString &named, const Resolution &resolution)
{
    if (resolution.loops)
        return french(QStringLiteral("%1 : des liens mènent en rond ; le bilan n'y est pas "
                                     "écrit."))
            .arg(quoted(named));
    if (resolution.foreignLink.isEmpty())
        return std::nullopt;
    const QString link = QFile::decodeName(resolution.foreignLink);
    const QString account = accountName(resolution.foreignOwner);
    if (link == QDir::cleanPath(QFileInfo(named).absoluteFilePath()))
        return french(QStringLiteral("%1 est un lien qui appartient à un autre compte (%2) : "
                                     "le bilan n'est pas écrit là où il mène."))
            .arg(quoted(named), quoted(account));
    return french(QStringLiteral("%1 passe par %2, un lien qui appartient à un autre compte "
                                 "(%3) : le bilan n'est pas écrit là où il "
                                 "mène."))
        .arg(quoted(named), quoted(link), quoted(account));
}

// Why nothing may be written where the name leads: a place among the
// pupils' files.
std::optional<QString> placeRefusal(const QString &named, const QByteArray &resolved,
                                    const QStringList &dataDirs)
{
    for (const QString &dir : dataDirs) {
        if (isInside(resolved, canonical(encoded(dir))))
            return french(QStringLiteral("%1%2 est dans le dossier des élèves %3 : le "
                                         "bilan n'y est pas écrit, pour ne jamais prendre la "
                                         "place du fichier d'un élève."))
                .arg(quoted(named), leadsTo(named, resolved),
                     quoted(QFile::decodeName(canonical(encoded(dir)))));
    }
    return std::nullopt;
}

// Why nothing may be written in the place of what is there: anything but a
// plain file.
std::optional<QString> kindRefusal(const QString &named, const QByteArray &written)
{
    struct stat st;
    if (lstat(written.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return french(QStringLiteral("%1%2 est %3, pas un fichier ordinaire : le bilan n'y est "
                                     "pas écrit."))
            .arg(quoted(named), leadsTo(named, written), kindOf(st.st_mode));
    return std::nullopt;
}

QString systemReason(int error)
{
    return players::systemError(error);
}

std::optional<QString> writeStandardOutput(const QByteArray &bytes)
{
    if (const int error = players::writeEveryByte(STDOUT_FILENO, bytes))
        return french(QStringLiteral("impossible d'écrire sur la sortie standard : %1"))
            .arg(systemReason(error));
    // A file on a full or failing disk may tell only when it is synced; a
    // pipe or a terminal has nothing to sync.
    struct stat st;
    if (fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode) && fsync(STDOUT_FILENO) != 0 &&
        errno != EINVAL && errno != EROFS)
        return french(QStringLiteral("impossible d'écrire sur la sortie standard : %1"))
            .arg(systemReason(errno));
    return std::nullopt;
}
} // namespace

OutputTarget standardOutput()
{
    return {QStringLiteral("-"), {}, std::nullopt};
}

OutputTarget outputTarget(const QString &named, const QStringList &dataDirs)
{
    OutputTarget target{named, {}, std::nullopt};
    if (named == u"-")
        return target;
    if (named.isEmpty()) {
        target.refusal = french(QStringLiteral("le nom du fichier à écrire est vide."));
        return target;
    }
    // Standard output is written through its descriptor, never through the
    // links of the name; sent by the shell to a pupil's file, it is refused.
    if (isOwnStandardOutput(encoded(named))) {
        target.refusal = placeRefusal(named, canonical(encoded(named)), dataDirs);
        return target;
    }
    const Resolution resolution = resolve(encoded(named));
    target.refusal = linkRefusal(named, resolution);
    if (!target.refusal)
        target.refusal = placeRefusal(named, resolution.path, dataDirs);
    if (target.refusal)
        return target;
    target.path = QFile::decodeName(resolution.path);
    target.refusal = kindRefusal(named, resolution.path);
    return target;
}

std::optional<QString> writeOutput(const OutputTarget &target, const QByteArray &bytes)
{
    if (target.refusal)
        return target.refusal;
    if (target.isStandardOutput())
        return writeStandardOutput(bytes);
    // The report may take long to make: a link planted meanwhile is met
    // here.
    const Resolution now = resolve(encoded(target.named));
    if (const auto refusal = linkRefusal(target.named, now))
        return refusal;
    if (now.path != encoded(target.path))
        return french(QStringLiteral("%1 a changé pendant que le bilan se faisait : il n'y "
                                     "est pas écrit."))
            .arg(quoted(target.named));
    try {
        players::saveFile(target.path, {bytes});
    } catch (const FileError &e) {
        return french(e.message());
    }
    return std::nullopt;
}

} // namespace bilan
