// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/store.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Reading and writing a pupil's file, for the store (players/store.h).
namespace players {

// Makes every end of line a line feed: CR LF and a lone CR become LF. The
// one place where the ends of line a file may hold are read.
void normalizeLineEnds(QByteArray &bytes);

// The path of a pupil's file: the data directory followed by the name.
QString pupilPath(const QString &dataDir, const QString &name);

// Whether the pupil has a file: a usable name whose entry exists and is not
// a directory.
bool pupilFileExists(const QString &dataDir, const QString &name);

// Whether anything at all exists at the data directory followed by the name.
bool entryExists(const QString &dataDir, const QString &name);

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

// Creates a new pupil's file holding exactly these lines, under the data
// directory's lock. It never replaces anything: when an entry of that name
// exists, even one made a moment ago by another program, it throws FileError
// and leaves it as it is. The file appears only once complete on disk.
void writeLines(const QString &dataDir, const QString &name, const Lines &lines);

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
