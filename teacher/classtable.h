// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableView>

// The class table of the teacher's window: a row a pupil, and under a pupil
// who needs help the reason, whole, across the row, as the printed page has
// it. The reason is the model's column given to the constructor, which the
// table keeps hidden; every other column is as wide as its contents, and the
// widest one (the names) takes what is left.
namespace teacher {

class ClassTable : public QTableView
{
    Q_OBJECT
public:
    ClassTable(int reasonColumn, int widestColumn, QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // Where the reason of a row (in the table's order) is written, in the
    // viewport; empty for a row without one.
    QRect reasonRect(int row) const;
    // Columns as wide as their contents and rows as high as their reasons;
    // done on every change of the model, and to be done when a column is
    // shown or hidden.
    void fitContents();
    // The width that shows every column whole, with the frame and the
    // scroll bar.
    int neededWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString reasonOf(int row) const;
    int lineHeight() const;
    int reasonWidth() const;
    // Each row as high as its reason needs at the present width.
    void fitRows();
    void fitColumns();
    // A heading's width: its longest line, its margins, and the sort mark
    // on the column sorted (Qt would leave room for one on every column).
    int headingWidth(int column) const;

    int m_reasonColumn;
    int m_widestColumn;
};

} // namespace teacher
