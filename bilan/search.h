// SPDX-FileCopyrightText: 2026-2027 Tivrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bilan/report.h"

#include <QList>
#include <QString>
#include <QStringList>

// Finding a pupil by a name the teacher types: "lea", "LEA" or a name in
// another Unicode form find "Léa".
namespace bilan {

struct Search
{
    QList<Pupil> pupils; // one name's pupils, one per place; empty when none or several match
    QStringList names;   // the names that match, when there are several
};

// The pupils of exactly that name; otherwise those whose names match it
// when accents, case, Unicode forms, invisible marks and kinds of blank are
// set aside. Several different names that match give no pupil but their
// names, so that the teacher chooses.
Search findPupils(const ClassReport &report, const QString &typed);

} // namespace bilan
