// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "teacher/sumsgrid.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace teacher {

namespace {
using bilan::Knowing;
using bilan::SumKey;

// Item role under which fill() stores a cell's knowing as an int for KnowingDelegate to read back.
// The blank items makeGrid() starts with have nothing under it.
constexpr int knowingRole = Qt::UserRole + 1;

// Draws a cell's shape over what the style draws for it, selected or not.
class KnowingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // Cells without a sum give an invalid QVariant here. Without the test below, toInt() would
        // turn it into 0 and a shape would be drawn for a sum that does not exist.
        const QVariant knowing = index.data(knowingRole);
        if (!knowing.isValid())
            return;
        const QRectF cell = QRectF(option.rect).adjusted(3, 3, -3, -3);
        // drawKnowing() takes all its measures from the width, so the shape needs a true square,
        // centred in what the 3-pixel margins leave: a 30 by 24 cell gives an 18 by 18 square.
        const qreal side = std::min(cell.width(), cell.height());
        QRectF square(0, 0, side, side);
        square.moveCenter(cell.center());
        // The view paints its other cells with the same painter, and drawKnowing() leaves its own
        // pen, brush and antialiasing set.
        painter->save();
        drawKnowing(*painter, square, Knowing(knowing.toInt()));
        painter->restore();
    }
};

// A count and its noun, in the singular or the plural.
QString counted(qsizetype n, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

// The two-card sums, or the three-card ones, as the rows and columns of a
// grid: a row per first card (and third), a column per second card.
struct Layout
{
    QList<std::pair<qint32, qint32>> rows; // first card, third card
    QList<qint32> columns;                 // second card
};

// Keeps each row and column once, then sorts them, so the order of the sums given does not matter.
// Rows go by third card before first: (3, 2), (1, 4), (2, 2) come out as (2, 2), (3, 2), (1, 4).
Layout layoutOf(const QList<SumKey> &sums)
{
    Layout layout;
    for (const SumKey &key : sums) {
        if (!layout.rows.contains(std::pair{key.first, key.third}))
            layout.rows.append({key.first, key.third});
        if (!layout.columns.contains(key.second))
            layout.columns.append(key.second);
    }
    std::sort(layout.rows.begin(), layout.rows.end(), [](auto a, auto b) {
        return std::pair{a.second, a.first} < std::pair{b.second, b.first};
    });
    std::sort(layout.columns.begin(), layout.columns.end());
    return layout;
}

// Both makeGrid() and fill() start from this list, which is what makes a sum's row and column in
// one the same as in the other.
QList<SumKey> sumsWith(bool threeCards)
{
    QList<SumKey> sums;
    for (const SumKey &key : bilan::drawableSums())
        if (key.threeCards == threeCards)
            sums.append(key);
    return sums;
}

QTableWidget *makeGrid(bool threeCards, QWidget *parent)
{
    const Layout layout = layoutOf(sumsWith(threeCards));
    auto *grid = new QTableWidget(int(layout.rows.size()), int(layout.columns.size()), parent);
    grid->setObjectName(threeCards ? QStringLiteral("sumsThreeCards")
                                   : QStringLiteral("sumsTwoCards"));
    // A view does not own its delegate, so the grid is made its parent to have it deleted along
    // with the grid.
    grid->setItemDelegate(new KnowingDelegate(grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QStringList rows;
    for (const auto &[first, third] : layout.rows)
        rows.append(third == 0 ? QStringLiteral("%1+").arg(first)
                               : QStringLiteral("%1+…+%2").arg(first).arg(third));
    QStringList columns;
    for (qint32 second : layout.columns)
        columns.append(QString::number(second));
    grid->setVerticalHeaderLabels(rows);
    grid->setHorizontalHeaderLabels(columns);
    // The 6 pixels make up for the delegate's margins of 3 on each side, so a shape is about as
    // high as a line of text.
    const int side = grid->fontMetrics().height() + 6;
    for (QHeaderView *header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        // The fixed size worked out at the end counts on every section measuring exactly this
        // side, so neither the user nor the contents may resize one.
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setMinimumSectionSize(side);
        header->setDefaultSectionSize(side);
        header->setHighlightSections(false);
    }
    // Cells the problem table has no sum for stay blank and out of reach.
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            // Every cell gets an item, even one without a sum: fill() writes through grid->item()
            // without testing for null.
            auto *item = new QTableWidgetItem;
            item->setFlags(Qt::NoItemFlags);
            grid->setItem(r, c, item);
        }
    }
    // The grid never scrolls, the pane it is in may: the arrows' cell is
    // brought into its view.
    QObject::connect(grid, &QTableWidget::currentCellChanged, grid, [grid](int row, int column) {
        QWidget *pane = grid->parentWidget();
        while (pane && !qobject_cast<QScrollArea *>(pane))
            pane = pane->parentWidget();
        auto *scroll = qobject_cast<QScrollArea *>(pane);
        // Row and column are -1 when the grid loses its current cell, and a grid outside any
        // scroll area has nothing to scroll.
        if (!scroll || !scroll->widget() || row < 0 || column < 0)
            return;
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        const QPoint centre = grid->viewport()->mapTo(scroll->widget(), cell.center());
        // The point is in the coordinates of the pane's content, as ensureVisible() expects. The
        // margins are a whole cell on each side of the centre: for a cell 20 wide centred at 100,
        // 80 to 120 is brought into view, the cell itself taking 90 to 110.
        scroll->ensureVisible(centre.x(), centre.y(), cell.width(), cell.height());
    });
    const int frame = 2 * grid->frameWidth();
    // Comes after the labels and section sizes, since the headers' size hints depend on them. With
    // a row header 30 wide, 9 columns of 23 and a frame of 1 on each side, the width is 30 + 207 +
    // 2 = 239.
    grid->setFixedSize(
        grid->verticalHeader()->sizeHint().width() + grid->columnCount() * side + frame,
        grid->horizontalHeader()->sizeHint().height() + grid->rowCount() * side + frame);
    return grid;
}

// Fills a grid's cells with the pupil's sums.
void fill(QTableWidget *grid, const bilan::PupilSums &sums, bool threeCards)
{
    const QList<SumKey> keys = sumsWith(threeCards);
    const Layout layout = layoutOf(keys);
    for (const SumKey &key : keys) {
        // Found by value in a layout rebuilt from the same sums as the grid, so the index is that
        // of the row makeGrid() labelled.
        const int row = int(layout.rows.indexOf(std::pair{key.first, key.third}));
        const int column = int(layout.columns.indexOf(key.second));
        QTableWidgetItem *item = grid->item(row, column);
        const bilan::SumCell cell = sums.cell(key);
        const QString text = cellText(cell);
        // Enabled lets the arrows reach the cell; it is neither selectable nor editable. All that
        // is set here is overwritten for each pupil, so nothing of the one before stays.
        item->setFlags(Qt::ItemIsEnabled);
        item->setData(knowingRole, int(cell.knowing()));
        item->setData(Qt::AccessibleTextRole, text);
        item->setToolTip(text);
    }
}

QLabel *iconOf(Knowing knowing, QWidget *parent)
{
    const int side = parent->fontMetrics().height();
    const qreal ratio = parent->devicePixelRatioF();
    // The pixmap is sized in device pixels but drawn in logical ones: a side of 16 at a ratio of 2
    // makes 32 by 32 pixels, with the shape in a 14 by 14 square inside a 1-pixel margin.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawKnowing(painter, QRectF(1, 1, side - 2, side - 2), knowing);
    painter.end();
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    return label;
}
} // namespace

// Changes the painter's hint, pen and brush without putting them back: a caller that goes on
// painting saves and restores around it.
void drawKnowing(QPainter &painter, const QRectF &square, Knowing knowing)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = square.width();
    switch (knowing) {
    case Knowing::ByHeart: // a full disc
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1e, 0x7b, 0x3c));
        painter.drawEllipse(square.adjusted(side / 10, side / 10, -side / 10, -side / 10));
        break;
    case Knowing::Counting: { // a hatched square
        const QColor orange(0xb8, 0x5c, 0x00);
        painter.setPen(QPen(orange, std::max(1.0, side / 12)));
        painter.setBrush(Qt::NoBrush);
        const QRectF box = square.adjusted(side / 8, side / 8, -side / 8, -side / 8);
        painter.drawRect(box);
        painter.save();
        painter.setClipRect(box);
        // Each line climbs at 45 degrees from the bottom edge, and the clip cuts off what leaves
        // the box. The start at minus the height fills the top left corner: a box of 18 gets lines
        // at -18, -12, -6, 0, 6 and 12.
        for (qreal d = -box.height(); d < box.width(); d += box.width() / 3)
            painter.drawLine(QPointF(box.left() + d, box.bottom()),
                             QPointF(box.left() + d + box.height(), box.top()));
        painter.restore();
        break;
    }
    case Knowing::Wrong: { // a cross
        const QRectF box = square.adjusted(side / 5, side / 5, -side / 5, -side / 5);
        painter.setPen(
            QPen(QColor(0xb0, 0x10, 0x20), std::max(1.5, side / 6), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
        break;
    }
    case Knowing::Unseen: // a small dot
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x90, 0x90, 0x90));
        // The half pixel keeps the dot visible in a small square: a side of 18 gives a radius of
        // 2.
        painter.drawEllipse(square.center(), side / 12 + 0.5, side / 12 + 0.5);
        break;
    }
}

QString cellText(const bilan::SumCell &cell)
{
    const QString head =
        QStringLiteral("%1 : %2").arg(cell.key.text(), knowingWord(cell.knowing()));
    if (cell.answers() == 0)
        return head + u'.';
    // Only the counts that are not zero are named. With 3 answers, 1 by heart and 2 peeked, and 5
    // peeks, the text ends "3 réponses : 1 par cœur, 2 justes après des regards (5 regards)."
    QStringList parts;
    if (cell.byHeart)
        parts.append(QStringLiteral("%1 par cœur").arg(cell.byHeart));
    if (cell.slow)
        parts.append(counted(cell.slow, QStringLiteral("juste sans regard, lentement"),
                             QStringLiteral("justes sans regard, lentement")));
    if (cell.peeked)
        parts.append(counted(cell.peeked, QStringLiteral("juste après des regards"),
                             QStringLiteral("justes après des regards")));
    if (cell.wrong)
        parts.append(counted(cell.wrong, QStringLiteral("fausse"), QStringLiteral("fausses")));
    QString text =
        QStringLiteral("%1. %2 : %3")
            .arg(head,
                 counted(cell.answers(), QStringLiteral("réponse"), QStringLiteral("réponses")),
                 parts.join(QStringLiteral(", ")));
    if (cell.peeks)
        text += QStringLiteral(" (%1)").arg(
            counted(cell.peeks, QStringLiteral("regard"), QStringLiteral("regards")));
    return text + u'.';
}

SumsGrid::SumsGrid(QWidget *parent)
    : QWidget(parent), m_two(makeGrid(false, this)), m_three(makeGrid(true, this)),
      m_state(new QLabel(this)), m_twoCaption(new QLabel(QStringLiteral("Deux cartes"), this)),
      m_threeCaption(new QLabel(QStringLiteral("Trois cartes"), this)), m_legend(new QWidget(this))
{
    setObjectName(QStringLiteral("sumsGrid"));
    m_state->setObjectName(QStringLiteral("sumsState"));
    m_state->setWordWrap(true);
    auto *legend = new QGridLayout(m_legend);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setVerticalSpacing(2);
    int row = 0;
    for (Knowing knowing : {Knowing::ByHeart, Knowing::Counting, Knowing::Wrong, Knowing::Unseen}) {
        legend->addWidget(iconOf(knowing, m_legend), row, 0);
        // The row moves on only here, after the icon was placed, so each word stands beside its
        // shape.
        legend->addWidget(new QLabel(bilan::knowingWord(knowing), m_legend), row++, 1);
    }
    legend->setRowStretch(row, 1);
    auto *grids = new QGridLayout;
    grids->setContentsMargins(0, 0, 0, 0);
    grids->addWidget(m_twoCaption, 0, 0);
    grids->addWidget(m_two, 1, 0, Qt::AlignTop);
    grids->addWidget(m_threeCaption, 0, 1);
    grids->addWidget(m_three, 1, 1, Qt::AlignTop);
    grids->addWidget(m_legend, 1, 2, Qt::AlignTop);
    // The empty fourth column takes the spare width, which keeps the grids and the legend together
    // on the left.
    grids->setColumnStretch(3, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_state);
    layout->addLayout(grids);
    layout->addStretch(1);
    // Until the class's details are read.
    setTogether({}, true);
    // Replaces the text setTogether() has just written, which would say that there is nothing to
    // work on before anything was read.
    m_state->setText(QStringLiteral("%1 : …").arg(bilan::togetherHeading()));
}

void SumsGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The number of wrapped lines changes with the width. The outer layout has no margins, so the
    // label is as wide as this widget. A new text alone brings no resize, hence the same line in
    // setPupil() and setTogether().
    m_state->setMinimumHeight(m_state->heightForWidth(width()));
}

void SumsGrid::setPupil(const bilan::PupilSums &sums)
{
    const bool shown = sums.hasDetail();
    QString state;
    if (sums.state == bilan::DetailState::Unreadable)
        state = QStringLiteral("%1 : %2").arg(bilan::unreadableDetailText(), sums.note);
    else if (!shown)
        state = bilan::noDetailText();
    else
        state = counted(sums.series, QStringLiteral("série détaillée"),
                        QStringLiteral("séries détaillées"));
    // What reads is shown, and what does not is said: a folder's detail
    // among several, lines that are no series.
    if (shown && !sums.note.isEmpty())
        state += QStringLiteral(" ; %1 : %2").arg(bilan::unreadableDetailText(), sums.note);
    else if (shown && sums.unreadable > 0)
        state +=
            QStringLiteral(" ; %1").arg(counted(sums.unreadable, QStringLiteral("ligne illisible"),
                                                QStringLiteral("lignes illisibles")));
    m_state->setText(state);
    m_state->setMinimumHeight(m_state->heightForWidth(width()));
    // Both grids are filled even when they are about to be hidden, so neither keeps an earlier
    // pupil's cells.
    fill(m_two, sums, false);
    fill(m_three, sums, true);
    bool threeAnswered = false;
    for (const bilan::SumCell &cell : sums.cells)
        threeAnswered |= cell.key.threeCards;
    // The list's type is written out because pointers to different widget classes do not let it be
    // deduced. setTogether() hides all these parts, so each must be set again here or just below.
    for (QWidget *part : std::initializer_list<QWidget *>{m_two, m_twoCaption, m_legend})
        part->setVisible(shown);
    m_three->setVisible(shown && threeAnswered);
    m_threeCaption->setVisible(shown && threeAnswered);
}

void SumsGrid::setTogether(const QList<bilan::SharedSum> &together, bool anyDetail)
{
    QStringList sums;
    for (const bilan::SharedSum &sum : together)
        sums.append(QStringLiteral("%1 (%2)").arg(
            sum.key.text(),
            counted(sum.pupils, QStringLiteral("élève"), QStringLiteral("élèves"))));
    // Having no detail at all is told apart from having detail but no sum to share. Otherwise the
    // sums follow one another, as in "4+5 (3 élèves), 6+7 (1 élève)".
    m_state->setText(QStringLiteral("%1 : %2").arg(
        bilan::togetherHeading(), !anyDetail       ? bilan::noDetailText()
                                  : sums.isEmpty() ? QStringLiteral("rien pour l'instant")
                                                   : sums.join(QStringLiteral(", "))));
    // Direct children only: the legend's icons and words, if hidden one by one, would stay hidden
    // when setPupil() shows the legend again.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setVisible(child == m_state);
    m_state->setMinimumHeight(m_state->heightForWidth(width()));
}

} // namespace teacher
