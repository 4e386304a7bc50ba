// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/sumsgrid.h"

#include "bilan/wording.h"
#include "players/invisible.h"

namespace bilan {

namespace {
// Lays out and draws a pupil's sums in millimetres: two addition tables side by side, then the
// legend and the sums in words to their right. The constants here and sumCellSide fix the whole
// layout, and sumCell() alone turns a key into a place, for the drawing as for outside callers.
// drawSums() goes from the title to the tables to the right-hand column, and drawShape() serves
// both the cells and the legend samples, so the two cannot differ in shape. sumsHeight() repeats
// the same sizes and has to change with them.
constexpr double titleHeight = 7;
constexpr double labelHeight = 4;
constexpr double tableGap = 5.5;
constexpr int tableSide = 7; // the headings, then the cards 0 to 5
constexpr double tableWidth = tableSide * sumCellSide;
// Both tables, the gap between them and 8 mm more: 77 + 5.5 + 8 puts the legend 90.5 mm from the
// left of the box.
constexpr double legendLeft = 2 * tableWidth + tableGap + 8;
constexpr double legendRow = 4.6;
constexpr double sample = 3.6;
const QColor ruleColour{0x90, 0x90, 0x90};

double tableLeft(const QRectF &box, bool threeCards)
{
    // The three-card table starts 38.5 + 5.5 = 44 mm further right than the two-card one.
    return box.left() + (threeCards ? tableWidth + tableGap : 0);
}

double headingTop(const QRectF &box)
{
    return box.top() + titleHeight + labelHeight;
}

void drawShape(Sheet &sheet, const QRectF &cell, Knowing knowing)
{
    // Half a millimetre is kept free on each side, so that the shape does not touch the frame.
    const QRectF inner = cell.adjusted(0.5, 0.5, -0.5, -0.5);
    switch (knowing) {
    case Knowing::ByHeart:
        sheet.fill(inner, byHeartColour);
        break;
    case Knowing::Counting:
        sheet.hatch(inner, countingColour, 0.45, 1.3);
        break;
    case Knowing::Wrong:
        sheet.stroke({inner.topLeft(), inner.bottomRight()}, wrongColour, 0.7);
        sheet.stroke({inner.bottomLeft(), inner.topRight()}, wrongColour, 0.7);
        break;
    case Knowing::Unseen:
        break;
    }
    // Drawn for every knowing; for Unseen the frame is all there is.
    sheet.frame(cell, ruleColour, 0.2);
}

void drawTable(Sheet &sheet, const QRectF &box, const PupilSums &sums, bool threeCards)
{
    const double left = tableLeft(box, threeCards);
    const double top = headingTop(box);
    sheet.setFont(8, true);
    // The label gets 10 mm more than the table's width, since Sheet::line() cuts a text that does
    // not fit.
    sheet.line({left, box.top() + titleHeight, tableWidth + 10, labelHeight},
               threeCards ? QStringLiteral("Trois cartes (la 3e vide)")
                          : QStringLiteral("Deux cartes"));
    sheet.setFont(8);
    sheet.line({left, top, sumCellSide, sumCellSide}, QStringLiteral("+"), Qt::AlignHCenter,
               Qt::darkGray);
    // Row and column 0 of the grid hold the headings, so card 0 is at position 1: hence value + 1
    // here and the same shift in sumCell().
    for (qint32 value = 0; value <= 5; ++value) {
        const QString digit = QString::number(value);
        sheet.line({left + (value + 1) * sumCellSide, top, sumCellSide, sumCellSide}, digit,
                   Qt::AlignHCenter);
        sheet.line({left, top + (value + 1) * sumCellSide, sumCellSide, sumCellSide}, digit,
                   Qt::AlignHCenter);
    }
    // A sum never answered comes back as an empty cell and still gets its frame. Pairs of cards
    // that no level can draw are left blank.
    for (const SumKey &key : drawableSums())
        if (key.threeCards == threeCards)
            drawShape(sheet, sumCell(box, key), sums.cell(key).knowing());
}
} // namespace

double sumsHeight(const PupilSums &sums)
{
    // With detail, 7 + 4 + 38.5 + 1 = 50.5 mm; the right-hand column has to fit in that height.
    return sums.hasDetail() ? titleHeight + labelHeight + tableSide * sumCellSide + 1 : 7;
}

QRectF sumCell(const QRectF &box, const SumKey &key)
{
    // For 3+4 at two cards, the cell starts 5 × 5.5 = 27.5 mm from the left and 11 + 4 × 5.5 = 33
    // mm from the top of the box.
    return {tableLeft(box, key.threeCards) + (key.second + 1) * sumCellSide,
            headingTop(box) + (key.first + 1) * sumCellSide, sumCellSide, sumCellSide};
}

QStringList sumsLegend()
{
    // The entries have to stay in the order of the shapes in drawSums(), which pairs them by
    // index. The limit in seconds is a whole-number division, so a quickMs that is not a multiple
    // of 1000 would be shown rounded down.
    return {QStringLiteral("%1" NO_BREAK_SPACE
                           ": juste sans regarder, en moins de %2" NO_BREAK_SPACE "s")
                .arg(knowingWord(Knowing::ByHeart))
                .arg(quickMs / 1000),
            QStringLiteral("%1" NO_BREAK_SPACE ": juste en regardant, ou lentement")
                .arg(knowingWord(Knowing::Counting)),
            QStringLiteral("%1" NO_BREAK_SPACE ": faux une fois sur trois ou plus")
                .arg(knowingWord(Knowing::Wrong)),
            QStringLiteral("%1 dans la période").arg(knowingWord(Knowing::Unseen))};
}

void drawSums(Sheet &sheet, const QRectF &box, const PupilSums &sums)
{
    if (!sums.hasDetail()) {
        sheet.setFont(9, false, true);
        sheet.line(
            {box.left(), box.top(), box.width(), 6},
            QStringLiteral("Les sommes" NO_BREAK_SPACE ": %1.").arg(missingDetailText(sums)));
        return;
    }
    sheet.setFont(10, true);
    sheet.line({box.left(), box.top(), box.width(), 6},
               QStringLiteral("Les sommes · %1 détaillées").arg(wording::seriesCount(sums.series)));
    drawTable(sheet, box, sums, false);
    drawTable(sheet, box, sums, true);

    const double left = box.left() + legendLeft;
    double y = box.top() + titleHeight;
    const Knowing shapes[] = {Knowing::ByHeart, Knowing::Counting, Knowing::Wrong, Knowing::Unseen};
    const QStringList legend = sumsLegend();
    sheet.setFont(8);
    for (int i = 0; i < 4; ++i) {
        // The sample is centred in its row: (4.6 - 3.6) / 2 leaves 0.5 mm above and below.
        drawShape(sheet, {left, y + (legendRow - sample) / 2, sample, sample}, shapes[i]);
        sheet.line({left + sample + 1.5, y, box.right() - left - sample - 1.5, legendRow},
                   legend[i]);
        y += legendRow;
    }
    y += 1.5;
    for (const QString &line : sumsInWords(sums)) {
        const QRectF area(left, y, box.right() - left, box.bottom() - y);
        // Under 3 mm there is no room for another line, so the remaining ones are dropped. In a
        // box of 50.5 mm the words start at 26.9 mm, which leaves them 23.6 mm.
        if (area.height() < 3)
            break;
        y += sheet.paragraph(area, line) + 0.8;
    }
}

} // namespace bilan
