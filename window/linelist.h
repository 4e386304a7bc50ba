// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "players/store.h"

#include <QListView>

class QAbstractListModel;

// A list box showing the lines of a file, one item a line. The lines stay
// in the file's own bytes and are made text only when shown, so that the
// largest file the reader accepts loads at once and in little memory.
class LineList : public QListView
{
    Q_OBJECT
public:
    explicit LineList(QWidget *parent = nullptr);

    // Shows these lines in place of the list's, from the top, none chosen.
    void setLines(players::FileLines lines);
    void clear();
    int count() const;
    QString text(int row) const;
    int currentRow() const;
    void setCurrentRow(int row);

private:
    class Model;
    Model *lines;
};
