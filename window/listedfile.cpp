#include "listedfile.h"

#include <QAbstractItemModel>
#include <QListWidget>
#include <QStringList>

#include <utility>

ListedFile::ListedFile(QListWidget *list) : QObject(list), list(list)
{
    QAbstractItemModel *model = list->model();
    const auto forget = [this] { known = false; };
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(model, &QAbstractItemModel::rowsMoved, this, forget);
    connect(model, &QAbstractItemModel::dataChanged, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    connect(model, &QAbstractItemModel::modelReset, this, forget);
}

const players::LineViews &ListedFile::read(const QString &path)
{
    players::readFile(path, readBytes);
    players::lineViews(readBytes, readLines);
    return readLines;
}

void ListedFile::show()
{
    const players::LineViews &lines = readLines;
    const qsizetype count = lines.size();
    if (!known || shownLines.size() != list->count() || list->count() > 2 * count) {
        list->clear();
    } else if (list->count() > count) {
        list->model()->removeRows(int(count), int(list->count() - count));
    }
    const qsizetype kept = list->count();
    for (qsizetype i = 0; i < kept; ++i) {
        if (lines[i] != shownLines[i])
            list->item(int(i))->setText(QString::fromUtf8(lines[i]));
    }
    // Added in batches: one list of every line of a long file would need
    // fresh memory of its own each time.
    constexpr qsizetype batch = 4096;
    QStringList added;
    added.reserve(qMin(count - kept, batch));
    for (qsizetype from = kept; from < count; from += batch) {
        added.clear();
        for (qsizetype i = from; i < qMin(count, from + batch); ++i)
            added.append(QString::fromUtf8(lines[i]));
        list->addItems(added);
    }
    // As a list filled afresh: no line chosen, the first lines in view.
    list->setCurrentItem(nullptr);
    list->scrollToTop();
    // The views follow their bytes, which stay where they are.
    std::swap(shownBytes, readBytes);
    std::swap(shownLines, readLines);
    known = true;
}
