/*
 * Reads a pupil's file as lines and writes it back: a heading, the level on the second line, then
 * the results from the third on. Reading goes through lineViews, which cuts a text held in memory,
 * while recording streams the old results through copyFromThirdLine; both follow the same rules
 * for ends of line. Both writers check the name, take the lock, then give replaceFile a function
 * that produces the new content. In recordResult that function reads the old file, which must
 * therefore still be in place while the new one is being written.
 */
#include "pupilfile.h"

#include "failure.h"
#include "filestore.h"
#include "rules.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace players {

namespace {
// Copies the file's lines from the third on into out, each ended by a line
// feed, through a small buffer: a long history never needs the memory of a
// whole copy. Lines are kept byte for byte; CR LF and a lone CR end a line
// as LF does.
void copyFromThirdLine(const QString &path, FileSink &out)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("Impossible d'ouvrir le fichier"), path, qt_error_string(errno));
    // Closes the descriptor on every way out, also when a read fails or the sink throws.
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    char buffer[64 * 1024];
    // The heading and the level, which recordResult writes anew.
    int toSkip = 2;        // lines still to leave out
    bool afterCR = false;  // the last byte read was a CR: an LF next ends no line
    bool lineOpen = false; // bytes of a copied line went out without their end
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(QStringLiteral("Impossible de lire le fichier"), path, qt_error_string(errno));
        if (got == 0)
            break;
        const char *p = buffer;
        const char *const end = buffer + got;
        // A CR LF pair may be split between two blocks: its CR was already counted as the end of a
        // line, so this LF would add an empty one. A block holds at least one byte here, so p can
        // be read.
        if (afterCR && *p == '\n')
            ++p;
        afterCR = false;
        while (p < end && toSkip > 0) {
            const char *stop = p;
            while (stop < end && *stop != '\n' && *stop != '\r')
                ++stop;
            // toSkip keeps its count, so the next block goes on looking for the end of this same
            // line. A file with fewer than three lines ends with nothing copied.
            if (stop == end)
                break; // the line goes on in the next block
            --toSkip;
            p = stop + 1;
            if (*stop == '\r') {
                if (p == end)
                    afterCR = true;
                else if (*p == '\n')
                    ++p;
            }
        }
        // Copied in runs: only a CR needs a byte of its own.
        while (p < end && toSkip == 0) {
            // For "a\nb\r\nc" the run "a\nb" goes out at once, a line feed replaces the CR LF, and
            // the next run starts at "c".
            const auto *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
            const char *stop = cr ? cr : end;
            if (stop > p) {
                out.write(QByteArrayView(p, stop - p));
                lineOpen = stop[-1] != '\n';
            }
            if (!cr)
                break;
            out.write("\n");
            lineOpen = false;
            p = cr + 1;
            if (p == end)
                afterCR = true;
            else if (*p == '\n')
                ++p;
        }
    }
    // Without this, the result that recordResult adds would be joined to a last line that had no
    // end.
    if (lineOpen)
        out.write("\n");
}
} // namespace

void lineViews(QByteArrayView bytes, LineViews &into)
{
    // The views point into bytes and hold no text of their own: they are good only as long as the
    // caller keeps those bytes alive and unchanged.
    into.clear();
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        into.append(bytes.sliced(start, i - start));
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without an end still counts, but an end of line opens no further line: "a\nb"
    // gives two lines, "a\n" one, and an empty text none.
    if (start < n)
        into.append(bytes.sliced(start));
}

LineViews lineViews(QByteArrayView bytes)
{
    LineViews lines;
    lineViews(bytes, lines);
    return lines;
}

Lines splitLines(const QByteArray &bytes)
{
    // Each line is copied out of its view, so the result may outlive bytes.
    const LineViews views = lineViews(bytes);
    Lines lines;
    lines.reserve(views.size());
    for (const QByteArrayView line : views)
        lines.append(line.toByteArray());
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
    // Day and month are not padded, the year has two digits: 7 March 2005 gives "7-3-05". The
    // second modulo keeps a year before our era from giving a negative number: -5 becomes 95.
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
    // Without a slash, and not "." or "..", the name stays directly inside the data directory; a
    // null character would cut the path short in the system calls.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

QString pupilPath(const QString &dataDir, const QString &name)
{
    // No separator is added: dataDir must already end with "/", as dataDirectory returns it.
    return dataDir + name;
}

bool pupilFileExists(const QString &dataDir, const QString &name)
{
    if (!isFileName(name))
        return false;
    const QFileInfo info(pupilPath(dataDir, name));
    // The link is followed, so one that leads nowhere counts as no file here, though entryExists
    // reports it.
    return info.exists() && !info.isDir();
}

bool entryExists(const QString &dataDir, const QString &name)
{
    // A dangling link is an entry too: the name is taken.
    const QString path = pupilPath(dataDir, name);
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

void readFile(const QString &path, QByteArray &into)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Impossible d'ouvrir le fichier"), path, file.errorString());
    // The size is a guess: the file may change while it is read.
    into.resize(qMax<qint64>(file.size(), 0));
    qsizetype got = 0;
    for (;;) {
        // Also reached when the size was exact: the read needs free room to report the end of the
        // file by returning 0.
        if (got == into.size())
            into.resize(got + 64 * 1024);
        const qint64 n = file.read(into.data() + got, into.size() - got);
        if (n < 0)
            fail(QStringLiteral("Impossible de lire le fichier"), path, file.errorString());
        if (n == 0)
            break;
        got += n;
    }
    // Drops the unused room, also when the file turned out shorter than its size said.
    into.resize(got);
}

QByteArray readFile(const QString &path)
{
    QByteArray bytes;
    readFile(path, bytes);
    return bytes;
}

Lines readLines(const QString &path)
{
    return splitLines(readFile(path));
}

qint32 levelOf(const Lines &lines)
{
    // With fewer than two lines toInteger gets an empty string, and nothing is read past the end
    // of the list.
    return toInteger(lines.size() > 1 ? QString::fromUtf8(lines[1]) : QString());
}

qint32 levelOf(const LineViews &lines)
{
    return toInteger(lines.size() > 1 ? QString::fromUtf8(lines[1]) : QString());
}

void writeLines(const QString &dataDir, const QString &name, const Lines &lines)
{
    const QString path = pupilPath(dataDir, name);
    if (!isFileName(name))
        fail(QStringLiteral("Impossible de cr\u00e9er le fichier"), path,
             QStringLiteral("nom de fichier impossible"));
    const PupilLock lock(dataDir, name);
    replaceFile(lock, path, [&](FileSink &out) { out.write(joinLines(lines)); });
}

void recordResult(const QString &dataDir, const QString &name, qint32 niveau,
                  const QByteArray &line)
{
    const QString path = pupilPath(dataDir, name);
    if (!isFileName(name))
        fail(QStringLiteral("Impossible d'enregistrer le fichier"), path,
             QStringLiteral("nom de fichier impossible"));
    const PupilLock lock(dataDir, name);
    // Asked under the lock, so that another recording cannot make the file between this answer and
    // the copy. A first recording has nothing to copy, and opening the missing file would fail.
    const bool earlier = QFileInfo::exists(path);
    // With level 4 and a new line C, a file holding the heading, 3, A and B becomes the heading,
    // 4, A, B and C.
    replaceFile(lock, path, [&](FileSink &out) {
        out.write(levelHeading);
        out.write("\n");
        out.write(QByteArray::number(niveau));
        out.write("\n");
        if (earlier)
            copyFromThirdLine(path, out);
        out.write(line);
        out.write("\n");
    });
}

} // namespace players
