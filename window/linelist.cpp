// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/linelist.h"

#include <QAbstractListModel>

// Serves the rows of a list view straight from a stored set of file lines, through a private model
// that the view owns as its child. The view's methods pass their work to that model, and replacing
// the lines resets it, which also drops the view's current row.
class LineList::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(lines.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return QString::fromUtf8(lines.line(index.row()));
    }

    void set(players::FileLines shown)
    {
        beginResetModel();
        lines = std::move(shown);
        endResetModel();
    }

private:
    players::FileLines lines;
};

LineList::LineList(QWidget *parent) : QListView(parent), lines(new Model(this))
{
    setModel(lines);
}

void LineList::setLines(players::FileLines shown)
{
    lines->set(std::move(shown));
}

void LineList::clear()
{
    lines->set({});
}

int LineList::count() const
{
    return lines->rowCount();
}

QString LineList::text(int row) const
{
    return lines->index(row).data().toString();
}

int LineList::currentRow() const
{
    // With no current item the index is invalid and this gives -1.
    return currentIndex().row();
}

void LineList::setCurrentRow(int row)
{
    // A row outside the list gives an invalid index, which leaves no current item.
    setCurrentIndex(lines->index(row));
}
