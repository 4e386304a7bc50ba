// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "teacher/classtable.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace teacher {

namespace {
// Room for the reason's text: the cells' margin on the right, twice that on
// the left so that it reads as belonging to the row above.
int textMargin(const QWidget *table)
{
    // With a style margin of 2 this gives 3, so a reason starts 6 pixels in and stops 3 pixels
    // short of the right edge.
    return table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
}
} // namespace

// Both columns are numbers in the model given later to setModel, so nothing here may touch a
// column yet; only the settings that need no model are made.
ClassTable::ClassTable(int reasonColumn, int widestColumn, QWidget *parent)
    : QTableView(parent), m_reasonColumn(reasonColumn), m_widestColumn(widestColumn)
{
    setWordWrap(false);
    // Always there, so that rows growing or shrinking never change the width
    // that the reasons are laid out in.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Headings in bold over a chosen row would no longer fit their columns.
    horizontalHeader()->setHighlightSections(false);
    // The user cannot drag a row's height; fitRows alone sets it, through resizeSection, which
    // Fixed still allows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(lineHeight());
    verticalHeader()->setDefaultSectionSize(lineHeight());
}

// The base call comes first because the header has no columns to hide or stretch until it knows
// the model. The connections come after it too, so that the headers' own slots, connected earlier,
// have already taken in a change when fitContents runs.
void ClassTable::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    setColumnHidden(m_reasonColumn, true);
    // The call without a column sets every column's mode, so Stretch for the widest one has to
    // follow it.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(m_widestColumn, QHeaderView::Stretch);
    connect(model, &QAbstractItemModel::modelReset, this, &ClassTable::fitContents);
    // A sort moves the reasons to other rows, and the heights must follow them.
    connect(model, &QAbstractItemModel::layoutChanged, this, &ClassTable::fitContents);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ClassTable::fitContents);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ClassTable::fitContents);
    fitContents();
}

// Hiding the column only concerns the view, so its text can still be read from the model. The row
// is the one on screen, in the order of the model the table was given.
QString ClassTable::reasonOf(int row) const
{
    return model() ? model()->index(row, m_reasonColumn).data().toString() : QString();
}

// The height of the figures' line, and also how far below the row's top its reason starts. fitRows
// and reasonRect must both use it, or the text would no longer match the room made for it.
int ClassTable::lineHeight() const
{
    return fontMetrics().height() + 4;
}

// The reason stops at the last column or at the window's edge, whichever comes first. A viewport
// of 600 over columns of 640, with a margin of 3, gives 600 - 9 = 591. At least 1 is returned, so
// that a tiny window still gives a valid width to wrap in.
int ClassTable::reasonWidth() const
{
    const int width = qMin(viewport()->width(), horizontalHeader()->length());
    return qMax(1, width - 3 * textMargin(this));
}

// A row at 40, 55 high, with a line height of 20, gives a rectangle from 60, 34 high. The position
// of the row already counts vertical scrolling; horizontal scrolling is taken off by hand.
QRect ClassTable::reasonRect(int row) const
{
    const QString reason = reasonOf(row);
    if (reason.isEmpty())
        return {};
    const int top = rowViewportPosition(row) + lineHeight();
    // The grid's line closes the row.
    return {2 * textMargin(this) - horizontalOffset(), top, reasonWidth(),
            rowHeight(row) - lineHeight() - 1};
}

// With a longest line of 60, a margin of 4 and a header 40 high, a plain heading needs 68 and the
// sorted one 68 + 20 + 8 = 96.
int ClassTable::headingWidth(int column) const
{
    const QHeaderView *header = horizontalHeader();
    const QFontMetrics metrics = header->fontMetrics();
    int longest = 0;
    for (const QString &line :
         model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().split(u'\n'))
        longest = qMax(longest, metrics.horizontalAdvance(line));
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The style puts the sort mark on the right, half as wide as the heading
    // is high.
    const bool marked = header->isSortIndicatorShown() && header->sortIndicatorSection() == column;
    return longest + 2 * margin + (marked ? header->height() / 2 + 2 * margin : 0);
}

void ClassTable::fitContents()
{
    if (!model())
        return;
    // Columns go first: the reasons wrap in a width that depends on the header's total length.
    fitColumns();
    fitRows();
}

void ClassTable::fitColumns()
{
    // The size hint covers the cells but not the heading, hence the larger of the two. The
    // stretched column is left to the header, which gives it the remaining room.
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (column != m_widestColumn && !isColumnHidden(column))
            setColumnWidth(column, qMax(sizeHintForColumn(column), headingWidth(column)));
    }
}

int ClassTable::neededWidth() const
{
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int column = 0; model() && column < model()->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        // The stretched column's present width is only what was left over, so its contents are
        // measured instead. The others are taken as fitColumns last set them, so this is meant to
        // be called after fitContents.
        width += column == m_widestColumn ? qMax(sizeHintForColumn(column), headingWidth(column))
                                          : columnWidth(column);
    }
    return width;
}

void ClassTable::fitRows()
{
    if (!model())
        return;
    const QFontMetrics metrics = fontMetrics();
    const int width = reasonWidth();
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QString reason = reasonOf(row);
        // The height of 100000 is just a limit no reason reaches. Width and wrapping must be those
        // paintEvent draws with, or lines would be cut. A text 32 high makes a row of 20 + 32 + 3
        // = 55: one of the 3 pixels goes to the grid's line, two stay as space.
        const int text = reason.isEmpty() ? 0
                                          : metrics.boundingRect(QRect(0, 0, width, 100000),
                                                                 Qt::TextWordWrap, reason)
                                                    .height() +
                                                3;
        verticalHeader()->resizeSection(row, lineHeight() + text);
    }
    viewport()->update();
}

void ClassTable::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so that the reasons are wrapped again for the new width.
    QTableView::resizeEvent(event);
    fitRows();
}

void ClassTable::paintEvent(QPaintEvent *event)
{
    // The cells are painted first because the reason is drawn over them.
    QTableView::paintEvent(event);
    if (!model())
        return;
    QPainter painter(viewport());
    // rowAt gives -1 where there is no row: at the top that becomes row 0, and at the bottom, when
    // the rows end above it, the loop runs to the last row. An empty table then gives 0 to -1 and
    // draws nothing.
    const int first = qMax(0, rowAt(0));
    const int last = rowAt(viewport()->height() - 1);
    for (int row = first; row <= (last < 0 ? model()->rowCount() - 1 : last); ++row) {
        const QRect text = reasonRect(row);
        if (text.isEmpty())
            continue;
        // Over the cells' lower half, so that the reason reads as one line
        // across the row, in the row's colours.
        const bool selected = selectionModel() && selectionModel()->isRowSelected(row, {});
        const QRect under(0, text.top(), qMin(viewport()->width(), horizontalHeader()->length()),
                          text.height());
        QPalette::ColorRole background = QPalette::Base;
        if (selected)
            background = QPalette::Highlight;
        else if (alternatingRowColors() && row % 2 == 1)
            background = QPalette::AlternateBase;
        painter.fillRect(under, palette().brush(background));
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, reasonOf(row));
    }
}

} // namespace teacher
