// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/sheet.h"
#include "bilan/sums.h"

#include <QColor>
#include <QRectF>

// The sums of a pupil drawn as addition tables, the first card down and the
// second across, one for two cards and one for three. Each knowing has a
// shape of its own, so that a page printed in black and white reads as well
// as on screen: a full square by heart, hatching still counted, a cross
// wrong, an empty square not answered.
namespace bilan {

inline const QColor byHeartColour{0x1e, 0x5e, 0x32};
inline const QColor countingColour{0xa0, 0x4a, 0x00};
inline const QColor wrongColour{0xc0, 0x00, 0x00};

// The side of a cell, in millimetres.
inline constexpr double sumCellSide = 5.5;

// The height the sums take: the tables and their legend, or one line when
// the pupil has no detail to show.
double sumsHeight(const PupilSums &sums);

// Draws the sums in the box, from its top.
void drawSums(Sheet &sheet, const QRectF &box, const PupilSums &sums);

// Where a sum's cell lies when the sums are drawn in the box.
QRectF sumCell(const QRectF &box, const SumKey &key);

// What each shape means.
QStringList sumsLegend();

} // namespace bilan
