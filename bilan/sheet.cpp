// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/sheet.h"

#include "bilan/french.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPdfWriter>

namespace bilan {

namespace {
// Draws text, lines and boxes on pages measured in millimetres, which toDevice turns into device
// units. The constructors all end in the one that starts the painter; those for paged devices also
// keep the device, so that newPage can start another page. The painter's font is shared state:
// text is drawn and measured in the last one set. Each page's footer is drawn on leaving it, so
// finish must close the last page.
QPdfWriter &prepared(QPdfWriter &writer)
{
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    // No margins, so that 0,0 is the corner of the paper.
    writer.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("calcul-mental-bilan"));
    return writer;
}
} // namespace

// The cast picks the paged constructor; without it this one would call itself. prepared runs
// first, so the resolution is set when the unit is computed: 600 / 25.4 is about 23.6 units a
// millimetre.
Sheet::Sheet(QPdfWriter &writer) : Sheet(static_cast<QPagedPaintDevice &>(prepared(writer))) {}

Sheet::Sheet(QPagedPaintDevice &device) : Sheet(device, device.logicalDpiX() / 25.4)
{
    m_paged = &device;
}

Sheet::Sheet(QPaintDevice &device, double unit) : m_painter(&device), m_unit(unit)
{
    m_painter.setRenderHint(QPainter::Antialiasing);
    setFont(10);
}

QRectF Sheet::toDevice(const QRectF &mm) const
{
    return {mm.x() * m_unit, mm.y() * m_unit, mm.width() * m_unit, mm.height() * m_unit};
}

QPointF Sheet::toDevice(const QPointF &mm) const
{
    return mm * m_unit;
}

void Sheet::setFont(double points, bool bold, bool italic)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    m_painter.setFont(font);
}

void Sheet::line(const QRectF &mm, const QString &text, int align, const QColor &colour)
{
    const QRectF box = toDevice(mm);
    const QFontMetricsF metrics(m_painter.font(), m_painter.device());
    m_painter.setPen(colour);
    // Elided after french has changed the text, so the width measured is that of the text drawn.
    m_painter.drawText(box, align | Qt::AlignVCenter | Qt::TextSingleLine,
                       metrics.elidedText(french(text), Qt::ElideRight, box.width()));
}

double Sheet::paragraphHeight(double width, const QString &text)
{
    const QFontMetricsF metrics(m_painter.font(), m_painter.device());
    // The huge height leaves only the width to limit the text, which wraps as in paragraph.
    const QRectF needed =
        metrics.boundingRect(QRectF(0, 0, width * m_unit, 1e9), Qt::TextWordWrap, french(text));
    return needed.height() / m_unit;
}

double Sheet::paragraph(const QRectF &mm, const QString &text, const QColor &colour)
{
    m_painter.setPen(colour);
    m_painter.drawText(toDevice(mm), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, french(text));
    // The height the text needs, which can be more than that of the box given.
    return paragraphHeight(mm.width(), text);
}

void Sheet::fill(const QRectF &mm, const QColor &colour)
{
    m_painter.fillRect(toDevice(mm), colour);
}

void Sheet::stroke(const QLineF &mm, const QColor &colour, double width, Qt::PenStyle style)
{
    QPen pen(colour, width * m_unit, style, Qt::FlatCap);
    m_painter.setPen(pen);
    m_painter.drawLine(QLineF(toDevice(mm.p1()), toDevice(mm.p2())));
}

void Sheet::frame(const QRectF &mm, const QColor &colour, double width)
{
    m_painter.setPen(QPen(colour, width * m_unit));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(toDevice(mm));
}

void Sheet::hatch(const QRectF &mm, const QColor &colour, double width, double step)
{
    m_painter.save();
    m_painter.setClipRect(toDevice(mm));
    // Starts one height to the left, since each line leans right by that much: a box from 10 to
    // 30, 5 high, begins at 5 and its first line ends at the top left corner. The clip cuts what
    // sticks out. step must be above 0 or the loop does not end.
    for (double x = mm.left() - mm.height(); x < mm.right(); x += step)
        stroke({x, mm.bottom(), x + mm.height(), mm.top()}, colour, width);
    m_painter.restore();
}

void Sheet::drawFooter()
{
    // Put back afterwards, so that text after newPage keeps the caller's font.
    const QFont kept = m_painter.font();
    setFont(7);
    line({margin, pageHeight - 11, pageWidth - 2 * margin, 4},
         QStringLiteral("%1 · page %2").arg(m_footer).arg(m_page), Qt::AlignRight, Qt::darkGray);
    m_painter.setFont(kept);
}

void Sheet::newPage()
{
    // Before the page changes and m_page grows, so the footer lands on the page it numbers.
    drawFooter();
    if (m_paged)
        m_paged->newPage();
    ++m_page;
}

void Sheet::finish()
{
    drawFooter();
    m_painter.end();
}

} // namespace bilan
