// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/chart.h"
#include "bilan/report.h"
#include "bilan/sums.h"

#include <QWidget>
#include <optional>

class QBoxLayout;
class QLabel;
class QTableView;
class QTableWidget;

// The chosen pupil beside the class table: their chart, as on the printed
// page, the sums they know by heart beside it, and their series, the last
// one first. Without a pupil, what the class should work on together.
namespace teacher {

class ProgressChart : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The pupil's series drawn over the days of the span.
    void setPupil(const std::optional<bilan::Pupil> &pupil, const bilan::DateSpan &span);
    QSize sizeHint() const override { return {420, 220}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<bilan::Pupil> m_pupil;
    bilan::DateSpan m_span;
};

class SumsGrid;

class PupilView : public QWidget
{
    Q_OBJECT
public:
    explicit PupilView(QWidget *parent = nullptr);
    void setPupil(const std::optional<bilan::Pupil> &pupil, const bilan::DateSpan &span,
                  const bilan::PupilSums &sums = {});
    // What the class still counts, shown while no pupil is chosen.
    void setTogether(const QList<bilan::SharedSum> &together, bool anyDetail);
    SumsGrid *sumsGrid() const { return sums; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The grid beside the chart when the pane leaves the chart room enough,
    // under it otherwise.
    void arrange();
    QLabel *title;
    ProgressChart *chart;
    QBoxLayout *drawn;
    SumsGrid *sums;
    QTableWidget *series;
    bool chosen = false;
    QList<bilan::SharedSum> together;
    bool anyDetail = false;
};

// Rows one line of text high, so that a class or a term of series fits in
// view at once.
void oneLineRows(QTableView *table);

} // namespace teacher
