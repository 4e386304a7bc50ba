// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The results in a pupil's file, both ways: the line a recorded series adds,
// and the series read back from the lines.
namespace players {

// Results start at the third line (index 2). It is normally the heading
// "Tes résultats :", but a file edited down to its first two lines gets its
// first result line there.
inline constexpr qsizetype firstResultLine = 2;

// "d-m-yy", fixed whatever the regional settings: 5-3-12, 25-12-09.
QString shortDate(const QDate &date);

// The line a recorded series adds: "5-3-12 -> Niveau 1 : 12 points.".
QByteArray resultLine(const QDate &date, qint32 level, qint32 points);

// One recorded series, as its line tells it.
struct Series
{
    QDate date; // invalid when the line names no real day (31-2-12)
    qint32 level = 0;
    qint32 points = 0;
};

// The series a line records, if it reads as a result line. Its short date
// "5-3-12" is 5 March 2012: two-digit years are read in 2000-2099, and an
// impossible day gives an invalid date.
std::optional<Series> parseSeries(const QByteArray &line);

struct History
{
    QList<Series> series; // oldest first
    // Where result lines do not read as a series, by line number from 1.
    QList<qsizetype> unreadable;
};

// The series of a file's lines, and the result lines that are none, or that
// name no real day. The third line is the heading whatever it says, unless
// it reads as a series.
History historyOf(const QList<QByteArray> &lines);

} // namespace players
