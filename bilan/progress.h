#pragma once

#include "report.h"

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

// This many series at one level without moving up makes a pupil stuck.
inline constexpr qsizetype stuckSeries = 20;
// This many school days (Monday to Friday) without a series, while the
// class still plays, makes a pupil stopped.
inline constexpr qsizetype stoppedSchoolDays = 10;

enum class Need {
    None,
    Stuck,      // stuckSeries or more at the current level without moving up
    Stopped,    // no series for stoppedSchoolDays school days while the class played
    NoSeries,   // no series recorded at all by the end of the period
    Unreadable, // the file or its level could not be read
};

struct PupilProgress
{
    qsizetype index = -1; // the pupil in ClassReport::pupils
    QString name;
    QString place;

    std::optional<qint32> level; // played at the end of the period
    QDate levelSince;            // the day the pupil reached it; invalid if unknown
    qsizetype seriesAtLevel = 0; // series played at it since then
    std::optional<qint32> lastPointsAtLevel;
    std::optional<qint32> bestPointsAtLevel;

    qsizetype seriesInPeriod = 0;
    QDate lastSeries;                  // the last series in the period; invalid when none
    qsizetype schoolDaysSinceLast = 0; // up to the class's last series

    Need need = Need::None;
    QString reason; // in words: "au niveau 3 depuis le 03/09/2026, 179 séries"

    bool needsHelp() const { return need != Need::None; }
};

// Each pupil's progress as of the end of the period (or today when it is
// open): pupils who need help first, stuck, stopped, without series, then
// unreadable, each group in French order of names, then the others.
QList<PupilProgress> classProgress(const ClassReport &report, const Period &period,
                                   const QDate &today);

// The day of the class's last series in the period, up to today: what
// "while the class plays" is measured against.
QDate classLastSeries(const ClassReport &report, const Period &period, const QDate &today);

// One pupil's progress as of the end of the period; classLast is the day of
// the class's last series in the period, against which stopping is measured.
PupilProgress pupilProgress(const Pupil &pupil, const Period &period, const QDate &today,
                            const QDate &classLast);

// Whether this series moved the pupil up: the game's rule, at a level that
// has one above it.
bool movedUp(const Series &series);

} // namespace bilan
