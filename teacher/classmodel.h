// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/progress.h"
#include "bilan/report.h"

#include <QAbstractTableModel>

// The class table of the teacher's window: one row per pupil's file, in the
// order of the report (who needs help first), each cell also giving the
// value it sorts by.
namespace teacher {

struct ClassRow
{
    bilan::Pupil pupil;            // its series limited to the period
    bilan::PupilProgress progress; // its reason without what the detail shows
    QString detail;                // what the detail adds to the reason, once read
};

class ClassModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The kind of need beside the name; the reason, last, is written under
    // the row by the table.
    enum Column { Name, Kind, Level, Since, SeriesAtLevel, LastSeries, Place, Need, ColumnCount };
    static constexpr int sortRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<ClassRow> rows);
    const QList<ClassRow> &rows() const { return m_rows; }
    // What each pupil's detail adds to the reason, in the order of the
    // report's pupils.
    void setDetails(const QStringList &byPupil);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ClassRow> m_rows;
};

// The reason a pupil needs help, with what the detail shows once read, or
// what is wrong with the file.
QString needText(const ClassRow &row);

} // namespace teacher
