// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/report.h"

#include <QColor>
#include <QDate>
#include <QRectF>

// The drawing of a pupil's progress over dated time: the level of each
// series as a step line above, with a triangle wherever a series moved the
// pupil up, and the points as bars below, with the dashed line of the points
// that move a pupil up. Each kind differs by shape or line style, so the
// page reads the same printed in black and white.
namespace bilan {

class Sheet;

inline const QColor barColour{0x6f, 0x9b, 0xd6}; // a bar of series below the line
inline const QColor levelUpColour{0x1f, 0x4e,
                                  0x8c};           // hatching and outline of a bar with a level-up
inline const QColor levelColour{0xc0, 0x60, 0x00}; // the level's line and its triangles
inline const QColor levelUpLineColour{0xc6, 0x28, 0x28};

// The days a drawing spans, both included: the same for the whole class on
// its pages, so that a pupil who stopped looks stopped.
struct DateSpan
{
    QDate first;
    QDate last;
    bool isValid() const { return first.isValid() && last.isValid() && first <= last; }
    qint64 days() const { return first.daysTo(last) + 1; }
};
// From the first to the last dated series of these pupils.
DateSpan spanOf(const QList<Pupil> &pupils);

// Where the parts of a drawing lie inside its area, in millimetres: the
// points' scale on the left, the levels' on the right.
struct ChartFrames
{
    QRectF levels; // the step line, levels 1 (bottom) to 16 (top)
    QRectF points; // the bars, standing on its bottom edge
    QRectF dates;  // month ticks and names, under the bars
};
ChartFrames chartFrames(const QRectF &area);

// How days are gathered into bars: as many days a bar as it takes to keep
// to maxBars.
struct TimeScale
{
    DateSpan span;
    qint64 daysPerBar = 1;
    qint64 bars = 0;
    double left = 0;
    double width = 0;

    // The slot of a day, and the middle of a day, in millimetres.
    qint64 barOf(const QDate &day) const;
    double slotLeft(qint64 bar) const { return left + bar * width / double(bars); }
    double slotWidth() const { return width / double(bars); }
    double x(const QDate &day) const;
};
TimeScale timeScale(const ChartFrames &frames, const DateSpan &span, int maxBars);

double levelY(const QRectF &levels, qint32 level);

// The points scale: 20, or the highest bar rounded up to ten.
double pointsScale(const QList<double> &points);

// Draws a pupil's dated series in the area over the span; a bar stands for
// the mean of the series of its days.
void drawProgress(Sheet &sheet, const QRectF &area, const Pupil &pupil, int maxBars,
                  const DateSpan &span);

// What the drawings' shapes mean.
QString chartLegend();
// What a series, a level and the points that move a pupil up are, for the
// pupil's parents.
QString parentsLegend();

} // namespace bilan
