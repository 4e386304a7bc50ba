// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "teacher/pupilview.h"

#include "bilan/chart.h"
#include "bilan/sheet.h"
#include "bilan/text.h"
#include "teacher/sumsgrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace teacher {

// Keeps copies, as the painting comes later: update() only asks for a repaint, and paintEvent then
// works from these members alone.
void ProgressChart::setPupil(const std::optional<bilan::Pupil> &pupil, const bilan::DateSpan &span)
{
    m_pupil = pupil;
    m_span = span;
    update();
}

void ProgressChart::paintEvent(QPaintEvent *)
{
    // Millimetres as the screen shows them, so that the chart's texts keep
    // their printed size.
    const double unit = logicalDpiX() / 25.4;
    // The sheet is measured in millimetres. At 96 dots per inch a unit is about 3.78 pixels, so a
    // chart 420 pixels wide is some 111 mm, and 111 / 1.5 gives drawProgress a limit of 74 bars.
    bilan::Sheet sheet(*this, unit);
    const QRectF area(0, 0, width() / unit, height() / unit);
    sheet.fill(area, Qt::white);
    // Two blank cases with different texts: no pupil chosen, or a pupil with no series in the
    // period.
    if (!m_pupil || m_pupil->series.isEmpty()) {
        sheet.line(area,
                   m_pupil ? QStringLiteral("Aucune série dans la période.")
                           : QStringLiteral("Choisissez un élève dans le tableau."),
                   Qt::AlignCenter, Qt::darkGray);
        return;
    }
    // However narrow the pane, at least one bar.
    bilan::drawProgress(sheet, area.adjusted(2, 2, -2, -2), *m_pupil,
                        qMax(1, int(area.width() / 1.5)), m_span);
}

PupilView::PupilView(QWidget *parent)
    : QWidget(parent), title(new QLabel(this)), chart(new ProgressChart(this)),
      drawn(new QHBoxLayout), sums(new SumsGrid(this)), series(new QTableWidget(0, 3, this))
{
    title->setObjectName(QStringLiteral("pupilTitle"));
    chart->setObjectName(QStringLiteral("chart"));
    // Lower than this, the chart's levels and points run into each other.
    chart->setMinimumHeight(140);
    // The printed page says what the shapes mean under its title; here the
    // pointer on the drawing says it.
    chart->setToolTip(bilan::chartLegend());
    series->setObjectName(QStringLiteral("seriesTable"));
    series->setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Niveau"), QStringLiteral("Points")});
    series->setEditTriggers(QAbstractItemView::NoEditTriggers);
    series->verticalHeader()->hide();
    series->horizontalHeader()->setStretchLastSection(true);
    oneLineRows(series);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    // Only the chart has a stretch, so spare width goes to it first. Below, the drawings and the
    // table share spare height 3 to 2.
    drawn->addWidget(chart, 1);
    drawn->addWidget(sums);
    layout->addLayout(drawn, 3);
    layout->addWidget(series, 2);
    // Starts in the state without a pupil, through the same path as later changes.
    setPupil(std::nullopt, {});
}

// The parameter sums hides the member of that name, hence this->sums for the grid.
void PupilView::setPupil(const std::optional<bilan::Pupil> &pupil, const bilan::DateSpan &span,
                         const bilan::PupilSums &sums)
{
    chart->setPupil(pupil, span);
    // Emptied before the early return, so that the last pupil's series do not stay on view when no
    // pupil is chosen.
    series->setRowCount(0);
    title->setText(pupil ? pupil->name : QString());
    chosen = pupil.has_value();
    if (!pupil) {
        this->sums->setTogether(together, anyDetail);
        return;
    }
    this->sums->setPupil(sums);
    // Comes after the grid is filled, because arrange reads the grid's size hint.
    arrange();
    series->setRowCount(int(pupil->series.size()));
    for (qsizetype i = 0; i < pupil->series.size(); ++i) {
        // Counts from the end: with 5 series, row 0 takes index 4 and row 4 takes index 0.
        const bilan::Series &s = pupil->series[pupil->series.size() - 1 - i];
        const int row = int(i);
        series->setItem(row, 0, new QTableWidgetItem(bilan::frenchDate(s.date)));
        series->setItem(row, 1, new QTableWidgetItem(QString::number(s.level)));
        series->setItem(row, 2, new QTableWidgetItem(QString::number(s.points)));
    }
}

// Kept even while a pupil is shown, when the grid is left alone; setPupil brings it out once no
// pupil is chosen.
void PupilView::setTogether(const QList<bilan::SharedSum> &together, bool anyDetail)
{
    this->together = together;
    this->anyDetail = anyDetail;
    if (!chosen)
        sums->setTogether(together, anyDetail);
    arrange();
}

void PupilView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void PupilView::arrange()
{
    // Narrower than this, the chart's days and points no longer read.
    constexpr int chartWidth = 320;
    // With a spacing of 6 and a grid 200 wide, the two stand side by side from 526 pixels on, and
    // one above the other at 525.
    const bool beside = width() >= chartWidth + drawn->spacing() + sums->sizeHint().width();
    drawn->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void oneLineRows(QTableView *table)
{
    const int height = table->fontMetrics().height() + 4;
    // The minimum is set as well as the default, since a larger minimum from the style could keep
    // the rows taller.
    table->verticalHeader()->setMinimumSectionSize(height);
    table->verticalHeader()->setDefaultSectionSize(height);
}

} // namespace teacher
