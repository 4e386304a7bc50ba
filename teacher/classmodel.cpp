// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "teacher/classmodel.h"

#include "bilan/names.h"
#include "bilan/text.h"
#include "bilan/wording.h"

#include <QFont>

namespace teacher {

QString needText(const ClassRow &row)
{
    if (row.progress.need == bilan::Need::Unreadable && !row.pupil.note.isEmpty())
        return row.pupil.note;
    return bilan::withStuckDetail(row.progress.reason, row.detail);
}

void ClassModel::setRows(QList<ClassRow> rows)
{
    // The rows may change only between these two calls, which tell the views to drop their old
    // indexes.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ClassModel::setDetails(const QStringList &byPupil)
{
    for (ClassRow &row : m_rows)
        row.detail = byPupil.value(row.progress.index);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
}

int ClassModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ClassModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ClassModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ClassRow &row = m_rows[index.row()];
    const bilan::PupilProgress &p = row.progress;
    if (role == Qt::FontRole && p.needsHelp() && index.column() == Kind) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::ToolTipRole && index.column() == Name) {
        // A small screen cuts a long name short; the tip gives it whole.
        const QString name = bilan::escaped(row.pupil.name);
        return row.pupil.note.isEmpty() ? name : name + u'\n' + row.pupil.note;
    }
    if (role == Qt::ToolTipRole) {
        // A narrow window cuts the reason short; the tip gives it whole.
        const QString need =
            index.column() == Kind || index.column() == Need ? needText(row) : QString();
        return need.isEmpty() ? row.pupil.note : need;
    }
    // On the row's first line, above the reason.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignTop |
                   (index.column() == Level || index.column() == SeriesAtLevel ? Qt::AlignRight
                                                                               : Qt::AlignLeft));
    const bool sorting = role == sortRole;
    if (role != Qt::DisplayRole && !sorting)
        return {};
    // The figures as the command's table gives them, "?" where the file
    // does not tell; each sorted by its value.
    enum Cell { CellLevel = 1, CellSince, CellAtLevel, CellLast = 6, CellNeed = 8 };
    const auto cell = [&](Cell c) {
        return bilan::classCells(row.pupil, p, false, QDate(), bilan::DateForm::French,
                                 bilan::ClassColumns::Terminal)[c];
    };
    const QDate last = row.pupil.series.isEmpty() ? QDate() : row.pupil.series.last().date;
    switch (index.column()) {
    case Name:
        // A line break or an invisible character would make one pupil look
        // like another: shown as the report shows them (\x0A, \u200B).
        return sorting ? QVariant(row.pupil.name) : QVariant(bilan::escaped(row.pupil.name));
    case Place:
        return row.pupil.place;
    case Level:
        return sorting ? QVariant(p.level.value_or(0)) : QVariant(cell(CellLevel));
    case Since:
        return sorting ? QVariant(p.levelSince) : QVariant(cell(CellSince));
    case SeriesAtLevel:
        return sorting ? QVariant(qlonglong(p.seriesAtLevel)) : QVariant(cell(CellAtLevel));
    case LastSeries:
        return sorting ? QVariant(last) : QVariant(cell(CellLast));
    // Both sorted as the report orders the class: who needs help first.
    case Kind:
        return sorting ? QVariant(index.row()) : QVariant(cell(CellNeed));
    case Need:
        return sorting ? QVariant(index.row()) : QVariant(needText(row));
    default:
        return {};
    }
}

QVariant ClassModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The longer headings on two lines, so that the columns stay as narrow
    // as their figures and the table fits a small screen.
    switch (section) {
    case Name:
        return bilan::wording::heading::pupil();
    case Place:
        return bilan::wording::heading::place();
    case Level:
        return bilan::wording::heading::level();
    case Since:
        return QStringLiteral("Depuis le");
    case SeriesAtLevel:
        return QStringLiteral("Séries\nau niveau");
    case LastSeries:
        return QStringLiteral("Dernière\nsérie");
    case Kind:
        return bilan::wording::heading::help();
    case Need:
        return bilan::wording::heading::reason();
    default:
        return {};
    }
}

} // namespace teacher
