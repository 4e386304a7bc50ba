// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What a pupil did with each problem of a series, kept beside the pupil's
// file in a folder of its own that the pupil list never shows. The file is
// "calcul-mental détail 1", then one line per recorded series: the date
// (yyyy-MM-dd), the level played, then for each problem answered
// numero:regards:1|0:milliseconds, all separated by single spaces.
namespace players {

inline constexpr char detailHeading[] = "calcul-mental détail 1";
// The folder of the data directory that holds the details.
inline constexpr char16_t detailDirectory[] = u".detail";
// A 100-second series with a pause of 0.7 s after each answer holds at most
// about 140 problems.
inline constexpr int maxDetailProblems = 200;
inline constexpr qint32 maxDetailPeeks = 999;
inline constexpr qint64 maxDetailMs = 9999999;
// The longest line a series can give, and the most a detail file may hold:
// a school year of ten series a day of 30 problems is about 600 KB. A
// recording drops the oldest series rather than grow past it.
inline constexpr qsizetype maxDetailLineBytes = 32 + maxDetailProblems * 20;
inline constexpr qint64 maxDetailBytes = 2 * 1024 * 1024;

// One problem answered: which problem of the table, how many peeks, right or
// wrong, and the time from the problem shown to the check.
struct ProblemDetail
{
    qint32 numero = 0;
    qint32 regards = 0;
    bool right = false;
    qint64 ms = 0;
    friend bool operator==(const ProblemDetail &, const ProblemDetail &) = default;
};

struct SeriesDetail
{
    QDate date;
    qint32 level = 0;
    QList<ProblemDetail> problems;
    friend bool operator==(const SeriesDetail &, const SeriesDetail &) = default;
};

// The line of a series; peeks and times past their bounds are written at
// the bound, problems past the most a line holds are left out.
QByteArray detailLine(const SeriesDetail &series);

// A detail file as read: the series whose lines read, and how many lines
// did not.
struct DetailRead
{
    QList<SeriesDetail> series;
    qsizetype unreadable = 0;
};

// Reads the bytes of a detail file. Throws FileError when its first line is
// not the heading of this version, or when it is larger than a detail file
// may be; any line that is not a series exactly as written is counted and
// skipped.
DetailRead parseDetail(QByteArrayView bytes);

// The same, handing each series that reads to `take` as it is read (the
// same object each time, its problems replaced), so that a year of detail
// is summed without being kept; returns how many lines did not read.
qsizetype forEachSeries(QByteArrayView bytes,
                        const std::function<void(const SeriesDetail &)> &take);

// The detail file of a pupil, and what it holds: empty when there is none.
// Throws FileError naming it, as readFile does, and as parseDetail does.
QString detailPath(const QString &dataDir, const QString &name);
DetailRead readDetail(const QString &dataDir, const QString &name);
qsizetype forEachSeries(const QString &dataDir, const QString &name,
                        const std::function<void(const SeriesDetail &)> &take);

// Adds a series' line to the pupil's detail file, under the data
// directory's lock, as a pupil's file is written: a new file put in place
// only over the one read. Throws FileError, leaving the old file whole.
void recordDetail(const QString &dataDir, const QString &name, const QByteArray &line);

// A detail that could not be written is noted for the teacher: the pupil,
// the series' line and why. Never throws: a note that cannot be written
// either is lost.
void noteLostDetail(const QString &dataDir, const QString &name, const QByteArray &line,
                    const QString &reason);
// The notes, oldest first, one text each.
QStringList lostDetails(const QString &dataDir);

// The teacher's care carries the detail along: to the pupil's new name
// (a stale detail at that name goes to the trash first), or to the trash.
// Paths are the entries' own bytes. Never throws: a detail left behind is
// noted as lost.
void moveDetail(const QString &dataDir, const QByteArray &fromName, const QByteArray &toName);
void trashDetail(const QString &dataDir, const QByteArray &name);

} // namespace players
