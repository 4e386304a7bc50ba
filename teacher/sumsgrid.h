// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/sums.h"

#include <QWidget>

class QLabel;
class QPainter;
class QTableWidget;

// Beside the chosen pupil's chart: each sum of the table, first card by
// second card, with what the pupil's answers to it say. Each knowing has a
// shape of its own as well as a colour, so that the grid reads in grey, and
// each cell tells a screen reader, and the pointer, the sum, what it is and
// the answers it comes from. Without a pupil, the sums the class should work
// on together.
namespace teacher {

// The shape of a knowing, filling the square it is given.
void drawKnowing(QPainter &painter, const QRectF &square, bilan::Knowing knowing);

// "4+5 : compte encore. 3 réponses : 1 par cœur, 2 avec des regards (5 regards)."
QString cellText(const bilan::SumCell &cell);

class SumsGrid : public QWidget
{
    Q_OBJECT
public:
    explicit SumsGrid(QWidget *parent = nullptr);
    // The chosen pupil's sums over the period.
    void setPupil(const bilan::PupilSums &sums);
    // No pupil chosen: what the class still counts, or that no pupil has
    // any detail yet.
    void setTogether(const QList<bilan::SharedSum> &together, bool anyDetail);

    // The grid of two-card sums, and of three-card sums, shown only when the
    // pupil answered some in the period.
    QTableWidget *twoCards() const { return m_two; }
    QTableWidget *threeCards() const { return m_three; }
    QLabel *state() const { return m_state; }

protected:
    // The state's lines, however many the width makes, in full.
    void resizeEvent(QResizeEvent *event) override;

private:
    QTableWidget *m_two;
    QTableWidget *m_three;
    QLabel *m_state;
    QLabel *m_twoCaption;
    QLabel *m_threeCaption;
    QWidget *m_legend;
};

} // namespace teacher
