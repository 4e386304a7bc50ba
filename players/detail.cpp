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

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace players {

namespace {
// The notes of lost details, in the lock folder, which nothing lists.
constexpr char16_t lostNotes[] = u"/details-perdus";
// Bounds the notes both ways: noteLostDetail drops the oldest past this count, and lostDetails
// reads at most 200 times 4032 bytes, that is 806,400.
constexpr int maxLostNotes = 200;

// A series' line is read in one pass, in place: a school year of detail
// holds some 65,000 problems, which the report reads for every pupil.
class LineReader
{
public:
    // Keeps pointers into the line, whose bytes must outlive the reader. After a method returns
    // false the position may be partway through a field, so the caller gives up the whole line.
    explicit LineReader(QByteArrayView line) : p(line.begin()), end(line.end()) {}

    bool atEnd() const { return p == end; }

    // A whole number of at most `digits` decimal digits, written as the
    // program writes it (no sign, no leading zero), then the separator when
    // one is asked for.
    bool number(int digits, char separator, qint64 &value)
    {
        const char *const start = p;
        value = 0;
        while (p != end && *p >= '0' && *p <= '9') {
            // A digit beyond the limit refuses the number rather than cutting it: with digits at
            // 3, "1234" fails on the 4. This also keeps value far from overflow. "0" reads, while
            // "07" and an empty field are refused below.
            if (p - start == digits)
                return false;
            value = value * 10 + (*p++ - '0');
        }
        if (p == start || (p - start > 1 && *start == '0'))
            return false;
        return separator == 0 || take(separator);
    }

    // The day as yyyy-MM-dd, then a space.
    bool date(QDate &day)
    {
        // The length is tested first, as the fixed positions below are read without further
        // checks.
        if (end - p < 11 || p[4] != '-' || p[7] != '-' || p[10] != ' ')
            return false;
        for (const int i : {0, 1, 2, 3, 5, 6, 8, 9})
            if (p[i] < '0' || p[i] > '9')
                return false;
        const auto digits = [this](int from, int count) {
            int value = 0;
            for (int i = from; i < from + count; ++i)
                value = value * 10 + (p[i] - '0');
            return value;
        };
        day = QDate(digits(0, 4), digits(5, 2), digits(8, 2));
        p += 11;
        // The shape alone is not enough: 2026-02-30 passes the digit tests and is refused here.
        return day.isValid();
    }

    // numero:regards:1|0:milliseconds, then a space before the next one or
    // the end of the line.
    bool problem(ProblemDetail &problem)
    {
        qint64 numero = 0, regards = 0, right = 0, ms = 0;
        // The digit counts do part of the range checking: three digits keep numero within 999 and
        // seven keep ms within maxDetailMs. "12:3:1:4500" gives problem 12, three peeks, right,
        // 4500 ms.
        if (!number(3, ':', numero) || !number(3, ':', regards) || !number(1, ':', right) ||
            !number(7, 0, ms) || numero < 1 || right > 1 || regards > maxDetailPeeks)
            return false;
        // A space must be followed by another problem, so a line ending in a space does not read.
        if (p != end && (!take(' ') || p == end))
            return false;
        problem = {qint32(numero), qint32(regards), right == 1, ms};
        return true;
    }

private:
    // Moves on only when the character matches.
    bool take(char c)
    {
        if (p == end || *p != c)
            return false;
        ++p;
        return true;
    }

    const char *p;
    const char *const end;
};

// Fills series as it goes, so its content counts only when the result is true; after a false it
// may mix this line with an earlier one.
bool readSeries(QByteArrayView line, SeriesDetail &series)
{
    if (line.size() > maxDetailLineBytes)
        return false;
    // The date and the level, then a field per problem.
    const qsizetype problems = std::count(line.begin(), line.end(), ' ') - 1;
    // The count sizes the list before anything is parsed. "2026-09-01 4 7:2:1:3500 8:0:0:5200" has
    // three spaces, hence two problems. The bound keeps a damaged line from asking for a huge
    // list.
    if (problems < 1 || problems > maxDetailProblems)
        return false;
    LineReader reader(line);
    qint64 level = 0;
    if (!reader.date(series.date) || !reader.number(3, ' ', level) || level < 1)
        return false;
    series.level = qint32(level);
    series.problems.resize(problems);
    for (ProblemDetail &problem : series.problems)
        if (!reader.problem(problem))
            return false;
    return reader.atEnd();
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
    // Creating first and looking afterwards leaves no gap between a test and the creation: if
    // another process makes the folder first, mkdir reports EEXIST and the folder is merely
    // checked.
    if (::mkdir(path.constData(), 0755) == 0) {
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            fail(cannotWrite(), folder, errno);
        // fitToFolder may throw, and the descriptor must be closed on that path too.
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
    // lstat does not follow links, so a symbolic link at this place is refused even if it leads to
    // a folder.
    if (::lstat(path.constData(), &st) != 0)
        fail(cannotWrite(), folder, errno);
    if (!S_ISDIR(st.st_mode))
        fail(cannotWrite(), folder, QStringLiteral("ce n'est pas un dossier"));
}

QByteArray ending(QByteArray bytes)
{
    // Empty bytes stay empty, so that no blank line is made; otherwise a last line without its end
    // gets one, and what is appended starts on a line of its own.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    return bytes;
}
} // namespace

QByteArray detailLine(const SeriesDetail &series)
{
    // Values are clamped to what LineReader accepts: a level of 0 is written as 1, 1200 peeks as
    // 999. The longest line, with 200 problems of 18 bytes after 14 for date and level, is 3614
    // bytes, below maxDetailLineBytes. The line end is left to recordDetail.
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

qsizetype forEachSeries(QByteArrayView bytes, const std::function<void(const SeriesDetail &)> &take)
{
    if (bytes.size() > maxDetailBytes)
        throw FileError(
            QStringLiteral("Le détail dépasse %1 Mo.").arg(maxDetailBytes / (1024 * 1024)));
    // Only a file with other ends of line than the program's is copied.
    QByteArray normalized;
    // text may come to point into normalized, which is therefore declared outside the block and
    // must live as long as the loop.
    QByteArrayView text = bytes;
    if (text.contains('\r')) {
        normalized = bytes.toByteArray();
        normalizeLineEnds(normalized);
        text = normalized;
    }
    qsizetype end = text.indexOf('\n');
    // Without a line end the whole text is compared; a file holding just the heading is valid and
    // gives no series.
    if (text.first(end < 0 ? text.size() : end) != QByteArrayView(detailHeading))
        throw FileError(QStringLiteral("Le détail n'est pas de la version 1."));
    qsizetype unreadable = 0;
    SeriesDetail series;
    // A line end closing the file starts no further line, so it is not counted as unreadable,
    // whereas a blank line in the middle is. A last line without its end is still read, after
    // which end is -1 and the loop stops.
    while (end >= 0 && end + 1 < text.size()) {
        const qsizetype begin = end + 1;
        end = text.indexOf('\n', begin);
        if (readSeries(text.sliced(begin, (end < 0 ? text.size() : end) - begin), series))
            take(series);
        else
            ++unreadable;
    }
    return unreadable;
}

DetailRead parseDetail(QByteArrayView bytes)
{
    DetailRead read;
    // The series handed over is reused, but append stores a copy whose problem list detaches when
    // the next line is written, so the series already kept do not change.
    read.unreadable =
        forEachSeries(bytes, [&](const SeriesDetail &series) { read.series.append(series); });
    return read;
}

QString detailPath(const QString &dataDir, const QString &name)
{
    return dataDir + QString::fromUtf16(detailDirectory) + u'/' + name;
}

qsizetype forEachSeries(const QString &dataDir, const QString &name,
                        const std::function<void(const SeriesDetail &)> &take)
{
    const QString path = detailPath(dataDir, name);
    const std::optional<FileRead> read = readIfPresent(path);
    // A pupil without a detail file is no error: take is not called and no line counts as
    // unreadable.
    if (!read)
        return 0;
    try {
        return forEachSeries(read->bytes, take);
    } catch (const FileError &e) {
        // The size and heading errors do not know which file they concern, so the path is put in
        // front here.
        throw FileError(QStringLiteral("%1 : %2").arg(quoted(path), e.message()));
    }
}

DetailRead readDetail(const QString &dataDir, const QString &name)
{
    DetailRead read;
    read.unreadable = forEachSeries(
        dataDir, name, [&](const SeriesDetail &series) { read.series.append(series); });
    return read;
}

void recordDetail(const QString &dataDir, const QString &name, const QByteArray &line)
{
    // Checked before the name is used to reach a file, since it becomes the last part of a path.
    if (!isFileName(name))
        fail(cannotWrite(), detailPath(dataDir, name), QStringLiteral("nom impossible"));
    // Held until the function returns, so reading, trimming and replacing happen under one lock.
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
        // The heading is taken off here and written afresh below, so dropping the oldest lines
        // cannot remove it.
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
        // Splitting after the final line end leaves an empty last piece, which would otherwise
        // become a blank line and count as a note.
        notes.removeAll(QByteArray());
        QString text = reason;
        // Line ends separate notes and tabs separate fields, so the reason may contain neither.
        text.replace(u'\n', u' ').replace(u'\t', u' ');
        notes.append(name.toUtf8() + '\t' + line.left(64) + '\t' + text.toUtf8());
        // Keeps the newest: with 201 notes, mid(1) drops the first.
        if (notes.size() > maxLostNotes)
            notes = notes.mid(notes.size() - maxLostNotes);
        replaceFile(lock, path, original, {notes.join('\n') + '\n'});
    } catch (const std::exception &) {
        // Nowhere left to say it.
    }
}

QStringList lostDetails(const QString &dataDir)
{
    // No lock is taken here, so the path is put together from lockDirectory, where noteLostDetail
    // gets it from its lock. A file that does not open gives an empty list.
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
// The name's bytes are appended as they are, without passing through QString, so an entry whose
// name does not decode is still reached.
QByteArray detailEntry(const QString &dataDir, const QByteArray &name)
{
    return QFile::encodeName(dataDir + QString::fromUtf16(detailDirectory) + u'/') + name;
}

bool present(const QByteArray &path)
{
    struct stat st;
    // lstat also finds a link whose target is gone, which still occupies the name.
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
        // The target is cleared first because the move below refuses to replace. If the trash
        // fails, the move is not tried and the detail stays under its old name.
        if (present(to))
            moveToTrash(to);
        if (const int error = moveWithoutReplacing(from, to))
            fail(QStringLiteral("Impossible de renommer le détail"), QFile::decodeName(from),
                 error);
    } catch (const FileError &e) {
        // Noted under the new name, with no series line, as the whole detail is concerned.
        noteLostDetail(dataDir, QFile::decodeName(toName), {}, e.message());
    }
}

void trashDetail(const QString &dataDir, const QByteArray &name)
{
    const QByteArray path = detailEntry(dataDir, name);
    if (!present(path))
        return;
    // On failure the detail stays where it is and a note is left, so the caller's own work on the
    // pupil is not interrupted.
    try {
        moveToTrash(path);
    } catch (const FileError &e) {
        noteLostDetail(dataDir, QFile::decodeName(name), {}, e.message());
    }
}

} // namespace players
