// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/filelines.h"
#include "players/results.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A pupil's file: "Ton niveau :", the level, "Tes résultats :", then one
// dated result line per recorded series. Lines are kept as bytes so that
// whatever a file holds is written back unchanged.
namespace players {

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

// Which file a path leads to (links followed), and what it held then. The
// same file keeps its device, number and time of birth until it is deleted;
// the time of birth, where the file system keeps it, tells a new file from
// an old one that had the same number. A file rewritten by a recording is a
// new file. Two identities are equal when the file is the same and was not
// written in between: its size and time of change are the same too.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 birthSeconds = 0;
    qint64 birthNanoseconds = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
    // The same file, whatever was written in it since.
    bool isSameFile(const FileIdentity &other) const
    {
        return device == other.device && inode == other.inode &&
               birthSeconds == other.birthSeconds && birthNanoseconds == other.birthNanoseconds;
    }
};

// The identity of the file at path; none when nothing is there. The path
// as bytes need not be UTF-8.
std::optional<FileIdentity> identityOf(const QString &path);
std::optional<FileIdentity> identityAt(const QByteArray &path);

// A file as read, and the identity of the very file read.
struct FileRead
{
    FileIdentity identity;
    QByteArray bytes;
};

// Reads a pupil's file, as bytes or as lines. Only a regular file of at
// most maxPupilFileBytes is read: a pipe, a device or a directory, or a
// larger file, is refused without waiting and without reading it. Throws
// FileError, naming the file, for these and when it cannot be opened or read.
QByteArray readFile(const QString &path);
Lines readLines(const QString &path);
// As readFile, with the identity taken from the open file.
FileRead readIdentified(const QString &path);
// The same; none when the
// path leads to nothing that can be found (as identityOf).
std::optional<FileRead> readIfPresent(const QString &path);

// The level held by a file's second line; throws ConversionError when it is
// missing or not a whole number.
qint32 levelOf(const Lines &lines);

// Creates a new pupil's file holding exactly these lines, under the data
// directory's lock. It never replaces anything: when an entry of that name
// exists, even one made a moment ago by another program, it throws FileError
// and leaves it as it is. The file appears only once complete on disk.
void writeLines(const QString &dataDir, const QString &name, const Lines &lines);

// What a recording found: the file's identity and its level, none when
// there was no file.
struct FoundFile
{
    FileIdentity identity;
    qint32 niveau = 0;
    QByteArrayView results; // from the third line on, ends of line made LF
};

// Given the file a recording found, the level to write, or none to leave
// the file alone. It may throw to stop the recording.
using LevelToWrite = std::function<std::optional<qint32>(const std::optional<FoundFile> &)>;

// Records series: under the data directory's lock, reads the current file
// and puts in its place the heading, the level that levelToWrite gives, every
// line from the first result line on (kept byte for byte, ends of line made LF) and the
// new result lines. A missing file is made with the three heading lines. A
// file whose level does not read is no pupil's file as far as anyone can
// tell, and is left alone. Returns the new file's identity, none when
// levelToWrite left the file alone. Throws FileError and leaves the old file
// whole on failure.
std::optional<FileIdentity> recordResults(const QString &dataDir, const QString &name,
                                          const Lines &newLines, const LevelToWrite &levelToWrite);

// Records one series with the level given, whatever the file held.
void recordResult(const QString &dataDir, const QString &name, qint32 niveau,
                  const QByteArray &line);

} // namespace players
