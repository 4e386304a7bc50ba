#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// A pupil's file: "Ton niveau :", the level, "Tes résultats :", then one
// dated result line per recorded series. Lines are kept as bytes so that
// whatever a file holds is written back unchanged.
namespace players {

using Lines = QList<QByteArray>;
using LineViews = QList<QByteArrayView>;

inline constexpr char levelHeading[] = "Ton niveau :";
inline constexpr char resultsHeading[] = "Tes r\xc3\xa9sultats :";
inline constexpr int maxPathBytes = 255;
// The subdirectory of the data directory that holds the locks of pupils' files.
inline constexpr char16_t lockDirectory[] = u".verrous";

// Splits file contents into lines; LF, CR and CRLF each end a line.
Lines splitLines(const QByteArray &bytes);
// The same lines as views into the bytes, which must outlive them; the
// second form reuses the memory of a list kept from an earlier file.
LineViews lineViews(QByteArrayView bytes);
void lineViews(QByteArrayView bytes, LineViews &into);

// Joins lines, each followed by a line feed.
QByteArray joinLines(const Lines &lines);

// "d-m-yy", fixed whatever the regional settings: 5-3-12, 25-12-09.
QString shortDate(const QDate &date);

// The line a recorded series adds: "5-3-12 -> Niveau 1 : 12 points.".
QByteArray resultLine(const QDate &date, qint32 level, qint32 points);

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

// Reads a file's bytes, or its lines; throws FileError when it cannot be
// opened or read. The second form reuses the memory of a buffer kept from
// an earlier file.
QByteArray readFile(const QString &path);
void readFile(const QString &path, QByteArray &into);
Lines readLines(const QString &path);

// The level held by a file's second line; throws ConversionError when it is
// missing or not a whole number.
qint32 levelOf(const Lines &lines);
qint32 levelOf(const LineViews &lines);

// Creates (or empties) a pupil's file so that it holds exactly these lines.
// The old content, if any, is replaced only once the new one is complete on
// disk. Throws FileError on failure.
void writeLines(const QString &dataDir, const QString &name, const Lines &lines);

// Records a series: under the pupil's lock, reads the current file and puts
// in its place the heading, the level, every line from the third on (kept
// byte for byte, ends of line made LF) and the new result line. Throws
// FileError and leaves the old file whole on failure.
void recordResult(const QString &dataDir, const QString &name, qint32 niveau,
                  const QByteArray &line);

} // namespace players
