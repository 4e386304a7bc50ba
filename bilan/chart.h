#pragma once

#include "report.h"

#include <QColor>
#include <QRectF>

// The drawing of a pupil's progress: the level of each series as a step line
// above, the points of each series as bars below, with the line of the
// points that move a pupil up.
namespace bilan {

class Sheet;

inline const QColor barColour{0x3b, 0x6f, 0xb6};     // a series below the line
inline const QColor levelUpColour{0x2e, 0x9b, 0x4f}; // a series that moved the pupil up
inline const QColor levelColour{0xe0, 0x7b, 0x00};
inline const QColor levelUpLineColour{0xc6, 0x28, 0x28};

// Where the parts of a drawing lie inside its area, in millimetres.
struct ChartFrames
{
    QRectF levels; // the step line, levels 1 (bottom) to 17 (top)
    QRectF points; // the bars, standing on its bottom edge
    QRectF dates;  // first and last date, under the bars
};
ChartFrames chartFrames(const QRectF &area);

// The points scale: 20, or the highest bar rounded up to ten.
double pointsScale(const QList<double> &points);

// Draws a pupil's series in the area; with more series than maxBars, each
// bar stands for the mean of a run of consecutive series.
void drawProgress(Sheet &sheet, const QRectF &area, const Pupil &pupil, int maxBars);

} // namespace bilan
