// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/access.h"

#include "players/failure.h"
#include "players/home.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bilan {

namespace {
// Builds the French sentence that tells a teacher why a folder cannot be read.
// unreadableFolderNote tries to open the folder and keeps the system's reason; only a refusal of
// permission goes further. It then walks the path down from the root to the first closed folder,
// looks up who owns it, picks the tree to open and adds a setfacl command ready to paste in a
// shell.
QString nameOfAccount(uid_t uid)
{
    // An account with no entry in the password database gives null; its bare number still works as
    // a setfacl user.
    if (const passwd *account = ::getpwuid(uid))
        return QString::fromLocal8Bit(account->pw_name);
    return QString::number(uid);
}

// A path as a shell reads it back whole.
QString shellWord(const QString &path)
{
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+:@");
    if (std::all_of(path.begin(), path.end(), [](QChar c) { return plain.contains(c); }))
        return path;
    QString quoted = path;
    // Inside single quotes a quote must close, be escaped and reopen: l'ami becomes 'l'\''ami'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

bool canEnter(const QString &path)
{
    // On a folder, X_OK asks for the right to pass through it, not to list it.
    return ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

// The first folder on the way, the named one included, that this account
// may not enter or list.
QString firstClosed(const QString &clean)
{
    const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path += u'/' + part;
        if (!canEnter(path))
            return path;
    }
    // Every folder could be entered, so what was refused is listing the last one.
    return clean;
}

// The folder whose whole tree the teacher needs: the Apps_Tivrel on the way
// if there is one, the one inside a home named, else the folder named.
QString treeToOpen(const QString &clean, const QString &closed)
{
    const QString apps = QString::fromUtf16(players::dataSubPath).section(u'/', 0, 0);
    const QStringList parts = clean.split(u'/');
    const qsizetype at = parts.indexOf(apps);
    // An absolute path splits with an empty part at 0, so a match is at 1 or later:
    // /home/lea/Apps_Tivrel/x gives /home/lea/Apps_Tivrel.
    if (at > 0)
        return parts.mid(0, at + 1).join(u'/');
    if (clean == closed)
        return clean + u'/' + apps;
    return clean;
}
} // namespace

QString unreadableFolderNote(const QString &dir)
{
    const QString clean =
        QDir::cleanPath(QDir::isRelativePath(dir) ? QDir::current().absoluteFilePath(dir) : dir);
    QString note =
        QStringLiteral("le dossier « %1 » ne peut pas être lu").arg(QDir::cleanPath(dir));
    const int fd = ::open(QFile::encodeName(clean).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Kept at once, since later calls may overwrite errno.
    const int reason = fd < 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    if (reason != 0)
        note += QStringLiteral(" : ") + players::systemError(reason);
    if (reason != EACCES)
        return note;
    const QString closed = firstClosed(clean);
    struct stat info;
    const uid_t me = ::geteuid();
    // An ACL from the administrator only helps when another account owns the closed folder.
    if (::stat(QFile::encodeName(closed).constData(), &info) != 0 || info.st_uid == me)
        return note;
    const QString owner = nameOfAccount(info.st_uid);
    const QString teacher = nameOfAccount(me);
    const QString tree = treeToOpen(clean, closed);
    QString fix;
    // With /home/lea closed and /home/lea/Apps_Tivrel to open, the home gets only the right to
    // pass through; the rest of it stays unlisted.
    if (closed != tree && tree.startsWith(closed + u'/'))
        fix = QStringLiteral("sudo setfacl -m u:%1:x %2 && ").arg(teacher, shellWord(closed));
    // The capital X gives passage on folders without making plain files executable.
    fix += QStringLiteral("sudo setfacl -R -m u:%1:rX,d:u:%1:rX %2").arg(teacher, shellWord(tree));
    note += closed == clean ? QStringLiteral(". Il appartient")
                            : QStringLiteral(". Le dossier « %1 » appartient").arg(closed);
    // One arg call with all three values, so a %1 inside a name or path is not replaced in turn.
    return note + QStringLiteral(" au compte « %1 » : l'administrateur de "
                                 "l'ordinateur peut le rendre lisible par ce compte (« %2 »), "
                                 "pour les fichiers présents et à venir, avec la commande "
                                 "%3 ; ou bien ouvrir le bilan depuis le compte « %1 »")
                      .arg(owner, teacher, fix);
}

} // namespace bilan
