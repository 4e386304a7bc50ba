// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/pdf.h"

#include "bilan/chart.h"
#include "bilan/french.h"
#include "bilan/names.h"
#include "bilan/sheet.h"
#include "bilan/sums.h"
#include "bilan/sumsgrid.h"
#include "bilan/text.h"
#include "bilan/wording.h"
#include "players/invisible.h"

#include <QPdfWriter>

namespace bilan {

namespace {
// Lays out the mental arithmetic report of a class or of chosen pupils in millimetres and draws it
// on a PDF writer or a printer. The public entry points wrap their device in a Sheet and hand it
// to classPages or pupilPages, which give up when the painter is not active. For a class, the
// sorted progress list fixes one order of pupils, shared by the table, the numbered notes and the
// cards. Progress is worked out from full histories, while cells, cards and pupil pages show the
// series cut to the period.
constexpr double contentWidth = pageWidth - 2 * margin;
constexpr double bottomLimit = pageHeight - margin - 2;
constexpr double rowHeight = 6.5;
constexpr double headerHeight = 11;
constexpr double reasonHeight = 5;

constexpr double cardsTop = 34; // under the heading and a legend of three lines
constexpr double cardGap = 3;
constexpr double cardWidth = (contentWidth - cardGap) / 2;
// Five rows of cards with four gaps between them fill the height down to bottomLimit. With two
// columns that makes the ten of cardsPerPage, so the three must change together.
constexpr double cardHeight = (bottomLimit - cardsTop - 4 * cardGap) / 5;
constexpr int barsOnCard = 60;
constexpr int barsOnPage = 120;

const QColor shade{0xf0, 0xf0, 0xf0};
const QColor headerShade{0xdd, 0xe6, 0xf2};
const QColor ruleColour{0xb0, 0xb0, 0xb0};

// Cards run left to right, then down: index 7 gives column 1 and row 3. The index must stay below
// cardsPerPage, or the card falls under the bottom limit.
QRectF card(int indexOnPage)
{
    const int column = indexOnPage % 2;
    const int row = indexOnPage / 2;
    return {margin + column * (cardWidth + cardGap), cardsTop + row * (cardHeight + cardGap),
            cardWidth, cardHeight};
}

QString legend()
{
    return chartLegend();
}

QString pupilTitle(const Pupil &pupil, bool places)
{
    // Both values go in through one arg call, which replaces the markers in a single pass: a name
    // that happens to hold "%2" is printed as it is and does not swallow the place.
    return places ? QStringLiteral("%1 · %2").arg(escaped(pupil.name), escaped(pupil.place))
                  : escaped(pupil.name);
}

// A level without a value shows as "?", which is how pupilProgress leaves it when the file or its
// level cannot be read.
QString levelText(const PupilProgress &progress)
{
    return progress.level ? QString::number(*progress.level) : QStringLiteral("?");
}

// Column widths in millimetres, and which columns hold text rather than
// numbers.
struct Columns
{
    // One width per cell, left to right. The row functions index this list by the position of the
    // heading or cell, so it must be at least as long as the rows drawn with it.
    QList<double> widths;
    // Counted from the left: columns before this index are aligned left, the others centred. Zero
    // centres the whole row.
    qsizetype textColumns = 1;
};

void headerRow(Sheet &sheet, double y, const QStringList &headings, const Columns &columns)
{
    sheet.fill({margin, y, contentWidth, headerHeight}, headerShade);
    sheet.setFont(7.5, true);
    double x = margin;
    for (qsizetype c = 0; c < headings.size(); ++c) {
        // The box is 1 mm narrower than its column on both sides, so that neighbouring headings do
        // not touch. bodyRow uses the same inset, which keeps cells under their headings.
        const QRectF box(x + 1, y, columns.widths[c] - 2, headerHeight);
        sheet.painter().setPen(Qt::black);
        sheet.painter().drawText(sheet.toDevice(box),
                                 (c < columns.textColumns ? Qt::AlignLeft : Qt::AlignHCenter) |
                                     Qt::AlignVCenter | Qt::TextWordWrap,
                                 french(headings[c]));
        x += columns.widths[c];
    }
}

void bodyRow(Sheet &sheet, double y, const QStringList &cells, const Columns &columns, bool shaded)
{
    if (shaded)
        sheet.fill({margin, y, contentWidth, rowHeight}, shade);
    double x = margin;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        // The font is set again for each cell because the first one, the name or the number of the
        // series, differs from the rest.
        sheet.setFont(9, c == 0);
        sheet.line({x + 1, y, columns.widths[c] - 2, rowHeight}, cells[c],
                   c < columns.textColumns ? Qt::AlignLeft : Qt::AlignHCenter);
        x += columns.widths[c];
    }
}

void pageTitle(Sheet &sheet, const QString &title, const QString &subtitle)
{
    sheet.setFont(16, true);
    sheet.line({margin, margin, contentWidth, 8}, title);
    sheet.setFont(10);
    sheet.line({margin, margin + 9, contentWidth, 5}, subtitle, Qt::AlignLeft, Qt::darkGray);
}

// The class table, a row per pupil, continued on further pages as needed;
// under a pupil who needs help, a black mark and the reason in words. Each
// "?" that has an explanation carries the number of its note.
void classTable(Sheet &sheet, const ClassReport &report, const QList<PupilProgress> &progress,
                const Period &period, const QDate &today, const QString &subtitle,
                const QString &together, QStringList &notes)
{
    const bool places = report.severalPlaces;
    // The two layouts differ by the place column: ten widths with it, nine without, and both add
    // up to 180 mm. They have to follow the columns that classHeadings and classCells give for the
    // same value of places.
    const Columns columns{places ? QList<double>{26, 16, 12, 20, 15, 17, 17, 14, 21, 22}
                                 : QList<double>{34, 14, 22, 17, 18, 18, 15, 22, 20},
                          places ? 2 : 1};
    const QStringList headings = classHeadings(places, ClassColumns::Printed);
    pageTitle(sheet, QStringLiteral("Calcul mental — bilan de la classe"), subtitle);
    double y = 33;
    headerRow(sheet, y, headings, columns);
    y += headerHeight;
    sheet.setFont(9, false, true);
    if (report.pupils.isEmpty())
        sheet.line({margin + 1, y, contentWidth, rowHeight},
                   QStringLiteral("Aucun élève inscrit."));
    for (qsizetype i = 0; i < progress.size(); ++i) {
        // The reason wraps under the row: what the detail says makes it long.
        const QString reason = QStringLiteral("À aider (%1)" NO_BREAK_SPACE ": %2")
                                   .arg(needWord(progress[i].need), progress[i].reason);
        // The font must be set before the height is measured, and be the one the reason is drawn
        // with further down; otherwise the room kept would not match the text.
        sheet.setFont(8, false, true);
        const double reasonBox =
            progress[i].needsHelp()
                ? qMax(reasonHeight, sheet.paragraphHeight(contentWidth - 4, reason) + 1.5)
                : 0;
        // Row and reason are measured as one block, so a page break never parts a pupil from the
        // reason. A reason 7 mm high gives a box of 8.5 mm and a block of 15 mm; a short one still
        // gets reasonHeight.
        const double height = rowHeight + reasonBox;
        if (y + height > bottomLimit) {
            sheet.newPage();
            pageTitle(sheet, QStringLiteral("Calcul mental — bilan de la classe (suite)"),
                      subtitle);
            y = 33;
            headerRow(sheet, y, headings, columns);
            y += headerHeight;
        }
        // The progress list is sorted by need, so its position i is not the pupil's position in
        // the report; index leads back to it.
        const Pupil &pupil = report.pupils[progress[i].index];
        QStringList cells =
            classCells(withinPeriod(pupil, period), progress[i], places, periodEnd(period, today),
                       DateForm::French, ClassColumns::Printed);
        if (!pupil.note.isEmpty()) {
            notes.append(pupil.note);
            // The number of the note goes by the first "?" it explains.
            qsizetype marked = places ? 2 : 1;
            // The search starts at the first column after the text ones and stops at the last
            // cell, so a note without any "?" to explain puts its number in that last cell.
            while (marked + 1 < cells.size() && !cells[marked].endsWith(u'?'))
                ++marked;
            cells[marked] += QStringLiteral(" (%1)").arg(notes.size());
        }
        // The shade is painted here and not by bodyRow, which gets false, because it has to cover
        // the reason as well as the row. It comes first, since a later fill would hide the text.
        if (i % 2 == 1)
            sheet.fill({margin, y, contentWidth, height}, shade);
        bodyRow(sheet, y, cells, columns, false);
        if (progress[i].needsHelp()) {
            sheet.fill({margin, y + 0.8, 1.2, height - 1.6}, Qt::black);
            sheet.setFont(8, false, true);
            // This width must equal the one given to paragraphHeight above, or the text could wrap
            // into more lines than the block has room for.
            sheet.paragraph({margin + 3, y + rowHeight - 0.2, contentWidth - 4, reasonBox}, reason);
        }
        y += height;
    }
    sheet.stroke({margin, y, margin + contentWidth, y}, ruleColour, 0.2);

    y += 3;
    sheet.setFont(8);
    y += sheet.paragraph({margin, y, contentWidth, 20}, wording::needsLegend(), Qt::darkGray) + 2;
    // The class's common paragraph needs about 10 mm. Without that room it starts a page that has
    // neither title nor table header, as the table is over.
    if (y + 10 > bottomLimit) {
        sheet.newPage();
        y = margin;
    }
    sheet.setFont(10, true);
    y += sheet.paragraph({margin, y, contentWidth, 10}, together) + 2;
    sheet.setFont(8);
    // Pupils' notes come first, numbered from 1 in the order their markers were given out in the
    // table. The report's own notes follow without a number, turned into sentences with a capital
    // and a full stop.
    QStringList lines;
    for (qsizetype n = 0; n < notes.size(); ++n)
        lines.append(QStringLiteral("(%1) %2").arg(n + 1).arg(notes[n]));
    for (const QString &note : report.notes)
        lines.append(note.left(1).toUpper() + note.mid(1) + u'.');
    for (const QString &line : lines) {
        // A note is measured before it is drawn, so that one which does not fit moves whole to the
        // next page.
        const double height = sheet.paragraphHeight(contentWidth, line);
        if (y + height > bottomLimit) {
            sheet.newPage();
            y = margin;
            sheet.setFont(8);
        }
        y += sheet.paragraph({margin, y, contentWidth, height}, line) + 1;
    }
}

void pupilCard(Sheet &sheet, const QRectF &box, const Pupil &pupil, const PupilProgress &progress,
               bool places, qsizetype noteNumber, const DateSpan &span)
{
    sheet.frame(box, ruleColour, 0.2);
    sheet.setFont(8.5, true);
    // The title starts 2 mm in and is 24 mm narrower than the card, so it ends 22 mm from the
    // right edge, exactly where the level begins.
    sheet.line({box.left() + 2, box.top() + 1.5, box.width() - 24, 5}, pupilTitle(pupil, places));
    sheet.setFont(8);
    sheet.line({box.right() - 22, box.top() + 1.5, 20, 5},
               QStringLiteral("niveau %1").arg(levelText(progress)), Qt::AlignRight);
    // These margins are repeated in cardChart, which tells callers where the drawing lies; change
    // both together.
    const QRectF chart = box.adjusted(2, 8, -2.5, -1.5);
    sheet.setFont(8, false, true);
    // Unreadable is tested before empty: such a pupil may have no series either, and must not be
    // shown as one who has simply not played.
    if (!pupil.readable)
        sheet.line(chart, QStringLiteral("Fichier illisible : voir la note (%1).").arg(noteNumber),
                   Qt::AlignHCenter, Qt::darkGray);
    else if (pupil.series.isEmpty())
        sheet.line(chart, QStringLiteral("Aucune série enregistrée."), Qt::AlignHCenter,
                   Qt::darkGray);
    else
        drawProgress(sheet, chart, pupil, barsOnCard, span);
}

// Builds the line under the name from the parts that are known, joined by dots. Without a readable
// level it comes down to the folder, if shown, "Niveau ?" and the date of the report. The pupil
// passed in must already be cut to the period, since the size of its series is printed as the
// count for the period.
QString pupilSubtitle(const Pupil &pupil, const PupilProgress &progress, bool places,
                      const QDate &today)
{
    QStringList parts;
    if (places)
        parts.append(QStringLiteral("Dossier" NO_BREAK_SPACE ": %1").arg(escaped(pupil.place)));
    parts.append(QStringLiteral("Niveau %1").arg(levelText(progress)));
    if (pupil.readable && progress.level) {
        if (progress.levelSince.isValid())
            parts.append(QStringLiteral("depuis le %1").arg(frenchDate(progress.levelSince)));
        parts.append(wording::seriesCount(progress.seriesAtLevel) + QStringLiteral(" à ce niveau"));
        if (progress.bestPointsAtLevel)
            parts.append(QStringLiteral("meilleurs points à ce niveau" NO_BREAK_SPACE ": %1")
                             .arg(*progress.bestPointsAtLevel));
        parts.append(wording::seriesCount(pupil.series.size()) +
                     QStringLiteral(" dans la période"));
    }
    parts.append(QStringLiteral("bilan du %1").arg(frenchDate(today)));
    return parts.join(QStringLiteral(" · "));
}

// Expects a pupil cut to the period, but progress worked out from the whole history. Header,
// reason and notes push y down by the height they really take, whereas the drawing and the sums
// have places of their own.
void pupilPage(Sheet &sheet, const Pupil &pupil, const PupilProgress &progress,
               const PupilSums &sums, bool places, const DateSpan &span, const QDate &today)
{
    sheet.setFont(16, true);
    sheet.line({margin, margin, contentWidth, 8},
               QStringLiteral("Calcul mental — %1").arg(escaped(pupil.name)));
    // The header wraps rather than lose its end.
    double y = margin + 9;
    sheet.setFont(10);
    y += sheet.paragraph({margin, y, contentWidth, 10},
                         pupilSubtitle(pupil, progress, places, today), Qt::darkGray) +
         1.5;
    // An unreadable pupil gets no reason here, because the note printed below explains it.
    if (progress.needsHelp() && pupil.readable) {
        sheet.setFont(9, true);
        y += sheet.paragraph({margin, y, contentWidth, 10},
                             QStringLiteral("À aider (%1)" NO_BREAK_SPACE ": %2")
                                 .arg(needWord(progress.need), progress.reason)) +
             1.5;
    }
    // With nothing to draw the page ends early, with the note if there is one, and leaves out
    // drawing, sums and history.
    if (!pupil.readable || pupil.series.isEmpty()) {
        sheet.setFont(10, false, true);
        if (pupil.readable) {
            sheet.line({margin, y, contentWidth, 6}, QStringLiteral("Aucune série enregistrée."));
            y += 8;
        }
        sheet.paragraph({margin, y, contentWidth, 20}, pupil.note);
        return;
    }
    sheet.setFont(8);
    sheet.paragraph({margin, pupilChart().top() - 12, contentWidth, 12}, legend(), Qt::darkGray);
    drawProgress(sheet, pupilChart(), pupil, barsOnPage, span);

    y = pupilChart().bottom() + 4;
    sheet.setFont(8.5);
    y += sheet.paragraph({margin, y, contentWidth, 12}, parentsLegend()) + 3;
    if (!pupil.note.isEmpty()) {
        sheet.setFont(9);
        y += sheet.paragraph({margin, y, contentWidth, 10}, pupil.note) + 2;
    }
    // The sums keep the foot of the page; the last series fill what is left.
    const QRectF sumsBox = pupilSumsBox(sums);
    drawSums(sheet, sumsBox, sums);
    const Columns columns{{20, 40, 30, 30, 60}, 0};
    const QList<QStringList> rows = historyRows(pupil, false, DateForm::French);
    // Rows that fit between the text above and the sums, after a 2 mm gap, the 6 mm title and the
    // header. With y at 175 and the sums starting at 240, 46 mm are left, which gives 7 rows of
    // 6.5 mm. The result is never below 1, so the latest series is still listed when room is
    // short.
    const qsizetype fit =
        qMax<qsizetype>(1, qsizetype((sumsBox.top() - 2 - y - 6 - headerHeight) / rowHeight));
    // Skips the oldest rows that do not fit: 30 rows with room for 7 start at index 23, under the
    // title "Les 7 dernières séries sur 30".
    const qsizetype first = qMax<qsizetype>(0, rows.size() - fit);
    sheet.setFont(11, true);
    sheet.line({margin, y, contentWidth, 6}, first == 0
                                                 ? QStringLiteral("Toutes les séries")
                                                 : QStringLiteral("Les %1 dernières séries sur %2")
                                                       .arg(rows.size() - first)
                                                       .arg(rows.size()));
    y += 6;
    headerRow(sheet, y, QStringList{QStringLiteral("N°")} + historyHeadings(false), columns);
    y += headerHeight;
    for (qsizetype i = first; i < rows.size(); ++i) {
        // Numbers count from the first series of the period, not from the first row shown, so the
        // example above prints 24 to 30.
        bodyRow(sheet, y, QStringList{QString::number(i + 1)} + rows[i], columns, i % 2 == 1);
        y += rowHeight;
    }
}
} // namespace

QRectF cardChart(int indexOnPage)
{
    return card(indexOnPage).adjusted(2, 8, -2.5, -1.5);
}

// The bottom edge is fixed at bottomLimit and the top rises with the height of the sums, which
// leaves fewer history rows in pupilPage.
QRectF pupilSumsBox(const PupilSums &sums)
{
    const double height = sumsHeight(sums);
    return {margin, bottomLimit - height, contentWidth, height};
}

QRectF pupilChart()
{
    // Below a header of two lines, a reason of two and the legend.
    return {margin, 58, contentWidth, 100};
}

namespace {
QString footerText(const Period &period, const QDate &today)
{
    return QStringLiteral("Calcul mental · bilan du %1 · période" NO_BREAK_SPACE ": %2")
        .arg(frenchDate(today), wording::periodText(period.from, period.to));
}

// The days the drawings span: from the period's start, or the first series
// when it is open, to the period's end (today when it is open), so that
// weeks without playing show.
DateSpan drawnSpan(const QList<Pupil> &pupils, const Period &period, const QDate &today)
{
    DateSpan span = spanOf(pupils);
    // A start set by the teacher replaces the first series' date even when it is earlier, so that
    // idle weeks at the beginning stay visible.
    if (period.from.isValid())
        span.first = period.from;
    const QDate end = periodEnd(period, today);
    // With an open end, a series dated after today still stretches the span and stays in the
    // drawing. A closed end, or a list without dated series, uses the end of the period as it is.
    span.last = period.to.isValid() || !span.last.isValid() ? end : qMax(span.last, end);
    // A period that begins after today would give an end before its start; the end is then raised
    // to the start. With no start at all the span keeps its invalid first day.
    if (span.first.isValid())
        span.last = qMax(span.first, span.last);
    return span;
}
bool classPages(Sheet &sheet, const ClassReport &report, const Period &period, const QDate &today)
{
    if (!sheet.painter().isActive())
        return false;
    sheet.setFooter(footerText(period, today));
    const qsizetype count = report.pupils.size();
    const QString subtitle =
        QStringLiteral("Bilan du %1 · %2 élève%3 · période" NO_BREAK_SPACE ": %4")
            .arg(frenchDate(today))
            .arg(count)
            .arg(count > 1 ? QStringLiteral("s") : QString())
            .arg(wording::periodText(period.from, period.to));
    // Sorted with those who need help first. The pupils list below is filled in this same order,
    // so pupils[i] and progress[i] are the same pupil.
    const QList<PupilProgress> progress = classProgress(report, period, today);
    QList<Pupil> pupils;
    for (const PupilProgress &p : progress)
        pupils.append(withinPeriod(report.pupils[p.index], period));
    const QList<PupilSums> sums = classSums(report, period);
    QStringList notes;
    classTable(sheet, report, progress, period, today, subtitle, togetherText(sums), notes);

    // One span for the whole class, so that a given date lies at the same place on each card and
    // cards can be compared.
    const DateSpan span = drawnSpan(pupils, period, today);
    qsizetype noteNumber = 0;
    for (qsizetype i = 0; i < pupils.size(); ++i) {
        // Position on the current page: the twelfth pupil, i = 11, is card 1 of the second page of
        // cards. Zero opens a new page, also for the first pupil, since the table comes before.
        const int onPage = int(i % cardsPerPage);
        if (onPage == 0) {
            sheet.newPage();
            sheet.setFont(13, true);
            sheet.line({margin, margin, contentWidth, 7},
                       QStringLiteral("Les progrès de chaque élève"));
            sheet.setFont(8);
            sheet.paragraph({margin, margin + 7.5, contentWidth, 11}, legend(), Qt::darkGray);
        }
        // Counts notes by the same rule and in the same order as classTable, which is what makes
        // the number on an unreadable pupil's card match the list of notes.
        if (!pupils[i].note.isEmpty())
            ++noteNumber;
        pupilCard(sheet, card(onPage), pupils[i], progress[i], report.severalPlaces, noteNumber,
                  span);
    }
    sheet.finish();
    return true;
}

bool pupilPages(Sheet &sheet, const ClassReport &report, const QList<Pupil> &pupils,
                const Period &period, const QDate &today)
{
    if (!sheet.painter().isActive())
        return false;
    sheet.setFooter(footerText(period, today));
    // Taken from the whole report and not from the chosen pupils, so a single pupil's page
    // measures absences against the class, as the class table does.
    const ClassDays play = classDays(report, period, today);
    for (qsizetype i = 0; i < pupils.size(); ++i) {
        // The device already starts on a first page; a new one here would leave it blank.
        if (i > 0)
            sheet.newPage();
        // The cut copy is for display. pupilProgress gets the full pupil, as it needs series
        // before the period to date the level and series after it to know the level at its end.
        const Pupil pupil = withinPeriod(pupils[i], period);
        pupilPage(sheet, pupil, pupilProgress(pupils[i], period, today, play),
                  pupilSums(pupils[i], period), report.severalPlaces,
                  drawnSpan({pupil}, period, today), today);
    }
    sheet.finish();
    return true;
}
} // namespace

bool writeClassPdf(QIODevice *device, const ClassReport &report, const Period &period,
                   const QDate &today)
{
    QPdfWriter writer(device);
    writer.setTitle(QStringLiteral("Bilan de la classe"));
    // Declared after the writer so that it is destroyed before it; a sheet must not outlive the
    // device it draws on.
    Sheet sheet(writer);
    return classPages(sheet, report, period, today);
}

bool printClass(QPagedPaintDevice &device, const ClassReport &report, const Period &period,
                const QDate &today)
{
    // The caller owns the device and sets up its pages; the same classPages runs as for the PDF,
    // so both outputs agree.
    Sheet sheet(device);
    return classPages(sheet, report, period, today);
}

bool writePupilPdf(QIODevice *device, const ClassReport &report, const QList<Pupil> &pupils,
                   const Period &period, const QDate &today)
{
    QPdfWriter writer(device);
    // The document title names the pupil when there is just one, and speaks of the pupils in
    // general for several or none.
    writer.setTitle(pupils.size() == 1 ? QStringLiteral("Bilan de %1").arg(escaped(pupils[0].name))
                                       : QStringLiteral("Bilan de chaque élève"));
    Sheet sheet(writer);
    return pupilPages(sheet, report, pupils, period, today);
}

bool printPupils(QPagedPaintDevice &device, const ClassReport &report, const QList<Pupil> &pupils,
                 const Period &period, const QDate &today)
{
    Sheet sheet(device);
    return pupilPages(sheet, report, pupils, period, today);
}

} // namespace bilan
