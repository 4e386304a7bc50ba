// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/progress.h"

#include "bilan/sums.h"
#include "bilan/wording.h"
#include "engine/cartes.h"
#include "engine/rules.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace bilan {

namespace {
// Works out where each pupil stands at the end of a period and whether the teacher should help.
// classDays first reduces the class's series to its days of play, the clock by which pupilProgress
// measures absence and time spent at a level. pupilProgress then rebuilds the history up to the
// period's end, finds the current run at one level and picks a single need. classProgress does
// this for the whole report and sorts by need. Pupils must be passed with their full history, not
// cut to the period, and undated series count as outside any period that has a closed end.
bool endsBefore(const Period &period, const QDate &date)
{
    return period.to.isValid() && (!date.isValid() || date > period.to);
}

// Gives the order of groups in the class table, smallest first, which is not the order in which
// pupilProgress tests the needs. None leaves the switch and ranks last.
int needRank(Need need)
{
    switch (need) {
    case Need::Stuck:
        return 0;
    case Need::Stopped:
        return 1;
    case Need::NoSeries:
        return 2;
    case Need::Unreadable:
        return 3;
    case Need::None:
        break;
    }
    return 4;
}
} // namespace

bool Period::contains(const QDate &date) const
{
    // An open period takes in series without a valid date too; as soon as one end is set, they are
    // left out.
    if (isOpen())
        return true;
    return date.isValid() && (!from.isValid() || date >= from) && (!to.isValid() || date <= to);
}

std::optional<QDate> parseTeacherDate(const QString &text)
{
    static const QRegularExpression french(
        QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const QString trimmed = text.trimmed();
    QDate date;
    // The French form captures day, month, year and the ISO form the reverse, so the groups are
    // read in opposite orders: "3/9/2026" becomes QDate(2026, 9, 3).
    if (const auto m = french.match(trimmed); m.hasMatch())
        date =
            QDate(m.capturedView(3).toInt(), m.capturedView(2).toInt(), m.capturedView(1).toInt());
    else if (const auto m = iso.match(trimmed); m.hasMatch())
        date =
            QDate(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    // The patterns check only digits. A day such as 31/02/2026 matches, yields an invalid QDate
    // and is refused here, together with text that matched neither form.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

Pupil withinPeriod(const Pupil &pupil, const Period &period)
{
    if (period.isOpen())
        return pupil;
    // The level is kept as it stands in the file, so the copy may show a later level than the one
    // played at the end of the period; pupilProgress works that one out.
    Pupil kept = pupil;
    kept.series.clear();
    for (const Series &series : pupil.series) {
        if (period.contains(series.date))
            kept.series.append(series);
    }
    return kept;
}

bool movedUp(const Series &series)
{
    // Both parts are needed: at the last level a winning series has nowhere to lead.
    return earnsLevelUp(series.points) && series.level < levelCount;
}

QDate periodEnd(const Period &period, const QDate &today)
{
    // A period that ends in the future stops at today, so days still to come are not counted.
    return period.to.isValid() ? qMin(period.to, today) : today;
}

qsizetype ClassDays::after(const QDate &day) const
{
    if (!last.isValid())
        return 0;
    // Binary search, so days must be sorted. With days 1, 3, 5 and 8 and last at 5, asking after
    // day 3 finds one day, the 5th. The last day itself may be missing from days, and a day beyond
    // it gives 0.
    const auto first = std::upper_bound(days.begin(), days.end(), day);
    const auto end = std::upper_bound(days.begin(), days.end(), last);
    return first < end ? end - first : 0;
}

ClassDays classDays(const ClassReport &report, const Period &period, const QDate &today)
{
    const QDate end = periodEnd(period, today);
    ClassDays play;
    QMap<QDate, qsizetype> players; // how many pupils played each day
    for (const Pupil &pupil : report.pupils) {
        // A set, so that a pupil with several series on one day counts as one player that day.
        QSet<QDate> own;
        for (const Series &series : pupil.series) {
            if (series.date.isValid() && series.date <= end) {
                own.insert(series.date);
                // Earlier days are kept for measuring absence, but last has to fall inside the
                // period. An invalid QDate sorts before valid ones, so qMax takes the first date
                // it meets.
                if (period.contains(series.date))
                    play.last = qMax(play.last, series.date);
            }
        }
        for (const QDate &day : own)
            ++players[day];
    }
    if (players.isEmpty())
        return play;
    // A day of class is one on which the class plays as it usually does: at
    // least half as many pupils as on its middle day. One or two pupils who
    // play at home in the holidays make no day of class for the others.
    QList<qsizetype> counts = players.values();
    std::sort(counts.begin(), counts.end());
    // With daily counts of 1, 1, 2, 18, 20, 21 and 22 the middle is 18, so a day needs 9 players
    // and the first three drop out. The minimum of 1 matters when the middle is 1, as its half
    // rounds down to 0.
    const qsizetype enough = qMax(qsizetype(1), counts[counts.size() / 2] / 2);
    // QMap iterates in key order, which gives the sorted list that ClassDays::after relies on.
    for (auto it = players.cbegin(); it != players.cend(); ++it) {
        if (it.value() >= enough)
            play.days.append(it.key());
    }
    return play;
}

namespace {
// The first day a stuck pupil's series are counted from, when the period
// begins after the pupil reached the level; invalid otherwise.
QDate countedFrom(const PupilProgress &progress, const Period &period)
{
    // The negated comparison also covers an unknown levelSince: an invalid date sorts first, so
    // the start of the period is used.
    return period.from.isValid() && !(progress.levelSince >= period.from) ? period.from : QDate();
}
} // namespace

QString stuckDetail(const Pupil &pupil, const PupilProgress &progress, const Period &period)
{
    if (progress.need != Need::Stuck || !progress.level)
        return {};
    const QDate from = countedFrom(progress, period);
    // Covers the same days as the series counted in the reason, so that the detail and the count
    // speak of the same play.
    const Period atLevel{from.isValid() ? from : progress.levelSince, period.to};
    return detailReason(pupilSums(pupil, atLevel, *progress.level));
}

QString withStuckDetail(const QString &reason, const QString &detail)
{
    return detail.isEmpty() ? reason : reason + QStringLiteral(" ; ") + detail;
}

PupilProgress pupilProgress(const Pupil &pupil, const Period &period, const QDate &today,
                            const ClassDays &classDays, DetailReason detail)
{
    PupilProgress progress;
    progress.name = pupil.name;
    progress.place = pupil.place;
    // Without a level nothing below can be computed; the counts stay at zero and the level stays
    // empty.
    if (!pupil.readable || !pupil.level) {
        progress.need = Need::Unreadable;
        progress.reason = wording::unreadableReason(pupil.readable);
        return progress;
    }

    // The history as it stood at the end of the period; the first series
    // after it tells the level the pupil was playing then.
    QList<Series> history;
    // The file holds today's level, perhaps reached after the period. If the pupil is now at 6 but
    // the first dated series after the end was played at 4, the level at the end was 4.
    std::optional<qint32> levelAfter;
    for (const Series &series : pupil.series) {
        if (!endsBefore(period, series.date))
            history.append(series);
        else if (!levelAfter && series.date.isValid())
            levelAfter = series.level;
    }
    const qint32 level = qMin(levelAfter.value_or(*pupil.level), levelCount);
    progress.level = level;

    // Since when the pupil plays this level is a fact of the whole history;
    // what was played there is counted inside the period.
    qsizetype runStart = history.size();
    // Walks back over the latest run at this level. For levels 2, 2, 3, 3, 3 it stops at 2, and
    // the series before it, the last one at level 2, dates the arrival. A pupil who has just moved
    // up has an empty run, dated by the latest series.
    while (runStart > 0 && history[runStart - 1].level == level)
        --runStart;
    if (runStart > 0)
        progress.levelSince = history[runStart - 1].date;
    else if (!history.isEmpty())
        progress.levelSince = history.first().date;
    for (qsizetype i = runStart; i < history.size(); ++i) {
        if (!period.contains(history[i].date))
            continue;
        const qint32 points = history[i].points;
        ++progress.seriesAtLevel;
        progress.bestPointsAtLevel = qMax(progress.bestPointsAtLevel.value_or(0), points);
        progress.lastPointsAtLevel = points;
    }
    const bool tenAtLevel = progress.bestPointsAtLevel && earnsLevelUp(*progress.bestPointsAtLevel);
    if (progress.levelSince.isValid())
        progress.classDaysAtLevel = classDays.after(progress.levelSince);

    for (const Series &series : history) {
        if (period.contains(series.date)) {
            ++progress.seriesInPeriod;
            if (series.date.isValid())
                progress.lastSeries = series.date;
        }
    }
    // Looks at the history before the period as well, so an absence that began earlier counts in
    // full. Dates after today are skipped, as they would hide an absence.
    QDate lastPlayed;
    for (const Series &series : history) {
        if (series.date.isValid() && series.date <= today)
            lastPlayed = qMax(lastPlayed, series.date);
    }

    if (history.isEmpty()) {
        // A pupil without series is reported only if the class played during the period; otherwise
        // the need stays None.
        if (classDays.last.isValid()) {
            progress.need = Need::NoSeries;
            progress.reason = wording::noSeriesReason();
        }
        return progress;
    }
    // If no series has a usable date, the count stays 0 and the pupil cannot be taken for one who
    // stopped.
    if (lastPlayed.isValid())
        progress.classDaysSinceLast = classDays.after(lastPlayed);
    // At the last level, 10 points are a win, not a way out.
    const bool manySeries =
        progress.seriesAtLevel >= stuckSeries && !(level == levelCount && tenAtLevel);
    // Catches the pupil who plays rarely: 16 days of class, 7 series and no 10 points is stuck,
    // while 3 series are too few to tell.
    const bool longAtLevel = progress.classDaysAtLevel >= stuckClassDays &&
                             progress.seriesAtLevel >= stuckSlowSeries && !tenAtLevel;
    // Tested before stuck: a pupil with 25 series at a level who has been away for 12 days of
    // class is reported as stopped.
    if (progress.classDaysSinceLast >= stoppedClassDays) {
        progress.need = Need::Stopped;
        progress.reason = wording::stoppedReason(lastPlayed, progress.classDaysSinceLast);
    } else if (manySeries || longAtLevel) {
        // When both rules hold, the number of series is the one that counts; days of class go into
        // the reason only if the slow rule decided alone.
        progress.need = Need::Stuck;
        // Series before the period are not counted: the reason says from when they are.
        progress.reason = wording::stuckReason(
            level, progress.levelSince, progress.seriesAtLevel,
            manySeries ? std::nullopt : std::optional(progress.classDaysAtLevel),
            countedFrom(progress, period));
        if (detail == DetailReason::Read)
            progress.reason =
                withStuckDetail(progress.reason, stuckDetail(pupil, progress, period));
    }
    return progress;
}

QList<PupilProgress> classProgress(const ClassReport &report, const Period &period,
                                   const QDate &today, DetailReason detail)
{
    const ClassDays play = classDays(report, period, today);
    QList<PupilProgress> progress;
    progress.reserve(report.pupils.size());
    for (qsizetype i = 0; i < report.pupils.size(); ++i) {
        progress.append(pupilProgress(report.pupils[i], period, today, play, detail));
        // Recorded before the sort, because afterwards the position no longer tells which pupil of
        // the report this is.
        progress.last().index = i;
    }
    // The report's pupils are already in French order of names.
    std::stable_sort(progress.begin(), progress.end(),
                     [](const PupilProgress &a, const PupilProgress &b) {
                         return needRank(a.need) < needRank(b.need);
                     });
    return progress;
}

} // namespace bilan
