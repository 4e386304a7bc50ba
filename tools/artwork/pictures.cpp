// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <random>
#include <span>
#include <vector>

namespace artwork {
namespace {

// Colours the game relies on; they must stay exact.
constexpr QRgb kCardFace = qRgb(255, 252, 252);
constexpr QRgb kCoverFrame = qRgb(213, 255, 0);
constexpr QRgb kClosedCover = qRgb(226, 255, 0);
// An alpha of 215 out of 255 lets about 16% of the card through; the 148 of the light pane lets
// about 42% through.
constexpr QRgb kPane = qRgba(235, 235, 186, 215);
constexpr QRgb kLightPane = qRgba(255, 255, 255, 148);

constexpr int kTile = 240;        // card and cover side at scale 1
constexpr int kCoverBorder = 16;  // cover frame width at scale 1
constexpr double kDotRadius = 22; // at scale 1

// Dot centres on a 240-wide card, as on a die.
constexpr QPoint kTopLeft{60, 60}, kTopRight{180, 60}, kCentre{120, 120}, kBottomLeft{60, 180},
    kBottomRight{180, 180};

// The span points into static storage, so it stays valid after the call. A count outside 0 to 5,
// negative ones included, makes at() throw.
std::span<const QPoint> dotLayout(int dots)
{
    static const std::array<std::vector<QPoint>, 6> layouts{{
        {},
        {kCentre},
        {kTopLeft, kBottomRight},
        {kTopLeft, kCentre, kBottomRight},
        {kTopLeft, kTopRight, kBottomLeft, kBottomRight},
        {kTopLeft, kTopRight, kCentre, kBottomLeft, kBottomRight},
    }};
    return layouts.at(static_cast<std::size_t>(dots));
}

// Uniform number in [0, 1) taken straight from the Mersenne twister, whose
// output is fixed by the standard; the standard distributions are not.
double unit(std::mt19937 &rng)
{
    // Divides a 32-bit output by 2^32, so the largest one, 4294967295, still lands just below 1.
    // Each call moves the generator on by one step.
    return rng() / 4294967296.0;
}

// Smooth closed outline through `points` (Catmull-Rom turned into Béziers).
QPainterPath smoothShape(std::span<const QPointF> points)
{
    // There must be at least one point: the first is read directly and the count serves as a
    // divisor.
    const auto n = points.size();
    auto at = [&](std::size_t i) { return points[i % n]; };
    QPainterPath path(points[0]);
    for (std::size_t i = 0; i < n; ++i) {
        // The index is unsigned, so the previous point is reached by adding n - 1: for i = 0 that
        // is the last point, not an underflow.
        const QPointF p0 = at(i + n - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // The control points lie a sixth of the way along the chord between the neighbours. With
        // p0 (0,0), p1 (6,0) and p2 (12,6), the first is (6,0) + (2,1) = (8,1). The last curve
        // ends on points[0], which closes the outline.
        path.cubicTo(p1 + (p2 - p0) / 6, p2 - (p3 - p1) / 6, p2);
    }
    path.closeSubpath();
    return path;
}

QFont serifFont(int pixelSize, bool bold, bool italic)
{
    QFont font;
    // Families are tried in this order, and the style hint guides the choice if none is installed.
    // Letter shapes, and so the pictures with text, depend on the font found.
    font.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"),
                      QStringLiteral("Times New Roman")});
    font.setStyleHint(QFont::Serif);
    // Pixels rather than points, so that the size doesn't depend on the screen's resolution.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Outline of `text` centred on `centre`.
QPainterPath centredText(const QString &text, const QFont &font, QPointF centre)
{
    // The text is first laid out from the baseline origin, then moved by the middle of its
    // bounding box. This centres the drawn shapes themselves, not the line height with its unused
    // room.
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path.translated(centre - path.boundingRect().center());
}

// Paints the map emblem into the 126 x 126 square at the painter's origin.
void paintLogo(QPainter &p, bool lettering)
{
    // Coordinates here are fixed, so callers scale the painter beforehand. The pen and brush are
    // left changed on return.
    const QRectF square(0, 0, 126, 126);

    QLinearGradient sea(0, 0, 0, 126);
    sea.setColorAt(0, QColor(58, 140, 214));
    sea.setColorAt(1, QColor(24, 88, 160));
    p.fillRect(square, sea);

    p.setPen(QPen(QColor(255, 255, 255, 45), 0.8));
    for (int v = 21; v < 126; v += 21) {
        p.drawLine(QPointF(v, 0), QPointF(v, 126));
        p.drawLine(QPointF(0, v), QPointF(126, v));
    }

    static const std::vector<std::vector<QPointF>> lands{
        {{10, 32}, {16, 22}, {24, 14}, {34, 12}, {40, 16}, {48, 13}, {56, 20}, {55, 28}, {60, 34},
         {54, 40}, {58, 46}, {63, 50}, {60, 58}, {52, 60}, {47, 66}, {42, 74}, {36, 80}, {30, 82},
         {27, 74}, {21, 70}, {14, 64}, {17, 56}, {12, 50}, {16, 44}, {8, 40}},
        {{74, 24},  {80, 16},  {88, 12},  {96, 16},  {104, 14}, {112, 22}, {114, 32},
         {108, 38}, {112, 46}, {104, 50}, {102, 58}, {106, 64}, {98, 70},  {90, 68},
         {86, 62},  {80, 58},  {82, 50},  {74, 46},  {70, 38},  {76, 32}},
        {{62, 80}, {68, 74}, {76, 76}, {84, 72}, {88, 78}, {84, 86}, {74, 88}, {66, 87}},
        {{98, 80}, {104, 76}, {110, 80}, {108, 87}, {101, 88}},
        {{48, 82}, {53, 79}, {56, 84}, {51, 87}},
    };
    // The outlines become one path, so that strokes and fill treat the land as a whole. A path
    // fills by the odd-even rule by default: where two outlines overlapped, the sea would show
    // through.
    QPainterPath land;
    for (const auto &outline : lands)
        land.addPath(smoothShape(outline));

    // Order matters: wide pale shallows, then the narrower sand, then the green. A stroke is
    // centred on the coastline and the fill covers its inner half, leaving about 3 units of
    // shallows, of which the inner 1.2 are sand.
    p.strokePath(land,
                 QPen(QColor(150, 210, 245, 150), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.strokePath(land,
                 QPen(QColor(240, 226, 168), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QLinearGradient green(0, 10, 0, 90);
    green.setColorAt(0, QColor(132, 198, 92));
    green.setColorAt(1, QColor(76, 152, 58));
    p.fillPath(land, green);

    // Hills and forests, kept inside the coastline.
    p.save();
    p.setClipPath(land);
    struct Relief
    {
        QPointF at;
        double radius;
        QColor colour;
    };
    static const std::array<Relief, 6> reliefs{{
        {{34, 34}, 13, QColor(186, 160, 96, 170)},
        {{38, 31}, 6, QColor(122, 92, 52, 150)},
        {{95, 33}, 10, QColor(46, 112, 44, 170)},
        {{28, 62}, 9, QColor(46, 112, 44, 150)},
        {{92, 56}, 7, QColor(186, 160, 96, 150)},
        {{76, 81}, 5, QColor(46, 112, 44, 140)},
    }};
    p.setPen(Qt::NoPen);
    // Each spot fades to nothing at its radius, so the ellipse shows no edge. The gradient uses
    // the same coordinates as the ellipse and needs no translation.
    for (const auto &r : reliefs) {
        QRadialGradient spot(r.at, r.radius);
        spot.setColorAt(0, r.colour);
        spot.setColorAt(1, Qt::transparent);
        p.setBrush(spot);
        p.drawEllipse(r.at, r.radius, r.radius);
    }
    // Drops the clip to the land; otherwise the ribbon and the borders would be cut off at the
    // coast.
    p.restore();

    if (lettering) {
        const QRectF ribbon(10, 95, 106, 25);
        p.setPen(QPen(QColor(120, 86, 40), 1.2));
        p.setBrush(QColor(248, 238, 204));
        p.drawRoundedRect(ribbon, 6, 6);
        p.fillPath(
            centredText(QStringLiteral("Tivrel"), serifFont(22, true, false), ribbon.center()),
            QColor(20, 54, 104));
    }

    // Without this the rectangles below would be filled with the current brush and hide the map.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(16, 50, 96), 4));
    // A 4-wide pen on a line inset by 2 covers units 0 to 4 from the edge; the thin line after it
    // covers 4 to 5, so the two touch without overlapping.
    p.drawRect(square.adjusted(2, 2, -2, -2));
    p.setPen(QPen(QColor(240, 226, 168), 1));
    p.drawRect(square.adjusted(4.5, 4.5, -4.5, -4.5));
}

// A card seen through an open cover, shrunk to `frame` (device pixels). The
// frame is drawn thicker than on the real cover so that it still reads at
// icon sizes; the dots are laid out on the visible part of the card.
void paintSmallCard(QPainter &p, const QRectF &frame, int dots, double border)
{
    const QRectF card = frame.adjusted(border, border, -border, -border);
    p.fillRect(frame, QColor(kCoverFrame));
    p.fillRect(card, QColor(kCardFace));
    // Converts the 240-wide card layout to the visible area. In the 99-pixel icon a 38-pixel frame
    // with a border of 5 leaves 28, so a dot at 60 falls 7 pixels in and its radius is about 4.
    const double unitSize = card.width() / kTile;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QPoint dot : dotLayout(dots))
        p.drawEllipse(card.topLeft() + QPointF(dot) * unitSize, 34 * unitSize, 34 * unitSize);
}

} // namespace

QImage cardFace(int dots, int scale)
{
    // The dot positions are multiplied here instead of scaling the painter, so that the half-pixel
    // shift stays half a device pixel at scale 2: the dot at 60 is centred on 120.5.
    QImage image(kTile * scale, kTile * scale, QImage::Format_RGB32);
    image.fill(kCardFace);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const double radius = kDotRadius * scale;
    for (const QPoint dot : dotLayout(dots)) {
        // Centre the disc on the middle of the pixel at the nominal position.
        const QPointF centre(dot.x() * scale + 0.5, dot.y() * scale + 0.5);
        p.drawEllipse(centre, radius, radius);
    }
    return image;
}

QImage cover(Cover kind, int scale)
{
    QRgb inside = 0;
    switch (kind) {
    case Cover::Closed:
        inside = kClosedCover;
        break;
    case Cover::Open:
        inside = qRgba(0, 0, 0, 0);
        break;
    case Cover::Pane:
        inside = kPane;
        break;
    case Cover::LightPane:
        inside = kLightPane;
        break;
    }

    const int side = kTile * scale;
    const int border = kCoverBorder * scale;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(inside); // raw non-premultiplied value, exact

    // The second rectangle lies inside the first, so the odd-even rule fills only the ring between
    // them and the inside keeps its exact value. Whole-pixel edges need no antialiasing.
    QPainterPath frame;
    frame.addRect(0, 0, side, side);
    frame.addRect(border, border, side - 2 * border, side - 2 * border);
    QPainter p(&image);
    p.fillPath(frame, QColor(kCoverFrame));
    return image;
}

QImage startButton(int scale)
{
    // Painted premultiplied, the format QPainter blends in most directly, and converted to plain
    // ARGB once finished.
    QImage image(240 * scale, 128 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);

    QPainterPath outer;
    outer.addRoundedRect(QRectF(0, 0, 240, 128), 14, 14);
    QLinearGradient green(0, 0, 0, 128);
    green.setColorAt(0, QColor(44, 104, 52));
    green.setColorAt(1, QColor(18, 62, 28));
    p.fillPath(outer, green);

    QPainterPath inner;
    const QRectF face(6, 6, 228, 116);
    inner.addRoundedRect(face, 9, 9);
    p.save();
    // Keeps the blotches, grain and gloss within the rounded face, leaving the 6-unit green rim
    // untouched.
    p.setClipPath(inner);
    p.fillRect(face, QColor(196, 192, 202));

    // Mottled background: soft blotches of grey, violet and yellow.
    std::mt19937 rng(1789u);
    static const std::array<QColor, 6> palette{
        QColor(150, 148, 158), QColor(214, 212, 218), QColor(152, 112, 196),
        QColor(186, 152, 222), QColor(244, 222, 96),  QColor(236, 200, 70),
    };
    p.setPen(Qt::NoPen);
    // The blotches and the grain draw from one generator, so adding or removing a single draw
    // changes everything painted after it.
    for (int i = 0; i < 110; ++i) {
        // Centres range from -5 to 245 across and -5 to 133 down, so the mottling runs over the
        // edges and the clip trims it.
        const QPointF at(unit(rng) * 250 - 5, unit(rng) * 138 - 5);
        const double radius = 8 + unit(rng) * 24;
        const double stretch = 0.55 + unit(rng) * 0.7;
        // Half a turn covers all directions, since an ellipse looks the same after 180 degrees.
        const double angle = unit(rng) * 180;
        QColor colour = palette[rng() % palette.size()];
        // Gives an alpha from 90 to 179; the gradient halves it at 55% of the radius for a soft
        // edge.
        colour.setAlpha(90 + static_cast<int>(unit(rng) * 90));
        QRadialGradient blotch(QPointF(0, 0), radius);
        blotch.setColorAt(0, colour);
        blotch.setColorAt(0.55,
                          QColor(colour.red(), colour.green(), colour.blue(), colour.alpha() / 2));
        blotch.setColorAt(1, Qt::transparent);
        // Saved and restored per blotch so that the transforms don't pile up. They apply to the
        // shape in reverse order: it is squashed, then turned, then moved into place.
        p.save();
        p.translate(at);
        p.rotate(angle);
        p.scale(1, stretch);
        p.setBrush(blotch);
        p.drawEllipse(QPointF(0, 0), radius, radius);
        p.restore();
    }
    for (int i = 0; i < 500; ++i) { // fine grain
        const QPointF at(unit(rng) * 240, unit(rng) * 128);
        const int shade = rng() % 2 ? 255 : 60;
        p.setBrush(QColor(shade, shade, shade, 28 + static_cast<int>(rng() % 30)));
        p.drawEllipse(at, 0.5 + unit(rng) * 0.9, 0.5 + unit(rng) * 0.9);
    }

    // Soft gloss at the top, shade at the bottom.
    QLinearGradient gloss(0, 6, 0, 122);
    // Between 0.45 and 0.8 the overlay is fully transparent, so the middle of the face, from about
    // y = 58 to 99, keeps its colours.
    gloss.setColorAt(0, QColor(255, 255, 255, 90));
    gloss.setColorAt(0.45, QColor(255, 255, 255, 0));
    gloss.setColorAt(0.8, QColor(0, 0, 0, 0));
    gloss.setColorAt(1, QColor(0, 0, 0, 50));
    p.fillRect(face, gloss);

    const QPainterPath word =
        centredText(QStringLiteral("Commencer"), serifFont(38, true, true), face.center());
    // Drawn from back to front: an offset shadow, a light halo, then the dark letters, which cover
    // the inner half of the halo.
    p.fillPath(word.translated(1.2, 1.8), QColor(0, 0, 0, 70));
    p.strokePath(word,
                 QPen(QColor(255, 253, 236, 180), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(word, QColor(34, 22, 56));
    // The clip has to go before the outlines are stroked: they straddle the edge of the face, and
    // the clip would cut away their outer half.
    p.restore();

    p.strokePath(inner, QPen(QColor(10, 40, 16), 1.2));
    p.strokePath(outer.translated(0, 0.6), QPen(QColor(255, 255, 255, 50), 1.0));
    // Painting is ended before the image is read for conversion.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage publisherLogo(int scale)
{
    QImage image(126 * scale, 126 * scale, QImage::Format_RGB32);
    // RGB32 has no transparency, so the image starts from a defined opaque colour.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    paintLogo(p, true);
    return image;
}

QImage appIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Layout on a 99-unit grid, snapped to whole pixels so edges stay crisp.
    const double k = size / 99.0;
    auto snap = [k](double v) { return std::round(v * k); };
    // Rounds both corners rather than the size, so boxes sharing a grid line meet on the same
    // pixel, but width and height may differ by one. At 48 pixels box(7, 8, 38, 38) runs from 3 to
    // 22 across and 4 to 22 down: 19 by 18.
    auto box = [&](double x, double y, double w, double h) {
        return QRectF(QPointF(snap(x), snap(y)), QPointF(snap(x + w), snap(y + h)));
    };

    QPainterPath screen;
    screen.addRoundedRect(QRectF(0, 0, size, size), 17 * k, 17 * k);
    QLinearGradient green(0, 0, 0, size);
    green.setColorAt(0, QColor(30, 110, 56));
    green.setColorAt(1, QColor(10, 66, 32));
    p.fillPath(screen, green);

    // At least one pixel, so the frame can't vanish in a tiny icon. It comes to 2 at size 48 and
    // 12 at size 256.
    const double border = std::max(1.0, snap(4.5));
    paintSmallCard(p, box(7, 8, 38, 38), 3, border);
    paintSmallCard(p, box(54, 8, 38, 38), 2, border);

    // "+" between the two cards.
    const QPointF plus(snap(49.5), snap(27));
    const double reach = snap(3.5), thickness = std::max(1.0, snap(2.4));
    p.fillRect(QRectF(plus.x() - reach, plus.y() - thickness / 2, 2 * reach, thickness),
               QColor(kCardFace));
    p.fillRect(QRectF(plus.x() - thickness / 2, plus.y() - reach, thickness, 2 * reach),
               QColor(kCardFace));

    // The answer, still under its closed cover.
    const QRectF hidden = box(7, 53, 38, 38);
    p.fillRect(hidden, QColor(kCoverFrame));
    p.fillRect(hidden.adjusted(border, border, -border, -border), QColor(kClosedCover));
    // The question mark follows the icon size but never goes below 8 pixels; at 48 it is 12 pixels
    // high.
    p.fillPath(centredText(QStringLiteral("?"), serifFont(std::max(8, int(snap(24))), true, false),
                           hidden.center()),
               QColor(40, 96, 30));

    // The publisher's logo in the other corner.
    const QRectF logo = box(54, 53, 38, 38);
    p.save();
    QPainterPath rounded;
    rounded.addRoundedRect(logo, 4 * k, 4 * k);
    // Set before the painter is moved and scaled, because the rounded rectangle is in icon pixels
    // while paintLogo works in its own 126-unit square.
    p.setClipPath(rounded);
    p.translate(logo.topLeft());
    p.scale(logo.width() / 126.0, logo.height() / 126.0);
    // The name is left out where it would be too small to read. At size 99 the logo is 38 pixels
    // wide and has none; at 128 it is 49 and gets its ribbon.
    paintLogo(p, logo.width() >= 40);
    p.restore();

    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace artwork
