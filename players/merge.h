// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/results.h"
#include "players/store.h"

#include <QList>

#include <optional>

// One child's history gathered from the files that several computers, or
// copies of their folders, hold for them.
namespace players {

// The level the pupils' program stores after a series: the level its line
// names, one more when it earned a level-up (17 after a win at 16).
qint32 levelAfter(const Series &series);

struct MergedHistory
{
    // Every result line of every source, in date order, a line that two
    // sources hold (a copy of a copy) once. Lines that name no day stay
    // after the line their file had before them.
    Lines lines;
    std::optional<Series> first; // the oldest series that reads
    std::optional<Series> last;  // the newest
    // The level to store: see mergeHistories. None when no source has a
    // level that reads nor any series.
    std::optional<qint32> niveau;
};

// Merges the files of one child. A line is counted as often as the one
// source that holds it most often: two series of a day with the same level
// and points stay two. The level is the highest that any source holds (a
// level that does not read counts as the level after that file's last
// series), and never lower than the level after the merged last series;
// but when a file that holds that last series stores less than it leaves,
// the level was lowered there since ("Niveau précédent", the teacher), and
// that lowered level is kept, as a recording keeps it.
MergedHistory mergeHistories(const QList<PupilRead> &sources);

} // namespace players
