// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/chart.h"
#include "bilan/report.h"

#include <QWidget>
#include <optional>

class QLabel;
class QTableView;
class QTableWidget;

// The chosen pupil beside the class table: their chart, as on the printed
// page, and their series, the last one first.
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

class PupilView : public QWidget
{
    Q_OBJECT
public:
    explicit PupilView(QWidget *parent = nullptr);
    void setPupil(const std::optional<bilan::Pupil> &pupil, const bilan::DateSpan &span);

private:
    QLabel *title;
    ProgressChart *chart;
    QTableWidget *series;
};

// Rows one line of text high, so that a class or a term of series fits in
// view at once.
void oneLineRows(QTableView *table);

} // namespace teacher
