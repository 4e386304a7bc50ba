// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bilan/chart.h"

#include "bilan/progress.h"
#include "bilan/sheet.h"
#include "bilan/text.h"
#include "engine/rules.h"
#include "players/invisible.h"

#include <QPainterPath>
#include <cmath>

namespace bilan {

namespace {
// Draws a pupil's progress chart on a Sheet: a stepped line of levels above, bars of points below,
// dates at the foot. drawProgress gets its panels from chartFrames and its bars from timeScale,
// averages the series of each bar, sets the points scale on those means, then paints scales, bars,
// threshold, months, level line and triangles in that order. The span comes from the caller, so
// charts given the same one share their dates; spanOf computes one for a whole list of pupils. The
// two legends put the drawing and the rules of the game into words.
constexpr double datesHeight = 4;
constexpr double panelGap = 3;
constexpr double scaleTitleHeight = 5.5;
// Where a scale's name sits above its highest figure.
constexpr double scaleTitleRise = 3.5;

const QColor gridColour{0xd0, 0xd0, 0xd0};

// The series of a run of days drawn as one bar: their mean points, and
// whether one of them moved the pupil up.
struct Bar
{
    // A sum while the series are gathered, divided by count afterwards; a count of 0 means no bar
    // is drawn.
    double points = 0;
    qsizetype count = 0;
    bool levelUp = false;
};

bool small(const QRectF &area)
{
    // The one test that picks the card's drawing over the page's: narrower gutters, no scale
    // names, smaller type and thinner strokes.
    return area.height() < 60;
}

// Room for a scale on either side of the panels.
double gutterOf(const QRectF &area)
{
    return small(area) ? 6 : 11;
}

void leftLabel(Sheet &sheet, const QRectF &frame, double y, const QString &text,
               const QColor &colour = Qt::darkGray)
{
    const double gutter = 12;
    // The box is 4 high and starts 2 above y, which centres the figure on its line.
    sheet.line({frame.left() - gutter - 0.8, y - 2, gutter, 4}, text, Qt::AlignRight, colour);
}

void rightLabel(Sheet &sheet, const QRectF &frame, double y, const QString &text,
                const QColor &colour = Qt::darkGray)
{
    sheet.line({frame.right() + 0.8, y - 2, 12, 4}, text, Qt::AlignLeft, colour);
}

// Diagonal lines across the bar, clipped to it, under a dark outline.
void hatch(Sheet &sheet, const QRectF &bar, double thin)
{
    sheet.hatch(bar, levelUpColour, thin * 1.4, 0.9);
    sheet.frame(bar, levelUpColour, thin * 1.4);
}

// An upward triangle of this width centred on a point.
void triangle(Sheet &sheet, const QPointF &centre, double size)
{
    QPainterPath path;
    // y grows downwards, so the tip is at minus half the size. The path goes straight to the
    // painter and needs device coordinates.
    path.moveTo(sheet.toDevice(centre + QPointF(0, -size / 2)));
    path.lineTo(sheet.toDevice(centre + QPointF(size / 2, size / 2)));
    path.lineTo(sheet.toDevice(centre + QPointF(-size / 2, size / 2)));
    path.closeSubpath();
    sheet.painter().fillPath(path, levelColour);
}

QString monthName(const QDate &day, bool withYear)
{
    static const QStringList names{
        QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
        QStringLiteral("avr."),  QStringLiteral("mai"),   QStringLiteral("juin"),
        QStringLiteral("juil."), QStringLiteral("août"),  QStringLiteral("sept."),
        QStringLiteral("oct."),  QStringLiteral("nov."),  QStringLiteral("déc.")};
    const QString name = names[day.month() - 1];
    return withYear ? name + QStringLiteral(NO_BREAK_SPACE) + QString::number(day.year()) : name;
}

// A tick at the first of each month, named when there is room.
void monthTicks(Sheet &sheet, const ChartFrames &frames, const TimeScale &time, double thin)
{
    const QRectF &pt = frames.points;
    const QRectF &dt = frames.dates;
    // A rough count, enough to choose the spacing of names: 300 days give 11 months, and a width
    // of 88 leaves 8 for each, so every second month is named.
    const qint64 months = time.span.days() / 30 + 1;
    const double room = pt.width() / double(months);
    const int every = room > 9 ? 1 : room > 4.5 ? 2 : room > 1.5 ? 6 : 12;
    QDate day(time.span.first.year(), time.span.first.month(), 1);
    // A span that starts on 10 September gets its first tick on 1 October; one that starts on the
    // 1st keeps that day.
    if (day < time.span.first)
        day = day.addMonths(1);
    for (; day <= time.span.last; day = day.addMonths(1)) {
        // The tick stands at the left edge of the bar holding the 1st, so with several days to a
        // bar it can fall a little before that day's own place.
        const double x = time.slotLeft(time.barOf(day));
        sheet.stroke({x, pt.bottom(), x, pt.bottom() + 1.2}, Qt::darkGray, thin);
        // Counted from January, not from the start of the span: every 6 names January and July,
        // every 12 January alone. The unnamed months keep their tick.
        if ((day.month() - 1) % every != 0)
            continue;
        sheet.line({x + 0.4, dt.top() + 0.2, 14, dt.height()},
                   monthName(day, day.month() == 1 || every >= 6), Qt::AlignLeft, Qt::darkGray);
    }
}
} // namespace

DateSpan spanOf(const QList<Pupil> &pupils)
{
    DateSpan span;
    for (const Pupil &pupil : pupils) {
        for (const Series &series : pupil.series) {
            if (!series.date.isValid())
                continue;
            // The first valid date seeds both ends. With no dated series at all the span is
            // returned as it was made, and timeScale checks for an invalid one.
            span.first = span.first.isValid() ? qMin(span.first, series.date) : series.date;
            span.last = span.last.isValid() ? qMax(span.last, series.date) : series.date;
        }
    }
    return span;
}

ChartFrames chartFrames(const QRectF &area)
{
    // A large drawing names its scales above them, out of line with their
    // figures.
    const double titles = small(area) ? 0 : scaleTitleHeight;
    // The gap also holds the name of the lower panel's scale.
    const double gap = panelGap + titles;
    // For an area 100 high: 100 - 5.5 - 4 - 8.5 leaves 82, so levels take 32.8 and points 49.2,
    // and the points panel ends at 96 where the dates begin.
    const double panels = area.height() - titles - datesHeight - gap;
    const double levels = panels * 0.4;
    const double gutter = gutterOf(area);
    const double left = area.left() + gutter;
    const double width = area.width() - 2 * gutter;
    ChartFrames frames;
    frames.levels = QRectF(left, area.top() + titles, width, levels);
    frames.points = QRectF(left, frames.levels.bottom() + gap, width, panels - levels);
    frames.dates = QRectF(left, area.bottom() - datesHeight, width, datesHeight);
    return frames;
}

qint64 TimeScale::barOf(const QDate &day) const
{
    // Needs a scale with at least one bar. Days outside the span are held to the first or last
    // bar, so callers that must leave them out have to test the date themselves.
    return qBound<qint64>(0, span.first.daysTo(day) / daysPerBar, bars - 1);
}

double TimeScale::x(const QDate &day) const
{
    // The half puts a series in the middle of its day. The divisor is the days the bars cover,
    // which may exceed the span when the last bar is not full, so that points and bars stay
    // aligned.
    return left + (span.first.daysTo(day) + 0.5) / double(bars * daysPerBar) * width;
}

TimeScale timeScale(const ChartFrames &frames, const DateSpan &span, int maxBars)
{
    TimeScale time;
    time.span = span;
    time.left = frames.points.left();
    time.width = frames.points.width();
    // No bars are set for an invalid span; drawProgress stops when it finds zero.
    if (!span.isValid())
        return time;
    // Both divisions round up, so the bars never exceed maxBars and still cover the last day: 365
    // days in at most 60 bars give 7 days a bar and 53 bars, 371 days in all. maxBars must be
    // above 0.
    time.daysPerBar = (span.days() + maxBars - 1) / maxBars;
    time.bars = (span.days() + time.daysPerBar - 1) / time.daysPerBar;
    return time;
}

double levelY(const QRectF &levels, qint32 level)
{
    const double clamped = qBound(1, level, levelCount);
    // Level 1 lies on the bottom edge and the highest on the top; with 16 levels, level 4 is 3/15
    // of the way up.
    return levels.bottom() - (clamped - 1) / double(levelCount - 1) * levels.height();
}

double pointsScale(const QList<double> &points)
{
    double highest = 0;
    for (const double p : points)
        highest = qMax(highest, p);
    // Rounded up to a ten: 47 gives 50. The floor of 20 keeps low scores looking low and the scale
    // from being zero when there are no points.
    return qMax(20.0, std::ceil(highest / 10) * 10);
}

void drawProgress(Sheet &sheet, const QRectF &area, const Pupil &pupil, int maxBars,
                  const DateSpan &span)
{
    const ChartFrames frames = chartFrames(area);
    const bool onCard = small(area);
    const double thin = onCard ? 0.15 : 0.25;
    sheet.setFont(onCard ? 5.5 : 8);
    const TimeScale time = timeScale(frames, span, maxBars);
    if (time.bars == 0)
        return;

    QList<Bar> bars(time.bars);
    QList<Series> dated;
    for (const Series &series : pupil.series) {
        // Left out here because barOf would otherwise pile series from outside the span onto the
        // end bars.
        if (!series.date.isValid() || series.date < span.first || series.date > span.last)
            continue;
        dated.append(series);
        Bar &bar = bars[time.barOf(series.date)];
        bar.points += series.points;
        ++bar.count;
        bar.levelUp = bar.levelUp || movedUp(series);
    }
    QList<double> heights;
    for (Bar &bar : bars) {
        // The mean is over series, not days: 8 and 13 points in one bar give 10.5, even if the bar
        // covers a week.
        if (bar.count > 0)
            bar.points /= double(bar.count);
        heights.append(bar.points);
    }
    const double scale = pointsScale(heights);

    // Levels, on the right: light lines at 1 and 16 (and between on a page).
    const QRectF &lv = frames.levels;
    for (const qint32 level :
         onCard ? QList<qint32>{1, levelCount} : QList<qint32>{1, 4, 8, 12, levelCount}) {
        const double y = levelY(lv, level);
        sheet.stroke({lv.left(), y, lv.right(), y}, gridColour, thin);
        rightLabel(sheet, lv, y, QString::number(level));
    }
    if (!onCard)
        rightLabel(sheet, lv, lv.top() - scaleTitleRise, QStringLiteral("niveau"), levelColour);

    // Points, on the left: the baseline and the dashed line of a level-up.
    const QRectF &pt = frames.points;
    auto pointsY = [&](double points) {
        // Values above the scale are held to the top edge, so nothing is drawn out of the panel.
        return pt.bottom() - qMin(points, scale) / scale * pt.height();
    };
    sheet.stroke({pt.left(), pt.bottom(), pt.right(), pt.bottom()}, Qt::darkGray, thin);
    sheet.stroke({pt.left(), pt.top(), pt.right(), pt.top()}, gridColour, thin);
    leftLabel(sheet, pt, pt.bottom(), QStringLiteral("0"));
    leftLabel(sheet, pt, pt.top(), QString::number(scale));
    if (!onCard)
        leftLabel(sheet, pt, pt.top() - scaleTitleRise, QStringLiteral("points"));

    const double slot = time.slotWidth();
    // Thin runs of bars touch; a few bars stay narrow enough to read as bars.
    const double barWidth = qMin(slot > 1 ? slot * 0.7 : slot, onCard ? 5.0 : 10.0);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        if (bars[i].count == 0)
            continue;
        const double top = pointsY(bars[i].points);
        // Centred in its slot: on a page, a slot of 20 holds a bar of 10 with 5 on either side.
        const QRectF bar(time.slotLeft(i) + (slot - barWidth) / 2, top, barWidth,
                         pt.bottom() - top);
        // White under the hatching, so that the diagonal lines stay readable.
        sheet.fill(bar, bars[i].levelUp ? Qt::white : barColour);
        if (bars[i].levelUp)
            hatch(sheet, bar, thin);
    }
    const qint32 ten = levelUpPoints;
    // Drawn after the bars, which would otherwise hide it.
    sheet.stroke({pt.left(), pointsY(ten), pt.right(), pointsY(ten)}, levelUpLineColour,
                 onCard ? 0.3 : 0.4, Qt::DashLine);
    leftLabel(sheet, pt, pointsY(ten), QString::number(ten), levelUpLineColour);
    monthTicks(sheet, frames, time, thin);

    // The level of every series, step by step, from the first series to the
    // last: a pupil who stopped has a line that stops.
    if (dated.isEmpty())
        return;
    QPainterPath steps;
    double y = levelY(lv, dated.first().level);
    // Starts half a slot early, and ends half a slot late, so that a single series still shows as
    // a short line.
    steps.moveTo(sheet.toDevice(QPointF(time.x(dated.first().date) - slot / 2, y)));
    for (const Series &series : dated) {
        const double x = time.x(series.date);
        // Across at the old level, then straight up or down to the new one at the series' date.
        // This takes the pupil's series in date order; otherwise the line would run backwards.
        steps.lineTo(sheet.toDevice(QPointF(x, y)));
        y = levelY(lv, series.level);
        steps.lineTo(sheet.toDevice(QPointF(x, y)));
    }
    steps.lineTo(sheet.toDevice(QPointF(time.x(dated.last().date) + slot / 2, y)));
    QPainter &painter = sheet.painter();
    // The pen works in device units, hence the factor; flat caps keep the line from running past
    // its half slots.
    painter.setPen(QPen(levelColour, (onCard ? 0.45 : 0.6) * sheet.unit(), Qt::SolidLine,
                        Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(steps);
    // Every level-up keeps its own triangle, above the level it left.
    const double size = onCard ? 1.6 : 2.4;
    for (const Series &series : dated) {
        // The centre is 0.7 of the size above the line and the base half a size below the centre,
        // which leaves 0.2 clear: 0.48 for a size of 2.4.
        if (movedUp(series))
            triangle(sheet, {time.x(series.date), levelY(lv, series.level) - size * 0.7}, size);
    }
}

QString chartLegend()
{
    // The threshold is filled in from the same constant that places the dashed line, so text and
    // drawing agree.
    return QStringLiteral(
               "Trait plein" NO_BREAK_SPACE ": le niveau (échelle à droite)" NO_BREAK_SPACE
               "; ▲" NO_BREAK_SPACE ": "
               "passage au niveau suivant. Barres" NO_BREAK_SPACE ": les points (échelle à "
               "gauche), moyenne des séries des jours de la barre" NO_BREAK_SPACE "; barre "
               "hachurée" NO_BREAK_SPACE ": avec un passage au niveau suivant" NO_BREAK_SPACE
               "; tirets" NO_BREAK_SPACE ": "
               "%1" NO_BREAK_SPACE "points. Une marche qui descend" NO_BREAK_SPACE
               ": un retour au niveau d'avant "
               "(commande «" NO_BREAK_SPACE "Niveau précédent" NO_BREAK_SPACE "»).")
        .arg(levelUpPoints);
}

QString parentsLegend()
{
    return QStringLiteral("Pour lire cette page" NO_BREAK_SPACE
                          ": une série, c'est %1" NO_BREAK_SPACE "secondes "
                          "d'additions de points sur des cartes. Chaque bonne réponse rapporte un "
                          "point si l'élève a regardé sous les caches moins de "
                          "%2" NO_BREAK_SPACE "fois. Avec %3" NO_BREAK_SPACE
                          "points ou plus dans une série, il passe au niveau "
                          "suivant" NO_BREAK_SPACE "; il y a %4" NO_BREAK_SPACE
                          "niveaux, des additions les plus simples aux plus "
                          "difficiles.")
        .arg(seriesLength)
        .arg(peekLimit)
        .arg(levelUpPoints)
        .arg(levelCount);
}

} // namespace bilan
