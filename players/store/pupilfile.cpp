// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/store/pupilfile.h"

#include "engine/rules.h"
#include "players/failure.h"
#include "players/store/filestore.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace players {

void normalizeLineEnds(QByteArray &bytes)
{
    qsizetype to = bytes.indexOf('\r');
    if (to < 0)
        return;
    char *d = bytes.data();
    const qsizetype n = bytes.size();
    for (qsizetype from = to; from < n; ++from) {
        if (d[from] != '\r') {
            d[to++] = d[from];
            continue;
        }
        d[to++] = '\n';
        if (from + 1 < n && d[from + 1] == '\n')
            ++from;
    }
    bytes.truncate(to);
}

Lines splitLines(const QByteArray &bytes)
{
    const FileLines found(bytes);
    return found.head(found.size());
}

QByteArray joinLines(const Lines &lines)
{
    qsizetype total = 0;
    for (const auto &line : lines)
        total += line.size() + 1;
    QByteArray bytes;
    bytes.reserve(total);
    for (const auto &line : lines) {
        bytes += line;
        bytes += '\n';
    }
    return bytes;
}

bool isFileName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

QString pupilPath(const QString &dataDir, const QString &name)
{
    return dataDir + name;
}

bool pupilFileExists(const QString &dataDir, const QString &name)
{
    if (!isFileName(name))
        return false;
    const QFileInfo info(pupilPath(dataDir, name));
    return info.exists() && !info.isDir();
}

bool entryExists(const QString &dataDir, const QString &name)
{
    // A dangling link is an entry too: the name is taken.
    const QString path = pupilPath(dataDir, name);
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

namespace {
// The kernel's own files, in /proc or /sys, read like files but are not: a
// read of /proc/kmsg takes the system's messages out of its log.
bool isSystemFileSystem(const struct statfs &fs)
{
    switch (fs.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
        return true;
    default:
        return false;
    }
}

FileIdentity identityFrom(const struct statx &st)
{
    FileIdentity identity{makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino};
    if (st.stx_mask & STATX_BTIME) {
        identity.birthSeconds = st.stx_btime.tv_sec;
        identity.birthNanoseconds = st.stx_btime.tv_nsec;
    }
    identity.size = qint64(st.stx_size);
    identity.modifiedNs = qint64(st.stx_mtime.tv_sec) * 1000000000 + st.stx_mtime.tv_nsec;
    return identity;
}

// Reads the file at path; none, when noneIfMissing, where the path leads
// to nothing that can be found.
std::optional<FileRead> readFileAt(const QString &path, bool noneIfMissing)
{
    const QString cannotOpen = QStringLiteral("Impossible d'ouvrir le fichier");
    const QString cannotRead = QStringLiteral("Impossible de lire le fichier");
    const QByteArray name = QFile::encodeName(path);
    // Found first without being opened: opening a device may act on it (a
    // tape rewinds, a watchdog starts), and a pipe waits for a writer.
    const int found = ::open(name.constData(), O_PATH | O_CLOEXEC);
    if (found < 0 && noneIfMissing)
        return std::nullopt;
    if (found < 0)
        fail(cannotOpen, path, errno);
    const auto closingFound = qScopeGuard([found] { ::close(found); });
    struct stat seen;
    struct statfs fs;
    if (::fstat(found, &seen) != 0 || ::fstatfs(found, &fs) != 0)
        fail(cannotRead, path, errno);
    if (!S_ISREG(seen.st_mode))
        fail(cannotRead, path, QStringLiteral("ce n'est pas un fichier ordinaire"));
    if (isSystemFileSystem(fs))
        fail(cannotRead, path, QStringLiteral("c'est un fichier du système, pas celui d'un élève"));
    // Opened through what was found, so that nothing put in its place
    // meanwhile is opened; by its name again where /proc is missing.
    constexpr int reading = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(("/proc/self/fd/" + QByteArray::number(found)).constData(), reading);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(name.constData(), reading);
    if (fd < 0)
        fail(cannotOpen, path, errno);
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    // The size as the file's server has it now: a network file system may
    // hold an older one, and reads stop at the size it holds, leaving out
    // what another computer just added.
    struct statx st;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC,
                STATX_TYPE | STATX_INO | STATX_SIZE | STATX_BTIME | STATX_MTIME, &st) != 0)
        fail(cannotRead, path, errno);
    if (st.stx_ino != quint64(seen.st_ino) ||
        makedev(st.stx_dev_major, st.stx_dev_minor) != seen.st_dev)
        fail(cannotRead, path, QStringLiteral("il a été remplacé pendant la lecture"));
    const auto tooLarge = [&] {
        fail(cannotRead, path,
             QStringLiteral("il est trop grand pour le fichier d'un élève (plus de %1 Mo)")
                 .arg(maxPupilFileBytes / (1024 * 1024)));
    };
    if (qint64(st.stx_size) > maxPupilFileBytes)
        tooLarge();
    // The size is a guess: the file may grow while it is read. One byte
    // more than the limit tells a file that grew past it.
    QByteArray bytes(qsizetype(st.stx_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(qMin<qsizetype>(got * 2 + 4096, maxPupilFileBytes + 1));
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(cannotRead, path, errno);
        if (n == 0)
            break;
        got += n;
        if (got > maxPupilFileBytes)
            tooLarge();
    }
    bytes.resize(got);
    return FileRead{identityFrom(st), std::move(bytes)};
}
} // namespace

std::optional<FileRead> readIfPresent(const QString &path)
{
    return readFileAt(path, true);
}

FileRead readIdentified(const QString &path)
{
    return *readFileAt(path, false);
}

QByteArray readFile(const QString &path)
{
    return readFileAt(path, false)->bytes;
}

Lines readLines(const QString &path)
{
    return splitLines(readFile(path));
}

qint32 levelOf(const Lines &lines)
{
    return toInteger(lines.size() > 1 ? QString::fromUtf8(lines[1]) : QString());
}

void writeLines(const QString &dataDir, const QString &name, const Lines &lines)
{
    const QString path = pupilPath(dataDir, name);
    if (!isFileName(name))
        fail(QStringLiteral("Impossible de créer le fichier"), path,
             QStringLiteral("nom de fichier impossible"));
    const DirectoryLock lock(dataDir);
    createFile(lock, path, joinLines(lines));
}

std::optional<FileIdentity> identityOf(const QString &path)
{
    return identityAt(QFile::encodeName(path));
}

std::optional<FileIdentity> identityAt(const QByteArray &path)
{
    struct statx st;
    // As the file's server has it now: over a network file system a name
    // may lead to a new file before this computer knows.
    if (::statx(AT_FDCWD, path.constData(), AT_STATX_FORCE_SYNC,
                STATX_INO | STATX_BTIME | STATX_SIZE | STATX_MTIME, &st) != 0)
        return std::nullopt;
    return identityFrom(st);
}

std::optional<FileIdentity> recordResults(const QString &dataDir, const QString &name,
                                          const Lines &newLines, const LevelToWrite &levelToWrite)
{
    const QString path = pupilPath(dataDir, name);
    const QString cannotRecord = QStringLiteral("Impossible d'enregistrer le fichier");
    if (!isFileName(name))
        fail(cannotRecord, path, QStringLiteral("nom de fichier impossible"));
    const DirectoryLock lock(dataDir);
    // The file as it is, its lines ended by line feeds; the heading and the
    // level are written anew, every line from the first result line on is
    // kept.
    const Original original = readOriginal(path);
    const FileLines lines(original.bytes);
    std::optional<FoundFile> found;
    if (original.identity) {
        try {
            found = FoundFile{*original.identity, levelOf(lines.head(firstResultLine)),
                              lines.from(firstResultLine)};
        } catch (const ConversionError &e) {
            fail(cannotRecord, path,
                 QStringLiteral("ce n'est pas le fichier d'un élève, sa deuxième "
                                "ligne n'est pas un niveau (%1)")
                     .arg(e.message()));
        }
    }
    const std::optional<qint32> niveau = levelToWrite(found);
    if (!niveau)
        return std::nullopt;
    // A file made anew is a pupil's file like one made at registration.
    const QByteArray newHeading = resultsHeading + QByteArray("\n");
    const QByteArrayView earlier = found ? found->results : QByteArrayView(newHeading);
    const QByteArray head = levelHeading + QByteArray("\n") + QByteArray::number(*niveau) + '\n';
    const bool lastLineOpen = !earlier.isEmpty() && !earlier.endsWith('\n');
    replaceFile(lock, path, original,
                {head, earlier, lastLineOpen ? "\n" : "", joinLines(newLines)});
    return identityOf(path);
}

void recordResult(const QString &dataDir, const QString &name, qint32 niveau,
                  const QByteArray &line)
{
    recordResults(dataDir, name, {line}, [niveau](const auto &) { return niveau; });
}

} // namespace players
