// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/report.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// Who needs the teacher: where each pupil stands now, since when, and
// whether they are stuck at a level or have stopped playing.
namespace bilan {

// The days a report covers, both ends included; an invalid date leaves that
// end open.
struct Period
{
    QDate from;
    QDate to;

    bool contains(const QDate &date) const;
    bool isOpen() const { return !from.isValid() && !to.isValid(); }
};

// A day as a teacher writes it, "03/09/2026" or "3/9/2026", or in ISO form,
// "2026-09-03"; nothing for anything else or a day that does not exist.
std::optional<QDate> parseTeacherDate(const QString &text);

// The pupil's series inside the period, the rest of the pupil unchanged.
Pupil withinPeriod(const Pupil &pupil, const Period &period);

// The days on which the class played: those with at least one series in
// any pupil's file of the class. They stand for school days, so that a
// holiday, a Wednesday or a week the class did not use the program counts
// against nobody.
struct ClassDays
{
    QList<QDate> days; // oldest first, each once, up to the end of the period
    QDate last;        // the class's last series in the period; invalid when none

    // Days the class played after `day`, up to `last` included.
    qsizetype after(const QDate &day) const;
};

// The class's days of play up to the end of the period (or today when it is
// open): the days on which at least half as many pupils played as on the
// class's middle day, days before the period included: a pupil who stopped before the
// period began is measured against every day since.
ClassDays classDays(const ClassReport &report, const Period &period, const QDate &today);

// This many series at one level without moving up makes a pupil stuck.
inline constexpr qsizetype stuckSeries = 20;
// So do this many days of class play at one level, with at least
// stuckSlowSeries series there and none of 10 points: a pupil who plays
// rarely and makes no progress.
inline constexpr qsizetype stuckClassDays = 15;
inline constexpr qsizetype stuckSlowSeries = 5;
// This many days of class play without a series makes a pupil stopped.
inline constexpr qsizetype stoppedClassDays = 10;

enum class Need {
    None,
    Stuck,      // stuckSeries at the current level, or stuckClassDays there, without moving up
    Stopped,    // no series for stoppedClassDays days of class play
    NoSeries,   // no series recorded at all by the end of the period
    Unreadable, // the file or its level could not be read
};

struct PupilProgress
{
    qsizetype index = -1; // the pupil in ClassReport::pupils
    QString name;
    QString place;

    std::optional<qint32> level;             // played at the end of the period
    QDate levelSince;                        // the day the pupil reached it; invalid if unknown
    qsizetype seriesAtLevel = 0;             // series played at it since then, inside the period
    std::optional<qint32> lastPointsAtLevel; // of those series
    std::optional<qint32> bestPointsAtLevel;
    qsizetype classDaysAtLevel = 0; // days of class play since levelSince

    qsizetype seriesInPeriod = 0;
    QDate lastSeries;                 // the last series in the period; invalid when none
    qsizetype classDaysSinceLast = 0; // days of class play since the pupil's last series

    Need need = Need::None;
    QString reason; // in words: "au niveau 3 depuis le 03/09/2026, 179 séries"

    bool needsHelp() const { return need != Need::None; }
};

// Whether a stuck pupil's reason ends with what the pupil's detail shows
// (see stuckDetail): a year of detail takes longer to read than the file,
// so the teacher's window reads it aside and adds it once read.
enum class DetailReason { Read, Left };

// Each pupil's progress as of the end of the period (or today when it is
// open): pupils who need help first, stuck, stopped, without series, then
// unreadable, each group in French order of names, then the others.
QList<PupilProgress> classProgress(const ClassReport &report, const Period &period,
                                   const QDate &today, DetailReason detail = DetailReason::Read);

// One pupil's progress as of the end of the period, measured against the
// class's days of play.
PupilProgress pupilProgress(const Pupil &pupil, const Period &period, const QDate &today,
                            const ClassDays &classDays, DetailReason detail = DetailReason::Read);

// What the detail shows of the sums a stuck pupil played at the level since
// reaching it (or since the period began, when that is later): "compte
// encore sur les doigts : 4+5, 5+3 (regarde 2 fois sur 3)"; empty for a
// pupil who is not stuck or whose detail shows nothing.
QString stuckDetail(const Pupil &pupil, const PupilProgress &progress, const Period &period);
// A reason with that part after it, when there is one.
QString withStuckDetail(const QString &reason, const QString &detail);

// The last day a report over the period covers: its end, or today when it
// is open or ends later.
QDate periodEnd(const Period &period, const QDate &today);

// Whether this series moved the pupil up: the game's rule, at a level that
// has one above it.
bool movedUp(const Series &series);

} // namespace bilan
