#include "chart.h"

#include "sheet.h"
#include "text.h"

#include <QPainterPath>
#include <cmath>

namespace bilan {

namespace {
constexpr double datesHeight = 4; // first and last date
constexpr double panelGap = 3;
constexpr int topLevel = 17; // where a pupil stands after the last level

const QColor gridColour{0xd0, 0xd0, 0xd0};

// Consecutive series drawn as one bar: its points are their mean, its level
// the level of the last of them.
struct Bar
{
    double points = 0;
    qint32 level = 0;
};

// The first bar takes what is left over, so that the recent bars are whole.
QList<Bar> barsOf(const QList<Series> &series, qsizetype perBar)
{
    QList<Bar> bars;
    const qsizetype leftOver = series.size() % perBar;
    for (qsizetype first = 0; first < series.size();) {
        const qsizetype count = first == 0 && leftOver > 0 ? leftOver : perBar;
        Bar bar;
        for (qsizetype i = first; i < first + count; ++i)
            bar.points += series[i].points;
        bar.points /= double(count);
        bar.level = series[first + count - 1].level;
        bars.append(bar);
        first += count;
    }
    return bars;
}

double levelY(const QRectF &frame, qint32 level)
{
    const double clamped = qBound(1, level, topLevel);
    return frame.bottom() - (clamped - 1) / double(topLevel - 1) * frame.height();
}

// Room for the scales on the left of the panels.
double gutterOf(const QRectF &area)
{
    return area.height() < 60 ? 7 : 14;
}

void scaleLabel(Sheet &sheet, const QRectF &frame, double y, const QString &text,
                const QColor &colour = Qt::darkGray)
{
    sheet.line({frame.left() - 14, y - 2, 13, 4}, text, Qt::AlignRight, colour);
}
} // namespace

ChartFrames chartFrames(const QRectF &area)
{
    const double panels = area.height() - datesHeight - panelGap;
    const double levels = panels * 0.4;
    const double left = area.left() + gutterOf(area);
    const double width = area.right() - left;
    ChartFrames frames;
    frames.levels = QRectF(left, area.top(), width, levels);
    frames.points = QRectF(left, area.top() + levels + panelGap, width, panels - levels);
    frames.dates = QRectF(left, area.bottom() - datesHeight, width, datesHeight);
    return frames;
}

double pointsScale(const QList<double> &points)
{
    double highest = 0;
    for (const double p : points)
        highest = qMax(highest, p);
    return qMax(20.0, std::ceil(highest / 10) * 10);
}

void drawProgress(Sheet &sheet, const QRectF &area, const Pupil &pupil, int maxBars)
{
    const ChartFrames frames = chartFrames(area);
    const bool small = area.height() < 60;
    const double thin = small ? 0.15 : 0.25;
    sheet.setFont(small ? 5.5 : 8);

    const qsizetype perBar = (pupil.series.size() + maxBars - 1) / maxBars;
    const QList<Bar> bars = barsOf(pupil.series, qMax<qsizetype>(1, perBar));
    QList<double> heights;
    for (const Bar &bar : bars)
        heights.append(bar.points);
    const double scale = pointsScale(heights);

    // Levels: light lines at 1 and 16, the steps over them.
    const QRectF &lv = frames.levels;
    for (const qint32 level : small ? QList<qint32>{1, 16} : QList<qint32>{1, 4, 8, 12, 16}) {
        const double y = levelY(lv, level);
        sheet.stroke({lv.left(), y, lv.right(), y}, gridColour, thin);
        scaleLabel(sheet, lv, y, QString::number(level));
    }
    if (!small)
        scaleLabel(sheet, lv, lv.top() + lv.height() * 0.44, QStringLiteral("niveau"), levelColour);

    // Points: the baseline and the line of ten points.
    const QRectF &pt = frames.points;
    auto pointsY = [&](double points) {
        return pt.bottom() - qMin(points, scale) / scale * pt.height();
    };
    sheet.stroke({pt.left(), pt.bottom(), pt.right(), pt.bottom()}, Qt::darkGray, thin);
    scaleLabel(sheet, pt, pt.bottom(), QStringLiteral("0"));
    scaleLabel(sheet, pt, pt.top(), QString::number(scale));
    if (!small)
        scaleLabel(sheet, pt, pt.top() + pt.height() * 0.3, QStringLiteral("points"), barColour);

    const double slot = pt.width() / qMax<qsizetype>(1, bars.size());
    // Thin runs of bars touch; a few bars stay narrow enough to read as bars.
    const double barWidth = qMin(slot > 1 ? slot * 0.7 : slot, small ? 5.0 : 10.0);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const double top = pointsY(bars[i].points);
        const QRectF bar(pt.left() + i * slot + (slot - barWidth) / 2, top, barWidth,
                         pt.bottom() - top);
        sheet.fill(bar, bars[i].points >= levelUpPoints ? levelUpColour : barColour);
    }
    const double ten = pointsY(levelUpPoints);
    sheet.stroke({pt.left(), ten, pt.right(), ten}, levelUpLineColour, small ? 0.3 : 0.4,
                 Qt::DashLine);
    scaleLabel(sheet, pt, ten, QString::number(levelUpPoints), levelUpLineColour);

    QPainterPath steps;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const double y = levelY(lv, bars[i].level);
        const QPointF from(lv.left() + i * slot, y);
        if (i == 0)
            steps.moveTo(sheet.toDevice(from));
        else
            steps.lineTo(sheet.toDevice(from));
        steps.lineTo(sheet.toDevice(QPointF(from.x() + slot, y)));
    }
    QPainter &painter = sheet.painter();
    painter.setPen(QPen(levelColour, (small ? 0.45 : 0.6) * sheet.unit(), Qt::SolidLine,
                        Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(steps);

    if (pupil.series.isEmpty())
        return;
    const QRectF &dt = frames.dates;
    sheet.line(dt, frenchDate(pupil.series.first().date), Qt::AlignLeft, Qt::darkGray);
    sheet.line(dt, frenchDate(pupil.series.last().date), Qt::AlignRight, Qt::darkGray);
    if (perBar > 1)
        sheet.line(dt, QStringLiteral("une barre : moyenne de %1 s\u00e9ries").arg(perBar),
                   Qt::AlignHCenter, Qt::darkGray);
}

} // namespace bilan
