#pragma once

#include "results.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// A pupil's file: "Ton niveau :", the level, "Tes résultats :", then one
// dated result line per recorded series. Lines are kept as bytes so that
// whatever a file holds is written back unchanged.
namespace players {

using Lines = QList<QByteArray>;

inline constexpr char levelHeading[] = "Ton niveau :";
inline constexpr char resultsHeading[] = "Tes r\xc3\xa9sultats :";
inline constexpr int maxPathBytes = 255;
// The most a pupil's file may hold. A pupil records one line of about 32
// bytes per 100-second series: ten series a school day for five years is
// about 10,000 lines, 320 KB. Anything larger is no pupil's file and is
// refused rather than read into memory.
inline constexpr qint64 maxPupilFileBytes = 4 * 1024 * 1024;
// The subdirectory of the data directory that holds its lock and the file
// being written.
inline constexpr char16_t lockDirectory[] = u".verrous";

// Makes every end of line a line feed: CR LF and a lone CR become LF. The
// one place where the ends of line a file may hold are read.
void normalizeLineEnds(QByteArray &bytes);

// Splits file contents into lines; LF, CR and CRLF each end a line.
Lines splitLines(const QByteArray &bytes);

// Joins lines, each followed by a line feed.
QByteArray joinLines(const Lines &lines);

// Whether a name can be one file inside the data directory at all: not
// empty, not "." or "..", no "/" and no NUL.
bool isFileName(const QString &name);

// The path of a pupil's file: the data directory followed by the name.
QString pupilPath(const QString &dataDir, const QString &name);

// Whether the pupil has a file: a usable name whose entry exists and is not
// a directory.
bool pupilFileExists(const QString &dataDir, const QString &name);

// Whether anything at all exists at the data directory followed by the name.
bool entryExists(const QString &dataDir, const QString &name);

// Reads a pupil's file, as bytes or as lines. Only a regular file of at
// most maxPupilFileBytes is read: a pipe, a device or a directory, or a
// larger file, is refused without waiting and without reading it. Throws
// FileError, naming the file, for these and when it cannot be opened or read.
QByteArray readFile(const QString &path);
Lines readLines(const QString &path);

// The level held by a file's second line; throws ConversionError when it is
// missing or not a whole number.
qint32 levelOf(const Lines &lines);

// Creates (or empties) a pupil's file so that it holds exactly these lines.
// The old content, if any, is replaced only once the new one is complete on
// disk. Throws FileError on failure.
void writeLines(const QString &dataDir, const QString &name, const Lines &lines);

// Records a series: under the data directory's lock, reads the current file
// and puts in its place the heading, the level, every line from the first
// result line on (kept byte for byte, ends of line made LF) and the new
// result line. A file whose level does not read is no pupil's file as far as
// anyone can tell, and is left alone. Throws FileError and leaves the old file whole on
// failure.
void recordResult(const QString &dataDir, const QString &name, qint32 niveau,
                  const QByteArray &line);

// A series judged but not yet in its pupil's file: its recording failed.
// It keeps the pupil who played it, the level the file is to hold and the
// result line (the date, the level played and the points), so that a later
// recording writes it as it was, whoever is chosen by then.
struct PendingSeries
{
    QString joueur;
    qint32 niveau = 0;
    QByteArray line;
};

} // namespace players
