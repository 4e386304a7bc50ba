// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/store.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The class report for the teacher: what the pupils' files say, read
// without changing anything.
namespace bilan {

// One recorded series, as its line tells it: "5-3-12 -> Niveau 1 : 12 points.".
using Series = players::Series;

struct Pupil
{
    QString name;                  // the file's name; bytes that are not UTF-8 appear as \xFF
    QByteArray fileName;           // the file's name as its folder holds it
    QString place;                 // which data directory, when several are read
    QString dataDir;               // the data directory the file lies in
    bool readable = false;         // false: the file could not be read at all
    std::optional<qint32> level;   // empty: the level line is missing or junk
    QList<Series> series;          // oldest first
    qsizetype unreadableLines = 0; // result lines that do not read as a series
    QString note;                  // why a "?" is shown; empty when all was read
    // Which file it was when read, or when found unread; none: no file there.
    std::optional<players::FileIdentity> identity;
    // Every data directory whose file of the name is merged in this one,
    // when the teacher said they are one child; empty for one file.
    QStringList joinedDirs;

    qint32 bestPoints() const;
    // Series recorded in the seven days up to today, today included.
    qsizetype seriesInWeek(const QDate &today) const;
};

// What a pupil's file says, with a note on what does not read.
Pupil summarise(const players::PupilRead &file);

struct ClassReport
{
    QList<Pupil> pupils; // in French order of names, then in the order of places
    bool severalPlaces = false;
    QStringList notes;    // data directories that could not be read, backups' skipped members
    qsizetype unread = 0; // data directories not read at all
};

// The short names that tell data directories apart: what is left of their
// paths once the parts they all share at the start and at the end are gone
// (/home/lea/Apps_Tivrel/Eleves/ZEKO1 and /home/tom/... give "lea", "tom").
QStringList placeLabels(const QStringList &dataDirs);

// Where the pupils' files are, for a folder the teacher names: the pupils'
// folder inside it when it is a home or a copy of part of the way there
// (Apps_Tivrel/Eleves/ZEKO1, Eleves/ZEKO1 or ZEKO1 below it), else the
// folder itself. A folder that can be read, holds no pupil's file and is
// no pupils' folder (one named ZEKO1, or one the pupils' program has
// locked) is refused, saying where the pupils' files should be. A folder
// that cannot be read is left for readClass to tell.
struct PupilsFolder
{
    QString path;                   // ends with "/"
    std::optional<QString> refusal; // in French, to follow the program's name
};
// A backup (.tar.gz) is taken as it is, once it reads and holds a pupil's
// file; it is refused, saying why, otherwise.
PupilsFolder pupilsFolder(const QString &named);

// Whether a data directory of the report is a backup: read-only, its
// pupils cannot be renamed, moved or trashed.
bool isBackup(const QString &dataDir);

// Every pupil's file in the data directories, read-only. A directory named
// twice is read once; one that cannot be listed gives a note.
ClassReport readClass(const QStringList &dataDirs);

// The pupils of that name, one per place.
QList<Pupil> pupilsNamed(const ClassReport &report, const QString &name);

} // namespace bilan
