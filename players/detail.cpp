// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/detail.h"

#include "engine/errors.h"
#include "players/failure.h"
#include "players/store/filestore.h"
#include "players/store/move.h"
#include "players/store/pupilfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace players {

namespace {
// The notes of lost details, in the lock folder, which nothing lists.
constexpr char16_t lostNotes[] = u"/details-perdus";
constexpr int maxLostNotes = 200;

// A whole number of at most `digits` decimal digits, nothing else.
bool readNumber(QByteArrayView text, int digits, qint64 &value)
{
    // Only as written: no sign, no leading zero.
    if (text.isEmpty() || text.size() > digits || (text.size() > 1 && text[0] == '0'))
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool readProblem(QByteArrayView field, ProblemDetail &problem)
{
    qsizetype begin = 0;
    qint64 values[4] = {};
    const int digits[4] = {3, 3, 1, 7};
    for (int i = 0; i < 4; ++i) {
        const qsizetype end = i < 3 ? field.indexOf(':', begin) : field.size();
        if (end < 0 || !readNumber(field.sliced(begin, end - begin), digits[i], values[i]))
            return false;
        begin = end + 1;
    }
    if (values[0] < 1 || values[2] > 1 || values[1] > maxDetailPeeks)
        return false;
    problem = {qint32(values[0]), qint32(values[1]), values[2] == 1, values[3]};
    return true;
}

bool readSeries(QByteArrayView line, SeriesDetail &series)
{
    if (line.size() > maxDetailLineBytes)
        return false;
    const QList<QByteArray> fields = line.toByteArray().split(' ');
    if (fields.size() < 3 || fields.size() > 2 + maxDetailProblems)
        return false;
    const QByteArray &date = fields[0];
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return false;
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (date[i] < '0' || date[i] > '9')
            return false;
    series.date = QDate::fromString(QString::fromLatin1(fields[0]), Qt::ISODate);
    qint64 level = 0;
    if (!series.date.isValid() || !readNumber(fields[1], 3, level) || level < 1)
        return false;
    series.level = qint32(level);
    series.problems.clear();
    for (qsizetype i = 2; i < fields.size(); ++i) {
        ProblemDetail problem;
        if (!readProblem(fields[i], problem))
            return false;
        series.problems.append(problem);
    }
    return true;
}

QString cannotWrite()
{
    return QStringLiteral("Impossible d'écrire le détail");
}

// Makes the detail folder, fitted to the data directory as the lock folder
// is, or finds it.
void makeDetailFolder(const DirectoryLock &lock, const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0755) == 0) {
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            fail(cannotWrite(), folder, errno);
        try {
            fitToFolder(fd, lock.folder(), 0755, folder);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        return;
    }
    if (errno != EEXIST)
        fail(cannotWrite(), folder, errno);
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        fail(cannotWrite(), folder, errno);
    if (!S_ISDIR(st.st_mode))
        fail(cannotWrite(), folder, QStringLiteral("ce n'est pas un dossier"));
}

QByteArray ending(QByteArray bytes)
{
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    return bytes;
}
} // namespace

QByteArray detailLine(const SeriesDetail &series)
{
    QByteArray line = series.date.toString(Qt::ISODate).toLatin1() + ' ' +
                      QByteArray::number(qBound(1, series.level, 999));
    for (const ProblemDetail &p :
         series.problems.first(qMin(series.problems.size(), qsizetype(maxDetailProblems)))) {
        line += ' ' + QByteArray::number(qBound(1, p.numero, 999)) + ':' +
                QByteArray::number(qBound(0, p.regards, maxDetailPeeks)) + ':' +
                (p.right ? '1' : '0') + ':' +
                QByteArray::number(qBound(qint64(0), p.ms, maxDetailMs));
    }
    return line;
}

DetailRead parseDetail(QByteArrayView bytes)
{
    if (bytes.size() > maxDetailBytes)
        throw FileError(
            QStringLiteral("Le détail dépasse %1 Mo.").arg(maxDetailBytes / (1024 * 1024)));
    QByteArray text = bytes.toByteArray();
    normalizeLineEnds(text);
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines[0] != detailHeading)
        throw FileError(QStringLiteral("Le détail n'est pas de la version 1."));
    DetailRead read;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty() && i == lines.size() - 1)
            break;
        SeriesDetail series;
        if (readSeries(lines[i], series))
            read.series.append(std::move(series));
        else
            ++read.unreadable;
    }
    return read;
}

QString detailPath(const QString &dataDir, const QString &name)
{
    return dataDir + QString::fromUtf16(detailDirectory) + u'/' + name;
}

DetailRead readDetail(const QString &dataDir, const QString &name)
{
    const QString path = detailPath(dataDir, name);
    const std::optional<FileRead> read = readIfPresent(path);
    if (!read)
        return {};
    try {
        return parseDetail(read->bytes);
    } catch (const FileError &e) {
        throw FileError(QStringLiteral("%1 : %2").arg(quoted(path), e.message()));
    }
}

void recordDetail(const QString &dataDir, const QString &name, const QByteArray &line)
{
    if (!isFileName(name))
        fail(cannotWrite(), detailPath(dataDir, name), QStringLiteral("nom impossible"));
    const DirectoryLock lock(dataDir);
    makeDetailFolder(lock, dataDir + QString::fromUtf16(detailDirectory));
    const QString path = detailPath(dataDir, name);
    const Original original = readOriginal(path);
    QByteArray kept = ending(original.bytes);
    if (original.identity) {
        // Only a detail of this version is added to; anything else is the
        // teacher's to look at, and stays.
        QByteArray normalized = kept;
        normalizeLineEnds(normalized);
        if (!normalized.startsWith(QByteArray(detailHeading) + '\n'))
            fail(cannotWrite(), path, QStringLiteral("ce n'est pas un détail de la version 1"));
        kept = normalized.mid(qstrlen(detailHeading) + 1);
    }
    const QByteArray added = line + '\n';
    // The oldest series go first when the file would grow too large.
    const qint64 room = maxDetailBytes - qstrlen(detailHeading) - 1 - added.size();
    while (kept.size() > room) {
        const qsizetype end = kept.indexOf('\n');
        kept = end < 0 ? QByteArray() : kept.mid(end + 1);
    }
    const QByteArray heading = QByteArray(detailHeading) + '\n';
    replaceFile(lock, path, original, {heading, kept, added});
}

void noteLostDetail(const QString &dataDir, const QString &name, const QByteArray &line,
                    const QString &reason)
{
    try {
        const DirectoryLock lock(dataDir);
        const QString path = lock.directory() + QString::fromUtf16(lostNotes);
        const Original original = readOriginal(path);
        QList<QByteArray> notes = ending(original.bytes).split('\n');
        notes.removeAll(QByteArray());
        QString text = reason;
        text.replace(u'\n', u' ').replace(u'\t', u' ');
        notes.append(name.toUtf8() + '\t' + line.left(64) + '\t' + text.toUtf8());
        if (notes.size() > maxLostNotes)
            notes = notes.mid(notes.size() - maxLostNotes);
        replaceFile(lock, path, original, {notes.join('\n') + '\n'});
    } catch (const std::exception &) {
        // Nowhere left to say it.
    }
}

QStringList lostDetails(const QString &dataDir)
{
    QFile file(dataDir + QString::fromUtf16(lockDirectory) + QString::fromUtf16(lostNotes));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList notes;
    for (const QByteArray &line : file.read(maxDetailLineBytes * maxLostNotes).split('\n'))
        if (!line.isEmpty())
            notes.append(QString::fromUtf8(line).replace(u'\t', QStringLiteral(" : ")));
    return notes;
}

namespace {
QByteArray detailEntry(const QString &dataDir, const QByteArray &name)
{
    return QFile::encodeName(dataDir + QString::fromUtf16(detailDirectory) + u'/') + name;
}

bool present(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}
} // namespace

void moveDetail(const QString &dataDir, const QByteArray &fromName, const QByteArray &toName)
{
    const QByteArray from = detailEntry(dataDir, fromName);
    const QByteArray to = detailEntry(dataDir, toName);
    if (!present(from))
        return;
    try {
        if (present(to))
            moveToTrash(to);
        if (const int error = moveWithoutReplacing(from, to))
            fail(QStringLiteral("Impossible de renommer le détail"), QFile::decodeName(from),
                 error);
    } catch (const FileError &e) {
        noteLostDetail(dataDir, QFile::decodeName(toName), {}, e.message());
    }
}

void trashDetail(const QString &dataDir, const QByteArray &name)
{
    const QByteArray path = detailEntry(dataDir, name);
    if (!present(path))
        return;
    try {
        moveToTrash(path);
    } catch (const FileError &e) {
        noteLostDetail(dataDir, QFile::decodeName(name), {}, e.message());
    }
}

} // namespace players
