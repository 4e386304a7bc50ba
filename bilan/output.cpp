#include "output.h"

#include "french.h"
#include "names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bilan {

namespace {
QString quoted(const QString &path)
{
    return french(QStringLiteral("\u00ab %1 \u00bb")).arg(escaped(path));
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

// The entry a writer really replaces when asked for the path: links are
// followed to their end, one that leads nowhere included (a writer creates
// what it names), and the folder is named without links. Nothing when links
// go round in circles.
std::optional<QByteArray> writtenPath(QByteArray path)
{
    for (int links = 0; links < 40; ++links) {
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray name = slash < 0 ? path : path.mid(slash + 1);
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : path.left(slash);
        const QByteArray canonicalFolder = canonical(folder);
        if (name.isEmpty() || name == "." || name == "..")
            return canonical(path).isEmpty() ? path : canonical(path);
        if (canonicalFolder.isEmpty())
            return path; // nothing can be written there
        const QByteArray here =
            (canonicalFolder == "/" ? QByteArray() : canonicalFolder) + '/' + name;
        char target[PATH_MAX];
        const ssize_t length = readlink(here.constData(), target, sizeof target - 1);
        if (length < 0)
            return here;
        const QByteArray next(target, length);
        path = next.startsWith('/') ? next : canonicalFolder + '/' + next;
    }
    return std::nullopt;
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
    return french(QStringLiteral(" m\u00e8ne \u00e0 %1 et")).arg(quoted(path));
}

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("un tube");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("un p\u00e9riph\u00e9rique");
    if (S_ISDIR(mode))
        return QStringLiteral("un dossier");
    return QStringLiteral("une prise r\u00e9seau");
}

// Why nothing may be written where the name leads: no name, links in a
// circle, or a place among the pupils' files.
std::optional<QString> placeRefusal(const QString &named, const std::optional<QByteArray> &resolved,
                                    const QStringList &dataDirs)
{
    if (named.isEmpty())
        return french(QStringLiteral("le nom du fichier \u00e0 \u00e9crire est vide."));
    if (!resolved)
        return french(QStringLiteral("%1 : des liens m\u00e8nent en rond ; le bilan n'y est pas "
                                     "\u00e9crit."))
            .arg(quoted(named));
    for (const QString &dir : dataDirs) {
        if (isInside(*resolved, canonical(encoded(dir))))
            return french(QStringLiteral("%1%2 est dans le dossier des \u00e9l\u00e8ves %3 : le "
                                         "bilan n'y est pas \u00e9crit, pour ne jamais prendre la "
                                         "place du fichier d'un \u00e9l\u00e8ve."))
                .arg(quoted(named), leadsTo(named, *resolved),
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
                                     "pas \u00e9crit."))
            .arg(quoted(named), leadsTo(named, written), kindOf(st.st_mode));
    return std::nullopt;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::optional<QString> writeStandardOutput(const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return french(QStringLiteral("impossible d'\u00e9crire sur la sortie standard : %1"))
                .arg(systemReason(n < 0 ? errno : ENOSPC));
        done += n;
    }
    // A file on a full or failing disk may tell only when it is synced; a
    // pipe or a terminal has nothing to sync.
    struct stat st;
    if (fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode) && fsync(STDOUT_FILENO) != 0 &&
        errno != EINVAL && errno != EROFS)
        return french(QStringLiteral("impossible d'\u00e9crire sur la sortie standard : %1"))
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
    const auto written = named.isEmpty() ? std::nullopt : writtenPath(encoded(named));
    target.refusal = placeRefusal(named, written, dataDirs);
    // Standard output sent by the shell to a pupil's file is refused above.
    if (target.refusal || isOwnStandardOutput(encoded(named)))
        return target;
    target.path = QFile::decodeName(*written);
    target.refusal = kindRefusal(named, *written);
    return target;
}

std::optional<QString> writeOutput(const OutputTarget &target, const QByteArray &bytes)
{
    if (target.refusal)
        return target.refusal;
    if (target.isStandardOutput())
        return writeStandardOutput(bytes);
    QSaveFile file(target.path);
    // Unbuffered: a buffer flushed by commit() would lose a failing write and
    // put the truncated copy in place.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        file.write(bytes) == bytes.size() && file.commit())
        return std::nullopt;
    return french(QStringLiteral("impossible d'\u00e9crire %1 : %2"))
        .arg(quoted(target.named), file.errorString());
}

} // namespace bilan
