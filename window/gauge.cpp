// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The score gauge: a purple box whose lime bar rises with the seconds of the
// series, with the points written over it.
#include "window/tform1.h"

#include "engine/rules.h"
#include "window/widgets.h"

#include <QPainter>

namespace {
QColor fromBgr(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Fills the rectangle between two corners (in either order) with the brush and
// outlines it inside its edges with the pen; nothing when it is empty.
void rectangle(QPainter &p, int x1, int y1, int x2, int y2, const QColor &brush, const QColor &pen,
               int penWidth)
{
    if (x1 == x2 || y1 == y2)
        return;
    const QRect r(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2) - 1, qMax(y1, y2) - 1));
    p.fillRect(r, pen);
    const QRect inner = r.adjusted(penWidth, penWidth, -penWidth, -penWidth);
    if (inner.isValid())
        p.fillRect(inner, brush);
}

const QFont &scoreFont()
{
    static const QFont font = [] {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(48);
        f.setBold(true);
        return f;
    }();
    return font;
}
} // namespace

void TForm1::gaugeProgress(qint32 n)
{
    const int W = ui.gauge->width();
    const int H = ui.gauge->height();
    const qreal ratio = devicePixelRatioF();
    if (gaugeBitmap.isNull() || gaugeBitmap.devicePixelRatio() != ratio) {
        gaugeBitmap = QImage(QSize(W, H) * ratio, QImage::Format_RGB32);
        gaugeBitmap.setDevicePixelRatio(ratio);
        gaugeBitmap.fill(Qt::white);
    }
    {
        QPainter p(&gaugeBitmap);
        rectangle(p, 0, 0, W, H, fromBgr(g.couleurJauge), fromBgr(0x00008000), 3);
        rectangle(p, 2, gaugeBarTop(H, n), W - 2, H - 2, fromBgr(0x0000FF00), fromBgr(0x000000FF),
                  1);
    }
    ui.gauge->setImage(gaugeBitmap);
}

void TForm1::lescore(qint32 p)
{
    const QString text = QString::number(p);
    const QFontMetrics metrics(scoreFont());
    const int tw = metrics.horizontalAdvance(text);
    const int th = metrics.height();
    gaugeProgress(g.compteur);
    {
        QPainter painter(&gaugeBitmap);
        painter.setFont(scoreFont());
        painter.setPen(fromBgr(0x00000000));
        const int W = ui.gauge->width();
        const int H = ui.gauge->height();
        painter.drawText(QPoint((W - tw) / 2, (H - th) / 2 + metrics.ascent()), text);
    }
    ui.gauge->setImage(gaugeBitmap);
}
