#include "pdf.h"

#include "chart.h"
#include "french.h"
#include "names.h"
#include "sheet.h"
#include "text.h"

#include <QPdfWriter>

namespace bilan {

namespace {
constexpr double contentWidth = pageWidth - 2 * margin;
constexpr double bottomLimit = pageHeight - margin - 2;
constexpr double rowHeight = 6.5;
constexpr double headerHeight = 10;

constexpr double cardsTop = 32;
constexpr double cardGap = 3;
constexpr double cardWidth = (contentWidth - cardGap) / 2;
constexpr double cardHeight = (bottomLimit - cardsTop - 4 * cardGap) / 5;
constexpr int barsOnCard = 60;
constexpr int barsOnPage = 120;

const QColor shade{0xf0, 0xf0, 0xf0};
const QColor headerShade{0xdd, 0xe6, 0xf2};
const QColor ruleColour{0xb0, 0xb0, 0xb0};

QRectF card(int indexOnPage)
{
    const int column = indexOnPage % 2;
    const int row = indexOnPage / 2;
    return {margin + column * (cardWidth + cardGap), cardsTop + row * (cardHeight + cardGap),
            cardWidth, cardHeight};
}

QString legend()
{
    return QStringLiteral(
        "En haut, en orange : le niveau jou\u00e9 \u00e0 chaque s\u00e9rie. En bas : les "
        "points de chaque s\u00e9rie, en vert quand elle a fait passer l'\u00e9l\u00e8ve au "
        "niveau suivant ; la ligne rouge marque les 10 points.");
}

QString pupilTitle(const Pupil &pupil, bool places)
{
    return places ? QStringLiteral("%1 \u00b7 %2").arg(escaped(pupil.name), escaped(pupil.place))
                  : escaped(pupil.name);
}

QString levelText(const Pupil &pupil)
{
    return pupil.readable && pupil.level ? QString::number(*pupil.level) : QStringLiteral("?");
}

// Column widths in millimetres, and which columns hold text rather than
// numbers.
struct Columns
{
    QList<double> widths;
    qsizetype textColumns = 1;
};

void headerRow(Sheet &sheet, double y, const QStringList &headings, const Columns &columns)
{
    sheet.fill({margin, y, contentWidth, headerHeight}, headerShade);
    sheet.setFont(8, true);
    double x = margin;
    for (qsizetype c = 0; c < headings.size(); ++c) {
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
// each "?" that has an explanation carries the number of its note.
void classTable(Sheet &sheet, const ClassReport &report, const QDate &today,
                const QString &subtitle, QStringList &notes)
{
    const bool places = report.severalPlaces;
    const Columns columns{places ? QList<double>{30, 18, 16, 16, 28, 24, 24, 24}
                                 : QList<double>{48, 16, 16, 28, 24, 24, 24},
                          places ? 2 : 1};
    const QStringList headings = classHeadings(places);
    pageTitle(sheet, QStringLiteral("Calcul mental \u2014 bilan de la classe"), subtitle);
    double y = 33;
    headerRow(sheet, y, headings, columns);
    y += headerHeight;
    sheet.setFont(9, false, true);
    if (report.pupils.isEmpty())
        sheet.line({margin + 1, y, contentWidth, rowHeight},
                   QStringLiteral("Aucun \u00e9l\u00e8ve inscrit."));
    for (qsizetype i = 0; i < report.pupils.size(); ++i) {
        if (y + rowHeight > bottomLimit) {
            sheet.newPage();
            pageTitle(sheet, QStringLiteral("Calcul mental \u2014 bilan de la classe (suite)"),
                      subtitle);
            y = 33;
            headerRow(sheet, y, headings, columns);
            y += headerHeight;
        }
        const Pupil &pupil = report.pupils[i];
        QStringList cells = classCells(pupil, places, today, DateForm::French);
        if (!pupil.note.isEmpty()) {
            notes.append(pupil.note);
            cells[places ? 2 : 1] += QStringLiteral(" (%1)").arg(notes.size());
        }
        bodyRow(sheet, y, cells, columns, i % 2 == 1);
        y += rowHeight;
    }
    sheet.stroke({margin, y, margin + contentWidth, y}, ruleColour, 0.2);

    y += 5;
    QStringList lines;
    for (qsizetype n = 0; n < notes.size(); ++n)
        lines.append(QStringLiteral("(%1) %2").arg(n + 1).arg(notes[n]));
    for (const QString &note : report.notes)
        lines.append(note.left(1).toUpper() + note.mid(1) + u'.');
    sheet.setFont(8);
    for (const QString &line : lines) {
        const double height = sheet.paragraphHeight(contentWidth, line);
        if (y + height > bottomLimit) {
            sheet.newPage();
            y = margin;
            sheet.setFont(8);
        }
        y += sheet.paragraph({margin, y, contentWidth, height}, line) + 1;
    }
}

void pupilCard(Sheet &sheet, const QRectF &box, const Pupil &pupil, bool places,
               qsizetype noteNumber)
{
    sheet.frame(box, ruleColour, 0.2);
    sheet.setFont(8.5, true);
    sheet.line({box.left() + 2, box.top() + 1.5, box.width() - 24, 5}, pupilTitle(pupil, places));
    sheet.setFont(8);
    sheet.line({box.right() - 22, box.top() + 1.5, 20, 5},
               QStringLiteral("niveau %1").arg(levelText(pupil)), Qt::AlignRight);
    const QRectF chart = box.adjusted(2, 8, -2.5, -1.5);
    sheet.setFont(8, false, true);
    if (!pupil.readable)
        sheet.line(chart, QStringLiteral("Fichier illisible : voir la note (%1).").arg(noteNumber),
                   Qt::AlignHCenter, Qt::darkGray);
    else if (pupil.series.isEmpty())
        sheet.line(chart, QStringLiteral("Aucune s\u00e9rie enregistr\u00e9e."), Qt::AlignHCenter,
                   Qt::darkGray);
    else
        drawProgress(sheet, chart, pupil, barsOnCard);
}

// "1 série", "2 séries".
QString seriesCount(qsizetype count)
{
    return count > 1 ? QStringLiteral("%1 s\u00e9ries").arg(count)
                     : QStringLiteral("%1 s\u00e9rie").arg(count);
}

QString pupilSubtitle(const Pupil &pupil, bool places, const QDate &today)
{
    QStringList parts;
    if (places)
        parts.append(QStringLiteral("Dossier : %1").arg(escaped(pupil.place)));
    parts.append(QStringLiteral("Niveau %1").arg(levelText(pupil)));
    if (pupil.readable) {
        parts.append(seriesCount(pupil.series.size()));
        if (!pupil.series.isEmpty())
            parts.append(QStringLiteral("meilleurs points : %1").arg(pupil.bestPoints()));
        parts.append(seriesCount(pupil.seriesInWeek(today)) + QStringLiteral(" en 7 jours"));
    }
    parts.append(QStringLiteral("bilan du %1").arg(frenchDate(today)));
    return parts.join(QStringLiteral(" \u00b7 "));
}

void pupilPage(Sheet &sheet, const Pupil &pupil, bool places, const QDate &today)
{
    pageTitle(sheet, QStringLiteral("Calcul mental \u2014 %1").arg(escaped(pupil.name)),
              pupilSubtitle(pupil, places, today));
    double y = margin + 16;
    if (!pupil.readable || pupil.series.isEmpty()) {
        sheet.setFont(10, false, true);
        if (!pupil.readable)
            sheet.paragraph({margin, y, contentWidth, 20}, pupil.note);
        else
            sheet.line({margin, y, contentWidth, 6},
                       QStringLiteral("Aucune s\u00e9rie enregistr\u00e9e."));
        return;
    }
    sheet.setFont(8);
    sheet.paragraph({margin, pupilChart().top() - 9, contentWidth, 8}, legend(), Qt::darkGray);
    drawProgress(sheet, pupilChart(), pupil, barsOnPage);

    y = pupilChart().bottom() + 5;
    if (!pupil.note.isEmpty()) {
        sheet.setFont(9);
        y += sheet.paragraph({margin, y, contentWidth, 10}, pupil.note) + 2;
    }
    const Columns columns{{20, 40, 30, 30, 60}, 0};
    const QList<QStringList> rows = historyRows(pupil, false, DateForm::French);
    const qsizetype fit = qsizetype((bottomLimit - y - 6 - headerHeight) / rowHeight);
    const qsizetype first = qMax<qsizetype>(0, rows.size() - fit);
    sheet.setFont(11, true);
    sheet.line({margin, y, contentWidth, 6},
               first == 0 ? QStringLiteral("Toutes les s\u00e9ries")
                          : QStringLiteral("Les %1 derni\u00e8res s\u00e9ries sur %2")
                                .arg(rows.size() - first)
                                .arg(rows.size()));
    y += 6;
    headerRow(sheet, y, QStringList{QStringLiteral("N\u00b0")} + historyHeadings(false), columns);
    y += headerHeight;
    for (qsizetype i = first; i < rows.size(); ++i) {
        bodyRow(sheet, y, QStringList{QString::number(i + 1)} + rows[i], columns, i % 2 == 1);
        y += rowHeight;
    }
}
bool classPages(Sheet &sheet, const ClassReport &report, const QDate &today)
{
    if (!sheet.painter().isActive())
        return false;
    sheet.setFooter(QStringLiteral("Calcul mental \u00b7 bilan du %1").arg(frenchDate(today)));
    const qsizetype count = report.pupils.size();
    const QString subtitle = QStringLiteral("Bilan du %1 \u00b7 %2 \u00e9l\u00e8ve%3")
                                 .arg(frenchDate(today))
                                 .arg(count)
                                 .arg(count > 1 ? QStringLiteral("s") : QString());
    QStringList notes;
    classTable(sheet, report, today, subtitle, notes);

    qsizetype noteNumber = 0;
    for (qsizetype i = 0; i < report.pupils.size(); ++i) {
        const int onPage = int(i % cardsPerPage);
        if (onPage == 0) {
            sheet.newPage();
            sheet.setFont(13, true);
            sheet.line({margin, margin, contentWidth, 7},
                       QStringLiteral("Les progr\u00e8s de chaque \u00e9l\u00e8ve"));
            sheet.setFont(8);
            sheet.paragraph({margin, margin + 7.5, contentWidth, 8}, legend(), Qt::darkGray);
        }
        const Pupil &pupil = report.pupils[i];
        if (!pupil.note.isEmpty())
            ++noteNumber;
        pupilCard(sheet, card(onPage), pupil, report.severalPlaces, noteNumber);
    }
    sheet.finish();
    return true;
}

bool pupilPages(Sheet &sheet, const QList<Pupil> &pupils, bool places, const QDate &today)
{
    if (!sheet.painter().isActive())
        return false;
    sheet.setFooter(QStringLiteral("Calcul mental \u00b7 bilan du %1").arg(frenchDate(today)));
    for (qsizetype i = 0; i < pupils.size(); ++i) {
        if (i > 0)
            sheet.newPage();
        pupilPage(sheet, pupils[i], places, today);
    }
    sheet.finish();
    return true;
}

} // namespace

QRectF cardChart(int indexOnPage)
{
    return card(indexOnPage).adjusted(2, 8, -2.5, -1.5);
}

QRectF pupilChart()
{
    return {margin, 42, contentWidth, 100};
}

bool writeClassPdf(QIODevice *device, const ClassReport &report, const QDate &today)
{
    QPdfWriter writer(device);
    writer.setTitle(QStringLiteral("Bilan de la classe"));
    Sheet sheet(writer);
    return classPages(sheet, report, today);
}

bool printClass(QPagedPaintDevice &device, const ClassReport &report, const QDate &today)
{
    Sheet sheet(device);
    return classPages(sheet, report, today);
}

bool writePupilPdf(QIODevice *device, const QList<Pupil> &pupils, bool places, const QDate &today)
{
    QPdfWriter writer(device);
    writer.setTitle(QStringLiteral("Bilan de %1").arg(escaped(pupils.value(0).name)));
    Sheet sheet(writer);
    return pupilPages(sheet, pupils, places, today);
}

bool printPupils(QPagedPaintDevice &device, const QList<Pupil> &pupils, bool places,
                 const QDate &today)
{
    Sheet sheet(device);
    return pupilPages(sheet, pupils, places, today);
}

} // namespace bilan
