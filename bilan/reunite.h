// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/report.h"

#include <QString>
#include <QStringList>

// Bringing a key's pupils into a computer's own folder, so that each child
// plays on there with their whole history and level.
namespace bilan {

struct Reunited
{
    QStringList changed; // the names whose file was written, in French order
    QStringList said;    // in French: what was not done, and why
    bool failed = false; // something was not done: a failure, or a rename to make
};

// The pupils' folder or backup that a merge reads, found in what was named
// as the report finds it; refused, saying why, when it cannot be read.
PupilsFolder reunitingSource(const QString &named);

// Merges every pupil's file of the source into the data directory, each
// name taken as one child (the teacher's window said so when the key was
// prepared). The source is a pupils' folder, or a backup (.tar.gz) read in
// memory, whose skipped members are said. A name that the data directory
// does not hold, but whose series are those of one of its pupils, was
// renamed elsewhere: said, not done. Run again, it changes nothing.
Reunited reuniteFrom(const QString &source, const QString &dataDir);

} // namespace bilan
