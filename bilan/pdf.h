// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/progress.h"
#include "bilan/report.h"
#include "bilan/sums.h"

#include <QDate>
#include <QRectF>

class QIODevice;
class QPagedPaintDevice;

// The printable report, A4.
namespace bilan {

inline constexpr int cardsPerPage = 10;

// Where a pupil's drawing lies, in millimetres from the page's top-left
// corner: the n-th card of a page of drawings, and the large drawing of a
// pupil's own page.
QRectF cardChart(int indexOnPage);
QRectF pupilChart();
// Where a pupil's sums lie: at the foot of the page, as high as they need.
QRectF pupilSumsBox(const PupilSums &sums);

// The class over the period: the table on the first page (and more when
// the class is large), pupils who need help first with the reason, the notes
// on what could not be read, then ten drawings a page over the same dated
// axis, a pupil's card for each row of the table. Every page names the
// period. Returns false when the device could not be written.
bool writeClassPdf(QIODevice *device, const ClassReport &report, const Period &period,
                   const QDate &today);

// A page for each of these pupils of the class (one name in several places,
// or the whole class): the large drawing and the last series of the period.
bool writePupilPdf(QIODevice *device, const ClassReport &report, const QList<Pupil> &pupils,
                   const Period &period, const QDate &today);

// The same pages on a printer set up for A4 with the full page to draw on.
bool printClass(QPagedPaintDevice &device, const ClassReport &report, const Period &period,
                const QDate &today);
bool printPupils(QPagedPaintDevice &device, const ClassReport &report, const QList<Pupil> &pupils,
                 const Period &period, const QDate &today);

} // namespace bilan
