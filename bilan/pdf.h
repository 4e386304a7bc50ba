#pragma once

#include "report.h"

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

// The class: the table on the first page (and more when the class is large),
// the notes on what could not be read, then ten drawings a page, a pupil's
// card for each row of the table. Returns false when the device could not be
// written.
bool writeClassPdf(QIODevice *device, const ClassReport &report, const QDate &today);

// A page for each of these pupils (one name in several places): the large
// drawing and the last series.
bool writePupilPdf(QIODevice *device, const QList<Pupil> &pupils, bool places, const QDate &today);

// The same pages on a printer set up for A4 with the full page to draw on.
bool printClass(QPagedPaintDevice &device, const ClassReport &report, const QDate &today);
bool printPupils(QPagedPaintDevice &device, const QList<Pupil> &pupils, bool places,
                 const QDate &today);

} // namespace bilan
