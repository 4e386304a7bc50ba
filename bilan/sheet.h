// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPdfWriter;

// An A4 page drawn in millimetres from its top-left corner, whatever the
// resolution of the device underneath. Its texts are set with French
// spacing (french()).
namespace bilan {

inline constexpr double pageWidth = 210;
inline constexpr double pageHeight = 297;
inline constexpr double margin = 15;

class Sheet
{
public:
    // Sets the writer up for A4 without margins and starts painting on it.
    explicit Sheet(QPdfWriter &writer);
    // The same on a device already set up for A4 without margins (a printer).
    explicit Sheet(QPagedPaintDevice &device);
    // One drawing on a screen, a millimetre being unit pixels; it has no
    // pages.
    Sheet(QPaintDevice &device, double unit);

    QPainter &painter() { return m_painter; }
    double unit() const { return m_unit; } // device units in a millimetre
    QRectF toDevice(const QRectF &mm) const;
    QPointF toDevice(const QPointF &mm) const;

    void setFont(double points, bool bold = false, bool italic = false);
    // One line, cut with an ellipsis when it does not fit the width.
    void line(const QRectF &mm, const QString &text, int align = Qt::AlignLeft,
              const QColor &colour = Qt::black);
    // Text wrapped at word boundaries; returns the height it took, in mm.
    double paragraph(const QRectF &mm, const QString &text, const QColor &colour = Qt::black);
    double paragraphHeight(double width, const QString &text);

    void fill(const QRectF &mm, const QColor &colour);
    void stroke(const QLineF &mm, const QColor &colour, double width,
                Qt::PenStyle style = Qt::SolidLine);
    void frame(const QRectF &mm, const QColor &colour, double width);
    // Lines rising to the right across the area, `step` apart, clipped to it.
    void hatch(const QRectF &mm, const QColor &colour, double width, double step);

    // A new page, with the footer of the one being left.
    void newPage();
    void setFooter(const QString &text) { m_footer = text; }
    // Draws the last footer; call once the last page is done.
    void finish();

private:
    void drawFooter();

    QPagedPaintDevice *m_paged = nullptr;
    QPainter m_painter;
    double m_unit;
    QString m_footer;
    int m_page = 1;
};

} // namespace bilan
