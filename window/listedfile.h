#pragma once

#include "pupilfile.h"

#include <QByteArray>
#include <QObject>

class QListWidget;

// Shows a pupil's file in a list, one item per line. Showing a file is
// emptying the list and filling it again; when the list still shows the
// file it showed last (the pupil just recorded a series), only the lines
// that changed are set, which spares rebuilding thousands of items. Any
// other change to the list makes it forget that file. The memory of the
// files read is kept for the next ones.
class ListedFile : public QObject
{
public:
    // Belongs to the list.
    explicit ListedFile(QListWidget *list);

    // Reads a pupil's file without showing it yet; throws FileError. The
    // lines stay valid until the next read.
    const players::LineViews &read(const QString &path);

    // Shows the file last read.
    void show();

private:
    QListWidget *list;
    QByteArray readBytes, shownBytes;
    players::LineViews readLines, shownLines;
    bool known = false; // the list shows shownLines
};
