#include "pupilfile.h"

#include "errors.h"
#include "rules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace players {

namespace {
QString quoted(const QString &path)
{
    return QStringLiteral("\u00ab %1 \u00bb").arg(QDir::toNativeSeparators(path));
}

[[noreturn]] void fail(const QString &what, const QString &path, const QString &why)
{
    throw FileError(QStringLiteral("%1 %2 : %3").arg(what, quoted(path), why));
}

// Serialises writers of one pupil's file, also across processes. The lock
// lives in a subdirectory, which the pupil list never shows as a pupil.
QString lockPath(const QString &dataDir, const QString &name)
{
    const QByteArray key = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    return dataDir + QString::fromUtf16(lockDirectory) + u'/' + QString::fromLatin1(key.toHex()) +
           QStringLiteral(".lock");
}
} // namespace

Lines splitLines(const QByteArray &bytes)
{
    Lines lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(bytes.mid(start));
    return lines;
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

QString shortDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.day())
        .arg(date.month())
        .arg(((date.year() % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
}

QByteArray resultLine(const QDate &date, qint32 level, qint32 points)
{
    return QStringLiteral("%1 -> Niveau %2 : %3 points.")
        .arg(shortDate(date))
        .arg(level)
        .arg(points)
        .toUtf8();
}

bool isFileName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/');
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

Lines readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Impossible d'ouvrir le fichier"), path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("Impossible de lire le fichier"), path, file.errorString());
    return splitLines(bytes);
}

qint32 levelOf(const Lines &lines)
{
    return toInteger(lines.size() > 1 ? QString::fromUtf8(lines[1]) : QString());
}

void writeLines(const QString &path, const Lines &lines)
{
    QSaveFile file(path);
    // Unbuffered: a buffer flushed by commit() would lose a failing write
    // and put the truncated copy in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(QStringLiteral("Impossible de cr\u00e9er le fichier"), path, file.errorString());
    const QByteArray bytes = joinLines(lines);
    // A short write carries no reason; writing the rest again yields the
    // system's (a full disk, a size limit).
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

void recordResult(const QString &dataDir, const QString &name, qint32 niveau,
                  const QByteArray &line)
{
    const QString path = pupilPath(dataDir, name);
    const QString lock = lockPath(dataDir, name);
    QDir().mkpath(QFileInfo(lock).path());
    QLockFile guard(lock);
    // A lock left by a program killed while taking it is taken over before
    // the wait below runs out; a recording holds it for milliseconds.
    guard.setStaleLockTime(5000);
    if (!guard.tryLock(10000)) {
        if (guard.error() == QLockFile::LockFailedError)
            fail(QStringLiteral("Le fichier est occup\u00e9"), path,
                 QStringLiteral("un autre enregistrement est en cours"));
        // Not a busy file: the data directory cannot be reached or written.
        fail(QStringLiteral("Impossible de verrouiller le fichier"), path,
             QStringLiteral("le verrou %1 ne peut pas \u00eatre cr\u00e9\u00e9").arg(quoted(lock)));
    }

    const Lines earlier = QFileInfo::exists(path) ? readLines(path) : Lines();
    Lines lines;
    lines.reserve(qMax<qsizetype>(earlier.size(), 2) + 1);
    lines.append(levelHeading);
    lines.append(QByteArray::number(niveau));
    for (qsizetype i = 2; i < earlier.size(); ++i)
        lines.append(earlier[i]);
    lines.append(line);
    writeLines(path, lines);
}

} // namespace players
