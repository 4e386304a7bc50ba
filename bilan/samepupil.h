// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/report.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A name that several folders hold: one child who played on several
// computers, or two children of the same name. Only the teacher knows.
namespace bilan {

enum class SameAnswer {
    Unknown,   // not asked yet: the files stay apart
    Same,      // "la même": one child, one history
    Different, // "deux élèves": kept apart until a rename tells them apart
};

// What the teacher said for a name and the data directories that hold it.
using SameAnswers = std::function<SameAnswer(const QString &name, const QStringList &dataDirs)>;

// A name read in several places, with its pupil in each, in place order.
struct SharedName
{
    QString name;
    QList<Pupil> pupils;
    QStringList dataDirs() const;
};

// The names whose files several places hold and read, in the report's order.
QList<SharedName> sharedNames(const ClassReport &report);

// The report with one pupil for each name the teacher said is one child:
// the history and level of their files merged (players::mergeHistories),
// the places joined, at the first one's row. A file that no longer reads
// leaves that name's pupils apart.
ClassReport joinSamePupils(ClassReport report, const SameAnswers &answers);

} // namespace bilan
